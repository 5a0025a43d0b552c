/*
 * Brings up a game folder without the full game. It switches into the folder and opens a device,
 * then creates the application with its sound hook, the play state, the framework, the ragdoll
 * physics and the state's data, in that order. The first failure records a one-line reason in
 * error_ and stops the load. start and step then drive the state on a fixed clock of kStepMs per
 * call.
 */
#include "game/HeadlessGame.h"

#include "app/GameApp.h"
#include "game/PlayState.h"
#include "physics/PhysicsSystem.h"

#include <chrono>
#include <filesystem>
#include <thread>

using namespace irr;

namespace {
// Relative path, read while the working directory is the game folder.
const char* const kModelFile = "data/cursor.dat";

// Puts the working directory back when the load is over, however it ends.
struct WorkingDirectoryScope {
    // Captured when the scope is built, before load changes directory. The restore takes an
    // error_code, so a failure there does not throw from the destructor.
    std::filesystem::path previous = std::filesystem::current_path();
    ~WorkingDirectoryScope()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
    }
};

IrrlichtDevice* openDevice(video::E_DRIVER_TYPE driver, const core::dimension2du& windowSize)
{
    SIrrlichtCreationParameters params;
    params.DriverType = driver;
    params.WindowSize = windowSize;
    params.Bits = 32;
    params.Stencilbuffer = driver != video::EDT_NULL;
    params.LoggingLevel = ELL_NONE;
    IrrlichtDevice* device = createDeviceEx(params);
    // Back-to-back X connections now and then fail: try again after a moment.
    for (int attempt = 1; attempt < 3 && !device && driver != video::EDT_NULL; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        device = createDeviceEx(params);
    }
    return device;
}

HeadlessGameDef defaultsFor(const std::string& gameDir)
{
    HeadlessGameDef def;
    def.gameDir = gameDir;
    return def;
}

// Default hook. Because GameSound::play only falls back to SoundSystem when no hook is set, this
// keeps effects silent.
void silence(int) {}
} // namespace

HeadlessGame::HeadlessGame(const HeadlessGameDef& def)
{
    load(def);
}

HeadlessGame::HeadlessGame(const std::string& gameDir) : HeadlessGame(defaultsFor(gameDir)) {}

void HeadlessGame::load(const HeadlessGameDef& def)
{
    // Declared first, so every return below restores the directory.
    WorkingDirectoryScope scope;
    std::error_code failed;
    std::filesystem::current_path(def.gameDir, failed);
    if (failed) {
        error_ = "no game folder at " + def.gameDir;
        return;
    }
    device = openDevice(def.driver, def.windowSize);
    if (!device) {
        error_ = def.driver == video::EDT_NULL ? "no null device"
                                               : "no device for the driver (no display?)";
        return;
    }
    app = std::make_unique<GameApp>(device);
    app->sounds = def.sounds ? def.sounds : &silence;
    app->config = def.config;
    PlayStateDef play;
    play.printThrowScores = def.printThrowScores;
    state = std::make_unique<PlayState>(play);
    if (!app->initFramework(device)) {
        error_ = "the framework could not be set up";
        return;
    }
    // The game's own start-up shows the error in a box and exits; here it is returned.
    UserMessage modelError;
    if (!app->physics.init(modelError, kModelFile)) {
        // An empty message means the reader gave no details, so the generic reason is used.
        const std::string why = modelError.empty()
            ? std::string(" holds no ragdoll model, or the physics world could not be created")
            : ": " + oneLine(modelError.caption) + ": " + oneLine(modelError.text);
        error_ = kModelFile + why;
        return;
    }
    if (!state->load())
        error_ = "the game folder " + def.gameDir + " could not be loaded";
}

HeadlessGame::~HeadlessGame()
{
    // Releases the state, then the application, and only then drops the device they were made
    // with.
    state.reset();
    app.reset();
    if (device)
        device->drop();
}

void HeadlessGame::start()
{
    // The state enters at time 0 and its first update sees kStepMs; after start and two steps it
    // has seen 3 × kStepMs.
    simTime_ = 0;
    state->enter(0);
    step();
}

void HeadlessGame::step()
{
    simTime_ += kStepMs;
    state->update(static_cast<u32>(simTime_));
}

PhysicsSystem& HeadlessGame::physics()
{
    return app->physics;
}
