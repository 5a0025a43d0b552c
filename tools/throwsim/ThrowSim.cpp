/*
 * Runs the throw simulator from its options. It loads the throw world, builds one ThrowRig on it,
 * and either plays a replay file or performs options.throws throws. Each throw starts the rig and
 * chooses a part and point. The choice is a named part's centre, a random part and surface point
 * from the seeded generator, or the pick under a click pixel, which overrides both. The rig then
 * shoves, flies and records, and a line prints the score and every part's damage. A closing line
 * sums up all throws, and the summary is copied out when a pointer is given.
 */
#include "tools/throwsim/ThrowSim.h"

#include "tools/throwsim/ThrowSteps.h"

#include "common/Mt19937.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "throw/Replay.h"
#include "throw/ThrowScene.h"
#include "throw/ThrowView.h"

#include <irrlicht.h>

#include <chrono>
#include <cmath>
#include <cstdio>

// Irrlicht's Windows headers define snprintf as _snprintf; the standard function is meant here.
#undef snprintf

using namespace irr;

namespace {
constexpr float kProbeDistance = 3.0f; // start of the ray that finds a random surface point

double unitDraw(Mt19937& rng)
{
    return double(rng.next()) / 2147483648.0; // [0, 1)
}

core::vector3df centreOf(RagdollBody* part)
{
    const core::vector3d<dReal> at = geomPosition(&part->physics);
    return core::vector3df{float(at.X), float(at.Y), float(at.Z)};
}

// A random point on the part's surface: a ray from outside towards its centre.
core::vector3df randomSurfacePoint(RagdollBody* part, Mt19937& rng)
{
    const core::vector3df centre = centreOf(part);
    // Picks a direction uniformly over the sphere: z is uniform in -1..1 and the angle uniform
    // around the axis. r = sqrt(1 - z * z) keeps the direction at unit length, so z = 0.6 gives r
    // = 0.8.
    const double z = unitDraw(rng) * 2.0 - 1.0;
    const double angle = unitDraw(rng) * 2.0 * core::PI64;
    const double r = std::sqrt(1.0 - z * z);
    const core::vector3df direction(float(r * std::cos(angle)), float(z),
                                    float(r * std::sin(angle)));
    core::vector3df hit, normal;
    float distance = 0;
    // The ray starts kProbeDistance out along that direction and ends at the centre, so its hit is
    // where it meets the part's geometry. Without a hit, the centre is returned instead.
    if (castRay(core::line3df(centre + direction * kProbeDistance, centre), part->physics.geom, hit,
                normal, distance))
        return hit;
    return centre;
}

// Where a click would have to land to shove this point: the play camera's view of it in the
// game's default window (1280 x 720).
void printScreenPoint(const ThrowWorld& world, int throwNumber, const core::vector3df& point,
                      std::ostream& out)
{
    const core::position2di at = pixelOf(world.view, kClickWindow, point);
    char line[120];
    std::snprintf(line, sizeof line, "throw %d: shove point on screen %d %d of %ux%u\n",
                  throwNumber, at.X, at.Y, kClickWindow.Width, kClickWindow.Height);
    out << line;
}

// Plays a replay file as the game's R key does and prints the line of any throw.
bool runReplayFile(ThrowRig& rig, const std::string& path, std::ostream& out, std::ostream& err)
{
    Replay replay;
    std::string error;
    if (!loadReplayFile(path, replay, error)) {
        err << "throwsim: " << error << "\n";
        return false;
    }
    Throw& played = rig.current;
    if (!playReplay(played, rig.physics, replay, error)) {
        err << "throwsim: " << path << ": " << error << "\n";
        return false;
    }
    const ReplayShove none;
    // A replay without shoves prints part "none" with the coordinates of a default-constructed
    // shove.
    const ReplayShove& first = replay.shoves.empty() ? none : replay.shoves.front();
    char line[200];
    std::snprintf(line, sizeof line, "throw 1: part %s at (%.3f, %.3f, %.3f) score %d",
                  first.part.empty() ? "none" : first.part.c_str(), first.x, first.y, first.z,
                  roundedScore(throwScore(rig.physics)));
    out << line << "; damage";
    for (int i = 0; i < kPartCount; ++i) {
        const RagdollBody* p = ragdollPart(&rig.physics, i);
        std::snprintf(line, sizeof line, " %s=%.4f", p->fileName.c_str(), p->damage);
        out << line;
    }
    out << "\n";
    out << "pose hash: " << formatPoseHash(rig.physics.poseHash()) << "\n";
    // A different simulation version is only reported; the outcome is still compared.
    if (replay.simulation != kSimulationVersion)
        out << "replay recorded with simulation " << replay.simulation << ", this is "
            << kSimulationVersion << "\n";
    const ReplayDivergence& d = played.divergence();
    if (d.found)
        out << "replay diverged at step " << d.step << " (recorded " << formatPoseHash(d.recorded)
            << ", here " << formatPoseHash(d.here) << ")\n";
    // Leaving the room takes precedence over any score difference, both in the message and in the
    // result.
    const std::string difference = played.leftRoom()
        ? "the figure left the room at step " + std::to_string(played.steps())
        : played.difference();
    std::snprintf(line, sizeof line, "replay of %u physics steps, %zu shoves, ", played.steps(),
                  replay.shoves.size());
    out << line << (difference.empty() ? "score as recorded" : "DIFFERS: " + difference) << "\n";
    return difference.empty();
}
} // namespace

