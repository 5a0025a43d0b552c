#include "tools/content/Content3DScene.h"

#include "tools/content/Content3DTextures.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Inside of the room.
constexpr double kMinX = -2.4, kMaxX = 2.6, kMinZ = -2.0, kMaxZ = 2.2, kCeiling = 2.4;
// Thick shell: a part kicked off the stones must not pass through a wall within one step.
constexpr double kWall = 1.5;
// The stove: footprint centre, size; stones on its top.
constexpr double kStoveX = 1.3, kStoveZ = 0.45, kStoveW = 0.6, kStoveH = 0.74, kStoveD = 0.6;

constexpr uint32_t kWhite = 0xFFFFFFFF;

// Small deterministic jitter in [-1, 1] for the stones.
double jitter(int i, int k)
{
    uint32_t h = static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(k) * 40503u;
    h = (h ^ (h >> 15)) * 2246822519u;
    h ^= h >> 13;
    return (h & 0xFFFF) / 32767.5 - 1.0;
}

SceneLayout buildLayout()
{
    SceneLayout s;
    int id = 100;
    auto box = [&](const char* name, Vec3d pos, Vec3d size, const char* texture, uint32_t colour,
                   float guide, Vec3d rot = {}, float shininess = 0) {
        s.cuboids.push_back(
            {name, id++, pos, rot, size, guide, false, "111011", colour, texture, shininess});
    };
    const double midX = (kMinX + kMaxX) / 2, midZ = (kMinZ + kMaxZ) / 2;
    const double w = kMaxX - kMinX, d = kMaxZ - kMinZ, h = kCeiling - kFloorTop;
    // Shell. Gaps of a millimetre keep the static boxes from touching each other.
    auto shell = [&](const char* name, Vec3d pos, Vec3d size, const char* texture, uint32_t colour,
                     const char* faces) {
        s.cuboids.push_back({name, id++, pos, {}, size, 0.25f, false, faces, colour, texture, 0});
    };
    // Only the face towards the room is tiled (the tiles carry the baked shading).
    shell("lattia", {midX, kFloorTop - kWall / 2, midZ}, {w + 2 * kWall, kWall, d + 2 * kWall},
          "wood_floor.png", 0xFFE8E0D8, "001000");
    shell("katto", {midX, kCeiling + kWall / 2 + 0.001, midZ},
          {w + 2 * kWall, kWall, d + 2 * kWall}, "wood_wall.png", 0xFFD8CCBC, "000100");
    shell("seina", {kMinX - kWall / 2, kFloorTop + h / 2, midZ}, {kWall, h - 0.002, d},
          "wood_wall.png", kWhite, "100000");
    shell("seina", {kMaxX + kWall / 2, kFloorTop + h / 2, midZ}, {kWall, h - 0.002, d},
          "wood_wall.png", kWhite, "010000");
    shell("seina", {midX, kFloorTop + h / 2, kMaxZ + kWall / 2 + 0.001},
          {w + 2 * kWall, h - 0.002, kWall}, "wood_wall.png", kWhite, "000001");
    shell("seina", {midX, kFloorTop + h / 2, kMinZ - kWall / 2 - 0.001},
          {w + 2 * kWall, h - 0.002, kWall}, "wood_wall.png", kWhite, "000010");

    // Two-tier benches along the back wall, left of the stove.
    const double benchMinX = kMinX + 0.001, benchMaxX = 0.55, benchW = benchMaxX - benchMinX;
    const double benchX = (benchMinX + benchMaxX) / 2;
    box("laude", {benchX, 0.92, 1.88}, {benchW, 0.06, 0.62}, "wood_bench.png", kWhite,
        0.2f); // upper seat
    box("laude", {benchX, 0.47, 1.78 - 0.42}, {benchW, 0.06, 0.5}, "wood_bench.png", kWhite,
        0.2f); // lower step
    box("laude", {benchX, 0.69, 1.58}, {benchW, 0.37, 0.04}, "wood_bench.png", 0xFFE0D4C4,
        0.2f); // upper riser
    box("laude", {benchX, 0.235, 1.12}, {benchW, 0.42, 0.04}, "wood_bench.png", 0xFFE0D4C4,
        0.2f); // lower riser
    box("laude", {benchX, 1.30, kMaxZ - 0.03}, {benchW, 0.3, 0.05}, "wood_bench.png", kWhite,
        0.2f); // backrest

    // The stove and its stones: a 3 x 3 layer and a smaller second layer on top.
    const double stoveTop = kFloorTop + kStoveH;
    box("kiuas", {kStoveX, kFloorTop + kStoveH / 2 + 0.001, kStoveZ}, {kStoveW, kStoveH, kStoveD},
        "metal.png", 0xFFFFFFFF, 0.15f, {}, 20);
    int stone = 0;
    for (int layer = 0; layer < 2; ++layer) {
        const int n = layer == 0 ? 3 : 2;
        const double pitch = layer == 0 ? 0.19 : 0.2;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k, ++stone) {
                const double sx = 0.15 + 0.03 * jitter(stone, 1),
                             sz = 0.15 + 0.03 * jitter(stone, 2);
                const double sy = 0.1 + 0.02 * jitter(stone, 3);
                const double x = kStoveX + (i - (n - 1) / 2.0) * pitch + 0.02 * jitter(stone, 4);
                const double z = kStoveZ + (k - (n - 1) / 2.0) * pitch + 0.02 * jitter(stone, 5);
                const double y = stoveTop + 0.002 + (layer == 0 ? sy / 2 : 0.085 + sy / 2);
                const uint32_t tone = 0xFF000000u |
                    (static_cast<uint32_t>(205 + 25 * jitter(stone, 6)) << 16) |
                    (static_cast<uint32_t>(200 + 25 * jitter(stone, 6)) << 8) |
                    static_cast<uint32_t>(195 + 25 * jitter(stone, 7));
                box("kivi", {x, y, z}, {sx, sy, sz}, "stone.png", tone, 0.05f,
                    {6 * jitter(stone, 8), 35 * jitter(stone, 9), 6 * jitter(stone, 10)});
            }
    }

    // Railing round the three sides away from the spawn.
    const double railMinX = kStoveX - kStoveW / 2 - 0.22, railMaxX = kStoveX + kStoveW / 2 + 0.27;
    const double railMinZ = kStoveZ - kStoveD / 2 - 0.27, railMaxZ = kStoveZ + kStoveD / 2 + 0.22;
    const double railY = 0.72, postH = railY - kFloorTop + 0.035;
    for (double px : {railMinX, railMaxX})
        for (double pz : {railMinZ, railMaxZ})
            box("kaide", {px, kFloorTop + postH / 2 + 0.001, pz}, {0.05, postH, 0.05},
                "wood_trim.png", kWhite, 0.1f);
    const double railLenX = railMaxX - railMinX - 0.052, railLenZ = railMaxZ - railMinZ - 0.052;
    box("kaide", {(railMinX + railMaxX) / 2, railY, railMinZ}, {railLenX, 0.06, 0.035},
        "wood_trim.png", kWhite, 0.1f);
    box("kaide", {(railMinX + railMaxX) / 2, railY, railMaxZ}, {railLenX, 0.06, 0.035},
        "wood_trim.png", kWhite, 0.1f);
    box("kaide", {railMaxX, railY, (railMinZ + railMaxZ) / 2}, {0.035, 0.06, railLenZ},
        "wood_trim.png", kWhite, 0.1f);

    // Door in the left wall with its frame and handle.
    const double doorZ = -0.9, doorX = kMinX + 0.025;
    box("ovi", {doorX, kFloorTop + 0.95 + 0.001, doorZ}, {0.05, 1.9, 0.8}, "wood_bench.png",
        0xFFF0E4D4, 0.2f);
    box("karmi", {kMinX + 0.03, kFloorTop + 0.975, doorZ - 0.44}, {0.06, 1.95, 0.07},
        "wood_trim.png", kWhite, 0.2f);
    box("karmi", {kMinX + 0.03, kFloorTop + 0.975, doorZ + 0.44}, {0.06, 1.95, 0.07},
        "wood_trim.png", kWhite, 0.2f);
    box("karmi", {kMinX + 0.03, kFloorTop + 1.985, doorZ}, {0.06, 0.07, 0.95}, "wood_trim.png",
        kWhite, 0.2f);
    box("kahva", {doorX + 0.05, kFloorTop + 1.0, doorZ + 0.28}, {0.05, 0.04, 0.2}, "wood_trim.png",
        kWhite, 0.1f);

    s.meshes.push_back({"kiulu", 500, "bucket.obj", {0.25, 0.50, 1.36}, {0, 20, 0}});
    s.meshes.push_back({"kauha", 501, "ladle.obj", {0.25, 0.50, 1.36}, {0, 20, 0}});

    // Measured with the physics soak: from here about a third of random shoves burn the figure.
    s.spawn = {0.4, kFloorTop, 0.4};
    s.cameraPos = {-0.55, 1.55, -1.75};
    s.cameraTarget = {0.55, 0.8, 0.45};
    s.steam = {kStoveX, stoveTop + 0.3, kStoveZ};
    s.sceneLight = {kStoveX, 2.1, kStoveZ};
    s.roomMin = {kMinX, kFloorTop, kMinZ};
    s.roomMax = {kMaxX, kCeiling, kMaxZ};
    return s;
}

