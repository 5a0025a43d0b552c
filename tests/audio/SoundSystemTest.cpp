// The sound system on a real SDL output: the disk driver (whose output is read back), the dummy
// driver (real time, nothing written) and no device at all.
#include "support/AudioFixtures.h"

#include "audio/SoundSystem.h"
#include "common/UserMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace audiotest;

namespace {

constexpr int kRate = 44100;

struct Message {
    std::string caption, text;
};
std::vector<Message> g_messages;
// What the sound system hands up is what the game would show.
void record(const UserMessage& m)
{
    if (!m.empty())
        g_messages.push_back({m.caption, m.text});
}
bool initSound()
{
    record(SoundSystem::init());
    return SoundSystem::isAvailable();
}

class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        ASSERT_FALSE(dir_.path().empty());
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override
    {
        SoundSystem::shutdown();
        EXPECT_EQ(chdir(oldDir_.c_str()), 0);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }

    void useDiskDriver()
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", outputFile().c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    void useDummyDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    // Stops the device and reads what the disk driver wrote. SDL writes silence of its own while
    // the device is still paused after opening (many buffers at once on a busy machine, since
    // the driver does not wait), so mixed frame N sits at file frame N + lead. lead is not known
    // exactly: `leadAtMost` is the file's frames beyond the mixer's count before the stop.
    std::vector<float> stopAndRead(std::size_t& leadAtMost)
    {
        const unsigned long long mixed = SoundSystem::mixedFrames();
        SoundSystem::shutdown();
        std::vector<float> out = readFloatFile(outputFile());
        leadAtMost = out.size() / 2 > mixed ? static_cast<std::size_t>(out.size() / 2 - mixed) : 0;
        return out;
    }
    std::string outputFile() const { return dir_.file("out.raw"); }

    // Waits until the device has mixed at least `frames` frames (bounded, so a stuck device fails).
    static bool waitForFrames(unsigned long long frames)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (SoundSystem::mixedFrames() < frames) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    ScratchDir dir_;
    std::string oldDir_;
};

// Plays everything the game could ask for; none of it may sound or say anything.
void callEverything()
{
    record(SoundSystem::setMusicEnabled(false));
    record(SoundSystem::setMusicEnabled(true));
    SoundSystem::stopMusic();
    record(SoundSystem::playMusic(0));
    SoundSystem::applyMusicVolume();
    SoundSystem::setMusicVolume(0.5f);
    for (int category = 0; category < 3; ++category)
        SoundSystem::playRandomSample(category);
}

} // namespace

TEST_F(SoundSystemTest, WithoutADeviceOneMessageThenSilence)
{
    // No data files at all: nothing may be loaded once the device is missing.
    for (const char* driver : {"no-such-driver", ""}) {
        SCOPED_TRACE(driver);
        g_messages.clear();
        if (*driver)
            setenv("SDL_AUDIODRIVER", driver, 1);
        else
            unsetenv("SDL_AUDIODRIVER"); // the machine's default: no sound card here
        if (!initSound()) {
            ASSERT_EQ(g_messages.size(), 1u);
            EXPECT_EQ(g_messages[0].caption, "Sound Disabled");
            EXPECT_TRUE(g_messages[0].text == "Unable to initialize sound! (1)" ||
                        g_messages[0].text == "Unable to initialize sound! (2)")
                << g_messages[0].text;
            EXPECT_FALSE(SoundSystem::isAvailable());
            EXPECT_FALSE(SoundSystem::isEffectsEnabled());
            callEverything();
            EXPECT_EQ(g_messages.size(), 1u);
            EXPECT_FALSE(SoundSystem::isMusicPlaying());
            EXPECT_EQ(SoundSystem::activePlaybacks(), 0);
            EXPECT_EQ(SoundSystem::mixedFrames(), 0u);
        } else {
            EXPECT_STREQ(driver, "") << "a made-up driver must not open";
        }
        SoundSystem::shutdown();
    }
}

