/*
 * Gives each ragdoll part found in the physics model a scene node placed and turned as its body,
 * from a table row naming the part, its mesh file, whether it gets a private copy of that mesh,
 * and its shadow mesh. All meshes are loaded first, in a fixed order, into a MeshSet that lives
 * only for the build; the nodes then take their meshes from it. A part whose mesh is missing gets
 * a plain cube, and a part missing from the model, or without a geom, gets no node. The head's
 * node gets a face as a child, and the state receives the hidden pick marker.
 */
#include "game/RagdollVisuals.h"

#include "app/GameApp.h"
#include "game/PlayState.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include <map>
#include <string>

using namespace irr;

// Each pair of sides shares one mesh file; the row with copy set gets its own copy of it, the
// other row the cached mesh.
const PartVisual kPartVisuals[kPartVisualCount] = {
    {"Neck", "neck.obj", false, "shadow_neck.obj"},
    {"Head", "head.obj", false, "shadow_head.obj"},
    {"LeftForearm", "forearm.obj", false, "shadow_forearm.obj"},
    {"RightForearm", "forearm.obj", true, "shadow_forearm.obj"},
    {"LeftArm", "arm.obj", false, "shadow_arm.obj"},
    {"RightArm", "arm.obj", true, "shadow_arm.obj"},
    {"RightFoot", "foot.obj", false, "shadow_foot.obj"},
    {"LeftFoot", "foot.obj", true, "shadow_foot.obj"},
    {"RightThigh", "thigh.obj", false, "shadow_thigh.obj"},
    {"LeftThigh", "thigh.obj", true, "shadow_thigh.obj"},
    {"RightCalf", "calf.obj", false, "shadow_calf.obj"},
    {"LeftCalf", "calf.obj", true, "shadow_calf.obj"},
    {"Thorax", "thorax.obj", false, "shadow_thorax.obj"},
    {"Abdomen", "abdomen.obj", false, "shadow_abdomen.obj"},
    {"Pelvis", "pelvis.obj", false, "shadow_pelvis.obj"},
    {"LeftShoulder", "shoulder.obj", false, "shadow_shoulder.obj"},
    {"RightShoulder", "shoulder.obj", true, "shadow_shoulder.obj"},
    {"LeftLowCalf", "lowcalf.obj", false, "shadow_lowcalf.obj"},
    {"RightLowCalf", "lowcalf.obj", true, "shadow_lowcalf.obj"},
    {"LeftHand", "hand.obj", false, "shadow_hand.obj"},
    {"RightHand", "hand.obj", true, "shadow_hand.obj"},
};

namespace {
// Radians to degrees, as the engine's rotations are in degrees.
constexpr float kRadToDeg = 57.29578f;
// Edge length of the cube a part gets when it has no mesh.
constexpr float kFallbackCubeSize = 0.5f;
const char* const kFaceMesh = "data/pvo_face.obj";
const char* const kMarkerImage = "data/vihta.png";

// The meshes of one build: loaded meshes by file (cache-owned) and copies by part (owned here).
struct MeshSet {
    scene::ISceneManager* smgr;
    // A failed load is kept as null too, so a missing file is asked for once per build.
    std::map<std::string, scene::IAnimatedMesh*> loaded;
    // The destructor drops this set's reference to each copy; a node made from a copy holds its
    // own.
    std::map<std::string, scene::IAnimatedMesh*> copies;

