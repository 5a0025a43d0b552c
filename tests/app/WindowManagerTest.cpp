// The real binary under Xvfb with a window manager (openbox): full screen is the manager's (no
// frame, the whole screen, no mode change) and the window's size is kept across it and across a
// restart.
#include "DisplayDriving.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace display_test;

namespace {
// A command's standard output.
std::string commandOutput(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

// A window's place on the screen (its drawing area's top-left corner) and size.
struct Placement {
    int x = -1, y = -1, width = 0, height = 0;
    bool operator==(const Placement& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

Placement placementOf(unsigned long window)
{
    Placement p;
    const std::string info =
        commandOutput("xwininfo -id " + std::to_string(window) + " 2>/dev/null");
    std::smatch m;
    if (std::regex_search(info, m, std::regex("Absolute upper-left X: +(-?[0-9]+)")))
        p.x = std::stoi(m[1]);
    if (std::regex_search(info, m, std::regex("Absolute upper-left Y: +(-?[0-9]+)")))
        p.y = std::stoi(m[1]);
    if (std::regex_search(info, m, std::regex("Width: +([0-9]+)")))
        p.width = std::stoi(m[1]);
    if (std::regex_search(info, m, std::regex("Height: +([0-9]+)")))
        p.height = std::stoi(m[1]);
    return p;
}

// Waits until the window has the size (and, when x >= 0, the place); the last placement seen.
Placement waitPlacement(unsigned long window, int width, int height, int x = -1, int y = -1)
{
    Placement p;
    for (int i = 0; i < 100; ++i) {
        p = placementOf(window);
        if (p.width == width && p.height == height && (x < 0 || (p.x == x && p.y == y)))
            break;
        sleepMs(100);
    }
    return p;
}

// A window manager in the test's own display (openbox, which offers EWMH full screen), ended
// with the test.
class WindowManager {
public:
    WindowManager()
    {
        pid_ = fork();
        if (pid_ == 0) {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && !running(); ++i)
            sleepMs(100);
    }
    ~WindowManager()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Whether it has said so on the root window (EWMH's supporting-manager check).
    bool running() const
    {
        return commandOutput("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                   .find("window id") != std::string::npos;
    }

private:
    pid_t pid_ = -1;
};
} // namespace

// Full screen is the window manager's (no frame, the whole screen, no mode change) and gives the
// window back at its own size; quitting in full screen keeps that size for the next start, which
// opens in full screen and comes back to it.
TEST(Display, FullScreenIsTheWindowManagersAndKeepsTheWindowsSize)
{
    WindowManager manager;
    ASSERT_TRUE(manager.running()) << "openbox did not start";
    GameProcess game;
    const unsigned long window = startToSauna(game, "wm-full-screen", configWith(1000, 600));
    ASSERT_NE(window, 0u) << game.output();
    const Placement windowed = waitPlacement(window, 1000, 600);
    ASSERT_EQ(windowed.width, 1000);
    EXPECT_GT(windowed.y, 0) << "a title bar above the window";

    key(window, "F11");
    const Placement full = waitPlacement(window, 1280, 1024, 0, 0);
    EXPECT_EQ(full, (Placement{0, 0, 1280, 1024})) << "the whole screen, with no frame";
    EXPECT_TRUE(looksLikeSauna(grab(window, "wm-full-screen-full")));
    key(window, "F11");
    EXPECT_EQ(waitPlacement(window, 1000, 600, windowed.x, windowed.y), windowed)
        << "back where it was, at its size";

    key(window, "F11");
    waitPlacement(window, 1280, 1024, 0, 0);
    key(window, "q");
    ASSERT_EQ(game.waitExit(10000), 0) << game.output();
    const std::string stored = fileText(game.folder + "/xdg-config/doded-tumblor/config.xml");
    EXPECT_NE(stored.find("full_screen\" value=\"true"), std::string::npos) << stored;
    EXPECT_NE(stored.find("resolution_width\" value=\"1000"), std::string::npos) << stored;
    EXPECT_NE(stored.find("resolution_height\" value=\"600"), std::string::npos) << stored;

    GameProcess again;
    ASSERT_TRUE(again.start(game.folder, "./tumblor", {"SDL_AUDIODRIVER=dummy"}));
    const unsigned long second = again.waitForWindow(kCaption, 40000);
    ASSERT_NE(second, 0u) << again.output();
    EXPECT_EQ(waitPlacement(second, 1280, 1024, 0, 0), (Placement{0, 0, 1280, 1024}));
    key(second, "F11");
    EXPECT_EQ(waitPlacement(second, 1000, 600).width, 1000);
    GameProcess::requestClose(second); // the intro may still play: Q is the play state's
    EXPECT_EQ(again.waitExit(10000), 0) << again.output();
    EXPECT_EQ(again.output().find("VidMode or RandR extension must be installed"),
              std::string::npos)
        << "no mode change asked of the engine";
}