TEST_F(SoundSystemTest, PlayedSampleIsAudibleAtItsTimeAndVolume)
{
    writeGameData(dir_, {});
    useDiskDriver();
    ASSERT_TRUE(initSound());
    ASSERT_EQ(g_messages.size(), 1u) << "only the missing music is reported";
    ASSERT_TRUE(waitForFrames(4096));

    const std::size_t toneFrames = static_cast<std::size_t>(kToneSeconds * kRate);
    const unsigned long long selectFrom = SoundSystem::mixedFrames();
    SoundSystem::playRandomSample(SoundSystem::SC_SELECT);
    const unsigned long long selectTo = SoundSystem::mixedFrames();
    ASSERT_TRUE(waitForFrames(selectTo + toneFrames + 8192));
    const unsigned long long hitFrom = SoundSystem::mixedFrames();
    SoundSystem::playRandomSample(SoundSystem::SC_HIT);
    const unsigned long long hitTo = SoundSystem::mixedFrames();
    ASSERT_TRUE(waitForFrames(hitTo + toneFrames + 8192));
    std::size_t leadAtMost = 0;
    const std::vector<float> out = stopAndRead(leadAtMost);
    ASSERT_GE(out.size() / 2, hitTo + toneFrames);
    auto onsetFrom = [&out](std::size_t frame) {
        while (frame < out.size() / 2 && std::fabs(out[frame * 2]) < 1e-3f)
            ++frame;
        return frame;
    };
    const std::size_t selectOnset = onsetFrom(0);
    EXPECT_GE(selectOnset, selectFrom);
    EXPECT_LE(selectOnset, selectTo + leadAtMost + 64); // a sine starts near zero
    // The second sample sounds as long after the first as it was played after it.
    const std::size_t hitOnset = onsetFrom(selectOnset + toneFrames + 64);
    EXPECT_GE(hitOnset - selectOnset + 64, hitFrom - selectTo);
    EXPECT_LE(hitOnset - selectOnset, hitTo - selectFrom + 64);

    const double full = kTonePeak / std::sqrt(2.0);
    const double selectRms = rmsLeft(out, selectOnset + 2000, toneFrames - 4000);
    const double hitRms = rmsLeft(out, hitOnset + 2000, toneFrames - 4000);
    EXPECT_NEAR(hitRms, full, 0.05 * full);
    EXPECT_NEAR(selectRms / hitRms, 64.0 / 255.0, 0.01) << "select plays at 64/255";
    EXPECT_LT(rmsLeft(out, selectOnset + toneFrames + 64, hitFrom - selectOnset - toneFrames - 64),
              1e-4)
        << "silence between the two";
}

// The player's settings: effects at a lower volume, then the whole output muted. The tone is
// measured where it sounds, and a muted output is all zeros however much plays.
TEST_F(SoundSystemTest, EffectsVolumeScalesAndMuteSilencesEverything)
{
    writeGameData(dir_, buildTinyXm({true}));
    useDiskDriver();
    SoundSystem::setEffectsVolume(0.5f);
    ASSERT_TRUE(initSound());
    EXPECT_FLOAT_EQ(SoundSystem::effectsVolume(), 0.5f);
    ASSERT_TRUE(waitForFrames(4096));
    const std::size_t toneFrames = static_cast<std::size_t>(kToneSeconds * kRate);
    SoundSystem::playRandomSample(SoundSystem::SC_HIT);
    ASSERT_TRUE(waitForFrames(SoundSystem::mixedFrames() + toneFrames + 8192));
    std::size_t leadAtMost = 0;
    std::vector<float> out = stopAndRead(leadAtMost);
    std::size_t onset = 0;
    while (onset < out.size() / 2 && std::fabs(out[onset * 2]) < 1e-3f)
        ++onset;
    ASSERT_LT(onset + toneFrames, out.size() / 2);
    EXPECT_NEAR(rmsLeft(out, onset + 2000, toneFrames - 4000), 0.5 * kTonePeak / std::sqrt(2.0),
                0.03 * kTonePeak);

    // Muted before the device opens: music and effects play, nothing reaches the output.
    useDiskDriver();
    SoundSystem::setMuted(true);
    ASSERT_TRUE(initSound());
    EXPECT_TRUE(SoundSystem::isMuted());
    record(SoundSystem::playMusic(0));
    SoundSystem::playRandomSample(SoundSystem::SC_HURT);
    EXPECT_TRUE(SoundSystem::isMusicPlaying());
    EXPECT_EQ(SoundSystem::activePlaybacks(), 1);
    ASSERT_TRUE(waitForFrames(SoundSystem::mixedFrames() + 3 * 4096));
    out = stopAndRead(leadAtMost);
    ASSERT_GT(out.size(), 2u * 3 * 4096);
    EXPECT_EQ(out, std::vector<float>(out.size(), 0.0f));
    EXPECT_FALSE(SoundSystem::isMuted()) << "shutdown returns to the state before init";
}

