#include "tools/content/Content3DModel.h"

#include "tools/content/ContentXml.h"

#include <cstdio>
#include <cstring>

namespace {
// Sides: the figure's right is at -X.
constexpr double R = -1, L = 1;

// Masses follow human proportions (trunk about half, a leg a sixth, the hands a little heavier
// than life so that a shove or a stone's kick does not fling them off their wrists), in units
// where the whole figure weighs about 760: the shove of 3000 for one step then moves the figure
// at a stumble, and the stones' upward kicks make a part hop rather than fly.
// One row per part and per joint: kept out of the formatter.
// clang-format off
const std::vector<PartDef> kParts = {
    //  name            shape               centre (x, y, z)            box (x, y, z)          r      tube   mass
    {"Head", PartShape::Sphere, {0, 1.70, 0}, {0, 0, 0}, 0.11, 0, 50.0, "Head"},
    {"Neck", PartShape::Capsule, {0, 1.53, 0}, {0, 0, 0}, 0.05, 0.04, 10.0, "Neck"},
    {"RightArm", PartShape::Capsule, {R * 0.25, 1.27, 0}, {0, 0, 0}, 0.045, 0.21, 22.0, "LeftArm"},
    {"LeftArm", PartShape::Capsule, {L * 0.25, 1.27, 0}, {0, 0, 0}, 0.045, 0.21, 22.0, "RightArm"},
    {"Thorax", PartShape::Box, {0, 1.33, 0}, {0.34, 0.22, 0.30}, 0, 0, 160.0, "Thorax"},
    {"RightForearm", PartShape::Capsule, {R * 0.25, 1.01, 0}, {0, 0, 0}, 0.04, 0.18, 16.0, "LeftForearm"},
    {"LeftForearm", PartShape::Capsule, {L * 0.25, 1.01, 0}, {0, 0, 0}, 0.04, 0.18, 16.0, "RightForearm"},
    {"RightThigh", PartShape::Capsule, {R * 0.10, 0.705, 0}, {0, 0, 0}, 0.07, 0.29, 70.0, "LeftThigh"},
    {"LeftThigh", PartShape::Capsule, {L * 0.10, 0.705, 0}, {0, 0, 0}, 0.07, 0.29, 70.0, "RightThigh"},
    {"RightCalf", PartShape::Capsule, {R * 0.10, 0.395, 0}, {0, 0, 0}, 0.055, 0.14, 22.0, "LeftCalf"},
    {"LeftCalf", PartShape::Capsule, {L * 0.10, 0.395, 0}, {0, 0, 0}, 0.055, 0.14, 22.0, "RightCalf"},
    {"RightFoot", PartShape::Box, {R * 0.10, 0.035, -0.05}, {0.10, 0.26, 0.07}, 0, 0, 15.0, "LeftFoot"},
    {"LeftFoot", PartShape::Box, {L * 0.10, 0.035, -0.05}, {0.10, 0.26, 0.07}, 0, 0, 15.0, "RightFoot"},
    {"Abdomen", PartShape::Box, {0, 1.10, 0}, {0.28, 0.18, 0.16}, 0, 0, 80.0, "Abdomen"},
    {"Pelvis", PartShape::Box, {0, 0.93, 0}, {0.32, 0.20, 0.18}, 0, 0, 100.0, "Pelvis"},
    {"LeftShoulder", PartShape::Box, {L * 0.21, 1.42, 0}, {0.12, 0.12, 0.10}, 0, 0, 15.0, "RightShoulder"},
    {"RightShoulder", PartShape::Box, {R * 0.21, 1.42, 0}, {0.12, 0.12, 0.10}, 0, 0, 15.0, "LeftShoulder"},
    {"LeftLowCalf", PartShape::Capsule, {L * 0.10, 0.18, 0}, {0, 0, 0}, 0.05, 0.12, 12.0, "RightLowCalf"},
    {"RightLowCalf", PartShape::Capsule, {R * 0.10, 0.18, 0}, {0, 0, 0}, 0.05, 0.12, 12.0, "LeftLowCalf"},
    {"LeftHand", PartShape::Box, {L * 0.25, 0.80, 0}, {0.035, 0.09, 0.17}, 0, 0, 10.0, "RightHand"},
    {"RightHand", PartShape::Box, {R * 0.25, 0.80, 0}, {0.035, 0.09, 0.17}, 0, 0, 10.0, "LeftHand"},
};

// Hinge angles: the rotation of body1 relative to body2 about the axis. With the X axis a
// positive angle swings a hanging child forwards (-Z); knees bend the other way.
const std::vector<JointDef> kJoints = {
    {"Nod", "Neck", "Head", {0, 1.60, 0}, false, JointAxis::X, -40, 25},
    {"Waist", "Pelvis", "Abdomen", {0, 1.02, 0}, false, JointAxis::X, -45, 15},
    {"Spine", "Abdomen", "Thorax", {0, 1.18, 0}, false, JointAxis::Z, -25, 25},
    {"LeftCollar", "Thorax", "LeftShoulder", {L * 0.15, 1.42, 0}, false, JointAxis::Z, -15, 15},
    {"RightCollar", "Thorax", "RightShoulder", {R * 0.15, 1.42, 0}, false, JointAxis::Z, -15, 15},
    {"LeftElbow", "LeftArm", "LeftForearm", {L * 0.25, 1.13, 0}, false, JointAxis::X, -2, 145},
    {"RightElbow", "RightArm", "RightForearm", {R * 0.25, 1.13, 0}, false, JointAxis::X, -2, 145},
    {"LeftWrist", "LeftForearm", "LeftHand", {L * 0.25, 0.89, 0}, false, JointAxis::X, -50, 50},
    {"RightWrist", "RightForearm", "RightHand", {R * 0.25, 0.89, 0}, false, JointAxis::X, -50, 50},
    {"LeftKnee", "LeftThigh", "LeftCalf", {L * 0.10, 0.50, 0}, false, JointAxis::X, -140, 2},
    {"RightKnee", "RightThigh", "RightCalf", {R * 0.10, 0.50, 0}, false, JointAxis::X, -140, 2},
    {"LeftShin", "LeftCalf", "LeftLowCalf", {L * 0.10, 0.28, 0}, false, JointAxis::Y, -10, 10},
    {"RightShin", "RightCalf", "RightLowCalf", {R * 0.10, 0.28, 0}, false, JointAxis::Y, -10, 10},
    {"LeftAnkle", "LeftLowCalf", "LeftFoot", {L * 0.10, 0.08, 0}, false, JointAxis::X, -30, 30},
    {"RightAnkle", "RightLowCalf", "RightFoot", {R * 0.10, 0.08, 0}, false, JointAxis::X, -30, 30},
    {"Neck", "Thorax", "Neck", {0, 1.47, 0}, true, JointAxis::X, 0, 0},
    {"LeftShoulderBall", "LeftShoulder", "LeftArm", {L * 0.25, 1.40, 0}, true, JointAxis::X, 0, 0},
    {"RightShoulderBall", "RightShoulder", "RightArm", {R * 0.25, 1.40, 0}, true, JointAxis::X, 0, 0},
    {"LeftHip", "Pelvis", "LeftThigh", {L * 0.10, 0.90, 0}, true, JointAxis::X, 0, 0},
    {"RightHip", "Pelvis", "RightThigh", {R * 0.10, 0.90, 0}, true, JointAxis::X, 0, 0},
};
// clang-format on

int partId(const char* name)
{
    for (size_t i = 0; i < kParts.size(); ++i)
        if (std::strcmp(kParts[i].name, name) == 0)
            return static_cast<int>(i) + 1;
    return 0;
}

// File rotation (yaw, pitch, roll) whose hinge axis is the given world axis:
// X: yaw 90 gives (-1, 0, 0); Y: pitch 180 gives (0, -1, 0); Z: roll 90 gives (0, 0, -1).
void axisAngles(JointAxis axis, double& yaw, double& pitch, double& roll)
{
    yaw = pitch = roll = 0;
    switch (axis) {
    case JointAxis::X: yaw = 90; break;
    case JointAxis::Y: pitch = 180; break;
    case JointAxis::Z: roll = 90; break;
    }
}

// Builds the model document one element at a time: open and close nest, the others add leaves.
class XmlOut {
public:
    explicit XmlOut(TiXmlNode* root) : at_(root) {}
    void open(const char* tag) { at_ = addXmlElement(at_, tag); }
    void close(const char*) { at_ = at_->Parent(); }
    void value(const char* tag, double v)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6g", v);
        text(tag, buf);
    }
    void value(const char* tag, int v) { text(tag, std::to_string(v)); }
    void text(const char* tag, const std::string& v) { addXmlText(at_, tag, v); }
    void vec(const char* tag, const char* a, const char* b, const char* c, const double* v)
    {
        open(tag);
        value(a, v[0]);
        value(b, v[1]);
        value(c, v[2]);
        close(tag);
    }

private:
    TiXmlNode* at_;
};
} // namespace

