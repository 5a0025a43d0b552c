// The files a player hands the game and takes from it, on the real binary: the command line, a
// shared replay opened at start (watched, never kept as the player's own) and F12 screenshots.
#include "common/AtomicFile.h"
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;
// Sets SDL's dummy audio driver in the game's environment, so the runs below need no sound device.
const std::vector<std::string> kQuietSound = {"SDL_AUDIODRIVER=dummy"};

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Reads the whole file as raw bytes; the shared-replay test compares these strings before and
// after a run, so any rewrite of the player's best replay is caught byte for byte.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits until the game's output holds text; false after timeoutMs.
bool waitForOutput(const GameProcess& game, const std::string& text, int timeoutMs)
{
    // The deadline is fixed once, so a wait can run past timeoutMs by at most one 100 ms sleep.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Searches whatever output() returns at each poll.
    while (game.output().find(text) == std::string::npos) {
        if (Clock::now() > end)
            return false;
        sleepMs(100);
    }
    return true;
}

// Waits up to 40 s for a window with this title; the callers treat a returned 0 as no window.
unsigned long waitForPlay(const GameProcess& game)
{
    return game.waitForWindow("Brimlok - Doded Tumblor", 40000);
}

// Sends one named key to that window through xdotool, with its output discarded. The command's
// result is not checked, so a lost key shows only as a later failed expectation.
void key(unsigned long window, const std::string& name)
{
    GameProcess::run("xdotool key --window " + std::to_string(window) + " " + name +
                     " >/dev/null 2>&1");
}

// Stored replays in the source tree; the tests copy them into each game folder rather than use
// them in place.
const fs::path kGolden = fs::path(TUMBLOR_SOURCE_DIR) / "tests/data/replays";
} // namespace

// DISPLAY points at no server, so a case can pass only if the binary answers and exits without
// opening a window: exit code 0 for help and version, 2 for each usage error.
TEST(CommandLineBinary, HelpVersionAndUsageErrorsNeedNoWindow)
{
    // Each case holds the arguments given, the exit code expected, and text that must appear
    // somewhere in the output.
    struct {
        std::vector<std::string> arguments;
        int code;
        std::string text;
    } cases[] = {
        {{"--help"}, 0, "Usage: tumblor [FILE.replay]"},
        {{"--version"}, 0, "Doded Tumblor 0.5.1\n"},
        {{"--windowed"}, 2, "tumblor: unknown option '--windowed'\nUsage:"},
        {{"a.replay", "b.replay"}, 2, "one replay file at most"},
        {{""}, 2, "empty argument"},
    };
    // Built once and shared by every case, with an empty second argument where the other tests
    // pass the shipped config.
    const std::string folder = GameProcess::makeGameFolder("command-line", "");
    for (const auto& c : cases) {
        // A fresh process for each case, so no arguments or output carry over from the case
        // before.
        GameProcess game;
        game.arguments = c.arguments;
        ASSERT_TRUE(game.start(folder, "./tumblor", {"DISPLAY=:nothing-here"}));
        EXPECT_EQ(game.waitExit(10000), c.code) << game.output();
        EXPECT_NE(game.output().find(c.text), std::string::npos) << game.output();
    }
}

