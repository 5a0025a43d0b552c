/*
 * Builds the figure's meshes and packs them into archive entries. ragdollVisualMeshes shapes each
 * visual from lathe profiles or ellipsoids in the left part's local frame. ragdollShadowMeshes
 * rebuilds that list and replaces each mesh with a hull of the named part's physics shape.
 * faceMesh cuts a patch from the same ellipsoid as the head. The archive functions call these
 * again and turn each mesh into an OBJ entry; visual and face meshes also get an MTL entry and
 * their PNG textures, while hulls get neither.
 */
#include "tools/content/Content3DRagdoll.h"

#include "tools/content/Content3DModel.h"
#include "tools/content/Content3DTextures.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Ring segment count for the limbs, foot, shoulder and hand; the trunk pieces use 18 instead.
constexpr int kSegments = 14;

// Half-axes of the head's ellipsoid; the face lies on it.
const Vec3d kHeadHalf{0.108, 0.116, 0.126};

// Round limb profile: rings of (height, radius) from the top down.
Mesh limb(const std::vector<std::pair<double, double>>& profile, double top, double bottom)
{
    std::vector<LatheRing> rings;
    // Each (height, radius) pair becomes a ring with the same radius on both axes, so
    // cross-sections are round; the limb calls pass top and bottom about 3 mm beyond their first
    // and last ring heights, e.g. 0.153 and -0.153 for the arm's rings at 0.15 and -0.15.
    for (const auto& [z, r] : profile)
        rings.push_back({z, r, r, 2.0});
    return makeLathe(rings, kSegments, top, bottom);
}

Mesh trunk(const std::vector<LatheRing>& rings, double top, double bottom)
{
    return makeLathe(rings, 18, top, bottom);
}

NamedMesh visual(const char* name, const char* part, const char* texture, Mesh mesh)
{
    return {name, part, texture, std::move(mesh)};
}

// Shadow hull of a part: its physics shape, slightly shrunk so that it stays inside the visual.
Mesh hullFor(const PartDef& p)
{
    // Example: a capsule of radius 0.05 and tube length 0.2 becomes a hull of radius 0.0475 and
    // half-length 0.1; the factor shrinks radii and box half-extents but never the capsule's tube.
    constexpr double k = 0.95;
    switch (p.shape) {
    case PartShape::Sphere: return makeHullSphere(p.radius * k);
    case PartShape::Capsule: return makeHullCapsule(p.radius * k, p.tubeLength / 2, 8);
    // Boxes leave the switch and reach the return below, as does any shape value the cases do not
    // name.
    case PartShape::Box: break;
    }
    return makeHullBox({p.box[0] / 2 * k, p.box[1] / 2 * k, p.box[2] / 2 * k});
}

ZipEntry meshEntry(const NamedMesh& m, bool withMaterial)
{
    // Without a material the OBJ gets an empty MTL file name, an empty material name and a false
    // flag; the entry name is the mesh name plus .obj either way.
    return {m.name + ".obj",
            toBytes(encodeObj(m.mesh, withMaterial ? m.name + ".mtl" : "",
                              withMaterial ? m.name : "", withMaterial))};
}
} // namespace

