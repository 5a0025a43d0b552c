/*
 * Runs a replay check on a worker thread started by the constructor. run builds its own physics
 * from the moved-in world copy and plays the replay with a callback that aborts once stop_ is set.
 * It sorts the result into Reproduced, Differs or Unchecked. done_ is set last, so the caller
 * reads outcome_ and reason_ only after done() turns true.
 */
#include "throw/RecordCheck.h"

#include "common/FpuPrecision.h"
#include "physics/PhysicsSystem.h"
#include "throw/Throw.h"

#include <exception>
#include <memory>
#include <system_error>

RecordCheck::RecordCheck(ThrowWorld world, Replay replay)
    : world_(std::move(world)), replay_(std::move(replay))
{
    try {
        // Started only after world_ and replay_ are moved in, because run reads them.
        worker_ = std::thread(&RecordCheck::run, this);
    } catch (const std::system_error& e) {
        reason_ = std::string("no worker thread: ") + e.what();
        // Without a thread the outcome stays Unchecked and done() is true at once, so a polling
        // caller never waits forever.
        done_ = true;
    }
}

RecordCheck::~RecordCheck()
{
    // Set before joining so playReplay's continue callback returns false and the worker ends
    // early.
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

void RecordCheck::run()
{
    try {
        if (!preparePhysicsThread())
            throw std::runtime_error("no physics data for the thread");
        setFpuDoublePrecision(); // per thread, as the game's main thread has it
        PhysicsSystem physics;
        if (!buildThrowPhysics(world_, physics))
            throw std::runtime_error("no physics world for the check");
        Throw played(std::make_shared<const ThrowWorld>(world_));
        std::string error;
        if (!playReplay(played, physics, replay_, error, [this] { return !stop_; })) {
            outcome_ = Outcome::Differs;
            reason_ = error;
        } else if (stop_) {
            // A stopped check proves nothing, so the outcome stays Unchecked.
            reason_ = "stopped";
        } else if (played.leftRoom()) {
            outcome_ = Outcome::Differs;
            reason_ = "the figure left the room at step " + std::to_string(played.steps());
        } else {
            reason_ = played.difference();
            outcome_ = reason_.empty() ? Outcome::Reproduced : Outcome::Differs;
        }
    } catch (const std::exception& e) {
        outcome_ = Outcome::Unchecked;
        reason_ = e.what();
    }
    // Written last, so outcome_ and reason_ are complete before done() turns true.
    done_ = true;
}
