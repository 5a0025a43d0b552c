#pragma once
// The rigid-body simulation's one public face: the layers above reach the ODE world only through
// this object and the functions below (physics/PhysicsWorld.h stays inside physics/). The game's
// is a member of GameApp; every other loaded game (the shove map loads one per worker thread),
// tool and test makes its own. Init once (ODE world, space and contact group, the ragdoll model),
// reset before every throw (gravity, room boxes, ragdoll at the spawn point, the world's random
// seed), step once per game tick while a throw flies, shutdown at exit. Each step advances the
// simulation by 0.034 s and the physics clock by 1000/60 ms. Also the pose hash the replays
// check, the queries the layers above read, the ray cast, force and orientation helpers of the
// shove, the handler of ODE's internal errors and the set-up of another stepping thread.
#include "common/StepRate.h"
#include "common/UserMessage.h"
#include "physics/PhysicsObject.h"

#include <irrlicht.h>

#include <string>
#include <vector>

struct PhysicsWorld;
struct RagdollModel;
class GroundPlane;
class RagdollBody;
class RoomObject;

class PhysicsSystem {
public:
    PhysicsSystem() = default;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;
    virtual ~PhysicsSystem();

    // Creates the world and loads the ragdoll model file. False when the file cannot be read or
    // holds a bad model (error then says why, as the player is told it, marked fatal), and when
    // the file has no model or the world cannot be allocated (error stays empty).
    bool init(UserMessage& error, const std::string& modelFile = "data/cursor.dat");
    // Same with a model read elsewhere (tests, tools, benchmarks); takes ownership.
    bool initWithModel(RagdollModel* model);
    // Clock = nowMs, gravity set, room boxes and ragdoll rebuilt, the throw's steps counted from 0.
    // Nothing of an earlier throw survives: the next throw runs as in a fresh world.
    void reset(uint32_t nowMs);
    // One step when the clock is not ahead of elapsedMs; true when it stepped.
    bool step(uint32_t elapsedMs);
    // Deletes the room boxes, the floor, the model and the world. Safe to call twice.
    void shutdown();
    // The plane y = 0 under the room, made once and never rebuilt by a reset (the physics owns
    // it); nothing without a world or when there is one already.
    void addFloor();

    // The throw's own clock of hits, ms: kHitIntervalMs at the reset, so that a part's first hit
    // of a throw always counts, then 1000/60 per step. It is made from the step count, never from
    // clockMs, so a throw burns the same whenever it starts.
    uint32_t hitClockMs() const;
    // FNV-1a 64 over the raw bits of every part's body position (x, y, z) and quaternion
    // (w, x, y, z) in part order, then every part's damage in part order. Two runs of a throw
    // agree bit for bit exactly when their hashes agree (practically). 0 without a ragdoll.
    uint64_t poseHash() const;

    double clockMs = 0;               // simulated time, ms on the play state's clock
    uint32_t throwSteps = 0;          // steps since the last reset
    dReal spawnOffset[3] = {0, 0, 0}; // added to every ragdoll position and anchor
    RagdollModel* model = nullptr;    // owned
    PhysicsWorld* world = nullptr;    // owned
    GroundPlane* floor = nullptr;     // owned; addFloor
    // The parts burnt in the last step, in the order the burns were counted (a part may burn
    // more than once a step). Those above turn them into sounds; the physics itself only
    // updates the parts' damage and glow.
    std::vector<RagdollBody*> burns;
    // Each step (and reset) copies the poses to the scene nodes and tints the part meshes by
    // their glow. A world nobody looks at (the shove map's) turns it off; the simulation is the
    // same either way, since nothing reads the nodes back.
    bool updateSceneNodes = true;
};

constexpr dReal kStepSize = 0.034;       // seconds per dWorldStep
constexpr uint32_t kHitIntervalMs = 500; // a part's hits count at most this often

// The scene node of the ragdoll part with this name (ignoring letter case), or null when there is
// no physics, no model or no such part. Lights of the lighting file attach here.
irr::scene::ISceneNode* ragdollPartNode(PhysicsSystem* physics, const std::string& partName);

// What the layers above read of the world (physics/PhysicsWorld.h stays inside physics/):
// The ragdoll part at index in part-name order (0 .. kPartCount - 1), or null before the first
// reset, without a world or for an index out of range.
RagdollBody* ragdollPart(const PhysicsSystem* physics, int index);
// Registers a room object the scene loader built: every reset rebuilds it, shutdown deletes it.
// Nothing happens without a world.
void addRoomObject(PhysicsSystem* physics, RoomObject* object);
// Makes the box def describes and registers it (the physics owns it); null without a world.
// Boxes made in the same order give the same simulation, whoever makes them.
PhysicsBox* addRoomBox(PhysicsSystem* physics, const RoomBoxDef& def);
// The registered room objects in id order.
std::vector<RoomObject*> roomObjects(const PhysicsSystem* physics);
// The widest distance between the two anchors of one of the ragdoll's joints: 0 for a figure
// whose joints hold exactly, growing as a joint is pulled apart. 0 without a world.
double widestJointGap(const PhysicsSystem* physics);
// A handle's body position or geom position (zero without one), its body's quaternion
// (w, x, y, z; identity without a body), whether its body is awake, and its geom's bounds
// (min x, max x, min y, max y, min z, max z; false without a geom).
irr::core::vector3d<dReal> bodyPosition(const PhysicsHandle* handle);
irr::core::vector3d<dReal> geomPosition(const PhysicsHandle* handle);
void bodyQuaternion(const PhysicsHandle* handle, dReal wxyz[4]);
bool bodyAwake(const PhysicsHandle* handle);
bool geomBounds(const PhysicsHandle* handle, dReal aabb[6]);

// Called when ODE reports an internal error from inside a step: the message is the one the player
// sees (fatal). ODE cannot be returned to, so the handler must end the process; when it returns,
// or none is installed (tools, tests), the message is printed and the process ends at once with
// exit code 1. Returns the previous handler.
using PhysicsFailureHandler = void (*)(const UserMessage& message);
PhysicsFailureHandler setPhysicsFailureHandler(PhysicsFailureHandler handler);

// Sets up ODE's data for the calling thread. A thread other than the one that ran init() calls
// it once before it touches a world; each world belongs to one thread at a time. False when ODE
// could not allocate the thread's data.
bool preparePhysicsThread();

// Copies the pose of an object's geom (or body) to its scene node, degrees for the rotation.
void copyPoseToNode(PlacedObject* object);

// Segment ray against one geom. On a hit fills position, normal and the distance from start.
// A geom of a world is tested with that world's own ray, so no geom is made or destroyed.
bool castRay(const irr::core::line3df& line, dGeomID target, irr::core::vector3df& position,
             irr::core::vector3df& normal, float& distance);
// Wakes the handle's body and adds force (world frame) at point (world); nothing without body.
void applyForceAt(PhysicsHandle* handle, dReal fx, dReal fy, dReal fz, dReal px, dReal py,
                  dReal pz);
// Euler angles (x, y, z) in radians of the geom's (else the body's) orientation.
irr::core::vector3d<dReal> orientationOf(PhysicsHandle* handle);
// Rotation read as Rz(ez) * Ry(ey) * Rx(ex), radians. ODE's (w, x, y, z) passed as (x, y, z, w).
irr::core::vector3d<dReal> quaternionToEuler(dReal x, dReal y, dReal z, dReal w);
