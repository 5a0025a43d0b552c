// One throw of the real game folder as the play state runs it: the game's push on the Head,
// then updates of 1/60 s of state time until the throw is over, each a physics step plus the
// poses copied to the part and room nodes. Set TUMBLOR_GAME_DIR to measure another folder.
// Compare step_us with the physics benchmark's to see what the game adds around the physics.
#include "bench/support/BenchGame.h"
#include "game/HeadlessGame.h"
#include "game/PlayState.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

void BM_GameThrow(benchmark::State& state)
{
    const std::unique_ptr<HeadlessGame> game = loadBenchGame(state);
    if (!game)
        return;
    PhysicsSystem& physics = game->physics();
    PlayState& play = *game->state;
    game->start();
    long long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        play.reset();
        RagdollBody* head = ragdollPart(&physics, PART_HEAD);
        const irr::core::vector3d<dReal> at = geomPosition(&head->physics);
        play.pushPartAt(head, irr::core::vector3df(float(at.X), float(at.Y), float(at.Z)));
        const double clockBefore = physics.clockMs;
        state.ResumeTiming();
        while (play.phase == ThrowPhase::Flying)
            game->step();
        steps += std::llround((physics.clockMs - clockBefore) / kTickMs);
    }
    state.counters["step_us"] = benchmark::Counter(
        double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["score"] = play.damageScore;
}
BENCHMARK(BM_GameThrow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
