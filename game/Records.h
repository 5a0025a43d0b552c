#pragma once
// The player's records kept across runs in the user's data folder: best.replay (the best throw,
// its score inside) and last.replay (rewritten after every throw). Both are written atomically;
// temporary files a killed game left behind are removed when the records load.
// A record that cannot be read, that was made on other game data or that this game cannot play
// (the check given to load) is set aside (renamed to NAME.bad, one line on stderr) and the game
// goes on without it; only plain files are read, so a FIFO, a device or a folder in a record's
// place is refused at once. A folder that cannot be made or written is reported once on stderr
// (and in writeFailure, for the screen) and the game goes on without records.
#include "game/Replay.h"

#include <cstdint>
#include <functional>
#include <string>

class ThrowRecords {
public:
    // False with the reason when this game cannot play the replay.
    using Check = std::function<bool(const Replay& replay, std::string& error)>;

    // $XDG_DATA_HOME/doded-tumblor, else $HOME/.local/share/doded-tumblor; empty when neither
    // variable is set (no records then). On Windows %APPDATA%/doded-tumblor (empty without it).
    static std::string defaultFolder();

    ThrowRecords(std::string folder, uint64_t dataHash);
    // Reads both records from the folder (what is damaged, foreign or fails check is set aside).
    void load(const Check& check = {});
    // Keeps the throw as the last one and, when it beats the best (or there is none), as the best.
    // True when it became the best.
    bool throwFinished(const Replay& throwDone);

    bool hasBest = false;
    Replay best;
    bool hasLast = false;
    Replay last;
    bool bestForeign = false; // best.replay was set aside as made on other game data
    bool lastForeign = false;
    std::string bestRefusal; // why best.replay was set aside at load (empty: it was not)
    std::string lastRefusal;
    // Why the records stopped being written, once: the caller shows it and clears it.
    std::string writeFailure;

    const std::string& folder() const { return folder_; }
    std::string bestPath() const { return folder_ + "/best.replay"; }
    std::string lastPath() const { return folder_ + "/last.replay"; }

private:
    bool readRecord(const std::string& path, const Check& check, Replay& replay, bool& foreign,
                    std::string& refusal);
    bool write(const std::string& path, const Replay& replay);

    std::string folder_;
    uint64_t dataHash_ = 0;
    bool disabled_ = false; // the folder could not be written: no more attempts
};
