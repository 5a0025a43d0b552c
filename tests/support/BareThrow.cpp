/*
 * Reruns ragdoll physics in a bare ODE world built from a ragdoll model and room boxes, with
 * collisions handled by its own callback. `build` creates the world, the ground plane, the static
 * boxes, one body per ragdoll part, and the joints. `step` advances the world by fixed steps
 * against a millisecond clock. `nearCallback` makes contact joints and applies the burn rule when
 * a part touches a hot box. `roomBoxes` turns room objects into the `Box` list that `build` takes,
 * and `destroy` frees what `build` made.
 */
#include "support/BareThrow.h"

#include "physics/PhysicsObject.h"
#include "physics/Ragdoll.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace bare {
namespace {

constexpr dReal kDegToRad = 0.017453292519943295;

// Pairs of bodies already linked by a non-contact joint never collide, and part pairs are skipped
// when the second part appears in the first part's `noCollide` list. Tag kinds as `build` sets
// them are 0 for the plane, 1 for a box, 2 for a hot box and 3 for a part.
void nearCallback(void* data, dGeomID o1, dGeomID o2)
{
    auto* w = static_cast<World*>(data);
    const dBodyID b1 = dGeomGetBody(o1), b2 = dGeomGetBody(o2);
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact))
        return;
    auto* t1 = static_cast<GeomTag*>(dGeomGetData(o1));
    auto* t2 = static_cast<GeomTag*>(dGeomGetData(o2));
    if (t1->kind == 3 && t2->kind == 3) {
        const auto& nc = w->parts[t1->part].noCollide;
        if (std::find(nc.begin(), nc.end(), t2->part) != nc.end())
            return;
    }
    dContact c[10];
    const int n = dCollide(o1, o2, 10, &c[0].geom, sizeof(dContact));
    if (n <= 0)
        return;
    // A burning part is chosen only when a part touches a hot box; every other pair gets contact
    // joints and nothing else.
    GeomTag* partTag = t1->kind == 3 && t2->kind == 2 ? t1
        : t2->kind == 3 && t1->kind == 2              ? t2
                                                      : nullptr;
    const dBodyID partBody = partTag == t1 ? b1 : b2;
    for (int i = 0; i < n; ++i) {
        if (dGeomGetClass(c[i].geom.g1) == dPlaneClass ||
            dGeomGetClass(c[i].geom.g2) == dPlaneClass) {
            c[i].surface.mode = 0;
            c[i].surface.mu = 1000;
        } else {
            c[i].surface.mode = dContactBounce;
            c[i].surface.mu = 500;
            c[i].surface.bounce = 0.1;
            c[i].surface.bounce_vel = 8.0;
        }
        // Contact joints go into `w.group`, which `step` empties after each world step, so each
        // contact lasts one step.
        dJointAttach(dJointCreateContact(w->world, w->group, &c[i]), b1, b2);
        if (!partTag)
            continue;
        // The burn: a kick upwards on every contact, damage and glow at most every 500 ms.
        Part& p = w->parts[partTag->part];
        dVector3 v;
        dBodyGetPointVel(partBody, c[0].geom.pos[0], c[0].geom.pos[1], c[0].geom.pos[2], v);
        const dReal speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // The upward kick weakens as the part moves faster. At speed 0, k is 100 and the push is
        // 1520. From about speed 4.67 up, k is capped at 1500 and the push is 400. Sideways pushes
        // are random in ±50.
        const dReal k = std::min<dReal>(300 * speed + 100, 1500);
        const dReal r1 = dRandReal(), r2 = dRandReal();
        dBodyAddForceAtPos(partBody, r2 * 100 - 50, (2000 - k) * 0.8, r1 * 100 - 50,
                           c[i].geom.pos[0], c[i].geom.pos[1], c[i].geom.pos[2]);
        // Hits are timed from the reset: 500 ms at it, 1000/60 more per step.
        const uint32_t t = 500 + static_cast<uint32_t>(w->steps * (1000.0 / 60.0));
        // Damage needs 500 ms since the last hit and a speed of at least 0.02. For example, with a
        // damage factor of 1, speed 1 gives hw 0.98, damage +0.98 and inc about 0.999.
        if (t < p.lastHit + 500 || speed < 0.02)
            continue;
        p.lastHit = t;
        const float hw = static_cast<float>(std::min<dReal>(speed, 10) - 0.02);
        p.damage += p.damageFactor * hw;
        const float inc = (hw * 0.20080322f * p.damageFactor + 3) * 0.25f + 0.2f;
        // When both the current glow and the increment are at least 1, the glow becomes their
        // average instead of their sum.
        p.glow = p.glow >= 1 && inc >= 1 ? (p.glow + inc) * 0.5f : p.glow + inc;
    }
}

