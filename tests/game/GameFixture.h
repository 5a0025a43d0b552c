#pragma once
// The play state loaded from the real game folder on the null device, with a GameApp whose
// physics holds the real ragdoll model. Skips when the content tool has not written the data
// yet. Sound effects of the play state are recorded instead of played.
#include "app/GameApp.h"
#include "game/GameSound.h"
#include "game/PlayState.h"
#include "physics/PhysicsWorld.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

inline std::vector<int>& recordedSounds()
{
    static std::vector<int> sounds;
    return sounds;
}

inline bool gameDataPresent()
{
    namespace fs = std::filesystem;
    const fs::path data = fs::path(TUMBLOR_GAME_DIR) / "data";
    for (const char* file : {"cursor.dat", "scene.zip", "ragdoll.zip", "ragdoll_shadow.zip",
                             "ragdoll_face.zip", "misc.zip", "scene.vao", "scene.dat"})
        if (!fs::exists(data / file))
            return false;
    return true;
}

class GameFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!gameDataPresent())
            GTEST_SKIP() << "no game data in " << TUMBLOR_GAME_DIR << " (build the content)";
        std::filesystem::current_path(TUMBLOR_GAME_DIR);
        // Back-to-back X connections now and then fail here: try again after a moment.
        for (int attempt = 0; attempt < 3 && !device; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            device = irr::createDevice(driverType, irr::core::dimension2du(1280, 720), 32, false,
                                       driverType != irr::video::EDT_NULL);
        }
        ASSERT_NE(device, nullptr);
        app = std::make_unique<GameApp>(device);
        ASSERT_TRUE(app->initFramework(device));
        ASSERT_TRUE(app->physics.init());
        smgr = device->getSceneManager();
        recordedSounds().clear();
        previousHook = GameSound::setHook([](int category) { recordedSounds().push_back(category); });
        state = std::make_unique<PlayState>();
        loaded = state->load();
    }
    void TearDown() override
    {
        GameSound::setHook(previousHook);
        state.reset();
        app.reset();
        if (device)
            device->drop();
    }

    RagdollModel* model() { return app->physics.model; }
    RagdollBody* part(const char* name) { return findPart(model(), name); }
    // Runs the state as the application does: one update per 1/60 s of state time.
    void runUpdates(int count)
    {
        for (int i = 0; i < count; ++i) {
            simTime += 1000.0 / 60.0;
            state->update(static_cast<irr::u32>(simTime));
        }
    }
    // Enters the state and takes the first step, so that now counts from 0.
    void enterAndStart()
    {
        state->enter(0);
        simTime = 0;
        runUpdates(1);
    }
    // Draws the scene once: the camera's view and frustum are brought up to date by a frame.
    void drawFrame()
    {
        device->getVideoDriver()->beginScene();
        smgr->drawAll();
        device->getVideoDriver()->endScene();
    }
    // Puts the pointer on the screen point of a world position (after a frame, as in the game).
    void pointAt(const irr::core::vector3df& world)
    {
        drawFrame();
        irr::core::position2di at =
            smgr->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(world);
        irr::SEvent::SMouseInput move{};
        move.X = at.X;
        move.Y = at.Y;
        move.Event = irr::EMIE_MOUSE_MOVED;
        state->onMouseMove(move);
    }
    irr::core::vector3df partPosition(const char* name)
    {
        const dReal* p = dGeomGetPosition(part(name)->physics.geom);
        return irr::core::vector3df(float(p[0]), float(p[1]), float(p[2]));
    }

    irr::video::E_DRIVER_TYPE driverType = irr::video::EDT_NULL;  // set before SetUp
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<GameApp> app;
    irr::scene::ISceneManager* smgr = nullptr;
    std::unique_ptr<PlayState> state;
    bool loaded = false;
    double simTime = 0;
    GameSound::Hook previousHook = nullptr;
};
