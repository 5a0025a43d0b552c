// The real binary under Xvfb (a 1280 x 1024 screen): pause holds the countdown, a lost focus
// pauses and a click resumes; a stored window larger than the screen keeps its HUD on the
// screen; F11 and Alt+Enter switch to full screen and back with the throw in flight going on.
// (With a window manager: WindowManagerTest.cpp.)
#include "DisplayDriving.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

namespace {
using namespace display_test;

int throwsOver(const GameProcess& game)
{
    int n = 0;
    const std::string out = game.output();
    for (size_t at = out.find("Throw over: score "); at != std::string::npos;
         at = out.find("Throw over: score ", at + 1))
        ++n;
    return n;
}

bool waitThrows(const GameProcess& game, int count, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (throwsOver(game) < count && Clock::now() < end)
        sleepMs(100);
    return throwsOver(game) >= count;
}

std::vector<std::string> scores(const GameProcess& game)
{
    std::vector<std::string> found;
    const std::string out = game.output();
    const std::regex line("Throw over: score ([0-9,]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[1]);
    return found;
}

// A throw can take minutes of wall time when the machine is busy (the steps fall behind).
constexpr int kThrowWaitMs = 300000;

// Captures the window until pred holds (returning that frame), or an empty frame after 60 s.
template <typename Pred>
PixelFrame waitFor(unsigned long window, const std::string& name, Pred pred)
{
    const auto end = Clock::now() + std::chrono::seconds(60);
    do {
        PixelFrame f = grab(window, name);
        if (!f.empty() && pred(f))
            return f;
        sleepMs(200);
    } while (Clock::now() < end);
    return PixelFrame();
}

// Captures the window until two frames a second apart are the same (the game stands still);
// the later one, or an empty frame after 60 s.
PixelFrame waitStill(unsigned long window, const std::string& name)
{
    PixelFrame last = grab(window, name);
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
        sleepMs(1000);
        PixelFrame f = grab(window, name);
        if (!f.empty() && !last.empty() && f.difference(last, 0, 0, f.width, f.height) < 0.01)
            return f;
        last = f;
    }
    return PixelFrame();
}

// The launch button's corner of the frame, where the countdown runs.
double buttonCornerChange(const PixelFrame& a, const PixelFrame& b)
{
    return a.difference(b, a.width - 260, a.height - 140, a.width, a.height);
}

unsigned long rootWindow()
{
    unsigned long root = 0;
    GameProcess::run("xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p' > " +
                     shot("root-id") + ".txt");
    FILE* file = std::fopen((shot("root-id") + ".txt").c_str(), "r");
    if (file) {
        if (std::fscanf(file, "%lx", &root) != 1)
            root = 0;
        std::fclose(file);
    }
    return root;
}
} // namespace

TEST(Display, PauseHoldsTheCountdownAndALostFocusPausesUntilAClick)
{
    GameProcess game;
    const unsigned long window = startToSauna(game, "pause", configWith(800, 600));
    ASSERT_NE(window, 0u) << game.output();

    key(window, "space");
    const auto launched = Clock::now();
    key(window, "p");
    const PixelFrame held = waitStill(window, "pause-held");
    ASSERT_FALSE(held.empty()) << "the game stands still";
    sleepMs(2000);
    const PixelFrame stillHeld = grab(window, "pause-held-2s");
    EXPECT_LT(buttonCornerChange(held, stillHeld), 0.01) << "the countdown stood still";
    EXPECT_EQ(throwsOver(game), 0);

    key(window, "p");
    const PixelFrame running = waitFor(window, "pause-resumed", [&](const PixelFrame& f) {
        return buttonCornerChange(stillHeld, f) > 0.05;
    });
    EXPECT_FALSE(running.empty()) << "the countdown runs again";

    // Another window takes the focus: the game pauses and stays so until a click.
    const unsigned long root = rootWindow();
    ASSERT_NE(root, 0u);
    xdo("windowfocus " + std::to_string(root));
    const PixelFrame lost = waitStill(window, "pause-focus-lost");
    ASSERT_FALSE(lost.empty()) << "a lost focus pauses";
    sleepMs(1500);
    EXPECT_LT(buttonCornerChange(lost, grab(window, "pause-focus-lost-2")), 0.01);
    EXPECT_EQ(throwsOver(game), 0);
    xdo("windowfocus --sync " + std::to_string(window) + " mousemove --window " +
        std::to_string(window) + " 700 200 click 1");
    ASSERT_TRUE(waitThrows(game, 1, kThrowWaitMs)) << game.output();
    EXPECT_GE(Clock::now() - launched, std::chrono::milliseconds(13500))
        << "ten seconds of throw and the two holds";

    GameProcess::requestClose(window);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
}

