// The game loaded headless over the generated data: random shoves at random parts for 200
// throws must keep every number finite, every part inside the room and every joint together;
// shoves towards the stove must burn the figure on the stones in a good share of throws.
#include "support/SaunaPhysics.h"

#include "tools/content/Content3DScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>

TEST(SaunaPhysics, StandingFigureStartsAtRestOnTheFloor)
{
    sauna::SaunaPhysics room;
    ASSERT_TRUE(room.ok);
    EXPECT_LT(widestJointGap(&room.physics()), 1e-6);
    RagdollBody* foot = ragdollPart(&room.physics(), PART_LEFT_FOOT);
    ASSERT_NE(foot, nullptr);
    EXPECT_NEAR(bodyPosition(foot->handle()).Y, kFloorTop + 0.035, 1e-4);
}

// The 200 throws of one random stream, split into ranges that run as separate tests side by
// side; a range draws and skips the throws before it, so together they throw the same 200.
struct ThrowRange {
    int first, end;
};

// Names a range in test lists: its first and last throw.
void PrintTo(const ThrowRange& range, std::ostream* out)
{
    *out << range.first << "-" << range.end - 1;
}

class SaunaShoves : public ::testing::TestWithParam<ThrowRange> {};

TEST_P(SaunaShoves, RandomShovesStayFiniteInsideTheRoomAndJointed)
{
    sauna::SaunaPhysics room;
    ASSERT_TRUE(room.ok);
    const SceneLayout& layout = saunaLayout();
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> anyPart(0, kPartCount - 1);
    std::uniform_real_distribution<double> jitter(-0.04, 0.04);
    const ThrowRange range = GetParam();
    int burnt = 0, throws = range.end - range.first;
    long steps = 0;
    double worstGap = 0, endGap = 0, highest = 0;
    bool finite = true, inside = true;
    for (int t = 0; t < range.end; ++t) {
        const int partIndex = anyPart(random);
        const dReal offset[3] = {jitter(random), jitter(random), jitter(random)};
        if (t < range.first)
            continue;
        steps += room.throwPart(partIndex, offset, [&] {
            for (int i = 0; i < kPartCount; ++i) {
                RagdollBody* part = ragdollPart(&room.physics(), i);
                const dReal* p = dBodyGetPosition(part->handle()->body);
                const dReal* v = dBodyGetLinearVel(part->handle()->body);
                for (int k = 0; k < 3; ++k)
                    finite = finite && std::isfinite(p[k]) && std::isfinite(v[k]);
                inside = inside && p[0] > layout.roomMin.x && p[0] < layout.roomMax.x &&
                    p[1] > layout.roomMin.y - 0.05 && p[1] < layout.roomMax.y &&
                    p[2] > layout.roomMin.z && p[2] < layout.roomMax.z;
                highest = std::max(highest, double(p[1]));
            }
            worstGap = std::max(worstGap, widestJointGap(&room.physics()));
        });
        burnt += totalDamage(room.physics().model) > 0;
        endGap = std::max(endGap, widestJointGap(&room.physics()));
        ASSERT_TRUE(finite) << "throw " << t;
        ASSERT_TRUE(inside) << "throw " << t << " part " << kPartNames[partIndex];
    }
    std::printf("[ measure  ] throws %d-%d: %d of %d random shoves burnt the figure; joint gap "
                "worst %.4f, at throw ends %.4f; "
                "highest part %.2f; %ld physics steps\n",
                range.first, range.end - 1, burnt, throws, worstGap, endGap, highest, steps);
    // The stones' kicks (up to 1520 per contact per step) stretch a joint for a step or two
    // under the world's CFM; it must never fly apart and must be whole again when the throw ends.
    EXPECT_LT(worstGap, 0.3);
    EXPECT_LT(endGap, 0.02);
    EXPECT_GT(burnt, throws / 5) << "shoves towards the stove should reach the stones regularly";
}

INSTANTIATE_TEST_SUITE_P(Throws, SaunaShoves,
                         ::testing::Values(ThrowRange{0, 25}, ThrowRange{25, 50},
                                           ThrowRange{50, 75}, ThrowRange{75, 100},
                                           ThrowRange{100, 125}, ThrowRange{125, 150},
                                           ThrowRange{150, 175}, ThrowRange{175, 200}));