// True when yaw and roll are zero and pitch equals `pitch`, all within 0.001 degrees.
bool unrotated(const RagdollJoint& j, dReal pitch)
{
    return std::fabs(j.yaw) < 0.001 && std::fabs(j.pitch - pitch) < 0.001 &&
        std::fabs(j.roll) < 0.001;
}

} // namespace

void build(World& w, const RagdollModel& m, const std::vector<Box>& boxes, const dReal* spawn)
{
    static const dReal kOrigin[3] = {0, 0, 0};
    const dReal* off = spawn ? spawn : kOrigin;
    w.world = dWorldCreate();
    w.space = dHashSpaceCreate(nullptr);
    w.group = dJointGroupCreate(0);
    w.clockMs = 0;
    w.steps = 0;
    dWorldSetGravity(w.world, 0, -1.4, 0);
    dWorldSetERP(w.world, 0.9);
    dWorldSetCFM(w.world, 0.001);
    dWorldSetAutoDisableFlag(w.world, 1);
    dWorldSetAutoDisableAverageSamplesCount(w.world, 1);
    w.parts.clear();
    // The tags vector is sized before any pointer into it is handed to a geom. Growing it later
    // would leave those geom data pointers dangling.
    w.tags.assign(1 + boxes.size() + m.bodies.size(), {});
    w.tags[0] = {0};
    dGeomSetData(dCreatePlane(w.space, 0, 1, 0, 0), &w.tags[0]);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        dGeomID g = dCreateBox(w.space, b.sx, b.sy, b.sz);
        dMatrix3 R;
        if (b.rotated) {
            const dQuaternion q = {b.q[3], b.q[0], b.q[1], b.q[2]};
            dQtoR(q, R);
        } else {
            dRFromEulerAngles(R, 0, 0, 0);
        }
        dGeomSetRotation(g, R);
        dGeomSetPosition(g, b.x, b.y, b.z);
        w.tags[1 + i] = {b.hot ? 2 : 1};
        dGeomSetData(g, &w.tags[1 + i]);
    }
    // Seeding ODE's generator here makes the random sideways kicks repeat from run to run.
    dRandSetSeed(kDataFileSeed);
    const size_t firstPartTag = 1 + boxes.size();
    std::map<uint32_t, int> index;
    for (const auto& e : m.bodies) {
        const RagdollBody& rb = *e.second;
        Part p;
        p.id = rb.id;
        p.body = dBodyCreate(w.world);
        dBodySetPosition(p.body, rb.position[0] + off[0], rb.position[1] + off[1],
                         rb.position[2] + off[2]);
        dMatrix3 R;
        dRFromEulerAngles(R, -rb.pitch * kDegToRad, -rb.roll * kDegToRad, rb.yaw * kDegToRad);
        dBodySetRotation(p.body, R);
        dMass mass;
        dMassSetZero(&mass);
        if (rb.shape == SHAPE_BOX) {
            dMassSetBox(&mass, 5, rb.boxSize[0], rb.boxSize[1], rb.boxSize[2]);
            p.geom = dCreateBox(w.space, rb.boxSize[0], rb.boxSize[1], rb.boxSize[2]);
        } else if (rb.shape == SHAPE_CAPSULE) {
            dMassSetCapsule(&mass, 5, 1, rb.tubeRadius, rb.tubeLength);
            p.geom = dCreateCapsule(w.space, rb.tubeRadius, rb.tubeLength);
        } else {
            dMassSetSphere(&mass, 5, rb.ballRadius);
            p.geom = dCreateSphere(w.space, rb.ballRadius);
        }
        // The mass shape is first set up with density 5, then rescaled to the body's total mass,
        // so the density only fixes how the mass is spread.
        dMassAdjust(&mass, rb.mass);
        dBodySetMass(p.body, &mass);
        const int i = static_cast<int>(w.parts.size());
        w.tags[firstPartTag + i] = {3, i};
        dGeomSetData(p.geom, &w.tags[firstPartTag + i]);
        dGeomSetBody(p.geom, p.body);
        p.damageFactor = rb.damageFactor;
        index[rb.id] = i;
        w.parts.push_back(p);
    }
    // `index` maps model body ids to part positions, so no-collide lists and joints can name parts
    // by id.
    for (const auto& e : m.bodies)
        for (uint32_t other : e.second->noCollideIds)
            w.parts[index[e.second->id]].noCollide.push_back(index[other]);
    auto bodyOf = [&](uint32_t id) {
        auto it = index.find(id);
        // An unknown id gives a null body, which ODE attaches to the static environment.
        return it == index.end() ? dBodyID(nullptr) : w.parts[it->second].body;
    };
    for (const auto& e : m.revoluteJoints) {
        const RagdollJoint& j = *e.second;
        dJointID h = dJointCreateHinge(w.world, nullptr);
        dJointAttach(h, bodyOf(j.body1), bodyOf(j.body2));
        dJointSetHingeAnchor(h, j.position[0] + off[0], j.position[1] + off[1],
                             j.position[2] + off[2]);
        // An unturned hinge turns about Z; one pitched down by 90 degrees has its stops swapped.
        const Vec3 a = unrotated(j, 0)
            ? Vec3(0, 0, 1)
            : rotateByAngles(Vec3(0, -1, 0), Vec3(j.yaw, -j.roll, j.pitch));
        dJointSetHingeAxis(h, a.X, a.Y, a.Z);
        dReal lo = j.loStop * kDegToRad, hi = j.hiStop * kDegToRad;
        // Swapping negates and exchanges the stops, so lo -30° and hi 60° become lo -60° and hi
        // 30°.
        if (unrotated(j, -90)) {
            const dReal oldLo = lo;
            lo = -hi;
            hi = -oldLo;
        }
        if (j.loStopEnabled)
            dJointSetHingeParam(h, dParamLoStop, lo);
        if (j.hiStopEnabled)
            dJointSetHingeParam(h, dParamHiStop, hi);
        // Stop softness is set only when at least one stop is in use.
        if (j.loStopEnabled || j.hiStopEnabled) {
            dJointSetHingeParam(h, dParamStopERP, 0.95);
            dJointSetHingeParam(h, dParamStopCFM, 0.1);
        }
    }
    for (const auto& e : m.sphericalJoints) {
        const RagdollJoint& j = *e.second;
        // Every spherical joint becomes a universal joint with the same two fixed axes. Only the
        // joint's bodies and anchor come from the model.
        dJointID u = dJointCreateUniversal(w.world, nullptr);
        dJointAttach(u, bodyOf(j.body1), bodyOf(j.body2));
        dJointSetUniversalAnchor(u, j.position[0] + off[0], j.position[1] + off[1],
                                 j.position[2] + off[2]);
        // (0, 0, -1) and (0, 1, 0), computed as the game does, down to the last bit.
        const Vec3 a1 = rotateByAngles(Vec3(1, 0, 0), Vec3(0, 0, 90));
        const Vec3 a2 = rotateByAngles(Vec3(1, 0, 0), Vec3(90, 0, 90));
        dJointSetUniversalAxis1(u, a1.X, a1.Y, a1.Z);
        dJointSetUniversalAxis2(u, a2.X, a2.Y, a2.Z);
    }
}

