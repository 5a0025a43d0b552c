// The shove map's floor: one 10-second throw (600 steps) in the real sauna, stepped with bare ODE
// calls alone (BareThrow.h). The game folder is loaded once through HeadlessGame, as the map loads
// it, only to read what the throw needs: the figure's model records, the room boxes (sizes,
// positions, rotations, the hot stones), the spawn point and the game's push on the Thorax
// towards the stove. Nothing of the game runs inside the timed steps. Set TUMBLOR_GAME_DIR to
// measure another folder.
#include "support/BareThrow.h"

#include "game/HeadlessGame.h"
#include "game/PlayState.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kSteps = 600;

void BM_ThrowBareOdeSauna(benchmark::State& state)
{
    HeadlessGameDef def;
    def.gameDir =
        std::getenv("TUMBLOR_GAME_DIR") ? std::getenv("TUMBLOR_GAME_DIR") : TUMBLOR_GAME_DIR;
    HeadlessGame game(def);
    if (!game.ok()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    game.start();
    PhysicsSystem& physics = game.physics();
    const std::vector<bare::Box> boxes = bare::roomBoxes(physics);
    // The game's push, read back as the force and torque it left on the Thorax's body.
    game.state->reset();
    RagdollBody* thorax = ragdollPart(&physics, PART_THORAX);
    const irr::core::vector3d<dReal> at = bodyPosition(thorax->handle());
    game.state->pushPartAt(thorax, irr::core::vector3df(float(at.X), float(at.Y), float(at.Z)));
    const dReal* f = dBodyGetForce(thorax->handle()->body);
    const dReal* t = dBodyGetTorque(thorax->handle()->body);
    const dReal force[3] = {f[0], f[1], f[2]}, torque[3] = {t[0], t[1], t[2]};
    const uint32_t thoraxId = thorax->id;

    bare::World w;
    float damage = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bare::build(w, *physics.model, boxes, physics.spawnOffset);
        for (const bare::Part& p : w.parts)
            if (p.id == thoraxId) {
                dBodyEnable(p.body);
                dBodyAddForce(p.body, force[0], force[1], force[2]);
                dBodyAddTorque(p.body, torque[0], torque[1], torque[2]);
            }
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            bare::step(w, static_cast<uint32_t>(i * 17));
        state.PauseTiming();
        damage = 0;
        for (const bare::Part& p : w.parts)
            damage += p.damage;
        bare::destroy(w);
        state.ResumeTiming();
    }
    state.counters["step_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["boxes"] = static_cast<double>(boxes.size());
    state.counters["damage"] = damage;
}
BENCHMARK(BM_ThrowBareOdeSauna)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
