#pragma once
// The world a throw flies in, as plain data: the figure's model, the room's boxes (with the
// names the contact rules read), the spawn point, the stove's point that every shove aims at,
// where the scene places the play camera, the identity of the game data and the room's bounds.
// It is made once from the loaded scene (the game's own loading, or loadThrowWorld for the tools)
// and never changes after; copies share the model, which nobody writes. Any number of physics
// systems can be built from it, on any thread, and every one of them flies a throw exactly as
// the game's own does: the same boxes made in the same order, the same floor, the same figure.
#include "physics/PhysicsObject.h"

#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PhysicsSystem;
struct RagdollModel;

// The play camera as the scene places it (the markers "camera_pos" and "camera_target"), with
// the game's lens: what a click at a pixel picks in a window of a given size.
struct ThrowView {
    irr::core::vector3df position{0, 3, -6};
    irr::core::vector3df target{0, 0.5f, 0};
    float fieldOfView = irr::core::PI / 2.5f; // vertical, radians (the engine's default)
    float nearValue = 0.1f, farValue = 25.0f; // world units
};

struct ThrowWorld {
    std::shared_ptr<const RagdollModel> model; // the figure as read; no ODE side, no owner
    std::vector<RoomBoxDef> boxes;             // in the order the scene gives them
    dReal spawn[3] = {0, 0, 0};                // PhysicsSystem::spawnOffset
    bool hasStove = false;                     // without a stove no shove pushes
    irr::core::vector3df stove;                // the node "kiuas": every shove aims here
    ThrowView view;
    uint64_t dataHash = 0; // identity of the game data (dataIdentity)
    // Where a replay's shoves may land and its figure must stay: the boxes' bounds, grown by the
    // room's largest extent on every side (measureRoom).
    irr::core::aabbox3df room{0, 0, 0, 0, 0, 0};
};

// Sets up physics (not yet initialised) for throws in world: the model copied, the room boxes
// made in order, the floor, the spawn point, and a first reset; and the calling thread's
// floating-point precision as the game's (common/FpuPrecision.h: another thread that steps the
// physics sets it itself). False when the world has no model or the physics world cannot be made.
bool buildThrowPhysics(const ThrowWorld& world, PhysicsSystem& physics);

// The room's bounds from the boxes built in physics (see ThrowWorld::room).
irr::core::aabbox3df measureRoom(const PhysicsSystem& physics);

// Whether every part of the figure is inside room, in finite numbers.
bool figureInRoom(const PhysicsSystem& physics, const irr::core::aabbox3df& room);

// The score of the figure's damage now: its total damage x 1000.
constexpr double kScoreScale = 1000.0;
double throwScore(const PhysicsSystem& physics);
