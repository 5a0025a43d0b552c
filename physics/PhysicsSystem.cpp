#include "physics/PhysicsSystem.h"

#include "physics/PhysicsWorld.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include "common/AtomicFile.h"
#include "common/UserMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

using namespace irr;

namespace {
constexpr dReal kGravityY = -1.4;
constexpr dReal kRadToDeg = 57.29578;

PhysicsFailureHandler gFailureHandler = nullptr; // ODE's error callback carries no context

// ODE ends the process with abort() on an internal error (a model whose values it cannot step,
// for one, even when every value passed the reader's bounds), and it cannot be returned to: the
// error is raised deep inside a step. The player gets a message and exit code 1 instead, as for
// any other model error, through the handler the application installed; without one the message
// is printed and the process ends at once. Nothing is being written that could be left half
// done.
void onOdeFailure(int errnum, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    UserMessage message = formatUserMessage(
        "Physics Error",
        "The simulation cannot go on (ODE error %d: %s).\nThe ragdoll model in data/cursor.dat "
        "may hold values it cannot handle.",
        errnum, text);
    message.fatal = true;
    if (gFailureHandler)
        gFailureHandler(message);
    printAndEndProcess(message);
}

// ODE's global state and this thread's collision data, once per process, whichever thread
// gets here first.
void ensureOdeInitialised()
{
    static const bool done = [] { // ODE's own state is process-wide
        dSetErrorHandler(&onOdeFailure);
        dSetDebugHandler(&onOdeFailure);
        dInitODE2(0);
        dAllocateODEDataForThread(dAllocateMaskAll);
        return true;
    }();
    (void)done;
}

// The world a geom belongs to, through the PhysicsObject every geom of a world carries as data.
PhysicsWorld* worldOf(dGeomID geom)
{
    const auto* object = static_cast<const PhysicsObject*>(dGeomGetData(geom));
    return object && object->owner ? object->owner->world : nullptr;
}
} // namespace

std::mutex& geomCreationLock()
{
    static std::mutex lock;
    return lock;
}

bool preparePhysicsThread()
{
    return dAllocateODEDataForThread(dAllocateMaskAll) != 0;
}

PhysicsSystem::~PhysicsSystem()
{
    shutdown();
}

PhysicsFailureHandler setPhysicsFailureHandler(PhysicsFailureHandler handler)
{
    const PhysicsFailureHandler previous = gFailureHandler;
    gFailureHandler = handler;
    return previous;
}

bool PhysicsSystem::init(UserMessage& error, const std::string& modelFile)
{
    error = UserMessage();
    if (world || model)
        return false;
    ensureOdeInitialised();
    // The world first: the model's records reach the space through this object.
    const ModelReadResult read = readRagdollModelFile(this, modelFile);
    if (!read.ok) {
        error = read.error();
        return false;
    }
    return initWithModel(read.model);
}

bool PhysicsSystem::initWithModel(RagdollModel* loaded)
{
    if (!loaded || world)
        return false;
    ensureOdeInitialised();
    world = new (std::nothrow) PhysicsWorld(this);
    if (!world) {
        delete loaded;
        return false;
    }
    world->odeWorld = dWorldCreate();
    // The world's steps run on a job list of its own, in the stepping thread: ODE's default list
    // is one per process and breaks when worlds step on different threads.
    world->threading = dThreadingAllocateSelfThreadedImplementation();
    if (world->threading)
        dWorldSetStepThreadingImplementation(world->odeWorld,
                                             dThreadingImplementationGetFunctions(world->threading),
                                             world->threading);
    world->space = dHashSpaceCreate(nullptr);
    world->contactGroup = dJointGroupCreate(0);
    {
        std::lock_guard<std::mutex> lock(geomCreationLock());
        world->pickRay = dCreateRay(nullptr, 1);
    }
    dWorldSetGravity(world->odeWorld, world->gravity[0], world->gravity[1], world->gravity[2]);
    dWorldSetERP(world->odeWorld, world->erp);
    dWorldSetCFM(world->odeWorld, world->cfm);
    dWorldSetAutoDisableFlag(world->odeWorld, 1);
    dWorldSetAutoDisableAverageSamplesCount(world->odeWorld, 1);
    model = loaded;
    setupPartTables(model);
    return true;
}

void PhysicsSystem::reset(uint32_t nowMs)
{
    if (!world)
        return;
    clockMs = static_cast<double>(nowMs);
    throwSteps = 0;
    burns.clear();
    world->gravity[0] = 0;
    world->gravity[1] = kGravityY;
    world->gravity[2] = 0;
    dWorldSetGravity(world->odeWorld, world->gravity[0], world->gravity[1], world->gravity[2]);
    std::lock_guard<std::mutex> lock(geomCreationLock());
    rebuildPhysics(world);
}

bool PhysicsSystem::step(uint32_t elapsedMs)
{
    if (!world || clockMs > static_cast<double>(elapsedMs))
        return false;
    burns.clear();
    fadeGlow(model, updateSceneNodes);
    dSpaceCollide(world->space, world, &physicsNearCallback);
    dWorldStep(world->odeWorld, kStepSize);
    dJointGroupEmpty(world->contactGroup);
    if (updateSceneNodes) {
        for (auto& entry : world->sceneObjects)
            if (entry.second->sceneNode)
                copyPoseToNode(entry.second);
        for (RagdollBody* part : world->partTable)
            if (part && part->sceneNode)
                copyPoseToNode(part);
    }
    clockMs += kStepMs;
    ++throwSteps;
    return true;
}

