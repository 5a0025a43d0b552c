#include "throw/Throw.h"

#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include <cstdio>

// Irrlicht's Windows headers define snprintf as _snprintf; the standard function is meant here.
#undef snprintf
#include <limits>

using namespace irr;

namespace {
constexpr uint32_t kAlwaysDue = std::numeric_limits<uint32_t>::max();
} // namespace

Throw::Throw(std::shared_ptr<const ThrowWorld> world) : world_(std::move(world)) {}

void Throw::reset(PhysicsSystem& physics, uint32_t nowMs)
{
    physics.reset(nowMs);
    const std::shared_ptr<const ThrowWorld> world = std::move(world_);
    *this = Throw(world);
    clockMs_ = physics.clockMs;
}

void Throw::begin(uint32_t nowMs, ThrowEvents& events)
{
    stage_ = Stage::Flying;
    launchMs_ = nowMs;
    steps_ = 0;
    nextShove_ = 0;
    nextCheck_ = 0;
    stalled_ = false;
    leftRoom_ = false;
    divergence_ = ReplayDivergence{};
    finalScore_ = 0;
    if (!replaying_) {
        recording_ = Replay{};
        recording_.dataHash = world_ ? world_->dataHash : 0;
        recording_.launchedByShove = false;
    }
    events.push_back({ThrowEventType::Launched, 0, {}, {}, 0, 0});
}

void Throw::launch(uint32_t nowMs, ThrowEvents& events)
{
    if (stage_ == Stage::Ready)
        begin(nowMs, events);
}

void Throw::land(RagdollBody* part, const core::vector3df& point, uint32_t nowMs,
                 ThrowEvents& events)
{
    if (!world_->hasStove || !part)
        return;
    const core::vector3df k = world_->stove;
    core::vector3d<dReal> d(dReal(k.X) - dReal(point.X), 0, dReal(k.Z) - dReal(point.Z));
    if (d.getLengthSQ() > 0)
        d.normalize();
    const core::vector3d<dReal> force = d * dReal(kPushForce);
    applyForceAt(part->handle(), force.X, force.Y, force.Z, point.X, point.Y, point.Z);
    events.push_back({ThrowEventType::ShoveLanded, steps_, part->fileName, point, 0, 0});
    const bool launches = stage_ == Stage::Ready;
    if (launches)
        begin(nowMs, events);
    if (!replaying_) {
        recording_.launchedByShove = recording_.launchedByShove || launches;
        recording_.shoves.push_back({steps_, part->fileName, point.X, point.Y, point.Z});
    }
}

bool Throw::shove(PhysicsSystem& physics, RagdollBody* part, const core::vector3df& point,
                  uint32_t nowMs, ThrowEvents& events)
{
    if (!world_ || !world_->hasStove || !part || part->owner != &physics || stage_ == Stage::Over ||
        (replaying_ && stage_ == Stage::Flying))
        return false;
    land(part, point, nowMs, events);
    return true;
}

bool Throw::startReplay(PhysicsSystem& physics, const Replay& replay, uint32_t nowMs,
                        std::string& error, ThrowEvents& events)
{
    if (!world_ || !physics.model) {
        error = "no ragdoll to replay with";
        return false;
    }
    if (!checkReplay(*world_, replay, error))
        return false;
    if (replay.launchedByShove && !world_->hasStove) {
        error = "the room has no stove to shove towards";
        return false;
    }
    reset(physics, nowMs);
    replaying_ = true;
    playback_ = replay;
    if (replay.launchedByShove) {
        const ReplayShove& first = replay.shoves.front();
        land(findPart(physics.model, first.part.c_str()),
             core::vector3df(first.x, first.y, first.z), nowMs, events);
        nextShove_ = 1;
    } else {
        begin(nowMs, events);
    }
    return true;
}

void Throw::update(PhysicsSystem& physics, uint32_t nowMs, ThrowEvents& events)
{
    if (stage_ != Stage::Flying)
        return;
    bool step = true;
    if (replaying_) {
        // Done at its recorded length; otherwise the shoves recorded before this step land now,
        // as they did in the throw.
        step = steps_ < playback_.steps;
        while (step && nextShove_ < playback_.shoves.size() &&
               playback_.shoves[nextShove_].step == steps_) {
            const ReplayShove& shove = playback_.shoves[nextShove_++];
            land(findPart(physics.model, shove.part.c_str()),
                 core::vector3df(shove.x, shove.y, shove.z), nowMs, events);
        }
    }
    // A replay takes one step per update whatever its clock; a throw steps when its clock is due.
    if (step && !physics.step(replaying_ ? kAlwaysDue : nowMs))
        stalled_ = replaying_;
    else if (step) {
        ++steps_;
        for (RagdollBody* part : physics.burns)
            events.push_back({ThrowEventType::Burn, steps_, part->fileName, {}, 0, 0});
        stepTaken(physics, events);
    }
    clockMs_ = physics.clockMs;
    if (stage_ != Stage::Flying)
        return; // stopped by the room's guard
    // A throw ends after its ten seconds of physics steps (a second more of the state's clock
    // ends one whose physics stalled), a replay after the original's number of steps: both are
    // exact whatever the frame times.
    const bool over = replaying_
        ? steps_ >= playback_.steps || stalled_
        : steps_ >= kThrowSteps || nowMs >= launchMs_ + kThrowDurationMs + 1000;
    if (over)
        finish(physics, events);
}

