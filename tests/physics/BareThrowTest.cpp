// The physics benchmark's bare-ODE throw (bench/physics/BareThrow) is its reference for what the
// PhysicsSystem wrapper costs: both must simulate the same throw, down to the last bit, so a
// change of the contact or burn rules cannot leave the copy behind unnoticed.
#include "support/BareThrow.h"
#include "support/PhysicsTestSupport.h"

#include <cstring>
#include <vector>

namespace {

using BareThrowTest = PhysicsFixture;

// Every body's pose and velocities and every part's burn state, in the model's id order.
struct Ending {
    std::vector<dReal> motion;
    std::vector<float> damage, glow;
    std::vector<uint32_t> lastHit;
};

void addMotion(Ending& e, dBodyID body)
{
    for (const dReal* v :
         {dBodyGetPosition(body), dBodyGetLinearVel(body), dBodyGetAngularVel(body)})
        e.motion.insert(e.motion.end(), v, v + 3);
    const dReal* q = dBodyGetQuaternion(body);
    e.motion.insert(e.motion.end(), q, q + 4);
}

template <typename T> bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

struct Shove {
    const char* name;
    int part;
    dReal force[3];
    dReal offset[3]; // from the part's centre
};

void shove(dBodyID body, const Shove& s)
{
    const dReal* p = dBodyGetPosition(body);
    dBodyEnable(body);
    dBodyAddForceAtPos(body, s.force[0], s.force[1], s.force[2], p[0] + s.offset[0],
                       p[1] + s.offset[1], p[2] + s.offset[2]);
}

constexpr int kSteps = 600; // ten seconds, stepped as the benchmark does

} // namespace

TEST_F(BareThrowTest, SameShoveEndsBitIdenticalThroughBareOdeAndPhysicsSystem)
{
    const std::vector<bare::Box> boxes = {
        {fixture::kStove.x, fixture::kStove.y, fixture::kStove.z, fixture::kStove.sx,
         fixture::kStove.sy, fixture::kStove.sz, false},
        {fixture::kStones.x, fixture::kStones.y, fixture::kStones.z, fixture::kStones.sx,
         fixture::kStones.sy, fixture::kStones.sz, true}};
    // Every throw reaches the hot stones; the foot lies on them for dozens of counted burns.
    const Shove shoves[] = {
        {"thorax (the benchmark's throw)", PART_THORAX, {0, 0, 3000}, {0, 0, 0}},
        {"abdomen", PART_ABDOMEN, {0, 0, 4000}, {0, 0, 0}},
        {"right foot", PART_RIGHT_FOOT, {0, 0, 6000}, {0, 0, 0}},
        {"left low calf, also upwards", PART_LEFT_LOW_CALF, {0, 3000, 2500}, {0, 0, 0}},
    };
    for (const Shove& s : shoves) {
        SCOPED_TRACE(s.name);
        PhysicsSystem& wrapped = physics();
        wrapped.reset(0);
        shove(part(s.part)->physics.body, s);
        for (int i = 0; i < kSteps; ++i)
            wrapped.step(static_cast<uint32_t>(i * 17));
        Ending viaWrapper;
        for (const auto& e : model()->bodies) {
            addMotion(viaWrapper, e.second->physics.body);
            viaWrapper.damage.push_back(e.second->damage);
            viaWrapper.glow.push_back(e.second->glow);
            viaWrapper.lastHit.push_back(e.second->lastHitTime);
        }

        bare::World w;
        bare::build(w, *model(), boxes);
        ASSERT_EQ(w.parts.size(), model()->bodies.size());
        for (const bare::Part& p : w.parts)
            if (p.id == part(s.part)->id)
                shove(p.body, s);
        for (int i = 0; i < kSteps; ++i)
            bare::step(w, static_cast<uint32_t>(i * 17));
        Ending viaBare;
        for (const bare::Part& p : w.parts) {
            addMotion(viaBare, p.body);
            viaBare.damage.push_back(p.damage);
            viaBare.glow.push_back(p.glow);
            viaBare.lastHit.push_back(p.lastHit);
        }
        EXPECT_EQ(w.clockMs, wrapped.clockMs);
        bare::destroy(w);

        EXPECT_TRUE(sameBits(viaBare.motion, viaWrapper.motion)) << "poses or velocities differ";
        EXPECT_TRUE(sameBits(viaBare.damage, viaWrapper.damage)) << "damage differs";
        EXPECT_TRUE(sameBits(viaBare.glow, viaWrapper.glow)) << "glow differs";
        EXPECT_EQ(viaBare.lastHit, viaWrapper.lastHit);
        EXPECT_GT(totalDamage(model()), 0)
            << "the throw reaches the stones, so the burn rules take part";
    }
}
