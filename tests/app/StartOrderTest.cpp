// The game's start loads what its first frame needs. The check of a best read from disk loads a
// second game without a window, so it waits until the main loop has the game up.
#include "app/GameApp.h"
#include "game/PlayState.h"
#include "game/Records.h"
#include "game/ReplayVerifier.h"
#include "support/GameFixture.h"
#include "support/NullDevice.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

TEST(StartOrder, TheBestIsCheckedOnceTheGameIsUpNotDuringItsLoad)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    const fs::path home = freshFolder("start-order");
    fs::create_directories(home / "doded-tumblor");
    fs::copy_file(fs::path(TUMBLOR_SOURCE_DIR) / "tests/data/replays/neck.replay",
                  home / "doded-tumblor" / "best.replay");
    ASSERT_EQ(setenv("XDG_DATA_HOME", home.c_str(), 1), 0);
    fs::current_path(TUMBLOR_GAME_DIR);

    irr::IrrlichtDevice* device = openNullDevice({1280, 720});
    ASSERT_NE(device, nullptr);
    {
        GameApp app(device);
        ASSERT_TRUE(app.initFramework(device));
        irr::u32 splashTime = 0;
        ASSERT_TRUE(app.loadGame(false, splashTime));
        auto* play = dynamic_cast<PlayState*>(app.stateAt(kPlayState));
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(play->records->bestPending());
        EXPECT_FALSE(play->bestCheck) << "a game was loaded beside during the start";

        app.startWhenUp();
        ASSERT_TRUE(play->bestCheck);
        app.startWhenUp(); // once: the running check is not started again
        for (int i = 0; i < 12000 && play->bestCheck; ++i) {
            play->pollBestCheck();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(play->bestCheck);
        EXPECT_EQ(play->records->bestTrust, BestTrust::Checked);
    }
    device->drop();
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(home);
}
