// The real binary under Xvfb: device creation from config.xml, fallbacks, caption, closing.
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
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
    const unsigned long window = game.waitForWindow("Brimlok - Doded Tumblor (prototype game) v0.5.1 [", 40000);
    ASSERT_NE(window, 0u) << game.output();
    const std::string caption = GameProcess::windowName(window);
    EXPECT_TRUE(std::regex_match(caption, std::regex(R"(Brimlok - Doded Tumblor \(prototype game\) v0\.5\.1 \[OpenGL[^\]]*\] FPS: [0-9]+)")))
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
    EXPECT_EQ(countOf(game.output(), "Warning!"), 0) << game.output();
}

TEST(GameBinary, StoredOpenGLConfigurationOpensAtItsSize)
{
    GameProcess game;
    ASSERT_TRUE(game.start(GameProcess::makeGameFolder("opengl-1024", configWith("OpenGL", 1024, 600)), "./tumblor", kQuietSound));
    expectRunsAndClosesCleanly(game, 1024, 600);
    EXPECT_EQ(countOf(game.output(), "Warning!"), 0) << game.output();
}

TEST(GameBinary, StoredDirect3DConfigurationWarnsOnceThenFallsBack)
{
    GameProcess game;
    ASSERT_TRUE(game.start(GameProcess::makeGameFolder("direct3d9", configWith("Direct3D9", 1024, 600)), "./tumblor", kQuietSound));
    ASSERT_TRUE(game.dismissBox("Warning!", 20000)) << game.output();
    expectRunsAndClosesCleanly(game, 800, 600);
    const std::string out = game.output();
    EXPECT_EQ(countOf(out, "Warning!: Couldn't initialize using stored configuration.\nTrying default detection..."), 1) << out;
}
