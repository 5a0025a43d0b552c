// The play state's side of a throw: the throw step of every update (the throw's own step, the
// score, picking), what a reset, a launch and a shove ask of the throw, what its events sound and
// show like, and what becomes of a throw when it is over: a record kept, or a replay's result
// judged. Replays and the records' check start here too. The throw itself (its steps, shoves,
// checkpoints and score) is throw/Throw.cpp's.
#include "game/PlayState.h"

#include "app/GameApp.h"
#include "audio/SoundSystem.h"
#include "common/AtomicFile.h"
#include "game/DamageReport.h"
#include "game/GameSound.h"
#include "game/PlayerWords.h"
#include "game/Records.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "throw/RecordCheck.h"

#include <cstdio>
#include <filesystem>

using namespace irr;

bool PlayState::update(u32 timeMs)
{
    if (start == 0)
        start = timeMs;
    pollBestCheck();
    if (held()) {
        // The clock stands still: the time held is taken out of it, so a held throw goes on
        // with the same steps, countdown and swell as if there had been no hold.
        heldMs_ = timeMs - start - now;
        return true;
    }
    now = timeMs - start - heldMs_;
    if (!def_.replayToOpen.empty()) {
        // Once, when the sauna is ready: a replay is never a record, whatever the file's name.
        const std::string path = std::move(def_.replayToOpen);
        def_.replayToOpen.clear();
        openReplay(path);
    }
    // The throw step: the throw's own step, the score, then picking while the throw is not over.
    shovedThisStep_ = false;
    ThrowEvents events;
    if (app)
        throw_.update(app->physics, now, events);
    handle(events);
    damageScore = app ? throwScore(app->physics) : 0.0;
    shownScore = (shownScore * 3.0 + damageScore) * 0.25;
    if (phase != ThrowPhase::Finished && app && app->physics.model)
        pickAtPointer();
    return true;
}

void PlayState::reset()
{
    if (app)
        throw_.reset(app->physics, now);
    pick_ = PartPick{};
    if (pickMarker)
        pickMarker->setVisible(false);
    phase = ThrowPhase::Ready;
    report_.clear();
}

void PlayState::startThrow()
{
    ThrowEvents events;
    throw_.launch(now, events);
    handle(events);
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
        pick_ = PartPick{part, hit, normal};
        if (pickMarker) {
            pickMarker->setPosition(hit);
            pickMarker->setVisible(true);
        }
    } else {
        pick_ = PartPick{};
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
        (throw_.replaying() && phase == ThrowPhase::Flying))
        return;
    pickAtPointer();
    if (!pick_.part)
        return;
    const PartPick target = pick_; // the shove uses the pick up
    pushPartAt(target.part, target.point);
    shovedThisStep_ = true;
}

void PlayState::pushPartAt(RagdollBody* part, const core::vector3df& point)
{
    ThrowEvents events;
    if (app && throw_.shove(app->physics, part, point, now, events))
        handle(events);
}

void PlayState::handle(const ThrowEvents& events)
{
    for (const ThrowEvent& e : events) {
        switch (e.type) {
        case ThrowEventType::ShoveLanded:
            GameSound::play(SoundSystem::SC_HIT);
            pick_ = PartPick{};
            if (pickMarker)
                pickMarker->setVisible(false);
            break;
        case ThrowEventType::Launched:
            phase = ThrowPhase::Flying;
            GameSound::play(SoundSystem::SC_SELECT);
            damageScore = shownScore = 0.0;
            launchTime = now;
            report_.clear();
            break;
        case ThrowEventType::Burn:
            // The part glows (the physics tints it) and cries out.
            GameSound::play(SoundSystem::SC_HURT);
            break;
        case ThrowEventType::CheckpointDiffers:
            showMessage("THE REPLAY HAS LEFT ITS RECORDED PATH",
                        "replay diverged at step " + std::to_string(e.step) + " (recorded " +
                            formatPoseHash(e.recorded) + ", here " + formatPoseHash(e.here) + ")");
            break;
        case ThrowEventType::LeftRoom: replayStopped(e.step); return;
        case ThrowEventType::Finished:
            phase = ThrowPhase::Finished;
            pick_ = PartPick{};
            if (pickMarker)
                pickMarker->setVisible(false);
            finishTime = now;
            // One line per throw, so a session run from a terminal (or a script) can read it.
            if (def_.printThrowScores) {
                std::printf("Throw over: score %s\n", formatScore(throw_.finalScore()).c_str());
                std::fflush(stdout);
            }
            throwFinished();
            break;
        }
    }
}

