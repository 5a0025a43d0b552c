#include "game/Records.h"

#include "common/AtomicFile.h"
#include "common/FolderLock.h"
#include "common/UserFolders.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
const char* const kLockName = "records.lock";
// Set-aside files are numbered up to this; beyond it the record stays where it is.
constexpr int kMaxAsideNumber = 999;

bool sameRecord(const Replay& a, const Replay& b)
{
    return formatReplay(a) == formatReplay(b);
}

bool nameTaken(const std::string& path)
{
    std::error_code failed;
    return fs::exists(fs::symlink_status(path, failed));
}
} // namespace

std::string ThrowRecords::defaultFolder()
{
    return userRecordsFolder();
}

ThrowRecords::ThrowRecords(std::string folder, uint64_t dataHash)
    : folder_(std::move(folder)), dataHash_(dataHash), disabled_(folder_.empty())
{
}

void ThrowRecords::load(const Check& check)
{
    check_ = check;
    if (disabled_)
        return;
    // Under the lock when there is a folder to lock, so that no other game writes a record while
    // this one may set it aside; without one (no folder yet) the records are read all the same.
    FolderLock lock(folder_, kLockName);
    for (const std::string& path : {bestPath(), lastPath()})
        if (const int removed = removeStaleTemporaries(path))
            std::fprintf(stderr, "Removed %d temporary file%s a stopped game left beside %s\n",
                         removed, removed == 1 ? "" : "s", path.c_str());
    hasBest = readRecord(bestPath(), best, bestForeign, bestRefusal, bestFault);
    bestTrust =
        best.simulation == kSimulationVersion ? BestTrust::Pending : BestTrust::OtherSimulation;
    hasLast = readRecord(lastPath(), last, lastForeign, lastRefusal, lastFault);
}

bool ThrowRecords::readRecord(const std::string& path, Replay& replay, bool& foreign,
                              std::string& refusal, ReplayFault& fault)
{
    foreign = false;
    refusal.clear();
    fault = ReplayFault::None;
    replay = Replay{};
    // Whatever has the name counts, even a link to nothing: it is in the way of the record.
    if (!nameTaken(path))
        return false;
    const std::string name = fs::path(path).filename().string();
    std::string text, error;
    bool ok = readSmallFile(path, kReplayMaxBytes, text, error);
    fault = ok ? fault : ReplayFault::Unreadable;
    // The reason names the record, not its whole path: it is shown on screen at B or R.
    for (std::size_t at; !ok && (at = error.find(path)) != std::string::npos;)
        error.replace(at, path.size(), name);
    if (ok && !parseReplay(text, replay, error)) {
        ok = false;
        fault = ReplayFault::Damaged;
        error = name + ", " + error;
    }
    // The file is named rather than the two data hashes: the line says which record it was.
    if (ok && !checkReplayData(replay, dataHash_, error)) {
        ok = false;
        foreign = true;
        fault = ReplayFault::OtherData;
        error = name + " was made on other game data";
    }
    if (ok && check_ && !check_(replay, error)) {
        ok = false;
        fault = ReplayFault::Impossible;
    }
    if (ok)
        return true;
    replay = Replay{};
    refusal = error;
    setAside(path, ".bad", error);
    return false;
}

void ThrowRecords::setAside(const std::string& path, const char* suffix, const std::string& reason)
{
    // Never over an earlier one: the player may want each of them.
    const std::string first = path + suffix;
    std::string aside = first;
    for (int n = 1; nameTaken(aside) && n <= kMaxAsideNumber; ++n)
        aside = first + "." + std::to_string(n);
    if (nameTaken(aside)) {
        std::fprintf(stderr,
                     "Record %s could not be set aside as %s (nor with a number up to %d, all "
                     "taken): %s\n",
                     path.c_str(), first.c_str(), kMaxAsideNumber, reason.c_str());
        return;
    }
    std::error_code failed;
    fs::rename(path, aside, failed);
    if (failed)
        std::fprintf(stderr, "Record %s could not be set aside as %s (%s): %s\n", path.c_str(),
                     aside.c_str(), failed.message().c_str(), reason.c_str());
    else
        std::fprintf(stderr, "Record set aside as %s: %s\n", aside.c_str(), reason.c_str());
}

bool ThrowRecords::fileHolds(const std::string& path, const Replay& replay) const
{
    std::string text, error;
    Replay onDisk;
    return readSmallFile(path, kReplayMaxBytes, text, error) && parseReplay(text, onDisk, error) &&
        sameRecord(onDisk, replay);
}

