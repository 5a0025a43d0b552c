// A model's records copied for another physics system: every stored value, none of the ODE side
// (the copy's reset builds its own bodies, geoms and joints) and no scene node.
#include "physics/RagdollModel.h"

#include <algorithm>

namespace {
// Copies only the stored placement of the shared base; the ODE handles and the scene node keep the
// new record's initial values.
void copyPlaced(const PlacedObject& from, PlacedObject& to)
{
    to.id = from.id;
    to.name = from.name;
    std::copy(from.position, from.position + 3, to.position);
    to.yaw = from.yaw;
    to.pitch = from.pitch;
    to.roll = from.roll;
    std::copy(from.quaternion, from.quaternion + 4, to.quaternion);
    to.useQuaternion = from.useQuaternion;
}

RagdollBody* copyBody(const RagdollBody& from, PhysicsSystem* owner)
{
    // Each new record is owned by the copy's map and is deleted with it; owner may be null.
    auto* to = new RagdollBody(owner);
    copyPlaced(from, *to);
    to->fileId = from.fileId;
    to->fileName = from.fileName;
    to->twin = from.twin;
    std::copy(from.boxSize, from.boxSize + 3, to->boxSize);
    to->tubeLength = from.tubeLength;
    to->tubeRadius = from.tubeRadius;
    to->ballRadius = from.ballRadius;
    to->shape = from.shape;
    to->mass = from.mass;
    to->damageFactor = from.damageFactor;
    // This throw's injury state is copied as well; it is not reset.
    to->damage = from.damage;
    to->glow = from.glow;
    to->lastHitTime = from.lastHitTime;
    to->partIndex = from.partIndex;
    // The no-collide ids and the damage factor come along, so the copy needs no second
    // setupPartTables.
    to->noCollideIds = from.noCollideIds;
    return to;
}

RagdollJoint* copyJoint(const RagdollJoint& from, PhysicsSystem* owner)
{
    // The revolute/spherical flag is given at construction, then every stored value is copied.
    auto* to = new RagdollJoint(owner, from.hasLength);
    copyPlaced(from, *to);
    to->fileId = from.fileId;
    to->fileName = from.fileName;
    to->twin = from.twin;
    to->body1 = from.body1;
    to->body2 = from.body2;
    to->gain = from.gain;
    to->maxForce = from.maxForce;
    to->loStop = from.loStop;
    to->hiStop = from.hiStop;
    to->loStopEnabled = from.loStopEnabled;
    to->hiStopEnabled = from.hiStopEnabled;
    to->diameter = from.diameter;
    to->length = from.length;
    return to;
}
} // namespace

// The copy uses the same keys, so its maps iterate in the same ascending id order and a reset
// builds the same ragdoll in the same sequence.
RagdollModel* copyRagdollModel(const RagdollModel& model, PhysicsSystem* owner)
{
    auto* copy = new RagdollModel;
    copy->gravity = model.gravity;
    copy->friction = model.friction;
    copy->erp = model.erp;
    copy->cfm = model.cfm;
    copy->standardSpeed = model.standardSpeed;
    copy->speedFactor = model.speedFactor;
    copy->poseDelay = model.poseDelay;
    copy->posePhase = model.posePhase;
    for (const auto& [id, body] : model.bodies)
        copy->bodies[id] = copyBody(*body, owner);
    for (const auto& [id, joint] : model.revoluteJoints)
        copy->revoluteJoints[id] = copyJoint(*joint, owner);
    for (const auto& [id, joint] : model.sphericalJoints)
        copy->sphericalJoints[id] = copyJoint(*joint, owner);
    return copy;
}
