// Replays and records of the play state: checking a replay against this game and starting it
// (the flight's step in game/ThrowRules.cpp then plays its shoves), the observer of every flight
// step (checkpoints, the room's guard), the end of a throw (kept as the last and maybe best
// record, or a replay's result judged) and the best's check without a window. It steps nothing.
#include "game/PlayState.h"

#include "app/GameApp.h"
#include "game/DamageReport.h"
#include "game/Records.h"
#include "game/ReplayVerifier.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

using namespace irr;

static_assert(kReplayStepMs == kTickMs, "a replay's steps are the physics steps");

void PlayState::measureRoom()
{
    // Every room box's extent as the scene placed it; the floor plane has none.
    roomBox = core::aabbox3df(0, 0, 0, 0, 0, 0);
    bool first = true;
    if (app)
        for (RoomObject* object : roomObjects(&app->physics)) {
            dReal b[6];
            if (object->type != OBJ_BOX || !geomBounds(object->handle(), b))
                continue;
            const core::aabbox3df box(static_cast<float>(b[0]), static_cast<float>(b[2]),
                                      static_cast<float>(b[4]), static_cast<float>(b[1]),
                                      static_cast<float>(b[3]), static_cast<float>(b[5]));
            if (first)
                roomBox = box;
            else
                roomBox.addInternalBox(box);
            first = false;
        }
    // A generous box: the room's largest extent again beyond it on every side. Points on the
    // figure, which the room's walls keep in, are always far inside.
    const core::vector3df extent = roomBox.getExtent();
    const float margin = std::max(std::max(extent.X, extent.Y), std::max(extent.Z, 1.0f));
    roomBox.MinEdge -= core::vector3df(margin);
    roomBox.MaxEdge += core::vector3df(margin);
}

bool PlayState::checkReplay(const Replay& replay, std::string& error) const
{
    if (!app || !app->physics.model) {
        error = "no ragdoll to replay with";
        return false;
    }
    return checkReplayData(replay, dataHash, error) && checkPlayable(replay, error);
}

bool PlayState::checkPlayable(const Replay& replay, std::string& error) const
{
    const RagdollModel* model = app ? app->physics.model : nullptr;
    if (!model) {
        error = "no ragdoll to replay with";
        return false;
    }
    for (const ReplayShove& shove : replay.shoves)
        if (!findPart(model, shove.part.c_str())) {
            error = "the replay shoves a part this ragdoll does not have: " + shove.part;
            return false;
        }
    for (const ReplayShove& shove : replay.shoves) {
        if (!roomBox.isPointInside(core::vector3df(shove.x, shove.y, shove.z))) {
            char text[120];
            std::snprintf(text, sizeof text,
                          "the replay shoves %s at (%g, %g, %g), outside the room",
                          shove.part.c_str(), shove.x, shove.y, shove.z);
            error = text;
            return false;
        }
    }
    for (const ReplayPartDamage& d : replay.damage) {
        const RagdollBody* part = findPart(model, d.part.c_str());
        if (!part) {
            error = "the replay burns a part this ragdoll does not have: " + d.part;
            return false;
        }
        if (d.damage > maxFlightDamage(part, replay.steps) * 1.00001f) {
            error = "the replay's damage of " + d.part + " is more than a throw can do";
            return false;
        }
    }
    // The most any flight of this length can score (every part burnt at the top speed as often
    // as the burn counts): a cheap first bound. A score under it is trusted only once the replay
    // has reproduced it (checkBest). The cap itself is reachable, as the score is shown: a score
    // that rounds to it is allowed.
    const double most = double(maxTotalDamage(model, replay.steps)) * kScoreScale;
    if (roundedScore(replay.score) > roundedScore(most)) {
        error = "the replay's score " + std::to_string(replay.shownScore) +
            " is more than a throw can reach (" + std::to_string(roundedScore(most)) + ")";
        return false;
    }
    return true;
}

bool PlayState::startReplay(const Replay& replay, std::string& error)
{
    if (!checkReplay(replay, error))
        return false;
    const RagdollModel* model = app->physics.model;
    reset();
    replaying = true;
    playedRecord = PlayedRecord::None;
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
    // A record set aside when it loaded: why, at every press (until a throw takes its place).
    const std::string& refusal = best ? records->bestRefusal : records->lastRefusal;
    if (!have && !refusal.empty()) {
        showMessage("REPLAY REFUSED: " + refusal);
        return;
    }
    if (!have) {
        showMessage(best ? "NO BEST THROW YET" : "NO THROW TO REPLAY YET");
        return;
    }
    std::string error;
    watchingFile = false;
    if (!startReplay(best ? records->best : records->last, error))
        showMessage("REPLAY REFUSED: " + error);
    else
        playedRecord = best ? PlayedRecord::Best : PlayedRecord::Last;
}

std::string PlayState::replayDifference() const
{
    std::string text;
    if (divergence.found)
        text = "the path differs from the record from step " + std::to_string(divergence.step);
    if (damageScore == playback.score)
        return text.empty() ? text : text + "; the score is as recorded";
    const int here = roundedScore(damageScore);
    char scores[120];
    // Scores that round alike are shown with their fractions, so that the two read apart.
    if (here == playback.shownScore)
        std::snprintf(scores, sizeof scores, "scored %.3f here, %.3f recorded", damageScore,
                      playback.score);
    else
        std::snprintf(scores, sizeof scores, "scored %d here, %d recorded", here,
                      playback.shownScore);
    return text.empty() ? scores : text + "; " + scores;
}

