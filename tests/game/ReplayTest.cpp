// Replays of throws on the real game folder: exact replays through the play state and the
// simulator, refusals, and the damage report's layout. (The file itself: tests/throw.)
#include "support/GameFixture.h"

#include "game/DamageReport.h"
#include "game/HeadlessGame.h"
#include "game/Records.h"
#include "throw/Replay.h"
#include "physics/PhysicsSystem.h"
#include "tools/throwsim/ThrowSim.h"
#include "ui/SpriteFlags.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace {
// The part table's damage, each value's bits.
std::vector<uint32_t> damageBits(HeadlessGame& game)
{
    std::vector<uint32_t> bits;
    // One entry per part, in part index order, so two vectors taken from two throws compare part
    // for part.
    for (int i = 0; i < kPartCount; ++i) {
        const RagdollBody* p = ragdollPart(&game.physics(), i);
        uint32_t b = 0;
        // Copying the damage's bytes into an integer makes the comparison exact, so a difference
        // even in the last bit fails the bit-for-bit check below.
        std::memcpy(&b, &p->damage, sizeof b);
        bits.push_back(b);
    }
    return bits;
}

irr::core::vector3df centreOf(RagdollBody* part)
{
    // The geom's position in the physics world, narrowed to float for the engine's vector; the
    // shoves below aim at this centre.
    const dReal* at = dGeomGetPosition(part->physics.geom);
    return {float(at[0]), float(at[1]), float(at[2])};
}

void flyToTheEnd(HeadlessGame& game)
{
    // Steps until the throw leaves Flying, at most 2000 steps so a throw that never ends cannot
    // hang the test; callers then assert the phase is Finished.
    for (int i = 0; i < 2000 && game.state->phase == ThrowPhase::Flying; ++i)
        game.step();
}

// Recorded throws are kept in build/test-replays: scripts/fuzz.sh seeds the replay reader's
// fuzzing with them.
void keepForFuzzing(const Replay& replay, const std::string& name)
{
    // create_directories does nothing when the folder exists, so each call may run it.
    const std::string dir = std::string(TUMBLOR_BINARY_DIR) + "/test-replays";
    std::filesystem::create_directories(dir);
    // Written in binary mode so the formatted bytes are stored unchanged; a file of the same name
    // is overwritten.
    std::ofstream(dir + "/" + name + ".replay", std::ios::binary) << formatReplay(replay);
}
} // namespace

using irr::core::vector3df;

