#pragma once
// Plays a replay without a window beside the running game, to learn whether it reproduces its
// recorded score and checkpoints (a record read from disk may have been edited). A null-device
// game over the same folder is loaded on the calling thread (which is where devices are made),
// then the replay runs on a worker thread in a physics world of its own, with its own random
// numbers and silent; the running game's world is never touched. The caller polls done() (each
// update) and then reads the outcome on its own thread; the destructor stops the worker and
// waits for it.
#include "game/Replay.h"

#include <irrlicht.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class HeadlessGame;

class ReplayVerifier {
public:
    enum class Outcome {
        Reproduced, // same score and every checkpoint
        Differs,    // reason says how
        Unchecked,  // the check could not run (reason says why): nothing is known
    };

    // beside: the running game's device (none in tests that have no game running).
    ReplayVerifier(const Replay& replay, irr::IrrlichtDevice* beside);
    ~ReplayVerifier();
    ReplayVerifier(const ReplayVerifier&) = delete;
    ReplayVerifier& operator=(const ReplayVerifier&) = delete;

    bool done() const { return done_; }
    // Once done: the outcome and, unless reproduced, why.
    Outcome outcome() const { return outcome_; }
    const std::string& reason() const { return reason_; }
    const Replay& replay() const { return replay_; }

private:
    void run();

    Replay replay_;
    std::unique_ptr<HeadlessGame> game_;
    std::thread worker_;
    std::atomic<bool> done_{false};
    std::atomic<bool> stop_{false};
    Outcome outcome_ = Outcome::Unchecked;
    std::string reason_;
};
