/*
 * Checks the ragdoll built from the fixture model in PhysicsFixture's room. It covers the part
 * table and lookup by name, damage factors, no-collide pairs, spawn pose and mass, and how each
 * joint record becomes an ODE hinge or universal joint. It also tests the helpers for rays,
 * picking, angle conversion, glow and damage. Many tests edit a joint or body record in the model
 * and then call reset, which rebuilds the ODE world from the records. odeJointOf then finds the
 * rebuilt ODE joint through the record pointer stored as its data.
 */
#include "support/PhysicsTestSupport.h"

#include <cmath>

namespace {

// Radians per degree, pi / 180.
constexpr dReal kDeg = 0.017453292519943295;

using RagdollTest = PhysicsFixture;

// Linear search of the world's joints; returns null when no joint carries record as its data.
dJointID odeJointOf(PhysicsWorld* world, const RagdollJoint* record)
{
    for (dJointID j : world->joints)
        if (dJointGetData(j) == record)
            return j;
    return nullptr;
}

// Looks up a hinge by its file ID, using the key with the top bit set; at throws if the ID is
// absent.
RagdollJoint* hinge(RagdollModel* m, int fileId)
{
    return m->revoluteJoints.at(0x80000000u | fileId);
}

// Each part index names its part and has a body, and its geom is attached to that body. The counts
// are 21 bodies and geoms and 20 joints, the 6 hinges plus 14 universal joints. findPart ignores
// case but not a trailing blank.
TEST_F(RagdollTest, PartTableFollowsTheNames)
{
    for (int i = 0; i < kPartCount; ++i) {
        ASSERT_NE(part(i), nullptr) << kPartNames[i];
        EXPECT_EQ(part(i)->name, kPartNames[i]);
        EXPECT_EQ(part(i)->partIndex, i);
        EXPECT_NE(part(i)->physics.body, nullptr);
        EXPECT_EQ(dGeomGetBody(part(i)->physics.geom), part(i)->physics.body);
    }
    EXPECT_EQ(world()->bodies.size(), 21u);
    EXPECT_EQ(world()->geoms.size(), 21u);
    EXPECT_EQ(world()->joints.size(), 20u);
    EXPECT_EQ(findPart(model(), "head"), part(PART_HEAD));
    EXPECT_EQ(findPart(model(), "Head "), nullptr);
    EXPECT_EQ(findPart(model(), "Tail"), nullptr);
}

// The standing figure's joints hold; moving one part away opens its joints by that distance
// (the head's one joint, to the neck); no world, no gap.
TEST_F(RagdollTest, WidestJointGapFollowsAPartPulledAway)
{
    EXPECT_LT(widestJointGap(&physics()), 1e-9);
    const dReal* at = dBodyGetPosition(part(PART_HEAD)->physics.body);
    dBodySetPosition(part(PART_HEAD)->physics.body, at[0] + 0.25, at[1], at[2]);
    EXPECT_NEAR(widestJointGap(&physics()), 0.25, 1e-6);
    PhysicsSystem empty;
    EXPECT_EQ(widestJointGap(&empty), 0);
    EXPECT_EQ(widestJointGap(nullptr), 0);
}

// Twenty no-collide pairs are stored in both parts' sets, giving 40 entries. Thorax and left arm
// form a pair, while left shoulder and left arm do not.
TEST_F(RagdollTest, DamageFactorsAndNoCollidePairs)
{
    EXPECT_FLOAT_EQ(part(PART_NECK)->damageFactor, 4.0f);
    EXPECT_FLOAT_EQ(part(PART_HEAD)->damageFactor, 3.0f);
    EXPECT_FLOAT_EQ(part(PART_LEFT_FOREARM)->damageFactor, 0.35f);
    EXPECT_FLOAT_EQ(part(PART_LEFT_HAND)->damageFactor, 0.001f);
    EXPECT_FLOAT_EQ(part(PART_RIGHT_HAND)->damageFactor, 0.001f);
    size_t entries = 0;
    for (int i = 0; i < kPartCount; ++i)
        entries += part(i)->noCollideIds.size();
    EXPECT_EQ(entries, 40u); // 20 pairs, both ways
    EXPECT_TRUE(part(PART_THORAX)->noCollideIds.count(part(PART_LEFT_ARM)->id));
    EXPECT_TRUE(part(PART_LEFT_ARM)->noCollideIds.count(part(PART_THORAX)->id));
    EXPECT_FALSE(part(PART_LEFT_SHOULDER)->noCollideIds.count(part(PART_LEFT_ARM)->id));
}

// spawnOffset is added to the start positions at reset, so the head centre starts at x 2, z -1 and
// height 1.66.
TEST_F(RagdollTest, BodiesTakeSpawnOffsetPoseAndMass)
{
    physics().spawnOffset[0] = 2;
    physics().spawnOffset[2] = -1;
    physics().reset(0);
    const dReal* p = dBodyGetPosition(part(PART_HEAD)->physics.body);
    EXPECT_DOUBLE_EQ(p[0], 2);
    EXPECT_DOUBLE_EQ(p[1], 1.66);
    EXPECT_DOUBLE_EQ(p[2], -1);
    dMass m;
    dBodyGetMass(part(PART_THORAX)->physics.body, &m);
    EXPECT_NEAR(m.mass, 14, 1e-9);
    // Pitch 90 stands a capsule upright; its mass lies along local X, its geom along local Z.
    const dReal* R = dBodyGetRotation(part(PART_LEFT_THIGH)->physics.body);
    // R is ODE's 3x4 row-major rotation, and R[1 * 4 + 2] is the world y component of the local z
    // axis. A magnitude of 1 means the thigh's local z axis is vertical.
    EXPECT_NEAR(std::fabs(R[1 * 4 + 2]), 1, 1e-9);
    dBodyGetMass(part(PART_LEFT_THIGH)->physics.body, &m);
    // m.I uses the same 3x4 layout: I[0] is the inertia about x, I[5] about y.
    EXPECT_LT(m.I[0], m.I[5]); // least inertia about the mass's own axis, X
    EXPECT_EQ(dGeomGetClass(part(PART_LEFT_THIGH)->physics.geom), dCapsuleClass);
    EXPECT_EQ(dGeomGetClass(part(PART_HEAD)->physics.geom), dSphereClass);
    EXPECT_DOUBLE_EQ(dGeomSphereGetRadius(part(PART_HEAD)->physics.geom), 0.1);
    EXPECT_EQ(dGeomGetClass(part(PART_PELVIS)->physics.geom), dBoxClass);
}

// One hinge setup: file angles in degrees, stops in degrees with their enable flags, the expected
// world axis, the stops the hinge should report, and whether stop ERP and CFM should be set.
struct HingeCase {
    const char* what;
    dReal yaw, pitch, roll;
    dReal lo, hi;
    int loFlag, hiFlag;
    dReal ax, ay, az;     // expected world axis
    dReal wantLo, wantHi; // degrees; +-inf when not set
    bool stopParams;
};

// Rewrites the LeftKnee hinge (file ID 103) and rebuilds. A yaw of 0.0005 degrees leaves the axis
// at (0, 0, 1), but 0.002 turns it. Pitch -90 gives the axis (0, -1, 0) and swaps and negates the
// stops, so -10..45 becomes -45..10, while each flag still governs the stop on its own side. A
// stop whose flag is off stays infinite.
TEST_F(RagdollTest, HingeAxisAndStopRules)
{
    const dReal inf = dInfinity;
    // For yaw 0.002 degrees the expected axis is (-sin, -cos, 0) of that angle.
    const dReal s = std::sin(0.002 * kDeg), c = std::cos(0.002 * kDeg);
    const HingeCase cases[] = {
        {"no rotation", 0, 0, 0, -10, 45, 1, 1, 0, 0, 1, -10, 45, true},
        {"below tolerance", 0.0005, 0, 0, -10, 45, 1, 1, 0, 0, 1, -10, 45, true},
        {"just above tolerance", 0.002, 0, 0, -10, 45, 1, 1, -s, -c, 0, -10, 45, true},
        {"pitch -90 swaps", 0, -90, 0, -10, 45, 1, 1, 0, -1, 0, -45, 10, true},
        {"pitch -90 low only", 0, -90, 0, -10, 45, 1, 0, 0, -1, 0, -45, inf, true},
        {"both flags off", 0, -90, 0, -10, 45, 0, 0, 0, -1, 0, -inf, inf, false},
        {"yaw 90 sideways", 90, 0, 0, -5, 110, 0, 1, -1, 0, 0, -inf, 110, true},
        {"roll 90", 0, 0, 90, 0, 0, 0, 0, 0, 0, -1, -inf, inf, false},
    };
    for (const HingeCase& hc : cases) {
        RagdollJoint* rec = hinge(model(), 103);
        rec->yaw = hc.yaw;
        rec->pitch = hc.pitch;
        rec->roll = hc.roll;
        rec->loStop = hc.lo;
        rec->hiStop = hc.hi;
        rec->loStopEnabled = static_cast<uint8_t>(hc.loFlag);
        rec->hiStopEnabled = static_cast<uint8_t>(hc.hiFlag);
        physics().reset(0);
        dJointID j = odeJointOf(world(), rec);
        ASSERT_NE(j, nullptr);
        ASSERT_EQ(dJointGetType(j), dJointTypeHinge);
        dVector3 a;
        dJointGetHingeAxis(j, a);
        EXPECT_NEAR(a[0], hc.ax, 1e-9) << hc.what;
        EXPECT_NEAR(a[1], hc.ay, 1e-9) << hc.what;
        EXPECT_NEAR(a[2], hc.az, 1e-9) << hc.what;
        const dReal lo = dJointGetHingeParam(j, dParamLoStop);
        const dReal hi = dJointGetHingeParam(j, dParamHiStop);
        auto expectAngle = [&](dReal got, dReal wantDeg) {
            if (std::isinf(wantDeg))
                EXPECT_EQ(got, wantDeg) << hc.what;
            else
                EXPECT_NEAR(got, wantDeg * kDeg, 1e-12) << hc.what;
        };
        expectAngle(lo, hc.wantLo);
        expectAngle(hi, hc.wantHi);
        // Without stop flags the stop ERP/CFM keep ODE's defaults, the world's ERP and CFM.
        EXPECT_DOUBLE_EQ(dJointGetHingeParam(j, dParamStopERP), hc.stopParams ? 0.95 : 0.9)
            << hc.what;
        EXPECT_DOUBLE_EQ(dJointGetHingeParam(j, dParamStopCFM), hc.stopParams ? 0.1 : 0.001)
            << hc.what;
        // FMax 0 means no motor drives the hinge.
        EXPECT_EQ(dJointGetHingeParam(j, dParamFMax), 0) << hc.what; // passive
    }
}

// Every spherical-joint record becomes a universal joint with axes (0, 0, -1) and (0, 1, 0) and an
// infinite low stop. This holds even after the first record is given a yaw, a pitch and an enabled
// low stop.
TEST_F(RagdollTest, UniversalAxesAreFixedWhateverTheFileSays)
{
    RagdollJoint* rec = model()->sphericalJoints.begin()->second;
    rec->yaw = 33;
    rec->pitch = -90;
    rec->loStop = -20;
    rec->loStopEnabled = 1;
    physics().reset(0);
    for (auto& e : model()->sphericalJoints) {
        dJointID j = odeJointOf(world(), e.second);
        ASSERT_NE(j, nullptr);
        dVector3 a1, a2;
        dJointGetUniversalAxis1(j, a1);
        dJointGetUniversalAxis2(j, a2);
        EXPECT_NEAR(a1[0], 0, 1e-12);
        EXPECT_NEAR(a1[1], 0, 1e-12);
        EXPECT_NEAR(a1[2], -1, 1e-12);
        EXPECT_NEAR(a2[0], 0, 1e-12);
        EXPECT_NEAR(a2[1], 1, 1e-12);
        EXPECT_NEAR(a2[2], 0, 1e-12);
        EXPECT_EQ(dJointGetUniversalParam(j, dParamLoStop), -dInfinity);
    }
}

// A body ID with no part, here 999, leaves the joint's second body null, which ties that side to
// the static world. The first body stays the left lower calf.
TEST_F(RagdollTest, JointToAnUnknownBodyHoldsThatSideToTheWorld)
{
    RagdollJoint* rec = hinge(model(), 105);
    rec->body2 = 0x80000000u | 999;
    physics().reset(0);
    dJointID j = odeJointOf(world(), rec);
    EXPECT_EQ(dJointGetBody(j, 0), part(PART_LEFT_LOW_CALF)->physics.body);
    EXPECT_EQ(dJointGetBody(j, 1), nullptr);
}

// With zero angles, rotateByAngles still negates x and z: (1, 2, 3) becomes (-1, 2, -3). 90
// degrees in the third angle turns x into -z.
TEST(RotateByAngles, MatchesTheMatrixProduct)
{
    const Vec3 v = rotateByAngles(Vec3(1, 2, 3), Vec3(0, 0, 0));
    EXPECT_NEAR(v.X, -1, 1e-12);
    EXPECT_NEAR(v.Y, 2, 1e-12);
    EXPECT_NEAR(v.Z, -3, 1e-12);
    const Vec3 a1 = rotateByAngles(Vec3(1, 0, 0), Vec3(0, 0, 90));
    EXPECT_NEAR(a1.Z, -1, 1e-12);
    const Vec3 a2 = rotateByAngles(Vec3(1, 0, 0), Vec3(90, 0, 90));
    EXPECT_NEAR(a2.Y, 1, 1e-12);
    // Rx first: (0, 1, 0) turned 90 degrees about X is (0, 0, 1); Rz(0); Ry(180) flips z.
    const Vec3 b = rotateByAngles(Vec3(0, 1, 0), Vec3(0, 90, 0));
    EXPECT_NEAR(b.Z, -1, 1e-12);
    EXPECT_NEAR(b.Y, 0, 1e-12);
}

TEST(QuaternionToEuler, ReadsZyxAngles)
{
    // ODE quaternion of a rotation by 30 degrees about z, then one about x by 40 degrees.
    dQuaternion q;
    dQFromAxisAndAngle(q, 0, 0, 1, 30 * kDeg);
    // quaternionToEuler takes x, y, z, w, but ODE stores w first, hence the order q[1], q[2],
    // q[3], q[0].
    Vec3 e = quaternionToEuler(q[1], q[2], q[3], q[0]);
    EXPECT_NEAR(e.Z, 30 * kDeg, 1e-12);
    EXPECT_NEAR(e.X, 0, 1e-12);
    dQFromAxisAndAngle(q, 1, 0, 0, 40 * kDeg);
    e = quaternionToEuler(q[1], q[2], q[3], q[0]);
    EXPECT_NEAR(e.X, 40 * kDeg, 1e-12);
    // Round trip through a general rotation: Rz * Ry * Rx rebuilt from the angles.
    dMatrix3 R;
    dRFromEulerAngles(R, 0.3, -0.4, 1.1);
    dRtoQ(R, q);
    e = quaternionToEuler(q[1], q[2], q[3], q[0]);
    // The Irrlicht matrix is read as m(c, r) against ODE's R[r * 4 + c], the transposed index
    // order. The float angles limit agreement to 1e-5.
    irr::core::matrix4 m;
    m.setRotationRadians(irr::core::vector3df(static_cast<float>(e.X), static_cast<float>(e.Y),
                                              static_cast<float>(e.Z)));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m(c, r), R[r * 4 + c], 1e-5) << r << c;
}

