// The real binary on a 1024 x 768 screen (the test's Xvfb is set to that size): the shipped
// 1280 x 720 window is larger than the screen and still opens as stored, with no warning.
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <string>

TEST(SmallScreen, StoredWindowLargerThanTheScreenOpensAsStoredWithoutAWarning)
{
    int screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE(GameProcess::screenSize(screenWidth, screenHeight));
    ASSERT_EQ(screenWidth, 1024);
    ASSERT_EQ(screenHeight, 768);

    GameProcess game;
    ASSERT_TRUE(
        game.start(GameProcess::makeGameFolder("small-screen", GameProcess::shippedConfig()),
                   "./tumblor", {"SDL_AUDIODRIVER=dummy"}));
    const unsigned long window =
        game.waitForWindow("Brimlok - Doded Tumblor (prototype game) v0.5.1 [OpenGL", 40000);
    ASSERT_NE(window, 0u) << game.output();
    int w = 0, h = 0;
    ASSERT_TRUE(GameProcess::windowSize(window, w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    GameProcess::requestClose(window);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
    EXPECT_EQ(game.output().find("Warning!"), std::string::npos) << game.output();
    EXPECT_EQ(game.output().find("stored configuration failed"), std::string::npos)
        << game.output();
}
