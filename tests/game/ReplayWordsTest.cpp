// What the player reads about a replay: a refused file says in one line what is wrong with it
// (the technical reason stays on stderr), a played one says whether its record holds, and parts
// are named with their spaces.
#include "support/GameFixture.h"

#include "game/PlayerWords.h"
#include "support/RecordFixtures.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

using ReplayWordsTest = GameFixture;

TEST_F(ReplayWordsTest, AFileIsRefusedOrJudgedInThePlayersWords)
{
    // loaded is the fixture's flag that the game folder came up.
    ASSERT_TRUE(loaded);
    enterAndStart();
    const std::string golden = goldenNeck();
    // The process id in the folder name keeps runs that overlap from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("tumblor-words-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const struct {
        const char* name;
        std::string text; // empty: no file
        std::string notice;
    } cases[] = {
        {"missing.replay", "", "REPLAY REFUSED: missing.replay CANNOT BE READ"},
        {"garbage.replay", "not a replay\n",
         "REPLAY REFUSED: garbage.replay IS DAMAGED OR IS NOT A REPLAY"},
        {"cut.replay", golden.substr(0, golden.size() / 2),
         "REPLAY REFUSED: cut.replay IS DAMAGED OR IS NOT A REPLAY"},
        {"other.replay", replaced(golden, "data: e0da853407c58e3d", "data: 0000000000000001"),
         "REPLAY REFUSED: other.replay WAS MADE ON OTHER GAME DATA"},
        {"tail.replay", replaced(golden, "shove: 0 Neck", "shove: 0 Tail"),
         "REPLAY REFUSED: tail.replay HAS BEEN EDITED: NO THROW CAN DO WHAT IT SAYS"},
        {"neck.replay", golden, "REPLAY SCORED 4157, AS RECORDED"},
        {"boasted.replay",
         replaced(golden, "score: 4157 0x1.03cc4918p+12", "score: 5157 0x1.425p+12"),
         "REPLAY SCORED 4157: THE FILE'S RECORDED SCORE OF 5157 IS FALSE"},
    };
    // Each case writes its file, opens it from a reset state and checks the single notice line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        // An empty text writes no file, so missing.replay cannot be read.
        if (!c.text.empty())
            std::ofstream(file) << c.text;
        // Each case opens its file from a reset state, so the previous case's throw does not carry
        // over.
        state->reset();
        state->openReplay(file.string());
        // A played replay flies for up to 700 updates until it ends; a refused one never leaves
        // Ready, so the loop does not run.
        for (int i = 0; i < 700 && state->phase == ThrowPhase::Flying; ++i)
            runUpdates(1);
        EXPECT_EQ(state->notice(), c.notice);
    }
    fs::remove_all(dir);
}

TEST(PlayerWords, PartNamesHaveTheirSpaces)
{
    const struct {
        const char* name;
        const char* title;
    } cases[] = {{"Head", "HEAD"},
                 {"LeftHand", "LEFT HAND"},
                 {"RightForearm", "RIGHT FOREARM"},
                 {"LeftLowCalf", "LEFT LOW CALF"},
                 {"", ""}};
    // The expected titles put a space before each capital after the first and uppercase the name:
    // "LeftLowCalf" gives "LEFT LOW CALF"; an empty name stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(partTitle(c.name), c.title) << c.name;
}
