/*
 * Builds and keeps the ODE side of room objects. createBox and createGroundPlane allocate an
 * object, give it a fresh id and a default name, and make its geom through the handle-level
 * functions. Those functions put the geom into the owner's world space and store the object as the
 * geom's data. PlacedObject keeps a position and a rotation so that applyTransform can push them
 * onto a geom again after it is recreated. rebuild recreates the geom from the stored size or
 * plane parameters, reapplies the transform and, for a box, its dynamic body.
 */
#include "physics/PhysicsObject.h"

#include "physics/PhysicsSystem.h"
#include "physics/PhysicsWorld.h"

#include "common/DetMath.h"

#include <atomic>
#include <cmath>

namespace {
// Process-wide id counter of the room objects; the default name is the id in decimal. Atomic,
// as games may load on several threads.
std::atomic<uint32_t> gNextObjectId{1};

void assignNewId(PhysicsObject* object)
{
    // Ids start at 1 and rise by one per object across every PhysicsSystem; id 7 gets the name
    // "7".
    object->id = gNextObjectId++;
    object->name = std::to_string(object->id);
}

dSpaceID spaceOf(const PhysicsHandle* handle)
{
    // Without an owner or a world the space is null, so the geom is created outside any space.
    return handle->owner && handle->owner->world ? handle->owner->world->space : nullptr;
}

void applyRotation(PhysicsHandle* handle, const dMatrix3 R)
{
    // The geom is preferred because, once it is attached to a body, rotating the geom rotates that
    // body too.
    if (handle->geom)
        dGeomSetRotation(handle->geom, R);
    else if (handle->body)
        dBodySetRotation(handle->body, R);
}
} // namespace

PlacedObject::PlacedObject(PhysicsSystem* owner, ObjectType type) : PhysicsObject(owner, type)
{
    // spaceOf and createDynamicBody reach the world through this owner pointer.
    physics.owner = owner;
    physics.object = this;
}

namespace {
// Destroys the handle's ODE body and geom, if any, and clears it.
void destroyHandle(PhysicsHandle& handle)
{
    if (handle.body)
        dBodyDestroy(handle.body);
    if (handle.geom)
        dGeomDestroy(handle.geom);
    handle.body = nullptr;
    handle.geom = nullptr;
}
} // namespace

PlacedObject::~PlacedObject()
{
    destroyHandle(physics);
}

void PlacedObject::setPosition(dReal x, dReal y, dReal z)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    if (physics.geom)
        dGeomSetPosition(physics.geom, x, y, z);
}

void PlacedObject::setRotationQuaternion(dReal w, dReal x, dReal y, dReal z)
{
    const dQuaternion q = {w, x, y, z};
    dMatrix3 R;
    dQtoR(q, R);
    applyRotation(&physics, R);
}

void PlacedObject::setRotationEuler(dReal yawRad, dReal pitchRad, dReal rollRad)
{
    dMatrix3 R;
    // Yaw, pitch and roll map onto ODE's three angles as (-pitch, roll, yaw).
    dRFromEulerAngles(R, -pitchRad, rollRad, yawRad);
    applyRotation(&physics, R);
}

void PlacedObject::applyTransform()
{
    // quaternion is stored as x, y, z, w, so index 3 (w) goes first.
    if (useQuaternion)
        setRotationQuaternion(quaternion[3], quaternion[0], quaternion[1], quaternion[2]);
    else
        setRotationEuler(yaw, pitch, roll);
    // Only a geom receives the position; a body attached to it follows.
    if (physics.geom)
        dGeomSetPosition(physics.geom, position[0], position[1], position[2]);
}

void RoomObject::destroyPhysics()
{
    destroyHandle(physics);
}

// --- PhysicsBox ---

PhysicsBox::PhysicsBox(PhysicsSystem* owner) : RoomObject(owner, OBJ_BOX) {}

void PhysicsBox::applyTransform()
{
    PlacedObject::applyTransform();
    // The class check keeps box lengths from being written to a geom of another class.
    if (physics.geom && dGeomGetClass(physics.geom) == dBoxClass)
        dGeomBoxSetLengths(physics.geom, size[0], size[1], size[2]);
}

void PhysicsBox::setDynamic(bool on)
{
    if (on) {
        // physicsEnabled becomes on at the end even when createDynamicBody returns false for lack
        // of a geom or a world.
        if (!physics.body)
            createDynamicBody(&physics);
    } else if (physics.body) {
        dBodyDestroy(physics.body);
        physics.body = nullptr;
        // Detaching leaves the geom as a static geom at the body's last pose.
        if (physics.geom)
            dGeomSetBody(physics.geom, nullptr);
    }
    physicsEnabled = on;
}

void PhysicsBox::rebuild()
{
    // The geom comes first because createDynamicBody needs it and copies its pose. The transform
    // comes next, so the body starts at the defined pose, not where it was pushed.
    createBoxGeom(&physics, size[0], size[1], size[2]);
    applyTransform();
    setDynamic(physicsEnabled);
}

