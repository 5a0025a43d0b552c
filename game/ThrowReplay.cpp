// Replays of throws, the kept records and the damage report of the play state.
#include "game/PlayState.h"

#include "app/GameApp.h"
#include "game/DamageReport.h"
#include "game/Records.h"
#include "physics/PhysicsSystem.h"
#include "physics/PhysicsWorld.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "ui/Font.h"

#include <cstdio>

using namespace irr;

namespace {
constexpr u32 kMessageMs = 4000;
} // namespace

void PlayState::showMessage(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    message = text;
    messageUntil = now + kMessageMs;
}

bool PlayState::startReplay(const Replay& replay, std::string& error)
{
    const RagdollModel* model = app ? app->physics.model : nullptr;
    if (!model) {
        error = "no ragdoll to replay with";
        return false;
    }
    if (replay.dataHash != dataHash) {
        error = "the replay was made on other game data (" + formatDataHash(replay.dataHash) +
            ", this is " + formatDataHash(dataHash) + ")";
        return false;
    }
    for (const ReplayShove& shove : replay.shoves)
        if (!findPart(model, shove.part.c_str())) {
            error = "the replay shoves a part this ragdoll does not have: " + shove.part;
            return false;
        }
    reset();
    replaying = true;
    playback = replay;
    if (replay.simulation != kSimulationVersion)
        showMessage("replay recorded with simulation " + std::to_string(replay.simulation) +
                    ", this is " + std::to_string(kSimulationVersion));
    if (replay.launchedByShove) {
        const ReplayShove& first = replay.shoves.front();
        pushPartAt(findPart(model, first.part.c_str()), core::vector3df(first.x, first.y, first.z));
        nextShove = 1;
    } else {
        startThrow();
    }
    return phase == ThrowPhase::Flying;
}

void PlayState::replayKey(bool best)
{
    if (!records)
        return;
    const bool have = best ? records->hasBest : records->hasLast;
    if (!have && (best ? records->bestForeign : records->lastForeign)) {
        showMessage(best ? "REPLAY REFUSED: THE BEST THROW WAS MADE ON OTHER GAME DATA"
                         : "REPLAY REFUSED: THE LAST THROW WAS MADE ON OTHER GAME DATA");
        return;
    }
    if (!have) {
        showMessage(best ? "NO BEST THROW YET" : "NO THROW TO REPLAY YET");
        return;
    }
    std::string error;
    if (!startReplay(best ? records->best : records->last, error))
        showMessage("REPLAY REFUSED: " + error);
}

void PlayState::stepFlight()
{
    if (replaying) {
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
    if (flightSteps % kReplayCheckInterval == 0)
        checkpoint();
}

void PlayState::checkpoint()
{
    const uint64_t hash = app ? app->physics.poseHash() : 0;
    if (!replaying) {
        recording.checks.push_back({flightSteps, hash});
        return;
    }
    while (nextCheck < playback.checks.size() && playback.checks[nextCheck].step < flightSteps)
        ++nextCheck;
    if (nextCheck >= playback.checks.size() || playback.checks[nextCheck].step != flightSteps)
        return;
    const uint64_t recorded = playback.checks[nextCheck++].hash;
    if (recorded == hash || divergence.found)
        return;
    divergence = {true, flightSteps, recorded, hash};
    showMessage("replay diverged at step " + std::to_string(flightSteps) + " (recorded " +
                formatPoseHash(recorded) + ", here " + formatPoseHash(hash) + ")");
}

std::vector<std::pair<std::string, float>> PlayState::partDamage() const
{
    std::vector<std::pair<std::string, float>> parts;
    if (app && app->physics.world)
        for (const RagdollBody* part : app->physics.world->partTable)
            if (part)
                parts.emplace_back(part->fileName, part->damage);
    return parts;
}

void PlayState::throwFinished()
{
    if (flightSteps % kReplayCheckInterval != 0)
        checkpoint(); // the last step's
    const std::vector<std::pair<std::string, float>> parts = partDamage();
    report = rankDamage(parts);
    if (replaying) {
        // A replay that does not come out as recorded means the data or the code changed.
        if (!(damageScore == playback.score) || divergence.found)
            showMessage("replay scored " + std::to_string(static_cast<int>(damageScore + 0.5)) +
                        ", recorded " + std::to_string(playback.shownScore));
        return;
    }
    recording.steps = flightSteps;
    recording.score = damageScore;
    recording.shownScore = static_cast<int>(damageScore + 0.5);
    recording.damage.clear();
    for (const auto& p : parts)
        if (p.second != 0.0f)
            recording.damage.push_back({p.first, p.second});
    if (records && recording.steps > 0 && recording.shoves.size() <= kReplayMaxShoves)
        records->throwFinished(recording);
}

DamageReportLayout PlayState::composeReport(u32, u32 screenHeight, u32, u32 buttonHeight) const
{
    if (phase != ThrowPhase::Finished || report.empty() || !app || !app->textFont)
        return {};
    // Above the button's top edge and above the score's cell, whichever is higher.
    const float buttonTop = float(screenHeight) - float(buttonHeight) - float(kHudMargin);
    const float scoreTop = float(screenHeight) - float(kHudMargin) -
        (app->numberFont ? float(app->numberFont->getHeight()) : 0.0f);
    Font* font = app->textFont;
    return layoutDamageReport(
        report, buttonTop < scoreTop ? buttonTop : scoreTop, float(font->getHeight()),
        [font](const std::string& text) { return font->getTextWidth(text.c_str(), 1.0f); });
}