TEST_F(SoundSystemTest, MusicLoopsPastTheModuleLength)
{
    writeGameData(dir_, buildTinyXm({true}));
    useDiskDriver();
    ASSERT_TRUE(initSound());
    EXPECT_TRUE(g_messages.empty());
    const unsigned long long from = SoundSystem::mixedFrames();
    record(SoundSystem::playMusic(0));
    const unsigned long long to = SoundSystem::mixedFrames();
    EXPECT_TRUE(SoundSystem::isMusicPlaying());
    const std::size_t passFrames = static_cast<std::size_t>(8 * 3 * 2.5 / 250 * kRate);
    ASSERT_TRUE(waitForFrames(to + 4 * passFrames + 8192));
    std::size_t leadAtMost = 0;
    const std::vector<float> out = stopAndRead(leadAtMost);
    ASSERT_GE(out.size() / 2, to + 4 * passFrames);
    EXPECT_LT(rmsLeft(out, 0, static_cast<std::size_t>(from)), 1e-4) << "silent before playMusic";
    std::size_t onset = static_cast<std::size_t>(from);
    while (onset < out.size() / 2 && std::fabs(out[onset * 2]) < 1e-3f)
        ++onset;
    EXPECT_LE(onset, to + leadAtMost + 1024) << "music starts when played";
    ASSERT_GE(out.size() / 2, onset + 4 * passFrames);
    const std::size_t window = 1024;
    for (std::size_t at = onset + window; at + window <= onset + 4 * passFrames; at += window)
        ASSERT_GT(rmsLeft(out, at, window), 0.02) << "music silent at frame " << at;
}

TEST_F(SoundSystemTest, EffectsOffPlaysNoEffectButMusic)
{
    writeGameData(dir_, buildTinyXm({true}));
    useDummyDriver();
    ASSERT_TRUE(initSound());
    record(SoundSystem::setMusicEnabled(true));
    SoundSystem::setEffectsEnabled(false);
    SoundSystem::stopMusic();
    record(SoundSystem::playMusic(0));
    for (int category = 0; category < 3; ++category)
        SoundSystem::playRandomSample(category);
    EXPECT_EQ(SoundSystem::activePlaybacks(), 0);
    EXPECT_TRUE(SoundSystem::isMusicPlaying());
    SoundSystem::setEffectsEnabled(true);
    SoundSystem::playRandomSample(SoundSystem::SC_HURT);
    EXPECT_EQ(SoundSystem::activePlaybacks(), 1);
}

