// Nothing of one throw reaches the next: throw k of a random sequence, run in one game after the
// throws before it (some burnt, one broken off in flight), ends bit for bit as the same throw run
// alone in a fresh game, although the two start at different times of the play state's clock.
#include "game/HeadlessGame.h"
#include "game/PlayState.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include "common/Mt19937.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One throw of the sequence: where to shove, how long to aim first, and what else happens.
struct PlannedThrow {
    int part = 0;                // part table index of the first shove (-1: Space launches)
    float offset[3] = {0, 0, 0}; // from the part's centre, world units
    int aimSteps = 0;            // updates in Ready before the launch
    int secondAt = -1;           // flight updates before a second shove (-1: none)
    int secondPart = 0;
    int breakOffAt = -1; // flight updates before Space breaks the throw off (-1: it runs out)
};

std::vector<PlannedThrow> planThrows(int count, uint32_t seed)
{
    Mt19937 rng(seed);
    auto below = [&](uint32_t n) { return int(rng.next() % n); };
    std::vector<PlannedThrow> plan(count);
    for (PlannedThrow& t : plan) {
        t.part = below(8) == 0 ? -1 : below(kPartCount);
        for (float& o : t.offset)
            o = float(below(81) - 40) * 0.001f;
        t.aimSteps = 1 + below(90);
        if (below(3) == 0) {
            t.secondAt = below(300);
            t.secondPart = below(kPartCount);
        }
        if (below(6) == 0)
            t.breakOffAt = 20 + below(200);
    }
    return plan;
}

irr::core::vector3df pointOn(RagdollBody* part, const float offset[3])
{
    const irr::core::vector3d<dReal> p = bodyPosition(&part->physics);
    return {float(p.X) + offset[0], float(p.Y) + offset[1], float(p.Z) + offset[2]};
}

struct ThrowEnd {
    uint64_t poseHash = 0;
    std::vector<uint32_t> damageBits;
    float total = 0;
};

// Runs one planned throw from the Ready phase and describes how it ended.
ThrowEnd runThrow(HeadlessGame& game, const PlannedThrow& t)
{
    PlayState& state = *game.state;
    PhysicsSystem& physics = game.physics();
    for (int i = 0; i < t.aimSteps; ++i)
        game.step();
    if (t.part >= 0) {
        RagdollBody* part = ragdollPart(&physics, t.part);
        state.pushPartAt(part, pointOn(part, t.offset));
    } else {
        state.startThrow();
    }
    for (int i = 0; state.phase == ThrowPhase::Flying && i < 2000; ++i) {
        if (i == t.secondAt) {
            RagdollBody* part = ragdollPart(&physics, t.secondPart);
            state.pushPartAt(part, pointOn(part, t.offset));
        }
        if (i == t.breakOffAt)
            break;
        game.step();
    }
    ThrowEnd end;
    end.poseHash = physics.poseHash();
    for (int i = 0; i < kPartCount; ++i) {
        const RagdollBody* p = ragdollPart(&physics, i);
        uint32_t bits = 0;
        std::memcpy(&bits, &p->damage, sizeof bits);
        end.damageBits.push_back(bits);
    }
    end.total = totalDamage(physics.model);
    return end;
}

TEST(ThrowIndependence, ThrowKAfterOthersEqualsThrowKAlone)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    const std::vector<PlannedThrow> plan = planThrows(14, 2024);
    std::vector<ThrowEnd> inSequence;
    {
        HeadlessGame game(TUMBLOR_GAME_DIR);
        ASSERT_TRUE(game.ok()) << game.error();
        game.start();
        for (const PlannedThrow& t : plan) {
            inSequence.push_back(runThrow(game, t));
            game.state->reset();
        }
    }
    int burnt = 0;
    for (const int k : {0, 1, 3, 6, 9, 12, 13}) {
        SCOPED_TRACE("throw " + std::to_string(k));
        HeadlessGame game(TUMBLOR_GAME_DIR);
        ASSERT_TRUE(game.ok()) << game.error();
        game.start();
        const ThrowEnd alone = runThrow(game, plan[k]);
        EXPECT_EQ(alone.damageBits, inSequence[k].damageBits);
        EXPECT_EQ(alone.poseHash, inSequence[k].poseHash);
        burnt += alone.total > 0;
    }
    EXPECT_GE(burnt, 2) << "the table must hold throws that burn";
}

} // namespace
