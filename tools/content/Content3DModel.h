#pragma once
// The ragdoll's design: 21 named parts with shape, size, mass and standing pose, and the 20
// joints between them, written as the game's model file (JuiceFile XML).
//
// World frame: y up, the figure stands with its soles at height 0 and faces -Z (towards the
// default camera); its right side is at -X. Every body is turned by pitch -90 degrees, so its
// local frame is X = world X, Y = world -Z (the figure's front), Z = world Y (up): capsule geoms,
// which lie along local Z, stand upright, and every visual mesh is modelled with Z up and the
// front at +Y.
#include <string>
#include <vector>

enum class PartShape { Box = 1, Capsule = 2, Sphere = 3 };

struct PartDef {
    const char* name;
    PartShape shape;
    double centre[3];  // world position of the body centre (before the spawn offset)
    double box[3];     // boxes: full edge lengths along local X, Y, Z
    double radius;     // capsules and spheres
    double tubeLength; // capsules: distance between the cap centres (along local Z)
    double mass;
    const char* twin; // the mirrored part, or the part itself on the centre line
};

enum class JointAxis { X, Y, Z }; // hinge axis in world terms (file angles chosen to match)

struct JointDef {
    const char* name;
    const char* body1;     // parent (closer to the pelvis)
    const char* body2;     // child
    double anchor[3];      // world
    bool spherical;        // two-axis joint with fixed axes and no stops in the game
    JointAxis axis;        // hinges only
    double loStop, hiStop; // degrees, hinge angle = rotation of body1 relative to body2
};

// Pitch of every body in the model file (degrees); see the frame above.
constexpr double kBodyPitch = -90.0;

const std::vector<PartDef>& ragdollParts();   // in the game's part table order
const std::vector<JointDef>& ragdollJoints(); // hinges first, then the two-axis joints
const PartDef* findPartDef(const std::string& name);

// The model document (plain XML text).
std::string ragdollModelXml();