void PhysicsBox::setSize(dReal x, dReal y, dReal z)
{
    size[0] = x;
    size[1] = y;
    size[2] = z;
    if (physics.geom && dGeomGetClass(physics.geom) == dBoxClass)
        dGeomBoxSetLengths(physics.geom, x, y, z);
}

// --- GroundPlane ---

GroundPlane::GroundPlane(PhysicsSystem* owner) : RoomObject(owner, OBJ_GROUND_PLANE) {}

void GroundPlane::setDynamic(bool)
{
    // The argument is ignored; a plane never gets a body.
    physicsEnabled = false;
}

void GroundPlane::rebuild()
{
    createPlaneGeom(&physics, params[0], params[1], params[2], params[3]);
    // GroundPlane's applyTransform is empty, so the plane is placed by its parameters alone.
    applyTransform();
}

void GroundPlane::setParams(dReal a, dReal b, dReal c, dReal d)
{
    params[0] = a;
    params[1] = b;
    params[2] = c;
    params[3] = d;
    if (physics.geom && dGeomGetClass(physics.geom) == dPlaneClass)
        dGeomPlaneSetParams(physics.geom, a, b, c, d);
}

void quaternionFromNodeRotation(dReal xDeg, dReal yDeg, dReal zDeg, dReal q[4])
{
    // Degrees to radians, halved for the quaternion. For xDeg = 90 and the other angles 0: sr = cr
    // ≈ 0.7071, which gives q = (0.7071, 0, 0, 0.7071).
    const dReal half = 0.5 * 0.017453292519943295;
    const dReal sr = detSin(xDeg * half), cr = detCos(xDeg * half);
    const dReal sp = detSin(yDeg * half), cp = detCos(yDeg * half);
    const dReal sy = detSin(zDeg * half), cy = detCos(zDeg * half);
    q[0] = sr * cp * cy - cr * sp * sy;
    q[1] = cr * sp * cy + sr * cp * sy;
    q[2] = cr * cp * sy - sr * sp * cy;
    q[3] = cr * cp * cy + sr * sp * sy;
    const dReal n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // A result whose squared length is exactly 1 is left as it is.
    if (n != 1 && n > 0) {
        const dReal scale = 1 / std::sqrt(n);
        for (int i = 0; i < 4; ++i)
            q[i] *= scale;
    }
}

// --- creation ---

PhysicsBox* createBox(PhysicsSystem* owner, dReal sizeX, dReal sizeY, dReal sizeZ)
{
    PhysicsBox* box = new PhysicsBox(owner);
    assignNewId(box);
    box->size[0] = sizeX;
    box->size[1] = sizeY;
    box->size[2] = sizeZ;
    // Without an owner the box only stores its size and has no geom.
    if (owner) {
        createBoxGeom(&box->physics, sizeX, sizeY, sizeZ);
        box->applyTransform();
        // No body exists yet, so this only clears physicsEnabled.
        box->setDynamic(false);
    }
    return box;
}

GroundPlane* createGroundPlane(PhysicsSystem* owner)
{
    GroundPlane* plane = new GroundPlane(owner);
    assignNewId(plane);
    createPlaneGeom(&plane->physics, 0, 1, 0, 0);
    plane->applyTransform();
    return plane;
}

// --- handle level ---

bool createBoxGeom(PhysicsHandle* handle, dReal x, dReal y, dReal z)
{
    // The replacing geom is not attached to any body the handle already has.
    if (handle->geom)
        dGeomDestroy(handle->geom);
    handle->geom = dCreateBox(spaceOf(handle), x, y, z);
    // The object as geom data is how worldOf and the collision code find the object and its world.
    dGeomSetData(handle->geom, handle->object);
    return handle->geom != nullptr;
}

bool createPlaneGeom(PhysicsHandle* handle, dReal a, dReal b, dReal c, dReal d)
{
    if (handle->geom)
        dGeomDestroy(handle->geom);
    handle->geom = dCreatePlane(spaceOf(handle), a, b, c, d);
    dGeomSetData(handle->geom, handle->object);
    return handle->geom != nullptr;
}

bool createDynamicBody(PhysicsHandle* handle)
{
    // A body needs an existing geom and a world to be created in.
    if (!handle->geom || !handle->owner || !handle->owner->world)
        return false;
    handle->body = dBodyCreate(handle->owner->world->odeWorld);
    dBodySetData(handle->body, handle->object);
    if (dGeomGetClass(handle->geom) == dBoxClass) {
        dVector3 lengths;
        dGeomBoxGetLengths(handle->geom, lengths);
        dMass m;
        // Mass is density 5 times volume: a 1 × 1 × 1 box weighs 5. Other geom classes keep the
        // body's default mass.
        dMassSetBox(&m, 5, lengths[0], lengths[1], lengths[2]);
        dBodySetMass(handle->body, &m);
    }
    const dReal* p = dGeomGetPosition(handle->geom);
    dBodySetPosition(handle->body, p[0], p[1], p[2]);
    dBodySetRotation(handle->body, dGeomGetRotation(handle->geom));
    // Attaching comes last, after the body has taken the geom's pose, so nothing jumps.
    dGeomSetBody(handle->geom, handle->body);
    return true;
}
