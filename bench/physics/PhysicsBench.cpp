// One 10-second throw (600 steps) of the fixture ragdoll in the test room: ground plane, stove
// and the hot stones it falls onto after a shove. The same scene is also built and stepped with
// bare ODE calls here, in the same order and with the same contact rules, so the ratio of the
// two shows what the PhysicsSystem wrapper costs.
#include "support/NullDevice.h"
#include "support/TestRoom.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSteps = 600;
constexpr dReal kShove = 3000;

// ---------------------------------------------------------------- bare ODE
struct BareGeomTag {
    int kind;          // 0 ground, 1 box, 2 stones, 3 ragdoll part
    int part = -1;     // index into parts
};

struct BarePart {
    dBodyID body;
    dGeomID geom;
    std::vector<int> noCollide;  // indices of parts it never touches
    float damageFactor = 0.001f, damage = 0, glow = 0;
    uint32_t lastHit = 0;
};

struct BareWorld {
    dWorldID world;
    dSpaceID space;
    dJointGroupID group;
    std::vector<BarePart> parts;
    std::vector<BareGeomTag> tags;  // stable storage for geom data
    double clockMs = 0;
};

void bareCallback(void* data, dGeomID o1, dGeomID o2)
{
    auto* w = static_cast<BareWorld*>(data);
    const dBodyID b1 = dGeomGetBody(o1), b2 = dGeomGetBody(o2);
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact))
        return;
    auto* t1 = static_cast<BareGeomTag*>(dGeomGetData(o1));
    auto* t2 = static_cast<BareGeomTag*>(dGeomGetData(o2));
    if (t1->kind == 3 && t2->kind == 3) {
        const auto& nc = w->parts[t1->part].noCollide;
        if (std::find(nc.begin(), nc.end(), t2->part) != nc.end())
            return;
    }
    dContact c[10];
    int n = dCollide(o1, o2, 10, &c[0].geom, sizeof(dContact));
    if (n <= 0)
        return;
    BareGeomTag* partTag = t1->kind == 3 && t2->kind == 2 ? t1 : t2->kind == 3 && t1->kind == 2 ? t2 : nullptr;
    dBodyID partBody = partTag == t1 ? b1 : b2;
    for (int i = 0; i < n; ++i) {
        if (dGeomGetClass(c[i].geom.g1) == dPlaneClass || dGeomGetClass(c[i].geom.g2) == dPlaneClass) {
            c[i].surface.mode = 0;
            c[i].surface.mu = 1000;
        } else {
            c[i].surface.mode = dContactBounce;
            c[i].surface.mu = 500;
            c[i].surface.bounce = 0.1;
            c[i].surface.bounce_vel = 8.0;
        }
        dJointAttach(dJointCreateContact(w->world, w->group, &c[i]), b1, b2);
        if (!partTag)
            continue;
        BarePart& p = w->parts[partTag->part];
        dVector3 v;
        dBodyGetPointVel(partBody, c[0].geom.pos[0], c[0].geom.pos[1], c[0].geom.pos[2], v);
        const dReal speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const dReal k = std::min<dReal>(300 * speed + 100, 1500);
        const dReal r1 = dRandReal(), r2 = dRandReal();
        dBodyAddForceAtPos(partBody, r2 * 100 - 50, (2000 - k) * 0.8, r1 * 100 - 50,
                           c[i].geom.pos[0], c[i].geom.pos[1], c[i].geom.pos[2]);
        const uint32_t t = static_cast<uint32_t>(w->clockMs);
        if (t < p.lastHit + 500 || speed < 0.02)
            continue;
        p.lastHit = t;
        const float hw = static_cast<float>(std::min<dReal>(speed, 10) - 0.02);
        p.damage += p.damageFactor * hw;
        const float inc = (hw * 0.20080322f * p.damageFactor + 3) * 0.25f + 0.2f;
        p.glow = p.glow >= 1 && inc >= 1 ? (p.glow + inc) * 0.5f : p.glow + inc;
    }
}

