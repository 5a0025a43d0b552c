#pragma once
// A kept throw for the records' tests: one shove, 600 steps and the given score; the checkpoint
// hashes are made up (step * 7919 + salt), so two throws with other salts differ in their poses.
#include "throw/Replay.h"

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
