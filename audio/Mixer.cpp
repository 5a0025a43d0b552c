/*
 * Implements the mixer: mix splits a request into chunks that fit the music buffer, and for each
 * chunk mixStep writes scaled music, adds every active playback and advances it, then limit scales
 * the result with a gain kept across calls in limiterGain_. play only picks and resets a slot that
 * the next mixStep reads.
 */
#include "audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace audio {

// One chunk of stereo music fits here, so mix never passes mixStep more than kChunkFrames frames.
Mixer::Mixer() : musicBuffer_(kChunkFrames * 2, 0.0f) {}

int Mixer::addSample(std::shared_ptr<const SampleData> data, int maxPlays)
{
    Sample sample;
    sample.data = std::move(data);
    // A maxPlays of zero or less still gets one slot, so play always has a slot to choose.
    sample.playbacks.resize(static_cast<std::size_t>(std::max(1, maxPlays)));
    samples_.push_back(std::move(sample));
    return static_cast<int>(samples_.size()) - 1;
}

void Mixer::clearSamples()
{
    samples_.clear();
}

int Mixer::play(int sample, float volume)
{
    if (sample < 0 || sample >= sampleCount() || !samples_[sample].data)
        return -1;
    std::vector<Playback>& slots = samples_[sample].playbacks;
    // An idle slot first; otherwise the one furthest into its sample, i.e. started first.
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].active) {
            chosen = i;
            break;
        }
        // Example: three busy slots at positions 500, 1200 and 300 leave chosen at 1; an idle slot
        // anywhere ends the search at once.
        if (slots[i].position > slots[chosen].position)
            chosen = i;
    }
    Playback& p = slots[chosen];
    p.position = 0;
    p.volume = std::clamp(volume, 0.0f, 1.0f);
    // An empty sample still gets a slot returned but is never made active, so mixStep never reads
    // it.
    p.active = samples_[sample].data->frameCount() > 0;
    return static_cast<int>(chosen);
}

bool Mixer::isPlaying(int sample, int slot) const
{
    if (sample < 0 || sample >= sampleCount())
        return false;
    const std::vector<Playback>& slots = samples_[sample].playbacks;
    return slot >= 0 && static_cast<std::size_t>(slot) < slots.size() && slots[slot].active;
}

int Mixer::activePlaybacks() const
{
    int count = 0;
    for (const Sample& s : samples_)
        for (const Playback& p : s.playbacks)
            count += p.active ? 1 : 0;
    return count;
}

void Mixer::stopAllPlaybacks()
{
    for (Sample& s : samples_)
        for (Playback& p : s.playbacks)
            p.active = false;
}

void Mixer::setMusic(std::unique_ptr<MusicSource> music)
{
    music_ = std::move(music);
    musicPlaying_ = false;
}

bool Mixer::startMusic()
{
    if (!music_)
        return false;
    music_->seekOrder(0);
    musicPlaying_ = true;
    return true;
}

bool Mixer::setMusicOrder(int order)
{
    if (!music_)
        return false;
    music_->seekOrder(order);
    return true;
}

void Mixer::setMusicVolume(float volume)
{
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::mix(float* out, std::size_t frames)
{
    while (frames > 0) {
        const std::size_t step = std::min(frames, kChunkFrames);
        mixStep(out, step);
        // Silence goes in after mixing, so every position, the music and the limiter gain still
        // advance, and mixedFrames_ counts muted frames.
        if (muted_)
            std::fill(out, out + step * 2, 0.0f);
        out += step * 2;
        frames -= step;
        mixedFrames_ += step;
    }
}

void Mixer::mixStep(float* out, std::size_t frames)
{
    const std::size_t values = frames * 2;
    std::fill(out, out + values, 0.0f);

    if (music_ && musicPlaying_) {
        // When the source returns fewer frames than asked, the tail of the chunk stays at the zero
        // written above.
        const std::size_t got = std::min(music_->render(musicBuffer_.data(), frames), frames);
        const float v = musicVolume_;
        for (std::size_t i = 0; i < got * 2; ++i)
            out[i] = musicBuffer_[i] * v;
    }

    for (Sample& s : samples_) {
        const float* data = s.data ? s.data->frames.data() : nullptr;
        const std::size_t length = s.data ? s.data->frameCount() : 0;
        for (Playback& p : s.playbacks) {
            if (!p.active)
                continue;
            // An active playback always has position below length, since reaching the end
            // deactivates it; n never runs past the sample.
            const std::size_t n = std::min(frames, length - p.position);
            const float* src = data + p.position * 2;
            const float v = p.volume;
            for (std::size_t i = 0; i < n * 2; ++i)
                out[i] += src[i] * v;
            p.position += n;
            if (p.position >= length)
                p.active = false;
        }
    }

    limit(out, frames);
}

void Mixer::limit(float* out, std::size_t frames)
{
    float gain = limiterGain_;
    for (std::size_t f = 0; f < frames; ++f) {
        float& left = out[f * 2];
        float& right = out[f * 2 + 1];
        // A sample that is not a number would poison the gain for good: it is silenced.
        if (!std::isfinite(left))
            left = 0.0f;
        if (!std::isfinite(right))
            right = 0.0f;
        // Recovery comes first: the gain moves kRelease of its distance toward 1 before the frame
        // is measured, e.g. 0.5 becomes 0.50085.
        gain += (1.0f - gain) * kRelease;
        const float peak = std::max(std::fabs(left), std::fabs(right)) * gain;
        // Example: gain 1 and a left value of 1.96 give a peak of 1.96, so gain becomes 0.5 and
        // the frame leaves at 0.98.
        if (peak > kCeiling)
            gain *= kCeiling / peak;
        // Linked: both sides take the same gain so the stereo image holds still.
        left = std::clamp(left * gain, -kCeiling, kCeiling);
        right = std::clamp(right * gain, -kCeiling, kCeiling);
    }
    limiterGain_ = gain;
}

} // namespace audio
