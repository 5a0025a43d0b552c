#pragma once
// The player's records kept across runs in the user's data folder: best.replay (the best throw,
// its score inside) and last.replay (rewritten after every throw). Both are written atomically;
// temporary files a killed game left behind are removed when the records load.
// Games that share the folder take turns through a lock on it (records.lock): a finished throw
// re-reads best.replay under the lock and replaces it only when it is better, so a second game
// never writes a lower throw over a better best; a better best found there becomes this game's.
// A record that cannot be read, that was made on other game data or that this game cannot play
// (the check given to load) is set aside (renamed to NAME.bad, or NAME.bad.1, .2 ... when that is
// taken, one line on stderr) and the game goes on without it; only plain files are read, so a
// FIFO, a device or a folder in a record's place is refused at once. A best read from the file
// is not trusted until its replay has reproduced its score and checkpoints (the play state plays
// it without a window and reports back through bestChecked); one that does not is set aside the
// same way. A best recorded under another simulation cannot be checked: it is kept and labelled,
// and the first throw of this simulation takes its place (the old file is kept as best.replay.old).
// A folder that cannot be made or written is reported once on stderr (and in writeFailure, for
// the screen) and the game goes on without records.
#include "game/PlayerWords.h"
#include "throw/Replay.h"

#include <cstdint>
#include <functional>
#include <string>

enum class BestTrust {
    Checked,         // played here, or its replay reproduced it
    Pending,         // read from the file, its replay not yet done
    OtherSimulation, // recorded under another simulation: shown labelled, never compared
};

class ThrowRecords {
public:
    // False with the reason when this game cannot play the replay; asked only of records made on
    // this game's data (the records compare that themselves, as it marks them foreign).
    using Check = std::function<bool(const Replay& replay, std::string& error)>;

    // The player's records folder (common/UserFolders.h); empty when there is none (no records
    // then).
    static std::string defaultFolder();

    ThrowRecords(std::string folder, uint64_t dataHash);
    // Reads both records from the folder (what is damaged, foreign or fails check is set aside).
    // The check is kept for the bests read again later.
    void load(const Check& check = {});
    // Keeps the throw (played in this game) as the last one and, when it beats the best now on
    // disk (or there is none, or that best is of another simulation), as the best. True when it
    // became the best.
    bool throwFinished(const Replay& throwDone);
    // What playing the record gave: reproduced makes it trusted; otherwise the file is set aside
    // (when it still holds that record) with the reason, kept in bestRefusal / lastRefusal. A best
    // set aside gives way to this game's own best throw, if it has one.
    void bestChecked(const Replay& checked, bool reproduced, const std::string& reason);
    void lastChecked(const Replay& checked, bool reproduced, const std::string& reason);
    bool bestPending() const { return hasBest && bestTrust == BestTrust::Pending; }

    bool hasBest = false;
    Replay best;
    BestTrust bestTrust = BestTrust::Checked;
    bool hasLast = false;
    Replay last;
    bool bestForeign = false; // best.replay was set aside as made on other game data
    bool lastForeign = false;
    std::string bestRefusal; // why best.replay was set aside (empty: it was not)
    std::string lastRefusal;
    ReplayFault bestFault = ReplayFault::None; // the same, as the player is told it
    ReplayFault lastFault = ReplayFault::None;
    // Why the records stopped being written, once: the caller shows it and clears it.
    std::string writeFailure;

    const std::string& folder() const { return folder_; }
    std::string bestPath() const { return folder_ + "/best.replay"; }
    std::string lastPath() const { return folder_ + "/last.replay"; }

private:
    bool readRecord(const std::string& path, Replay& replay, bool& foreign, std::string& refusal,
                    ReplayFault& fault);
    // Renames the record to a free NAME + suffix (then NAME + suffix + ".1" ...) and says so.
    void setAside(const std::string& path, const char* suffix, const std::string& reason);
    // Whether the file at path still holds this record.
    bool fileHolds(const std::string& path, const Replay& replay) const;
    // Reads best.replay again: a different record there becomes the best (not yet trusted).
    void rereadBest();
    // The throw becomes the best when it beats the best on disk; under the lock.
    bool offerBest(const Replay& trusted);
    // Runs work under the folder's lock; false (work not run) when the folder cannot be made or
    // locked, which stops the records as a write failure does.
    bool underLock(const std::function<void()>& work);
    bool write(const std::string& path, const Replay& replay);
    void stopWriting(const std::string& error);

    std::string folder_;
    uint64_t dataHash_ = 0;
    Check check_;
    bool disabled_ = false;  // the folder could not be written: no more attempts
    bool hasOwnBest = false; // the best throw played in this game
    Replay ownBest;
};