// A caller catches up by calling `step` until it returns false, and each call advances the clock
// 1000/60 ms. For example, elapsed 40 runs steps at clock 0, 16.7 and 33.3, then stops at 50.
bool step(World& w, uint32_t elapsedMs)
{
    if (w.clockMs > static_cast<double>(elapsedMs))
        return false;
    // Glow fades by 0.02 per step before this step's contacts can add to it.
    for (Part& p : w.parts)
        p.glow = std::max(p.glow - 0.02f, 0.0f);
    dSpaceCollide(w.space, &w, &nearCallback);
    dWorldStep(w.world, 0.034);
    dJointGroupEmpty(w.group);
    w.clockMs += 1000.0 / 60.0;
    ++w.steps;
    return true;
}

std::vector<Box> roomBoxes(const PhysicsSystem& physics)
{
    std::vector<Box> boxes;
    for (RoomObject* o : roomObjects(&physics)) {
        if (o->type != OBJ_BOX)
            continue;
        const auto* b = static_cast<const PhysicsBox*>(o);
        // The burning rule of the game's contacts: a box named "kivi".
        const bool hot = b->name == "kivi";
        Box box{b->position[0],
                b->position[1],
                b->position[2],
                b->size[0],
                b->size[1],
                b->size[2],
                hot};
        // The quaternion is kept in x, y, z, w order, and `build` moves w to the front for ODE.
        box.rotated = b->useQuaternion || b->yaw != 0 || b->pitch != 0 || b->roll != 0;
        if (b->useQuaternion) {
            std::copy(b->quaternion, b->quaternion + 4, box.q);
        } else if (box.rotated) { // Euler angles, as PlacedObject::setRotationEuler turns them
            dMatrix3 R;
            dRFromEulerAngles(R, -b->pitch, b->roll, b->yaw);
            dQuaternion q;
            dRtoQ(R, q);
            // `dRtoQ` yields w, x, y, z, which is reordered here to the x, y, z, w layout of
            // `Box::q`.
            box.q[0] = q[1];
            box.q[1] = q[2];
            box.q[2] = q[3];
            box.q[3] = q[0];
        }
        boxes.push_back(box);
    }
    return boxes;
}

void destroy(World& w)
{
    // The contact group goes first, then the space with its geoms, then the world with its bodies
    // and joints. The handles are nulled afterwards so no one reuses them.
    dJointGroupDestroy(w.group);
    dSpaceDestroy(w.space);
    dWorldDestroy(w.world);
    w.world = nullptr;
    w.space = nullptr;
    w.group = nullptr;
    w.parts.clear();
}

} // namespace bare
