// Effect sounds decode as short, audible, unclipped Vorbis; the music module plays audibly for
// at least 45 s before it repeats.
#include "support/ContentFixture.h"

#include "tools/content/ContentAudioSounds.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {
// A read cursor over a byte buffer for the Vorbis callbacks. The buffer is only borrowed, so it
// must outlive the decode.
struct MemoryFile {
    const ByteBuffer* bytes;
    size_t pos = 0;
};

size_t readMem(void* dst, size_t size, size_t count, void* src)
{
    auto* m = static_cast<MemoryFile*>(src);
    // The request is clamped to the bytes that remain. At the end the function returns 0, which
    // the decoder treats as end of stream.
    const size_t n = std::min(size * count, m->bytes->size() - m->pos);
    std::memcpy(dst, m->bytes->data() + m->pos, n);
    m->pos += n;
    // Returns whole items, as fread does. A size of zero returns 0 instead of dividing by it.
    return size ? n / size : 0;
}

struct Decoded {
    bool ok = false;
    long rate = 0;
    int channels = 0;
    std::vector<float> samples; // first channel
};

Decoded decodeOgg(const ByteBuffer& bytes)
{
    Decoded d;
    MemoryFile mem{&bytes};
    OggVorbis_File vf;
    // Only a read callback is given. With null seek, close and tell the stream cannot seek, and
    // ov_clear leaves the MemoryFile alone.
    const ov_callbacks callbacks = {&readMem, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, callbacks) != 0)
        return d;
    const vorbis_info* info = ov_info(&vf, -1);
    d.rate = info->rate;
    d.channels = info->channels;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Asks for up to 1024 frames. n is the number of frames per channel. A negative n is a
        // decode error and leaves ok false; zero means the stream has ended.
        const long n = ov_read_float(&vf, &pcm, 1024, &section);
        if (n < 0) {
            ov_clear(&vf);
            return d;
        }
        if (n == 0)
            break;
        // Only channel 0 is kept, which is enough for the mono checks.
        d.samples.insert(d.samples.end(), pcm[0], pcm[0] + n);
    }
    ov_clear(&vf);
    d.ok = true;
    return d;
}

double rms(const float* s, size_t n)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    // No samples gives 0 rather than dividing by zero.
    return n ? std::sqrt(sum / n) : 0.0;
}

std::vector<std::string> soundFiles()
{
    std::vector<std::string> names = {"select.ogg"};
    for (int i = 1; i <= kHitSounds; ++i)
        names.push_back("hit" + std::to_string(i) + ".ogg");
    for (int i = 1; i <= kHurtSounds; ++i)
        names.push_back("hurt" + std::to_string(i) + ".ogg");
    return names;
}
} // namespace

TEST(ContentAudio, EverySoundDecodesShortAudibleAndUnclipped)
{
    for (const std::string& name : soundFiles()) {
        SCOPED_TRACE(name);
        const Decoded d = decodeOgg(readGenerated(name));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_EQ(d.channels, 1);
        const double seconds = static_cast<double>(d.samples.size()) / d.rate;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 1.0);
        EXPECT_GT(rms(d.samples.data(), d.samples.size()), 0.05); // about -26 dBFS or louder
        float peak = 0.0f;
        for (float s : d.samples)
            peak = std::max(peak, std::fabs(s));
        // Keeping the peak under 0.98 leaves headroom, so no sample sits at the clipping level.
        EXPECT_LT(peak, 0.98f);
    }
}

// Every sound is compared with every other sound across all categories, not only within one
// category.
TEST(ContentAudio, SoundsOfACategoryDiffer)
{
    std::vector<ByteBuffer> seen;
    for (const std::string& name : soundFiles()) {
        const ByteBuffer b = readGenerated(name);
        for (const ByteBuffer& other : seen)
            EXPECT_NE(b, other) << name;
        seen.push_back(b);
    }
}

TEST(ContentAudio, MusicLoadsCleanlyAndLastsAtLeast45Seconds)
{
    const ByteBuffer bytes = readGenerated("music.mo3");
    std::ostringstream log;
    // Anything libopenmpt logs while loading goes into log, so the empty-string check below
    // catches warnings.
    openmpt::module mod(bytes, log);
    EXPECT_EQ(mod.get_metadata("type"), "xm");
    EXPECT_EQ(log.str(), "") << "libopenmpt complained while loading";
    EXPECT_GE(mod.get_duration_seconds(), 45.0);
    EXPECT_LT(mod.get_duration_seconds(), 180.0);
    EXPECT_EQ(mod.get_num_instruments(), 5);
}

TEST(ContentAudio, MusicIsAudibleThroughoutAndLoops)
{
    const ByteBuffer bytes = readGenerated("music.mo3");
    std::ostringstream log;
    openmpt::module mod(bytes, log);
    // -1 repeats the module forever, so reading past the end carries on from the loop start
    // instead of coming up short.
    mod.set_repeat_count(-1);
    const double duration = mod.get_duration_seconds();
    constexpr int rate = 44100;
    const size_t window = 5 * rate;
    std::vector<float> left(window), right(window);
    float peak = 0.0f;
    // Every five-second window of the song and of its start after the loop has sound.
    const int windows = static_cast<int>(duration / 5.0) + 2;
    for (int w = 0; w < windows; ++w) {
        const size_t got = mod.read(rate, window, left.data(), right.data());
        ASSERT_EQ(got, window) << "window " << w;
        // Loudness is judged on the left channel only. The peak below covers both channels.
        EXPECT_GT(rms(left.data(), got), 0.01) << "silent around " << w * 5 << " s";
        for (size_t i = 0; i < got; ++i)
            peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
    }
    EXPECT_LT(peak, 1.0f);
}
