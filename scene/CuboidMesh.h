#pragma once
// Procedural box meshes. A box is six rectangular faces, each a grid of tiles in its own mesh
// buffer, with outward normals, texture coordinates from 0 to 1 across each face and opaque
// white vertices. The tiling fixes the number and order of every face's vertices, on which the
// stored per-vertex colours (scene/VertexColorFile.h) depend: keep it stable.
//
// Seen from outside the box a face's U axis points right and V down, and triangles are wound
// clockwise (the engine's front-face order). Indices are 16-bit, so one face holds at most
// 65,536 vertices: tile counts are limited to kMaxFaceTiles per face edge (256 x 256 vertices).
#include <irrlicht.h>

#include <cstdint>

// Face codes; the U and V grid axes of each face are fixed (see buildFaceGrid).
enum FaceOrientation : uint32_t {
    FACE_POS_X = 0, // U (0,0,1),  V (0,-1,0)
    FACE_NEG_X = 1, // U (0,0,-1), V (0,-1,0)
    FACE_POS_Y = 2, // U (1,0,0),  V (0,0,-1)   (top)
    FACE_NEG_Y = 3, // U (1,0,0),  V (0,0,1)    (bottom)
    FACE_POS_Z = 4, // U (-1,0,0), V (0,-1,0)
    FACE_NEG_Z = 5, // U (1,0,0),  V (0,-1,0)
};

// Most tiles along one face edge: 255 x 255 tiles is 65,536 vertices, the 16-bit index limit.
constexpr uint32_t kMaxFaceTiles = 255;
// Face mask with subdivision switched on for every face (bit i = face code i).
constexpr uint32_t kAllFacesMask = 63;

// One flat tiled rectangle. counts: tiles along U (Width) and V (Height), each limited to
// kMaxFaceTiles; centre in object units; textureRepeat: texture coordinate reached at the far
// U and V edges; tileSize: tile edge lengths along U and V; orientation: a face code (codes
// above 5 count as FACE_POS_Y); material copied into the buffer when not null.
// Vertex (i, j) (i along U, j along V) has index i * (counts.V + 1) + j. A count of 0 gives a
// single row of vertices and no triangles. The caller owns the one reference returned.
irr::scene::SMeshBuffer* buildFaceGrid(const irr::core::dimension2du& counts,
                                       const irr::core::vector3df& centre,
                                       const irr::core::dimension2df& textureRepeat,
                                       const irr::core::dimension2df& tileSize,
                                       uint32_t orientation, const irr::video::SMaterial* material);

// Tiles along one box edge of the given extent (world units) for the cuboid's subdivision
// settings. Count mode: the value rounded to the nearest integer, at least 1. Size-guide mode:
// ceil(extent / value), 0 for a zero (or negative) extent. Always at most kMaxFaceTiles.
// Degenerate values: a size guide of zero, below zero or NaN gives 1 (the face stays one quad);
// a count below 0.5 or NaN gives 1.
uint32_t cuboidTileCount(float extent, float subdivisionValue, bool subdivIsCount);

// A whole box centred on the origin. size: full extents along X, Y, Z; subdivisionValue and
// subdivIsCount as in cuboidTileCount; material copied into every face when not null;
// faceMask: bit i switches subdivision on for face code i (a face whose bit is clear is one
// quad). The six buffers come in the order -Z, +Z, -X, +X, +Y, -Y. The caller owns the one
// reference returned; null only when memory is exhausted.
irr::scene::IAnimatedMesh* generateCuboidMesh(const irr::core::vector3df& size,
                                              float subdivisionValue, bool subdivIsCount,
                                              const irr::video::SMaterial* material,
                                              uint32_t faceMask);

// Name under which getCachedCuboidMesh keeps a box of this size in the mesh cache.
irr::io::path cachedCuboidMeshName(const irr::core::vector3df& size);

// A plain box (one quad per face) of this size, built once per printed size and kept in the
// scene manager's mesh cache; the cache holds the only reference. Null without a scene manager
// or mesh cache.
irr::scene::IAnimatedMesh* getCachedCuboidMesh(const irr::core::vector3df& size,
                                               irr::scene::ISceneManager* smgr);
