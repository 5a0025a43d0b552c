#pragma once
// The ODE world of a throw: world, one hash space and the contact group of a step, plus the
// registries of the ragdoll's ODE objects (for destruction and for the collision callback) and
// the room boxes the scene loader registered. Owned by the PhysicsSystem.
#include "physics/PhysicsObject.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class RagdollBody;

constexpr int kMaxContactsPerPair = 10;

struct PhysicsWorld {
    explicit PhysicsWorld(PhysicsSystem* owner) : owner(owner) {}
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    PhysicsSystem* owner;         // clock, spawn offset and model are read through it
    dReal gravity[3] = {0, 0, 0}; // world units / s^2; (0, -1.4, 0) after every reset
    dReal cfm = 0.001;            // global CFM
    dReal erp = 0.9;              // global ERP
    dWorldID odeWorld = nullptr;
    dSpaceID space = nullptr;                       // hash space holding every geom
    dJointGroupID contactGroup = nullptr;           // contact joints of one step
    dThreadingImplementationID threading = nullptr; // this world's own (self-threaded) job list
    dGeomID pickRay = nullptr; // the ray castRay aims at this world's geoms, in no space

    std::map<uint32_t, RoomObject*> sceneObjects; // room boxes by id; deleted at shutdown
    std::map<dGeomID, uint32_t> partIdByGeom;     // every ragdoll geom -> part id
    std::map<uint32_t, dBodyID> bodyByPartId;     // part id -> body, for attaching joints
    std::vector<dJointID> joints;
    std::set<dGeomID> geoms;
    std::vector<dBodyID> bodies;
    RagdollBody* partTable[21] = {}; // the parts in part-name order
    uint32_t randomSeed = 0;         // seed of this world's next random draw
};

// The next two numbers in [0, 1] of ODE's generator (dRand, dRandReal), computed here from the
// world's own seed: ODE keeps one seed per process, which worlds stepped on different threads
// would share. The same numbers as ODE's, bit for bit.
void drawRandomPair(PhysicsWorld* world, dReal& first, dReal& second);

// Held while geoms are created or destroyed by a world's reset, set-up and shutdown. ODE hands
// the pose block of a destroyed geom to the next geom created, on whatever thread, through one
// process-wide slot. The slot is swapped with atomic instructions (safe), but race checkers
// such as helgrind do not see them as an ordering and report every later use of the block; the
// lock gives them the edge. It is taken once per reset, never while a world steps.
std::mutex& geomCreationLock();
// The collision callback given to dSpaceCollide; data is the PhysicsWorld.
void physicsNearCallback(void* data, dGeomID o1, dGeomID o2);
// Surface of one contact: on the ground plane no bounce and friction 1000, elsewhere friction
// 500 and a bounce of 0.1 above 8 units/s.
void setContactSurface(dContact& contact);
