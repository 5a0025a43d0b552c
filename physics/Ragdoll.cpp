/*
 * Builds, tears down and queries the ragdoll of one PhysicsWorld. Once per loaded model,
 * setupPartTables finds the parts by name and records their no-collide neighbours and damage
 * factors. At each reset, rebuildPhysics calls destroyRagdoll, rebuilds the room boxes, then
 * creates one body and geom per part and then the hinge and two-axis joints. The joints find their
 * bodies through the bodyByPartId map that buildBody fills. The world's registries and each part's
 * physics handles are filled and cleared together, and the axis angles go through rotateByAngles
 * with same-bit trigonometry.
 */
#include "physics/Ragdoll.h"

#include "common/DataFile.h"
#include "common/DetMath.h"
#include "physics/PhysicsSystem.h"
#include "physics/PhysicsWorld.h"

#include <cmath>
#include <strings.h>

using namespace irr;

// Indexed by PartIndex, so the order must match that enum: setupPartTables and rebuildPhysics look
// parts up by kPartNames[index], and rebuildPhysics stores index i as the part's partIndex.
const char* const kPartNames[kPartCount] = {
    "Head",         "Neck",       "RightArm",  "LeftArm",      "Thorax",        "RightForearm",
    "LeftForearm",  "RightThigh", "LeftThigh", "RightCalf",    "LeftCalf",      "RightFoot",
    "LeftFoot",     "Abdomen",    "Pelvis",    "LeftShoulder", "RightShoulder", "LeftLowCalf",
    "RightLowCalf", "LeftHand",   "RightHand",
};

