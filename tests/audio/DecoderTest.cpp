// Loading effect samples (Ogg Vorbis) and module music, good and bad files.
#include "support/AudioFixtures.h"

#include "audio/ModuleMusic.h"
#include "audio/SampleDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace audiotest;
using audio::AudioError;

namespace {
// The output rate every decode and load here converts to, so expected lengths follow from it: a
// 0.3 s tone gives 0.3 × 44100 = 13230 frames.
constexpr int kRate = 44100;
}

TEST(SampleDecoder, DecodesMonoToneToBothSides)
{
    ScratchDir dir;
    // A mono tone at the output rate, so the frame count has no rate conversion in it.
    ASSERT_TRUE(writeFile(dir.file("tone.ogg"), encodeToneOgg(440.0, 0.3, kRate, 1, 0.5f)));
    audio::SampleData data;
    ASSERT_EQ(audio::decodeOggFile(dir.file("tone.ogg").c_str(), kRate, data), audio::AUDIO_OK);
    EXPECT_EQ(data.frameCount(), static_cast<std::size_t>(0.3 * kRate));
    // The frames hold two interleaved values per frame, left then right, and a mono source must
    // give both sides the same value.
    for (std::size_t i = 0; i < data.frameCount(); ++i)
        ASSERT_EQ(data.frames[i * 2], data.frames[i * 2 + 1]) << i;
    // A sine with peak 0.5 has an RMS of 0.5 / √2 ≈ 0.354; the window skips the first 1000 frames.
    EXPECT_NEAR(rmsLeft(data.frames, 1000, 10000), 0.5 / std::sqrt(2.0), 0.03);
}

TEST(SampleDecoder, ConvertsOtherRatesToTheOutputRate)
{
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir.file("tone.ogg"), encodeToneOgg(440.0, 0.5, 22050, 2, 0.5f)));
    audio::SampleData data;
    ASSERT_EQ(audio::decodeOggFile(dir.file("tone.ogg").c_str(), kRate, data), audio::AUDIO_OK);
    // 0.5 s at 22050 Hz must come out as about 22050 frames at 44100 Hz, within 64 frames.
    EXPECT_NEAR(static_cast<double>(data.frameCount()), 0.5 * kRate, 64.0);
    EXPECT_NEAR(rmsLeft(data.frames, 2000, 15000), 0.5 / std::sqrt(2.0), 0.03);
    // Still 440 Hz: about 2 × 440 zero crossings a second.
    int crossings = 0;
    // Counts sign changes on the left side over a quarter second (11025 frames): 440 Hz crosses
    // zero 880 times a second, so about 220 here.
    for (std::size_t i = 2001; i < 2001 + kRate / 4; ++i)
        crossings += (data.frames[(i - 1) * 2] < 0.0f) != (data.frames[i * 2] < 0.0f);
    EXPECT_NEAR(crossings, 220, 4);
}

TEST(SampleDecoder, BadFilesGiveTheirErrorCode)
{
    ScratchDir dir;
    const Bytes tone = encodeToneOgg(440.0, 0.3, kRate, 1, 0.5f);
    struct Case {
        const char* name;
        Bytes bytes;
        AudioError expected;
    };
    // The file is empty, plain text, cut at 200 bytes, or has six channels. Only the six-channel
    // file is a well-formed stream, and it is refused as unsupported rather than malformed.
    const Case cases[] = {
        {"empty.ogg", {}, audio::AUDIO_ERR_FILE_FORMAT},
        {"text.ogg", Bytes{'n', 'o', 't', ' ', 'o', 'g', 'g'}, audio::AUDIO_ERR_FILE_FORMAT},
        {"headers-cut.ogg", Bytes(tone.begin(), tone.begin() + 200), audio::AUDIO_ERR_FILE_FORMAT},
        {"six-channels.ogg", encodeToneOgg(440.0, 0.1, kRate, 6, 0.5f),
         audio::AUDIO_ERR_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(dir.file(c.name), c.bytes));
        audio::SampleData data;
        EXPECT_EQ(audio::decodeOggFile(dir.file(c.name).c_str(), kRate, data), c.expected)
            << c.name;
        // A failed decode must leave no partial frames behind.
        EXPECT_TRUE(data.frames.empty()) << c.name;
    }
    audio::SampleData data;
    // A file that was never written is an open error, not a format error.
    EXPECT_EQ(audio::decodeOggFile(dir.file("missing.ogg").c_str(), kRate, data),
              audio::AUDIO_ERR_FILE_OPEN);
}

