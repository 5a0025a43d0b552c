#pragma once
// The player's records kept across runs in the user's data folder: best.replay (the best throw,
// its score inside) and last.replay (rewritten after every throw). Both are written atomically.
// A record that cannot be read or that was made on other game data is set aside (renamed to
// NAME.bad, one line on stderr) and the game goes on without it; a folder that cannot be made
// or written is reported once on stderr and the game goes on without records.
#include "game/Replay.h"

#include <cstdint>
#include <string>

class ThrowRecords {
public:
    // $XDG_DATA_HOME/doded-tumblor, else $HOME/.local/share/doded-tumblor; empty when neither
    // variable is set (no records then). On Windows %APPDATA%/doded-tumblor (empty without it).
    static std::string defaultFolder();

    ThrowRecords(std::string folder, uint64_t dataHash);
    // Reads both records from the folder (what is damaged or foreign is set aside).
    void load();
    // Keeps the throw as the last one and, when it beats the best (or there is none), as the best.
    // True when it became the best.
    bool throwFinished(const Replay& throwDone);

    bool hasBest = false;
    Replay best;
    bool hasLast = false;
    Replay last;
    bool bestForeign = false; // best.replay was set aside as made on other game data
    bool lastForeign = false;

    const std::string& folder() const { return folder_; }
    std::string bestPath() const { return folder_ + "/best.replay"; }
    std::string lastPath() const { return folder_ + "/last.replay"; }

private:
    bool readRecord(const std::string& path, Replay& replay, bool& foreign);
    bool write(const std::string& path, const Replay& replay);

    std::string folder_;
    uint64_t dataHash_ = 0;
    bool disabled_ = false; // the folder could not be written: no more attempts
};