bool runThrowSim(const ThrowSimOptions& options, std::ostream& out, std::ostream& err,
                 ThrowSimSummary* summaryOut)
{
    auto world = std::make_shared<ThrowWorld>();
    std::string error;
    if (!loadThrowWorld(options.gameDir, *world, error)) {
        err << "throwsim: " << error << "\n";
        return false;
    }
    ThrowRig rig(world);
    if (!rig.ok()) {
        err << "throwsim: the physics world could not be made\n";
        return false;
    }
    // A replay bypasses the throw loop and returns without filling summaryOut.
    if (!options.replayFile.empty())
        return runReplayFile(rig, options.replayFile, out, err);
    PhysicsSystem& physics = rig.physics;
    RagdollBody* chosen = nullptr;
    // An unknown part name fails before any throw. An empty name leaves chosen null.
    if (!options.part.empty() && !(chosen = findPart(physics.model, options.part.c_str()))) {
        err << "throwsim: no part named " << options.part << "\n";
        return false;
    }
    ThrowSimSummary summary;
    // The same seed gives the same parts and points, since each random throw draws in a fixed
    // order: the part index, then z and the angle for its surface point.
    Mt19937 rng(options.seed);
    double scoreSum = 0;
    for (int t = 1; t <= options.throws; ++t) {
        rig.start();

        RagdollBody* part = chosen;
        core::vector3df point;
        if (options.random)
            part = ragdollPart(&physics, int(rng.next() % kPartCount));
        // With neither random nor a part name, part stays null and point stays at the origin
        // unless a click follows.
        if (part)
            point = options.random ? randomSurfacePoint(part, rng) : centreOf(part);
        // A click replaces both: part becomes whatever pickAtPixel returns at that pixel, and
        // point becomes its hit position.
        if (options.clickX >= 0)
            part = pickAtPixel(rig, options.clickX, options.clickY, point);
        if (part && options.screenPoints)
            printScreenPoint(*world, t, point, out);
        rig.shove(part, point);

        // Only the flight is timed, so steps per second measures physics and not loading or
        // printing.
        const auto started = std::chrono::steady_clock::now();
        ThrowRecord record = flyAndRecord(rig, part, point);
        summary.flightSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        summary.physicsSteps += rig.current.steps();

        // scored and bestScore use the rounded score, while meanScore averages the unrounded
        // scores.
        const int score = roundedScore(record.score);
        scoreSum += record.score;
        summary.scored += score > 0;
        summary.bestScore = std::max(summary.bestScore, score);
        char line[160];
        std::snprintf(line, sizeof line, "throw %d: part %s at (%.3f, %.3f, %.3f) score %d", t,
                      record.part.c_str(), point.X, point.Y, point.Z, score);
        out << line << "; damage";
        for (int i = 0; i < kPartCount; ++i) {
            const RagdollBody* p = ragdollPart(&physics, i);
            std::snprintf(line, sizeof line, " %s=%.4f", p->fileName.c_str(), p->damage);
            out << line;
        }
        out << "\n";
        // Records are kept only when a summary is wanted.
        if (summaryOut)
            summary.records.push_back(std::move(record));
    }
    summary.throws = options.throws;
    // Zero throws give a mean and a percentage of 0 instead of a division by zero.
    summary.meanScore = options.throws > 0 ? scoreSum / options.throws : 0.0;
    char line[200];
    std::snprintf(line, sizeof line,
                  "throws %d, mean score %.1f, best %d, scored %d of %d (%.0f %%), "
                  "%lld physics steps in %.2f s: %.0f steps/s",
                  summary.throws, summary.meanScore, summary.bestScore, summary.scored,
                  summary.throws, summary.throws ? 100.0 * summary.scored / summary.throws : 0.0,
                  summary.physicsSteps, summary.flightSeconds,
                  summary.flightSeconds > 0 ? summary.physicsSteps / summary.flightSeconds : 0.0);
    out << line << "\n";
    if (summaryOut)
        *summaryOut = summary;
    return true;
}