// pickPart returns the nearest part a segment hits and fills pos, normal and distance. The head's
// top is at 1.76, so a ray from height 5 hits it at distance 3.24 with an upward normal. On ties
// it keeps the first part found.
TEST_F(RagdollTest, PickPartFindsTheNearestAndKeepsTheFirstOnATie)
{
    irr::core::vector3df pos(7, 7, 7), normal(7, 7, 7);
    float distance = 7;
    // From above, the head is the first of a column of parts.
    RagdollBody* hit = pickPart(model(), {{0, 5, 0}, {0, -1, 0}}, pos, normal, distance);
    EXPECT_EQ(hit, part(PART_HEAD));
    EXPECT_NEAR(distance, 5 - 1.76, 1e-5);
    EXPECT_NEAR(pos.Y, 1.76, 1e-5);
    EXPECT_NEAR(normal.Y, 1, 1e-5);

    // Both hands on one spot: the lower file id (LeftHand) wins the tie.
    dBodySetPosition(part(PART_RIGHT_HAND)->physics.body, 5, 5, 5);
    dBodySetPosition(part(PART_LEFT_HAND)->physics.body, 5, 5, 5);
    hit = pickPart(model(), {{5, 10, 5}, {5, 0, 5}}, pos, normal, distance);
    EXPECT_EQ(hit, part(PART_LEFT_HAND));
    // The ray from height 10 meets the hand surface 0.05 above the hand's centre at height 5.
    EXPECT_NEAR(distance, 4.95, 1e-5);

    // A miss leaves the outputs alone.
    pos.set(1, 2, 3);
    distance = 42;
    EXPECT_EQ(pickPart(model(), {{9, 10, 9}, {9, 0, 9}}, pos, normal, distance), nullptr);
    EXPECT_EQ(pos, irr::core::vector3df(1, 2, 3));
    EXPECT_EQ(distance, 42);
    // The segment ends before the head.
    EXPECT_EQ(pickPart(model(), {{0, 5, 0}, {0, 2, 0}}, pos, normal, distance), nullptr);
}

