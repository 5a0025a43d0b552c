// What the layers above read of the simulation without reaching into the ODE world: the parts,
// the room objects and where a handle's body or geom is.
#include "physics/PhysicsSystem.h"

#include "physics/PhysicsWorld.h"
#include "physics/Ragdoll.h"

#include <algorithm>
#include <cmath>

RagdollBody* ragdollPart(const PhysicsSystem* physics, int index)
{
    // Entries inside the range may still be null before the first reset.
    if (!physics || !physics->world || index < 0 || index >= kPartCount)
        return nullptr;
    return physics->world->partTable[index];
}

void addRoomObject(PhysicsSystem* physics, RoomObject* object)
{
    if (physics && physics->world && object)
        physics->world->sceneObjects[object->id] = object;
}

PhysicsBox* addRoomBox(PhysicsSystem* physics, const RoomBoxDef& def)
{
    if (!physics || !physics->world)
        return nullptr;
    // The lock is held across the whole build, because geom creation is shared with other threads'
    // worlds.
    std::lock_guard<std::mutex> lock(geomCreationLock());
    PhysicsBox* box = createBox(physics, def.size[0], def.size[1], def.size[2]);
    // Overwrites the default numeric name; the contact rules read this name.
    box->name = def.name;
    box->setPosition(def.position[0], def.position[1], def.position[2]);
    // Copied in x, y, z, w order. useQuaternion makes each rebuild's applyTransform reuse this
    // rotation instead of the Euler angles.
    std::copy(def.quaternion, def.quaternion + 4, box->quaternion);
    box->useQuaternion = true;
    // The stored order is reordered here so that w is passed first.
    box->setRotationQuaternion(box->quaternion[3], box->quaternion[0], box->quaternion[1],
                               box->quaternion[2]);
    // The body is created after the pose is set, so it starts at the def's pose.
    if (def.dynamic)
        box->setDynamic(true);
    // The box is registered only once it is fully built.
    addRoomObject(physics, box);
    return box;
}

std::vector<RoomObject*> roomObjects(const PhysicsSystem* physics)
{
    std::vector<RoomObject*> objects;
    if (physics && physics->world)
        for (const auto& entry : physics->world->sceneObjects)
            objects.push_back(entry.second);
    return objects;
}

double widestJointGap(const PhysicsSystem* physics)
{
    double widest = 0;
    if (!physics || !physics->world)
        return widest;
    for (dJointID j : physics->world->joints) {
        dVector3 a, b;
        switch (dJointGetType(j)) {
        case dJointTypeHinge:
            dJointGetHingeAnchor(j, a);
            dJointGetHingeAnchor2(j, b);
            break;
        case dJointTypeUniversal:
            dJointGetUniversalAnchor(j, a);
            dJointGetUniversalAnchor2(j, b);
            break;
        case dJointTypeBall:
            dJointGetBallAnchor(j, a);
            dJointGetBallAnchor2(j, b);
            break;
        // Joint types other than hinge, universal and ball are left out of the maximum.
        default: continue;
        }
        // Anchors (0, 1, 0) and (0, 1.3, 0.4) are 0.5 apart.
        const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        widest = std::max(widest, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return widest;
}

irr::core::vector3d<dReal> bodyPosition(const PhysicsHandle* handle)
{
    if (!handle || !handle->body)
        return {0, 0, 0};
    const dReal* p = dBodyGetPosition(handle->body);
    return {p[0], p[1], p[2]};
}

irr::core::vector3d<dReal> geomPosition(const PhysicsHandle* handle)
{
    if (!handle || !handle->geom)
        return {0, 0, 0};
    const dReal* p = dGeomGetPosition(handle->geom);
    return {p[0], p[1], p[2]};
}

void bodyQuaternion(const PhysicsHandle* handle, dReal wxyz[4])
{
    if (!handle || !handle->body) {
        // Identity rotation, with w first.
        wxyz[0] = 1;
        wxyz[1] = wxyz[2] = wxyz[3] = 0;
        return;
    }
    const dReal* q = dBodyGetQuaternion(handle->body);
    for (int i = 0; i < 4; ++i)
        wxyz[i] = q[i];
}

bool bodyAwake(const PhysicsHandle* handle)
{
    // A body put to sleep by auto-disable reports false.
    return handle && handle->body && dBodyIsEnabled(handle->body);
}

bool geomBounds(const PhysicsHandle* handle, dReal aabb[6])
{
    if (!handle || !handle->geom)
        return false;
    // ODE writes the bounds as min x, max x, min y, max y, min z, max z.
    dGeomGetAABB(handle->geom, aabb);
    return true;
}
