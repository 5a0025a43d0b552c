#include "game/HeadlessGame.h"

#include "app/GameApp.h"
#include "game/PlayState.h"
#include "physics/PhysicsSystem.h"

#include <filesystem>

using namespace irr;

namespace {
// Puts the working directory back when the load is over, however it ends.
struct WorkingDirectoryScope {
    std::filesystem::path previous = std::filesystem::current_path();
    ~WorkingDirectoryScope()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
    }
};
} // namespace

HeadlessGame::HeadlessGame(const std::string& gameDir)
    : previousHook_(GameSound::setHook([](int) {}))
{
    WorkingDirectoryScope scope;
    std::error_code failed;
    std::filesystem::current_path(gameDir, failed);
    if (failed) {
        error_ = "no game folder at " + gameDir;
        return;
    }
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_NULL;
    params.WindowSize = core::dimension2du(1280, 720);
    params.LoggingLevel = ELL_NONE;
    device = createDeviceEx(params);
    if (!device) {
        error_ = "no null device";
        return;
    }
    app = std::make_unique<GameApp>(device);
    state = std::make_unique<PlayState>();
    state->printThrowScores = false; // tools print their own lines
    if (!app->initFramework(device) || !app->physics.init() || !state->load())
        error_ = "the game folder " + gameDir + " could not be loaded";
}

HeadlessGame::~HeadlessGame()
{
    // The state frees its ground plane while the physics still exists.
    state.reset();
    app.reset();
    if (device)
        device->drop();
    GameSound::setHook(previousHook_);
}

void HeadlessGame::start()
{
    simTime_ = 0;
    state->enter(0);
    step();
}

void HeadlessGame::step()
{
    simTime_ += 1000.0 / 60.0;
    state->update(static_cast<u32>(simTime_));
}

PhysicsSystem& HeadlessGame::physics()
{
    return app->physics;
}
