// The golden throws: replays committed under tests/data/replays, each holding its recorded score
// and its pose hashes (every 30 steps and at the end). Every build must replay them to exactly
// those values: this test for the suite's build, scripts/check-golden-replays.sh for a clang
// build and for the Windows build under Wine. After a deliberate change of the results (raise
// kSimulationVersion then) or of the game data, record them again from the table below:
//   TUMBLOR_UPDATE_GOLDEN=1 build/tests/game/game_tests --gtest_filter='GoldenReplays.*'
#include "support/GameFixture.h"

#include "game/Records.h"
#include "throw/Replay.h"
#include "tools/throwsim/ThrowSim.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

const std::string kGoldenDir = std::string(TUMBLOR_SOURCE_DIR) + "/tests/data/replays";

// How each golden throw was made: a shove at a world point on a part (none: Space) after a number
// of updates of aiming, and maybe a second shove in flight (at that part's body position).
struct GoldenThrow {
    const char* file;
    const char* part; // null: launched without a shove
    float point[3];
    int aimSteps;
    const char* secondPart; // null: no shove in flight
    int secondAt;           // flight updates before the second shove
};

// The points are found on the figure standing at the spawn point; the comments name the part
// that burns most.
// clang-format off
const GoldenThrow kGolden[] = {
    {"neck.replay",           "Neck",         {0.369f, 1.515f, 0.436f}, 60, nullptr,    0},  // Head
    {"left-shoulder.replay",  "LeftShoulder", {0.670f, 1.413f, 0.397f}, 45, nullptr,    0},  // Head
    {"right-hand.replay",     "RightHand",    {0.168f, 0.836f, 0.410f}, 30, nullptr,    0},  // LeftForearm
    {"right-calf.replay",     "RightCalf",    {0.252f, 0.418f, 0.374f}, 75, nullptr,    0},  // Pelvis
    {"left-calf.replay",      "LeftCalf",     {0.555f, 0.371f, 0.399f}, 20, nullptr,    0},  // Pelvis
    {"right-arm.replay",      "RightArm",     {0.171f, 1.265f, 0.360f}, 60, nullptr,    0},  // Thorax
    {"left-thigh.replay",     "LeftThigh",    {0.498f, 0.518f, 0.432f}, 60, nullptr,    0},  // LeftHand
    {"neck-then-calf.replay", "Neck",         {0.400f, 1.550f, 0.400f}, 50, "LeftCalf", 40},
    {"launch-then-head.replay", nullptr,      {0, 0, 0},                10, "Head",     5},
    {"launch.replay",         nullptr,        {0, 0, 0},                10, nullptr,    0},
};
// clang-format on

irr::core::vector3df centreOf(RagdollBody* part)
{
    const dReal* p = dBodyGetPosition(part->physics.body);
    return {float(p[0]), float(p[1]), float(p[2])};
}

// Throws one golden throw in a fresh game and returns its record.
Replay record(const GoldenThrow& g)
{
    HeadlessGame game(TUMBLOR_GAME_DIR);
    EXPECT_TRUE(game.ok()) << game.error();
    PlayState& state = *game.state;
    game.start();
    for (int i = 0; i < g.aimSteps; ++i)
        game.step();
    RagdollModel* model = game.physics().model;
    if (g.part) {
        state.pushPartAt(findPart(model, g.part),
                         irr::core::vector3df(g.point[0], g.point[1], g.point[2]));
    } else {
        state.startThrow();
    }
    for (int i = 0; state.phase == ThrowPhase::Flying && i < 2000; ++i) {
        if (g.secondPart && i == g.secondAt) {
            RagdollBody* part = findPart(model, g.secondPart);
            state.pushPartAt(part, centreOf(part));
        }
        game.step();
    }
    EXPECT_TRUE(state.records()->hasLast);
    return state.records()->last;
}

bool updating()
{
    const char* update = std::getenv("TUMBLOR_UPDATE_GOLDEN");
    return update && *update == '1';
}

TEST(GoldenReplays, EachReplaysToItsRecordedScoreAndPoseHash)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    std::set<std::string> burntMost; // the most burnt part of each throw
    for (const GoldenThrow& g : kGolden) {
        SCOPED_TRACE(g.file);
        const std::string path = kGoldenDir + "/" + g.file;
        if (updating()) {
            const Replay made = record(g);
            std::ofstream(path) << formatReplay(made);
        }
        Replay golden;
        std::string error;
        ASSERT_TRUE(loadReplayFile(path, golden, error)) << error;
        ASSERT_FALSE(golden.checks.empty());
        EXPECT_EQ(golden.simulation, kSimulationVersion)
            << "record the golden throws again after a change of the simulation";

        ThrowSimOptions options;
        options.gameDir = TUMBLOR_GAME_DIR;
        options.replayFile = path;
        std::ostringstream out, err;
        EXPECT_TRUE(runThrowSim(options, out, err)) << out.str() << err.str();
        EXPECT_NE(out.str().find("pose hash: " + formatPoseHash(golden.checks.back().hash) + "\n"),
                  std::string::npos)
            << out.str();

        const ReplayPartDamage* most = nullptr;
        for (const ReplayPartDamage& d : golden.damage)
            if (!most || d.damage > most->damage)
                most = &d;
        if (most)
            burntMost.insert(most->part);
    }
    // The set stays worth its name: several parts burnt most, and both kinds of launch.
    EXPECT_GE(burntMost.size(), 4u);
}

} // namespace