void Throw::stepTaken(PhysicsSystem& physics, ThrowEvents& events)
{
    // A stranger's shoves may fling the figure so hard that the next step would fail inside the
    // physics (it stops the program on positions it cannot place): the replay stops first.
    if (replaying_ && !figureInRoom(physics, world_->room)) {
        stage_ = Stage::Over;
        leftRoom_ = true;
        events.push_back({ThrowEventType::LeftRoom, steps_, {}, {}, 0, 0});
        return;
    }
    if (steps_ % kReplayCheckInterval == 0)
        checkpoint(physics, events);
}

void Throw::checkpoint(PhysicsSystem& physics, ThrowEvents& events)
{
    const uint64_t hash = physics.poseHash();
    if (!replaying_) {
        recording_.checks.push_back({steps_, hash});
        return;
    }
    const std::vector<ReplayCheck>& checks = playback_.checks;
    while (nextCheck_ < checks.size() && checks[nextCheck_].step < steps_)
        ++nextCheck_;
    if (nextCheck_ >= checks.size() || checks[nextCheck_].step != steps_)
        return;
    const uint64_t recorded = checks[nextCheck_++].hash;
    if (recorded == hash || divergence_.found)
        return;
    divergence_ = {true, steps_, recorded, hash};
    events.push_back({ThrowEventType::CheckpointDiffers, steps_, {}, {}, recorded, hash});
}

void Throw::finish(PhysicsSystem& physics, ThrowEvents& events)
{
    if (steps_ % kReplayCheckInterval != 0)
        checkpoint(physics, events); // the last step's
    stage_ = Stage::Over;
    finalScore_ = throwScore(physics);
    if (!replaying_) {
        recording_.steps = steps_;
        recording_.score = finalScore_;
        recording_.shownScore = roundedScore(finalScore_);
        recording_.damage.clear();
        for (int i = 0; i < kPartCount; ++i)
            if (const RagdollBody* part = ragdollPart(&physics, i); part && part->damage != 0.0f)
                recording_.damage.push_back({part->fileName, part->damage});
    }
    events.push_back({ThrowEventType::Finished, steps_, {}, {}, 0, 0});
}

std::string Throw::difference() const
{
    std::string text;
    if (divergence_.found)
        text = "the path differs from the record from step " + std::to_string(divergence_.step);
    if (finalScore_ == playback_.score)
        return text.empty() ? text : text + "; the score is as recorded";
    const int here = roundedScore(finalScore_);
    char scores[120];
    // Scores that round alike are shown with their fractions, so that the two read apart.
    if (here == playback_.shownScore)
        std::snprintf(scores, sizeof scores, "scored %.3f here, %.3f recorded", finalScore_,
                      playback_.score);
    else
        std::snprintf(scores, sizeof scores, "scored %d here, %d recorded", here,
                      playback_.shownScore);
    return text.empty() ? scores : text + "; " + scores;
}

bool Throw::restore(PhysicsSystem& physics, std::string& error) const
{
    if (stage_ == Stage::Ready) {
        physics.reset(0);
        physics.clockMs = clockMs_;
        return true;
    }
    // The flight so far, as a replay cut at the step it reached. Its result is not the cut's: a
    // replay's full score would be more than the cut can reach.
    Replay sofar = replaying_ ? playback_ : recording_;
    sofar.steps = steps_;
    sofar.score = 0;
    sofar.shownScore = 0;
    sofar.damage.clear();
    Throw again(world_);
    ThrowEvents heard; // the player heard these already
    bool ok = sofar.steps > 0 && again.startReplay(physics, sofar, 0, error, heard);
    while (ok && again.stage_ == Stage::Flying && again.steps_ < sofar.steps && !again.stalled_)
        again.update(physics, kAlwaysDue, heard);
    if (ok && (again.leftRoom_ || again.steps_ != sofar.steps)) {
        error = "the throw could not be replayed to step " + std::to_string(sofar.steps);
        ok = false;
    }
    if (!ok) {
        physics.reset(0);
        return false;
    }
    physics.clockMs = clockMs_;
    return true;
}

bool playReplay(Throw& played, PhysicsSystem& physics, const Replay& replay, std::string& error,
                const std::function<bool()>& keepGoing)
{
    ThrowEvents events;
    if (!played.startReplay(physics, replay, 0, error, events))
        return false;
    // Bounded by the file's step count: a replay takes one physics step per update.
    for (uint32_t i = 0; i <= replay.steps && played.stage() == Throw::Stage::Flying; ++i) {
        if (keepGoing && !keepGoing())
            break;
        events.clear();
        played.update(physics, 0, events);
    }
    return true;
}
