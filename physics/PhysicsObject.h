#pragma once
// Everything with a physics representation is a PhysicsObject: the room boxes and the ground
// plane built by the scene loader, and the ragdoll's body and joint records read from the model
// file. A PhysicsHandle ties an object to its ODE body and geom. Room objects (PhysicsBox,
// GroundPlane) keep their definition (size, transform, dynamic flag) so that every reset can
// destroy and rebuild their ODE side and put a box the ragdoll pushed back where it was.
// All lengths are world units (y up), all angles given to ODE are radians.
#include <ode/ode.h>

#include <cstdint>
#include <string>

namespace irr {
namespace scene {
class ISceneNode;
}
} // namespace irr

class PhysicsSystem;
class PhysicsObject;

// Type codes; the collision callback tells boxes and ragdoll parts apart by them.
enum ObjectType : uint32_t {
    OBJ_GROUND_PLANE = 1,
    OBJ_BOX = 2,
    OBJ_RAGDOLL_BODY = 3,
    OBJ_RAGDOLL_JOINT = 4,
};

// The ODE side of one object. owner leads to the world and space the body and geom live in.
struct PhysicsHandle {
    PhysicsSystem* owner = nullptr;
    PhysicsObject* object = nullptr; // back pointer to the owning object
    dBodyID body = nullptr;          // dynamic body, or null when static / not built
    dGeomID geom = nullptr;          // collision geom, or null when not built
};

class PhysicsObject {
public:
    PhysicsObject(PhysicsSystem* owner, ObjectType type) : owner(owner), type(type) {}
    PhysicsObject(const PhysicsObject&) = delete;
    PhysicsObject& operator=(const PhysicsObject&) = delete;
    virtual ~PhysicsObject() = default;
    virtual bool canMove() const = 0;

    PhysicsSystem* owner;
    ObjectType type;
    uint32_t id = 0;
    std::string name;                            // empty = none
    irr::scene::ISceneNode* sceneNode = nullptr; // the node that shows it, set by its creator
};

// An object with a place in the world and an ODE handle.
class PlacedObject : public PhysicsObject {
public:
    PlacedObject(PhysicsSystem* owner, ObjectType type);
    // Destroys the handle's body and geom, if any.
    ~PlacedObject() override;

    virtual PhysicsHandle* handle() { return &physics; }
    // Re-applies the stored rotation (quaternion or Euler) and position to the geom / body.
    virtual void applyTransform();

    // Stores the position (world units) and moves the geom when there is one.
    void setPosition(dReal x, dReal y, dReal z);
    // Rotates the geom (or else the body). The caller stores quaternion/useQuaternion itself.
    void setRotationQuaternion(dReal w, dReal x, dReal y, dReal z);
    // Radians; applied as dRFromEulerAngles(-pitch, roll, yaw).
    void setRotationEuler(dReal yaw, dReal pitch, dReal roll);

    PhysicsHandle physics;              // the handle, created with the object
    dReal position[3] = {0, 0, 0};      // world units (ragdoll records: before spawn offset)
    dReal yaw = 0, pitch = 0, roll = 0; // radians (ragdoll records: degrees from the file)
    dReal quaternion[4] = {0, 0, 0, 1}; // x, y, z, w
    bool useQuaternion = false;
};

// Common half of the room objects, which are rebuilt from their definition at every reset.
class RoomObject : public PlacedObject {
public:
    using PlacedObject::PlacedObject;
    virtual void setDynamic(bool on) = 0;
    // Destroys body and geom; the definition stays.
    virtual void destroyPhysics();
    // Recreates geom, transform and (when physicsEnabled) the body from the definition.
    virtual void rebuild() = 0;

    bool physicsEnabled = false; // the object has a dynamic body
};

class PhysicsBox : public RoomObject {
public:
    explicit PhysicsBox(PhysicsSystem* owner);
    bool canMove() const override { return true; }
    void applyTransform() override;
    void setDynamic(bool on) override;
    void rebuild() override;
    void setSize(dReal x, dReal y, dReal z);

    dReal size[3] = {0, 0, 0}; // full edge lengths, world units
};

// The plane a*x + b*y + c*z = d; never dynamic.
class GroundPlane : public RoomObject {
public:
    explicit GroundPlane(PhysicsSystem* owner);
    bool canMove() const override { return false; }
    void applyTransform() override {}
    void setDynamic(bool on) override;
    void rebuild() override;
    void setParams(dReal a, dReal b, dReal c, dReal d);

    dReal params[4] = {0, 1, 0, 0};
};

// A room box as the scene places it, in plain numbers: full edge lengths (world units), its
// centre, its rotation as a unit quaternion (x, y, z, w), the name the contact rules read ("kivi":
// the hot stones) and whether it moves. A reset builds the box again from these values.
struct RoomBoxDef {
    std::string name;
    dReal size[3] = {0, 0, 0};
    dReal position[3] = {0, 0, 0};
    dReal quaternion[4] = {0, 0, 0, 1};
    bool dynamic = false;
};

// The rotation of a scene node's Euler angles (degrees, the engine's order) as a unit quaternion
// (x, y, z, w), the engine's formula computed in double precision with the deterministic sine
// and cosine, so a rotated room box stands the same way on every platform.
void quaternionFromNodeRotation(dReal xDeg, dReal yDeg, dReal zDeg, dReal q[4]);

// A static box with a new id and default name; with an owner it gets its geom at once.
PhysicsBox* createBox(PhysicsSystem* owner, dReal sizeX, dReal sizeY, dReal sizeZ);
// The plane y = 0 with a new id; not registered with the world, so resets leave it alone.
GroundPlane* createGroundPlane(PhysicsSystem* owner);

// Handle-level operations. Each reports whether a geom / body now exists.
bool createBoxGeom(PhysicsHandle* handle, dReal x, dReal y, dReal z);
bool createPlaneGeom(PhysicsHandle* handle, dReal a, dReal b, dReal c, dReal d);
// Needs a geom; the body takes the geom's pose and (for boxes) a density-5 box mass.
bool createDynamicBody(PhysicsHandle* handle);
