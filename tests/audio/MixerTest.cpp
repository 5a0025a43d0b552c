// The mixer driven directly, without a device.
#include "audio/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using audio::Mixer;
using audio::MusicSource;
using audio::SampleData;

namespace {

// A ramp: frame i holds i / 1000 on both sides, so a mixed value tells which frames sounded.
std::shared_ptr<SampleData> ramp(std::size_t frames)
{
    auto data = std::make_shared<SampleData>();
    for (std::size_t i = 0; i < frames; ++i) {
        data->frames.push_back(static_cast<float>(i) / 1000.0f);
        data->frames.push_back(static_cast<float>(i) / 1000.0f);
    }
    return data;
}

std::shared_ptr<SampleData> constant(std::size_t frames, float value)
{
    auto data = std::make_shared<SampleData>();
    data->frames.assign(frames * 2, value);
    return data;
}

// Music that renders a constant and records how it was driven.
struct FakeMusic : MusicSource {
    float value;
    std::size_t largestRequest = 0;
    std::vector<int>* seeks;
    FakeMusic(float v, std::vector<int>* s) : value(v), seeks(s) {}
    std::size_t render(float* out, std::size_t frames) override
    {
        largestRequest = std::max(largestRequest, frames);
        std::fill(out, out + frames * 2, value);
        return frames;
    }
    void seekOrder(int order) override { seeks->push_back(order); }
};

std::vector<float> mix(Mixer& m, std::size_t frames)
{
    std::vector<float> out(frames * 2, 99.0f);
    m.mix(out.data(), frames);
    return out;
}

} // namespace

TEST(Mixer, TwoPlaysOfOneSampleMix)
{
    Mixer m;
    const int s = m.addSample(ramp(100), 2);
    EXPECT_EQ(m.play(s, 1.0f), 0);
    mix(m, 10);
    EXPECT_EQ(m.play(s, 1.0f), 1);
    const std::vector<float> out = mix(m, 10);
    for (int j = 0; j < 10; ++j) {
        EXPECT_NEAR(out[j * 2], (10 + j) / 1000.0f + j / 1000.0f, 1e-6f) << j;
        EXPECT_FLOAT_EQ(out[j * 2], out[j * 2 + 1]);
    }
    EXPECT_EQ(m.activePlaybacks(), 2);
}

TEST(Mixer, ThirdPlayTakesOverTheOneThatHasPlayedLongest)
{
    Mixer m;
    const int s = m.addSample(ramp(500), 2);
    // Starts at frames 0, 10, 20, 30: each new play replaces the oldest one still sounding.
    std::vector<int> slots;
    for (int i = 0; i < 4; ++i) {
        slots.push_back(m.play(s, 1.0f));
        mix(m, 10);
    }
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(m.activePlaybacks(), 2);
    // Sounding now: the plays started at 20 (position 20) and at 30 (position 10).
    const std::vector<float> out = mix(m, 1);
    EXPECT_NEAR(out[0], 0.020f + 0.010f, 1e-6f);
}

TEST(Mixer, PlaybackEndsWithItsSampleAndFreesItsSlot)
{
    Mixer m;
    const int s = m.addSample(constant(15, 0.25f), 2);
    m.play(s, 1.0f);
    const std::vector<float> out = mix(m, 20);
    EXPECT_FLOAT_EQ(out[14 * 2], 0.25f);
    EXPECT_FLOAT_EQ(out[15 * 2], 0.0f);
    EXPECT_FALSE(m.isPlaying(s, 0));
    EXPECT_EQ(m.activePlaybacks(), 0);
}

TEST(Mixer, VolumesScaleEachPlay)
{
    struct Case {
        float volume;
        float expected;
    };
    const Case cases[] = {{1.0f, 0.5f}, {0.5f, 0.25f}, {64.0f / 255.0f, 0.5f * 64.0f / 255.0f},
                          {0.0f, 0.0f}, {2.0f, 0.5f},  {-1.0f, 0.0f}};
    for (const Case& c : cases) {
        Mixer m;
        const int s = m.addSample(constant(8, 0.5f), 2);
        m.play(s, c.volume);
        EXPECT_FLOAT_EQ(mix(m, 4)[2], c.expected) << "volume " << c.volume;
    }
}

TEST(Mixer, UnknownSampleIsRefused)
{
    Mixer m;
    m.addSample(ramp(10), 2);
    EXPECT_EQ(m.play(1, 1.0f), -1);
    EXPECT_EQ(m.play(-1, 1.0f), -1);
    EXPECT_EQ(mix(m, 4), std::vector<float>(8, 0.0f));
}

