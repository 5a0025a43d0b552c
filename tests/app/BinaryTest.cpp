// The real binary under Xvfb: device creation from config.xml, fallbacks, caption, closing.
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {
// A sound device that opens without a sound card, so no "Sound Disabled" box interrupts.
const std::vector<std::string> kQuietSound = {"SDL_AUDIODRIVER=dummy"};
const char* kConfigHead = "<?xml version=\"1.0\"?>\n<attributes>\n";
std::string configWith(const std::string& driver, int w, int h)
{
    return std::string(kConfigHead) + "<enum name=\"video_driver\" value=\"" + driver + "\" />\n" +
        "<int name=\"resolution_width\" value=\"" + std::to_string(w) + "\" />\n" +
        "<int name=\"resolution_height\" value=\"" + std::to_string(h) + "\" />\n</attributes>\n";
}

// Waits for the main loop's caption, checks its format, closes the window, expects exit 0.
void expectRunsAndClosesCleanly(GameProcess& game, int width, int height)
{
    const unsigned long window =
        game.waitForWindow("Brimlok - Doded Tumblor (prototype game) v0.5.1 [", 40000);
    ASSERT_NE(window, 0u) << game.output();
    const std::string caption = GameProcess::windowName(window);
    EXPECT_TRUE(std::regex_match(
        caption,
        std::regex(
            R"(Brimlok - Doded Tumblor \(prototype game\) v0\.5\.1 \[OpenGL[^\]]*\] FPS: [0-9]+)")))
        << caption;
    int w = 0, h = 0;
    ASSERT_TRUE(GameProcess::windowSize(window, w, h));
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    GameProcess::requestClose(window);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(GameBinary, NoConfigFallsBackToOpenGL800x600Silently)
{
    GameProcess game;
    ASSERT_TRUE(game.start(GameProcess::makeGameFolder("no-config", ""), "./tumblor", kQuietSound));
    expectRunsAndClosesCleanly(game, 800, 600);
    const std::string out = game.output();
    EXPECT_EQ(countOf(out, "Warning!"), 0) << out;
    // Each Direct3D attempt names itself and its reason; the display answers throughout, so the
    // first OpenGL attempt (32 bits, stencil) gets its device, however fast the attempts came.
    EXPECT_EQ(countOf(out, "the default device (Direct3D9, 1280 x 720, 32 bits) failed: "), 1)
        << out;
    EXPECT_EQ(countOf(out, "device fallback 6 of 8 (Direct3D8, 800 x 600, 16 bits) failed: "), 1)
        << out;
    EXPECT_EQ(countOf(out, "device fallback 7 of 8"), 0) << out;
    EXPECT_EQ(countOf(out, "Could not open display"), 0) << out;
}

TEST(GameBinary, StoredOpenGLConfigurationOpensAtItsSize)
{
    GameProcess game;
    ASSERT_TRUE(
        game.start(GameProcess::makeGameFolder("opengl-1024", configWith("OpenGL", 1024, 600)),
                   "./tumblor", kQuietSound));
    expectRunsAndClosesCleanly(game, 1024, 600);
    EXPECT_EQ(countOf(game.output(), "Warning!"), 0) << game.output();
}

// The window shows the game's icon (data/icon-N.png) at each size a desktop asks for.
TEST(GameBinary, WindowCarriesTheGameIcon)
{
    GameProcess game;
    ASSERT_TRUE(game.start(GameProcess::makeGameFolder("icon", configWith("OpenGL", 800, 600)),
                           "./tumblor", kQuietSound));
    const unsigned long window =
        game.waitForWindow("Brimlok - Doded Tumblor (prototype game) v0.5.1 [", 40000);
    ASSERT_NE(window, 0u) << game.output();
    const std::vector<unsigned long> icon = GameProcess::windowIcon(window);
    std::vector<int> sides;
    for (size_t at = 0; at + 2 <= icon.size();) {
        const unsigned long w = icon[at], h = icon[at + 1];
        ASSERT_EQ(w, h);
        ASSERT_LE(at + 2 + w * h, icon.size());
        sides.push_back(int(w));
        PixelFrame png;
        ASSERT_TRUE(
            png.load(std::string(TUMBLOR_GAME_DIR) + "/data/icon-" + std::to_string(w) + ".png"));
        ASSERT_EQ(png.width, int(w));
        int same = 0;
        for (unsigned long i = 0; i < w * h; ++i)
            same += (icon[at + 2 + i] & 0xffffffffu) == png.argb[i];
        EXPECT_EQ(same, int(w * h)) << "side " << w;
        at += 2 + w * h;
    }
    EXPECT_EQ(sides, (std::vector<int>{16, 32, 48, 64, 128}));
    GameProcess::requestClose(window);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
}

TEST(GameBinary, StoredDirect3DConfigurationWarnsOnceThenFallsBack)
{
    GameProcess game;
    ASSERT_TRUE(
        game.start(GameProcess::makeGameFolder("direct3d9", configWith("Direct3D9", 1024, 600)),
                   "./tumblor", kQuietSound));
    ASSERT_TRUE(game.dismissBox("Warning!", 20000)) << game.output();
    expectRunsAndClosesCleanly(game, 800, 600);
    const std::string out = game.output();
    EXPECT_EQ(countOf(out,
                      "Warning!: Couldn't initialize using stored configuration.\nTrying default "
                      "detection..."),
              1)
        << out;
    EXPECT_EQ(countOf(out, "config.xml: the stored configuration failed: "), 1) << out;
}

// A config.xml that is no plain file neither hangs (a FIFO) nor aborts (a folder) the start: the
// game says what it is and starts as without a file.
TEST(GameBinary, ConfigThatIsNoPlainFileGivesTheFallbackAtOnce)
{
    const std::pair<const char*, const char*> cases[] = {{"fifo", "is a FIFO"},
                                                         {"folder", "is a folder"}};
    for (const auto& [kind, says] : cases) {
        const std::string folder = GameProcess::makeGameFolder(std::string("config-") + kind, "");
        const std::string config = folder + "/config.xml";
        if (std::string(kind) == "fifo")
            ASSERT_EQ(mkfifo(config.c_str(), 0600), 0);
        else
            ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
        GameProcess game;
        ASSERT_TRUE(game.start(folder, "./tumblor", kQuietSound));
        expectRunsAndClosesCleanly(game, 800, 600);
        const std::string out = game.output();
        EXPECT_EQ(
            countOf(out,
                    std::string("config.xml ") + says + ", not a plain file; the defaults stay\n"),
            1)
            << out;
        EXPECT_EQ(countOf(out, "Warning!"), 0) << out;
    }
}

// Sizes no driver here can draw (X11 sizes are 16-bit; Mesa crashed at the first frame) count as
// a failed stored configuration, and standard error says why in one line.
class UndrawableSize : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(UndrawableSize, WarnsThenFallsBackTo800x600)
{
    const auto [width, height] = GetParam();
    GameProcess game;
    const std::string name = "size-" + std::to_string(width) + "x" + std::to_string(height);
    ASSERT_TRUE(game.start(GameProcess::makeGameFolder(name, configWith("OpenGL", width, height)),
                           "./tumblor", kQuietSound));
    ASSERT_TRUE(game.dismissBox("Warning!", 20000)) << game.output();
    expectRunsAndClosesCleanly(game, 800, 600);
    EXPECT_EQ(countOf(game.output(),
                      "config.xml: the stored configuration failed: no driver draws "
                      "a window of " +
                          std::to_string(width) + " x " + std::to_string(height)),
              1)
        << game.output();
}

INSTANTIATE_TEST_SUITE_P(Sizes, UndrawableSize,
                         ::testing::Values(std::make_pair(100000, 100000),
                                           std::make_pair(70000, 600)));

// A window larger than the screen (1280 x 1024 here) opens as stored; only a full-screen mode the
// screen cannot show is refused.
TEST(GameBinary, WindowLargerThanTheScreenOpensAsStored)
{
    GameProcess game;
    ASSERT_TRUE(
        game.start(GameProcess::makeGameFolder("opengl-2000", configWith("OpenGL", 2000, 1500)),
                   "./tumblor", kQuietSound));
    expectRunsAndClosesCleanly(game, 2000, 1500);
    EXPECT_EQ(countOf(game.output(), "Warning!"), 0) << game.output();
    EXPECT_EQ(countOf(game.output(), "stored configuration failed"), 0) << game.output();
}

// Full screen covers the screen whatever window size is stored with it: a stored 2000 x 1500
// (an older game's full-screen mode) opens with no warning, and F11 gives the default window.
TEST(GameBinary, AStoredFullScreenCoversTheScreenWithNoWarning)
{
    GameProcess game;
    std::string config = configWith("OpenGL", 2000, 1500);
    config.insert(config.find("</attributes>"), "<bool name=\"full_screen\" value=\"true\" />\n");
    ASSERT_TRUE(game.start(GameProcess::makeGameFolder("fullscreen-2000", config), "./tumblor",
                           kQuietSound));
    const unsigned long window =
        game.waitForWindow("Brimlok - Doded Tumblor (prototype game) v", 40000);
    ASSERT_NE(window, 0u) << game.output();
    int w = 0, h = 0;
    for (int i = 0; i < 100 && !(GameProcess::windowSize(window, w, h) && w == 1280 && h == 1024);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    GameProcess::keys(window, "F11");
    for (int i = 0; i < 100 && !(GameProcess::windowSize(window, w, h) && w == 1280 && h == 720);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    GameProcess::requestClose(window);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
    EXPECT_EQ(countOf(game.output(), "Warning!"), 0) << game.output();
    EXPECT_EQ(countOf(game.output(), "stored configuration failed"), 0) << game.output();
}

// Ctrl+C, `timeout` and a logout end a running game with music playing through the normal
// shutdown path; the parent still sees the signal.
class QuitSignal : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignal, EndsTheGamePromptly)
{
    const int signal = GetParam();
    GameProcess game;
    ASSERT_TRUE(game.start(GameProcess::makeGameFolder("signal-" + std::to_string(signal),
                                                       configWith("OpenGL", 800, 600)),
                           "./tumblor", kQuietSound));
    const unsigned long window =
        game.waitForWindow("Brimlok - Doded Tumblor (prototype game) v0.5.1 [", 40000);
    ASSERT_NE(window, 0u) << game.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // music is playing by now
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(game.pid, signal), 0);
    const int code = game.waitExit(10000);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - sent)
                        .count();
    std::printf("signal %d: game ended %lld ms after it was sent\n", signal,
                static_cast<long long>(ms));
    EXPECT_EQ(code, 128 + signal) << game.output();
    EXPECT_EQ(game.output().find("Error"), std::string::npos) << game.output();
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(GameBinary, QuitSignalWhileLoadingEndsTheGame)
{
    GameProcess game;
    ASSERT_TRUE(
        game.start(GameProcess::makeGameFolder("signal-loading", configWith("OpenGL", 800, 600)),
                   "./tumblor", kQuietSound));
    ASSERT_NE(game.waitForWindow("Loading...", 40000), 0u) << game.output();
    ASSERT_EQ(kill(game.pid, SIGTERM), 0);
    EXPECT_EQ(game.waitExit(10000), 128 + SIGTERM) << game.output();
}
