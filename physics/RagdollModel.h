#pragma once
// The ragdoll as described by its model file ("data/cursor.dat", XML in the JuiceFile format,
// plain or scrambled): rigid bodies with shape, size, mass and pose, and joints with anchors
// and limits. The records are PlacedObjects whose ODE side is built at every reset from these
// stored values. Every file id gets bit 31 set, keeping model ids apart from the room
// objects' counter ids.
#include "common/DataFile.h"
#include "common/UserMessage.h"
#include "physics/PhysicsObject.h"

#include <map>
#include <set>
#include <string>

class RagdollBody : public PlacedObject {
public:
    explicit RagdollBody(PhysicsSystem* owner) : PlacedObject(owner, OBJ_RAGDOLL_BODY) {}
    ~RagdollBody() override { noCollideIds.clear(); }
    bool canMove() const override { return true; }

    // position: world units before the spawn offset; yaw/pitch/roll: degrees (file values).
    uint32_t fileId = 0;             // bit 31 set after loading; also the object id
    std::string fileName;            // also the object name
    uint32_t twin = 0;               // bit 31 set after loading; unused
    dReal boxSize[3] = {0, 0, 0};    // full edge lengths
    dReal tubeLength = 0;            // capsule length between the cap centres
    dReal tubeRadius = 0;            // file diameter, halved after loading
    dReal ballRadius = 0;            // file diameter, halved after loading
    uint8_t shape = 0;               // 1 box, 2 capsule, 3 sphere
    dReal mass = 0;                  // total mass
    float damageFactor = 0.001f;     // per part name
    float damage = 0;                // accumulated injury of this throw
    float glow = 0;                  // hit highlight, 0..~2, fades 0.02 per step
    uint32_t lastHitTime = 0;        // hit clock of the last counted hit, ms (0: none yet)
    int32_t partIndex = -1;          // index in the part table once built
    std::set<uint32_t> noCollideIds; // ids of parts it never collides with
};

enum RagdollShape : uint8_t { SHAPE_BOX = 1, SHAPE_CAPSULE = 2, SHAPE_SPHERE = 3 };

class RagdollJoint : public PlacedObject {
public:
    RagdollJoint(PhysicsSystem* owner, bool hasLength)
        : PlacedObject(owner, OBJ_RAGDOLL_JOINT), hasLength(hasLength)
    {
    }
    bool canMove() const override { return false; }

    // position: the anchor before the spawn offset; yaw/pitch/roll: axis orientation, degrees.
    uint32_t fileId = 0;
    std::string fileName;
    uint32_t twin = 0;
    uint32_t body1 = 0, body2 = 0; // file ids of the joined bodies (bit 31 set after loading)
    dReal gain = 0, maxForce = 0;  // stored, unused: joints are passive
    dReal loStop = 0, hiStop = 0;  // degrees
    uint8_t loStopEnabled = 0, hiStopEnabled = 0;
    dReal diameter = 0;
    dReal length = 0; // revolute joints only
    bool hasLength;
};

struct RagdollModel {
    RagdollModel() = default;
    RagdollModel(const RagdollModel&) = delete;
    RagdollModel& operator=(const RagdollModel&) = delete;
    ~RagdollModel(); // deletes the records

    // Stored only; the simulation uses its own constants. 0 when the file lacks the element.
    float gravity = 0, friction = 0, erp = 0, cfm = 0;
    float standardSpeed = 0, speedFactor = 0, poseDelay = 0, posePhase = 0;
    // Keyed by file id with bit 31 set; iteration visits ascending file ids.
    std::map<uint32_t, RagdollBody*> bodies;
    std::map<uint32_t, RagdollJoint*> revoluteJoints;
    std::map<uint32_t, RagdollJoint*> sphericalJoints;
};

// Outcome of reading a model. The reader never shows a box or ends the program: the game shows
// the error and ends with exit code 1, tools and tests print it.
struct ModelReadResult {
    RagdollModel* model = nullptr; // owned by the caller; null on error or without Model
    bool ok = false;               // false: caption and message say why
    std::string caption;
    std::string message;

    // The error as the player is told it (fatal); empty when ok.
    UserMessage error() const;
};

// A copy of every record's stored values for another physics system (owner may be null: a
// model kept as plain data). The caller owns it.
RagdollModel* copyRagdollModel(const RagdollModel& model, PhysicsSystem* owner);

// Parses a whole file image (plain or scrambled) with the game's reader and validates it.
ModelReadResult readRagdollModel(PhysicsSystem* owner, const ByteBuffer& fileBytes);
// Reads the file at path; file errors are reported like parse errors.
ModelReadResult readRagdollModelFile(PhysicsSystem* owner, const std::string& path);
