// A throw carried from one play state to the next, as when the display is made anew: a throw is
// a pure function of its replay, so the throw so far replayed to the same step brings the figure
// back bit for bit.
#include "game/PlayState.h"

#include "app/GameApp.h"
#include "game/DamageReport.h"
#include "physics/PhysicsSystem.h"

using namespace irr;

ThrowCarry PlayState::carryThrow() const
{
    ThrowCarry c;
    c.phase = phase;
    c.now = now;
    c.launchTime = launchTime;
    c.finishTime = finishTime;
    c.messageUntil = messageUntil;
    c.flightSteps = flightSteps;
    c.physicsClockMs = app ? app->physics.clockMs : 0.0;
    c.shownScore = shownScore;
    c.paused = paused;
    c.replaying = replaying;
    c.recording = recording;
    c.playback = playback;
    c.nextShove = nextShove;
    c.nextCheck = nextCheck;
    c.divergence = divergence;
    c.message = message;
    return c;
}

bool PlayState::resumeThrow(const ThrowCarry& c, std::string& error)
{
    if (!app)
        return false;
    if (c.phase != ThrowPhase::Ready) {
        // The flight so far, as a replay cut at the step it reached, flown by the flight's own
        // step (the physics is stepped nowhere else).
        Replay sofar = c.replaying ? c.playback : c.recording;
        sofar.steps = c.flightSteps;
        // Its result is not this cut's: a replay's full score would be more than the cut can reach.
        sofar.score = 0;
        sofar.shownScore = 0;
        sofar.damage.clear();
        const GameSound::Hook sounds = app->sounds;
        app->sounds = [](int) {}; // the player heard these already
        bool ok = sofar.steps > 0 && startReplay(sofar, error);
        while (ok && phase == ThrowPhase::Flying && flightSteps < sofar.steps && !replayStalled)
            stepFlight();
        app->sounds = sounds;
        if (ok && (phase != ThrowPhase::Flying || flightSteps != sofar.steps)) {
            error = "the throw could not be replayed to step " + std::to_string(sofar.steps);
            ok = false;
        }
        if (!ok) {
            reset();
            return false;
        }
        phase = c.phase;
        replaying = c.replaying;
        recording = c.recording;
        playback = c.playback;
        nextShove = c.nextShove;
        nextCheck = c.nextCheck;
        divergence = c.divergence;
        if (phase == ThrowPhase::Finished) {
            report = rankDamage(partDamage());
            pick = PartPick{};
            if (pickMarker)
                pickMarker->setVisible(false);
        }
    }
    // The state's clock goes on from where it stood (heldMs is what the clock is behind the
    // update times; the first update after enter then gives now = c.now).
    now = c.now;
    start = 0;
    heldMs = 0u - c.now;
    launchTime = c.launchTime;
    finishTime = c.finishTime;
    message = c.message;
    messageUntil = c.messageUntil;
    paused = c.paused;
    shownScore = c.shownScore;
    app->physics.clockMs = c.physicsClockMs;
    return true;
}
