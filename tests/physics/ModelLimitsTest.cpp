// Model values the simulation cannot step are refused by the reader; values at the bounds build
// and throw cleanly (ODE's abort would end this process); values nobody reads are free.
#include "physics/RagdollModelLimits.h"
#include "support/TestRoom.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace model_limits;
using fixture::BodyDef;
using fixture::JointDef;

struct Defs {
    std::vector<BodyDef> bodies{std::begin(fixture::kBodies), std::end(fixture::kBodies)};
    std::vector<JointDef> joints{std::begin(fixture::kJoints), std::end(fixture::kJoints)};

    BodyDef& body(const char* name)
    {
        for (BodyDef& b : bodies)
            if (std::string(b.name) == name)
                return b;
        throw std::runtime_error(name);
    }
    JointDef& joint(const char* name)
    {
        for (JointDef& j : joints)
            if (std::string(j.name) == name)
                return j;
        throw std::runtime_error(name);
    }
    std::string xml() const { return fixture::modelXmlOf(bodies, joints); }
};

ModelReadResult read(const std::string& xml)
{
    return readRagdollModel(nullptr, ByteBuffer(xml.begin(), xml.end()));
}

// Every size field of a body (the shape picks which ones count).
void setSize(BodyDef& b, double size)
{
    b.a = b.c = size;
    b.b = b.shape == 2 ? std::min(size, kMaxTubeLength) : size;
}

void moveAll(Defs& d, double dx, double dy, double dz)
{
    for (BodyDef& b : d.bodies) {
        b.x += dx;
        b.y += dy;
        b.z += dz;
    }
    for (JointDef& j : d.joints) {
        j.x += dx;
        j.y += dy;
        j.z += dz;
    }
}

// +-bound per axis from the bits of i: the corners of the allowed cube.
double corner(int i, int axis)
{
    return ((i >> axis) & 1) ? kMaxCoordinate : -kMaxCoordinate;
}

struct RefusedCase {
    const char* what;
    std::function<void(Defs&)> change;
    const char* message;
};

TEST(ModelLimits, RefusesValuesTheSimulationCannotStep)
{
    const RefusedCase cases[] = {
        {"body far out", [](Defs& d) { d.body("Head").x = 1e9; },
         "Position X 1e+09 out of range in Body Head (-100 .. 100)"},
        {"body just past the bound", [](Defs& d) { d.body("Pelvis").z = -100.5; },
         "Position Z -100.5 out of range in Body Pelvis (-100 .. 100)"},
        {"hinge anchor", [](Defs& d) { d.joint("LeftKnee").y = 101; },
         "Position Y 101 out of range in RevoluteJoint LeftKnee (-100 .. 100)"},
        {"two-axis anchor", [](Defs& d) { d.joint("LeftHip").x = -1e6; },
         "Position X -1e+06 out of range in SphericalJoint LeftHip (-100 .. 100)"},
        {"huge ball", [](Defs& d) { d.body("Head").a = 1e8; },
         "BallDiameter 1e+08 out of range in Body Head (0.01 .. 10)"},
        {"tiny ball", [](Defs& d) { d.body("Head").a = 1e-20; },
         "BallDiameter 1e-20 out of range in Body Head (0.01 .. 10)"},
        {"box edge too small", [](Defs& d) { d.body("Thorax").b = 0.009; },
         "BoxDimensions Y 0.009 out of range in Body Thorax (0.01 .. 10)"},
        {"box edge too large", [](Defs& d) { d.body("LeftFoot").c = 10.5; },
         "BoxDimensions Z 10.5 out of range in Body LeftFoot (0.01 .. 10)"},
        {"thin tube", [](Defs& d) { d.body("Neck").a = 0.005; },
         "TubeDiameter 0.005 out of range in Body Neck (0.01 .. 10)"},
        {"thick tube", [](Defs& d) { d.body("Neck").a = 11; },
         "TubeDiameter 11 out of range in Body Neck (0.01 .. 10)"},
        {"long tube", [](Defs& d) { d.body("LeftThigh").b = 12; },
         "TubeLength 12 out of range in Body LeftThigh (0 .. 10)"},
        {"light part", [](Defs& d) { d.body("LeftHand").mass = 0.1; },
         "Mass 0.1 out of range in Body LeftHand (0.2 .. 1000)"},
        {"heavy part", [](Defs& d) { d.body("Pelvis").mass = 1e12; },
         "Mass 1e+12 out of range in Body Pelvis (0.2 .. 1000)"},
    };
    for (const RefusedCase& c : cases) {
        Defs d;
        c.change(d);
        const ModelReadResult r = read(d.xml());
        std::unique_ptr<RagdollModel> owned(r.model);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.model, nullptr) << c.what;
        EXPECT_EQ(r.caption, "XML Parser Error") << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
}