TEST(ReplayPlay, ReplayMatchesTheRecordedThrowBitForBit)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGame game(TUMBLOR_GAME_DIR);
    ASSERT_TRUE(game.ok()) << game.error();
    PlayState& state = *game.state;
    PhysicsSystem& physics = game.physics();
    game.start();
    // Each case names the part shoved to launch (null: startThrow, as Space does), an optional
    // second part shoved secondAt steps later, and the steps waited before the launch.
    const struct {
        const char* first;
        const char* second;
        int secondAt;
        int waitBefore;
    } cases[] = {
        {"Head", nullptr, 0, 60},
        {"Neck", "Head", 37, 13},
        {nullptr, "Neck", 5, 1}, // Space, then a shove in flight
    };
    for (const auto& c : cases) {
        // Each case starts from a reset figure, so the throws do not depend on the previous case.
        state.reset();
        for (int i = 0; i < c.waitBefore; ++i)
            game.step();
        if (c.first)
            state.pushPartAt(findPart(physics.model, c.first),
                             centreOf(findPart(physics.model, c.first)));
        else
            state.startThrow();
        for (int i = 0; i < c.secondAt; ++i)
            game.step();
        if (c.second)
            state.pushPartAt(findPart(physics.model, c.second),
                             centreOf(findPart(physics.model, c.second)));
        flyToTheEnd(game);
        ASSERT_EQ(state.phase, ThrowPhase::Finished);
        const std::vector<uint32_t> original = damageBits(game);
        const double score = state.damageScore;
        ASSERT_GT(score, 0.0) << (c.first ? c.first : "launch");
        // A copy by value: the replays below cannot change what it holds.
        const Replay recorded = state.records()->last;
        ASSERT_TRUE(state.records()->hasLast);
        keepForFuzzing(recorded,
                       std::string("recorded-") + (c.first ? c.first : "launch") + "-" +
                           (c.second ? c.second : "alone"));
        // launchedByShove is true only when a shove started the throw; the case {nullptr, "Neck"}
        // launches with startThrow, so it is false there.
        EXPECT_EQ(recorded.launchedByShove, c.first != nullptr);
        // The shove count is one per named part: {"Neck", "Head"} gives 2, {"Head", nullptr} 1,
        // {nullptr, "Neck"} 1.
        EXPECT_EQ(recorded.shoves.size(), size_t(c.first != nullptr) + size_t(c.second != nullptr));
        EXPECT_EQ(recorded.score, score);

        Replay fromFile;
        std::string error;
        // The replay played is the one parsed back from its text, so the format and the parser are
        // covered along with the playback.
        ASSERT_TRUE(parseReplay(formatReplay(recorded), fromFile, error)) << error;
        // One, two, then three extra steps before each start shift when the replay begins against
        // the game's running steps; the outcome must not depend on that.
        for (int phaseShift = 0; phaseShift < 3; ++phaseShift) {
            for (int i = 0; i < 1 + phaseShift; ++i)
                game.step();
            ASSERT_TRUE(state.startReplay(fromFile, error)) << error;
            EXPECT_TRUE(state.currentThrow().replaying());
            flyToTheEnd(game);
            ASSERT_EQ(state.phase, ThrowPhase::Finished);
            EXPECT_EQ(damageBits(game), original)
                << (c.first ? c.first : "launch") << " shift " << phaseShift;
            // memcmp compares the double's bytes, so the score must match exactly, with no
            // tolerance.
            EXPECT_EQ(std::memcmp(&state.damageScore, &score, sizeof score), 0);
        }
        // After three replays the last record still formats as the original throw: playing a
        // replay does not record a new one.
        EXPECT_EQ(formatReplay(state.records()->last), formatReplay(recorded))
            << "a replay is not a new throw";
    }
}

TEST(ReplayPlay, ReplayFromOtherDataOrUnknownPartIsRefused)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGame game(TUMBLOR_GAME_DIR);
    ASSERT_TRUE(game.ok()) << game.error();
    game.start();
    PlayState& state = *game.state;
    // A nonzero hash equal to the folder's own means the refusal below is tested against a real
    // mismatch, not an unset value.
    EXPECT_NE(state.world().dataHash, 0u);
    EXPECT_EQ(state.world().dataHash, dataIdentity(TUMBLOR_GAME_DIR));
    Replay r;
    r.shoves = {{0, "Head", 0.5f, 1.0f, 0.5f}, {123, "LeftHand", 0.5f, 1.0f, 0.5f}};
    r.steps = 600;
    // XOR with 1 flips the lowest bit, giving a hash one bit away from the world's.
    r.dataHash = state.world().dataHash ^ 1;
    std::string error;
    EXPECT_FALSE(state.startReplay(r, error));
    EXPECT_NE(error.find("other game data"), std::string::npos) << error;
    r.dataHash = state.world().dataHash;
    // With the hash right again, the only fault left is the part name, and the error must name it.
    r.shoves[1].part = "Tail";
    EXPECT_FALSE(state.startReplay(r, error));
    EXPECT_NE(error.find("Tail"), std::string::npos) << error;
    // Neither refusal started anything: the state is still Ready and not replaying.
    EXPECT_EQ(state.phase, ThrowPhase::Ready);
    EXPECT_FALSE(state.currentThrow().replaying());

    // The keys with nothing to replay show a notice instead.
    irr::SEvent::SKeyInput key{};
    key.Key = irr::KEY_KEY_B;
    // B is taken as handled even with no replay to play; the phase stays Ready and the HUD carries
    // a message instead.
    EXPECT_TRUE(state.onKeyDown(key));
    EXPECT_EQ(state.phase, ThrowPhase::Ready);
    EXPECT_FALSE(state.composeHud(1280, 720, 100, 50).message.empty());
}

