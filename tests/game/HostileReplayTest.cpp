// Replays from strangers in the play state: whatever an accepted file holds, the game refuses it
// at once or plays it to its end within one throw's steps; the physics never fails on it.
#include "support/GameFixture.h"

#include "game/Records.h"
#include "throw/Replay.h"
#include "physics/PhysicsSystem.h"

#include <cmath>
#include <cstring>

namespace {
// A replay of this game's data: the neck shoved at its centre, the flight of a throw.
Replay neckThrow(PlayState& state, RagdollBody* neck)
{
    const dReal* at = dBodyGetPosition(neck->physics.body);
    Replay r;
    r.dataHash = state.world().dataHash;
    r.shoves = {{0, "Neck", float(at[0]), float(at[1]), float(at[2])}};
    r.steps = kThrowSteps;
    for (uint32_t step : replayCheckSteps(r.steps))
        r.checks.push_back({step, 0});
    return r;
}

// Plays an accepted replay as the game's update loop does, for at most twice its steps.
int playToTheEnd(HeadlessGame& game, const Replay& r)
{
    int updates = 0;
    while (game.state->phase == ThrowPhase::Flying && updates < int(2 * r.steps + 10)) {
        game.step();
        ++updates;
    }
    return updates;
}

bool poseFinite(HeadlessGame& game)
{
    for (int i = 0; i < kPartCount; ++i) {
        const irr::core::vector3d<dReal> at =
            bodyPosition(&ragdollPart(&game.physics(), i)->physics);
        if (!std::isfinite(at.X) || !std::isfinite(at.Y) || !std::isfinite(at.Z))
            return false;
    }
    return true;
}
} // namespace

class HostileReplay : public GameFixture {};

// Points far away (the reader's bound) and outside the room's generous box (the play state's)
// are refused with the reason; nothing is reset or launched.
TEST_F(HostileReplay, ShovePointsOutsideTheRoomAreRefused)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    const Replay base = neckThrow(*state, part("Neck"));
    const irr::core::aabbox3df room = state->world().room;
    ASSERT_FALSE(room.isEmpty());
    EXPECT_TRUE(room.isPointInside(partPosition("Neck")));
    const float big = std::ldexp(1.0f, 30);
    const struct {
        const char* name;
        float x, y, z;
        const char* why; // "" when accepted
    } cases[] = {
        {"y = 2^30", base.shoves[0].x, big, base.shoves[0].z, "farther than 1000"},
        {"float maximum", 3.4028235e38f, 3.4028235e38f, 3.4028235e38f, "farther than 1000"},
        {"beyond the box in x", std::nextafter(room.MaxEdge.X, 1e9f), 1, 0, "outside the room"},
        {"beyond the box in y", 0, std::nextafter(room.MinEdge.Y, -1e9f), 0, "outside the room"},
        {"beyond the box in z", 0, 1, std::nextafter(room.MaxEdge.Z, 1e9f), "outside the room"},
        {"the box's corner", room.MaxEdge.X, room.MaxEdge.Y, room.MinEdge.Z, ""},
    };
    for (const auto& c : cases) {
        Replay r = base;
        r.shoves[0].x = c.x;
        r.shoves[0].y = c.y;
        r.shoves[0].z = c.z;
        Replay read;
        std::string error;
        bool ok = parseReplay(formatReplay(r), read, error);
        if (ok)
            ok = state->startReplay(read, error);
        if (!*c.why) {
            ASSERT_TRUE(ok) << c.name << ": " << error;
            playToTheEnd(*game, read);
            EXPECT_EQ(state->phase, ThrowPhase::Finished) << c.name;
            EXPECT_EQ(state->currentThrow().steps(), read.steps) << c.name;
            state->reset();
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(state->phase, ThrowPhase::Ready) << c.name;
        EXPECT_FALSE(state->currentThrow().replaying()) << c.name;
    }
}

