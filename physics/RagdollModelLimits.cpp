/*
 * Checks a finished ragdoll model against the bounds in model_limits and returns the message for
 * the first value outside them, or an empty string when all pass. checkModelLimits walks bodies,
 * then revolute joints, then spherical joints. checkBody tests the position, then the size fields
 * of the body's shape, then the mass, and checkPosition tests X, Y and Z in turn. Each stage runs
 * only while no message has been found, so only the first offending value is reported.
 */
#include "physics/RagdollModelLimits.h"

#include <cstdio>

using namespace model_limits;

namespace {

const char* const kAxes[3] = {"X", "Y", "Z"};

// "Mass 1e+200 out of range in Body Pelvis (0.001 .. 1e+150)"; empty when lo <= value <= hi.
std::string outside(const std::string& element, double value, double lo, double hi,
                    const char* kind, const std::string& item)
{
    // NaN fails both comparisons, so it counts as out of range. For example, value 2e4 with hi 1e4
    // gives a message, and a value equal to either bound passes.
    if (value >= lo && value <= hi)
        return {};
    char said[64], allowed[64];
    std::snprintf(said, sizeof said, " %g out of range in ", value);
    std::snprintf(allowed, sizeof allowed, " (%g .. %g)", lo, hi);
    return element + said + kind + " " + item + allowed;
}

std::string checkPosition(const dReal* p, const char* kind, const std::string& item)
{
    for (int i = 0; i < 3; ++i) {
        std::string m = outside(std::string("Position ") + kAxes[i], p[i], -kMaxCoordinate,
                                kMaxCoordinate, kind, item);
        if (!m.empty())
            return m;
    }
    return {};
}

std::string checkBody(const RagdollBody* b)
{
    const std::string& n = b->fileName;
    std::string m = checkPosition(b->position, "Body", n);
    // The shape decides which size fields count. The default branch covers spheres and any other
    // shape code; validate rejects unknown codes before this check runs.
    switch (b->shape) {
    case SHAPE_BOX:
        for (int i = 0; i < 3 && m.empty(); ++i)
            m = outside(std::string("BoxDimensions ") + kAxes[i], b->boxSize[i], kMinSize, kMaxSize,
                        "Body", n);
        break;
    case SHAPE_CAPSULE:
        if (m.empty())
            m = outside("TubeDiameter", b->tubeRadius * 2, kMinSize, kMaxSize, "Body", n);
        if (m.empty())
            m = outside("TubeLength", b->tubeLength, 0, kMaxTubeLength, "Body", n);
        break;
    default:
        if (m.empty())
            m = outside("BallDiameter", b->ballRadius * 2, kMinSize, kMaxSize, "Body", n);
        break;
    }
    if (m.empty())
        m = outside("Mass", b->mass, kMinMass, kMaxMass, "Body", n);
    return m;
}

} // namespace

std::string checkModelLimits(const RagdollModel* model)
{
    for (const auto& e : model->bodies) {
        std::string m = checkBody(e.second);
        if (!m.empty())
            return m;
    }
    for (const auto& e : model->revoluteJoints) {
        std::string m = checkPosition(e.second->position, "RevoluteJoint", e.second->fileName);
        if (!m.empty())
            return m;
    }
    for (const auto& e : model->sphericalJoints) {
        std::string m = checkPosition(e.second->position, "SphericalJoint", e.second->fileName);
        if (!m.empty())
            return m;
    }
    return {};
}
