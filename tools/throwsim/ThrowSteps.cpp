/*
 * Drives one throw of the simulator through the game's own Throw object. ThrowRig builds a private
 * physics system from the shared world; start resets the throw and steps through the aiming
 * second; shove launches it, with or without a push; flyAndRecord steps until the throw leaves its
 * flying stage and reads the score and damage. The clock handed to the throw comes from the step
 * count, so the same clicks always meet the same times. clickThrowFromStart chains these calls in
 * the order they must run.
 */
#include "tools/throwsim/ThrowSteps.h"

#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "throw/ThrowView.h"

using namespace irr;

ThrowRig::ThrowRig(std::shared_ptr<const ThrowWorld> shared) : world(std::move(shared))
{
    // With a null world the physics build is skipped and ok_ stays false; current is constructed
    // from the world either way.
    ok_ = world && buildThrowPhysics(*world, physics);
    current = Throw(world);
}

void ThrowRig::start()
{
    // Zeroing the counter restarts the clock, so the first step after a start runs at kStepMs and
    // not at the previous throw's time.
    updates_ = 0;
    current.reset(physics, 0);
    for (int i = 0; i < kAimSteps; ++i)
        step();
}

void ThrowRig::step()
{
    ++updates_;
    ThrowEvents events;
    // The clock is the step count times kStepMs; after the 60 aiming steps, the next step passes
    // 61 * kStepMs.
    current.update(physics, static_cast<uint32_t>(updates_ * kStepMs), events);
}

void ThrowRig::shove(RagdollBody* part, const core::vector3df& point)
{
    ThrowEvents events;
    const uint32_t now = static_cast<uint32_t>(updates_ * kStepMs);
    // A null part, or a shove the throw refuses, falls back to a plain launch at the same time, so
    // a launch is requested either way.
    if (!part || !current.shove(physics, part, point, now, events))
        current.launch(now, events);
}

RagdollBody* pickAtPixel(ThrowRig& rig, int x, int y, core::vector3df& point)
{
    const core::line3df ray =
        rayThroughPixel(rig.world->view, kClickWindow, core::position2di(x, y));
    core::vector3df normal;
    float distance = 0;
    return pickPart(rig.physics.model, ray, point, normal, distance);
}

ThrowRecord flyAndRecord(ThrowRig& rig, RagdollBody* part, const core::vector3df& point)
{
    // The damage read below is what the physics holds at the moment the stage stops being Flying.
    while (rig.current.stage() == Throw::Stage::Flying)
        rig.step();
    ThrowRecord record;
    record.part = part ? part->fileName : "none";
    record.point[0] = point.X;
    record.point[1] = point.Y;
    record.point[2] = point.Z;
    record.score = rig.current.finalScore();
    // A part that is not found reads as 0 damage, so every record has kPartCount entries in index
    // order.
    for (int i = 0; i < kPartCount; ++i) {
        const RagdollBody* p = ragdollPart(&rig.physics, i);
        record.damage.push_back(p ? p->damage : 0.0f);
    }
    return record;
}

bool clickThrowFromStart(ThrowRig& rig, int x, int y, ThrowRecord& record)
{
    rig.start();
    core::vector3df point;
    RagdollBody* part = pickAtPixel(rig, x, y, point);
    // On a miss the rig has already been started, but no shove runs and record is left untouched.
    if (!part)
        return false;
    rig.shove(part, point);
    record = flyAndRecord(rig, part, point);
    return true;
}