TEST_F(RagdollTest, CastRayWithTheWorldsRayMatchesANewRayBitForBit)
{
    // castRay aims the world's one ray again and again; each answer must be the one a ray made
    // for that segment alone gives, whatever the ray was aimed at before (length, direction).
    const irr::core::vector3df aims[] = {{3, 4, -2}, {0, 5, 0}, {-6, 0.5f, 1}, {0.2f, -3, 4}};
    for (int i = 0; i < kPartCount; ++i) {
        const dGeomID geom = part(i)->physics.geom;
        const dReal* c = dGeomGetPosition(geom);
        const irr::core::vector3df centre(static_cast<float>(c[0]), static_cast<float>(c[1]),
                                          static_cast<float>(c[2]));
        for (const irr::core::vector3df& aim : aims)
            for (float reach : {2.0f, 0.5f}) { // through the part, then stopping short of it
                // Reach 2 runs the segment through the centre to centre - aim. Reach 0.5 stops at
                // centre + aim / 2, short of the part.
                const irr::core::line3df line(centre + aim, centre + aim * (1 - reach));
                irr::core::vector3df pos, normal;
                float distance = -1;
                const bool hit = castRay(line, geom, pos, normal, distance);

                const irr::core::vector3d<dReal> start(line.start.X, line.start.Y, line.start.Z);
                irr::core::vector3d<dReal> dir =
                    irr::core::vector3d<dReal>(line.end.X, line.end.Y, line.end.Z) - start;
                const dReal length = dir.getLength();
                // The reference ray has the segment's length and unit direction in double
                // precision. It is made fresh for this segment and destroyed after one collision
                // test.
                dir /= length;
                const dGeomID ray = dCreateRay(nullptr, length);
                dGeomRaySet(ray, start.X, start.Y, start.Z, dir.X, dir.Y, dir.Z);
                dContactGeom expected;
                const int n = dCollide(ray, geom, 1, &expected, sizeof expected);
                dGeomDestroy(ray);

                // Hit and miss must agree first. For hits, the float outputs, depth included, must
                // equal the reference contact cast to float exactly.
                ASSERT_EQ(hit, n > 0) << kPartNames[i] << " reach " << reach;
                if (!hit)
                    continue;
                EXPECT_EQ(pos.X, static_cast<float>(expected.pos[0])) << kPartNames[i];
                EXPECT_EQ(pos.Y, static_cast<float>(expected.pos[1])) << kPartNames[i];
                EXPECT_EQ(pos.Z, static_cast<float>(expected.pos[2])) << kPartNames[i];
                EXPECT_EQ(normal.X, static_cast<float>(expected.normal[0])) << kPartNames[i];
                EXPECT_EQ(normal.Y, static_cast<float>(expected.normal[1])) << kPartNames[i];
                EXPECT_EQ(normal.Z, static_cast<float>(expected.normal[2])) << kPartNames[i];
                EXPECT_EQ(distance, static_cast<float>(expected.depth)) << kPartNames[i];
            }
    }
}

