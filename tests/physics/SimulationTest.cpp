// Whole throws: determinism after a reset and stability under random shoves.
#include "support/PhysicsTestSupport.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

namespace {

using SimulationTest = PhysicsFixture;

std::vector<dReal> poses(PhysicsWorld* world)
{
    std::vector<dReal> out;
    for (RagdollBody* p : world->partTable) {
        const dReal* pos = dBodyGetPosition(p->physics.body);
        const dReal* q = dBodyGetQuaternion(p->physics.body);
        out.insert(out.end(), pos, pos + 3);
        out.insert(out.end(), q, q + 4);
    }
    return out;
}

std::vector<dReal> throwOnce(PhysicsSystem& physics)
{
    physics.reset(0);
    RagdollBody* thorax = physics.world->partTable[PART_THORAX];
    const dReal* p = dBodyGetPosition(thorax->physics.body);
    applyForceAt(&thorax->physics, 0, 0, 3000, p[0], p[1], p[2]);
    for (uint32_t i = 0; i < 600; ++i)
        physics.step(static_cast<uint32_t>(i * 1000 / 60 + 1));
    return poses(physics.world);
}

TEST_F(SimulationTest, SameShoveAfterResetGivesBitIdenticalPoses)
{
    const std::vector<dReal> first = throwOnce(physics());
    const float damage = totalDamage(model());
    EXPECT_GT(damage, 0); // the throw reaches the stones, so the random kicks take part
    for (int run = 0; run < 2; ++run) {
        const std::vector<dReal> again = throwOnce(physics());
        ASSERT_EQ(again.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i)
            ASSERT_EQ(std::memcmp(&again[i], &first[i], sizeof(dReal)), 0)
                << "run " << run << " value " << i;
        EXPECT_EQ(totalDamage(model()), damage);
    }
}

// The hundred throws of one random stream, split into ranges that run as separate tests side by
// side; a range draws and skips the throws before it, so together they throw the same hundred.
struct ThrowRange {
    int first, end;
};

// Names a range in test lists: its first and last throw.
void PrintTo(const ThrowRange& range, std::ostream* out)
{
    *out << range.first << "-" << range.end - 1;
}

class SimulationSoak : public PhysicsFixture, public ::testing::WithParamInterface<ThrowRange> {};

TEST_P(SimulationSoak, HundredRandomThrowsStayFiniteAndSane)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> anyPart(0, kPartCount - 1);
    std::uniform_real_distribution<double> angle(0, 6.283185307179586);
    std::uniform_int_distribution<int> shoveStep(0, 599);
    const dReal kMaxSpeed = 200; // units/s; a single shove gives a few tens at most
    dReal fastest = 0;
    const ThrowRange range = GetParam();
    for (int t = 0; t < range.end; ++t) {
        const int shoveA = 0, shoveB = shoveStep(rng), shoveC = shoveStep(rng);
        if (t < range.first) {
            // A skipped throw still draws a part and an angle once per distinct shove step.
            const int distinct = 1 + (shoveB != shoveA) + (shoveC != shoveA && shoveC != shoveB);
            for (int k = 0; k < distinct; ++k) {
                anyPart(rng);
                angle(rng);
            }
            continue;
        }
        physics().reset(0);
        for (int i = 0; i < 600; ++i) {
            if (i == shoveA || i == shoveB || i == shoveC) {
                RagdollBody* p = part(anyPart(rng));
                const double a = angle(rng);
                const dReal* pos = dBodyGetPosition(p->physics.body);
                applyForceAt(&p->physics, 3000 * std::cos(a), 0, 3000 * std::sin(a), pos[0], pos[1],
                             pos[2]);
            }
            physics().step(static_cast<uint32_t>(i * 17));
        }
        for (RagdollBody* p : world()->partTable) {
            const dReal* pos = dBodyGetPosition(p->physics.body);
            const dReal* v = dBodyGetLinearVel(p->physics.body);
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(std::isfinite(pos[k]) && std::isfinite(v[k])) << "throw " << t;
            const dReal speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            fastest = std::max(fastest, speed);
            ASSERT_LT(speed, kMaxSpeed) << "throw " << t << " part " << p->name;
            ASSERT_GT(pos[1], -1) << "throw " << t << " part " << p->name << " fell through";
        }
        EXPECT_TRUE(std::isfinite(totalDamage(model())));
    }
    RecordProperty("fastest", std::to_string(fastest));
}

INSTANTIATE_TEST_SUITE_P(Throws, SimulationSoak,
                         ::testing::Values(ThrowRange{0, 25}, ThrowRange{25, 50},
                                           ThrowRange{50, 75}, ThrowRange{75, 100}));

} // namespace