TEST(ModelLimits, UnusedFieldsTakeAnyFiniteNumber)
{
    const std::string joint = "<SphericalJoint><ID>300</ID><Name>Free</Name><Body1>1</Body1>"
                              "<Body2>2</Body2><Gain>1e300</Gain><MaxForce>-1e300</MaxForce>"
                              "<Diameter>1e300</Diameter><LoStopValue>-1e300</LoStopValue>"
                              "<HiStopValue>1e300</HiStopValue><Rotation><Y>1e300</Y></Rotation>"
                              "</SphericalJoint>";
    // A box's ball and tube fields are not read either.
    const std::string box = "<Body><ID>50</ID><Name>Crate</Name><Shape>1</Shape><Mass>1</Mass>"
                            "<BoxDimensions><X>1</X><Y>1</Y><Z>1</Z></BoxDimensions>"
                            "<BallDiameter>1e300</BallDiameter><TubeLength>-1e300</TubeLength>"
                            "</Body>";
    std::string xml = fixture::modelXml(box, joint);
    for (const char* scalar : {"Friction", "CFM", "SpeedFactor", "PoseDelay"})
        xml.replace(xml.find("<StandardSpeed>"), 0,
                    std::string("<") + scalar + ">-1e300</" + scalar + ">");
    xml.replace(xml.find("<Gravity>-9.8</Gravity>"), 23, "<Gravity>1e300</Gravity>");
    // The fixture's hinges carry no Length: give the first one a huge one.
    const std::string hingeLength = "<Length>1e300</Length></RevoluteJoint>";
    xml.replace(xml.find("</RevoluteJoint>"), 16, hingeLength);

    const ModelReadResult r = read(xml);
    std::unique_ptr<RagdollModel> m(r.model);
    ASSERT_TRUE(r.ok) << r.message;
    const RagdollJoint* free = m->sphericalJoints.at(0x80000000u | 300);
    EXPECT_EQ(free->gain, 1e300);
    EXPECT_EQ(free->maxForce, -1e300);
    EXPECT_EQ(free->diameter, 1e300);
    EXPECT_EQ(free->hiStop, 1e300);
    EXPECT_EQ(free->yaw, 1e300);
    EXPECT_EQ(m->revoluteJoints.begin()->second->length, 1e300);
    // Stored-only scalars are floats: they saturate.
    EXPECT_EQ(m->gravity, FLT_MAX);
    EXPECT_EQ(m->friction, -FLT_MAX);
    EXPECT_EQ(m->cfm, -FLT_MAX);
    // Non-finite numbers stay refused everywhere.
    const ModelReadResult inf = read(fixture::modelXml("",
                                                       "<SphericalJoint><Gain>inf</Gain>"
                                                       "</SphericalJoint>"));
    EXPECT_FALSE(inf.ok);
    EXPECT_EQ(inf.message, "Invalid number in Gain");
}

struct EdgeCase {
    const char* what;
    std::function<void(Defs&)> change;
    int shovedPart;
};

