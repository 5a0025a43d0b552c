#include "support/PhysicsTestSupport.h"

#include "common/DataFile.h"

#include <cmath>
#include <cstring>

namespace {

using ContactTest = PhysicsFixture;

// Puts a part's body (and geom) at a place with a velocity, out of its joints' reach of others.
void place(RagdollBody* p, dReal x, dReal y, dReal z, dReal vx, dReal vy, dReal vz)
{
    dBodySetPosition(p->physics.body, x, y, z);
    dBodySetLinearVel(p->physics.body, vx, vy, vz);
    dBodySetAngularVel(p->physics.body, 0, 0, 0);
    dBodySetForce(p->physics.body, 0, 0, 0);
}

// The head sphere (radius 0.1) resting 1 mm deep on top of the stones (top at y = 0.8).
void headOnStones(RagdollBody* head, dReal vy)
{
    place(head, 0, 0.8 + 0.1 - 0.001, 0.75, 0, vy, 0);
}

int contactCount(dGeomID a, dGeomID b)
{
    dContactGeom c[kMaxContactsPerPair];
    return dCollide(a, b, kMaxContactsPerPair, c, sizeof(dContactGeom));
}

TEST_F(ContactTest, StepFollowsTheClock)
{
    physics().reset(5000);
    EXPECT_DOUBLE_EQ(physics().clockMs, 5000);
    EXPECT_FALSE(physics().step(4999));
    EXPECT_DOUBLE_EQ(physics().clockMs, 5000);
    EXPECT_TRUE(physics().step(5000));
    EXPECT_DOUBLE_EQ(physics().clockMs, 5000 + 1000.0 / 60.0);
    EXPECT_TRUE(physics().step(900000)); // far behind: still one step per call
    EXPECT_DOUBLE_EQ(physics().clockMs, 5000 + 2000.0 / 60.0);
    const dReal* g = world()->gravity;
    EXPECT_EQ(g[1], -1.4);
    dVector3 wg;
    dWorldGetGravity(world()->odeWorld, wg);
    EXPECT_EQ(wg[1], -1.4);
}

TEST_F(ContactTest, JointedAndListedPairsNeverTouchOthersDo)
{
    struct Case {
        PartIndex a, b;
        bool contacts;
    } cases[] = {
        {PART_THORAX, PART_LEFT_ARM, false},        // listed, not jointed
        {PART_LEFT_SHOULDER, PART_LEFT_ARM, false}, // jointed, not listed
        {PART_HEAD, PART_NECK, false},              // both
        {PART_PELVIS, PART_LEFT_HAND, true},        // neither
    };
    for (const Case& c : cases) {
        physics().reset(0);
        RagdollBody* a = part(c.a);
        RagdollBody* b = part(c.b);
        const dReal* pa = dBodyGetPosition(a->physics.body);
        place(b, pa[0], pa[1], pa[2], 0, 0, 0);
        ASSERT_GT(contactCount(a->physics.geom, b->physics.geom), 0);
        const int before = dBodyGetNumJoints(b->physics.body);
        physicsNearCallback(world(), a->physics.geom, b->physics.geom);
        physicsNearCallback(world(), b->physics.geom, a->physics.geom);
        EXPECT_EQ(dBodyGetNumJoints(b->physics.body) > before, c.contacts)
            << kPartNames[c.a] << "-" << kPartNames[c.b];
        dJointGroupEmpty(world()->contactGroup);
    }
}

TEST_F(ContactTest, GroundHasNoBounceBoxesBounce)
{
    dContact c{};
    c.geom.g1 = part(PART_LEFT_FOOT)->physics.geom;
    c.geom.g2 = room->ground->physics.geom;
    setContactSurface(c);
    EXPECT_EQ(c.surface.mode, 0);
    EXPECT_EQ(c.surface.mu, 1000);
    c.geom.g2 = room->stones->physics.geom;
    setContactSurface(c);
    EXPECT_EQ(c.surface.mode, dContactBounce);
    EXPECT_EQ(c.surface.mu, 500);
    EXPECT_EQ(c.surface.bounce, 0.1);
    EXPECT_EQ(c.surface.bounce_vel, 8.0);

    // Behaviour: a box arriving at 9 units/s rebounds from the stones but not from the ground.
    struct {
        dReal x, y, z;
        bool bounces;
    } cases[] = {
        {3, 0.1 - 0.001, 0, false},         // over bare ground
        {0, 0.8 + 0.1 - 0.001, 0.75, true}, // on the stones
    };
    for (const auto& bc : cases) {
        physics().reset(0);
        PhysicsBox* box = room->addBox(nullptr, {"crate", bc.x, bc.y, bc.z, 0.2, 0.2, 0.2});
        box->setDynamic(true);
        dBodySetLinearVel(box->physics.body, 0, -9, 0);
        ASSERT_TRUE(physics().step(0));
        const dReal vy = dBodyGetLinearVel(box->physics.body)[1];
        if (bc.bounces)
            EXPECT_GT(vy, 0.5);
        else
            EXPECT_LT(vy, 0.2);
        world()->sceneObjects.erase(box->id);
        delete box;
    }
}

TEST_F(ContactTest, BurnKicksAlwaysButCountsAHitAtMostEvery500Ms)
{
    RagdollBody* head = part(PART_HEAD);
    const dGeomID stones = room->stones->physics.geom;
    headOnStones(head, 0);
    const int n = contactCount(head->physics.geom, stones);
    ASSERT_GT(n, 0);

    // Hits are timed on the throw's own clock: 500 ms at the reset, then 1000/60 per step.
    struct Step {
        uint32_t throwSteps;
        dReal speed;
        bool hit;
    } steps[] = {
        {0, 5, true},        // the first hit of a throw always counts (hit clock 500)
        {29, 5, false},      // 483 ms later
        {30, 5, true},       // 500 ms later
        {120, 0.019, false}, // too slow
        {120, 0.021, true},  // just fast enough
        {180, 50, true},     // counts as 10
    };
    float damage = 0;
    for (const Step& s : steps) {
        headOnStones(head, -s.speed);
        ASSERT_EQ(contactCount(head->physics.geom, stones), n);
        physics().throwSteps = s.throwSteps;
        head->glow = 0;
        physicsNearCallback(world(), head->physics.geom, stones);
        dJointGroupEmpty(world()->contactGroup);

        const dReal k = std::min<dReal>(300 * s.speed + 100, 1500);
        const dReal* f = dBodyGetForce(head->physics.body);
        EXPECT_NEAR(f[1], n * (2000 - k) * 0.8, 1e-6) << s.throwSteps;
        EXPECT_LE(std::fabs(f[0]), n * 50.0);
        if (s.hit) {
            const float w = static_cast<float>(std::min<dReal>(s.speed, 10) - 0.02);
            damage += 3.0f * w;
            EXPECT_EQ(head->lastHitTime, 500 + static_cast<uint32_t>(s.throwSteps * kStepMs));
            EXPECT_GT(head->glow, 0.95f); // inc is at least (3 * 0.25) + 0.2
        } else {
            EXPECT_EQ(head->glow, 0) << s.throwSteps;
        }
        EXPECT_NEAR(head->damage, damage, 1e-4) << s.throwSteps;
    }
    EXPECT_NEAR(totalDamage(model()), damage, 1e-4);
}

TEST_F(ContactTest, GlowGrowthRule)
{
    RagdollBody* thorax = part(PART_THORAX); // damage factor 1
    ASSERT_FLOAT_EQ(thorax->damageFactor, 1.0f);
    // w * 0.20080322 = 0.6 gives inc = (0.6 + 3) * 0.25 + 0.2 = 1.1.
    const dReal speed = 0.6 / 0.20080322 + 0.02;
    struct {
        float before, after;
    } cases[] = {{1.2f, 1.15f}, {0.5f, 1.6f}, {0, 1.1f}};
    for (const auto& c : cases) {
        physics().reset(0);
        // Thorax box (0.24 high) just into the stones' top.
        place(thorax, 0, 0.8 + 0.12 - 0.001, 0.75, 0, -speed, 0);
        thorax->glow = c.before;
        physicsNearCallback(world(), room->stones->physics.geom, thorax->physics.geom);
        dJointGroupEmpty(world()->contactGroup);
        EXPECT_NEAR(thorax->glow, c.after, 1e-5) << c.before;
        EXPECT_NEAR(thorax->damage, 0.6 / 0.20080322, 1e-4);
    }
}

TEST_F(ContactTest, OnlyABoxNamedExactlyKiviBurns)
{
    RagdollBody* head = part(PART_HEAD);
    for (const char* name : {"Kivi", "kivi2", "kiuas", ""}) {
        room->stones->name = name;
        headOnStones(head, -5);
        physicsNearCallback(world(), head->physics.geom, room->stones->physics.geom);
        dJointGroupEmpty(world()->contactGroup);
        EXPECT_EQ(head->damage, 0) << name;
        EXPECT_EQ(dBodyGetForce(head->physics.body)[1], 0) << name;
    }
    // Nor does the ground; the name is the box's own, whatever node shows it.
    room->stones->name = "kivi";
    room->stones->sceneNode->setName("laude");
    place(head, 3, 0.099, 3, 0, -5, 0);
    physicsNearCallback(world(), head->physics.geom, room->ground->physics.geom);
    dJointGroupEmpty(world()->contactGroup);
    EXPECT_EQ(head->damage, 0);
    headOnStones(head, -5);
    physicsNearCallback(world(), head->physics.geom, room->stones->physics.geom);
    dJointGroupEmpty(world()->contactGroup);
    EXPECT_GT(head->damage, 0);
}

TEST_F(ContactTest, FallingOntoTheStonesBurnsDuringSteps)
{
    // Shoved towards the stove, the figure lands on the stones and gets hurt.
    physics().reset(1000);
    RagdollBody* thorax = part(PART_THORAX);
    const dReal* p = dBodyGetPosition(thorax->physics.body);
    applyForceAt(&thorax->physics, 0, 0, 3000, p[0], p[1] + 0.1, p[2]);
    for (uint32_t t = 1000; t < 11000; t += 17)
        physics().step(t);
    EXPECT_GT(totalDamage(model()), 0);
}

TEST_F(ContactTest, ForceAndOrientationHelpers)
{
    RagdollBody* head = part(PART_HEAD);
    dBodyDisable(head->physics.body);
    applyForceAt(&head->physics, 1, 2, 3, 0, 1.66, 0);
    EXPECT_TRUE(dBodyIsEnabled(head->physics.body));
    EXPECT_EQ(dBodyGetForce(head->physics.body)[2], 3);
    PhysicsHandle none;
    applyForceAt(&none, 1, 2, 3, 0, 0, 0); // no body: nothing happens

    const Vec3 e = orientationOf(&part(PART_NECK)->physics);
    EXPECT_NEAR(e.X, 90 * 0.017453292519943295, 1e-9);
    PhysicsHandle bodyOnly;
    bodyOnly.body = part(PART_NECK)->physics.body;
    EXPECT_NEAR(orientationOf(&bodyOnly).X, e.X, 1e-12);
}

TEST_F(ContactTest, WorldRandomDrawsAreOdesOwnNumbers)
{
    // The world's generator continues from its own seed exactly as ODE's dRand / dRandReal do
    // from the process-wide one: the same numbers and the same next seed, bit for bit.
    const uint32_t seeds[] = {0u, 1u, kDataFileSeed, 0x80000000u, 0xffffffffu, 123456789u};
    for (uint32_t seed : seeds) {
        world()->randomSeed = seed;
        dRandSetSeed(seed);
        for (int draw = 0; draw < 3; ++draw) {
            dReal first = 0, second = 0;
            drawRandomPair(world(), first, second);
            const dReal odeFirst = dRandReal();
            const dReal odeSecond = dRandReal();
            EXPECT_EQ(std::memcmp(&first, &odeFirst, sizeof first), 0) << seed;
            EXPECT_EQ(std::memcmp(&second, &odeSecond, sizeof second), 0) << seed;
            EXPECT_EQ(world()->randomSeed, dRandGetSeed()) << seed;
        }
    }
}

} // namespace