TEST(SampleDecoder, TruncatedBodyIsAnError)
{
    ScratchDir dir;
    const Bytes tone = encodeToneOgg(440.0, 1.0, kRate, 1, 0.5f);
    ASSERT_TRUE(
        writeFile(dir.file("cut.ogg"), Bytes(tone.begin(), tone.begin() + tone.size() / 2)));
    audio::SampleData data;
    EXPECT_EQ(audio::decodeOggFile(dir.file("cut.ogg").c_str(), kRate, data),
              audio::AUDIO_ERR_FILE_FORMAT);
    EXPECT_TRUE(data.frames.empty());
}

TEST(ModuleMusic, TinyXmPlaysAndLoopsPastItsLength)
{
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir.file("tune.xm"), buildTinyXm({true})));
    std::unique_ptr<audio::ModuleMusic> music;
    ASSERT_EQ(audio::ModuleMusic::load(dir.file("tune.xm").c_str(), kRate, music), audio::AUDIO_OK);
    // The tiny one-order module is expected to last 8 × 3 × 2.5 / 250 = 0.24 s.
    EXPECT_NEAR(music->durationSeconds(), 8 * 3 * 2.5 / 250, 0.01);
    EXPECT_EQ(music->orderCount(), 1);

    // Asks for four times the module's length, about 42336 frames. Every frame must be delivered,
    // and no 2205-frame window (0.05 s) may fall silent, so playback loops instead of stopping at
    // the end.
    const std::size_t frames = static_cast<std::size_t>(4 * music->durationSeconds() * kRate);
    std::vector<float> out(frames * 2);
    EXPECT_EQ(music->render(out.data(), frames), frames);
    for (std::size_t at = 0; at + 2205 <= frames; at += 2205)
        EXPECT_GT(rmsLeft(out, at, 2205), 0.02) << "silent at frame " << at;
}

TEST(ModuleMusic, SeekOrderStartsAtThatOrder)
{
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir.file("tune.xm"), buildTinyXm({false, true})));
    std::unique_ptr<audio::ModuleMusic> music;
    ASSERT_EQ(audio::ModuleMusic::load(dir.file("tune.xm").c_str(), kRate, music), audio::AUDIO_OK);
    std::vector<float> out(2205 * 2);
    music->render(out.data(), 2205);
    EXPECT_LT(rmsLeft(out, 0, 2205), 1e-4) << "order 0 is silent";
    // After rendering silent order 0, seeking to order 1 must make the next render sound.
    music->seekOrder(1);
    music->render(out.data(), 2205);
    EXPECT_GT(rmsLeft(out, 0, 2205), 0.02) << "order 1 sounds";
}

TEST(ModuleMusic, BadFilesGiveTheirErrorCode)
{
    ScratchDir dir;
    const Bytes xm = buildTinyXm({true});
    struct Case {
        const char* name;
        Bytes bytes;
        AudioError expected;
    };
    const Case cases[] = {
        {"empty.xm", {}, audio::AUDIO_ERR_FILE_FORMAT},
        {"text.xm", Bytes(300, 'x'), audio::AUDIO_ERR_FILE_FORMAT},
        {"header-only.xm", Bytes(xm.begin(), xm.begin() + 60), audio::AUDIO_ERR_FILE_FORMAT},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(dir.file(c.name), c.bytes));
        std::unique_ptr<audio::ModuleMusic> music;
        EXPECT_EQ(audio::ModuleMusic::load(dir.file(c.name).c_str(), kRate, music), c.expected)
            << c.name;
        // On a failed load the output pointer stays empty.
        EXPECT_FALSE(music) << c.name;
    }
    std::unique_ptr<audio::ModuleMusic> music;
    EXPECT_EQ(audio::ModuleMusic::load(dir.file("missing.xm").c_str(), kRate, music),
              audio::AUDIO_ERR_FILE_OPEN);
}
