// One throw of the real game folder as the game flies it: the game's push on the Head, then
// fixed steps until the throw is over, each a physics step with the throw's own observation
// (burns, checkpoints). Set TUMBLOR_GAME_DIR to measure another folder. Compare step_us with the
// physics benchmark's to see what the throw adds around the physics.
#include "bench/support/BenchGame.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "throw/Throw.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_GameThrow(benchmark::State& state)
{
    const std::shared_ptr<const ThrowWorld> world = loadBenchWorld(state);
    if (!world)
        return;
    PhysicsSystem physics;
    if (!buildThrowPhysics(*world, physics)) {
        state.SkipWithError("no physics world");
        return;
    }
    Throw flight(world);
    long long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        flight.reset(physics, 0);
        RagdollBody* head = ragdollPart(&physics, PART_HEAD);
        const irr::core::vector3d<dReal> at = geomPosition(&head->physics);
        ThrowEvents events;
        flight.shove(physics, head, irr::core::vector3df(float(at.X), float(at.Y), float(at.Z)), 0,
                     events);
        state.ResumeTiming();
        for (uint32_t update = 1; flight.stage() == Throw::Stage::Flying; ++update) {
            events.clear();
            flight.update(physics, static_cast<uint32_t>(update * kStepMs), events);
        }
        steps += flight.steps();
    }
    state.counters["step_us"] = benchmark::Counter(
        double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["score"] = flight.finalScore();
}
BENCHMARK(BM_GameThrow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
