#pragma once
// A throw written down so that it can be played again exactly: every shove (the step of the
// flight at which it landed, the part, the world point), how many physics steps the flight took,
// the identity of the game data and the version of the simulation it ran on, and the pose hash
// (PhysicsSystem::poseHash) every kReplayCheckInterval steps and at the end, so that a replay
// that parts from its record says where. The result (score and per-part damage) is kept too, so
// that a replay can be checked and a record knows its score.
//
// The file is text, one throw per file, one "key: value" per line after a version line:
//   tumblor-replay 2
//   simulation: 2                   the simulation the throw ran on (kSimulationVersion)
//   data: 5f1c0e2a9b3d4c71          FNV-1a 64 of the files dataIdentityFiles() lists
//   kind: shove                     shove (the first shove launched it) or launch (Space, button)
//   shove: 0 head 0x1.8p-1 0x1.4p+0 -0x1.2p-2   step, part, point x y z (hex floats, exact)
//   steps: 600                      physics steps of the flight
//   check: 30 0x9a3c5e7f01b2d4c6    a checkpoint: step and pose hash; every 30 steps, then the end
//   score: 1234 0x1.348p+10         the shown score and the exact total damage x 1000
//   damage: head 0x1.2p-4           per part, optional
// Version 1 files (simulation 1) have no simulation and check lines, and a "clock:" line (the
// physics clock at the launch, which timed hits then); they still read, and write back as they
// were.
// Reading treats the file as hostile (it may be another player's): sizes, counts and values are
// bounded (the kReplay limits below), anything malformed is refused with the line number and the
// reason. Line ends may be LF or CRLF and a UTF-8 byte-order mark may open the file (as Windows
// editors save it); any other byte outside printable ASCII is refused by its value. What an
// accepted file may still hold that this game cannot play (an unknown part, a point outside the
// room, a score no throw can reach) is checked by the play state against its data.
#include "throw/ThrowLength.h"

#include <cstdint>
#include <string>
#include <vector>

struct ReplayShove {
    uint32_t step = 0;         // physics steps of the flight before this shove
    std::string part;          // the part's name in the ragdoll model
    float x = 0, y = 0, z = 0; // world point of the shove
};

struct ReplayPartDamage {
    std::string part;
    float damage = 0;
};

// The pose hash after a number of physics steps of the flight.
struct ReplayCheck {
    uint32_t step = 0;
    uint64_t hash = 0;
};

// The version of the simulation of a throw: it changes whenever the same replay can come out
// differently (physics, burn rules, the shove). 1: hits timed on the play state's clock.
// 2: hits timed on the throw's own clock.
constexpr uint32_t kSimulationVersion = 2;
constexpr uint32_t kReplayCheckInterval = 30; // physics steps between checkpoints

struct Replay {
    uint32_t version = 2; // of the file format: 1 or 2
    uint32_t simulation = kSimulationVersion;
    uint64_t dataHash = 0;
    bool launchedByShove = true; // false: Space or the button started it
    std::vector<ReplayShove> shoves;
    uint32_t steps = 0;
    std::vector<ReplayCheck> checks; // empty in version 1 files
    double clock = 0;                // version 1 files only: the physics clock at the launch, ms
    int shownScore = 0;
    double score = 0; // total damage x 1000, exact
    std::vector<ReplayPartDamage> damage;
};

constexpr std::size_t kReplayMaxBytes = 256 * 1024;
constexpr std::size_t kReplayMaxLine = 256;
// A throw flies kThrowSteps (600) physics steps; version 1 throws ended on the state's clock after
// 600 or 601, and a throw whose physics stalls gets one second more of that clock. One second of
// steps over the flight (660 in all) keeps every throw the game ever wrote and lets no replay play
// longer than the longest throw, 11 s.
constexpr uint32_t kReplayMaxSteps = kThrowSteps + kStepsPerSecond;
// The game takes at most one shove an update and steps the physics once an update, or skips an
// update when its clock runs a fraction ahead: two shoves a step is more than any throw holds.
// (The most a replay can hold then writes back within kReplayMaxBytes.)
constexpr std::size_t kReplayMaxShoves = 2 * kReplayMaxSteps;
constexpr std::size_t kReplayMaxParts = 256;
constexpr std::size_t kReplayMaxNameLength = 64;
// Version 1 files' clock, ms: the launch and the whole flight after it within the clock's range.
constexpr double kReplayMaxClock = 4294967295.0;
constexpr uint32_t kReplayMaxSimulation = 1000000;
// Every coordinate of a shove point, world units: far beyond any room, far below the positions at
// which the physics fails (about 1e9). The play state also wants the point inside its room.
constexpr float kReplayMaxCoordinate = 1000.0f;
// The shown score is the exact score rounded (roundedScore); both at most this.
constexpr int kReplayMaxShownScore = 2000000000;

// The score a player sees for an exact score: rounded half up, clamped to 0 .. kReplayMaxShownScore
// (NaN gives 0), so any value formats as a number in that range.
int roundedScore(double score);
// The rounded score as the HUD and the score line print it.
inline std::string formatScore(double score)
{
    return std::to_string(roundedScore(score));
}

// The steps at which a flight of this many steps takes its checkpoints, in order.
std::vector<uint32_t> replayCheckSteps(uint32_t steps);
std::string formatPoseHash(uint64_t hash); // "0x" and 16 lower-case hex digits

std::string formatReplay(const Replay& replay);
// False with "line N: reason" in error when the text is not a valid replay.
bool parseReplay(const std::string& text, Replay& replay, std::string& error);
// Reads and parses a replay file (at most kReplayMaxBytes).
bool loadReplayFile(const std::string& path, Replay& replay, std::string& error);

// The files of a game folder whose bytes decide a throw: the ragdoll model and the scene files
// (the room's boxes and the spawn point come from data/scene.irr, normally inside scene.zip).
std::vector<std::string> dataIdentityFiles(const std::string& gameDir);
uint64_t dataIdentity(const std::string& gameDir);
std::string formatDataHash(uint64_t hash);
// Whether the replay was made on the game data of this identity (dataIdentity); otherwise false
// with "the replay was made on other game data (its hash, this is ours)" in error. The one place
// a replay's data is compared, wherever it came from.
bool checkReplayData(const Replay& replay, uint64_t dataHash, std::string& error);
