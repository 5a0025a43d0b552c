#pragma once
// What the player reads when a replay is refused or played, and the names of parts on screen.
// The technical line (a file's line number, hashes, exact scores) goes to stderr or stdout for
// whoever looks there; the screen says in one line what it means for the player.
#include <string>

// Why a replay was not played, by the stage that refused it.
enum class ReplayFault {
    None,
    Unreadable,    // the file could not be read (missing, not a plain file, too large)
    Damaged,       // not in the replay format, or cut short
    OtherData,     // made on other game data
    Impossible,    // asks for what no throw here can do (parts, damage, a score out of reach)
    NotAsRecorded, // played, but did not come out as its record says
};

// "<what> CANNOT BE READ" and so on: what is wrong with the replay, for the player.
std::string refusalWords(ReplayFault fault, const std::string& what);

// A played replay's outcome: its score here against the file's record. exact says the score
// and path came out as recorded; sameSimulation that the replay was made by this version.
std::string replayResultWords(int scoredHere, int recorded, bool exact, bool sameSimulation);

// A part's model name as the player reads it: "LeftLowCalf" as "LEFT LOW CALF".
std::string partTitle(const std::string& name);
