#pragma once
// The physics benchmark's reference: a room of boxes over a ground plane and a ragdoll model,
// built and stepped with bare ODE calls, the contact and burn rules copied by hand. It shows
// what the PhysicsSystem wrapper costs; a physics test checks that a throw through it ends
// bit-identical to the same throw through PhysicsSystem, so the copy cannot drift unnoticed.
#include "physics/PhysicsSystem.h"
#include "physics/RagdollModel.h"

#include <ode/ode.h>

#include <cstdint>
#include <vector>

namespace bare {

// A static room box; hot ones burn the parts that touch them (the game's hot stones). A rotated
// box is turned by its quaternion (x, y, z, w) as the game turns a room box; an unrotated one
// gets the identity from Euler angles, as the test room's boxes do.
struct Box {
    dReal x, y, z, sx, sy, sz;
    bool hot;
    bool rotated = false;
    dReal q[4] = {0, 0, 0, 1};
};

struct GeomTag {
    int kind;      // 0 ground, 1 box, 2 hot box, 3 ragdoll part
    int part = -1; // index into World::parts
};

struct Part {
    uint32_t id = 0; // the model record's id
    dBodyID body = nullptr;
    dGeomID geom = nullptr;
    std::vector<int> noCollide; // indices of parts it never touches
    float damageFactor = 0.001f, damage = 0, glow = 0;
    uint32_t lastHit = 0;
};

struct World {
    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID group = nullptr;
    std::vector<Part> parts;   // in the model's id order
    std::vector<GeomTag> tags; // stable storage for the geoms' data
    double clockMs = 0;
    uint32_t steps = 0; // since the build
};

// Builds the world at clock 0 in the order the game's reset uses: ground plane, the boxes in
// the given order, the bodies by id, hinges, two-axis joints; reseeds ODE's random generator.
// spawn (x, y, z; none: the origin) is added to every body position and joint anchor.
void build(World& w, const RagdollModel& model, const std::vector<Box>& boxes,
           const dReal* spawn = nullptr);

// The room boxes a loaded game registered with its physics, in id order, with their sizes,
// positions, rotations and burning as the game builds them; read once, before a bare throw.
std::vector<Box> roomBoxes(const PhysicsSystem& physics);
// One step when the clock is not ahead of elapsedMs, as PhysicsSystem::step; true when it stepped.
bool step(World& w, uint32_t elapsedMs);
// Destroys the ODE objects; build may follow again.
void destroy(World& w);

} // namespace bare