TEST_F(SoundSystemTest, MusicOffAtStartIsLoadedAndStartsWhenSwitchedOn)
{
    writeGameData(dir_, buildTinyXm({true}));
    useDummyDriver();
    ASSERT_TRUE(initSound());
    record(SoundSystem::setMusicEnabled(false));
    SoundSystem::setEffectsEnabled(true);
    SoundSystem::stopMusic();
    record(SoundSystem::playMusic(0));
    EXPECT_FALSE(SoundSystem::isMusicPlaying());
    EXPECT_EQ(SoundSystem::currentMusicRow(), 0);
    record(SoundSystem::setMusicEnabled(true));
    EXPECT_TRUE(SoundSystem::isMusicPlaying());
    record(SoundSystem::setMusicEnabled(false));
    EXPECT_FALSE(SoundSystem::isMusicPlaying());
    EXPECT_FALSE(SoundSystem::isMusicEnabled());
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(SoundSystemTest, DecodedAheadEverySoundPlays)
{
    writeGameData(dir_, buildTinyXm({true}));
    useDummyDriver();
    SoundSystem::prefetch();
    SoundSystem::prefetch(); // a second call while the first runs changes nothing
    ASSERT_TRUE(initSound());
    EXPECT_TRUE(g_messages.empty());
    record(SoundSystem::playMusic(0));
    EXPECT_TRUE(SoundSystem::isMusicPlaying());
    for (int category = 0; category < 3; ++category)
        SoundSystem::playRandomSample(category);
    EXPECT_EQ(SoundSystem::activePlaybacks(), 3);
    SoundSystem::shutdown();
    // Decoded ahead but never taken: shutdown waits for the worker and drops its results.
    SoundSystem::prefetch();
    SoundSystem::shutdown();
    EXPECT_FALSE(SoundSystem::isAvailable());
}

TEST_F(SoundSystemTest, MusicVolumeIsClamped)
{
    writeGameData(dir_, buildTinyXm({true}));
    useDummyDriver();
    ASSERT_TRUE(initSound());
    EXPECT_FLOAT_EQ(SoundSystem::musicVolume(), 0.9f);
    SoundSystem::setMusicVolume(1.5f);
    EXPECT_FLOAT_EQ(SoundSystem::musicVolume(), 1.0f);
    SoundSystem::setMusicVolume(-0.5f);
    EXPECT_FLOAT_EQ(SoundSystem::musicVolume(), 0.0f);
}

TEST_F(SoundSystemTest, RandomSampleDrawsUntilTheCategoryMatchesAtMost9999Times)
{
    writeGameData(dir_, buildTinyXm({true}));
    useDummyDriver();
    ASSERT_TRUE(initSound());
    struct Case {
        int category;
        int expectedPlays;
    };
    for (const Case c : {Case{SoundSystem::SC_SELECT, 1}, Case{SoundSystem::SC_HURT, 1}, Case{3, 0},
                         Case{-1, 0}}) {
        SCOPED_TRACE(c.category);
        std::srand(7);
        const int before = SoundSystem::activePlaybacks();
        SoundSystem::playRandomSample(c.category);
        EXPECT_EQ(SoundSystem::activePlaybacks() - before, c.expectedPlays);
        const int next = std::rand();
        // The same draws by hand: until the category matches, or 9999 of them.
        std::srand(7);
        for (int draw = 0; draw < SoundSystem::kMaxSampleDraws; ++draw)
            if (SoundSystem::sampleCategory(std::rand() % SoundSystem::kSampleCount) == c.category)
                break;
        EXPECT_EQ(next, std::rand());
    }
}

TEST_F(SoundSystemTest, BadMusicGivesOneMessageAndEffectsStillPlay)
{
    const Bytes xm = buildTinyXm({true});
    struct Case {
        const char* name;
        Bytes bytes;
        bool present;
        int code;
    };
    const Case cases[] = {
        {"missing", {}, false, 4},
        {"garbage", Bytes(500, 'x'), true, 5},
        {"truncated", Bytes(xm.begin(), xm.begin() + 70), true, 5},
    };
    useDummyDriver();
    for (const bool prefetched : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(prefetched ? "decoded ahead" : "decoded by init");
            g_messages.clear();
            writeGameData(dir_, {});
            std::remove(SoundSystem::musicFile(0));
            if (c.present) {
                ASSERT_TRUE(writeFile(SoundSystem::musicFile(0), c.bytes));
            }
            if (prefetched)
                SoundSystem::prefetch();
            EXPECT_TRUE(g_messages.empty()) << "decoding ahead reports nothing";
            ASSERT_TRUE(initSound());
            EXPECT_FALSE(SoundSystem::isMusicEnabled());
            ASSERT_EQ(g_messages.size(), 1u);
            EXPECT_EQ(g_messages[0].caption, "Music Load Error");
            EXPECT_EQ(g_messages[0].text,
                      "Error loading file data/music.mo3\nError code: " + std::to_string(c.code));
            // The start-up sequence: music switched on by the configuration, then row 0 asked for.
            record(SoundSystem::setMusicEnabled(true));
            SoundSystem::stopMusic();
            record(SoundSystem::playMusic(0));
            EXPECT_FALSE(SoundSystem::isMusicPlaying());
            SoundSystem::playRandomSample(SoundSystem::SC_HIT);
            EXPECT_EQ(SoundSystem::activePlaybacks(), 1);
            // Switching music on again neither reloads the bad file nor reports it twice.
            record(SoundSystem::setMusicEnabled(false));
            record(SoundSystem::setMusicEnabled(true));
            EXPECT_FALSE(SoundSystem::isMusicPlaying());
            EXPECT_EQ(g_messages.size(), 1u);
            SoundSystem::shutdown();
        }
}

// A sample that cannot be loaded is fatal: the game ends with exit code 1 once the message is
// shown (the application's part). The sound system hands the message up with the device closed.
TEST_F(SoundSystemTest, BadSampleIsAFatalMessageWithTheDeviceClosed)
{
    struct Case {
        int index;
        Bytes bytes;
        bool present;
        int code;
    };
    const Bytes& tone = gameToneOgg();
    const Case cases[] = {
        {3, {}, false, 4},                                     // missing
        {14, Bytes(400, 'x'), true, 5},                        // not Ogg at all
        {0, Bytes(tone.begin(), tone.begin() + 100), true, 5}, // cut inside the headers
    };
    useDummyDriver();
    for (const bool prefetched : {false, true})
        for (const Case& c : cases) {
            writeGameData(dir_, buildTinyXm({true}));
            const char* file = SoundSystem::sampleFile(c.index);
            SCOPED_TRACE(file);
            SCOPED_TRACE(prefetched ? "decoded ahead" : "decoded by init");
            std::remove(file);
            if (c.present) {
                ASSERT_TRUE(writeFile(file, c.bytes));
            }
            if (prefetched)
                SoundSystem::prefetch();
            const UserMessage m = SoundSystem::init();
            EXPECT_EQ(m.caption, "Sample Load Error");
            EXPECT_EQ(m.text,
                      std::string("Error loading sample ") + file +
                          "\nError: " + std::to_string(c.code));
            EXPECT_TRUE(m.fatal);
            EXPECT_FALSE(SoundSystem::isAvailable());
            EXPECT_EQ(SoundSystem::mixedFrames(), 0u);
        }
}
