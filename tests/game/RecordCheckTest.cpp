// A best read from disk is played again on a worker, in a physics of its own: it stays only
// when it reproduces its score and every checkpoint; an edited one is set aside as
// best.replay.bad and BEST never shows its number. A last replayed with R that does not come out
// as recorded is set aside the same way.
#include "support/GameFixture.h"

#include "game/HeadlessGame.h"
#include "game/Records.h"
#include "support/RecordFixtures.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
fs::path recordsFolder(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() /
        ("tumblor-check-" + name + "-" + std::to_string(getpid())) / "doded-tumblor";
    fs::remove_all(dir.parent_path());
    fs::create_directories(dir);
    return dir;
}

// The play state's records over the folder, read as the game reads them (which starts the
// best's check when it needs one).
void loadRecords(PlayState& state, const fs::path& dir)
{
    state.useRecords(std::make_unique<ThrowRecords>(dir.string(), state.world().dataHash));
}

// Polls as the game's updates do until the check has ended (bounded).
void waitForCheck(PlayState& state)
{
    for (int i = 0; i < 12000 && state.checkingBest(); ++i) {
        state.pollBestCheck();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string bestShown(PlayState& state)
{
    const ThrowPhase phase = state.phase;
    state.phase = ThrowPhase::Finished;
    const HudFrame hud = state.composeHud(1280, 720, 160, 64);
    state.phase = phase;
    return hud.best.visible ? hud.best.text : "";
}
} // namespace

TEST(RecordCheck, ABestIsKeptOnlyWhenItsReplayReproducesIt)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGame game(TUMBLOR_GAME_DIR);
    ASSERT_TRUE(game.ok()) << game.error();
    fs::current_path(TUMBLOR_GAME_DIR); // the game beside reads the same folder
    game.start();
    PlayState& state = *game.state;
    const std::string golden = goldenNeck();
    ASSERT_NE(golden.find("score: 4157 0x1.03cc4918p+12"), std::string::npos);
    ASSERT_NE(golden.find("check: 90 0xd82d4bf0ac89a41a"), std::string::npos);
    const struct {
        const char* name;
        std::string text;
        bool kept;
        const char* reason;
    } cases[] = {
        {"as recorded", golden, true, ""},
        {"score edited",
         replaced(golden, "score: 4157 0x1.03cc4918p+12", "score: 5157 0x1.425p+12"), false,
         "best.replay does not replay as recorded: scored 4157 here, 5157 recorded"},
        {"checkpoint edited",
         replaced(golden, "check: 90 0xd82d4bf0ac89a41a", "check: 90 0xd82d4bf0ac89a41b"), false,
         "best.replay does not replay as recorded: the path differs from the record from step 90; "
         "the score is as recorded"},
        {"score edited within its rounding",
         replaced(golden, "score: 4157 0x1.03cc4918p+12", "score: 4157 0x1.03dp+12"), false,
         "scored 4156.768 here, 4157.000 recorded"},
    };
    for (const auto& c : cases) {
        const fs::path dir = recordsFolder("best");
        std::ofstream(dir / "best.replay") << c.text;
        loadRecords(state, dir);
        ASSERT_TRUE(state.records()->bestPending()) << c.name;
        EXPECT_EQ(bestShown(state), "BEST ?") << c.name << ": no number before the check";
        state.checkBest();
        ASSERT_TRUE(state.checkingBest()) << c.name;
        testing::internal::CaptureStderr();
        waitForCheck(state);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(state.checkingBest()) << c.name;
        if (c.kept) {
            EXPECT_TRUE(state.records()->hasBest) << c.name;
            EXPECT_EQ(state.records()->bestTrust, BestTrust::Checked) << c.name;
            EXPECT_EQ(bestShown(state), "BEST 4157") << c.name;
            EXPECT_TRUE(fs::exists(dir / "best.replay")) << c.name;
        } else {
            EXPECT_FALSE(state.records()->hasBest) << c.name;
            EXPECT_EQ(bestShown(state), "") << c.name;
            EXPECT_NE(state.records()->bestRefusal.find(c.reason), std::string::npos)
                << c.name << ": " << state.records()->bestRefusal;
            EXPECT_TRUE(fs::exists(dir / "best.replay.bad")) << c.name;
            EXPECT_FALSE(fs::exists(dir / "best.replay")) << c.name;
            EXPECT_NE(said.find("Record set aside as " + (dir / "best.replay.bad").string()),
                      std::string::npos)
                << c.name << ": " << said;
        }
        fs::remove_all(dir.parent_path());
    }
}

// R plays the last throw in the game; when it does not come out as recorded the file is set
// aside and R then says why.
TEST(RecordCheck, ALastThatDoesNotReplayAsRecordedIsSetAsideAtR)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGame game(TUMBLOR_GAME_DIR);
    ASSERT_TRUE(game.ok()) << game.error();
    game.start();
    PlayState& state = *game.state;
    const fs::path dir = recordsFolder("last");
    std::ofstream(dir / "last.replay")
        << replaced(goldenNeck(), "check: 90 0xd82d4bf0ac89a41a", "check: 90 0x0000000000000001");
    loadRecords(state, dir);
    ASSERT_TRUE(state.records()->hasLast);
    state.replayKey(false);
    ASSERT_EQ(state.phase, ThrowPhase::Flying);
    for (int i = 0; i < 700 && state.phase == ThrowPhase::Flying; ++i)
        game.step();
    EXPECT_EQ(state.notice(),
              "REPLAY SCORED " + std::to_string(state.currentThrow().playback().shownScore) +
                  " AS RECORDED, BUT ON ANOTHER PATH: THE FILE HAS BEEN EDITED");
    EXPECT_FALSE(state.records()->hasLast);
    EXPECT_TRUE(fs::exists(dir / "last.replay.bad"));
    EXPECT_FALSE(fs::exists(dir / "last.replay"));
    state.reset();
    state.replayKey(false);
    EXPECT_EQ(state.notice(),
              "REPLAY REFUSED: THE LAST THROW HAS BEEN EDITED: IT DOES NOT PLAY AS RECORDED");
    EXPECT_NE(state.records()->lastRefusal.find("last.replay does not replay as recorded"),
              std::string::npos);
    fs::remove_all(dir.parent_path());
}

// A best of another simulation is not played (it would not come out the same here): it stays,
// shown as OLD BEST, and the first throw of this simulation takes its place.
TEST(RecordCheck, ABestOfAnotherSimulationIsNotCheckedButShownAsOld)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGame game(TUMBLOR_GAME_DIR);
    ASSERT_TRUE(game.ok()) << game.error();
    game.start();
    PlayState& state = *game.state;
    Replay old;
    std::string error;
    ASSERT_TRUE(parseReplay(goldenNeck(), old, error)) << error;
    old.version = 1;
    old.simulation = 1;
    old.checks.clear();
    const fs::path dir = recordsFolder("old");
    std::ofstream(dir / "best.replay") << formatReplay(old);
    loadRecords(state, dir);
    ASSERT_TRUE(state.records()->hasBest);
    state.checkBest();
    EXPECT_FALSE(state.checkingBest());
    EXPECT_EQ(bestShown(state), "OLD BEST 4157");
    state.startThrow();
    for (int i = 0; i < 700 && state.phase == ThrowPhase::Flying; ++i)
        game.step();
    EXPECT_EQ(state.records()->bestTrust, BestTrust::Checked);
    EXPECT_EQ(bestShown(state), "BEST " + formatScore(state.damageScore));
    EXPECT_TRUE(fs::exists(dir / "best.replay.old"));
    fs::remove_all(dir.parent_path());
}
