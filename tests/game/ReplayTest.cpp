// Replays of throws on the real game folder: the file format, exact replays through the play
// state and the simulator, refusals, and the damage report's layout.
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
Replay sampleReplay()
{
    Replay r;
    r.dataHash = 0x0123456789abcdefull;
    r.launchedByShove = true;
    r.shoves = {{0, "Head", 0.1f, -1.0e-40f, kReplayMaxCoordinate},
                {123, "LeftHand", -0.0f, 1.0f / 3.0f, 2.5f}};
    r.steps = 600;
    for (uint32_t step : replayCheckSteps(r.steps))
        r.checks.push_back({step, 0xfedcba9876543210ull ^ (uint64_t(step) << 40)});
    r.shownScore = 1234;
    r.score = 1234.0000000001;
    r.damage = {{"Head", 0.7f}, {"Neck", 1.0e-7f}};
    return r;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The part table's damage, each value's bits.
std::vector<uint32_t> damageBits(HeadlessGame& game)
{
    std::vector<uint32_t> bits;
    for (int i = 0; i < kPartCount; ++i) {
        const RagdollBody* p = ragdollPart(&game.physics(), i);
        uint32_t b = 0;
        std::memcpy(&b, &p->damage, sizeof b);
        bits.push_back(b);
    }
    return bits;
}

irr::core::vector3df centreOf(RagdollBody* part)
{
    const dReal* at = dGeomGetPosition(part->physics.geom);
    return {float(at[0]), float(at[1]), float(at[2])};
}

void flyToTheEnd(HeadlessGame& game)
{
    for (int i = 0; i < 2000 && game.state->phase == ThrowPhase::Flying; ++i)
        game.step();
}

// Recorded throws are kept in build/test-replays: scripts/fuzz.sh seeds the replay reader's
// fuzzing with them.
void keepForFuzzing(const Replay& replay, const std::string& name)
{
    const std::string dir = std::string(TUMBLOR_BINARY_DIR) + "/test-replays";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/" + name + ".replay", std::ios::binary) << formatReplay(replay);
}
} // namespace

using irr::core::vector3df;

TEST(ReplayFile, WritesAndReadsBackBitForBit)
{
    const Replay r = sampleReplay();
    Replay back;
    std::string error;
    ASSERT_TRUE(parseReplay(formatReplay(r), back, error)) << error << "\n" << formatReplay(r);
    EXPECT_EQ(back.dataHash, r.dataHash);
    EXPECT_EQ(back.simulation, kSimulationVersion);
    EXPECT_EQ(back.launchedByShove, r.launchedByShove);
    ASSERT_EQ(back.shoves.size(), r.shoves.size());
    for (size_t i = 0; i < r.shoves.size(); ++i) {
        EXPECT_EQ(back.shoves[i].step, r.shoves[i].step);
        EXPECT_EQ(back.shoves[i].part, r.shoves[i].part);
        EXPECT_TRUE(sameBits(back.shoves[i].x, r.shoves[i].x) &&
                    sameBits(back.shoves[i].y, r.shoves[i].y) &&
                    sameBits(back.shoves[i].z, r.shoves[i].z))
            << i;
    }
    EXPECT_EQ(back.steps, r.steps);
    ASSERT_EQ(back.checks.size(), 20u);
    for (size_t i = 0; i < r.checks.size(); ++i)
        EXPECT_TRUE(back.checks[i].step == r.checks[i].step &&
                    back.checks[i].hash == r.checks[i].hash)
            << i;
    EXPECT_EQ(back.shownScore, r.shownScore);
    EXPECT_EQ(std::memcmp(&back.score, &r.score, sizeof r.score), 0);
    ASSERT_EQ(back.damage.size(), 2u);
    EXPECT_TRUE(sameBits(back.damage[1].damage, r.damage[1].damage));
    EXPECT_EQ(formatReplay(back), formatReplay(r));
}