// A wooden bucket: staves as an open lathe wall with a bottom, in the engine frame.
Mesh bucketMesh()
{
    Mesh outer = makeLathe({{0.26, 0.15, 0.15, 2},
                            {0.24, 0.152, 0.152, 2},
                            {0.13, 0.145, 0.145, 2},
                            {0.02, 0.13, 0.13, 2},
                            {0.0, 0.125, 0.125, 2}},
                           20, 0.27, 0.0);
    // Interior seen from above: the water surface as a dark inner disc (a flat lathe).
    Mesh water = makeLathe({{0.2, 0.14, 0.14, 2}}, 20, 0.2, 0.2);
    water.transform({1, 1, 1}, {0, 0, 0});
    for (auto& v : water.vertices) {
        v.u = 0.5 + v.pos.x;
        v.v = 0.9;
    }
    outer.append(water);
    outer.swapAxes(1, 2); // lathe axis to the engine's y
    return outer;
}

Mesh ladleMesh()
{
    // Bowl at the bucket's rim, handle leaning out over it.
    Mesh bowl = makeEllipsoid({0.055, 0.055, 0.035}, 12, 6);
    bowl.transform({1, 1, 1}, {0.06, 0.0, 0.25});
    Mesh handle = makeLathe({{0.28, 0.012, 0.012, 2}, {-0.28, 0.014, 0.014, 2}}, 8, 0.285, -0.285);
    // Tilt the handle: shear its z into x so that it leans towards +x.
    for (auto& v : handle.vertices) {
        v.pos = {v.pos.x + v.pos.z * 0.55, v.pos.y, v.pos.z * 0.85};
    }
    handle.smoothNormals();
    handle.transform({1, 1, 1}, {0.2, 0.0, 0.45});
    bowl.append(handle);
    bowl.swapAxes(1, 2);
    return bowl;
}
} // namespace

