#pragma once
// The play state without a window: a null device, the application's framework half, the
// physics with the folder's ragdoll model and PlayState::load over the folder's data/, so the
// room, the ground plane and the spawn point come from the game's own scene loading. Tools and
// tests drive it like the application does, one fixed step of 1/60 s of state time at a time,
// and shove with the game's own push (PlayState::pushPartAt). The working directory is the game
// folder during the load only; sound effects are silenced while the object lives.
#include "game/GameSound.h"

#include <irrlicht.h>

#include <memory>
#include <string>

class GameApp;
class PlayState;
class PhysicsSystem;

class HeadlessGame {
public:
    // Loads the game folder (the one holding data/). See ok() and error().
    explicit HeadlessGame(const std::string& gameDir);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // True when the folder loaded; otherwise error() says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Enters the state (figure at the spawn point, phase Ready) and takes its first step, so
    // that the state's clock counts from 0.
    void start();
    // One update of the state, 1/60 s of state time later than the last one.
    void step();

    PhysicsSystem& physics();

    irr::IrrlichtDevice* device = nullptr;  // the null device; owned
    std::unique_ptr<GameApp> app;           // framework half only; GameApp::instance
    std::unique_ptr<PlayState> state;       // loaded from the folder

private:
    GameSound::Hook previousHook_ = nullptr;
    double simTime_ = 0;                    // ms of state time handed out so far
    std::string error_;
};
