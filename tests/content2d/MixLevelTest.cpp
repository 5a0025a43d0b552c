// The generated music and hurt sounds through the game's sound system on SDL's disk driver, the
// way the game starts its sound and plays burns: the music sits at a background level, burns
// stand clearly above it, and however many burns stack up no output value reaches full scale.
#include "support/ContentFixture.h"

#include "audio/SoundSystem.h"
#include "common/UserMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr unsigned long long kRate = 44100;

bool waitForFrames(unsigned long long frames)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (SoundSystem::mixedFrames() < frames) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Level in dBFS of both channels over [first, first + frames).
double levelDb(const std::vector<float>& stereo, unsigned long long first,
               unsigned long long frames)
{
    double sum = 0.0;
    for (unsigned long long i = first * 2; i < (first + frames) * 2 && i < stereo.size(); ++i)
        sum += double(stereo[i]) * stereo[i];
    return 10.0 * std::log10(sum / double(frames * 2) + 1e-30);
}

std::vector<float> readFloats(const std::string& path)
{
    std::vector<float> values;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        float buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, sizeof(float), 4096, f)) > 0)
            values.insert(values.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return values;
}

} // namespace

TEST(GameMix, MusicSitsLowBurnsStandAboveAndNothingReachesFullScale)
{
    // A game folder holding the generated sounds and music.
    const fs::path folder = fs::path(scratchDir()) / "mix";
    fs::create_directories(folder / "data");
    for (const char* name :
         {"select.ogg", "hit1.ogg", "hit2.ogg", "hit3.ogg", "hit4.ogg", "hit5.ogg", "hurt1.ogg",
          "hurt2.ogg", "hurt3.ogg", "hurt4.ogg", "hurt5.ogg", "hurt6.ogg", "hurt7.ogg", "hurt8.ogg",
          "hurt9.ogg", "music.mo3"})
        fs::copy_file(fs::path(generatedContentDir()) / name, folder / "data" / name,
                      fs::copy_options::overwrite_existing);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const std::string output = (folder / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);

    // The game's start-up order, with music and effects on and the default music volume.
    ASSERT_TRUE(SoundSystem::init().empty());
    ASSERT_TRUE(SoundSystem::setMusicEnabled(true).empty());
    SoundSystem::setEffectsEnabled(true);
    SoundSystem::stopMusic();
    ASSERT_TRUE(SoundSystem::playMusic(0).empty());
    EXPECT_FLOAT_EQ(SoundSystem::musicVolume(), 0.9f);
    ASSERT_TRUE(SoundSystem::isMusicPlaying());

    // Twenty seconds of music alone, then burns: a single one, then the whole figure at once on
    // the stones (every hurt sample twice), then another single one while those still ring.
    const unsigned long long musicFrom = SoundSystem::mixedFrames() + kRate;
    ASSERT_TRUE(waitForFrames(musicFrom + 20 * kRate));
    const unsigned long long musicTo = SoundSystem::mixedFrames();
    std::srand(11);
    SoundSystem::playRandomSample(SoundSystem::SC_HURT);
    const unsigned long long singleBurn = SoundSystem::mixedFrames();
    ASSERT_TRUE(waitForFrames(singleBurn + 2 * kRate));
    for (int i = 0; i < 40; ++i)
        SoundSystem::playRandomSample(SoundSystem::SC_HURT);
    const unsigned long long stack = SoundSystem::mixedFrames();
    ASSERT_TRUE(waitForFrames(stack + kRate / 10));
    SoundSystem::playRandomSample(SoundSystem::SC_HURT);
    ASSERT_TRUE(waitForFrames(SoundSystem::mixedFrames() + 2 * kRate));
    SoundSystem::shutdown();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    fs::current_path(previous);

    const std::vector<float> out = readFloats(output);
    ASSERT_GE(out.size() / 2, stack + 2 * kRate);
    float peak = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i])) << i;
        peak = std::max(peak, std::fabs(out[i]));
    }
    EXPECT_LT(peak, 1.0f) << "a value at full scale";

    // The music alone: about -24 dBFS RMS at the game's music volume.
    const double music = levelDb(out, musicFrom, musicTo - musicFrom);
    EXPECT_GT(music, -26.0);
    EXPECT_LT(music, -22.0);
    // The loudest 300 ms of the single burn is clearly above the music.
    double burn = -1e9;
    for (unsigned long long at = singleBurn; at < singleBurn + kRate; at += kRate / 100)
        burn = std::max(burn, levelDb(out, at, kRate * 3 / 10));
    EXPECT_GT(burn - music, 6.0) << "burn " << burn << " dBFS over music " << music << " dBFS";
    std::printf("music %.1f dBFS RMS, loudest 300 ms of a burn %.1f dBFS, peak %.3f\n", music, burn,
                peak);
}