// A stored 1920 x 1080 window on the 1280 x 1024 screen opens as stored, and the launch button
// and the score sit inside what the screen shows: a click at the screen's bottom-right corner
// launches a throw.
TEST(Display, AWindowLargerThanTheScreenKeepsItsHudOnTheScreen)
{
    int screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE(GameProcess::screenSize(screenWidth, screenHeight));
    ASSERT_EQ(screenWidth, 1280);
    ASSERT_EQ(screenHeight, 1024);
    GameProcess game;
    const unsigned long window = startToSauna(game, "large-window", configWith(1920, 1080));
    ASSERT_NE(window, 0u) << game.output();
    int w = 0, h = 0;
    ASSERT_TRUE(GameProcess::windowSize(window, w, h));
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    sleepMs(1000); // the game has looked where its window is
    const PixelFrame screen = grab("root", "large-window-screen");
    ASSERT_EQ(screen.width, 1280);

    // The score's "0" in white, centred above the screen's bottom edge.
    int white = 0;
    for (int y = screenHeight - 80; y < screenHeight - 4; ++y)
        for (int x = screenWidth / 2 - 60; x < screenWidth / 2 + 60; ++x)
            white += (screen.at(x, y) & 0xf0f0f0) == 0xf0f0f0;
    EXPECT_GT(white, 30) << "the score shows at the bottom of the screen";

    xdo("windowfocus --sync " + std::to_string(window) + " mousemove " +
        std::to_string(screenWidth - 30) + " " + std::to_string(screenHeight - 30) + " click 1");
    EXPECT_TRUE(waitThrows(game, 1, kThrowWaitMs)) << "the launch button took the click\n"
                                                   << game.output();
    GameProcess::requestClose(window);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
}

// F11 in the middle of a throw goes to full screen (the screen's size), and the throw ends with
// the same score as the same throw without the switch; Alt+Enter goes back to the window's
// size. With OpenGL the window itself covers the screen; with Burning's Video, whose window the
// game cannot reach, the engine's full screen makes the device anew and the throw is carried.
class FullScreenSwitch : public ::testing::TestWithParam<const char*> {};

