#pragma once
// A kept throw for the records' tests: one shove, 600 steps and the given score; the checkpoint
// hashes are made up (step * 7919 + salt), so two throws with other salts differ in their poses.
// And the golden neck throw's file text, with a way to edit it as a hostile player would.
#include "throw/Replay.h"

#include <fstream>
#include <sstream>
#include <string>

inline Replay throwScoring(double score, uint64_t salt = 0)
{
    Replay r;
    r.dataHash = 42;
    r.shoves = {{0, "Head", 0.5f, 1.5f, 0.25f}};
    r.steps = 600;
    for (uint32_t step : replayCheckSteps(r.steps))
        r.checks.push_back({step, step * 7919ull + salt});
    r.score = score;
    r.shownScore = int(score + 0.5);
    return r;
}

// The text of tests/data/replays/neck.replay (a shove on the neck that scores 4157).
inline std::string goldenNeck()
{
    std::ifstream in(std::string(TUMBLOR_SOURCE_DIR) + "/tests/data/replays/neck.replay");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// text with its first `from` replaced by `to` (unchanged when from is not there).
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}