void PhysicsSystem::addFloor()
{
    if (!world || floor)
        return;
    std::lock_guard<std::mutex> lock(geomCreationLock());
    floor = createGroundPlane(this);
}

uint32_t PhysicsSystem::hitClockMs() const
{
    return kHitIntervalMs + static_cast<uint32_t>(throwSteps * kStepMs);
}

uint64_t PhysicsSystem::poseHash() const
{
    if (!world || !model)
        return 0;
    uint64_t hash = kFnv1aOffset;
    for (const RagdollBody* part : world->partTable) {
        if (!part || !part->physics.body)
            continue;
        hash = fnv1a64(dBodyGetPosition(part->physics.body), 3 * sizeof(dReal), hash);
        hash = fnv1a64(dBodyGetQuaternion(part->physics.body), 4 * sizeof(dReal), hash);
    }
    for (const RagdollBody* part : world->partTable)
        if (part)
            hash = fnv1a64(&part->damage, sizeof part->damage, hash);
    return hash;
}

void PhysicsSystem::shutdown()
{
    std::lock_guard<std::mutex> lock(geomCreationLock());
    if (world) {
        for (auto& entry : world->sceneObjects) {
            entry.second->destroyPhysics();
            delete entry.second;
        }
        world->sceneObjects.clear();
        delete floor; // its geom leaves the space with it
        floor = nullptr;
        // The ragdoll's ODE objects go first so that deleting the records destroys nothing twice.
        destroyRagdoll(world);
    }
    delete model;
    model = nullptr;
    if (world) {
        dJointGroupDestroy(world->contactGroup);
        if (world->pickRay)
            dGeomDestroy(world->pickRay);
        dSpaceDestroy(world->space);
        dWorldDestroy(world->odeWorld);
        if (world->threading)
            dThreadingFreeImplementation(world->threading);
        delete world;
        world = nullptr;
    }
}

void copyPoseToNode(PlacedObject* object)
{
    PhysicsHandle* h = object->handle();
    if (!object->sceneNode || !h->geom)
        return;
    const dReal* p = dGeomGetPosition(h->geom);
    const core::vector3d<dReal> e = orientationOf(h) * kRadToDeg;
    object->sceneNode->setPosition(
        core::vector3df(static_cast<f32>(p[0]), static_cast<f32>(p[1]), static_cast<f32>(p[2])));
    object->sceneNode->setRotation(
        core::vector3df(static_cast<f32>(e.X), static_cast<f32>(e.Y), static_cast<f32>(e.Z)));
}

bool castRay(const core::line3df& line, dGeomID target, core::vector3df& position,
             core::vector3df& normal, float& distance)
{
    if (!target)
        return false;
    const core::vector3d<dReal> start(line.start.X, line.start.Y, line.start.Z);
    core::vector3d<dReal> dir = core::vector3d<dReal>(line.end.X, line.end.Y, line.end.Z) - start;
    const dReal length = dir.getLength();
    if (dir.getLengthSQ() > 0)
        dir /= length;
    // The world's ray, set anew, gives the same contact as a new ray: the set writes its
    // length, its start and its direction (the rotation's third column; the rest stays identity).
    PhysicsWorld* world = worldOf(target);
    const bool ownRay = !world || !world->pickRay;
    dGeomID ray = nullptr;
    if (ownRay) {
        std::lock_guard<std::mutex> lock(geomCreationLock());
        ray = dCreateRay(nullptr, length);
    } else {
        ray = world->pickRay;
        dGeomRaySetLength(ray, length);
    }
    dGeomRaySet(ray, start.X, start.Y, start.Z, dir.X, dir.Y, dir.Z);
    dContactGeom contact;
    const int n = dCollide(ray, target, 1, &contact, sizeof(dContactGeom));
    if (ownRay) {
        std::lock_guard<std::mutex> lock(geomCreationLock());
        dGeomDestroy(ray);
    }
    if (n <= 0)
        return false;
    position.set(static_cast<f32>(contact.pos[0]), static_cast<f32>(contact.pos[1]),
                 static_cast<f32>(contact.pos[2]));
    normal.set(static_cast<f32>(contact.normal[0]), static_cast<f32>(contact.normal[1]),
               static_cast<f32>(contact.normal[2]));
    distance = static_cast<float>(contact.depth);
    return true;
}

void applyForceAt(PhysicsHandle* handle, dReal fx, dReal fy, dReal fz, dReal px, dReal py, dReal pz)
{
    if (!handle || !handle->body)
        return;
    dBodyEnable(handle->body);
    dBodyAddForceAtPos(handle->body, fx, fy, fz, px, py, pz);
}

core::vector3d<dReal> orientationOf(PhysicsHandle* handle)
{
    dQuaternion q = {1, 0, 0, 0};
    if (handle->geom)
        dGeomGetQuaternion(handle->geom, q);
    else if (handle->body) {
        const dReal* b = dBodyGetQuaternion(handle->body);
        std::copy(b, b + 4, q);
    }
    return quaternionToEuler(q[1], q[2], q[3], q[0]);
}

core::vector3d<dReal> quaternionToEuler(dReal x, dReal y, dReal z, dReal w)
{
    const dReal ww = w * w, xx = x * x, yy = y * y, zz = z * z;
    const dReal ez = std::atan2(2 * (x * y + w * z), ww + xx - yy - zz);
    const dReal ex = std::atan2(2 * (x * w + z * y), ww + zz - xx - yy);
    const dReal s = std::clamp<dReal>(-2 * (z * x - y * w), -1, 1);
    return {ex, std::asin(s), ez};
}