TEST(ReplayPlay, SimulatorReplaysAFileWithTheSameThrowLine)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    ThrowSimOptions options;
    options.gameDir = TUMBLOR_GAME_DIR;
    options.part = "Head";
    std::ostringstream direct, err;
    ASSERT_TRUE(runThrowSim(options, direct, err)) << err.str();
    // Only the first line of the simulator's output is compared.
    const std::string directLine = direct.str().substr(0, direct.str().find('\n'));

    Replay recorded;
    {
        // The game lives in this block and is destroyed at its end, before the simulator reads the
        // file.
        HeadlessGame game(TUMBLOR_GAME_DIR);
        ASSERT_TRUE(game.ok());
        game.start();
        RagdollBody* head = findPart(game.physics().model, "Head");
        game.state->pushPartAt(head, centreOf(head));
        flyToTheEnd(game);
        recorded = game.state->records()->last;
    }
    // The file sits next to the game folder; it is removed at the end of the test.
    const std::string path = std::string(TUMBLOR_GAME_DIR) + "/../replay-test.replay";
    std::ofstream(path) << formatReplay(recorded);
    // With no part and a replay file set, the simulator plays the file instead of shoving a part.
    options.part.clear();
    options.replayFile = path;
    std::ostringstream replayed;
    ASSERT_TRUE(runThrowSim(options, replayed, err)) << err.str();
    // The played file's first line equals the direct Head throw's: the play state's shove and the
    // simulator's give the same throw.
    EXPECT_EQ(replayed.str().substr(0, replayed.str().find('\n')), directLine);
    EXPECT_NE(replayed.str().find("score as recorded"), std::string::npos) << replayed.str();

    // What differs is said as it is: the path alone (one checkpoint changed), or the score too.
    const Replay asRecorded = recorded;
    // Each case edits one field of a fresh copy and names the text the simulator must print for
    // it.
    const struct {
        const char* name;
        std::function<void(Replay&)> edit;
        const char* said;
    } differences[] = {
        {"checkpoint", [](Replay& r) { r.checks[2].hash ^= 1; },
         "DIFFERS: the path differs from the record from step 90; the score is as recorded"},
        {"score",
         [](Replay& r) {
             // The score is raised and shownScore recomputed from it with roundedScore, so the two
             // score fields agree with each other and only the flight contradicts them.
             r.score += 1000;
             r.shownScore = roundedScore(r.score);
         },
         "DIFFERS: scored "},
    };
    for (const auto& d : differences) {
        // Copied from asRecorded each time, so the edits do not pile up across cases.
        Replay edited = asRecorded;
        d.edit(edited);
        std::ofstream(path) << formatReplay(edited);
        std::ostringstream out, why;
        // A replay whose record does not hold makes runThrowSim return false.
        EXPECT_FALSE(runThrowSim(options, out, why)) << d.name;
        EXPECT_NE(out.str().find(d.said), std::string::npos) << d.name << ": " << out.str();
        // Neither difference may be reported with the wording "SCORE DIFFERS".
        EXPECT_EQ(out.str().find("SCORE DIFFERS"), std::string::npos) << out.str();
    }

    // A file from other data and a damaged one fail with a reason.
    recorded.dataHash ^= 0xff;
    // The hash XORed with 0xff no longer matches the folder, so the simulator refuses the file and
    // says why on its error stream.
    std::ofstream(path) << formatReplay(recorded);
    std::ostringstream foreign, why;
    EXPECT_FALSE(runThrowSim(options, foreign, why));
    EXPECT_NE(why.str().find("other game data"), std::string::npos) << why.str();
    std::ofstream(path) << "tumblor-replay 1\ndata: zz\n";
    std::ostringstream damaged, reason;
    EXPECT_FALSE(runThrowSim(options, damaged, reason));
    EXPECT_NE(reason.str().find("line 2"), std::string::npos) << reason.str();
    // Removes the shared file written next to the game folder.
    std::remove(path.c_str());
}
