// The real binary under Xvfb (a 1280 x 1024 screen): pause holds the countdown, a lost focus
// pauses and a click resumes; a stored window larger than the screen keeps its HUD on the
// screen; F11 and Alt+Enter switch to full screen and back with the throw in flight going on;
// with a window manager, full screen is its own (no frame, no mode change) and the window's size
// is kept across it and across a restart.
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
const char* kCaption = "Brimlok - Doded Tumblor (prototype game) v";

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string shot(const std::string& name)
{
    const std::string dir = std::string(TUMBLOR_BINARY_DIR) + "/test-shots";
    std::filesystem::create_directories(dir);
    return dir + "/" + name + ".png";
}

// Captures a window (or the whole screen for "root") into build/test-shots/<name>.png.
PixelFrame grab(const std::string& window, const std::string& name)
{
    PixelFrame frame;
    for (int attempt = 0; attempt < 3 && frame.empty(); ++attempt) {
        if (!GameProcess::run("import -window " + window + " " + shot(name) + " 2>/dev/null") ||
            !frame.load(shot(name)))
            sleepMs(100);
    }
    return frame;
}

PixelFrame grab(unsigned long window, const std::string& name)
{
    return grab(std::to_string(window), name);
}

void xdo(const std::string& args)
{
    GameProcess::xdo(args);
}

void key(unsigned long window, const std::string& keys)
{
    GameProcess::keys(window, keys);
}

// The shipped configuration with steam off (a still scene while the game stands still), the
// given window size and driver.
std::string configWith(int width, int height, const std::string& driver = "OpenGL")
{
    std::string text = GameProcess::shippedConfig();
    text = std::regex_replace(text, std::regex("video_driver\" value=\"[A-Za-z0-9_]+"),
                              "video_driver\" value=\"" + driver);
    text = std::regex_replace(text, std::regex("resolution_width\" value=\"[0-9]+"),
                              "resolution_width\" value=\"" + std::to_string(width));
    text = std::regex_replace(text, std::regex("resolution_height\" value=\"[0-9]+"),
                              "resolution_height\" value=\"" + std::to_string(height));
    // Without shadows the frames come faster on a busy machine; nothing here is about them.
    text = std::regex_replace(text, std::regex("stencil_buffer\" value=\"true"),
                              "stencil_buffer\" value=\"false");
    return std::regex_replace(text, std::regex("disable_steam_particles\" value=\"false"),
                              "disable_steam_particles\" value=\"true");
}

// The sauna fills the frame: its corners are not black (the intro's are).
bool looksLikeSauna(const PixelFrame& f)
{
    if (f.empty())
        return false;
    int lit = 0;
    for (auto [x, y] : {std::pair{4, 4}, {f.width - 5, 4}, {4, f.height / 2}})
        lit += (f.at(x, y) & 0xffffff) != 0;
    return lit >= 2;
}

// Starts the game and skips the splash and the intro with Home (which in play only puts the
// camera home); returns the main window once the sauna shows, 0 on failure.
unsigned long startToSauna(GameProcess& game, const std::string& name, const std::string& config,
                           std::vector<std::string> env = {})
{
    env.push_back("SDL_AUDIODRIVER=dummy");
    if (!game.start(GameProcess::makeGameFolder(name, config), "./tumblor", env))
        return 0;
    const unsigned long window = game.waitForWindow(kCaption, 40000);
    if (!window)
        return 0;
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
        key(window, "Home");
        if (looksLikeSauna(grab(window, name + "-start")))
            return window;
        sleepMs(300);
    }
    return 0;
}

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

std::string fileText(const std::string& path)
{
    ByteBuffer bytes;
    readWholeFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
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
    EXPECT_TRUE(looksLikeSauna(grab(full, "full-screen-sauna")));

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
