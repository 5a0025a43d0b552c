/*
 * Builds box meshes out of six flat, tiled rectangular faces. cuboidTileCount turns an edge length
 * and a subdivision value, read either as a tile count or as a tile size, into tiles per edge,
 * capped at kMaxFaceTiles. generateCuboidMesh asks buildFaceGrid for each face's grid of quads
 * with flat normals and a texture that spans the face once. getCachedCuboidMesh keys a one-tile
 * box by its size in the scene manager's mesh cache and builds it only on the first request. Each
 * builder drops its own reference after handing a buffer or mesh to its container.
 */
#include "scene/CuboidMesh.h"

#include <cmath>
#include <cstdio>
#include <new>

using namespace irr;

namespace {

// The fixed tail of every cached box name; changing it only renames cache entries.
constexpr int kCachedMeshTag = 40517;

// Two world-space directions that span a face. Their cross product u×v points along the face's
// named axis, for example (0,0,1)×(0,-1,0) = (1,0,0) for FACE_POS_X.
struct FaceAxes {
    core::vector3df u, v;
};

FaceAxes faceAxes(uint32_t orientation)
{
    switch (orientation) {
    case FACE_POS_X: return {{0, 0, 1}, {0, -1, 0}};
    case FACE_NEG_X: return {{0, 0, -1}, {0, -1, 0}};
    case FACE_NEG_Y: return {{1, 0, 0}, {0, 0, 1}};
    case FACE_POS_Z: return {{-1, 0, 0}, {0, -1, 0}};
    case FACE_NEG_Z: return {{1, 0, 0}, {0, -1, 0}};
    case FACE_POS_Y:
    // Unknown orientation codes get the +Y axes.
    default: return {{1, 0, 0}, {0, 0, -1}};
    }
}

} // namespace

scene::SMeshBuffer* buildFaceGrid(const core::dimension2du& counts, const core::vector3df& centre,
                                  const core::dimension2df& textureRepeat,
                                  const core::dimension2df& tileSize, uint32_t orientation,
                                  const video::SMaterial* material)
{
    // Counts above kMaxFaceTiles are clamped before any sizes or allocations are derived from
    // them.
    const u32 cu = counts.Width < kMaxFaceTiles ? counts.Width : kMaxFaceTiles;
    const u32 cv = counts.Height < kMaxFaceTiles ? counts.Height : kMaxFaceTiles;
    const FaceAxes axes = faceAxes(orientation);

    // The grid is centred on centre: it runs from -halfU to +halfU along u.
    const f32 halfU = static_cast<f32>(cu) * tileSize.Width * 0.5f;
    const f32 halfV = static_cast<f32>(cv) * tileSize.Height * 0.5f;
    // A zero count has a single row of vertices; keep its texture step finite.
    const f32 du = cu ? textureRepeat.Width / static_cast<f32>(cu) : 0.f;
    const f32 dv = cv ? textureRepeat.Height / static_cast<f32>(cv) : 0.f;

    scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
    // Vertices are stored column by column, so vertex (i, j) sits at i*rowLength + j.
    const u32 rowLength = cv + 1;
    buffer->Vertices.reallocate((cu + 1) * rowLength);
    buffer->Indices.reallocate(6 * cu * cv);

    video::S3DVertex vertex;
    vertex.Pos.set(0, 0, 0);
    vertex.Normal.set(0, 0, 0);
    vertex.Color = video::SColor(0xFFFFFFFF);

    f32 offU = -halfU;
    f32 texU = 0.f;
    // Positions and texture coordinates accumulate step by step, so texture coordinates run from 0
    // up to textureRepeat. A zero count leaves a single column placed at centre.
    for (u32 i = 0; i <= cu; ++i) {
        f32 offV = -halfV;
        f32 texV = 0.f;
        for (u32 j = 0; j <= cv; ++j) {
            vertex.Pos = centre + axes.u * offU + axes.v * offV;
            vertex.TCoords.set(texU, texV);
            buffer->Vertices.push_back(vertex);
            offV += tileSize.Height;
            texV += dv;
        }
        offU += tileSize.Width;
        texU += du;
    }

    for (u32 i = 0; i < cu; ++i) {
        for (u32 j = 0; j < cv; ++j) {
            // Example with cu=2 and cv=1: rowLength is 2 and there are 6 vertices. Quad (1,0) has
            // c=2 and gives triangles 2,4,5 and 2,5,3.
            const u32 c = i * rowLength + j;
            const u32 w = rowLength;
            const u16 tri[6] = {u16(c), u16(c + w),     u16(c + w + 1),
                                u16(c), u16(c + w + 1), u16(c + 1)};
            for (u16 index : tri)
                buffer->Indices.push_back(index);
        }
    }

    // Flat faces: every triangle yields the face normal; later triangles overwrite shared corners.
    for (u32 t = 0; t + 2 < buffer->Indices.size(); t += 3) {
        video::S3DVertex& a = buffer->Vertices[buffer->Indices[t]];
        video::S3DVertex& b = buffer->Vertices[buffer->Indices[t + 1]];
        video::S3DVertex& c = buffer->Vertices[buffer->Indices[t + 2]];
        // (b-a)×(c-a) equals u×v scaled by the tile area, so each normal follows the face's axis.
        core::vector3df n = (b.Pos - a.Pos).crossProduct(c.Pos - a.Pos);
        // A zero tile size gives a zero cross product. That normal is left at zero rather than
        // normalised.
        if (!n.equals(core::vector3df(0, 0, 0), 0.f))
            n.normalize();
        a.Normal = b.Normal = c.Normal = n;
    }

    if (material)
        buffer->Material = *material;
    buffer->recalculateBoundingBox();
    return buffer;
}

