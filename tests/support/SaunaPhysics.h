#pragma once
// The real game on the generated content: the play state loaded headless from a game folder
// whose data/ is the content tool's output, so the model, the room boxes, the ground plane and
// the spawn point all come from the game's own loading; plus one throw as the game runs it (the
// game's push towards the stove, then fixed steps of 1/60 s while the throw flies).
#include "support/SaunaFixture.h"

#include "game/HeadlessGame.h"
#include "game/PlayState.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"

#include <ode/ode.h>

namespace sauna {

struct SaunaPhysics {
    HeadlessGame game{gameDir()};
    bool ok = false;

    SaunaPhysics()
    {
        if (gameDir().empty() || !game.ok())
            return;
        game.start();
        ok = true;
    }

    PhysicsSystem& physics() { return game.physics(); }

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
        PlayState& state = *game.state;
        state.reset();
        RagdollBody* part = ragdollPart(&physics(), partIndex);
        const irr::core::vector3d<dReal> p = bodyPosition(part->handle());
        const irr::core::vector3df point(float(p.X + offset[0]), float(p.Y + offset[1]),
                                         float(p.Z + offset[2]));
        state.pushPartAt(part, point);
        int steps = 0;
        while (state.phase == ThrowPhase::Flying) {
            const double clockBefore = physics().clockMs;
            game.step();
            if (physics().clockMs == clockBefore)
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