// Every part and anchor at the bounds, alone and in corners: a throw must step without an abort
// and without a single non-finite value.
TEST(ModelLimits, RagdollsAtTheBoundsBuildAndThrowCleanly)
{
    const EdgeCase cases[] = {
        {"every part at the smallest mass",
         [](Defs& d) {
             for (BodyDef& b : d.bodies)
                 b.mass = kMinMass;
         },
         PART_LEFT_HAND},
        {"every part at the largest mass",
         [](Defs& d) {
             for (BodyDef& b : d.bodies)
                 b.mass = kMaxMass;
         },
         PART_THORAX},
        {"smallest and largest masses alternate",
         [](Defs& d) {
             int i = 0;
             for (BodyDef& b : d.bodies)
                 b.mass = i++ % 2 ? kMinMass : kMaxMass;
         },
         PART_LEFT_HAND},
        {"every part at the smallest size",
         [](Defs& d) {
             for (BodyDef& b : d.bodies)
                 setSize(b, kMinSize);
         },
         PART_THORAX},
        {"smallest hand, lightest and heaviest",
         [](Defs& d) {
             setSize(d.body("LeftHand"), kMinSize);
             d.body("LeftHand").mass = kMinMass;
             setSize(d.body("RightHand"), kMinSize);
             d.body("RightHand").mass = kMaxMass;
         },
         PART_LEFT_HAND},
        {"largest and smallest parts, heavy and light",
         [](Defs& d) {
             int i = 0;
             for (BodyDef& b : d.bodies) {
                 setSize(b, i % 2 ? kMinSize : kMaxSize);
                 b.mass = i % 3 ? kMinMass : kMaxMass;
                 ++i;
             }
         },
         PART_LEFT_HAND},
        {"a light hand at the largest size",
         [](Defs& d) {
             setSize(d.body("LeftHand"), kMaxSize);
             d.body("LeftHand").mass = kMinMass;
         },
         PART_LEFT_HAND},
        {"figure at the upper corner",
         [](Defs& d) { moveAll(d, kMaxCoordinate - 1, kMaxCoordinate - 2, kMaxCoordinate - 1); },
         PART_THORAX},
        {"light figure at the lower corner, below the floor",
         [](Defs& d) {
             moveAll(d, -kMaxCoordinate + 1, -kMaxCoordinate, -kMaxCoordinate + 1);
             for (BodyDef& b : d.bodies)
                 b.mass = kMinMass;
         },
         PART_THORAX},
        {"parts and anchors scattered to the corners",
         [](Defs& d) {
             int i = 0;
             for (BodyDef& b : d.bodies) {
                 b.x = corner(i, 0), b.y = corner(i, 1), b.z = corner(i, 2);
                 b.mass = i++ % 2 ? kMinMass : kMaxMass;
             }
             for (JointDef& j : d.joints) {
                 j.x = -corner(i, 0), j.y = -corner(i, 1), j.z = -corner(i, 2);
                 ++i;
             }
         },
         PART_THORAX},
        {"huge rotations and stops",
         [](Defs& d) {
             for (BodyDef& b : d.bodies)
                 b.pitch = 1e300;
             for (JointDef& j : d.joints) {
                 j.yaw = -1e300;
                 j.lo = 1e300;
                 j.hi = -1e300;
             }
         },
         PART_THORAX},
    };
    for (const EdgeCase& c : cases) {
        Defs d;
        c.change(d);
        TestRoom room(nullptr, d.xml());
        ASSERT_TRUE(room.ok) << c.what << ": " << read(d.xml()).message;
        PhysicsSystem& physics = room.physics;
        physics.reset(0);
        RagdollBody* shoved = room.part(c.shovedPart);
        const dReal* p = dBodyGetPosition(shoved->physics.body);
        applyForceAt(&shoved->physics, 0, 0, 3000, p[0], p[1], p[2]);
        for (uint32_t step = 0; step < 600; ++step) {
            ASSERT_TRUE(physics.step(step * 17));
            for (RagdollBody* part : physics.world->partTable) {
                const dReal* values[] = {
                    dBodyGetPosition(part->physics.body), dBodyGetLinearVel(part->physics.body),
                    dBodyGetAngularVel(part->physics.body), dBodyGetQuaternion(part->physics.body)};
                for (const dReal* v : values)
                    for (int k = 0; k < (v == values[3] ? 4 : 3); ++k)
                        ASSERT_TRUE(std::isfinite(v[k]))
                            << c.what << ": step " << step << " part " << part->name;
            }
        }
    }
}

} // namespace

// Tiny, light parts pass every bound one by one, yet ODE's solver gives up on the whole figure:
// the game then ends with its message and code 1, never with ODE's abort.
TEST(ModelLimitsDeathTest, AnInternalPhysicsErrorEndsWithAMessageAndCode1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto throwTinyLightFigure = [] {
        setenv("DISPLAY", "", 1); // the message on stderr only, no box
        Defs d;
        for (BodyDef& b : d.bodies) {
            setSize(b, kMinSize);
            b.mass = kMinMass;
        }
        TestRoom room(nullptr, d.xml());
        if (!room.ok)
            std::exit(3);
        room.physics.reset(0);
        RagdollBody* shoved = room.part(PART_THORAX);
        const dReal* p = dBodyGetPosition(shoved->physics.body);
        applyForceAt(&shoved->physics, 0, 0, 3000, p[0], p[1], p[2]);
        for (uint32_t step = 0; step < 600; ++step)
            room.physics.step(step * 17);
        std::exit(0); // stepped cleanly: the figure is no example of the failure any more
    };
    EXPECT_EXIT(throwTinyLightFigure(), ::testing::ExitedWithCode(1),
                "Physics Error: The simulation cannot go on");
}
