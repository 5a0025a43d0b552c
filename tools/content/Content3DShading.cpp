/*
 * Bakes occlusion greys into per-vertex colours for the scene's cuboid and mesh nodes.
 * bakeSceneShading turns every cuboid node into an occluding box. It then takes each cuboid's
 * regenerated mesh and each mesh node's mesh and passes every vertex, in world space, to
 * occlusionGrey, which casts a fixed hemisphere of rays and measures hits against the boxes with
 * hitDistance. The result is one entry per node, keyed by node id, with one colour array per mesh
 * buffer in buffer order.
 */
#include "tools/content/Content3DShading.h"

#include "scene/CuboidMesh.h"
#include "scene/CuboidSceneNode.h"

#include <algorithm>
#include <cmath>

using namespace irr;

namespace {
constexpr int kRays = 48;
constexpr float kReach = 0.8f;       // world units: farther geometry does not occlude
// Example: a vertex whose rays all hit at distance 0 gets round(255 · 0.28) = 71; one with no hits
// gets 255.
constexpr float kFloorLight = 0.28f; // grey of a fully occluded vertex, 0..1

// Cosine-weighted directions round +Z (a Fibonacci spiral, the same every run).
const std::vector<core::vector3df>& hemisphere()
{
    static const std::vector<core::vector3df> dirs = [] {
        std::vector<core::vector3df> d;
        const double golden = 3.14159265358979323846 * (3.0 - std::sqrt(5.0));
        for (int i = 0; i < kRays; ++i) {
            // r = sqrt((i+0.5)/48) spreads points evenly over the unit disc, and lifting them to z
            // = sqrt(1 - r²) weights them by cosine; i = 0 gives r ≈ 0.102, z ≈ 0.995.
            const double r = std::sqrt((i + 0.5) / kRays);
            const double a = golden * i;
            d.emplace_back(f32(r * std::cos(a)), f32(r * std::sin(a)),
                           f32(std::sqrt(std::max(0.0, 1 - r * r))));
        }
        return d;
    }();
    return dirs;
}

// Nearest hit distance of the ray with the box (slab test in the box frame), or a negative value.
float hitDistance(const OcclusionBox& box, const core::vector3df& origin,
                  const core::vector3df& dir)
{
    core::vector3df o = origin, d = dir;
    // The origin is fully transformed but the direction only rotated, into the frame where the box
    // spans ±half.
    box.toLocal.transformVect(o);
    box.toLocal.rotateVect(d);
    // Starting at 0 and capping at kReach makes boxes behind the origin or beyond 0.8 miss; an
    // origin inside a box returns 0.
    float tNear = 0, tFar = kReach;
    const float oc[3] = {o.X, o.Y, o.Z}, dc[3] = {d.X, d.Y, d.Z},
                hc[3] = {box.half.X, box.half.Y, box.half.Z};
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to this slab hits only if the origin already lies between its planes.
        if (std::fabs(dc[k]) < 1e-9f) {
            if (oc[k] < -hc[k] || oc[k] > hc[k])
                return -1;
            continue;
        }
        float t1 = (-hc[k] - oc[k]) / dc[k], t2 = (hc[k] - oc[k]) / dc[k];
        if (t1 > t2)
            std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar)
            return -1;
    }
    return tNear;
}

OcclusionBox boxFrom(const core::matrix4& world, const core::vector3df& size)
{
    OcclusionBox box;
    world.getInverse(box.toLocal);
    box.half = size * 0.5f;
    return box;
}

void bakeBuffers(const std::vector<OcclusionBox>& boxes, scene::IMesh* mesh,
                 const core::matrix4& world, VertexColorEntry& entry)
{
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        VertexColorArray colors;
        for (u32 v = 0; v < buffer->getVertexCount(); ++v) {
            core::vector3df p = buffer->getPosition(v), n = buffer->getNormal(v);
            world.transformVect(p);
            world.rotateVect(n);
            n.normalize();
            const uint8_t g = occlusionGrey(boxes, p, n);
            colors.push_back({g, g, g});
        }
        entry.buffers.push_back(std::move(colors));
    }
}
} // namespace

