#pragma once
// The play state loaded from the real game folder: a gtest wrapper over HeadlessGame that
// records the play state's sound effects instead of playing them, keeps the game folder as the
// working directory and adds the pointer and frame helpers the tests need. Skips when the
// content tool has not written the data yet.
#include "app/GameApp.h"
#include "game/HeadlessGame.h"
#include "game/PlayState.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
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
        // Tests open data/ files by their relative names.
        std::filesystem::current_path(TUMBLOR_GAME_DIR);
        recordedSounds().clear();
        HeadlessGameDef def;
        def.gameDir = TUMBLOR_GAME_DIR;
        def.driver = driverType;
        def.config = config;
        def.sounds = [](int category) { recordedSounds().push_back(category); };
        game = std::make_unique<HeadlessGame>(def);
        device = game->device;
        ASSERT_NE(device, nullptr) << game->error();
        app = game->app.get();
        state = game->state.get();
        smgr = device->getSceneManager();
        loaded = game->ok();
        if (!loaded)
            std::cerr << "the game did not load: " << game->error() << "\n";
    }
    void TearDown() override { game.reset(); }

    RagdollModel* model() { return app->physics.model; }
    RagdollBody* part(const char* name) { return findPart(model(), name); }
    // Runs the state as the application does: one update per 1/60 s of state time.
    void runUpdates(int count)
    {
        for (int i = 0; i < count; ++i)
            game->step();
    }
    // Enters the state and takes the first step, so that now counts from 0.
    void enterAndStart() { game->start(); }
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
        const irr::core::vector3d<dReal> p = geomPosition(&part(name)->physics);
        return irr::core::vector3df(float(p.X), float(p.Y), float(p.Z));
    }

    irr::video::E_DRIVER_TYPE driverType = irr::video::EDT_NULL; // set before SetUp
    StartupConfig config;                                        // the application's, ditto
    std::unique_ptr<HeadlessGame> game;
    // The game's parts, for short names in the tests.
    irr::IrrlichtDevice* device = nullptr;
    GameApp* app = nullptr;
    irr::scene::ISceneManager* smgr = nullptr;
    PlayState* state = nullptr;
    bool loaded = false;
};