namespace {
constexpr dReal kDensity = 5;
constexpr dReal kDegToRad = 0.017453292519943295;
// Compared directly with the file angles, which are in degrees, to treat a value as exactly 0 or
// -90.
constexpr dReal kAngleTolerance = 0.001; // degrees
// Applied to a hinge only when at least one of its stops is enabled.
constexpr dReal kStopErp = 0.95;
constexpr dReal kStopCfm = 0.1;

struct NoCollidePair {
    PartIndex a, b;
};
// Neighbours joined at a joint; setupPartTables enters each pair into both parts' noCollideIds.
constexpr NoCollidePair kNoCollidePairs[] = {
    {PART_HEAD, PART_NECK},
    {PART_NECK, PART_THORAX},
    {PART_THORAX, PART_ABDOMEN},
    {PART_THORAX, PART_LEFT_SHOULDER},
    {PART_THORAX, PART_RIGHT_SHOULDER},
    {PART_THORAX, PART_LEFT_ARM},
    {PART_THORAX, PART_RIGHT_ARM},
    {PART_ABDOMEN, PART_PELVIS},
    {PART_LEFT_ARM, PART_LEFT_FOREARM},
    {PART_RIGHT_ARM, PART_RIGHT_FOREARM},
    {PART_LEFT_FOREARM, PART_LEFT_HAND},
    {PART_RIGHT_FOREARM, PART_RIGHT_HAND},
    {PART_PELVIS, PART_LEFT_THIGH},
    {PART_PELVIS, PART_RIGHT_THIGH},
    {PART_LEFT_THIGH, PART_LEFT_CALF},
    {PART_RIGHT_THIGH, PART_RIGHT_CALF},
    {PART_LEFT_CALF, PART_LEFT_LOW_CALF},
    {PART_RIGHT_CALF, PART_RIGHT_LOW_CALF},
    {PART_LEFT_LOW_CALF, PART_LEFT_FOOT},
    {PART_RIGHT_LOW_CALF, PART_RIGHT_FOOT},
};

struct DamageFactor {
    PartIndex part;
    float factor;
};
// Per-part damage multipliers; the hands have no row and keep RagdollBody's default of 0.001.
constexpr DamageFactor kDamageFactors[] = {
    {PART_HEAD, 3.0f},           {PART_NECK, 4.0f},           {PART_LEFT_ARM, 0.45f},
    {PART_RIGHT_ARM, 0.45f},     {PART_LEFT_FOREARM, 0.35f},  {PART_RIGHT_FOREARM, 0.35f},
    {PART_LEFT_THIGH, 0.55f},    {PART_RIGHT_THIGH, 0.55f},   {PART_LEFT_FOOT, 0.15f},
    {PART_RIGHT_FOOT, 0.15f},    {PART_THORAX, 1.0f},         {PART_ABDOMEN, 1.5f},
    {PART_PELVIS, 1.3f},         {PART_LEFT_SHOULDER, 0.45f}, {PART_RIGHT_SHOULDER, 0.45f},
    {PART_LEFT_CALF, 0.4f},      {PART_RIGHT_CALF, 0.4f},     {PART_LEFT_LOW_CALF, 0.4f},
    {PART_RIGHT_LOW_CALF, 0.4f},
};

// Only plain and animated mesh nodes yield a mesh; any other node type gives null, and fadeGlow
// leaves that part untinted.
scene::IMesh* meshOf(scene::ISceneNode* node)
{
    switch (node->getType()) {
    case scene::ESNT_MESH: return static_cast<scene::IMeshSceneNode*>(node)->getMesh();
    case scene::ESNT_ANIMATED_MESH:
        return static_cast<scene::IAnimatedMeshSceneNode*>(node)->getMesh();
    default: return nullptr;
    }
}

// Null for an id with no built body; ODE takes a null body in dJointAttach as the static
// environment, so such a joint holds its part to the world.
dBodyID bodyOrStatic(const PhysicsWorld* world, uint32_t id)
{
    auto it = world->bodyByPartId.find(id);
    return it == world->bodyByPartId.end() ? nullptr : it->second;
}

void buildBody(PhysicsWorld* world, RagdollBody* part)
{
    // The part's file position is shifted by the owner's spawn offset, and the joints shift their
    // anchors by the same offset so they stay on their bodies.
    const dReal* off = world->owner->spawnOffset;
    const dBodyID b = dBodyCreate(world->odeWorld);
    dBodySetData(b, part);
    dBodySetPosition(b, part->position[0] + off[0], part->position[1] + off[1],
                     part->position[2] + off[2]);
    dMatrix3 R;
    dRFromEulerAngles(R, -part->pitch * kDegToRad, -part->roll * kDegToRad, part->yaw * kDegToRad);
    dBodySetRotation(b, R);

    dMass m;
    dMassSetZero(&m);
    dGeomID geom = nullptr;
    switch (part->shape) {
    case SHAPE_BOX:
        dMassSetBox(&m, kDensity, part->boxSize[0], part->boxSize[1], part->boxSize[2]);
        geom = dCreateBox(world->space, part->boxSize[0], part->boxSize[1], part->boxSize[2]);
        break;
    case SHAPE_CAPSULE:
        // The mass lies along local X while the collision capsule lies along local Z.
        dMassSetCapsule(&m, kDensity, 1, part->tubeRadius, part->tubeLength);
        geom = dCreateCapsule(world->space, part->tubeRadius, part->tubeLength);
        break;
    default: // the reader admits only 1..3
        dMassSetSphere(&m, kDensity, part->ballRadius);
        geom = dCreateSphere(world->space, part->ballRadius);
        break;
    }
    // dMassAdjust rescales the shape's mass to the part's total mass, so kDensity only sets how
    // the mass is distributed, not the weight.
    dMassAdjust(&m, part->mass);
    dBodySetMass(b, &m);
    dGeomSetData(geom, part);
    dGeomSetBody(geom, b);

    // destroyRagdoll undoes all four registrations together; partIdByGeom serves the collision
    // callback, and bodyByPartId lets the joints built later find this body.
    world->partIdByGeom[geom] = part->id;
    world->bodyByPartId[part->id] = b;
    part->physics.body = b;
    part->physics.geom = geom;
    world->bodies.push_back(b);
    world->geoms.insert(geom);
}

void buildHinge(PhysicsWorld* world, RagdollJoint* rec)
{
    const dReal* off = world->owner->spawnOffset;
    const dJointID j = dJointCreateHinge(world->odeWorld, nullptr);
    dJointSetData(j, rec);
    dJointAttach(j, bodyOrStatic(world, rec->body1), bodyOrStatic(world, rec->body2));
    dJointSetHingeAnchor(j, rec->position[0] + off[0], rec->position[1] + off[1],
                         rec->position[2] + off[2]);

    // When all three angles are within 0.001 degrees, the axis is (0, 0, 1). Otherwise (0, -1, 0)
    // is rotated: yaw 90, pitch 0 and roll 0 give a = 90, b = 0, c = 180, which yields about (-1,
    // 0, 0).
    const bool noRotation = std::fabs(rec->yaw) < kAngleTolerance &&
        std::fabs(rec->pitch) < kAngleTolerance && std::fabs(rec->roll) < kAngleTolerance;
    const Vec3 a = noRotation
        ? Vec3(0, 0, 1)
        : rotateByAngles(Vec3(0, -1, 0), Vec3(rec->yaw, -rec->roll, rec->pitch));
    dJointSetHingeAxis(j, a.X, a.Y, a.Z);

    dReal lo = rec->loStop * kDegToRad;
    dReal hi = rec->hiStop * kDegToRad;
    // An axis pitched down by 90 degrees points the other way: the stops swap and flip.
    if (std::fabs(rec->yaw) < kAngleTolerance && std::fabs(rec->pitch + 90) < kAngleTolerance &&
        std::fabs(rec->roll) < kAngleTolerance) {
        // Example: loStop -30 and hiStop 60 at pitch -90 become lo -60 and hi 30 degrees, in
        // radians.
        const dReal oldLo = lo;
        lo = -hi;
        hi = -oldLo;
    }
    if (rec->loStopEnabled)
        dJointSetHingeParam(j, dParamLoStop, lo);
    if (rec->hiStopEnabled)
        dJointSetHingeParam(j, dParamHiStop, hi);
    if (rec->loStopEnabled || rec->hiStopEnabled) {
        dJointSetHingeParam(j, dParamStopERP, kStopErp);
        dJointSetHingeParam(j, dParamStopCFM, kStopCfm);
    }
    world->joints.push_back(j);
}

void buildUniversal(PhysicsWorld* world, RagdollJoint* rec)
{
    const dReal* off = world->owner->spawnOffset;
    const dJointID j = dJointCreateUniversal(world->odeWorld, nullptr);
    dJointSetData(j, rec);
    dJointAttach(j, bodyOrStatic(world, rec->body1), bodyOrStatic(world, rec->body2));
    dJointSetUniversalAnchor(j, rec->position[0] + off[0], rec->position[1] + off[1],
                             rec->position[2] + off[2]);
    // These axes are fixed, whatever the record's angles. (0, 0, 90) gives c = 90, taking (1, 0,
    // 0) to about (0, 0, -1); (90, 0, 90) adds a = 90, giving about (0, 1, 0), which is
    // perpendicular to the first.
    const Vec3 a1 = rotateByAngles(Vec3(1, 0, 0), Vec3(0, 0, 90));
    const Vec3 a2 = rotateByAngles(Vec3(1, 0, 0), Vec3(90, 0, 90));
    dJointSetUniversalAxis1(j, a1.X, a1.Y, a1.Z);
    dJointSetUniversalAxis2(j, a2.X, a2.Y, a2.Z);
    world->joints.push_back(j);
}
} // namespace

