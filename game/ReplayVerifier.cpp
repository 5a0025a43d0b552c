/*
 * Builds a null-device game on the constructing thread and, if it loaded, starts a worker thread
 * that runs run(), which plays the replay and fills outcome_ and reason_ before setting done_. The
 * destructor raises stop_, joins the worker, and only then destroys the game.
 */
#include "game/ReplayVerifier.h"

#include "app/GameApp.h"
#include "game/GameSound.h"
#include "game/HeadlessGame.h"
#include "game/PlayState.h"
#include "physics/PhysicsSystem.h"

#include <exception>
#include <system_error>

ReplayVerifier::ReplayVerifier(const Replay& replay, irr::IrrlichtDevice* beside) : replay_(replay)
{
    HeadlessGameDef def;
    def.beside = beside;
    game_ = std::make_unique<HeadlessGame>(def);
    // With no game to play in, the verifier is done at once and outcome_ keeps its default,
    // Unchecked.
    if (!game_->ok()) {
        reason_ = game_->error();
        done_ = true;
        return;
    }
    game_->physics().updateSceneNodes = false; // nobody sees this scene
    try {
        worker_ = std::thread(&ReplayVerifier::run, this);
    } catch (const std::system_error& e) {
        reason_ = std::string("no worker thread: ") + e.what();
        done_ = true;
    }
}

ReplayVerifier::~ReplayVerifier()
{
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
    // The game goes on the thread that made its device.
    game_.reset();
}

void ReplayVerifier::run()
{
    try {
        GameSound::silenceThisThread();
        if (!preparePhysicsThread())
            throw std::runtime_error("no physics data for the thread");
        setFpuDoublePrecision(); // per thread, as the game's main thread has it
        std::string error;
        // The predicate lets the destructor's stop_ end the play early.
        if (!game_->playReplay(replay_, error, [this] { return !stop_; })) {
            outcome_ = Outcome::Differs;
            reason_ = error;
        } else if (stop_) {
            reason_ = "stopped";
        } else {
            reason_ = game_->state->replayDifference();
            outcome_ = reason_.empty() ? Outcome::Reproduced : Outcome::Differs;
        }
    } catch (const std::exception& e) {
        outcome_ = Outcome::Unchecked;
        reason_ = e.what();
    }
    // done_ is stored last, so a caller that sees it true reads the finished outcome_ and reason_.
    done_ = true;
}
