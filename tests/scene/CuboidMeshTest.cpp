// Box mesh generator: tile counts, winding, normals, texture coordinates, limits and the cache.
#include "scene/CuboidMesh.h"

#include "support/NullDeviceTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace irr;

namespace {

// Buffer order of generateCuboidMesh and the face code of each buffer.
const uint32_t kBufferFaces[6] = {FACE_NEG_Z, FACE_POS_Z, FACE_NEG_X,
                                  FACE_POS_X, FACE_POS_Y, FACE_NEG_Y};

// Outward normal for each face code, indexed by the code rather than by buffer position; the
// normals test reaches it through kBufferFaces.
const core::vector3df kFaceNormal[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                        {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};

struct Counts {
    u32 vertices, triangles;
};

// Counts triangles as an indexed triangle list with three indices per triangle.
Counts countsOf(scene::IMeshBuffer* b)
{
    return {b->getVertexCount(), b->getIndexCount() / 3};
}

// Holds the one reference that a generated mesh comes with and drops it at scope end. Only the
// destructor tolerates a null mesh, so tests assert non-null before calling buffer().
class MeshHolder {
public:
    explicit MeshHolder(scene::IAnimatedMesh* m) : mesh(m) {}
    ~MeshHolder()
    {
        if (mesh)
            mesh->drop();
    }
    // Buffers are read from frame 0 of the animated mesh.
    scene::IMeshBuffer* buffer(u32 i) const { return mesh->getMesh(0)->getMeshBuffer(i); }
    scene::IAnimatedMesh* mesh;
};

} // namespace

// In guide mode each edge is divided by the guide and rounded up; in count mode the count is
// rounded to a whole number of tiles with a floor of one. Guide 0.3 on (2, 1, 0.5) gives 2/0.3 =
// 6.7 -> 7, 1/0.3 = 3.3 -> 4 and 0.5/0.3 = 1.7 -> 2, so -Z (X by Y) is 7 x 4, -X (Z by Y) is 2 x 4
// and +Y (X by Z) is 7 x 2.
TEST(CuboidMesh, VertexAndTriangleCountsOfTheExamples)
{
    struct Case {
        const char* what;
        core::vector3df size;
        // A size guide (edge length per tile) or, when isCount is set, a tile count per edge.
        float value;
        bool isCount;
        // One bit per face; 63 subdivides all six, and 55 clears the bit of -Y, which then stays a
        // single 1 x 1 quad.
        uint32_t mask;
        // tiles (U x V) per buffer in generator order -Z, +Z, -X, +X, +Y, -Y
        u32 tiles[6][2];
    };
    // One row per case: kept out of the formatter.
    // clang-format off
    const Case cases[] = {
        {"unit box, guide 0.5, all faces", {1, 1, 1},    0.5f, false, 63, {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}},
        {"unit box, guide 0.5, mask 55",   {1, 1, 1},    0.5f, false, 55, {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {1, 1}}},
        {"count 3.4",                      {5, 0.25f, 2}, 3.4f, true,  63, {{3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}}},
        {"count 0.2 rounds to 0 -> 1",     {1, 2, 3},    0.2f, true,  63, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
        {"guide 0.3 on (2, 1, 0.5)",       {2, 1, 0.5f}, 0.3f, false, 63, {{7, 4}, {7, 4}, {2, 4}, {2, 4}, {7, 2}, {7, 2}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No material is passed, so only geometry is compared here.
        MeshHolder m(generateCuboidMesh(c.size, c.value, c.isCount, nullptr, c.mask));
        ASSERT_NE(m.mesh, nullptr);
        // A face whose mask bit is clear still gets its buffer, so there are six in every case.
        ASSERT_EQ(m.mesh->getMesh(0)->getMeshBufferCount(), 6u);
        for (u32 i = 0; i < 6; ++i) {
            const Counts got = countsOf(m.buffer(i));
            // Tiles share corner vertices, so U x V tiles need (U + 1) x (V + 1) vertices, e.g. 7
            // x 4 -> 40.
            EXPECT_EQ(got.vertices, (c.tiles[i][0] + 1) * (c.tiles[i][1] + 1)) << "buffer " << i;
            // Two triangles per tile, e.g. 7 x 4 -> 56.
            EXPECT_EQ(got.triangles, 2 * c.tiles[i][0] * c.tiles[i][1]) << "buffer " << i;
        }
    }
    // Totals quoted for the unit box: 54 vertices and 48 triangles.
    MeshHolder m(generateCuboidMesh({1, 1, 1}, 0.5f, false, nullptr, 63));
    // Guide 0.5 on the unit box gives 2 x 2 tiles per face, 9 vertices and 8 triangles each, times
    // six faces.
    u32 vertices = 0, triangles = 0;
    for (u32 i = 0; i < 6; ++i) {
        vertices += countsOf(m.buffer(i)).vertices;
        triangles += countsOf(m.buffer(i)).triangles;
    }
    EXPECT_EQ(vertices, 54u);
    EXPECT_EQ(triangles, 48u);
}

TEST(CuboidMesh, NormalsPointOutwardAndTrianglesWindClockwiseSeenFromOutside)
{
    MeshHolder m(generateCuboidMesh({2, 1, 0.5f}, 0.3f, false, nullptr, 63));
    for (u32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        scene::IMeshBuffer* b = m.buffer(i);
        const video::S3DVertex* v = static_cast<video::S3DVertex*>(b->getVertices());
        const u16* idx = b->getIndices();
        const core::vector3df expected = kFaceNormal[kBufferFaces[i]];
        // The thinnest half-extent is 0.25 (Z of 0.5), so every vertex sits at least 0.25 along
        // its face normal; the 0.2 bound below leaves room for float error.
        for (u32 k = 0; k < b->getVertexCount(); ++k) {
            EXPECT_TRUE(v[k].Normal.equals(expected, 1e-6f)) << k;
            // Every vertex lies on the face plane on the side the normal points to.
            EXPECT_GT(v[k].Pos.dotProduct(expected), 0.2f);
        }
        // Indices come in triples, one triangle each.
        for (u32 t = 0; t < b->getIndexCount(); t += 3) {
            // (P1-P0) x (P2-P0) along the outward normal: the engine's clockwise front face.
            const core::vector3df n =
                (v[idx[t + 1]].Pos - v[idx[t]].Pos).crossProduct(v[idx[t + 2]].Pos - v[idx[t]].Pos);
            // A positive dot product means the edge cross product agrees with the outward normal;
            // a flipped winding gives a negative value.
            EXPECT_GT(n.dotProduct(expected), 0.f) << "triangle " << t / 3;
        }
    }
}

TEST(CuboidMesh, FirstTriangleOfMinusZRunsTopLeftTopRightBottomRight)
{
    // Guide 0.5 on the unit box puts grid lines at -0.5, 0 and 0.5, so the first tile is the
    // upper-left quarter of the face, and its first triangle runs along the top edge and then down
    // to the tile's lower right corner.
    MeshHolder m(generateCuboidMesh({1, 1, 1}, 0.5f, false, nullptr, 63));
    scene::IMeshBuffer* b = m.buffer(0); // -Z
    const video::S3DVertex* v = static_cast<video::S3DVertex*>(b->getVertices());
    const u16* idx = b->getIndices();
    // Seen from -Z looking towards +Z, +X is to the right and +Y up.
    EXPECT_TRUE(v[idx[0]].Pos.equals({-0.5f, 0.5f, -0.5f}));
    EXPECT_TRUE(v[idx[1]].Pos.equals({0.f, 0.5f, -0.5f}));
    EXPECT_TRUE(v[idx[2]].Pos.equals({0.f, 0.f, -0.5f}));
}

// Mask 55 keeps -Y as one quad, so the span is checked on a single tile as well as on subdivided
// grids.
TEST(CuboidMesh, TextureCoordinatesSpanZeroToOneOnEveryFace)
{
    MeshHolder m(generateCuboidMesh({2, 1, 0.5f}, 0.3f, false, nullptr, 55));
    for (u32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        scene::IMeshBuffer* b = m.buffer(i);
        const video::S3DVertex* v = static_cast<video::S3DVertex*>(b->getVertices());
        const u32 n = b->getVertexCount();
        // The first and last vertices are opposite grid corners, so texture coordinates run from
        // (0, 0) to (1, 1) whatever the tile count.
        EXPECT_EQ(v[0].TCoords, core::vector2df(0, 0));
        EXPECT_NEAR(v[n - 1].TCoords.X, 1.f, 1e-5f);
        EXPECT_NEAR(v[n - 1].TCoords.Y, 1.f, 1e-5f);
        for (u32 k = 0; k < n; ++k) {
            EXPECT_GE(v[k].TCoords.X, 0.f);
            EXPECT_LE(v[k].TCoords.X, 1.f + 1e-5f);
            // With no colour argument every vertex is opaque white.
            EXPECT_EQ(v[k].Color, video::SColor(0xFFFFFFFF));
        }
    }
    // The mesh is centred on the origin, reaching half of (2, 1, 0.5) each way.
    EXPECT_TRUE(m.mesh->getBoundingBox().MinEdge.equals({-1, -0.5f, -0.25f}));
    EXPECT_TRUE(m.mesh->getBoundingBox().MaxEdge.equals({1, 0.5f, 0.25f}));
}

TEST(CuboidMesh, MaterialIsCopiedIntoEveryFace)
{
    video::SMaterial material;
    material.Lighting = false;
    material.DiffuseColor = video::SColor(255, 1, 2, 3);
    // Count 1 gives one quad per face; the non-default Lighting and diffuse colour make a copied
    // material distinguishable from a default one.
    MeshHolder m(generateCuboidMesh({1, 1, 1}, 1.f, true, &material, 63));
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(m.buffer(i)->getMaterial(), material);
}

// In guide mode extent/value is rounded up and capped at 255; a zero, negative or NaN extent gives
// 0 tiles, and a zero, negative, NaN or infinite guide gives 1. In count mode the count is rounded
// with halves going up (2.5 -> 3, 254.5 -> 255) and held within 1..255, with NaN giving 1.
TEST(CuboidMesh, TileCountsOfDegenerateSettingsStayBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float extent, value;
        bool isCount;
        uint32_t tiles;
    } cases[] = {
        {1, 0.f, false, 1},     {1, -2.f, false, 1},    {1, nan, false, 1},
        {1, 1e-9f, false, 255}, {1e30f, 1, false, 255}, {0, 0.5f, false, 0},
        {-3, 0.5f, false, 0},   {nan, 0.5f, false, 0},  {1, inf, false, 1},
        {1, -1.5f, true, 1},    {1, -1e9f, true, 1},    {1, nan, true, 1},
        {1, 254.4f, true, 254}, {1, 254.5f, true, 255}, {1, 1e20f, true, 255},
        {1, 0.5f, true, 1},     {1, 2.5f, true, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cuboidTileCount(c.extent, c.value, c.isCount), c.tiles)
            << c.extent << " " << c.value << " " << c.isCount;
}

TEST(CuboidMesh, HugeSubdivisionKeepsEveryFaceWithinSixteenBitIndices)
{
    // Guide 0.001 on an edge of 100 asks for 100000 tiles, which is capped at 255, so each face
    // has 256 x 256 = 65536 vertices, exactly what 16-bit indices can address.
    MeshHolder m(generateCuboidMesh({100, 100, 100}, 0.001f, false, nullptr, 63));
    for (u32 i = 0; i < 6; ++i) {
        scene::IMeshBuffer* b = m.buffer(i);
        EXPECT_EQ(b->getVertexCount(), 256u * 256u);
        u16 maxIndex = 0;
        for (u32 k = 0; k < b->getIndexCount(); ++k)
            maxIndex = std::max(maxIndex, b->getIndices()[k]);
        // A largest index of 65535 shows that the grid's last vertex is referenced by a triangle.
        EXPECT_EQ(maxIndex, 65535);
        // Limited tiles still cover the whole face.
        EXPECT_NEAR(b->getBoundingBox().getExtent().getLength(), std::sqrt(2.f) * 100.f, 1e-2f);
    }
    // buildFaceGrid itself caps counts as well.
    scene::SMeshBuffer* grid =
        buildFaceGrid({1000, 1000}, {0, 0, 0}, {1, 1}, {1, 1}, FACE_POS_Y, nullptr);
    // A direct request for 1000 x 1000 tiles is capped to the same 255 x 255.
    EXPECT_EQ(grid->getVertexCount(), 256u * 256u);
    grid->drop();
}

TEST(CuboidMesh, ZeroExtentFaceHasOneRowAndNoTriangles)
{
    // Height 0 with guide 0.5 gives X 2 tiles and Y 0, so -Z has one row of 3 vertices and nothing
    // to triangulate.
    MeshHolder m(generateCuboidMesh({1, 0, 1}, 0.5f, false, nullptr, 63));
    scene::IMeshBuffer* b = m.buffer(0); // -Z: X by Y, Y has no extent
    EXPECT_EQ(b->getVertexCount(), 3u);
    EXPECT_EQ(b->getIndexCount(), 0u);
    const video::S3DVertex* v = static_cast<video::S3DVertex*>(b->getVertices());
    // A NaN in any coordinate makes the sum NaN, so one check covers all three.
    for (u32 k = 0; k < 3; ++k)
        EXPECT_FALSE(std::isnan(v[k].Pos.X + v[k].Pos.Y + v[k].Pos.Z));
}

TEST(CuboidMesh, GridVertexOrderAndFaceCodesAboveFiveActAsTop)
{
    // The expectations fit arguments of tile counts, centre, texture span, tile size, face code
    // and material. 2 tiles of size 1 along U and 3 of size 2 along V give rows of 4 vertices and
    // a corner at 10 - 1 on X and +3 on Z; texture coordinates step by 4/2 and 6/3.
    scene::SMeshBuffer* grid = buildFaceGrid({2, 3}, {10, 0, 0}, {4, 6}, {1, 2}, 9, nullptr);
    const video::S3DVertex* v = static_cast<video::S3DVertex*>(grid->getVertices());
    // Vertex (i, j) at index i * 4 + j; U = +X, V = -Z for the top face.
    EXPECT_TRUE(v[0].Pos.equals({9, 0, 3}));
    EXPECT_TRUE(v[1 * 4 + 2].Pos.equals({10, 0, -1}));
    EXPECT_TRUE(v[1 * 4 + 2].TCoords.equals({2, 4}));
    EXPECT_TRUE(v[0].Normal.equals({0, 1, 0}));
    grid->drop();
}

class CachedCuboidMesh : public NullDeviceTest {};

// Meshes are cached under a name printed with six decimals, so 1.0000001 prints as 1.000000 and
// reuses the mesh, while 1.001 prints differently and adds a second one.
TEST_F(CachedCuboidMesh, EqualPrintedSizesShareOneMesh)
{
    scene::IMeshCache* cache = smgr->getMeshCache();
    const u32 before = cache->getMeshCount();
    scene::IAnimatedMesh* a = getCachedCuboidMesh({1, 2, 3}, smgr);
    scene::IAnimatedMesh* b = getCachedCuboidMesh({1, 2, 3}, smgr);
    scene::IAnimatedMesh* c = getCachedCuboidMesh({1.0000001f, 2, 3}, smgr); // prints alike
    scene::IAnimatedMesh* d = getCachedCuboidMesh({1.001f, 2, 3}, smgr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_NE(a, d);
    EXPECT_EQ(cache->getMeshCount(), before + 2);
    // The returned pointer is not grabbed for the caller, who must not drop it.
    EXPECT_EQ(a->getReferenceCount(), 1); // the cache holds the only reference
    // One quad per face.
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(a->getMesh(0)->getMeshBuffer(i)->getVertexCount(), 4u);
    EXPECT_EQ(std::string(cachedCuboidMeshName({1, 2, 3}).c_str())
                  .rfind("#gen_cuboid_1.000000_2.000000_3.000000_1.000000_1_", 0),
              0u);
    // Without a scene manager no mesh is returned.
    EXPECT_EQ(getCachedCuboidMesh({1, 2, 3}, nullptr), nullptr);
}