// Builds the room and the ragdoll from the model's records with plain ODE calls, in the order
// the game's reset uses (ground, stove, stones, bodies by id, hinges, universal joints). The
// fixture's hinges are all turned, so the axis special cases of the game do not arise.
void bareBuild(BareWorld& w, const RagdollModel& m)
{
    w.world = dWorldCreate();
    w.space = dHashSpaceCreate(nullptr);
    w.group = dJointGroupCreate(0);
    dWorldSetGravity(w.world, 0, -1.4, 0);
    dWorldSetERP(w.world, 0.9);
    dWorldSetCFM(w.world, 0.001);
    dWorldSetAutoDisableFlag(w.world, 1);
    dWorldSetAutoDisableAverageSamplesCount(w.world, 1);
    w.tags.assign(3 + m.bodies.size(), {});
    w.tags[0] = {0};
    w.tags[1] = {1};
    w.tags[2] = {2};
    dGeomSetData(dCreatePlane(w.space, 0, 1, 0, 0), &w.tags[0]);
    for (int i = 1; i <= 2; ++i) {
        const fixture::RoomBox& b = i == 1 ? fixture::kStove : fixture::kStones;
        dGeomID g = dCreateBox(w.space, b.sx, b.sy, b.sz);
        dMatrix3 R;
        dRFromEulerAngles(R, 0, 0, 0);
        dGeomSetRotation(g, R);
        dGeomSetPosition(g, b.x, b.y, b.z);
        dGeomSetData(g, &w.tags[i]);
    }
    dRandSetSeed(kDataFileSeed);
    const dReal k = 0.017453292519943295;
    std::map<uint32_t, int> index;
    for (const auto& e : m.bodies) {
        const RagdollBody& rb = *e.second;
        BarePart p;
        p.body = dBodyCreate(w.world);
        dBodySetPosition(p.body, rb.position[0], rb.position[1], rb.position[2]);
        dMatrix3 R;
        dRFromEulerAngles(R, -rb.pitch * k, -rb.roll * k, rb.yaw * k);
        dBodySetRotation(p.body, R);
        dMass mass;
        dMassSetZero(&mass);
        if (rb.shape == 1) {
            dMassSetBox(&mass, 5, rb.boxSize[0], rb.boxSize[1], rb.boxSize[2]);
            p.geom = dCreateBox(w.space, rb.boxSize[0], rb.boxSize[1], rb.boxSize[2]);
        } else if (rb.shape == 2) {
            dMassSetCapsule(&mass, 5, 1, rb.tubeRadius, rb.tubeLength);
            p.geom = dCreateCapsule(w.space, rb.tubeRadius, rb.tubeLength);
        } else {
            dMassSetSphere(&mass, 5, rb.ballRadius);
            p.geom = dCreateSphere(w.space, rb.ballRadius);
        }
        dMassAdjust(&mass, rb.mass);
        dBodySetMass(p.body, &mass);
        const int i = static_cast<int>(w.parts.size());
        w.tags[3 + i] = {3, i};
        dGeomSetData(p.geom, &w.tags[3 + i]);
        dGeomSetBody(p.geom, p.body);
        p.damageFactor = rb.damageFactor;
        index[rb.id] = i;
        w.parts.push_back(p);
    }
    for (const auto& e : m.bodies)
        for (uint32_t other : e.second->noCollideIds)
            w.parts[index[e.second->id]].noCollide.push_back(index[other]);
    auto bodyOf = [&](uint32_t id) {
        auto it = index.find(id);
        return it == index.end() ? dBodyID(nullptr) : w.parts[it->second].body;
    };
    for (const auto& e : m.revoluteJoints) {
        const RagdollJoint& j = *e.second;
        dJointID h = dJointCreateHinge(w.world, nullptr);
        dJointAttach(h, bodyOf(j.body1), bodyOf(j.body2));
        dJointSetHingeAnchor(h, j.position[0], j.position[1], j.position[2]);
        const Vec3 a = rotateByAngles(Vec3(0, -1, 0), Vec3(j.yaw, -j.roll, j.pitch));
        dJointSetHingeAxis(h, a.X, a.Y, a.Z);
        if (j.loStopEnabled)
            dJointSetHingeParam(h, dParamLoStop, j.loStop * k);
        if (j.hiStopEnabled)
            dJointSetHingeParam(h, dParamHiStop, j.hiStop * k);
        if (j.loStopEnabled || j.hiStopEnabled) {
            dJointSetHingeParam(h, dParamStopERP, 0.95);
            dJointSetHingeParam(h, dParamStopCFM, 0.1);
        }
    }
    for (const auto& e : m.sphericalJoints) {
        const RagdollJoint& j = *e.second;
        dJointID u = dJointCreateUniversal(w.world, nullptr);
        dJointAttach(u, bodyOf(j.body1), bodyOf(j.body2));
        dJointSetUniversalAnchor(u, j.position[0], j.position[1], j.position[2]);
        // (0, 0, -1) and (0, 1, 0), computed as the game does, down to the last bit.
        const Vec3 a1 = rotateByAngles(Vec3(1, 0, 0), Vec3(0, 0, 90));
        const Vec3 a2 = rotateByAngles(Vec3(1, 0, 0), Vec3(90, 0, 90));
        dJointSetUniversalAxis1(u, a1.X, a1.Y, a1.Z);
        dJointSetUniversalAxis2(u, a2.X, a2.Y, a2.Z);
    }
}

void bareDestroy(BareWorld& w)
{
    dJointGroupDestroy(w.group);
    dSpaceDestroy(w.space);
    dWorldDestroy(w.world);
    w.parts.clear();
}

// ---------------------------------------------------------------- shared set-up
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
        shove(physics.world->partTable[PART_THORAX]->physics.body);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            physics.step(static_cast<uint32_t>(i * 17));
    }
    lastWrapperHeadY = dBodyGetPosition(physics.world->partTable[PART_HEAD]->physics.body)[1];
    state.counters["step_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSteps,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["damage"] = totalDamage(physics.model);
}
BENCHMARK(BM_ThrowPhysicsSystem)->Arg(0)->ArgName("part_meshes")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThrowPhysicsSystem)->Arg(1)->ArgName("part_meshes")->Unit(benchmark::kMillisecond);

void BM_ThrowBareOde(benchmark::State& state)
{
    Scene scene;  // the same model records, read and set up by the game's code
    const RagdollModel& model = *scene.room->physics.model;
    BareWorld w;
    float damage = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bareBuild(w, model);
        shove(w.parts[2].body);  // the Thorax: file id 3, third in id order
        w.clockMs = 0;
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            if (w.clockMs <= i * 17) {
                for (BarePart& p : w.parts)
                    p.glow = std::max(p.glow - 0.02f, 0.0f);
                dSpaceCollide(w.space, &w, &bareCallback);
                dWorldStep(w.world, 0.034);
                dJointGroupEmpty(w.group);
                w.clockMs += 1000.0 / 60.0;
            }
        }
        state.PauseTiming();
        damage = 0;
        for (const BarePart& p : w.parts)
            damage += p.damage;
        lastBareHeadY = dBodyGetPosition(w.parts[4].body)[1];  // Head has file id 5
        bareDestroy(w);
        state.ResumeTiming();
    }
    state.counters["step_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSteps,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["damage"] = damage;
    // How far the two head heights end apart: a check that both simulate the same throw.
    state.counters["head_dy"] = std::fabs(lastBareHeadY - lastWrapperHeadY);
}
BENCHMARK(BM_ThrowBareOde)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