std::vector<NamedMesh> ragdollVisualMeshes()
{
    // The push order here is also the order of the shadow list and of the entries in
    // ragdollArchive.
    std::vector<NamedMesh> out;
    out.push_back(visual("arm", "LeftArm", "skin.png",
                         limb({{0.15, 0.03},
                               {0.135, 0.048},
                               {0.09, 0.053},
                               {0.0, 0.049},
                               {-0.1, 0.044},
                               {-0.135, 0.041},
                               {-0.15, 0.026}},
                              0.153, -0.153)));
    out.push_back(visual("calf", "LeftCalf", "skin.png",
                         limb({{0.125, 0.035},
                               {0.11, 0.053},
                               {0.04, 0.062},
                               {-0.06, 0.056},
                               {-0.11, 0.05},
                               {-0.125, 0.032}},
                              0.128, -0.128)));
    {
        // Foot: a lathe along the foot's length (local Y), flat-ish sole, toes wider than heel.
        Mesh foot = makeLathe({{0.13, 0.032, 0.02, 3},
                               {0.115, 0.052, 0.03, 3},
                               {0.03, 0.054, 0.036, 3},
                               {-0.06, 0.047, 0.037, 3},
                               {-0.11, 0.041, 0.035, 3},
                               {-0.13, 0.026, 0.022, 3}},
                              kSegments, 0.133, -0.133);
        // Swapping local Y and Z turns the lathe axis from Z to Y, so the ring heights 0.13 to
        // -0.13 become positions along the foot's length towards the front.
        foot.swapAxes(1, 2);
        out.push_back(visual("foot", "LeftFoot", "skin.png", std::move(foot)));
    }
    out.push_back(visual("forearm", "LeftForearm", "skin.png",
                         limb({{0.13, 0.026},
                               {0.115, 0.044},
                               {0.05, 0.047},
                               {-0.06, 0.039},
                               {-0.11, 0.035},
                               {-0.13, 0.021}},
                              0.133, -0.133)));
    {
        // faceMesh computes its points from the same kHeadHalf, so the face stays on this surface
        // only while both use that one constant.
        Mesh head = makeEllipsoid(kHeadHalf, 20, 13);
        out.push_back(visual("head", "Head", "head.png", std::move(head)));
    }
    out.push_back(visual(
        "neck", "Neck", "skin.png",
        limb({{0.075, 0.045}, {0.03, 0.05}, {-0.03, 0.054}, {-0.075, 0.06}}, 0.078, -0.078)));
    out.push_back(visual("thigh", "LeftThigh", "thigh.png",
                         limb({{0.215, 0.05},
                               {0.2, 0.082},
                               {0.12, 0.085},
                               {0.0, 0.077},
                               {-0.12, 0.066},
                               {-0.19, 0.06},
                               {-0.215, 0.04}},
                              0.218, -0.218)));
    // Trunk rings are elliptical, wider along X than Y (e.g. 0.185 by 0.12), unlike the round limb
    // rings.
    out.push_back(visual("thorax", "Thorax", "skin.png",
                         trunk({{0.15, 0.12, 0.08, 3},
                                {0.14, 0.175, 0.105, 3},
                                {0.08, 0.185, 0.12, 3},
                                {0.0, 0.18, 0.118, 3},
                                {-0.08, 0.17, 0.113, 3},
                                {-0.15, 0.155, 0.105, 3}},
                               0.156, -0.15)));
    out.push_back(visual("abdomen", "Abdomen", "skin.png",
                         trunk({{0.08, 0.152, 0.102, 2.6},
                                {0.03, 0.148, 0.104, 2.6},
                                {-0.03, 0.15, 0.104, 2.6},
                                {-0.08, 0.158, 0.104, 2.6}},
                               0.08, -0.08)));
    out.push_back(visual("pelvis", "Pelvis", "towel.png",
                         trunk({{0.09, 0.15, 0.1, 2.6},
                                {0.05, 0.168, 0.11, 2.6},
                                {-0.02, 0.182, 0.118, 2.6},
                                {-0.09, 0.19, 0.124, 2.6},
                                {-0.1, 0.13, 0.085, 2.6}},
                               0.09, -0.1)));
    out.push_back(visual("shoulder", "LeftShoulder", "skin.png",
                         makeEllipsoid({0.072, 0.066, 0.06}, kSegments, 8)));
    out.push_back(
        visual("lowcalf", "LeftLowCalf", "skin.png",
               limb({{0.11, 0.036}, {0.095, 0.051}, {0.0, 0.048}, {-0.08, 0.043}, {-0.11, 0.03}},
                    0.113, -0.113)));
    out.push_back(visual("hand", "LeftHand", "skin.png",
                         makeLathe({{0.088, 0.016, 0.035, 2.5},
                                    {0.07, 0.021, 0.047, 2.5},
                                    {0.02, 0.022, 0.051, 2.5},
                                    {-0.04, 0.021, 0.049, 2.5},
                                    {-0.07, 0.017, 0.04, 2.5},
                                    {-0.086, 0.01, 0.024, 2.5}},
                                   kSegments, 0.09, -0.088)));
    return out;
}

std::vector<NamedMesh> ragdollShadowMeshes()
{
    std::vector<NamedMesh> out;
    // Each call rebuilds all visual meshes just to read their names and parts; every part named
    // there must be found by findPartDef, because the result is dereferenced. The texture stays
    // empty.
    for (const NamedMesh& v : ragdollVisualMeshes())
        out.push_back({"shadow_" + v.name, v.part, "", hullFor(*findPartDef(v.part))});
    return out;
}