// In count mode the extent is ignored: 2.5 becomes 3.0 and then 3, while 0.4 gives 1. In size mode
// an extent of 3 with a guide of 0.7 gives 4.29, which rounds up to 5. Results at or above the
// cap, including infinities, return kMaxFaceTiles.
uint32_t cuboidTileCount(float extent, float subdivisionValue, bool subdivIsCount)
{
    if (subdivIsCount) {
        // Rounded to the nearest integer, halves up; NaN and anything below 0.5 give one tile.
        if (!(subdivisionValue >= 0.5f))
            return 1;
        const float n = subdivisionValue + 0.5f;
        if (n >= static_cast<float>(kMaxFaceTiles))
            return kMaxFaceTiles;
        return static_cast<uint32_t>(n);
    }
    // A size guide that is not a positive length cannot tile anything: one tile per edge.
    if (!(subdivisionValue > 0.f))
        return 1;
    const float product = extent * (1.0f / subdivisionValue);
    if (!(product > 0.f))
        return extent > 0.f ? 1 : 0; // zero, negative or NaN extent: no tiles
    if (product >= static_cast<float>(kMaxFaceTiles))
        return kMaxFaceTiles;
    return static_cast<uint32_t>(std::ceil(product));
}

scene::IAnimatedMesh* generateCuboidMesh(const core::vector3df& size, float subdivisionValue,
                                         bool subdivIsCount, const video::SMaterial* material,
                                         uint32_t faceMask)
{
    // A failed allocation here returns null. The SMesh below uses a plain new.
    scene::SAnimatedMesh* animated = new (std::nothrow) scene::SAnimatedMesh();
    if (!animated)
        return nullptr;
    scene::SMesh* mesh = new scene::SMesh();

    // One count per axis, so faces that share an edge get the same number of tiles along it.
    const u32 countX = cuboidTileCount(size.X, subdivisionValue, subdivIsCount);
    const u32 countY = cuboidTileCount(size.Y, subdivisionValue, subdivIsCount);
    const u32 countZ = cuboidTileCount(size.Z, subdivisionValue, subdivIsCount);

    struct Face {
        uint32_t code;
        f32 extentU, extentV;
        u32 countU, countV;
        core::vector3df centre;
    };
    const Face faces[6] = {
        {FACE_NEG_Z, size.X, size.Y, countX, countY, {0, 0, -size.Z / 2}},
        {FACE_POS_Z, size.X, size.Y, countX, countY, {0, 0, size.Z / 2}},
        {FACE_NEG_X, size.Z, size.Y, countZ, countY, {-size.X / 2, 0, 0}},
        {FACE_POS_X, size.Z, size.Y, countZ, countY, {size.X / 2, 0, 0}},
        {FACE_POS_Y, size.X, size.Z, countX, countZ, {0, size.Y / 2, 0}},
        {FACE_NEG_Y, size.X, size.Z, countX, countZ, {0, -size.Y / 2, 0}},
    };

    for (const Face& face : faces) {
        core::dimension2du counts(1, 1);
        core::dimension2df tile(face.extentU, face.extentV);
        // The face code selects a bit in faceMask. Faces whose bit is clear get one tile over the
        // whole face.
        if (faceMask & (1u << face.code)) {
            counts.set(face.countU, face.countV);
            // Tile size is extent divided by count, for example 2 / 4 = 0.5. A zero count gives a
            // zero tile.
            tile.Width = face.countU ? face.extentU / static_cast<f32>(face.countU) : 0.f;
            tile.Height = face.countV ? face.extentV / static_cast<f32>(face.countV) : 0.f;
        }
        scene::SMeshBuffer* buffer =
            buildFaceGrid(counts, face.centre, core::dimension2df(1, 1), tile, face.code, material);
        mesh->addMeshBuffer(buffer);
        mesh->recalculateBoundingBox();
        // addMeshBuffer holds its own reference, so dropping here leaves the mesh as the buffer's
        // owner.
        buffer->drop();
    }

    animated->addMesh(mesh);
    animated->recalculateBoundingBox();
    mesh->drop();
    return animated;
}

io::path cachedCuboidMeshName(const core::vector3df& size)
{
    char name[256];
    // %f keeps six decimals, so sizes that agree to six decimals share one cache entry. The 1.0
    // and 1 match the subdivision value and count flag used below.
    std::snprintf(name, sizeof(name), "#gen_cuboid_%f_%f_%f_%f_%d_%d", size.X, size.Y, size.Z, 1.0,
                  1, kCachedMeshTag);
    return io::path(name);
}

scene::IAnimatedMesh* getCachedCuboidMesh(const core::vector3df& size, scene::ISceneManager* smgr)
{
    const io::path name = cachedCuboidMeshName(size);
    if (!smgr)
        return nullptr;
    scene::IMeshCache* cache = smgr->getMeshCache();
    if (!cache)
        return nullptr;
    if (cache->isMeshLoaded(name))
        return cache->getMeshByName(name);

    // A count of 1.0 gives one tile per edge, with no material and all faces.
    scene::IAnimatedMesh* mesh = generateCuboidMesh(size, 1.0f, true, nullptr, kAllFacesMask);
    if (!mesh)
        return nullptr;
    // The cache keeps its own reference, so after the drop the returned pointer is owned by the
    // cache.
    cache->addMesh(name, mesh);
    mesh->drop();
    return mesh;
}