TEST(SharedReplay, PlaysTheFileShowsItsScoreAndKeepsThePlayersRecords)
{
    const std::string folder =
        GameProcess::makeGameFolder("shared-replay", GameProcess::shippedConfig());
    // The player's own best, and a replay received from someone else in another folder.
    const fs::path records = fs::path(folder) / "xdg-data/doded-tumblor";
    fs::create_directories(records);
    fs::copy_file(kGolden / "right-hand.replay", records / "best.replay");
    const std::string bestBefore = slurp(records / "best.replay");
    // Kept alongside the bytes, so a rewrite with identical contents is also caught.
    const auto bestTime = fs::last_write_time(records / "best.replay");
    fs::create_directories(fs::path(folder) / "inbox");
    // The space in the name checks that a path with spaces reaches the game as one argument.
    fs::copy_file(kGolden / "neck.replay", fs::path(folder) / "inbox/from a friend.replay");

    GameProcess game;
    game.arguments = {"inbox/from a friend.replay"}; // relative to where the game starts
    ASSERT_TRUE(game.start(folder, "./tumblor", kQuietSound));
    const unsigned long window = waitForPlay(game);
    ASSERT_NE(window, 0u) << game.output();
    // Up to 180 s for the shared replay to play through to its end.
    ASSERT_TRUE(waitForOutput(game, "Throw over: score", 180000)) << game.output();
    // The trailing newline keeps a longer number that starts with 4157, such as 41570, from
    // matching.
    EXPECT_NE(game.output().find("Throw over: score 4157\n"), std::string::npos) << game.output();
    // The score reached by playing the file must equal the score stored in it.
    EXPECT_NE(game.output().find("replay scored 4157, recorded 4157"), std::string::npos)
        << game.output();
    // Watching leaves the player's records as they were: the best keeps its bytes and its time,
    // and the watched throw is not saved as the last one.
    EXPECT_EQ(slurp(records / "best.replay"), bestBefore);
    EXPECT_EQ(fs::last_write_time(records / "best.replay"), bestTime);
    EXPECT_FALSE(fs::exists(records / "last.replay"));

    // The game goes on as usual: the player's own throw is kept as the last one.
    GameProcess::run("xdotool windowfocus --sync " + std::to_string(window) + " >/dev/null 2>&1");
    key(window, "space"); // back to the standing figure
    sleepMs(500);
    key(window, "space"); // launch
    // Polls every 200 ms, for up to 180 s, until last.replay appears, which shows the player's own
    // throw is still recorded after a watched one.
    const auto started = Clock::now();
    while (!fs::exists(records / "last.replay") &&
           Clock::now() - started < std::chrono::seconds(180))
        sleepMs(200);
    EXPECT_TRUE(fs::exists(records / "last.replay")) << game.output();
    key(window, "q");
    // q must end the game normally, with exit code 0.
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
}

TEST(SharedReplay, RefusedFileSaysWhyAndTheGameGoesOn)
{
    struct {
        std::string name, text, reason;
    } cases[] = {
        {"garbage.replay", "not a replay at all\n", "line 1"},
        {"missing.replay", "", "cannot open"},
    };
    for (const auto& c : cases) {
        const std::string folder =
            GameProcess::makeGameFolder("refused-replay", GameProcess::shippedConfig());
        // An empty text means no file is made, which is what the missing case needs.
        if (!c.text.empty())
            std::ofstream(fs::path(folder) / c.name) << c.text;
        GameProcess game;
        game.arguments = {c.name};
        ASSERT_TRUE(game.start(folder, "./tumblor", kQuietSound));
        const unsigned long window = waitForPlay(game);
        ASSERT_NE(window, 0u) << game.output();
        ASSERT_TRUE(waitForOutput(game, "REPLAY REFUSED: ", 30000)) << game.output();
        const std::string out = game.output();
        // Cuts the output at the notice, so the name and the reason must appear after the marker,
        // not merely somewhere in the log.
        const std::string line = out.substr(out.find("REPLAY REFUSED: "));
        EXPECT_NE(line.find(c.name), std::string::npos) << out;
        EXPECT_NE(line.find(c.reason), std::string::npos) << out;
        // For a look by eye: the notice over the sauna (once the first frame is up).
        sleepMs(1000);
        const fs::path shots = fs::path(TUMBLOR_BINARY_DIR) / "test-shots";
        fs::create_directories(shots);
        // The capture's result is not checked; these pictures are only for looking at.
        GameProcess::capture(window, (shots / ("refused-" + c.name + ".png")).string());
        // A refused file must not end the game.
        EXPECT_TRUE(game.running()) << out;
        key(window, "q");
        EXPECT_EQ(game.waitExit(10000), 0) << game.output();
        // Nothing was played, so no throw may have finished.
        EXPECT_EQ(game.output().find("Throw over"), std::string::npos) << game.output();
    }
}

