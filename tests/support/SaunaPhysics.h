#pragma once
// The real game's throws on the generated content: the throw world loaded from a game folder
// whose data/ is the content tool's output (the model, the room boxes, the floor and the spawn
// point as the game reads them), a physics system built from it, and one throw as the game flies
// it (the game's push towards the stove, then fixed steps while the throw flies).
#include "support/SaunaFixture.h"

#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "throw/Throw.h"
#include "throw/ThrowScene.h"

#include <ode/ode.h>

#include <memory>
#include <string>

namespace sauna {

struct SaunaPhysics {
    std::shared_ptr<ThrowWorld> world = std::make_shared<ThrowWorld>();
    PhysicsSystem system;
    Throw flight;
    std::string error;
    bool ok = false;

    SaunaPhysics()
    {
        if (gameDir().empty() || !loadThrowWorld(gameDir(), *world, error) ||
            !buildThrowPhysics(*world, system))
            return;
        flight = Throw(world);
        ok = true;
    }

    PhysicsSystem& physics() { return system; }

    bool atRest()
    {
        for (int i = 0; i < kPartCount; ++i)
            if (bodyAwake(ragdollPart(&physics(), i)->handle()))
                return false;
        return true;
    }

    // Resets the figure, shoves part at its body position plus offset (world) with the game's
    // push and runs the throw; calls perStep after every physics step; stops early once every
    // part has come to rest (ODE disabled them all). Returns the number of physics steps run.
    template <typename PerStep> int throwPart(int partIndex, const dReal offset[3], PerStep perStep)
    {
        flight.reset(system, 0);
        RagdollBody* part = ragdollPart(&physics(), partIndex);
        const irr::core::vector3d<dReal> p = bodyPosition(part->handle());
        const irr::core::vector3df point(float(p.X + offset[0]), float(p.Y + offset[1]),
                                         float(p.Z + offset[2]));
        ThrowEvents events;
        flight.shove(system, part, point, 0, events);
        int steps = 0;
        for (uint32_t update = 1; flight.stage() == Throw::Stage::Flying; ++update) {
            const uint32_t before = flight.steps();
            events.clear();
            flight.update(system, static_cast<uint32_t>(update * kStepMs), events);
            if (flight.steps() == before)
                continue;
            ++steps;
            perStep();
            if (atRest())
                break;
        }
        return steps;
    }
};

} // namespace sauna
