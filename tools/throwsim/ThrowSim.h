#pragma once
// Throws without a window: the game folder's throw world (throw/ThrowScene.h), then throw after
// throw flown exactly as the game flies them (fixed steps, the push of a mouse press, ten
// seconds of flight). Every throw
// starts from a reset, so throws are independent; the choice of part and point comes from a
// seeded generator, so the same options give the same results.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct ThrowSimOptions {
    std::string gameDir = "."; // folder holding data/
    int throws = 1;
    std::string part;    // shove this part at its centre (empty: see random)
    bool random = false; // shove a random part at a random point of its surface
    uint32_t seed = 1;
    bool screenPoints = false; // also print where each shove point lies in the play camera's view
    int clickX = -1, clickY = -1; // shove what a click at this pixel of a 1280 x 720 window picks
    std::string replayFile;       // play this replay instead (one throw; the other choices unused)
};

// One throw's outcome, exactly as the simulation left it.
struct ThrowRecord {
    std::string part;           // the shoved part's file name, "none" without a shove
    float point[3] = {0, 0, 0}; // the shove point
    double score = 0;           // the play state's damage score at the end
    std::vector<float> damage;  // every part's damage, in part-name order
};

struct ThrowSimSummary {
    int throws = 0;
    int scored = 0; // throws with a score above 0
    double meanScore = 0;
    int bestScore = 0;
    long long physicsSteps = 0;       // during the flights
    double flightSeconds = 0;         // wall time of the flights
    std::vector<ThrowRecord> records; // one per throw, in order
};

// Loads the folder and runs the throws, one line per throw to out, then the summary line.
// False (with a message to err) when the folder cannot be loaded or a part name is unknown.
bool runThrowSim(const ThrowSimOptions& options, std::ostream& out, std::ostream& err,
                 ThrowSimSummary* summary = nullptr);