namespace {
// The file name a record's reason starts with.
const char* recordName(PlayState::PlayedRecord record)
{
    return record == PlayState::PlayedRecord::Best ? "best.replay" : "last.replay";
}
} // namespace

void PlayState::checkBest()
{
    if (!records || !records->bestPending() || (bestCheck && !bestCheck->done()))
        return;
    bestCheck = std::make_unique<ReplayVerifier>(records->best, app ? app->device : nullptr);
}

void PlayState::pollBestCheck()
{
    if (!bestCheck || !bestCheck->done())
        return;
    const std::unique_ptr<ReplayVerifier> check = std::move(bestCheck);
    if (check->outcome() == ReplayVerifier::Outcome::Unchecked) {
        // Nothing is known: the best stays, untrusted (BEST shows no number).
        std::fprintf(stderr, "best.replay could not be checked: %s\n", check->reason().c_str());
        return;
    }
    if (records) {
        records->bestChecked(check->replay(),
                             check->outcome() == ReplayVerifier::Outcome::Reproduced,
                             "best.replay does not replay as recorded: " + check->reason());
        checkBest(); // a best another game wrote meanwhile
    }
}

// A record played with R or B that does not come out as recorded is set aside, as one that fails
// its check at start-up; records of another simulation are not expected to.
static void judgePlayedRecord(PlayState& state, bool reproduced, const std::string& why)
{
    const PlayState::PlayedRecord which = state.playedRecord;
    state.playedRecord = PlayState::PlayedRecord::None;
    if (which == PlayState::PlayedRecord::None || !state.records ||
        state.playback.simulation != kSimulationVersion)
        return;
    const std::string reason =
        std::string(recordName(which)) + " does not replay as recorded: " + why;
    if (which == PlayState::PlayedRecord::Best)
        state.records->bestChecked(state.playback, reproduced, reason);
    else
        state.records->lastChecked(state.playback, reproduced, reason);
}

void PlayState::openReplay(const std::string& path)
{
    Replay replay;
    std::string error;
    watchingFile = loadReplayFile(path, replay, error) && startReplay(replay, error);
    if (watchingFile)
        return;
    // The whole path on stderr; on screen the file's name only, so the notice stays short.
    std::string reason = error.find(path) == std::string::npos ? path + ": " + error : error;
    std::fprintf(stderr, "REPLAY REFUSED: %s\n", reason.c_str());
    const std::string name = std::filesystem::path(path).filename().string();
    for (std::size_t at = reason.find(path); at != std::string::npos;
         at = reason.find(path, at + name.size()))
        reason.replace(at, path.size(), name);
    showNotice("REPLAY REFUSED: " + reason);
}

void PlayState::flightStepTaken()
{
    // A stranger's shoves may fling the figure so hard that the next step would fail inside the
    // physics (it stops the program on positions it cannot place): the replay stops first.
    if (replaying && !figureInRoom()) {
        const uint32_t step = flightSteps;
        judgePlayedRecord(*this, false, "the figure left the room at step " + std::to_string(step));
        reset();
        showMessage("REPLAY STOPPED: THE FIGURE LEFT THE ROOM AT STEP " + std::to_string(step));
        return;
    }
    if (flightSteps % kReplayCheckInterval == 0)
        checkpoint();
}

bool PlayState::figureInRoom() const
{
    if (!app)
        return true;
    for (int i = 0; i < kPartCount; ++i) {
        const RagdollBody* part = ragdollPart(&app->physics, i);
        if (!part || !part->physics.body)
            continue;
        const core::vector3d<dReal> p = bodyPosition(&part->physics);
        dReal q[4];
        bodyQuaternion(&part->physics, q);
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(q[i]))
                return false;
        // Written so that NaN fails it too.
        if (!(p.X >= roomBox.MinEdge.X && p.X <= roomBox.MaxEdge.X && p.Y >= roomBox.MinEdge.Y &&
              p.Y <= roomBox.MaxEdge.Y && p.Z >= roomBox.MinEdge.Z && p.Z <= roomBox.MaxEdge.Z))
            return false;
    }
    return true;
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
    if (app)
        for (int i = 0; i < kPartCount; ++i)
            if (const RagdollBody* part = ragdollPart(&app->physics, i))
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
        // A replay that does not come out as recorded means the data or the code changed, or
        // the file was edited. A shared file's result is always shown: the player opened it to
        // compare.
        const std::string difference = replayDifference();
        const bool watched = watchingFile;
        watchingFile = false;
        if (watched)
            showMessage("replay scored " + std::to_string(roundedScore(damageScore)) +
                        ", recorded " + std::to_string(playback.shownScore) +
                        (difference.empty() ? "" : "; " + difference));
        else if (!difference.empty())
            showMessage("replay differs: " + difference);
        judgePlayedRecord(*this, difference.empty(), difference);
        return;
    }
    recording.steps = flightSteps;
    recording.score = damageScore;
    recording.shownScore = roundedScore(damageScore);
    recording.damage.clear();
    for (const auto& p : parts)
        if (p.second != 0.0f)
            recording.damage.push_back({p.first, p.second});
    if (records && recording.steps > 0 && recording.shoves.size() <= kReplayMaxShoves) {
        records->throwFinished(recording);
        checkBest(); // a better best another game left on disk
        // Already on stderr; once on screen too, as the records stop being written.
        if (!records->writeFailure.empty()) {
            showNotice("THROW RECORDS ARE NOT KEPT: " + records->writeFailure);
            records->writeFailure.clear();
        }
    }
}