void PlayState::replayStopped(uint32_t step)
{
    judgePlayedRecord(false, "the figure left the room at step " + std::to_string(step));
    reset();
    showMessage("REPLAY STOPPED: THE FIGURE LEFT THE ROOM AT STEP " + std::to_string(step));
}

void PlayState::throwFinished()
{
    report_ = app ? rankDamage(partDamage(app->physics)) : std::vector<DamageReportRow>{};
    if (throw_.replaying()) {
        // A replay that does not come out as recorded means the data or the code changed, or
        // the file was edited. A shared file's result is always shown: the player opened it to
        // compare.
        const std::string difference = throw_.difference();
        const bool watched = watchingFile_;
        watchingFile_ = false;
        const int here = roundedScore(throw_.finalScore());
        const Replay& played = throw_.playback();
        // The result line for a terminal or a script, as the throw ends; the player's words on
        // screen.
        if (def_.printThrowScores) {
            std::printf("replay scored %d, recorded %d%s\n", here, played.shownScore,
                        difference.empty() ? "" : ("; " + difference).c_str());
            std::fflush(stdout);
        }
        if (watched || !difference.empty())
            showNotice(replayResultWords(here, played.shownScore, difference.empty(),
                                         played.simulation == kSimulationVersion));
        judgePlayedRecord(difference.empty(), difference);
        return;
    }
    if (roundedScore(throw_.finalScore()) > 0)
        scoredOnce_ = true;
    const Replay& recording = throw_.recording();
    if (records_ && recording.steps > 0 && recording.shoves.size() <= kReplayMaxShoves) {
        records_->throwFinished(recording);
        checkBest(); // a better best another game left on disk
        tellRecordsFailure();
    }
}

void PlayState::tellRecordsFailure()
{
    // Already on stderr; once on screen too, as the records stop being written.
    if (records_ && !records_->writeFailure.empty()) {
        showNotice("THROW RECORDS ARE NOT KEPT: " + records_->writeFailure);
        records_->writeFailure.clear();
    }
}

bool PlayState::startReplay(const Replay& replay, std::string& error)
{
    if (!app) {
        error = "no ragdoll to replay with";
        return false;
    }
    ThrowEvents events;
    if (!throw_.startReplay(app->physics, replay, now, error, events))
        return false;
    // The state as a reset leaves it, then the replay's launch.
    pick_ = PartPick{};
    if (pickMarker)
        pickMarker->setVisible(false);
    phase = ThrowPhase::Ready;
    report_.clear();
    playedRecord_ = PlayedRecord::None;
    if (replay.simulation != kSimulationVersion)
        showMessage("THIS REPLAY WAS MADE BY ANOTHER VERSION OF THE GAME: IT MAY SCORE OTHERWISE",
                    "replay recorded with simulation " + std::to_string(replay.simulation) +
                        ", this is " + std::to_string(kSimulationVersion));
    handle(events);
    return phase == ThrowPhase::Flying;
}