TEST_P(FullScreenSwitch, KeepsTheThrowInFlight)
{
    GameProcess game;
    const unsigned long window = startToSauna(game, std::string("full-screen-") + GetParam(),
                                              configWith(800, 600, GetParam()));
    ASSERT_NE(window, 0u) << game.output();
    key(window, "space"); // a throw without a shove: the same every time
    ASSERT_TRUE(waitThrows(game, 1, kThrowWaitMs)) << game.output();
    const std::string lastReplay = game.folder + "/xdg-data/doded-tumblor/last.replay";
    // The record is written just after the score is printed (under the records' lock).
    std::string plain = fileText(lastReplay);
    for (int i = 0; i < 100 && plain.find("check: 600 ") == std::string::npos; ++i) {
        sleepMs(100);
        plain = fileText(lastReplay);
    }
    ASSERT_NE(plain.find("check: 600 "), std::string::npos) << plain;
    key(window, "space space");
    sleepMs(2000);
    key(window, "F11");

    unsigned long full = 0;
    const auto end = Clock::now() + std::chrono::seconds(30);
    int w = 0, h = 0;
    while (!full && Clock::now() < end) {
        for (unsigned long candidate : game.windows())
            if (GameProcess::windowName(candidate).rfind(kCaption, 0) == 0 &&
                GameProcess::windowSize(candidate, w, h) && w == 1280 && h == 1024)
                full = candidate;
        sleepMs(100);
    }
    ASSERT_NE(full, 0u) << game.output();
    xdo("windowfocus --sync " + std::to_string(full));
    ASSERT_TRUE(waitThrows(game, 2, kThrowWaitMs)) << game.output();
    const std::vector<std::string> found = scores(game);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1], found[0]) << "the throw went on as it was";
    std::string carried = fileText(lastReplay);
    for (int i = 0; i < 100 && carried != plain; ++i) { // written just after the score
        sleepMs(100);
        carried = fileText(lastReplay);
    }
    EXPECT_EQ(carried, plain) << "the same checkpoints and end pose";
    EXPECT_TRUE(looksLikeSauna(grab(full, std::string("full-screen-sauna-") + GetParam())));

    key(full, "alt+Return");
    unsigned long windowed = 0;
    const auto back = Clock::now() + std::chrono::seconds(30);
    while (!windowed && Clock::now() < back) {
        for (unsigned long candidate : game.windows())
            if (GameProcess::windowName(candidate).rfind(kCaption, 0) == 0 &&
                GameProcess::windowSize(candidate, w, h) && w == 800 && h == 600)
                windowed = candidate;
        sleepMs(100);
    }
    ASSERT_NE(windowed, 0u) << game.output();
    GameProcess::requestClose(windowed);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
}

INSTANTIATE_TEST_SUITE_P(Drivers, FullScreenSwitch,
                         ::testing::Values("OpenGL", "UnSupported_Software_BurningsVideo"));

// A screenshot is written on a worker while the game goes on; F11 right after F12 changes the
// window's size under it. Round after round, with freed memory scribbled over, the game neither
// crashes nor loses its window, every shot is written, and F12 with Q quits cleanly.
TEST(Display, AScreenshotBeingWrittenSurvivesFullScreenSwitches)
{
    const std::string pictures = std::string(TUMBLOR_BINARY_DIR) + "/test-shots/pictures-f11";
    std::filesystem::remove_all(pictures);
    std::filesystem::create_directories(pictures);
    GameProcess game;
    unsigned long window = startToSauna(game, "shot-and-remake", configWith(1280, 1024),
                                        {"MALLOC_PERTURB_=165", "XDG_PICTURES_DIR=" + pictures});
    ASSERT_NE(window, 0u) << game.output();
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        key(window, "F12 F11");
        sleepMs(2500);
        ASSERT_TRUE(game.running()) << "round " << round << "\n" << game.output();
        window = game.waitForWindow(kCaption, 20000);
        ASSERT_NE(window, 0u) << "round " << round << "\n" << game.output();
    }
    key(window, "F12 q");
    EXPECT_EQ(game.waitExit(20000), 0) << game.output();
    int saved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        saved += entry.path().extension() == ".png";
    EXPECT_GE(saved, kRounds) << game.output();
}

// A window destroyed from outside (not closed through the window manager's request) ends the
// game as a close does, within a few seconds and with exit code 0, instead of running on with
// no window and an X error every frame.
TEST(Display, AWindowDestroyedFromOutsideEndsTheGame)
{
    GameProcess game;
    const unsigned long window = startToSauna(game, "window-destroyed", configWith(800, 600));
    ASSERT_NE(window, 0u) << game.output();
    xdo("windowclose " + std::to_string(window));
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
    EXPECT_NE(game.output().find("The game's window is gone; the game ends."), std::string::npos)
        << game.output();
}
