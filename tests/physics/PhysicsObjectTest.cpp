/*
 * Checks PhysicsBox and GroundPlane objects. It covers their counted ids and default names, the
 * geom and body they get from a PhysicsSystem, switching between static and dynamic, restoring a
 * pushed box on reset, and copying body poses onto scene nodes during step. The fixture tests run
 * in PhysicsFixture's room, reset at time 0; the first test makes a box with no owner.
 */
#include "support/PhysicsTestSupport.h"

namespace {

using PhysicsObjectTest = PhysicsFixture;

// Ids come from one counter: two boxes made in a row differ by one, and a new object's name is its
// id in decimal.
TEST(PhysicsObjects, IdsCountUpAndNameTheObject)
{
    std::unique_ptr<PhysicsBox> a(createBox(nullptr, 1, 2, 3));
    std::unique_ptr<PhysicsBox> b(createBox(nullptr, 1, 2, 3));
    EXPECT_EQ(b->id, a->id + 1);
    EXPECT_EQ(a->name, std::to_string(a->id));
    EXPECT_EQ(a->type, OBJ_BOX);
    EXPECT_TRUE(a->canMove());
    EXPECT_EQ(a->physics.geom, nullptr); // no owner, no geom
    EXPECT_EQ(a->physics.object, a.get());
    EXPECT_FALSE(a->physicsEnabled);
    EXPECT_DOUBLE_EQ(a->size[1], 2);
}

// A box made with an owner gets a geom at once, whose data points back to the box. It gets no body
// until setDynamic(true).
TEST_F(PhysicsObjectTest, BoxStartsStaticAndCanBecomeDynamic)
{
    std::unique_ptr<PhysicsBox> box(createBox(&physics(), 0.4, 0.5, 0.6));
    ASSERT_NE(box->physics.geom, nullptr);
    EXPECT_EQ(box->physics.body, nullptr);
    EXPECT_EQ(dGeomGetData(box->physics.geom), box.get());
    dVector3 len;
    dGeomBoxGetLengths(box->physics.geom, len);
    EXPECT_DOUBLE_EQ(len[2], 0.6);

    // The box quaternion is stored x, y, z, w. So (0, sin 0.25, 0, cos 0.25) is a 0.5-radian turn
    // about y, and ODE's w-first quaternion shows sin 0.25 in q[2].
    box->setPosition(5, 1, 5);
    box->quaternion[0] = 0;
    box->quaternion[1] = std::sin(0.25);
    box->quaternion[2] = 0;
    box->quaternion[3] = std::cos(0.25);
    box->useQuaternion = true;
    box->applyTransform();
    box->setDynamic(true);
    ASSERT_NE(box->physics.body, nullptr);
    EXPECT_TRUE(box->physicsEnabled);
    EXPECT_EQ(dBodyGetData(box->physics.body), box.get());
    EXPECT_DOUBLE_EQ(dBodyGetPosition(box->physics.body)[0], 5);
    dMass m;
    dBodyGetMass(box->physics.body, &m);
    // The expected mass is 5 times the box volume: 5 * 0.4 * 0.5 * 0.6 = 0.6.
    EXPECT_NEAR(m.mass, 5 * 0.4 * 0.5 * 0.6, 1e-12);
    const dReal* q = dBodyGetQuaternion(box->physics.body);
    EXPECT_NEAR(q[2], std::sin(0.25), 1e-12);

    // Back to static: the geom stays where the body last was.
    dBodySetPosition(box->physics.body, 6, 2, 7);
    box->setDynamic(false);
    EXPECT_EQ(box->physics.body, nullptr);
    EXPECT_FALSE(box->physicsEnabled);
    EXPECT_EQ(dGeomGetBody(box->physics.geom), nullptr);
    EXPECT_DOUBLE_EQ(dGeomGetPosition(box->physics.geom)[2], 7);
}

// reset(0) must put a dynamic box back at the position and orientation it had at the previous
// reset, with zero velocity, while keeping it dynamic.
TEST_F(PhysicsObjectTest, ResetPutsAPushedDynamicBoxBack)
{
    PhysicsBox* box = room->addBox(nullptr, {"crate", 3, 0.5, 3, 0.4, 0.4, 0.4});
    box->setRotationEuler(0.3, 0, 0);
    box->yaw = 0.3;
    box->setDynamic(true);
    physics().reset(0);
    dQuaternion q0;
    dGeomGetQuaternion(box->physics.geom, q0);
    // Pushes off-centre 24 times, with time values 17 apart. The assertion after the loop makes
    // sure the box really moved before the reset is tested.
    for (uint32_t t = 0; t < 400; t += 17) {
        applyForceAt(&box->physics, 30, 0, 10, 3, 0.6, 3);
        physics().step(t);
    }
    const dReal* moved = dBodyGetPosition(box->physics.body);
    ASSERT_GT(std::fabs(moved[0] - 3) + std::fabs(moved[1] - 0.5), 0.05);

    physics().reset(0);
    ASSERT_NE(box->physics.body, nullptr);
    EXPECT_TRUE(box->physicsEnabled);
    const dReal* p = dBodyGetPosition(box->physics.body);
    EXPECT_DOUBLE_EQ(p[0], 3);
    EXPECT_DOUBLE_EQ(p[1], 0.5);
    EXPECT_DOUBLE_EQ(p[2], 3);
    EXPECT_EQ(dBodyGetLinearVel(box->physics.body)[0], 0);
    dQuaternion q;
    dGeomGetQuaternion(box->physics.geom, q);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(q[i], q0[i], 1e-12);
    // The static stones were rebuilt too and the ground plane kept its geom.
    EXPECT_NE(room->stones->physics.geom, nullptr);
    EXPECT_EQ(room->stones->physics.body, nullptr);
    EXPECT_NE(room->ground->physics.geom, nullptr);
}

// A ground plane ignores setDynamic(true), and setParams rewrites the plane's four parameters in
// its geom. Planes and boxes share the id counter.
TEST_F(PhysicsObjectTest, GroundPlaneStaysStatic)
{
    GroundPlane* plane = room->ground;
    EXPECT_EQ(plane->type, OBJ_GROUND_PLANE);
    EXPECT_FALSE(plane->canMove());
    // The plane's id is at least the stones' id minus 2.
    EXPECT_GT(plane->id, room->stones->id - 3);
    plane->setDynamic(true);
    EXPECT_FALSE(plane->physicsEnabled);
    EXPECT_EQ(plane->physics.body, nullptr);
    dVector4 params;
    dGeomPlaneGetParams(plane->physics.geom, params);
    EXPECT_EQ(params[1], 1);
    plane->setParams(0, 1, 0, 0.5);
    dGeomPlaneGetParams(plane->physics.geom, params);
    EXPECT_EQ(params[3], 0.5);
    std::unique_ptr<PhysicsBox> box(createBox(&physics(), 1, 1, 1));
    std::unique_ptr<GroundPlane> next(createGroundPlane(&physics()));
    EXPECT_EQ(next->id, box->id + 1);
}

// After the steps, the box has fallen below its start height of 1. Its node's Y must equal the
// body height cast to float, and the pelvis node's Z must equal its geom's z.
TEST_F(PhysicsObjectTest, StepCopiesPosesToSceneNodes)
{
    PhysicsBox* box = room->addBox(smgr, {"crate", 3, 1, 3, 0.4, 0.4, 0.4});
    box->setDynamic(true);
    part(PART_PELVIS)->sceneNode = smgr->addEmptySceneNode();
    physics().reset(0);
    for (uint32_t t = 0; t < 300; t += 17)
        physics().step(t);
    const dReal* p = dBodyGetPosition(box->physics.body);
    EXPECT_LT(p[1], 1);
    EXPECT_FLOAT_EQ(box->sceneNode->getPosition().Y, static_cast<float>(p[1]));
    const dReal* pp = dGeomGetPosition(part(PART_PELVIS)->physics.geom);
    EXPECT_FLOAT_EQ(part(PART_PELVIS)->sceneNode->getPosition().Z, static_cast<float>(pp[2]));
}

} // namespace
