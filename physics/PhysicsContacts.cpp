// The collision callback: contact joints with the ground or box surface, and the burn of a
// ragdoll part touching the hot stones (a box named "kivi").
#include "physics/PhysicsSystem.h"
#include "physics/PhysicsWorld.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr dReal kMinHitSpeed = 0.02;
constexpr dReal kMaxHitSpeed = 10;

// The stones are the room boxes named "kivi" (the name of the scene node the box was made from).
bool isHotStone(const PhysicsObject* obstacle)
{
    return obstacle->type == OBJ_BOX && obstacle->name == "kivi";
}

// ODE's dRand step (a 32-bit linear congruential generator) and dRandReal's scaling.
dReal nextRandom(uint32_t& seed)
{
    seed = 1664525u * seed + 1013904223u;
    return static_cast<dReal>(static_cast<double>(seed) / static_cast<double>(0xffffffffu));
}
} // namespace

void drawRandomPair(PhysicsWorld* world, dReal& first, dReal& second)
{
    first = nextRandom(world->randomSeed);
    second = nextRandom(world->randomSeed);
}

void setContactSurface(dContact& c)
{
    if (dGeomGetClass(c.geom.g1) == dPlaneClass || dGeomGetClass(c.geom.g2) == dPlaneClass) {
        c.surface.mode = 0;
        c.surface.mu = 1000;
    } else {
        c.surface.mode = dContactBounce;
        c.surface.mu = 500;
        c.surface.bounce = 0.1;
        c.surface.bounce_vel = 8.0;
    }
}

namespace {

// Kick upwards on every contact; damage, glow and the burn hook (the hurt sound) at most every
// 500 ms per part.
void burn(PhysicsWorld* world, RagdollBody* part, dBodyID body, const dContact& first,
          const dContact& current)
{
    if (!body)
        return;
    dVector3 v;
    dBodyGetPointVel(body, first.geom.pos[0], first.geom.pos[1], first.geom.pos[2], v);
    const dReal speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const dReal k = std::min<dReal>(300 * speed + 100, 1500);
    dReal r1 = 0, r2 = 0;
    drawRandomPair(world, r1, r2);
    dBodyAddForceAtPos(body, r2 * 100 - 50, (2000 - k) * 0.8, r1 * 100 - 50, current.geom.pos[0],
                       current.geom.pos[1], current.geom.pos[2]);

    const uint32_t t = world->owner->hitClockMs();
    if (t < part->lastHitTime + kHitIntervalMs || speed < kMinHitSpeed)
        return;
    part->lastHitTime = t;
    const float w = static_cast<float>(std::min(speed, kMaxHitSpeed) - kMinHitSpeed);
    part->damage += part->damageFactor * w;
    const float inc = (w * 0.20080322f * part->damageFactor + 3) * 0.25f + 0.2f;
    if (part->glow >= 1 && inc >= 1)
        part->glow = (part->glow + inc) * 0.5f;
    else
        part->glow += inc;
    world->owner->burns.push_back(part);
}
} // namespace

void physicsNearCallback(void* data, dGeomID o1, dGeomID o2)
{
    PhysicsWorld* world = static_cast<PhysicsWorld*>(data);
    const dBodyID b1 = dGeomGetBody(o1);
    const dBodyID b2 = dGeomGetBody(o2);
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact))
        return;
    auto* d1 = static_cast<PhysicsObject*>(dGeomGetData(o1));
    auto* d2 = static_cast<PhysicsObject*>(dGeomGetData(o2));
    if (!d1 || !d2)
        return;
    if (d1->type == OBJ_RAGDOLL_BODY && world->partIdByGeom.count(o1) &&
        world->partIdByGeom.count(o2) && static_cast<RagdollBody*>(d1)->noCollideIds.count(d2->id))
        return;

    dContact contacts[kMaxContactsPerPair];
    int n = dCollide(o1, o2, kMaxContactsPerPair, &contacts[0].geom, sizeof(dContact));
    if (n <= 0)
        return;
    n = std::min(n, kMaxContactsPerPair);

    // Exactly one ragdoll part against a hot-stone box makes a burn.
    RagdollBody* part = nullptr;
    dBodyID partBody = nullptr;
    if (d1->type == OBJ_RAGDOLL_BODY && d2->type != OBJ_RAGDOLL_BODY && isHotStone(d2)) {
        part = static_cast<RagdollBody*>(d1);
        partBody = b1;
    } else if (d2->type == OBJ_RAGDOLL_BODY && d1->type != OBJ_RAGDOLL_BODY && isHotStone(d1)) {
        part = static_cast<RagdollBody*>(d2);
        partBody = b2;
    }

    for (int i = 0; i < n; ++i) {
        setContactSurface(contacts[i]);
        const dJointID j = dJointCreateContact(world->odeWorld, world->contactGroup, &contacts[i]);
        dJointAttach(j, b1, b2);
        if (part)
            burn(world, part, partBody, contacts[0], contacts[i]);
    }
}

float maxFlightDamage(const RagdollBody* part, uint32_t steps)
{
    // The burn above, at its most: every step's hit clock (as hitClockMs gives it during that
    // step's collisions) counts a hit whenever kHitIntervalMs have passed since the last one, at
    // the top hit speed. Float sums only grow with their terms, so this sum, taken as the burn
    // takes it, is at least any flight's.
    if (!part)
        return 0;
    const float w = static_cast<float>(kMaxHitSpeed - kMinHitSpeed);
    float damage = 0;
    uint32_t lastHit = 0;
    for (uint32_t step = 0; step < steps; ++step) {
        const uint32_t t = kHitIntervalMs + static_cast<uint32_t>(step * kStepMs);
        if (t < lastHit + kHitIntervalMs)
            continue;
        lastHit = t;
        damage += part->damageFactor * w;
    }
    return damage;
}

float maxTotalDamage(const RagdollModel* model, uint32_t steps)
{
    // In totalDamage's order; a margin of 1e-5 of the sum covers a compiler that fuses the
    // burn's multiply and add (one rounding fewer per hit).
    float sum = 0;
    if (model)
        for (const auto& entry : model->bodies)
            sum += maxFlightDamage(entry.second, steps);
    return sum * 1.00001f;
}
