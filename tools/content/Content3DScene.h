#pragma once
// The sauna: a wooden room with two-tier benches ("laude"), the stove ("kiuas") with its pile of
// stones ("kivi") and railing ("kaide"), a door, a bucket and ladle, the steam above the stones
// and the marker nodes for the spawn point and the camera. The layout lives here as data; the
// writer turns it into the engine's .irr scene file with "qzCuboid" nodes.
//
// Room frame: y up, the floor's top at kFloorTop; the figure spawns facing -Z with the stove
// to its left (+X) and the benches behind it (+Z); the camera looks from the front wall.
#include "tools/content/ContentIO.h"
#include "tools/content/Content3DMesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace irr {
class IrrlichtDevice;
}

struct CuboidDef {
    std::string name;
    int id;
    Vec3d position;    // world, box centre
    Vec3d rotation;    // degrees, engine order
    Vec3d size;        // full extents
    float subdivision; // size guide (tile edge, world units) unless subdivIsCount
    bool subdivIsCount;
    std::string faces;    // face subdivision string, "111011" style
    uint32_t vertexColor; // ARGB
    std::string texture;  // file in scene.zip
    float shininess;      // 0 = no highlight
};

struct MeshNodeDef {
    std::string name;
    int id;
    std::string mesh; // file in scene.zip
    Vec3d position;
    Vec3d rotation;
};

struct SceneLayout {
    std::vector<CuboidDef> cuboids;
    std::vector<MeshNodeDef> meshes;
    Vec3d spawn, cameraPos, cameraTarget;
    Vec3d steam;            // the steam emitter's centre
    Vec3d sceneLight;       // the light the lighting step replaces
    Vec3d roomMin, roomMax; // the room's inside
};

constexpr double kFloorTop = 0.02;

const SceneLayout& saunaLayout();

// Meshes of the ordinary mesh nodes ("bucket", "ladle"), engine frame, with their textures.
struct PropMesh {
    std::string name; // without ".obj"
    std::string texture;
    Mesh mesh;
};
std::vector<PropMesh> propMeshes();

// The .irr document of the layout, built with the engine's own attribute writers on a null
// device (node and material attributes exactly as the engine reads them).
std::string saunaSceneXml(irr::IrrlichtDevice* nullDevice);

// scene.zip without the .irr (textures, prop meshes), and misc.zip.
std::vector<ZipEntry> sceneAssetEntries();
std::vector<ZipEntry> miscArchive();