const std::vector<PartDef>& ragdollParts()
{
    return kParts;
}
const std::vector<JointDef>& ragdollJoints()
{
    return kJoints;
}

const PartDef* findPartDef(const std::string& name)
{
    for (const PartDef& p : kParts)
        if (name == p.name)
            return &p;
    return nullptr;
}

std::string ragdollModelXml()
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* file = addXmlElement(&document, "JuiceFile");
    file->SetAttribute("FileVersion", 1);
    TiXmlElement* model = addXmlElement(file, "Model");
    model->SetAttribute("FileVersion", 1);
    XmlOut x(model);
    x.open("DynamicsConstants");
    x.value("Gravity", -1.4);
    x.value("Friction", 500.0);
    x.value("ERP", 0.9);
    x.value("CFM", 0.001);
    x.close("DynamicsConstants");
    x.value("StandardSpeed", 1.0);
    x.value("SpeedFactor", 1.0);
    x.value("PoseDelay", 0.0);
    x.value("PosePhase", 0.0);

    x.open("Bodies");
    for (const PartDef& p : kParts) {
        x.open("Body");
        x.value("ID", partId(p.name));
        x.text("Name", p.name);
        x.value("Twin", partId(p.twin));
        x.vec("Position", "X", "Y", "Z", p.centre);
        const double rotation[3] = {0, kBodyPitch, 0};
        x.vec("Rotation", "Y", "P", "R", rotation);
        x.vec("BoxDimensions", "X", "Y", "Z", p.box);
        x.value("TubeLength", p.tubeLength);
        x.value("TubeDiameter", p.shape == PartShape::Capsule ? 2 * p.radius : 0.0);
        x.value("BallDiameter", p.shape == PartShape::Sphere ? 2 * p.radius : 0.0);
        x.value("Shape", static_cast<int>(p.shape));
        x.value("Mass", p.mass);
        x.close("Body");
    }
    x.close("Bodies");

    for (int spherical = 0; spherical < 2; ++spherical) {
        x.open(spherical ? "SphericalJoints" : "RevoluteJoints");
        int id = spherical ? 201 : 101;
        for (const JointDef& j : kJoints) {
            if (j.spherical != (spherical != 0))
                continue;
            const char* tag = spherical ? "SphericalJoint" : "RevoluteJoint";
            x.open(tag);
            x.value("ID", id);
            x.text("Name", j.name);
            x.value("Twin", id++);
            x.vec("Position", "X", "Y", "Z", j.anchor);
            double rotation[3];
            axisAngles(j.axis, rotation[0], rotation[1], rotation[2]);
            if (j.spherical)
                rotation[0] = rotation[1] = rotation[2] = 0;
            x.vec("Rotation", "Y", "P", "R", rotation);
            x.value("Body1", partId(j.body1));
            x.value("Body2", partId(j.body2));
            x.value("Gain", 0.0);
            x.value("MaxForce", 0.0);
            x.value("LoStopValue", j.loStop);
            x.value("HiStopValue", j.hiStop);
            x.value("LoStopFlag", j.spherical ? 0 : 1);
            x.value("HiStopFlag", j.spherical ? 0 : 1);
            x.value("Diameter", 0.05);
            if (!spherical)
                x.value("Length", 0.1);
            x.close(tag);
        }
        x.close(spherical ? "SphericalJoints" : "RevoluteJoints");
    }
    return printXml(document);
}