RagdollBody* findPart(const RagdollModel* model, const char* name)
{
    if (!model || !name)
        return nullptr;
    for (const auto& entry : model->bodies)
        if (strcasecmp(entry.second->fileName.c_str(), name) == 0)
            return entry.second;
    return nullptr;
}

void setupPartTables(RagdollModel* model)
{
    // Inserting both directions lets the collision test check either part's set; the sets ignore a
    // repeated insert, so a second call adds nothing.
    for (const NoCollidePair& pair : kNoCollidePairs) {
        RagdollBody* a = findPart(model, kPartNames[pair.a]);
        RagdollBody* b = findPart(model, kPartNames[pair.b]);
        if (!a || !b)
            continue; // the reader rejects models that lack a part
        a->noCollideIds.insert(b->id);
        b->noCollideIds.insert(a->id);
    }
    for (const DamageFactor& df : kDamageFactors)
        if (RagdollBody* part = findPart(model, kPartNames[df.part]))
            part->damageFactor = df.factor;
}

float totalDamage(const RagdollModel* model)
{
    float sum = 0;
    if (model)
        for (const auto& entry : model->bodies)
            sum += entry.second->damage;
    return sum;
}

void fadeGlow(RagdollModel* model, bool tint)
{
    if (!model)
        return;
    for (const auto& entry : model->bodies) {
        RagdollBody* part = entry.second;
        // Each part node's own scene manager lends its mesh manipulator (worlds on other
        // threads have their own devices).
        scene::ISceneManager* smgr =
            tint && part->sceneNode ? part->sceneNode->getSceneManager() : nullptr;
        scene::IMeshManipulator* mm = smgr ? smgr->getMeshManipulator() : nullptr;
        if (mm) {
            if (scene::IMesh* mesh = meshOf(part->sceneNode)) {
                // Glow is clamped to 1 before scaling: glow 0.5 gives c = 127 and colour (255,
                // 128, 128), glow 2 gives c = 255 and pure red, and glow 0 gives white.
                const u32 c = static_cast<u32>(std::min(part->glow, 1.0f) * 255);
                mm->setVertexColors(mesh, video::SColor(255, 255, 255 - c, 255 - c));
            }
        }
        // Fading after the tint means the mesh shows this step's glow; the floor at 0 keeps glow
        // from going negative.
        part->glow = std::max(part->glow - 0.02f, 0.0f);
    }
}

