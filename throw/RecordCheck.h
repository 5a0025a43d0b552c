#pragma once
// Plays a replay without a window, on a worker thread, to learn whether it reproduces its
// recorded score and every checkpoint (a record read from disk may have been edited). The worker
// builds a physics system of its own from a copy of the throw's world: no engine device, no
// scene, no sound and nothing of the running game is touched, so the check can start at any
// time. The caller polls done() (each update) and then reads the outcome; the destructor stops
// the worker and waits for it.
#include "throw/Replay.h"
#include "throw/ThrowWorld.h"

#include <atomic>
#include <string>
#include <thread>

class RecordCheck {
public:
    enum class Outcome {
        Reproduced, // same score and every checkpoint
        Differs,    // reason says how
        Unchecked,  // the check could not run (reason says why): nothing is known
    };

    RecordCheck(ThrowWorld world, Replay replay);
    ~RecordCheck();
    RecordCheck(const RecordCheck&) = delete;
    RecordCheck& operator=(const RecordCheck&) = delete;

    bool done() const { return done_; }
    // Once done: the outcome and, unless reproduced, why.
    Outcome outcome() const { return outcome_; }
    const std::string& reason() const { return reason_; }
    const Replay& replay() const { return replay_; }

private:
    void run();

    ThrowWorld world_;
    Replay replay_;
    std::thread worker_;
    std::atomic<bool> done_{false};
    std::atomic<bool> stop_{false};
    Outcome outcome_ = Outcome::Unchecked;
    std::string reason_;
};