TEST(ReplayFile, RefusesMalformedText)
{
    const std::string good = formatReplay(sampleReplay());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        return at == std::string::npos ? std::string("not found: ") + from
                                       : t.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"empty", "", "empty"},
        {"other version", replaced("tumblor-replay 2", "tumblor-replay 3"), "version"},
        {"cut short", good.substr(0, good.size() - 5), "cut short"},
        {"no steps", replaced("steps: 600\n", ""), "after steps"},
        {"zero steps", replaced("steps: 600", "steps: 0"), "steps"},
        {"huge steps", replaced("steps: 600", "steps: 99999999999999999999"), "steps"},
        {"steps twice", replaced("steps: 600\n", "steps: 600\nsteps: 600\n"), "once"},
        {"short hash", replaced("0123456789abcdef", "0123"), "hash"},
        {"unknown key", replaced("kind:", "kin:"), "unknown"},
        {"bad kind", replaced("kind: shove", "kind: throw"), "kind"},
        {"no simulation", replaced("simulation: 2\n", ""), "needed"},
        {"simulation 0", replaced("simulation: 2", "simulation: 0"), "simulation"},
        {"simulation late",
         replaced("simulation: 2\ndata: 0123456789abcdef", "data: 0123456789abcdef\nsimulation: 2"),
         "first"},
        {"a clock in version 2", replaced("kind:", "clock: 0x1p+9\nkind:"), "unknown"},
        {"a check missing", replaced("check: 600 ", "chock: 600 "), "unknown"},
        {"checks cut", replaced("check: 600 0xfedee29876543210\n", ""), "do not match"},
        {"a check off its step", replaced("check: 60 ", "check: 61 "), "every 30"},
        {"a check before steps",
         replaced("steps: 600\n", "check: 30 0x0000000000000000\nsteps: 600\n"), "after steps"},
        {"a check too many",
         replaced("check: 600 0xfedee29876543210\n",
                  "check: 600 0xfedee29876543210\ncheck: 600 0x0000000000000000\n"),
         "every 30"},
        {"upper-case pose hash", replaced("0xfedee29876543210", "0xFEDEE29876543210"), "pose hash"},
        {"short pose hash", replaced("0xfedee29876543210", "0xfede"), "pose hash"},
        {"nan point", replaced("0x1.99999ap-4", "nan"), "exact finite"},
        {"inexact float", replaced("0x1.99999ap-4", "0x1.99999a0000001p-4"), "exact finite"},
        {"overflowing float", replaced("0x1.99999ap-4", "1e39"), "exact finite"},
        {"backwards steps", replaced("shove: 123", "shove: 0 Neck 0 0 0\nshove: 0"), "ok"},
        {"shove after the end", replaced("shove: 123", "shove: 601"), "after the last"},
        {"first shove later", replaced("shove: 0 ", "shove: 5 "), "step 0"},
        {"bad part name", replaced("LeftHand", "Left/Hand"), "part name"},
        {"double space", replaced("steps: 600", "steps:  600"), "empty field"},
        {"control character", replaced("Head", "He\tad"), "printable"},
        {"long line", replaced("Neck", std::string(300, 'N')), "longer"},
        {"negative damage", replaced("damage: Neck ", "damage: Neck -"), "damage"},
        // What an accepted file makes the game do is bounded too.
        {"longer than a throw", replaced("steps: 600", "steps: 661"), "from 1 to 660"},
        {"a far point", replaced("0x1.99999ap-4", "0x1.000002p+10"), "farther than 1000"},
        {"a far negative point", replaced("0x1.99999ap-4", "-0x1p+30"), "farther than 1000"},
        {"shown score not the score", replaced("score: 1234 ", "score: 1235 "), "rounded"},
        {"score at the double maximum",
         replaced("score: 1234 0x1.34800000001b8p+10", "score: 2000000000 0x1.fffffffffffffp+1023"),
         "rounded"},
        {"damage twice", replaced("damage: Neck", "damage: Head 0x1p+0\ndamage: Neck"),
         "second damage line for Head"},
        // Bytes are named; Windows line ends and a byte-order mark at the start are not errors.
        {"a tab", replaced("Head", "He\tad"), "byte 0x09 (a tab) at column 12"},
        {"a lone carriage return", replaced("Head", "He\rad"), "byte 0x0d"},
        {"UTF-8",
         replaced("Head",
                  "H\xc3\xa9"
                  "ad"),
         "byte 0xc3 (not ASCII)"},
        {"a byte-order mark later", replaced("kind:", "\xef\xbb\xbfkind:"), "line 4: byte 0xef"},
        {"a zero byte", replaced("Head", std::string("He\0ad", 5)), "byte 0x00 (a zero byte)"},
    };
    for (const auto& c : cases) {
        Replay r;
        std::string error;
        const bool ok = parseReplay(c.text, r, error);
        if (std::string(c.why) == "ok") {
            EXPECT_TRUE(ok) << c.name << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
    }
    Replay r;
    std::string error;
    EXPECT_FALSE(parseReplay(std::string(kReplayMaxBytes + 1, '\n'), r, error));
    for (const char* empty : {"", "\xef\xbb\xbf"}) {
        EXPECT_FALSE(parseReplay(empty, r, error));
        EXPECT_EQ(error, "empty file");
    }
}

