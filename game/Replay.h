#pragma once
// A throw written down so that it can be played again exactly: every shove (the step of the
// flight at which it landed, the part, the world point), how many physics steps the flight took,
// and the identity of the game data it ran on. The result (score and per-part damage) is kept
// too, so that a replay can be checked and a record knows its score.
//
// The file is text, one throw per file, one "key: value" per line after a version line:
//   tumblor-replay 1
//   data: 5f1c0e2a9b3d4c71          FNV-1a 64 of the files dataIdentityFiles() lists
//   kind: shove                     shove (the first shove launched it) or launch (Space, button)
//   clock: 0x1.f4p+9                the physics clock at the launch, ms (hit timing counts on it)
//   shove: 0 head 0x1.8p-1 0x1.4p+0 -0x1.2p-2   step, part, point x y z (hex floats, exact)
//   steps: 600                      physics steps of the flight
//   score: 1234 0x1.348p+10         the shown score and the exact total damage x 1000
//   damage: head 0x1.2p-4           per part, optional
// Reading treats the file as hostile: sizes and counts are bounded, anything malformed is
// refused with the line number and the reason.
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

struct Replay {
    uint64_t dataHash = 0;
    bool launchedByShove = true; // false: Space or the button started it
    double clock = 0;            // the physics clock at the launch, ms (exact)
    std::vector<ReplayShove> shoves;
    uint32_t steps = 0;
    int shownScore = 0;
    double score = 0; // total damage x 1000, exact
    std::vector<ReplayPartDamage> damage;
};

constexpr std::size_t kReplayMaxBytes = 256 * 1024;
constexpr std::size_t kReplayMaxLine = 256;
constexpr std::size_t kReplayMaxShoves = 4096;
constexpr uint32_t kReplayMaxSteps = 100000;
constexpr std::size_t kReplayMaxParts = 256;
constexpr std::size_t kReplayMaxNameLength = 64;
constexpr double kReplayMaxClock = 4294967295.0;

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
