#pragma once
// The ragdoll: 21 named parts joined by hinges and two-axis joints. The part names fix the part
// table's order; damage factors and no-collide neighbours are assigned once per model; every
// reset rebuilds the ODE bodies, geoms and joints from the model at the spawn point. Per-part
// injury (damage, glow) lives on the RagdollBody records and is shown by tinting the part mesh.
#include "physics/RagdollModel.h"

#include <irrlicht.h>

struct PhysicsWorld;

constexpr int kPartCount = 21;

enum PartIndex {
    PART_HEAD,
    PART_NECK,
    PART_RIGHT_ARM,
    PART_LEFT_ARM,
    PART_THORAX,
    PART_RIGHT_FOREARM,
    PART_LEFT_FOREARM,
    PART_RIGHT_THIGH,
    PART_LEFT_THIGH,
    PART_RIGHT_CALF,
    PART_LEFT_CALF,
    PART_RIGHT_FOOT,
    PART_LEFT_FOOT,
    PART_ABDOMEN,
    PART_PELVIS,
    PART_LEFT_SHOULDER,
    PART_RIGHT_SHOULDER,
    PART_LEFT_LOW_CALF,
    PART_RIGHT_LOW_CALF,
    PART_LEFT_HAND,
    PART_RIGHT_HAND,
};

// "Head", "Neck", ... in part table order.
extern const char* const kPartNames[kPartCount];

// First body in ascending file id whose name equals name ignoring letter case, or null.
RagdollBody* findPart(const RagdollModel* model, const char* name);
// No-collide pairs and damage factors; once after loading. Needs every part name present.
void setupPartTables(RagdollModel* model);
// Sum of all parts' damage (ascending file id).
float totalDamage(const RagdollModel* model);
// The most damage the burn can give a part in a flight of this many physics steps (a hit at the
// top hit speed every kHitIntervalMs of the hit clock), and the most totalDamage can then reach
// (with a small margin for rounding). A replay's score is checked against it.
float maxFlightDamage(const RagdollBody* part, uint32_t steps);
float maxTotalDamage(const RagdollModel* model, uint32_t steps);
// Tints every part mesh by its glow (white .. red), unless tint is false, and fades the glow
// by 0.02.
void fadeGlow(RagdollModel* model, bool tint = true);

// Nearest part hit by the segment line (ties keep the lower file id). On a miss returns null
// and leaves the outputs untouched. distance is measured from line.start.
RagdollBody* pickPart(const RagdollModel* model, const irr::core::line3df& line,
                      irr::core::vector3df& hitPosition, irr::core::vector3df& hitNormal,
                      float& distance);

// The reset sequence: destroy the old ragdoll, rebuild the room boxes, reseed ODE's random
// generator, build the ragdoll at the spawn offset and copy its pose to the part nodes.
void rebuildPhysics(PhysicsWorld* world);
// Destroys the ragdoll's ODE joints, geoms and bodies and clears the parts' handles.
void destroyRagdoll(PhysicsWorld* world);

using Vec3 = irr::core::vector3d<dReal>;
// M*v with M = Ry(180 - c) * Rz(a) * Rx(b); angles (a, b, c) in degrees.
Vec3 rotateByAngles(const Vec3& v, const Vec3& anglesDeg);
