/*
 * Reads a node's world placement back from its absolute matrix. It refreshes the ancestor chain
 * from the root down, takes each axis scale as the length of one matrix row, divides those lengths
 * out of the rows, and asks the engine for the Euler rotation of what is left.
 */
#include "scene/CuboidPlacement.h"

#include <cmath>
#include <vector>

using namespace irr;

namespace {
constexpr float kUnitScaleTolerance = 0.0001f;
} // namespace

CuboidPlacement cuboidPlacement(scene::ISceneNode* node)
{
    std::vector<scene::ISceneNode*> chain;
    for (scene::ISceneNode* n = node; n; n = n->getParent())
        chain.push_back(n);
    // Root first, because each node's absolute transform is built from its parent's; a stale
    // ancestor would give a stale result.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->updateAbsolutePosition();
    const core::matrix4 m = node->getAbsoluteTransformation();

    CuboidPlacement p;
    // Example: a node scaled (2, 1, 3) under an unscaled parent gives row lengths 2, 1 and 3.
    p.scale.set(core::vector3df(m[0], m[1], m[2]).getLength(),
                core::vector3df(m[4], m[5], m[6]).getLength(),
                core::vector3df(m[8], m[9], m[10]).getLength());
    p.nonUnitScale = std::fabs(p.scale.X - 1) > kUnitScaleTolerance ||
        std::fabs(p.scale.Y - 1) > kUnitScaleTolerance ||
        std::fabs(p.scale.Z - 1) > kUnitScaleTolerance;
    // The rotation of the matrix with the scale taken out of its rows.
    core::matrix4 r = m;
    const float lengths[3] = {p.scale.X, p.scale.Y, p.scale.Z};
    for (int row = 0; row < 3; ++row) {
        const float length = lengths[row];
        // A zero-length row is left as it is, so a flattened axis causes no division by zero.
        if (length != 0)
            for (int col = 0; col < 3; ++col)
                r[row * 4 + col] /= length;
    }
    p.translation.set(m[12], m[13], m[14]);
    p.rotation = r.getRotationDegrees();
    return p;
}
