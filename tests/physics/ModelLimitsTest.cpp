// Model values the simulation cannot step are refused by the reader; plausible models (a light
// hand, a figure in centimetres) and every value up to its bound build and throw cleanly; corners
// of several values at their bounds, which no single bound covers, end clean or in ODE's error
// handler with the game's message, never in an abort. Every throw runs in a child process
// (ChildThrow.h), since ODE ends the process it fails in. Where the bounds come from:
// ModelLimitsProbe.cpp.
#include "physics/RagdollModelLimits.h"
#include "support/TestRoom.h"
#include "support/ChildThrow.h"
#include "tools/content/Content3DModel.h"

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

// The throw's end, with what the child printed when it is not the expected one.
::testing::AssertionResult endsAs(const std::string& xml, int shovedPart, ThrowEnd expected)
{
    const ThrowOutcome o = throwInChild({xml, {}, shovedPart});
    if (o.end == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "shoving " << kPartNames[shovedPart] << " ended " << describe(o.end) << " (signal "
        << o.signal << ", step " << o.step << ", reach " << o.reach << "), not "
        << describe(expected) << ":\n"
        << o.output;
}

struct RefusedCase {
    const char* what;
    std::function<void(Defs&)> change;
    const char* message;
};

TEST(ModelLimits, RefusesValuesTheSimulationCannotStep)
{
    // The far values are those ODE ended the process on before its error handler was set.
    const RefusedCase cases[] = {
        {"body far out", [](Defs& d) { d.body("Head").x = 1e9; },
         "Position X 1e+09 out of range in Body Head (-10000 .. 10000)"},
        {"body just past the bound", [](Defs& d) { d.body("Pelvis").z = -10001; },
         "Position Z -10001 out of range in Body Pelvis (-10000 .. 10000)"},
        {"hinge anchor", [](Defs& d) { d.joint("LeftKnee").y = 10100; },
         "Position Y 10100 out of range in RevoluteJoint LeftKnee (-10000 .. 10000)"},
        {"two-axis anchor", [](Defs& d) { d.joint("LeftHip").x = -1e6; },
         "Position X -1e+06 out of range in SphericalJoint LeftHip (-10000 .. 10000)"},
        {"huge ball", [](Defs& d) { d.body("Head").a = 1e8; },
         "BallDiameter 1e+08 out of range in Body Head (0.001 .. 100)"},
        {"tiny ball", [](Defs& d) { d.body("Head").a = 1e-20; },
         "BallDiameter 1e-20 out of range in Body Head (0.001 .. 100)"},
        {"box edge too small", [](Defs& d) { d.body("Thorax").b = 9e-4; },
         "BoxDimensions Y 0.0009 out of range in Body Thorax (0.001 .. 100)"},
        {"box edge too large", [](Defs& d) { d.body("LeftFoot").c = 101; },
         "BoxDimensions Z 101 out of range in Body LeftFoot (0.001 .. 100)"},
        {"thin tube", [](Defs& d) { d.body("Neck").a = 9e-4; },
         "TubeDiameter 0.0009 out of range in Body Neck (0.001 .. 100)"},
        {"thick tube", [](Defs& d) { d.body("Neck").a = 101; },
         "TubeDiameter 101 out of range in Body Neck (0.001 .. 100)"},
        {"long tube", [](Defs& d) { d.body("LeftThigh").b = 10100; },
         "TubeLength 10100 out of range in Body LeftThigh (0 .. 10000)"},
        {"light part", [](Defs& d) { d.body("LeftHand").mass = 9e-4; },
         "Mass 0.0009 out of range in Body LeftHand (0.001 .. 1e+150)"},
        {"heavy part", [](Defs& d) { d.body("Pelvis").mass = 1.1e150; },
         "Mass 1.1e+150 out of range in Body Pelvis (0.001 .. 1e+150)"},
        {"a mass ODE cannot step", [](Defs& d) { d.body("Pelvis").mass = 1e160; },
         "Mass 1e+160 out of range in Body Pelvis (0.001 .. 1e+150)"},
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

// Models made in other units or with other proportions than ours: read, then a throw that
// shoves the thorax and one that shoves the left hand, both clean.
TEST(ModelLimits, PlausibleModelsBuildAndThrowCleanly)
{
    const std::string shipped = ragdollModelXml();
    Defs lightHand;
    lightHand.body("LeftHand").mass = 0.1;
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"test figure, a hand of 0.1", lightHand.xml()},
        {"shipped figure, a hand of 0.1", modelXmlWithBodyValue(shipped, "LeftHand", "Mass", 0.1)},
        // Centimetres: lengths x 100 and the same density (masses x 1e6), or masses kept.
        {"shipped figure in centimetres", scaledModelXml(shipped, 100, 1e6)},
        {"shipped figure in centimetres, masses kept", scaledModelXml(shipped, 100, 1)},
    };
    for (const auto& c : cases) {
        const ModelReadResult r = read(c.xml);
        std::unique_ptr<RagdollModel> owned(r.model);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        for (int part : {PART_THORAX, PART_LEFT_HAND})
            EXPECT_TRUE(endsAs(c.xml, part, ThrowEnd::Clean)) << c.what;
    }
}

struct LimitCase {
    const char* what;
    std::function<void(Defs&)> change;
    int shovedPart;
};

// The test figure with the change, accepted by the reader.
std::string acceptedXml(const LimitCase& c)
{
    Defs d;
    c.change(d);
    const ModelReadResult r = read(d.xml());
    std::unique_ptr<RagdollModel> owned(r.model);
    EXPECT_TRUE(r.ok) << c.what << ": " << r.message;
    return d.xml();
}

// One value at its bound, the rest of the test figure as it is.
TEST(ModelLimits, EachValueAtItsBoundThrowsCleanly)
{
    const LimitCase cases[] = {
        {"part far along x", [](Defs& d) { d.body("Head").x = kMaxCoordinate; }, PART_HEAD},
        {"part far below the floor", [](Defs& d) { d.body("Pelvis").y = -kMaxCoordinate; },
         PART_PELVIS},
        {"anchor far out", [](Defs& d) { d.joint("LeftKnee").y = kMaxCoordinate; }, PART_THORAX},
        {"figure far out", [](Defs& d) { moveAll(d, kMaxCoordinate - 1, 0, 0); }, PART_THORAX},
        {"figure far below the floor", [](Defs& d) { moveAll(d, 0, -kMaxCoordinate, 0); },
         PART_THORAX},
        {"largest ball", [](Defs& d) { d.body("Head").a = kMaxSize; }, PART_HEAD},
        {"smallest ball", [](Defs& d) { d.body("Head").a = kMinSize; }, PART_HEAD},
        {"thickest tube", [](Defs& d) { d.body("Neck").a = kMaxSize; }, PART_NECK},
        {"thinnest tube", [](Defs& d) { d.body("Neck").a = kMinSize; }, PART_NECK},
        {"longest tube", [](Defs& d) { d.body("LeftThigh").b = kMaxTubeLength; }, PART_LEFT_THIGH},
        {"largest box", [](Defs& d) { setSize(d.body("Thorax"), kMaxSize); }, PART_THORAX},
        {"smallest box", [](Defs& d) { setSize(d.body("Thorax"), kMinSize); }, PART_THORAX},
        {"lightest hand", [](Defs& d) { d.body("LeftHand").mass = kMinMass; }, PART_LEFT_HAND},
        {"heaviest hand", [](Defs& d) { d.body("LeftHand").mass = kMaxMass; }, PART_LEFT_HAND},
        {"heaviest pelvis", [](Defs& d) { d.body("Pelvis").mass = kMaxMass; }, PART_THORAX},
    };
    for (const LimitCase& c : cases)
        EXPECT_TRUE(endsAs(acceptedXml(c), c.shovedPart, ThrowEnd::Clean)) << c.what;
}

// Several values at their bounds at once. No single bound keeps these out; the ones ODE cannot
// step end in its error handler (the game's message and code 1), never in an abort, a fault or
// non-finite poses.
TEST(ModelLimits, CornersOfTheBoundsEndCleanOrInTheErrorHandler)
{
    const LimitCase cases[] = {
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
        {"every part at the largest size",
         [](Defs& d) {
             for (BodyDef& b : d.bodies)
                 setSize(b, kMaxSize);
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
    for (const LimitCase& c : cases) {
        const ThrowOutcome o = throwInChild({acceptedXml(c), {}, c.shovedPart});
        EXPECT_TRUE(o.end == ThrowEnd::Clean || o.end == ThrowEnd::PhysicsError)
            << c.what << ": " << describe(o.end) << " (signal " << o.signal << ")\n"
            << o.output;
        if (o.end == ThrowEnd::Clean)
            std::printf("[ measure  ] %s: clean, farthest part %.3g\n", c.what, o.reach);
        else
            std::printf("[ measure  ] %s: %s\n", c.what, describe(o.end));
    }
}

} // namespace

// The handler's end as the game sees it: tiny, light parts pass every bound one by one, yet ODE's
// solver gives up on the whole figure; the process ends with the message and code 1.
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