scene::ISceneNode* ragdollPartNode(PhysicsSystem* physics, const std::string& partName)
{
    if (!physics || !physics->model)
        return nullptr;
    RagdollBody* part = findPart(physics->model, partName.c_str());
    return part ? part->sceneNode : nullptr;
}

RagdollBody* pickPart(const RagdollModel* model, const core::line3df& line,
                      core::vector3df& hitPosition, core::vector3df& hitNormal, float& distance)
{
    if (!model)
        return nullptr;
    RagdollBody* best = nullptr;
    // Starts at the largest float, so the first hit always passes the comparison below.
    float bestDistance = 3.4028235e38f;
    core::vector3df pos, normal;
    for (const auto& entry : model->bodies) {
        float d = 0;
        // castRay writes into locals, which are copied to the caller only when this hit is the
        // nearest so far.
        if (castRay(line, entry.second->physics.geom, pos, normal, d) && d < bestDistance) {
            best = entry.second;
            bestDistance = d;
            hitPosition = pos;
            hitNormal = normal;
            distance = d;
        }
    }
    return best;
}

void destroyRagdoll(PhysicsWorld* world)
{
    // The parts' injury is reset before fadeGlow, so the tint pass paints each mesh with glow 0,
    // that is white.
    RagdollModel* model = world->owner->model;
    if (model) {
        for (auto& entry : model->bodies) {
            entry.second->damage = 0;
            entry.second->glow = 0;
            entry.second->lastHitTime = 0;
        }
        fadeGlow(model, world->owner->updateSceneNodes);
    }
    for (dJointID j : world->joints)
        dJointDestroy(j);
    for (dGeomID g : world->geoms)
        dGeomDestroy(g);
    for (dBodyID b : world->bodies)
        dBodyDestroy(b);
    world->joints.clear();
    world->geoms.clear();
    world->bodies.clear();
    world->partIdByGeom.clear();
    world->bodyByPartId.clear();
    for (RagdollBody*& part : world->partTable)
        part = nullptr;
    // No record may keep a handle to a destroyed body or geom.
    if (model)
        for (auto& entry : model->bodies) {
            entry.second->physics.body = nullptr;
            entry.second->physics.geom = nullptr;
        }
}

void rebuildPhysics(PhysicsWorld* world)
{
    // Every room box's physics is destroyed before any is rebuilt, with the seed reset in between,
    // so each reset starts the world's random draws from the same value.
    destroyRagdoll(world);
    for (auto& entry : world->sceneObjects)
        entry.second->destroyPhysics();
    world->randomSeed = kDataFileSeed;
    for (auto& entry : world->sceneObjects)
        entry.second->rebuild();

    RagdollModel* model = world->owner->model;
    if (!model)
        return;
    // Bodies must exist before the joints, which look them up through bodyByPartId.
    for (auto& entry : model->bodies)
        buildBody(world, entry.second);
    for (auto& entry : model->revoluteJoints)
        buildHinge(world, entry.second);
    for (auto& entry : model->sphericalJoints)
        buildUniversal(world, entry.second);
    // Slot i holds the part named kPartNames[i], or null if it is missing, and that part learns i
    // as its partIndex.
    for (int i = 0; i < kPartCount; ++i) {
        world->partTable[i] = findPart(model, kPartNames[i]);
        if (world->partTable[i])
            world->partTable[i]->partIndex = i;
    }
    if (world->owner->updateSceneNodes)
        for (RagdollBody* part : world->partTable)
            if (part && part->sceneNode)
                copyPoseToNode(part);
}

// Only Z is taken as 180 minus the angle: with all three angles 0, c = 180 and the result is
// (-v.X, v.Y, -v.Z).
Vec3 rotateByAngles(const Vec3& v, const Vec3& anglesDeg)
{
    const dReal a = anglesDeg.X * kDegToRad;
    const dReal b = anglesDeg.Y * kDegToRad;
    const dReal c = (180 - anglesDeg.Z) * kDegToRad;
    // The same bits on every platform (common/DetMath.h): the axes decide the throw.
    const dReal ca = detCos(a), sa = detSin(a), cb = detCos(b), sb = detSin(b), cc = detCos(c),
                sc = detSin(c);
    // Rx(b)
    const Vec3 p(v.X, cb * v.Y - sb * v.Z, sb * v.Y + cb * v.Z);
    // Rz(a)
    const Vec3 q(ca * p.X - sa * p.Y, sa * p.X + ca * p.Y, p.Z);
    // Ry(180 - c)
    return Vec3(cc * q.X + sc * q.Z, q.Y, -sc * q.X + cc * q.Z);
}
