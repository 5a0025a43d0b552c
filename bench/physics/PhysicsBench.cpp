// One 10-second throw (600 steps) of the fixture ragdoll in the test room: ground plane, stove
// and the hot stones it falls onto after a shove. The same scene is also built and stepped with
// bare ODE calls (BareThrow.h), in the same order and with the same contact rules, so the ratio
// of the two shows what the PhysicsSystem wrapper costs.
#include "support/BareThrow.h"
#include "support/NullDevice.h"
#include "support/TestRoom.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSteps = 600;
constexpr dReal kShove = 3000;

// The test room on a null device, for both throws.
struct Scene {
    Scene()
    {
        device = openNullDevice();
        room = std::make_unique<TestRoom>(device->getSceneManager());
    }
    ~Scene()
    {
        room.reset();
        device->drop();
    }
    irr::IrrlichtDevice* device;
    std::unique_ptr<TestRoom> room;
};

void shove(dBodyID body)
{
    const dReal* p = dBodyGetPosition(body);
    dBodyEnable(body);
    dBodyAddForceAtPos(body, 0, 0, kShove, p[0], p[1], p[2]);
}

dReal lastWrapperHeadY = 0, lastBareHeadY = 0;

void BM_ThrowPhysicsSystem(benchmark::State& state)
{
    Scene scene;
    PhysicsSystem& physics = scene.room->physics;
    const bool meshes = state.range(0) != 0;
    if (meshes) {
        irr::scene::ISceneManager* smgr = scene.device->getSceneManager();
        irr::scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh();
        for (auto& e : physics.model->bodies)
            e.second->sceneNode = smgr->addMeshSceneNode(cube);
        cube->drop();
    }
    for (auto _ : state) {
        state.PauseTiming();
        physics.reset(0);
        shove(ragdollPart(&physics, PART_THORAX)->physics.body);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            physics.step(static_cast<uint32_t>(i * 17));
    }
    lastWrapperHeadY = dBodyGetPosition(ragdollPart(&physics, PART_HEAD)->physics.body)[1];
    state.counters["step_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["damage"] = totalDamage(physics.model);
}
BENCHMARK(BM_ThrowPhysicsSystem)->Arg(0)->ArgName("part_meshes")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThrowPhysicsSystem)->Arg(1)->ArgName("part_meshes")->Unit(benchmark::kMillisecond);

void BM_ThrowBareOde(benchmark::State& state)
{
    Scene scene; // the same model records, read and set up by the game's code
    const RagdollModel& model = *scene.room->physics.model;
    const std::vector<bare::Box> boxes = {
        {fixture::kStove.x, fixture::kStove.y, fixture::kStove.z, fixture::kStove.sx,
         fixture::kStove.sy, fixture::kStove.sz, false},
        {fixture::kStones.x, fixture::kStones.y, fixture::kStones.z, fixture::kStones.sx,
         fixture::kStones.sy, fixture::kStones.sz, true}};
    bare::World w;
    float damage = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bare::build(w, model, boxes);
        shove(w.parts[2].body); // the Thorax: file id 3, third in id order
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            bare::step(w, static_cast<uint32_t>(i * 17));
        state.PauseTiming();
        damage = 0;
        for (const bare::Part& p : w.parts)
            damage += p.damage;
        lastBareHeadY = dBodyGetPosition(w.parts[4].body)[1]; // Head has file id 5
        bare::destroy(w);
        state.ResumeTiming();
    }
    state.counters["step_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["damage"] = damage;
    // How far the two head heights end apart: a check that both simulate the same throw.
    state.counters["head_dy"] = std::fabs(lastBareHeadY - lastWrapperHeadY);
}
BENCHMARK(BM_ThrowBareOde)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