const SceneLayout& saunaLayout()
{
    static const SceneLayout layout = buildLayout();
    return layout;
}

std::vector<PropMesh> propMeshes()
{
    return {{"bucket", "wood_bench.png", bucketMesh()}, {"ladle", "wood_trim.png", ladleMesh()}};
}

std::vector<ZipEntry> sceneAssetEntries()
{
    std::vector<ZipEntry> entries;
    for (const PropMesh& p : propMeshes()) {
        entries.push_back({p.name + ".obj", toBytes(encodeObj(p.mesh, p.name + ".mtl", p.name))});
        entries.push_back(
            {p.name + ".mtl", toBytes(encodeMtl(p.name, p.texture, {1, 1, 1}, 0.1, 8))});
    }
    entries.push_back({"wood_floor.png", encodePng(woodTexture(1), false)});
    entries.push_back({"wood_wall.png", encodePng(woodTexture(0), false)});
    entries.push_back({"wood_bench.png", encodePng(woodTexture(1), false)});
    entries.push_back({"wood_trim.png", encodePng(woodTexture(2), false)});
    entries.push_back({"stone.png", encodePng(stoneTexture(), false)});
    entries.push_back({"metal.png", encodePng(metalTexture(), false)});
    return entries;
}

std::vector<ZipEntry> miscArchive()
{
    return {{"vihta.png", encodePng(vihtaTexture(), true)},
            {"steam.png", encodePng(steamTexture(), true)}};
}
