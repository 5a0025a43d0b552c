#pragma once
// The play state without the game around it: a device (the null one unless a render test asks
// for a window), the application's framework half, the physics with the folder's ragdoll model
// and PlayState::load over the folder's data/, so the room, the floor and the spawn point come
// from the game's own scene loading. The game's tests and the play viewer drive it like the
// application does, one fixed step of kStepMs of state time at a time. (A throw alone needs none
// of this: throw/ThrowScene.h loads a folder's world and throw/Throw.h flies it.) The working
// directory is the game folder during the load only. A broken model or folder is reported by
// error(), never by a message box.
#include "app/StartupConfig.h"
#include "game/GameSound.h"

#include <irrlicht.h>

#include <memory>
#include <string>

class GameApp;
class PlayState;
class PhysicsSystem;

// How a HeadlessGame is set up; the defaults suit the tools.
struct HeadlessGameDef {
    std::string gameDir = "."; // the folder holding data/
    // EDT_OPENGL gives render tests a window (under Xvfb) with a stencil buffer.
    irr::video::E_DRIVER_TYPE driver = irr::video::EDT_NULL;
    irr::core::dimension2du windowSize{1280, 720}; // the window a real driver opens
    // Receives the play state's sound effects while the game lives; null silences them.
    GameSound::Hook sounds = nullptr;
    bool printThrowScores = false; // the play state's own line after each throw
    StartupConfig config;          // the application's settings (cursor and steam options)
};

class HeadlessGame {
public:
    // Loads the folder as def says. See ok() and error().
    explicit HeadlessGame(const HeadlessGameDef& def);
    // The default set-up over this game folder.
    explicit HeadlessGame(const std::string& gameDir);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // True when the folder loaded; otherwise error() says why in one line (for a broken ragdoll
    // model: the file, then the model reader's caption and message).
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Enters the state (figure at the spawn point, phase Ready) and takes its first step, so
    // that the state's clock counts from 0.
    void start();
    // One update of the state, kStepMs of state time later than the last one.
    void step();

    PhysicsSystem& physics();

    irr::IrrlichtDevice* device = nullptr; // owned; null when it could not be created
    std::unique_ptr<GameApp> app;          // framework half only; GameApp::instance
    std::unique_ptr<PlayState> state;      // loaded from the folder

private:
    void load(const HeadlessGameDef& def);

    double simTime_ = 0; // ms of state time handed out so far
    std::string error_;
};