// The hardest shoves a file may hold: every shove allowed, at the generous box's far corners, all
// at the launch or spread over the flight, on every part or on one hand. Some fling the figure
// out of the room, where the physics would stop the program a few steps later: that replay stops
// at once instead, with a notice, and the figure stands ready again. The others play to their end.
TEST_F(HostileReplay, TheHardestAcceptedShovesEndTheReplayNotTheGame)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    const Replay base = neckThrow(*state, part("Neck"));
    const irr::core::aabbox3df room = state->world().room;
    irr::core::vector3df corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i].set(i & 1 ? room.MaxEdge.X : room.MinEdge.X,
                       i & 2 ? room.MaxEdge.Y : room.MinEdge.Y,
                       i & 4 ? room.MaxEdge.Z : room.MinEdge.Z);
    int stopped = 0;
    for (int spread = 0; spread < 4; ++spread) {
        Replay r = base;
        r.steps = kReplayMaxSteps;
        r.checks.clear();
        r.shoves.clear();
        for (size_t i = 0; i < kReplayMaxShoves; ++i) {
            const irr::core::vector3df& c = corners[i % 8];
            const uint32_t step = spread & 1 ? uint32_t(i * r.steps / kReplayMaxShoves) : 0;
            r.shoves.push_back(
                {step, spread & 2 ? "LeftHand" : kPartNames[i % kPartCount], c.X, c.Y, c.Z});
        }
        for (uint32_t step : replayCheckSteps(r.steps))
            r.checks.push_back({step, 0});
        std::string error;
        ASSERT_TRUE(state->startReplay(r, error)) << error;
        state->showNotice("");
        const int updates = playToTheEnd(*game, r);
        EXPECT_LE(updates, int(r.steps) + 1) << spread;
        const bool stop =
            state->notice().find("REPLAY STOPPED: THE FIGURE LEFT THE ROOM AT STEP") !=
            std::string::npos;
        if (stop) {
            EXPECT_EQ(state->phase, ThrowPhase::Ready) << spread;
            EXPECT_FALSE(state->currentThrow().replaying()) << spread;
        } else {
            EXPECT_EQ(state->phase, ThrowPhase::Finished) << spread << ": " << state->notice();
            EXPECT_EQ(state->currentThrow().steps(), r.steps) << spread;
        }
        EXPECT_TRUE(poseFinite(*game) && figureInRoom(app->physics, state->world().room)) << spread;
        stopped += stop;
        state->reset();
    }
    EXPECT_GT(stopped, 0) << "no case reached the stop";
}

// A score or a part's damage beyond what a throw of the replay's length can reach is refused;
// every golden throw is well inside the bound.
TEST_F(HostileReplay, ScoresBeyondReachAreRefused)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    const double most = double(maxTotalDamage(model(), kThrowSteps)) * kScoreScale;
    EXPECT_GT(most, 0.0);
    EXPECT_LT(double(maxTotalDamage(model(), kReplayMaxSteps)) * kScoreScale,
              double(kReplayMaxShownScore));
    Replay r = neckThrow(*state, part("Neck"));
    std::string error;
    // The cap as the score shows it is reachable: the exact cap and any score that rounds to it.
    for (const double atCap : {most, double(roundedScore(most)), roundedScore(most) + 0.49}) {
        r.score = atCap;
        r.shownScore = roundedScore(atCap);
        EXPECT_TRUE(checkReplay(state->world(), r, error)) << atCap << ": " << error;
    }
    r.score = std::nextafter(most * 1.0001, 1e300);
    r.shownScore = roundedScore(r.score);
    EXPECT_FALSE(checkReplay(state->world(), r, error));
    EXPECT_NE(error.find("more than a throw can reach"), std::string::npos) << error;
    r.score = 0;
    r.shownScore = 0;
    r.damage = {{"Head", maxFlightDamage(part("Head"), r.steps) * 1.01f}};
    EXPECT_FALSE(checkReplay(state->world(), r, error));
    EXPECT_NE(error.find("Head"), std::string::npos) << error;
    r.damage = {{"Tail", 0.5f}};
    EXPECT_FALSE(checkReplay(state->world(), r, error));
    EXPECT_NE(error.find("Tail"), std::string::npos) << error;

    const std::string golden = std::string(TUMBLOR_SOURCE_DIR) + "/tests/data/replays/";
    for (const char* name : {"neck.replay", "neck-then-calf.replay", "launch.replay"}) {
        Replay g;
        ASSERT_TRUE(loadReplayFile(golden + name, g, error)) << error;
        EXPECT_TRUE(checkReplay(state->world(), g, error)) << name << ": " << error;
        EXPECT_LT(g.score * 10, most) << name;
    }
}

// Whatever a record's score, the HUD shows a number in range: the best of a forged record (held
// in memory, as a file would be refused) and a smoothed score gone wild.
TEST_F(HostileReplay, ScoresFormatInRange)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    state->phase = ThrowPhase::Finished;
    state->records()->hasBest = true;
    const struct {
        double score;
        const char* shown;
    } cases[] = {
        {1.7976931348623157e308, "2000000000"},
        {-1e300, "0"},
        {std::nan(""), "0"},
        {1234.49, "1234"},
        {2147483647.0, "2000000000"},
    };
    for (const auto& c : cases) {
        state->records()->best.score = c.score;
        state->shownScore = c.score;
        const HudFrame hud = state->composeHud(1280, 720, 160, 64);
        EXPECT_EQ(hud.best.text, std::string("BEST ") + c.shown) << c.score;
        EXPECT_EQ(hud.score.text, c.shown) << c.score;
    }
}
