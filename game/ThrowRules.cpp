// The throw's rules: a reset and a launch; the flight's step, the one step of every throw, live
// or replayed (a replay's recorded shoves land at their steps, then the physics steps, then the
// replay code's observer looks at the step); the throw step of every update (score, the end of a
// throw, picking); and the shove of a mouse press, from the pick the rules keep to the stove found
// at load. Apart from that observer it calls nothing above it: the replay, the HUD and the loading
// call into it.
#include "game/PlayState.h"

#include "app/GameApp.h"
#include "audio/SoundSystem.h"
#include "game/DamageReport.h"
#include "game/GameSound.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include <cstdio>

using namespace irr;

void PlayState::reset()
{
    if (app)
        app->physics.reset(now);
    pick = PartPick{};
    if (pickMarker)
        pickMarker->setVisible(false);
    phase = ThrowPhase::Ready;
    replaying = false;
    report.clear();
}

void PlayState::startThrow()
{
    phase = ThrowPhase::Flying;
    GameSound::play(SoundSystem::SC_SELECT);
    damageScore = shownScore = 0.0;
    launchTime = now;
    flightSteps = 0;
    nextShove = 0;
    nextCheck = 0;
    replayStalled = false;
    divergence = ReplayDivergence{};
    report.clear();
    if (!replaying) {
        recording = Replay{};
        recording.dataHash = dataHash;
        recording.launchedByShove = false;
    }
}

void PlayState::stepFlight()
{
    if (replaying) {
        // The playback: done at its recorded length (throwStep ends it there); otherwise the
        // shoves recorded before this step land now, as they did in the throw.
        if (flightSteps >= playback.steps)
            return;
        const RagdollModel* model = app->physics.model;
        while (nextShove < playback.shoves.size() &&
               playback.shoves[nextShove].step == flightSteps) {
            const ReplayShove& shove = playback.shoves[nextShove++];
            pushPartAt(findPart(model, shove.part.c_str()),
                       core::vector3df(shove.x, shove.y, shove.z));
        }
    }
    // A replay takes one step per update whatever its clock; a throw steps when its clock is due.
    if (!app->physics.step(replaying ? 0xFFFFFFFFu : now)) {
        replayStalled = replaying;
        return;
    }
    ++flightSteps;
    flightStepTaken();
}

bool PlayState::throwStep()
{
    shovedThisStep_ = false;
    const RagdollModel* model = app ? app->physics.model : nullptr;
    damageScore = static_cast<double>(model ? totalDamage(model) : 0.0f) * kScoreScale;
    shownScore = (shownScore * 3.0 + damageScore) * 0.25;

    // A throw ends after its ten seconds of physics steps (a second more of the state's clock
    // ends one whose physics stalled), a replay after the original's number of steps: both are
    // exact whatever the frame times.
    const bool over = replaying
        ? flightSteps >= playback.steps || replayStalled
        : flightSteps >= kThrowSteps || now >= launchTime + kThrowDurationMs + 1000;
    if (phase == ThrowPhase::Flying && over) {
        phase = ThrowPhase::Finished;
        pick = PartPick{};
        if (pickMarker)
            pickMarker->setVisible(false);
        finishTime = now;
        // One line per throw, so a session run from a terminal (or a script) can read the result.
        if (printThrowScores) {
            std::printf("Throw over: score %s\n", formatScore(damageScore).c_str());
            std::fflush(stdout);
        }
        return true;
    }
    if (phase != ThrowPhase::Finished && app && model)
        pickAtPointer();
    return false;
}

void PlayState::pickAtPointer()
{
    const RagdollModel* model = app ? app->physics.model : nullptr;
    scene::ISceneManager* smgr = app ? app->sceneManager : nullptr;
    scene::ICameraSceneNode* camera = smgr ? smgr->getActiveCamera() : nullptr;
    if (!camera || !model)
        return;
    const core::line3df ray =
        smgr->getSceneCollisionManager()->getRayFromScreenCoordinates(mouse, camera);
    core::vector3df hit, normal;
    float distance = 0;
    if (RagdollBody* part = pickPart(model, ray, hit, normal, distance)) {
        pickedBody = part;
        pick = PartPick{part, hit, normal};
        if (pickMarker) {
            pickMarker->setPosition(hit);
            pickMarker->setVisible(true);
        }
    } else {
        pick = PartPick{};
        if (pickMarker)
            pickMarker->setVisible(false);
    }
}

void PlayState::push()
{
    // Picked afresh where the press is, against the view on screen: a press that follows a
    // move before any step has picked there still shoves what is under it. One shove a step,
    // as a shove uses up the pick until the next step picks again.
    if (phase == ThrowPhase::Finished || shovedThisStep_ ||
        (replaying && phase == ThrowPhase::Flying))
        return;
    pickAtPointer();
    if (!pick.part)
        return;
    const PartPick target = pick; // the shove uses the pick up
    pushPartAt(target.part, target.point);
    shovedThisStep_ = true;
}

void PlayState::pushPartAt(RagdollBody* part, const core::vector3df& point)
{
    if (!stove || !part)
        return;
    const core::vector3df k = stove->getPosition();
    core::vector3d<dReal> d(dReal(k.X) - dReal(point.X), 0, dReal(k.Z) - dReal(point.Z));
    if (d.getLengthSQ() > 0)
        d.normalize();
    const core::vector3d<dReal> force = d * dReal(kPushForce);
    applyForceAt(part->handle(), force.X, force.Y, force.Z, point.X, point.Y, point.Z);
    GameSound::play(SoundSystem::SC_HIT);
    pick = PartPick{};
    if (pickMarker)
        pickMarker->setVisible(false);
    const bool launches = phase == ThrowPhase::Ready;
    if (launches)
        startThrow();
    if (phase == ThrowPhase::Flying && !replaying) {
        recording.launchedByShove = recording.launchedByShove || launches;
        recording.shoves.push_back({flightSteps, part->fileName, point.X, point.Y, point.Z});
    }
}
