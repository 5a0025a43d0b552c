// The replay reader on raw file bytes (another player's file). Whatever it accepts must keep the
// bounds game/Replay.h documents and write back to text that reads as the same replay, bit for
// bit; whatever it refuses must say why.
#include "throw/Replay.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Aborts so that the fuzzer records the input as a crash; the message on stderr names the rule
// that failed.
void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "replay reader: %s\n", what);
    std::abort();
}

// Compares the bytes rather than using ==, so a NaN equals itself and -0.0f differs from 0.0f,
// even though == treats those two zeros as equal.
template <typename T> bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A name must be non-empty, no longer than kReplayMaxNameLength, and made only of ASCII letters,
// digits, underscore, hyphen and dot.
bool validName(const std::string& name)
{
    if (name.empty() || name.size() > kReplayMaxNameLength)
        return false;
    for (char c : name)
        if (!std::strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.", c))
            return false;
    return true;
}

// Rejects NaN and infinities as well as any value whose magnitude exceeds kReplayMaxCoordinate.
bool withinReach(float v)
{
    return std::isfinite(v) && std::fabs(v) <= kReplayMaxCoordinate;
}

void checkBounds(const Replay& r)
{
    require(r.version == 1 || r.version == 2, "version");
    require(r.simulation >= 1 && r.simulation <= kReplayMaxSimulation, "simulation");
    require(r.version == 2 || r.simulation == 1, "a version 1 file is simulation 1");
    require(r.steps >= 1 && r.steps <= kReplayMaxSteps, "steps");
    require(r.shoves.size() <= kReplayMaxShoves, "shove count");
    for (std::size_t i = 0; i < r.shoves.size(); ++i) {
        const ReplayShove& s = r.shoves[i];
        // A shove may fall on the last step itself.
        require(s.step <= r.steps, "a shove after the last step");
        // Steps must not decrease; two shoves may share a step.
        require(i == 0 || s.step >= r.shoves[i - 1].step, "shoves in step order");
        require(validName(s.part), "shove part name");
        require(withinReach(s.x) && withinReach(s.y) && withinReach(s.z), "shove point");
    }
    require(!r.launchedByShove || (!r.shoves.empty() && r.shoves[0].step == 0),
            "a shove launch has a shove at step 0");
    if (r.version == 2) {
        // A version 2 file must carry one check for each step replayCheckSteps lists, in the same
        // order.
        const std::vector<uint32_t> due = replayCheckSteps(r.steps);
        require(r.checks.size() == due.size(), "check count");
        for (std::size_t i = 0; i < due.size(); ++i)
            require(r.checks[i].step == due[i], "check step");
    } else {
        require(r.checks.empty(), "no checks in version 1");
        // Version 1 files carry the clock instead of checks: the start clock plus steps times
        // kStepMs must stay within kReplayMaxClock.
        require(r.clock >= 0 && r.clock + r.steps * kStepMs <= kReplayMaxClock,
                "the flight ends within the clock's range");
    }
    require(std::isfinite(r.score) && r.score >= 0 && r.score <= kReplayMaxShownScore, "score");
    // shownScore must be exactly what roundedScore gives for the stored score.
    require(r.shownScore == roundedScore(r.score), "the shown score is the score rounded");
    require(r.damage.size() <= kReplayMaxParts, "damage count");
    for (std::size_t i = 0; i < r.damage.size(); ++i) {
        require(validName(r.damage[i].part), "damage part name");
        require(std::isfinite(r.damage[i].damage) && r.damage[i].damage >= 0, "damage value");
        // Pairwise search for a repeated part; the list is capped at kReplayMaxParts by the check
        // above.
        for (std::size_t j = 0; j < i; ++j)
            require(r.damage[j].part != r.damage[i].part, "one damage line a part");
    }
}

// Compares every field the reader fills. Floats are compared by their bits, so a round trip may
// not even turn -0.0 into 0.0.
void checkSame(const Replay& a, const Replay& b)
{
    require(a.version == b.version && a.simulation == b.simulation && a.dataHash == b.dataHash &&
                a.launchedByShove == b.launchedByShove && a.steps == b.steps &&
                a.shownScore == b.shownScore && sameBits(a.score, b.score) &&
                sameBits(a.clock, b.clock),
            "round trip: header or score");
    require(a.shoves.size() == b.shoves.size(), "round trip: shove count");
    for (std::size_t i = 0; i < a.shoves.size(); ++i)
        require(a.shoves[i].step == b.shoves[i].step && a.shoves[i].part == b.shoves[i].part &&
                    sameBits(a.shoves[i].x, b.shoves[i].x) &&
                    sameBits(a.shoves[i].y, b.shoves[i].y) &&
                    sameBits(a.shoves[i].z, b.shoves[i].z),
                "round trip: shove");
    require(a.checks.size() == b.checks.size(), "round trip: check count");
    for (std::size_t i = 0; i < a.checks.size(); ++i)
        require(a.checks[i].step == b.checks[i].step && a.checks[i].hash == b.checks[i].hash,
                "round trip: check");
    require(a.damage.size() == b.damage.size(), "round trip: damage count");
    for (std::size_t i = 0; i < a.damage.size(); ++i)
        require(a.damage[i].part == b.damage[i].part &&
                    sameBits(a.damage[i].damage, b.damage[i].damage),
                "round trip: damage");
}
} // namespace

// An accepted replay must pass the bounds check, write back within the size limit, read again into
// the same fields, and write the very same text a second time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    if (!parseReplay(text, replay, error)) {
        // Every refusal must carry a reason.
        require(!error.empty(), "a refusal without a reason");
        return 0;
    }
    checkBounds(replay);
    const std::string written = formatReplay(replay);
    require(written.size() <= kReplayMaxBytes, "written larger than a file may be");
    Replay back;
    // The error string is reused here; it is only seen if this read fails, and then require
    // aborts.
    require(parseReplay(written, back, error), "what was written does not read");
    checkSame(replay, back);
    // Writing must be stable: formatting what was read back gives the same text again.
    require(formatReplay(back) == written, "round trip: text");
    return 0;
}
