// Where the simulation really fails, one model value at a time: the value is pushed past the
// reader's bounds in small steps until a throw (in a child process) no longer ends clean. Slow
// (about an hour of one core), so out of the suite; run it after changing the physics or the
// bounds (TUMBLOR_PROBE_ONLY=TEXT probes only the values whose names hold TEXT):
//   physics_tests --gtest_also_run_disabled_tests --gtest_filter='ModelLimitsProbe.*'
#include "physics/Ragdoll.h"
#include "physics/RagdollModelLimits.h"
#include "support/RagdollFixture.h"
#include "support/ChildThrow.h"
#include "tools/content/Content3DModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace model_limits;

RagdollJoint* findJoint(RagdollModel& m, const char* name)
{
    for (auto* joints : {&m.revoluteJoints, &m.sphericalJoints})
        for (auto& e : *joints)
            if (e.second->fileName == name)
                return e.second;
    return nullptr;
}

struct Field {
    const char* what;
    double start; // a value every model here steps cleanly
    bool up;      // sweep upwards (else downwards)
    std::function<void(RagdollModel&, double)> set;
    int part;     // the part it changes (shoved as well as the thorax), or -1
    double bound; // the reader's bound on the same value
    // False for several values at once that fail inside the bounds: the error handler's cases.
    bool boundHolds = true;
};

// How far inside the lowest failure found each bound stays, at least.
constexpr double kMargin = 70;

RagdollBody* partOf(RagdollModel& m, int index)
{
    return findPart(&m, kPartNames[index]);
}

void shiftAll(RagdollModel& m, int axis, double by)
{
    for (auto& e : m.bodies)
        e.second->position[axis] += by;
    for (auto* joints : {&m.revoluteJoints, &m.sphericalJoints})
        for (auto& e : *joints)
            e.second->position[axis] += by;
}

void setSize(RagdollBody* b, double size)
{
    b->boxSize[0] = b->boxSize[1] = b->boxSize[2] = size;
    b->tubeRadius = b->ballRadius = size / 2;
}

std::vector<Field> fields()
{
    return {
        {"body position (head, x)", 1, true,
         [](RagdollModel& m, double v) { partOf(m, PART_HEAD)->position[0] = v; }, PART_HEAD,
         kMaxCoordinate},
        {"body position (pelvis, below the floor)", 1, true,
         [](RagdollModel& m, double v) { partOf(m, PART_PELVIS)->position[1] = -v; }, PART_PELVIS,
         kMaxCoordinate},
        {"joint anchor (left knee, y)", 1, true,
         [](RagdollModel& m, double v) { findJoint(m, "LeftKnee")->position[1] = v; }, -1,
         kMaxCoordinate},
        {"whole figure (x)", 1, true, [](RagdollModel& m, double v) { shiftAll(m, 0, v); }, -1,
         kMaxCoordinate},
        {"whole figure (below the floor)", 1, true,
         [](RagdollModel& m, double v) { shiftAll(m, 1, -v); }, -1, kMaxCoordinate},
        {"ball diameter (head), large", 0.2, true,
         [](RagdollModel& m, double v) { partOf(m, PART_HEAD)->ballRadius = v / 2; }, PART_HEAD,
         kMaxSize},
        {"ball diameter (head), small", 0.2, false,
         [](RagdollModel& m, double v) { partOf(m, PART_HEAD)->ballRadius = v / 2; }, PART_HEAD,
         kMinSize},
        {"tube diameter (neck), large", 0.1, true,
         [](RagdollModel& m, double v) { partOf(m, PART_NECK)->tubeRadius = v / 2; }, PART_NECK,
         kMaxSize},
        {"tube diameter (neck), small", 0.1, false,
         [](RagdollModel& m, double v) { partOf(m, PART_NECK)->tubeRadius = v / 2; }, PART_NECK,
         kMinSize},
        {"tube length (left thigh)", 0.3, true,
         [](RagdollModel& m, double v) { partOf(m, PART_LEFT_THIGH)->tubeLength = v; },
         PART_LEFT_THIGH, kMaxTubeLength},
        {"box edges (thorax), large", 0.3, true,
         [](RagdollModel& m, double v) { setSize(partOf(m, PART_THORAX), v); }, PART_THORAX,
         kMaxSize},
        {"box edges (thorax), small", 0.3, false,
         [](RagdollModel& m, double v) { setSize(partOf(m, PART_THORAX), v); }, PART_THORAX,
         kMinSize},
        {"box edge (left foot, z), small", 0.1, false,
         [](RagdollModel& m, double v) { partOf(m, PART_LEFT_FOOT)->boxSize[2] = v; },
         PART_LEFT_FOOT, kMinSize},
        {"every part's size, large", 0.1, true,
         [](RagdollModel& m, double v) {
             for (auto& e : m.bodies)
                 setSize(e.second, v);
         },
         -1, kMaxSize},
        {"every part's size, small", 0.1, false,
         [](RagdollModel& m, double v) {
             for (auto& e : m.bodies)
                 setSize(e.second, v);
         },
         -1, kMinSize},
        {"every part's size and tube length, small", 0.1, false,
         [](RagdollModel& m, double v) {
             for (auto& e : m.bodies) {
                 setSize(e.second, v);
                 e.second->tubeLength = std::min(e.second->tubeLength, v);
             }
         },
         -1, kMinSize, false},
        {"mass (left hand), small", 1, false,
         [](RagdollModel& m, double v) { partOf(m, PART_LEFT_HAND)->mass = v; }, PART_LEFT_HAND,
         kMinMass},
        {"mass (pelvis), large", 10, true,
         [](RagdollModel& m, double v) { partOf(m, PART_PELVIS)->mass = v; }, PART_PELVIS,
         kMaxMass},
        {"mass (left hand), large", 1, true,
         [](RagdollModel& m, double v) { partOf(m, PART_LEFT_HAND)->mass = v; }, PART_LEFT_HAND,
         kMaxMass},
        {"every part's mass, small", 1, false,
         [](RagdollModel& m, double v) {
             for (auto& e : m.bodies)
                 e.second->mass = v;
         },
         -1, kMinMass},
        {"every part's mass, large", 10, true,
         [](RagdollModel& m, double v) {
             for (auto& e : m.bodies)
                 e.second->mass = v;
         },
         -1, kMaxMass},
    };
}