// A file saved by a Windows editor: CRLF line ends, maybe a UTF-8 byte-order mark. It reads as
// the same replay.
TEST(ReplayFile, ReadsWindowsLineEndsAndAByteOrderMark)
{
    const std::string good = formatReplay(sampleReplay());
    std::string crlf;
    for (char c : good)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {crlf, "\xef\xbb\xbf" + good, "\xef\xbb\xbf" + crlf}) {
        Replay r;
        std::string error;
        ASSERT_TRUE(parseReplay(text, r, error)) << error;
        EXPECT_EQ(formatReplay(r), good);
    }
}

// Files of the first version (a clock line, no simulation or checks) still read, as simulation 1.
TEST(ReplayFile, DataIsCheckedAgainstThisGamesIdentity)
{
    Replay r;
    r.dataHash = 0x5f1c0e2a9b3d4c71;
    std::string error = "untouched";
    EXPECT_TRUE(checkReplayData(r, 0x5f1c0e2a9b3d4c71, error));
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(checkReplayData(r, 1, error));
    EXPECT_EQ(error,
              "the replay was made on other game data (5f1c0e2a9b3d4c71, this is "
              "0000000000000001)");
}

TEST(ReplayFile, ReadsVersionOneFiles)
{
    const std::string v1 = "tumblor-replay 1\ndata: 0123456789abcdef\nkind: shove\n"
                           "clock: 0x1.fc55555555555p+9\nshove: 0 Head 0x1p-1 0x1p+0 0x1p-2\n"
                           "steps: 600\nscore: 12 0x1.8p+3\n";
    Replay r;
    std::string error;
    ASSERT_TRUE(parseReplay(v1, r, error)) << error;
    EXPECT_EQ(r.simulation, 1u);
    EXPECT_TRUE(r.checks.empty());
    EXPECT_EQ(r.steps, 600u);
    const struct {
        const char* from;
        const char* to;
        const char* why;
    } cases[] = {
        {"clock: 0x1.fc55555555555p+9\n", "", "needed"},
        {"clock: 0x1.fc55555555555p+9", "clock: -0x1p+0", "clock"},
        {"clock: 0x1.fc55555555555p+9", "clock: inf", "clock"},
        {"steps: 600\n", "steps: 600\ncheck: 30 0x0000000000000000\n", "unknown"},
        {"kind:", "simulation: 1\nkind:", "unknown"},
        // The clock stops at the end of its range: the flight must end before it.
        {"clock: 0x1.fc55555555555p+9", "clock: 0x1.fffffffep+31", "past the end of the clock"},
        {"clock: 0x1.fc55555555555p+9", "clock: 0x1.ffffb1ep+31", "past the end of the clock"},
    };
    for (const auto& c : cases) {
        std::string text = v1;
        text.replace(text.find(c.from), std::strlen(c.from), c.to);
        EXPECT_FALSE(parseReplay(text, r, error)) << c.to;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.to << ": " << error;
    }
    // A version 1 file writes back as it was read.
    ASSERT_TRUE(parseReplay(v1, r, error)) << error;
    EXPECT_EQ(formatReplay(r), v1);
    std::string last = v1;
    const std::string clock = "clock: 0x1.fc55555555555p+9";
    last.replace(last.find(clock), clock.size(), "clock: 0x1.ffffb1dep+31"); // 2^32 - 1 - 10000
    EXPECT_TRUE(parseReplay(last, r, error)) << error;
}

