#pragma once
// The play state without a window: a null device, the application's framework half, the
// physics with the folder's ragdoll model and PlayState::load over the folder's data/, so the
// room, the ground plane and the spawn point come from the game's own scene loading. Tests,
// tools and benchmarks drive it like the application does, one fixed step of 1/60 s of state
// time at a time, and shove with the game's own push (PlayState::pushPartAt). The working
// directory is the game folder during the load only. A broken model or folder is reported by
// error(), never by a message box: a tool prints it and exits by itself.
#include "app/StartupConfig.h"
#include "game/GameSound.h"

#include <irrlicht.h>

#include <functional>
#include <memory>
#include <string>

class GameApp;
struct Replay;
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
    // The running game's device when this game is loaded beside it (to check a record): the
    // working directory (already the game folder) and GameApp::instance are left alone, and the
    // engine state a new device resets for the whole process (the timer, the log) is put back.
    irr::IrrlichtDevice* beside = nullptr;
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
    // One update of the state, 1/60 s of state time later than the last one.
    void step();

    PhysicsSystem& physics();

    // Starts the state, lets a second pass and plays the replay to its end as the R key does.
    // False with the reason when the state refuses it. keepGoing (when given) is asked before
    // every step; false stops the replay where it is.
    bool playReplay(const Replay& replay, std::string& error,
                    const std::function<bool()>& keepGoing = {});

    irr::IrrlichtDevice* device = nullptr; // owned; null when it could not be created
    std::unique_ptr<GameApp> app;          // framework half only; GameApp::instance
    std::unique_ptr<PlayState> state;      // loaded from the folder

private:
    void load(const HeadlessGameDef& def);

    double simTime_ = 0; // ms of state time handed out so far
    std::string error_;
};