bool ThrowRecords::underLock(const std::function<void()>& work)
{
    if (disabled_)
        return false;
    std::error_code failed;
    fs::create_directories(folder_, failed);
    if (failed) {
        stopWriting("cannot make " + folder_ + ": " + failed.message());
        return false;
    }
    FolderLock lock(folder_, kLockName);
    if (!lock.locked()) {
        stopWriting(lock.error());
        return false;
    }
    work();
    return true;
}

void ThrowRecords::rereadBest()
{
    Replay onDisk;
    const bool there = readRecord(bestPath(), onDisk, bestForeign, bestRefusal, bestFault);
    if (!there) {
        // Gone (removed, or set aside just now): no best to beat.
        hasBest = false;
        best = Replay{};
        return;
    }
    if (hasBest && sameRecord(onDisk, best))
        return;
    // Another game's, or put there by hand: not trusted until its replay has been played.
    best = onDisk;
    hasBest = true;
    bestTrust =
        best.simulation == kSimulationVersion ? BestTrust::Pending : BestTrust::OtherSimulation;
}

bool ThrowRecords::offerBest(const Replay& trusted)
{
    if (!disabled_)
        rereadBest();
    const bool otherSimulation = hasBest && bestTrust == BestTrust::OtherSimulation;
    if (hasBest && !otherSimulation && !(trusted.score > best.score))
        return false;
    if (otherSimulation && !disabled_)
        setAside(bestPath(), ".old",
                 "a throw of simulation " + std::to_string(kSimulationVersion) +
                     " takes the place of one of simulation " + std::to_string(best.simulation));
    best = trusted;
    hasBest = true;
    bestTrust = BestTrust::Checked;
    bestForeign = false;
    bestRefusal.clear();
    bestFault = ReplayFault::None;
    write(bestPath(), trusted);
    return true;
}

bool ThrowRecords::write(const std::string& path, const Replay& replay)
{
    if (disabled_)
        return false;
    std::string error;
    if (writeFileAtomically(path, formatReplay(replay), error))
        return true;
    stopWriting(error);
    return false;
}

void ThrowRecords::stopWriting(const std::string& error)
{
    std::fprintf(stderr, "Throw records are not kept: %s\n", error.c_str());
    // On screen without the folder's path, which can be longer than the screen is wide.
    writeFailure = error;
    for (std::size_t at; (at = writeFailure.find(folder_ + "/")) != std::string::npos;)
        writeFailure.erase(at, folder_.size() + 1);
    for (std::size_t at; (at = writeFailure.find(folder_)) != std::string::npos;)
        writeFailure.replace(at, folder_.size(), "the records folder");
    disabled_ = true;
}

bool ThrowRecords::throwFinished(const Replay& throwDone)
{
    last = throwDone;
    hasLast = true;
    lastRefusal.clear();
    lastFault = ReplayFault::None;
    lastForeign = false;
    if (!hasOwnBest || throwDone.score > ownBest.score) {
        ownBest = throwDone;
        hasOwnBest = true;
    }
    bool becameBest = false;
    const bool written = underLock([&] {
        write(lastPath(), throwDone);
        becameBest = offerBest(throwDone);
    });
    // Without a folder the best is kept in memory only.
    return written ? becameBest : offerBest(throwDone);
}

void ThrowRecords::bestChecked(const Replay& checked, bool reproduced, const std::string& reason)
{
    if (!hasBest || !sameRecord(best, checked))
        return; // another best took its place meanwhile
    if (reproduced) {
        bestTrust = BestTrust::Checked;
        return;
    }
    auto refuse = [&] {
        if (!disabled_ && fileHolds(bestPath(), checked))
            setAside(bestPath(), ".bad", reason);
        hasBest = false;
        best = Replay{};
        bestRefusal = reason;
        bestFault = ReplayFault::NotAsRecorded;
        if (hasOwnBest)
            offerBest(ownBest);
    };
    if (!underLock(refuse))
        refuse();
}

void ThrowRecords::lastChecked(const Replay& checked, bool reproduced, const std::string& reason)
{
    if (reproduced || !hasLast || !sameRecord(last, checked))
        return;
    auto refuse = [&] {
        if (!disabled_ && fileHolds(lastPath(), checked))
            setAside(lastPath(), ".bad", reason);
        hasLast = false;
        last = Replay{};
        lastRefusal = reason;
        lastFault = ReplayFault::NotAsRecorded;
    };
    if (!underLock(refuse))
        refuse();
}
