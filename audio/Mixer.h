#pragma once
// The software mixer behind the sound system, free of any device so it can be driven directly.
// It holds a table of decoded effect samples, each with a fixed number of playback slots, and
// at most one music source. A mix call writes interleaved stereo float frames at the output
// rate: the music first (scaled by the music volume), every active playback added on top of it
// (scaled by its own volume). A peak limiter keeps the sum below full scale: when a frame would
// go above the ceiling the gain drops at once to just hold it there, then recovers smoothly, so
// the output never clips or wraps however many effects stack up, and a mix that stays below the
// ceiling passes unchanged. Not thread-safe by itself: the device layer calls it under its one
// lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

// One decoded effect sample: interleaved stereo frames (left, right), full scale -1..1, already
// at the output rate.
struct SampleData {
    std::vector<float> frames;
    std::size_t frameCount() const { return frames.size() / 2; }
};

// A stream of music in interleaved stereo float frames at the output rate.
class MusicSource {
public:
    virtual ~MusicSource() = default;
    // Writes up to `frames` stereo frames into out; returns how many were written.
    virtual std::size_t render(float* out, std::size_t frames) = 0;
    // Moves playback to the start of the given order (pattern sequence position).
    virtual void seekOrder(int order) = 0;
};

class Mixer {
public:
    // Frames of music rendered per internal step; longer mix calls are done in steps.
    static constexpr std::size_t kChunkFrames = 1024;
    // Highest output magnitude (about -0.2 dBFS) and how fast the limiter lets go: the gain
    // closes this fraction of its distance to 1 each frame (about 60 ms to within 1 %).
    static constexpr float kCeiling = 0.98f;
    static constexpr float kRelease = 0.0017f;

    Mixer();

    // Adds a sample with maxPlays simultaneous playbacks (at least 1); returns its id.
    int addSample(std::shared_ptr<const SampleData> data, int maxPlays);
    void clearSamples();
    int sampleCount() const { return static_cast<int>(samples_.size()); }

    // Starts the sample from its beginning at the given linear volume (0..1). Uses an idle
    // playback slot; when all are busy, takes over the one that has played longest.
    // Returns the slot used, or -1 for an unknown sample id.
    int play(int sample, float volume);
    // Whether the given playback slot of the sample is sounding.
    bool isPlaying(int sample, int slot) const;
    int activePlaybacks() const;
    void stopAllPlaybacks();

    // Replaces the music (nullptr removes it); the new music is stopped.
    void setMusic(std::unique_ptr<MusicSource> music);
    bool hasMusic() const { return music_ != nullptr; }
    // Starts the music from its beginning; false when there is no music.
    bool startMusic();
    void stopMusic() { musicPlaying_ = false; }
    bool musicPlaying() const { return musicPlaying_; }
    // Moves the music to the start of an order; false when there is no music.
    bool setMusicOrder(int order);
    // Linear music volume, clamped to 0..1.
    void setMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    // A muted mixer goes on mixing (music and effects advance as they would) but writes silence.
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

    // Writes `frames` interleaved stereo frames of the mix to out and advances everything.
    void mix(float* out, std::size_t frames);
    // Stereo frames mixed since construction.
    std::uint64_t mixedFrames() const { return mixedFrames_; }

private:
    struct Playback {
        std::size_t position = 0; // next frame of the sample
        float volume = 0.0f;      // linear
        bool active = false;
    };
    struct Sample {
        std::shared_ptr<const SampleData> data;
        std::vector<Playback> playbacks;
    };

    void mixStep(float* out, std::size_t frames);
    void limit(float* out, std::size_t frames);

    std::vector<Sample> samples_;
    std::unique_ptr<MusicSource> music_;
    bool musicPlaying_ = false;
    float musicVolume_ = 1.0f;
    std::vector<float> musicBuffer_; // kChunkFrames stereo frames
    std::uint64_t mixedFrames_ = 0;
    float limiterGain_ = 1.0f;
    bool muted_ = false;
};

} // namespace audio
