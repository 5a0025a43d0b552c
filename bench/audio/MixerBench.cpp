// Cost of mixing one 1024-frame output buffer (23.2 ms of sound at 44.1 kHz): 30 playbacks of
// fifteen 3-second samples, and module music. "core_pct" is the share of one core the mix
// takes in real time.
#include "support/AudioFixtures.h"

#include "audio/Mixer.h"
#include "audio/ModuleMusic.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Fills a mixer with fifteen seeded noise samples and, when asked, module music built as a tiny XM
// file. It then times one mix call per iteration. Whenever any playback ends, the loop plays the
// whole set again, which keeps about the requested number sounding. The run finishes by turning
// the time per buffer into a core share.
constexpr int kRate = 44100;
constexpr std::size_t kBufferFrames = 1024;
constexpr int kSamples = 15;
constexpr int kPlaysPerSample = 2;

// Two floats per frame. The values run from -1000/4000 to 1000/4000, so -0.25..0.25, and the seed
// gives the same noise on every run.
std::shared_ptr<audio::SampleData> noise(std::size_t frames, unsigned seed)
{
    auto data = std::make_shared<audio::SampleData>();
    data->frames.resize(frames * 2);
    std::srand(seed);
    for (float& v : data->frames)
        v = static_cast<float>(std::rand() % 2001 - 1000) / 4000.0f;
    return data;
}

std::unique_ptr<audio::ModuleMusic> loadMusic(int voices)
{
    audiotest::ScratchDir dir;
    audiotest::writeFile(dir.file("music.xm"),
                         audiotest::buildTinyXm({true, true}, 32, 6, 125, voices));
    std::unique_ptr<audio::ModuleMusic> music;
    audio::ModuleMusic::load(dir.file("music.xm").c_str(), kRate, music);
    return music;
}

void addCorePercent(benchmark::State& state)
{
    // With an inverted iteration-invariant rate the counter is time per buffer /
    // (bufferSeconds/100). For example, 0.232 ms per 23.2 ms buffer reads as 1 (percent).
    const double bufferSeconds = static_cast<double>(kBufferFrames) / kRate;
    state.counters["core_pct"] = benchmark::Counter(bufferSeconds / 100.0,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// range(0): effect playbacks (0..30); range(1): sounding music channels (0 = no music).
void BM_MixBuffer(benchmark::State& state)
{
    const int playbacks = static_cast<int>(state.range(0));
    const int musicVoices = static_cast<int>(state.range(1));
    audio::Mixer mixer;
    for (int i = 0; i < kSamples; ++i)
        mixer.addSample(noise(3 * kRate, static_cast<unsigned>(i + 1)), kPlaysPerSample);
    if (musicVoices > 0) {
        std::unique_ptr<audio::ModuleMusic> music = loadMusic(musicVoices);
        if (!music) {
            state.SkipWithError("music did not load");
            return;
        }
        mixer.setMusic(std::move(music));
        mixer.startMusic();
        mixer.setMusicVolume(0.9f);
    }
    // i % kSamples spreads the plays over the samples, so 30 plays are two of each sample,
    // matching kPlaysPerSample.
    auto restart = [&] {
        for (int i = 0; i < playbacks; ++i)
            mixer.play(i % kSamples, 1.0f);
    };
    restart();
    std::vector<float> out(kBufferFrames * 2);
    for (auto _ : state) {
        mixer.mix(out.data(), kBufferFrames);
        benchmark::DoNotOptimize(out.data());
        // A 3-second sample lasts 132300 frames, about 129 buffers, so a top-up falls inside some
        // timed iterations.
        if (mixer.activePlaybacks() < playbacks)
            restart();
    }
    addCorePercent(state);
}

} // namespace

// {30, 0} measures effects alone and {0, 8} music alone, beside both together.
BENCHMARK(BM_MixBuffer)
    ->ArgNames({"playbacks", "music_channels"})
    ->Args({30, 1})
    ->Args({30, 8})
    ->Args({30, 0})
    ->Args({0, 8});