TEST_F(RagdollTest, GlowTintsThePartMeshAndFades)
{
    irr::scene::IMesh* mesh = giveMeshNode(part(PART_HEAD));
    struct {
        float glow;
        irr::u32 gb;
        float after;
    } cases[] = {
        {0.5f, 128, 0.48f},
        {1.5f, 0, 1.48f},
        {0.01f, 253, 0.0f},
        {0, 255, 0},
    };
    for (const auto& c : cases) {
        part(PART_HEAD)->glow = c.glow;
        fadeGlow(model());
        const irr::video::SColor col = firstVertexColour(mesh);
        EXPECT_EQ(col.getAlpha(), 255u);
        EXPECT_EQ(col.getRed(), 255u);
        EXPECT_EQ(col.getGreen(), c.gb) << c.glow;
        EXPECT_EQ(col.getBlue(), c.gb) << c.glow;
        EXPECT_FLOAT_EQ(part(PART_HEAD)->glow, c.after);
    }
}

// reset clears damage, glow and lastHitTime and whitens the mesh. It also moves the neck's node to
// the rebuilt pose: height 1.53, turned 90 degrees about X.
TEST_F(RagdollTest, ResetClearsDamageAndWhitensMeshes)
{
    irr::scene::IMesh* mesh = giveMeshNode(part(PART_NECK));
    part(PART_NECK)->damage = 3;
    part(PART_NECK)->glow = 1;
    part(PART_NECK)->lastHitTime = 900;
    part(PART_PELVIS)->damage = 2;
    fadeGlow(model());
    EXPECT_FLOAT_EQ(totalDamage(model()), 5);
    EXPECT_EQ(firstVertexColour(mesh).getGreen(), 0u);
    physics().reset(1000);
    EXPECT_EQ(totalDamage(model()), 0);
    EXPECT_EQ(part(PART_NECK)->glow, 0);
    EXPECT_EQ(part(PART_NECK)->lastHitTime, 0u);
    EXPECT_EQ(firstVertexColour(mesh), irr::video::SColor(255, 255, 255, 255));
    // The node shows the rebuilt pose.
    EXPECT_NEAR(part(PART_NECK)->sceneNode->getPosition().Y, 1.53f, 1e-5);
    EXPECT_NEAR(part(PART_NECK)->sceneNode->getRotation().X, 90.0f, 1e-3);
}

} // namespace