TEST(ScreenshotKey, F12SavesNewPngsOfTheWindowSizeInThePicturesFolder)
{
    const std::string folder =
        GameProcess::makeGameFolder("screenshot-key", GameProcess::shippedConfig());
    // A folder that does not exist yet and has a space in its path; the game must create it.
    const fs::path pictures = fs::path(folder) / "pictures/not yet made";
    GameProcess game;
    ASSERT_TRUE(game.start(folder, "./tumblor",
                           {"SDL_AUDIODRIVER=dummy", "XDG_PICTURES_DIR=" + pictures.string()}));
    const unsigned long window = waitForPlay(game);
    ASSERT_NE(window, 0u) << game.output();
    GameProcess::run("xdotool windowfocus --sync " + std::to_string(window) + " >/dev/null 2>&1");
    key(window, "space"); // past the logos, into the sauna
    sleepMs(1500);
    // Twice in the same second or two: two files, neither over the other.
    key(window, "F12");
    // The second F12 waits for the first notice, so the second picture is taken while that notice
    // shows.
    ASSERT_TRUE(waitForOutput(game, "Screenshot saved: ", 20000)) << game.output();
    key(window, "F12");
    const auto started = Clock::now();
    std::vector<fs::path> shots;
    // The listing is rebuilt on each 200 ms pass, until two files are there or 20 s have passed.
    while (shots.size() < 2 && Clock::now() - started < std::chrono::seconds(20)) {
        sleepMs(200);
        shots.clear();
        for (const auto& entry : fs::directory_iterator(pictures))
            shots.push_back(entry.path());
    }
    // Exactly two files: a second shot within the same second must get a name of its own rather
    // than replace the first. The optional -digits suffix in the pattern below allows for such a
    // name.
    ASSERT_EQ(shots.size(), 2u) << game.output();
    int width = 0, height = 0;
    // The window's size as the X server reports it; each PNG must match it exactly.
    ASSERT_TRUE(GameProcess::windowSize(window, width, height));
    for (const fs::path& shot : shots) {
        EXPECT_TRUE(
            std::regex_match(shot.filename().string(),
                             std::regex(R"(doded-tumblor-\d{4}-\d\d-\d\d-\d{6}(-\d+)?\.png)")))
            << shot;
        // pngcheck checks the file's structure; the path is single-quoted because the folder name
        // contains a space.
        EXPECT_TRUE(GameProcess::run("pngcheck -q '" + shot.string() + "'")) << shot;
        PixelFrame frame;
        ASSERT_TRUE(frame.load(shot.string())) << shot;
        EXPECT_EQ(frame.width, width);
        EXPECT_EQ(frame.height, height);
        // The sauna, not a black front buffer.
        double mean[3];
        frame.meanColor(0, 0, frame.width, frame.height, mean);
        // The summed channel means must exceed 30; an all-black frame sums to 0.
        EXPECT_GT(mean[0] + mean[1] + mean[2], 30.0) << shot;
    }
    // The notice names the folder; the second picture, taken while the first one's notice
    // shows, does not carry it (white text a third of the way down, where notices stand).
    EXPECT_NE(game.output().find("Screenshot saved: " + pictures.string() + "/"),
              std::string::npos);
    // Sorted by path, so the two counts below always come out in the same order, whatever order
    // the directory lists them in.
    std::sort(shots.begin(), shots.end());
    std::vector<int> whiteInNotice;
    for (const fs::path& shot : shots) {
        PixelFrame frame;
        ASSERT_TRUE(frame.load(shot.string()));
        int white = 0;
        // A 60-row band starting a third of the way down, between 1/8 and 7/8 of the width. At
        // 1280x720 that is rows 240 to 299 and columns 160 to 1119. A pixel counts when the top
        // four bits of each channel are all set, meaning each channel is at least 0xf0.
        for (int y = frame.height / 3; y < frame.height / 3 + 60; ++y)
            for (int x = frame.width / 8; x < frame.width * 7 / 8; ++x)
                white += (frame.at(x, y) & 0xf0f0f0) == 0xf0f0f0;
        whiteInNotice.push_back(white);
    }
    EXPECT_LT(whiteInNotice[1], 30) << "the first shot's notice is in the second picture";
    // The two counts may differ by fewer than 30 pixels, so neither picture shows a notice the
    // other lacks.
    EXPECT_LT(std::abs(whiteInNotice[1] - whiteInNotice[0]), 30);
    EXPECT_TRUE(game.running());
    key(window, "q");
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
}
