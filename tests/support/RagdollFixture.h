#pragma once
// A small hand-made ragdoll model for tests and benchmarks: a 1.76-unit figure standing on
// y = 0 and facing +z, with all 21 parts (boxes, capsules standing upright through pitch 90,
// spheres), six hinges (elbows, knees, ankles) and fourteen two-axis joints. Also the test
// room: a ground plane, a stove box and the hot stones ("kivi") on top of it in front of the
// figure, so that a shove towards +z throws it onto the stones.
#include <cstdio>
#include <string>

namespace fixture {

struct BodyDef {
    int id;
    const char* name;
    int shape;      // 1 box, 2 capsule, 3 sphere
    double x, y, z; // centre
    double pitch;   // degrees; 90 stands a capsule upright
    double a, b, c; // box: edge lengths; capsule: diameter, length; sphere: diameter
    double mass;
};

// Ids deliberately out of part-table order.
constexpr BodyDef kBodies[] = {
    {1, "Pelvis", 1, 0, 1.0, 0, 0, 0.34, 0.16, 0.2, 10},
    {2, "Abdomen", 1, 0, 1.16, 0, 0, 0.3, 0.16, 0.18, 8},
    {3, "Thorax", 1, 0, 1.36, 0, 0, 0.36, 0.24, 0.22, 14},
    {4, "Neck", 2, 0, 1.53, 0, 90, 0.1, 0.04, 0, 1.5},
    {5, "Head", 3, 0, 1.66, 0, 0, 0.2, 0, 0, 5},
    {6, "LeftShoulder", 1, 0.23, 1.44, 0, 0, 0.1, 0.1, 0.12, 1.5},
    {7, "RightShoulder", 1, -0.23, 1.44, 0, 0, 0.1, 0.1, 0.12, 1.5},
    {8, "LeftArm", 2, 0.32, 1.28, 0, 90, 0.09, 0.2, 0, 2},
    {9, "RightArm", 2, -0.32, 1.28, 0, 90, 0.09, 0.2, 0, 2},
    {10, "LeftForearm", 2, 0.32, 1.0, 0, 90, 0.08, 0.2, 0, 1.5},
    {11, "RightForearm", 2, -0.32, 1.0, 0, 90, 0.08, 0.2, 0, 1.5},
    {12, "LeftHand", 3, 0.32, 0.8, 0, 0, 0.1, 0, 0, 0.5},
    {13, "RightHand", 3, -0.32, 0.8, 0, 0, 0.1, 0, 0, 0.5},
    {14, "LeftThigh", 2, 0.1, 0.72, 0, 90, 0.14, 0.26, 0, 7},
    {15, "RightThigh", 2, -0.1, 0.72, 0, 90, 0.14, 0.26, 0, 7},
    {16, "LeftCalf", 2, 0.1, 0.41, 0, 90, 0.11, 0.11, 0, 2.5},
    {17, "RightCalf", 2, -0.1, 0.41, 0, 90, 0.11, 0.11, 0, 2.5},
    {18, "LeftLowCalf", 2, 0.1, 0.19, 0, 90, 0.1, 0.12, 0, 2},
    {19, "RightLowCalf", 2, -0.1, 0.19, 0, 90, 0.1, 0.12, 0, 2},
    {20, "LeftFoot", 1, 0.1, 0.04, 0.05, 0, 0.1, 0.08, 0.24, 1},
    {21, "RightFoot", 1, -0.1, 0.04, 0.05, 0, 0.1, 0.08, 0.24, 1},
};

struct JointDef {
    int id;
    const char* name;
    bool hinge;
    int body1, body2;
    double x, y, z; // anchor
    double yaw;     // degrees; 90 turns a hinge axis sideways
    double lo, hi;  // degrees, hinges only
};

constexpr JointDef kJoints[] = {
    {101, "LeftElbow", true, 8, 10, 0.32, 1.14, 0, 90, -130, 5},
    {102, "RightElbow", true, 9, 11, -0.32, 1.14, 0, 90, -130, 5},
    {103, "LeftKnee", true, 14, 16, 0.1, 0.52, 0, 90, -5, 110},
    {104, "RightKnee", true, 15, 17, -0.1, 0.52, 0, 90, -5, 110},
    {105, "LeftAnkle", true, 18, 20, 0.1, 0.08, 0, 90, -30, 30},
    {106, "RightAnkle", true, 19, 21, -0.1, 0.08, 0, 90, -30, 30},
    {201, "HeadNeck", false, 5, 4, 0, 1.58, 0, 0, 0, 0},
    {202, "NeckThorax", false, 4, 3, 0, 1.48, 0, 0, 0, 0},
    {203, "ThoraxAbdomen", false, 3, 2, 0, 1.24, 0, 0, 0, 0},
    {204, "AbdomenPelvis", false, 2, 1, 0, 1.08, 0, 0, 0, 0},
    {205, "LeftHip", false, 1, 14, 0.1, 0.9, 0, 0, 0, 0},
    {206, "RightHip", false, 1, 15, -0.1, 0.9, 0, 0, 0, 0},
    {207, "LeftCollar", false, 3, 6, 0.18, 1.44, 0, 0, 0, 0},
    {208, "RightCollar", false, 3, 7, -0.18, 1.44, 0, 0, 0, 0},
    {209, "LeftShoulderJoint", false, 6, 8, 0.3, 1.44, 0, 0, 0, 0},
    {210, "RightShoulderJoint", false, 7, 9, -0.3, 1.44, 0, 0, 0, 0},
    {211, "LeftWrist", false, 10, 12, 0.32, 0.86, 0, 0, 0, 0},
    {212, "RightWrist", false, 11, 13, -0.32, 0.86, 0, 0, 0, 0},
    {213, "LeftMidCalf", false, 16, 18, 0.1, 0.3, 0, 0, 0, 0},
    {214, "RightMidCalf", false, 17, 19, -0.1, 0.3, 0, 0, 0, 0},
};

inline std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

inline std::string bodyXml(const BodyDef& b)
{
    std::string s = "   <Body>\n    <ID>" + std::to_string(b.id) + "</ID>\n    <Name>" + b.name +
        "</Name>\n    <Position><X>" + num(b.x) + "</X><Y>" + num(b.y) + "</Y><Z>" + num(b.z) +
        "</Z></Position>\n    <Rotation><Y>0</Y><P>" + num(b.pitch) +
        "</P><R>0</R></Rotation>\n    <Shape>" + std::to_string(b.shape) + "</Shape>\n";
    if (b.shape == 1)
        s += "    <BoxDimensions><X>" + num(b.a) + "</X><Y>" + num(b.b) + "</Y><Z>" + num(b.c) +
            "</Z></BoxDimensions>\n";
    else if (b.shape == 2)
        s += "    <TubeDiameter>" + num(b.a) + "</TubeDiameter><TubeLength>" + num(b.b) +
            "</TubeLength>\n";
    else
        s += "    <BallDiameter>" + num(b.a) + "</BallDiameter>\n";
    return s + "    <Mass>" + num(b.mass) + "</Mass>\n   </Body>\n";
}

inline std::string jointXml(const JointDef& j)
{
    const char* tag = j.hinge ? "RevoluteJoint" : "SphericalJoint";
    std::string s = std::string("   <") + tag + ">\n    <ID>" + std::to_string(j.id) +
        "</ID>\n    <Name>" + j.name + "</Name>\n    <Body1>" + std::to_string(j.body1) +
        "</Body1><Body2>" + std::to_string(j.body2) + "</Body2>\n    <Position><X>" + num(j.x) +
        "</X><Y>" + num(j.y) + "</Y><Z>" + num(j.z) + "</Z></Position>\n    <Rotation><Y>" +
        num(j.yaw) + "</Y><P>0</P><R>0</R></Rotation>\n";
    if (j.hinge)
        s += "    <LoStopValue>" + num(j.lo) + "</LoStopValue><HiStopValue>" + num(j.hi) +
            "</HiStopValue>\n    <LoStopFlag>1</LoStopFlag><HiStopFlag>1</HiStopFlag>\n";
    return s + "   </" + tag + ">\n";
}

// The document of the given bodies and joints; extraBodies / extraJoints are spliced in
// before the closing tags.
template <typename Bodies, typename Joints>
std::string modelXmlOf(const Bodies& bodies, const Joints& joints,
                       const std::string& extraBodies = "", const std::string& extraJoints = "")
{
    std::string s = "<?xml version=\"1.0\"?>\n<JuiceFile FileVersion=\"1\">\n"
                    " <Model FileVersion=\"1\">\n  <DynamicsConstants><Gravity>-9.8</Gravity>"
                    "<ERP>0.2</ERP></DynamicsConstants>\n  <StandardSpeed>1.5</StandardSpeed>\n"
                    "  <Bodies>\n";
    for (const BodyDef& b : bodies)
        s += bodyXml(b);
    s += extraBodies + "  </Bodies>\n  <RevoluteJoints>\n";
    for (const JointDef& j : joints)
        if (j.hinge)
            s += jointXml(j);
    s += "  </RevoluteJoints>\n  <SphericalJoints>\n";
    for (const JointDef& j : joints)
        if (!j.hinge)
            s += jointXml(j);
    return s + extraJoints + "  </SphericalJoints>\n </Model>\n</JuiceFile>\n";
}

// The fixture model's document.
inline std::string modelXml(const std::string& extraBodies = "",
                            const std::string& extraJoints = "")
{
    return modelXmlOf(kBodies, kJoints, extraBodies, extraJoints);
}

// The test room's boxes: centre and full edge lengths.
struct RoomBox {
    const char* node;
    double x, y, z, sx, sy, sz;
};
constexpr RoomBox kStove = {"kiuas", 0, 0.3, 0.75, 0.6, 0.6, 0.6};
constexpr RoomBox kStones = {"kivi", 0, 0.7, 0.75, 0.5, 0.2, 0.5};

} // namespace fixture
