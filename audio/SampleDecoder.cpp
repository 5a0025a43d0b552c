/*
 * Decodes an Ogg Vorbis file with libvorbisfile into interleaved stereo floats: decodeOggFile
 * checks the file opens, validates channels and rate, reads chunks under a length cap, rejects
 * chains that change layout, and resamples when the file's rate differs from the output rate. out
 * is filled only on success.
 */
#include "audio/SampleDecoder.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace audio {
namespace {

// Rates outside this range are refused as UNSUPPORTED before any decoding.
constexpr long kMinRate = 8000;   // Hz
constexpr long kMaxRate = 192000; // Hz

// Closes the decoder on every path out of decodeOggFile.
struct VorbisFileGuard {
    OggVorbis_File* file;
    ~VorbisFileGuard() { ov_clear(file); }
};

AudioError resample(std::vector<float>& frames, int fromRate, int toRate)
{
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 2, fromRate, AUDIO_F32SYS, 2, toRate) < 0)
        return AUDIO_ERR_CONVERT;
    const std::size_t bytes = frames.size() * sizeof(float);
    // cvt.len is an int and SDL needs len × len_mult bytes, so the product must stay within
    // INT_MAX; with len_mult 2, over INT_MAX / 2 bytes is refused.
    if (bytes > static_cast<std::size_t>(INT_MAX / cvt.len_mult))
        return AUDIO_ERR_UNSUPPORTED;
    cvt.len = static_cast<int>(bytes);
    // SDL converts in place in a buffer len × len_mult bytes long.
    std::vector<float> buffer(frames.size() * static_cast<std::size_t>(cvt.len_mult) + 2);
    std::memcpy(buffer.data(), frames.data(), bytes);
    cvt.buf = reinterpret_cast<Uint8*>(buffer.data());
    if (SDL_ConvertAudio(&cvt) != 0)
        return AUDIO_ERR_CONVERT;
    // len_cvt is in bytes; the float count is rounded down to even for whole frames, e.g. 4004
    // bytes give 1001 floats, kept as 1000.
    buffer.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(float) / 2 * 2);
    frames.swap(buffer);
    return AUDIO_OK;
}

} // namespace

AudioError decodeOggFile(const char* path, int outputRate, SampleData& out)
{
    out.frames.clear();
    // Tell a missing file from one that is not Ogg Vorbis.
    if (std::FILE* probe = std::fopen(path, "rb"))
        std::fclose(probe);
    else
        return AUDIO_ERR_FILE_OPEN;

    OggVorbis_File vf;
    if (ov_fopen(path, &vf) != 0)
        return AUDIO_ERR_FILE_FORMAT;
    // The guard is made only after ov_fopen succeeds, so each later return clears vf.
    VorbisFileGuard guard{&vf};

    const vorbis_info* info = ov_info(&vf, -1);
    if (!info)
        return AUDIO_ERR_FILE_FORMAT;
    const int channels = info->channels;
    const long rate = info->rate;
    if (channels < 1 || channels > 2 || rate < kMinRate || rate > kMaxRate)
        return AUDIO_ERR_UNSUPPORTED;
    // Example: a 44100 Hz file may hold at most 2,646,000 frames.
    const std::size_t maxFrames = static_cast<std::size_t>(rate) * kMaxSampleSeconds;

    std::vector<float> frames;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0)
            break;
        if (n < 0)
            return AUDIO_ERR_FILE_FORMAT;
        // A chained stream must keep the layout of its first link.
        const vorbis_info* link = ov_info(&vf, section);
        if (!link || link->channels != channels || link->rate != rate)
            return AUDIO_ERR_UNSUPPORTED;
        // Checked before appending, so an oversized file fails without growing frames past the
        // cap.
        if (frames.size() / 2 + static_cast<std::size_t>(n) > maxFrames)
            return AUDIO_ERR_UNSUPPORTED;
        const float* left = pcm[0];
        // For mono, channels - 1 is 0, so both sides read the single channel.
        const float* right = pcm[channels - 1];
        for (long i = 0; i < n; ++i) {
            frames.push_back(left[i]);
            frames.push_back(right[i]);
        }
    }
    if (frames.empty())
        return AUDIO_ERR_FILE_FORMAT;

    if (rate != outputRate) {
        const AudioError e = resample(frames, static_cast<int>(rate), outputRate);
        if (e != AUDIO_OK)
            return e;
    }
    out.frames.swap(frames);
    return AUDIO_OK;
}

} // namespace audio