// A throw recorded in the play state replays with every part's damage equal bit for bit, also
// when the replay starts at another phase of the frame clock and after a round trip through the
// file, for a shove launch with a second shove in flight and for a plain launch.
TEST(ReplayPlay, ReplayMatchesTheRecordedThrowBitForBit)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGame game(TUMBLOR_GAME_DIR);
    ASSERT_TRUE(game.ok()) << game.error();
    PlayState& state = *game.state;
    PhysicsSystem& physics = game.physics();
    game.start();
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
        const Replay recorded = state.records()->last;
        ASSERT_TRUE(state.records()->hasLast);
        keepForFuzzing(recorded,
                       std::string("recorded-") + (c.first ? c.first : "launch") + "-" +
                           (c.second ? c.second : "alone"));
        EXPECT_EQ(recorded.launchedByShove, c.first != nullptr);
        EXPECT_EQ(recorded.shoves.size(), size_t(c.first != nullptr) + size_t(c.second != nullptr));
        EXPECT_EQ(recorded.score, score);

        Replay fromFile;
        std::string error;
        ASSERT_TRUE(parseReplay(formatReplay(recorded), fromFile, error)) << error;
        for (int phaseShift = 0; phaseShift < 3; ++phaseShift) {
            for (int i = 0; i < 1 + phaseShift; ++i)
                game.step();
            ASSERT_TRUE(state.startReplay(fromFile, error)) << error;
            EXPECT_TRUE(state.currentThrow().replaying());
            flyToTheEnd(game);
            ASSERT_EQ(state.phase, ThrowPhase::Finished);
            EXPECT_EQ(damageBits(game), original)
                << (c.first ? c.first : "launch") << " shift " << phaseShift;
            EXPECT_EQ(std::memcmp(&state.damageScore, &score, sizeof score), 0);
        }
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
    EXPECT_NE(state.world().dataHash, 0u);
    EXPECT_EQ(state.world().dataHash, dataIdentity(TUMBLOR_GAME_DIR));
    Replay r = sampleReplay();
    r.dataHash = state.world().dataHash ^ 1;
    std::string error;
    EXPECT_FALSE(state.startReplay(r, error));
    EXPECT_NE(error.find("other game data"), std::string::npos) << error;
    r.dataHash = state.world().dataHash;
    r.shoves[1].part = "Tail";
    EXPECT_FALSE(state.startReplay(r, error));
    EXPECT_NE(error.find("Tail"), std::string::npos) << error;
    EXPECT_EQ(state.phase, ThrowPhase::Ready);
    EXPECT_FALSE(state.currentThrow().replaying());

    // The keys with nothing to replay show a notice instead.
    irr::SEvent::SKeyInput key{};
    key.Key = irr::KEY_KEY_B;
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
    const std::string directLine = direct.str().substr(0, direct.str().find('\n'));

    Replay recorded;
    {
        HeadlessGame game(TUMBLOR_GAME_DIR);
        ASSERT_TRUE(game.ok());
        game.start();
        RagdollBody* head = findPart(game.physics().model, "Head");
        game.state->pushPartAt(head, centreOf(head));
        flyToTheEnd(game);
        recorded = game.state->records()->last;
    }
    const std::string path = std::string(TUMBLOR_GAME_DIR) + "/../replay-test.replay";
    std::ofstream(path) << formatReplay(recorded);
    options.part.clear();
    options.replayFile = path;
    std::ostringstream replayed;
    ASSERT_TRUE(runThrowSim(options, replayed, err)) << err.str();
    EXPECT_EQ(replayed.str().substr(0, replayed.str().find('\n')), directLine);
    EXPECT_NE(replayed.str().find("score as recorded"), std::string::npos) << replayed.str();

    // What differs is said as it is: the path alone (one checkpoint changed), or the score too.
    const Replay asRecorded = recorded;
    const struct {
        const char* name;
        std::function<void(Replay&)> edit;
        const char* said;
    } differences[] = {
        {"checkpoint", [](Replay& r) { r.checks[2].hash ^= 1; },
         "DIFFERS: the path differs from the record from step 90; the score is as recorded"},
        {"score",
         [](Replay& r) {
             r.score += 1000;
             r.shownScore = roundedScore(r.score);
         },
         "DIFFERS: scored "},
    };
    for (const auto& d : differences) {
        Replay edited = asRecorded;
        d.edit(edited);
        std::ofstream(path) << formatReplay(edited);
        std::ostringstream out, why;
        EXPECT_FALSE(runThrowSim(options, out, why)) << d.name;
        EXPECT_NE(out.str().find(d.said), std::string::npos) << d.name << ": " << out.str();
        EXPECT_EQ(out.str().find("SCORE DIFFERS"), std::string::npos) << out.str();
    }

    // A file from other data and a damaged one fail with a reason.
    recorded.dataHash ^= 0xff;
    std::ofstream(path) << formatReplay(recorded);
    std::ostringstream foreign, why;
    EXPECT_FALSE(runThrowSim(options, foreign, why));
    EXPECT_NE(why.str().find("other game data"), std::string::npos) << why.str();
    std::ofstream(path) << "tumblor-replay 1\ndata: zz\n";
    std::ostringstream damaged, reason;
    EXPECT_FALSE(runThrowSim(options, damaged, reason));
    EXPECT_NE(reason.str().find("line 2"), std::string::npos) << reason.str();
    std::remove(path.c_str());
}