uint8_t occlusionGrey(const std::vector<OcclusionBox>& boxes, const core::vector3df& point,
                      const core::vector3df& normal)
{
    // A frame round the normal.
    core::vector3df t =
        std::fabs(normal.Y) < 0.9f ? core::vector3df(0, 1, 0) : core::vector3df(1, 0, 0);
    // The helper axis is +Y unless the normal is nearly vertical, so the cross product never nears
    // zero.
    core::vector3df u = t.crossProduct(normal).normalize();
    core::vector3df w = normal.crossProduct(u);
    // Starting 2 mm off the surface keeps rays from hitting the vertex's own box at distance 0.
    const core::vector3df origin = point + normal * 0.002f;
    float occlusion = 0;
    for (const core::vector3df& h : hemisphere()) {
        const core::vector3df dir = u * h.X + w * h.Y + normal * h.Z;
        float nearest = kReach;
        for (const OcclusionBox& box : boxes) {
            const float d = hitDistance(box, origin, dir);
            if (d >= 0 && d < nearest)
                nearest = d;
        }
        // A miss adds 0; a hit at 0.2 adds 1 - 0.2/0.8 = 0.75.
        occlusion += 1 - nearest / kReach;
    }
    const float light = 1 - occlusion / kRays;
    // Example: mean occlusion 0.5 gives light 0.5 and grey round(255 · 0.64) = 163.
    return static_cast<uint8_t>(std::lround(255 * (kFloorLight + (1 - kFloorLight) * light)));
}

std::vector<VertexColorEntry> bakeSceneShading(IrrlichtDevice* device)
{
    scene::ISceneManager* smgr = device->getSceneManager();
    core::array<scene::ISceneNode*> cuboids, meshNodes;
    smgr->getSceneNodesFromType(ESNT_CUBOID, cuboids, smgr->getRootSceneNode());
    smgr->getSceneNodesFromType(scene::ESNT_MESH, meshNodes, smgr->getRootSceneNode());

    std::vector<OcclusionBox> boxes;
    for (u32 i = 0; i < cuboids.size(); ++i) {
        auto* c = static_cast<CuboidSceneNode*>(cuboids[i]);
        // The absolute transform is refreshed here; the second loop reads it again.
        c->updateAbsolutePosition();
        boxes.push_back(boxFrom(c->getAbsoluteTransformation(), c->getSize()));
    }
    // The props are small and do not occlude; they are shaded by the room alone.
    std::vector<VertexColorEntry> entries;
    for (u32 i = 0; i < cuboids.size(); ++i) {
        auto* c = static_cast<CuboidSceneNode*>(cuboids[i]);
        VertexColorEntry entry;
        entry.nodeId = c->getID();
        // The mesh is generated again from the node's own size, subdivision, material and face
        // mask, then released with drop after baking.
        scene::IAnimatedMesh* mesh =
            generateCuboidMesh(c->getSize(), c->getSubdivisionValue(), c->getSubdivIsCount(),
                               &c->getMaterial(0), c->faceMask());
        if (mesh) {
            bakeBuffers(boxes, mesh->getMesh(0), c->getAbsoluteTransformation(), entry);
            mesh->drop();
        }
        // An entry is pushed even when no mesh was made, so every cuboid has one, and cuboids come
        // before mesh nodes.
        entries.push_back(std::move(entry));
    }
    for (u32 i = 0; i < meshNodes.size(); ++i) {
        auto* node = static_cast<scene::IMeshSceneNode*>(meshNodes[i]);
        VertexColorEntry entry;
        entry.nodeId = node->getID();
        node->updateAbsolutePosition();
        if (node->getMesh())
            bakeBuffers(boxes, node->getMesh(), node->getAbsoluteTransformation(), entry);
        entries.push_back(std::move(entry));
    }
    return entries;
}