void PlayState::replayKey(bool best)
{
    if (!records_)
        return;
    ThrowRecords& r = *records_;
    const bool have = best ? r.hasBest : r.hasLast;
    if (!have && (best ? r.bestForeign : r.lastForeign)) {
        showMessage(best ? "REPLAY REFUSED: THE BEST THROW WAS MADE ON OTHER GAME DATA"
                         : "REPLAY REFUSED: THE LAST THROW WAS MADE ON OTHER GAME DATA");
        return;
    }
    // A record set aside when it loaded: why, at every press (until a throw takes its place).
    const std::string& refusal = best ? r.bestRefusal : r.lastRefusal;
    const char* what = best ? "THE BEST THROW" : "THE LAST THROW";
    if (!have && !refusal.empty()) {
        showMessage("REPLAY REFUSED: " + refusalWords(best ? r.bestFault : r.lastFault, what),
                    "REPLAY REFUSED: " + refusal);
        return;
    }
    if (!have) {
        showMessage(best ? "NO BEST THROW YET" : "NO THROW TO REPLAY YET");
        return;
    }
    std::string error;
    watchingFile_ = false;
    if (!startReplay(best ? r.best : r.last, error))
        showMessage("REPLAY REFUSED: " + refusalWords(ReplayFault::Impossible, what),
                    "REPLAY REFUSED: " + error);
    else
        playedRecord_ = best ? PlayedRecord::Best : PlayedRecord::Last;
}

void PlayState::judgePlayedRecord(bool reproduced, const std::string& why)
{
    // A record played with R or B that does not come out as recorded is set aside, as one that
    // fails its check at start-up; records of another simulation are not expected to.
    const PlayedRecord which = playedRecord_;
    playedRecord_ = PlayedRecord::None;
    if (which == PlayedRecord::None || !records_ ||
        throw_.playback().simulation != kSimulationVersion)
        return;
    const std::string reason =
        std::string(which == PlayedRecord::Best ? "best.replay" : "last.replay") +
        " does not replay as recorded: " + why;
    if (which == PlayedRecord::Best)
        records_->bestChecked(throw_.playback(), reproduced, reason);
    else
        records_->lastChecked(throw_.playback(), reproduced, reason);
}

void PlayState::openReplay(const std::string& path)
{
    // Stage by stage, so that the player is told which way the file is wrong.
    Replay replay;
    std::string text, error;
    ReplayFault fault = ReplayFault::None;
    if (!readSmallFile(path, kReplayMaxBytes, text, error))
        fault = ReplayFault::Unreadable;
    else if (!parseReplay(text, replay, error))
        fault = ReplayFault::Damaged;
    else if (world_ && !checkReplayData(replay, world_->dataHash, error))
        fault = ReplayFault::OtherData;
    else if (!startReplay(replay, error))
        fault = ReplayFault::Impossible;
    watchingFile_ = fault == ReplayFault::None;
    if (watchingFile_)
        return;
    // The whole path and the technical reason on stderr; on screen the file's name and what is
    // wrong with it, in one line.
    const std::string reason = error.find(path) == std::string::npos ? path + ", " + error : error;
    std::fprintf(stderr, "REPLAY REFUSED: %s\n", reason.c_str());
    showNotice("REPLAY REFUSED: " +
               refusalWords(fault, std::filesystem::path(path).filename().string()));
}

void PlayState::checkBest()
{
    if (!records_ || !records_->bestPending() || (bestCheck_ && !bestCheck_->done()))
        return;
    // The worker gets its own copy of the world; the main thread only hands it out.
    bestCheck_ = std::make_unique<RecordCheck>(*world_, records_->best);
}

void PlayState::pollBestCheck()
{
    if (!bestCheck_ || !bestCheck_->done())
        return;
    const std::unique_ptr<RecordCheck> check = std::move(bestCheck_);
    if (check->outcome() == RecordCheck::Outcome::Unchecked) {
        // Nothing is known: the best stays, untrusted (BEST shows no number).
        std::fprintf(stderr, "best.replay could not be checked: %s\n", check->reason().c_str());
        return;
    }
    if (records_) {
        records_->bestChecked(check->replay(), check->outcome() == RecordCheck::Outcome::Reproduced,
                              "best.replay does not replay as recorded: " + check->reason());
        checkBest(); // a best another game wrote meanwhile
    }
}