struct Model {
    const char* name;
    std::string xml;
};

// The throws that shove the thorax and the changed part: the first that fails, else clean with
// the farther reach.
ThrowOutcome probe(const std::string& xml, const Field& f, double v)
{
    ThrowOutcome worst;
    worst.end = ThrowEnd::Clean;
    std::vector<int> shoved{PART_THORAX};
    if (f.part >= 0 && f.part != PART_THORAX)
        shoved.push_back(f.part);
    for (int part : shoved) {
        ThrowOutcome o = throwInChild({xml, [&](RagdollModel& m) { f.set(m, v); }, part});
        if (o.end != ThrowEnd::Clean)
            return o;
        worst.reach = std::max(worst.reach, o.reach);
    }
    return worst;
}

// One field on one model, outwards from its start: eight values a decade for twelve decades,
// then whole decades up to 1e300, until a throw fails. Failures come and go with the value (a
// chaotic throw), so the first one found this way is the lowest the grid shows. Returns it, 0
// when every value stepped.
double sweep(const std::string& xml, const Field& f, double& lastClean, double& reach,
             ThrowOutcome& fail)
{
    lastClean = f.start;
    reach = 0;
    const double fine = std::pow(10.0, 1.0 / 8);
    for (int i = 1;; ++i) {
        const double stride = i <= 96 ? fine : 10;
        const double v = lastClean * (f.up ? stride : 1 / stride);
        if (v > 1e300 || v < 1e-300)
            return 0;
        fail = probe(xml, f, v);
        if (fail.end != ThrowEnd::Clean)
            return v;
        lastClean = v;
        reach = fail.reach;
    }
}

void probeModel(const Model& m)
{
    std::printf("%-8s %-42s %10s %12s %12s %-14s %s\n", "model", "value", "bound", "last clean",
                "its reach", "first failure", "how");
    const char* only = std::getenv("TUMBLOR_PROBE_ONLY"); // a part of the values' names
    for (const Field& f : fields()) {
        if (only && !std::strstr(f.what, only))
            continue;
        double lastClean = 0, reach = 0;
        ThrowOutcome fail;
        const double failing = sweep(m.xml, f, lastClean, reach, fail);
        char failed[32] = "none";
        std::string how = "clean to 1e300";
        if (failing != 0) {
            std::snprintf(failed, sizeof failed, "%.3g", failing);
            how = describe(fail.end);
            if (fail.end == ThrowEnd::Killed)
                how += " (signal " + std::to_string(fail.signal) + ")";
            if (fail.end == ThrowEnd::NonFinite)
                how += " (step " + std::to_string(fail.step) + ")";
            if (fail.end == ThrowEnd::PhysicsError) {
                const size_t at = fail.output.find("ODE error");
                how += ": " + fail.output.substr(at, fail.output.find(").\n", at) - at);
            }
        }
        std::printf("%-8s %-42s %10g %12.3g %12.3g %-14s %s\n", m.name, f.what, f.bound, lastClean,
                    reach, failed, how.c_str());
        std::fflush(stdout);
        if (failing != 0 && f.boundHolds) {
            EXPECT_GE(f.up ? failing / f.bound : f.bound / failing, kMargin) << f.what;
        }
    }
}

} // namespace

// One test per model, so that the two can run side by side.
TEST(ModelLimitsProbe, DISABLED_TestModel)
{
    probeModel({"test", fixture::modelXml()});
}

TEST(ModelLimitsProbe, DISABLED_ShippedModel)
{
    probeModel({"shipped", ragdollModelXml()});
}
