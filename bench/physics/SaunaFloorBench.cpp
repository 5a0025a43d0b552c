// The shove map's floor: its throws in the real sauna, stepped with bare ODE calls alone
// (BareThrow.h). The game folder's throw world is loaded once, as the map loads it, only to read
// what the throws need: the figure's model records, the room boxes (sizes, positions,
// rotations, the hot stones), the spawn point, and the map's shoves on a coarse grid of pixels
// (the part and point a click picks after the aim, and the game's push towards the stove). Each
// iteration throws every sampled shove once, as the map throws them (the aim steps no physics):
// the shove, then 600 steps; throw_ms is the time per throw. Nothing of the game runs inside the
// timed steps. Set TUMBLOR_GAME_DIR to measure another folder.
#include "support/BareThrow.h"

#include "bench/support/BenchGame.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "tools/throwsim/ThrowSteps.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kFlightSteps = 600;
constexpr int kGridStep = 24; // pixels between sampled clicks

struct Shove {
    uint32_t partId;
    dReal force[3], point[3];
};

std::vector<Shove> mapShoves(ThrowRig& rig)
{
    rig.start();
    std::vector<std::pair<RagdollBody*, irr::core::vector3df>> picks;
    for (int y = kGridStep / 2; y < int(kClickWindow.Height); y += kGridStep)
        for (int x = kGridStep / 2; x < int(kClickWindow.Width); x += kGridStep) {
            irr::core::vector3df point;
            if (RagdollBody* part = pickAtPixel(rig, x, y, point))
                picks.emplace_back(part, point);
        }
    // The push's force, read back from the part's body right after the reset and the push.
    std::vector<Shove> shoves;
    for (const auto& [part, point] : picks) {
        rig.current.reset(rig.physics, 0);
        rig.shove(part, point);
        const dReal* f = dBodyGetForce(part->handle()->body);
        shoves.push_back({part->id, {f[0], f[1], f[2]}, {point.X, point.Y, point.Z}});
    }
    return shoves;
}

void BM_ThrowBareOdeSauna(benchmark::State& state)
{
    const std::shared_ptr<const ThrowWorld> world = loadBenchWorld(state);
    if (!world)
        return;
    ThrowRig rig(world);
    PhysicsSystem& physics = rig.physics;
    const std::vector<Shove> shoves = mapShoves(rig);
    if (shoves.empty()) {
        state.SkipWithError("no click hits the figure");
        return;
    }
    const std::vector<bare::Box> boxes = bare::roomBoxes(physics);

    bare::World w;
    double damage = 0;
    for (auto _ : state)
        for (const Shove& s : shoves) {
            state.PauseTiming();
            bare::build(w, *physics.model, boxes, physics.spawnOffset);
            for (const bare::Part& p : w.parts)
                if (p.id == s.partId) {
                    dBodyEnable(p.body);
                    dBodyAddForceAtPos(p.body, s.force[0], s.force[1], s.force[2], s.point[0],
                                       s.point[1], s.point[2]);
                }
            state.ResumeTiming();
            uint32_t now = 0;
            for (int i = 0; i < kFlightSteps; ++i, now += 17)
                bare::step(w, now);
            state.PauseTiming();
            for (const bare::Part& p : w.parts)
                damage += p.damage;
            bare::destroy(w);
            state.ResumeTiming();
        }
    const double throws = static_cast<double>(state.iterations() * shoves.size());
    state.counters["step_us"] = benchmark::Counter(
        throws * kFlightSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["boxes"] = static_cast<double>(boxes.size());
    state.counters["shoves"] = static_cast<double>(shoves.size());
    state.counters["damage_per_throw"] = damage / throws;
}
BENCHMARK(BM_ThrowBareOdeSauna)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
