// The player's settings on the real binary under Xvfb: the key help over the sauna and a key
// that closes it, the first start's hint, and mute and a music volume set in the game that are
// still in force after a restart. SDL's disk driver records what each run plays.
#include "game/PlayOverlays.h"
#include "support/AudioFixtures.h"
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void xdo(const std::string& args)
{
    GameProcess::xdo(args);
}

PixelFrame grab(unsigned long window, const std::string& name)
{
    const std::string dir = std::string(TUMBLOR_BINARY_DIR) + "/test-shots";
    fs::create_directories(dir);
    PixelFrame frame;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (GameProcess::capture(window, dir + "/" + name + ".png") &&
            frame.load(dir + "/" + name + ".png"))
            break;
        sleepMs(100);
    }
    return frame;
}

// The sauna: the room fills the frame, so the corners are not black.
bool looksLikeSauna(const PixelFrame& f)
{
    int lit = 0;
    for (auto [x, y] :
         {std::pair{4, 4}, {f.width - 5, 4}, {4, f.height / 2}, {f.width - 5, f.height / 2}})
        lit += (f.at(x, y) & 0xffffff) ? 1 : 0;
    return !f.empty() && lit >= 3;
}

// Near-white pixels (text) in an area.
int whitePixels(const PixelFrame& f, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = f.at(x, y);
            n += ((p >> 16) & 0xff) > 225 && ((p >> 8) & 0xff) > 225 && (p & 0xff) > 225;
        }
    return n;
}

struct GameRun {
    GameProcess process;
    unsigned long window = 0;
    std::string audio;
};

// Starts the game of folder with its output recorded into audioName and waits for the sauna
// (a click skips the logos).
bool startToSauna(GameRun& run, const std::string& folder, const std::string& audioName)
{
    run.audio = folder + "/" + audioName;
    if (!run.process.start(folder, "./tumblor",
                           {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + run.audio}))
        return false;
    run.window = run.process.waitForWindow("Brimlok", 30000);
    if (!run.window)
        return false;
    const std::string win = std::to_string(run.window);
    xdo("windowfocus --sync " + win);
    const auto end = Clock::now() + std::chrono::seconds(40);
    while (Clock::now() < end) {
        xdo("mousemove --window " + win + " 640 100 click 1");
        if (looksLikeSauna(grab(run.window, "settings-wait"))) {
            sleepMs(1500); // the clicks still on their way end before the test's own input
            return true;
        }
        sleepMs(300);
    }
    return false;
}

// A key, then the pointer moved a pixel and back (an event of its own after the key).
void key(const GameRun& run, const std::string& name)
{
    const std::string win = std::to_string(run.window);
    xdo("key --window " + win + " " + name);
    xdo("mousemove --window " + win + " 641 700 mousemove --window " + win + " 640 700");
    sleepMs(400);
}

void clickAt(const GameRun& run, float x, float y)
{
    xdo("mousemove --window " + std::to_string(run.window) + " " + std::to_string(int(x)) + " " +
        std::to_string(int(y)) + " click 1");
    sleepMs(400);
}

// RMS of the left channel over `seconds` from the first sound of a disk recording.
double rmsFromOnset(const std::string& file, double seconds)
{
    const std::vector<float> out = audiotest::readFloatFile(file);
    std::size_t onset = 0;
    while (onset < out.size() / 2 && std::fabs(out[onset * 2]) < 1e-3f)
        ++onset;
    const std::size_t frames = std::size_t(seconds * 44100);
    if (onset + frames > out.size() / 2)
        return -1;
    return audiotest::rmsLeft(out, onset, frames);
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(SettingsFlow, HelpHintMuteAndVolumeLastAcrossRestarts)
{
    const std::string folder =
        GameProcess::makeGameFolder("settings-flow", GameProcess::shippedConfig());
    const std::string userFile = folder + "/xdg-config/doded-tumblor/config.xml";
    const OverlayLayout l = layoutOverlays(1280, 720);

    // A new player: the hint shows, F1 brings the help, any key takes it away.
    GameRun first;
    ASSERT_TRUE(startToSauna(first, folder, "first.raw")) << first.process.output();
    xdo("mousemove --window " + std::to_string(first.window) + " 640 700");
    const PixelFrame hinted = grab(first.window, "settings-00-hint");
    double before[3];
    hinted.meanColor(440, 160, 840, 560, before);
    // The frame that follows a key can take a while on a loaded machine: wait for it.
    auto middleRed = [&](const std::string& name, bool dark) {
        double rgb[3] = {0, 0, 0};
        const auto end = Clock::now() + std::chrono::seconds(15);
        do {
            grab(first.window, name).meanColor(440, 160, 840, 560, rgb);
            if ((rgb[0] < before[0] * 0.6) == dark)
                break;
            sleepMs(200);
        } while (Clock::now() < end);
        return rgb[0];
    };
    key(first, "F1");
    EXPECT_LT(middleRed("settings-01-help", true), before[0] * 0.6)
        << "the help darkens the middle of the screen";
    EXPECT_GT(whitePixels(grab(first.window, "settings-01-help"), 440, 160, 840, 560), 500)
        << "and lists the keys";
    key(first, "x");
    EXPECT_NEAR(middleRed("settings-02-help-closed", false), before[0], 12) << "a key closed it";
    const int hintWhite = whitePixels(hinted, 150, 10, 280, 44);
    EXPECT_GT(hintWhite, 20) << "F1: keys beside the corner buttons";

    // The music three steps down on the panel (its "-" button), then quit.
    key(first, "F2");
    for (int i = 0; i < 3; ++i)
        clickAt(first, l.controlX + 18, l.rowY[0] + 18);
    grab(first.window, "settings-03-panel");
    key(first, "q");
    ASSERT_EQ(first.process.waitExit(15000), 0) << first.process.output();
    ASSERT_TRUE(fs::exists(userFile)) << first.process.output();
    EXPECT_NE(readText(userFile).find("name=\"music_volume\" value=\"7\""), std::string::npos)
        << readText(userFile);

    // Restarted: no hint, the music at 7/10 of the first run's level from its first note; M
    // mutes, and the player's file keeps it.
    GameRun second;
    ASSERT_TRUE(startToSauna(second, folder, "second.raw")) << second.process.output();
    xdo("mousemove --window " + std::to_string(second.window) + " 640 700");
    EXPECT_LT(whitePixels(grab(second.window, "settings-04-no-hint"), 150, 10, 280, 44),
              hintWhite / 3)
        << "the hint is for a new player only";
    sleepMs(1500);
    key(second, "m");
    key(second, "q");
    ASSERT_EQ(second.process.waitExit(15000), 0) << second.process.output();
    EXPECT_NE(readText(userFile).find("name=\"muted\" value=\"true\""), std::string::npos);
    const double full = rmsFromOnset(first.audio, 2.0), quieter = rmsFromOnset(second.audio, 2.0);
    ASSERT_GT(full, 0.01) << "the first run's music is audible";
    EXPECT_NEAR(quieter / full, 0.7, 0.05);

    // Restarted muted: every sample written is silence.
    GameRun third;
    ASSERT_TRUE(startToSauna(third, folder, "third.raw")) << third.process.output();
    sleepMs(1500);
    key(third, "q");
    ASSERT_EQ(third.process.waitExit(15000), 0) << third.process.output();
    const std::vector<float> muted = audiotest::readFloatFile(third.audio);
    ASSERT_GT(muted.size(), 44100u) << "the run was recorded";
    EXPECT_EQ(muted, std::vector<float>(muted.size(), 0.0f));
}