    ~MeshSet()
    {
        for (auto& entry : copies)
            entry.second->drop();
    }
    scene::IAnimatedMesh* load(const char* file)
    {
        // No file named: no mesh, so a row without a shadow mesh gets no shadow.
        if (!file || !*file)
            return nullptr;
        auto found = loaded.find(file);
        if (found != loaded.end())
            return found->second;
        scene::IAnimatedMesh* mesh = smgr->getMesh(file);
        loaded[file] = mesh;
        return mesh;
    }
    // An independent mesh from frame 0 of the loaded one.
    void copyFor(const char* part, scene::IAnimatedMesh* source)
    {
        scene::IMeshManipulator* mm = smgr->getMeshManipulator();
        scene::IMesh* frame = source ? source->getMesh(0) : nullptr;
        if (!frame)
            return;
        // The copy starts with one reference; the animated wrapper takes its own, so dropping the
        // copy leaves the wrapper as its owner.
        scene::SMesh* copy = mm->createMeshCopy(frame);
        scene::IAnimatedMesh* animated = mm->createAnimatedMesh(copy, scene::EAMT_UNKNOWN);
        copy->drop();
        // Without a wrapper the part has no entry, and visualFor gives it no mesh, so it becomes a
        // cube.
        if (animated)
            copies[part] = animated;
    }
    scene::IAnimatedMesh* visualFor(const PartVisual& row)
    {
        // A copy row only ever uses its copy, never the cached mesh.
        if (row.copy) {
            auto found = copies.find(row.part);
            return found == copies.end() ? nullptr : found->second;
        }
        return load(row.mesh);
    }
};

// Visual meshes in the order the engine caches them, each copy right after its source, then the
// shadow meshes in the same order.
void loadMeshes(MeshSet& meshes, const PartVisual* table, int count)
{
    // For each base name in turn, every row using that file is loaded; the second row of a pair
    // finds it in the map. For example "arm.obj": LeftArm loads it, then RightArm's copy is made
    // at once.
    static const char* const kOrder[] = {"arm",      "calf",    "foot",   "forearm", "head",
                                         "neck",     "thigh",   "thorax", "abdomen", "pelvis",
                                         "shoulder", "lowcalf", "hand"};
    // True for the known names with this pass's prefix, which the ordered loop has already loaded.
    auto inOrder = [&](const std::string& file, bool shadow) {
        for (const char* base : kOrder)
            if (file == (shadow ? "shadow_" : "") + std::string(base) + ".obj")
                return true;
        return false;
    };
    // Visual meshes first, then shadows; copies are made only in the visual pass.
    for (bool shadow : {false, true}) {
        for (const char* base : kOrder) {
            const std::string file = (shadow ? "shadow_" : "") + std::string(base) + ".obj";
            for (int i = 0; i < count; ++i) {
                const char* rowFile = shadow ? table[i].shadowMesh : table[i].mesh;
                if (!rowFile || file != rowFile)
                    continue;
                scene::IAnimatedMesh* mesh = meshes.load(rowFile);
                if (!shadow && table[i].copy)
                    meshes.copyFor(table[i].part, mesh);
            }
        }
        // Files outside the usual set (tests, other content) after the known ones.
        for (int i = 0; i < count; ++i) {
            const char* rowFile = shadow ? table[i].shadowMesh : table[i].mesh;
            if (!rowFile || inOrder(rowFile, shadow))
                continue;
            scene::IAnimatedMesh* mesh = meshes.load(rowFile);
            if (!shadow && table[i].copy)
                meshes.copyFor(table[i].part, mesh);
        }
    }
}

void buildFace(scene::ISceneManager* smgr, scene::ISceneNode* head)
{
    scene::IAnimatedMesh* faceMesh = smgr->getMesh(kFaceMesh);
    // Without the face mesh or a head node there is no face.
    if (!faceMesh || !head)
        return;
    // A child of the head at zero offset, so it moves and turns with the head.
    scene::IAnimatedMeshSceneNode* face =
        smgr->addAnimatedMeshSceneNode(faceMesh, head, -1, core::vector3df(0, 0, 0),
                                       core::vector3df(0, 0, 0), core::vector3df(1, 1, 1));
    if (!face)
        return;
    video::SMaterial& material = face->getMaterial(0);
    for (u32 layer = 0; layer < 4; ++layer)
        material.TextureLayer[layer].BilinearFilter = true;
    material.FogEnable = true;
    // Pixels below the alpha reference are dropped rather than blended.
    material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF;
}

scene::IBillboardSceneNode* buildPickMarker(scene::ISceneManager* smgr, video::IVideoDriver* driver)
{
    video::ITexture* texture = driver->getTexture(kMarkerImage);
    // Made at 10 by 10 at the origin, then moved and resized to 2 by 2; it stays hidden until a
    // pick shows it at the hit.
    scene::IBillboardSceneNode* marker = smgr->addBillboardSceneNode(
        nullptr, core::dimension2df(10, 10), core::vector3df(0, 0, 0), -1, 0xffffffff, 0xffffffff);
    marker->setPosition(core::vector3df(2, 2, -2));
    marker->setSize(core::dimension2df(2, 2));
    video::SMaterial& material = marker->getMaterial(0);
    material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    material.setTexture(0, texture);
    material.ZBuffer = video::ECFN_NEVER; // 0: no depth test, drawn over the figure
    material.ZWriteEnable = false;
    material.Lighting = false;
    marker->setVisible(false);
    return marker;
}
} // namespace

void buildRagdollVisuals(PlayState& state, const PartVisual* table, int count)
{
    GameApp* app = state.app;
    // Without a scene manager or a model nothing is built and the state's pickMarker is left as it
    // was.
    if (!app || !app->sceneManager || !app->physics.model)
        return;
    scene::ISceneManager* smgr = app->sceneManager;
    scene::IMeshManipulator* mm = smgr->getMeshManipulator();
    MeshSet meshes{smgr, {}, {}};
    loadMeshes(meshes, table, count);

    for (int i = 0; i < count; ++i) {
        const PartVisual& row = table[i];
        RagdollBody* part = findPart(app->physics.model, row.part);
        if (!part || !part->physics.geom)
            continue;
        // The place comes from the part's geom and the turn from its body, in radians; both become
        // floats, the turn in degrees.
        const core::vector3d<dReal> at = geomPosition(&part->physics);
        const core::vector3df position{float(at.X), float(at.Y), float(at.Z)};
        const core::vector3d<dReal> euler = orientationOf(part->handle());
        const core::vector3df rotation(float(euler.X) * kRadToDeg, float(euler.Y) * kRadToDeg,
                                       float(euler.Z) * kRadToDeg);

        scene::ISceneNode* node = nullptr;
        if (scene::IAnimatedMesh* mesh = meshes.visualFor(row)) {
            // Opaque white on the mesh itself, which for a cached mesh is the one every row using
            // that file shares.
            mm->setVertexColors(mesh, video::SColor(0xffffffff));
            // The node's id is the part's id; the fallback cube's is -1.
            node = smgr->addAnimatedMeshSceneNode(mesh, nullptr, s32(part->id), position, rotation,
                                                  core::vector3df(1, 1, 1));
            if (scene::IAnimatedMesh* shadow = meshes.load(row.shadowMesh)) {
                static_cast<scene::IAnimatedMeshSceneNode*>(node)->addShadowVolumeSceneNode(
                    shadow, -1, true, 10000.0f);
                node->setAutomaticCulling(scene::EAC_OFF);
            }
        } else {
            node = smgr->addCubeSceneNode(kFallbackCubeSize, nullptr, -1, position, rotation,
                                          core::vector3df(1, 1, 1));
        }
        // Fog on the first material, mesh or cube.
        node->getMaterial(0).FogEnable = true;
        part->sceneNode = node;
    }

    RagdollBody* head = findPart(app->physics.model, "Head");
    buildFace(smgr, head ? head->sceneNode : nullptr);
    // The marker made here replaces any the state held.
    state.pickMarker = buildPickMarker(smgr, app->driver);
}