NamedMesh faceMesh()
{
    // A patch of the head's ellipsoid, pushed a few millimetres outwards; u from the figure's
    // right (-X) to its left, v from the brows down to the chin (matching faceTexture).
    constexpr int cols = 14, rows = 12;
    // In radians: yaw spans 55 degrees either side of the front, elevation runs from 25 degrees
    // above the head's centre to 50 below.
    const double yawMin = -55 * kPi / 180, yawMax = 55 * kPi / 180;
    const double elevTop = 25 * kPi / 180, elevBottom = -50 * kPi / 180;
    Mesh mesh;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i) {
            // u steps 0..1 over 15 vertex columns and v 0..1 over 13 rows, 195 vertices in all.
            const double u = static_cast<double>(i) / cols, v = static_cast<double>(j) / rows;
            const double yaw = yawMin + (yawMax - yawMin) * u;
            const double elev = elevTop + (elevBottom - elevTop) * v;
            // Yaw 0 points along +Y (the front) and negative yaw towards -X; at u = 0, v = 0 the
            // direction is about (-0.74, 0.52, 0.42).
            const Vec3d dir{std::cos(elev) * std::sin(yaw), std::cos(elev) * std::cos(yaw),
                            std::sin(elev)};
            // Scaling a unit direction by the half-axes lands exactly on the ellipsoid, since
            // (a·dx)²/a² + (b·dy)²/b² + (c·dz)²/c² = 1.
            const Vec3d onHead{kHeadHalf.x * dir.x, kHeadHalf.y * dir.y, kHeadHalf.z * dir.z};
            // The normal is the gradient of x²/a² + y²/b² + z²/c², i.e. the point divided
            // componentwise by the squared half-axes.
            const Vec3d normal = normalized({onHead.x / (kHeadHalf.x * kHeadHalf.x),
                                             onHead.y / (kHeadHalf.y * kHeadHalf.y),
                                             onHead.z / (kHeadHalf.z * kHeadHalf.z)});
            // Moved 4 mm along the normal, so every vertex lies just outside the head ellipsoid.
            mesh.add({onHead + normal * 0.004, normal, u, v});
        }
    // Row-major index, vertex (j, i) at j·15 + i, matching the order the loops added them.
    auto at = [&](int j, int i) { return static_cast<uint32_t>(j * (cols + 1) + i); };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            // Two triangles per cell, 14 × 12 cells, 336 triangles, all with the same winding.
            mesh.addTriangle(at(j, i), at(j, i + 1), at(j + 1, i));
            mesh.addTriangle(at(j, i + 1), at(j + 1, i + 1), at(j + 1, i));
        }
    return {"pvo_face", "Head", "face.png", std::move(mesh)};
}

std::vector<ZipEntry> ragdollArchive()
{
    std::vector<ZipEntry> entries;
    // Per visual, the OBJ that names its MTL, then the MTL that names the texture; the four
    // textures follow once, shared by name.
    for (const NamedMesh& m : ragdollVisualMeshes()) {
        entries.push_back(meshEntry(m, true));
        entries.push_back(
            {m.name + ".mtl", toBytes(encodeMtl(m.name, m.texture, {1, 1, 1}, 0.15, 12))});
    }
    entries.push_back({"skin.png", encodePng(skinTexture(), false)});
    entries.push_back({"head.png", encodePng(headTexture(), false)});
    entries.push_back({"thigh.png", encodePng(thighTexture(), false)});
    entries.push_back({"towel.png", encodePng(towelTexture(), false)});
    return entries;
}

std::vector<ZipEntry> ragdollShadowArchive()
{
    std::vector<ZipEntry> entries;
    for (const NamedMesh& m : ragdollShadowMeshes())
        entries.push_back(meshEntry(m, false));
    return entries;
}

std::vector<ZipEntry> ragdollFaceArchive()
{
    const NamedMesh face = faceMesh();
    // The face material passes 0.0 and 1 where the body meshes pass 0.15 and 12, and its PNG is
    // encoded with the flag true.
    return {meshEntry(face, true),
            {face.name + ".mtl", toBytes(encodeMtl(face.name, face.texture, {1, 1, 1}, 0.0, 1))},
            {"face.png", encodePng(faceTexture(), true)}};
}