TEST(Mixer, MusicIsMixedUnderTheEffectsAndLimited)
{
    Mixer m;
    std::vector<int> seeks;
    m.setMusic(std::make_unique<FakeMusic>(0.4f, &seeks));
    const int s = m.addSample(constant(100, 0.25f), 2);
    EXPECT_EQ(mix(m, 2), std::vector<float>(4, 0.0f)) << "loaded music stays silent until started";

    ASSERT_TRUE(m.startMusic());
    EXPECT_EQ(seeks, std::vector<int>{0});
    m.setMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(mix(m, 2)[0], 0.2f);
    m.play(s, 1.0f);
    EXPECT_FLOAT_EQ(mix(m, 2)[1], 0.45f);
    m.play(s, 1.0f);
    m.play(s, 1.0f);        // takes over; still two plays
    m.setMusicVolume(3.0f); // clamped to 1
    EXPECT_FLOAT_EQ(m.musicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(mix(m, 2)[0], 0.9f);
    m.addSample(constant(100, 0.5f), 2);
    m.play(1, 1.0f);
    EXPECT_FLOAT_EQ(mix(m, 2)[0], Mixer::kCeiling) << "sum 1.4 is held at the ceiling";

    m.stopMusic();
    m.stopAllPlaybacks();
    EXPECT_EQ(mix(m, 2), std::vector<float>(4, 0.0f));
    ASSERT_TRUE(m.setMusicOrder(3));
    EXPECT_EQ(seeks, (std::vector<int>{0, 3}));
}

TEST(Mixer, LongMixIsRenderedInChunks)
{
    Mixer m;
    std::vector<int> seeks;
    auto music = std::make_unique<FakeMusic>(0.1f, &seeks);
    FakeMusic* raw = music.get();
    m.setMusic(std::move(music));
    m.startMusic();
    const int s = m.addSample(constant(3000, 0.2f), 2);
    m.play(s, 1.0f);
    const std::size_t frames = Mixer::kChunkFrames * 2 + 500;
    const std::vector<float> out = mix(m, frames);
    EXPECT_LE(raw->largestRequest, Mixer::kChunkFrames);
    for (std::size_t i = 0; i < frames * 2; ++i)
        ASSERT_NEAR(out[i], 0.3f, 1e-6f) << i;
    EXPECT_EQ(m.mixedFrames(), frames);
}

TEST(Mixer, WithoutMusicStartAndSeekFail)
{
    Mixer m;
    EXPECT_FALSE(m.startMusic());
    EXPECT_FALSE(m.setMusicOrder(1));
    EXPECT_FALSE(m.musicPlaying());
}

// However many loud plays stack up, no output value reaches full scale or flips sign, the
// louder stack is not flattened to a constant (the limiter scales, it does not clip), and once
// the stack has ended a quiet sound comes back at its own level.
TEST(Mixer, LoudStacksStayBelowFullScaleAndTheGainRecovers)
{
    struct Case {
        const char* name;
        int samples; // distinct samples, each played twice
        float value; // every sample is a square wave of this amplitude
    };
    const Case cases[] = {{"just over", 1, 0.6f}, {"many burns", 9, 0.8f}, {"huge", 9, 1.0e6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer m;
        for (int i = 0; i < c.samples; ++i) {
            auto data = std::make_shared<SampleData>();
            for (int f = 0; f < 4000; ++f) {
                const float v = (f / 50) % 2 ? -c.value : c.value;
                data->frames.push_back(v);
                data->frames.push_back(v * 0.5f);
            }
            const int s = m.addSample(data, 2);
            m.play(s, 1.0f);
            m.play(s, 1.0f);
        }
        const std::vector<float> out = mix(m, 4000);
        float peak = 0.0f;
        for (std::size_t f = 0; f < 4000; ++f) {
            peak = std::max(peak, std::fabs(out[f * 2]));
            ASSERT_LT(std::fabs(out[f * 2]), 1.0f) << f;
            const bool positive = (f / 50) % 2 == 0;
            ASSERT_EQ(out[f * 2] > 0.0f, positive) << "no wrap-around at frame " << f;
            ASSERT_NEAR(out[f * 2 + 1], out[f * 2] * 0.5f, 1e-6f) << "both sides share the gain";
        }
        EXPECT_GT(peak, 0.9f) << "limited to just below full scale, not far under it";

        // Silence long enough for the gain to recover, then a quiet sound at its own level.
        mix(m, 8000);
        const int quiet = m.addSample(constant(100, 0.25f), 1);
        m.play(quiet, 1.0f);
        EXPECT_NEAR(mix(m, 1)[0], 0.25f, 0.25f * 0.01f);
    }
}

TEST(Mixer, MutedWritesSilenceWhileEverythingRunsOn)
{
    std::vector<int> seeks;
    Mixer loud, muted;
    for (Mixer* m : {&loud, &muted}) {
        m->setMusic(std::make_unique<FakeMusic>(0.25f, &seeks));
        m->startMusic();
        m->play(m->addSample(ramp(100), 2), 1.0f);
    }
    muted.setMuted(true);
    EXPECT_EQ(mix(muted, 40), std::vector<float>(80, 0.0f));
    EXPECT_EQ(muted.mixedFrames(), 40u);
    // Unmuted, it carries on where the other is: the ramp had played on under the silence.
    muted.setMuted(false);
    mix(loud, 40);
    EXPECT_EQ(mix(muted, 20), mix(loud, 20));
}
