#pragma once
// The game folder's throw world, loaded once for a test program, and a physics built from it.
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "throw/Throw.h"
#include "throw/ThrowScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

inline std::shared_ptr<const ThrowWorld> gameWorld()
{
    static const std::shared_ptr<const ThrowWorld> world = [] {
        auto w = std::make_shared<ThrowWorld>();
        std::string error;
        if (!std::filesystem::exists(std::string(TUMBLOR_GAME_DIR) + "/data/cursor.dat") ||
            !loadThrowWorld(TUMBLOR_GAME_DIR, *w, error))
            w.reset();
        return std::shared_ptr<const ThrowWorld>(w);
    }();
    return world;
}

// The golden throw of the neck, as the game recorded it.
inline Replay goldenReplay(const char* name)
{
    Replay replay;
    std::string error;
    EXPECT_TRUE(loadReplayFile(std::string(TUMBLOR_SOURCE_DIR) + "/tests/data/replays/" + name,
                               replay, error))
        << error;
    return replay;
}

class ThrowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        world = gameWorld();
        if (!world)
            GTEST_SKIP() << "no game data in " << TUMBLOR_GAME_DIR;
        ASSERT_TRUE(buildThrowPhysics(*world, physics));
    }
    RagdollBody* part(const char* name) { return findPart(physics.model, name); }
    irr::core::vector3df centreOf(const char* name)
    {
        const irr::core::vector3d<dReal> p = bodyPosition(part(name)->handle());
        return {float(p.X), float(p.Y), float(p.Z)};
    }
    // Updates until the throw is over (bounded), collecting the events.
    ThrowEvents fly(Throw& flight, PhysicsSystem& in)
    {
        ThrowEvents events;
        for (int i = 1; i < 2000 && flight.stage() == Throw::Stage::Flying; ++i)
            flight.update(in, static_cast<uint32_t>(1000 + i * kStepMs), events);
        return events;
    }

    std::shared_ptr<const ThrowWorld> world;
    PhysicsSystem physics;
};
