#include "game/SceneLoading.h"

#include "app/GameApp.h"
#include "game/OrbitCamera.h"
#include "game/PlayState.h"
#include "game/RagdollVisuals.h"
#include "game/ShadowDepthClamp.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsSystem.h"
#include "physics/RagdollModel.h"
#include "scene/CuboidMesh.h"
#include "scene/CuboidPlacement.h"
#include "scene/CuboidSceneNode.h"
#include "scene/Ground.h"
#include "scene/LightingFile.h"
#include "scene/VertexColorFile.h"
#include "ui/Gui.h"
#include "throw/ThrowScene.h"
#include "ui/UiImageSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace irr;

bool mountSceneArchives(io::IFileSystem* files, std::vector<std::string>* images)
{
    for (const char* archive : kSceneArchives) {
        io::IFileArchive* mounted = nullptr;
        if (!files->addFileArchive(archive, true, true, io::EFAT_ZIP, "", &mounted))
            return false;
        const io::IFileList* list = mounted ? mounted->getFileList() : nullptr;
        for (u32 i = 0; images && list && i < list->getFileCount(); ++i)
            if (!list->isDirectory(i) && core::hasFileExtension(list->getFileName(i), "png"))
                images->push_back(list->getFileName(i).c_str());
    }
    return true;
}

namespace {
constexpr float kShadowInfinity = 10000.0f;
constexpr float kShadowMeshGrowth = 1.001f; // shadow box a little larger than the room box
const video::SColor kGroundColour(0xff999999);

void applyStoredColours(scene::IMesh* mesh, const VertexColorEntry& entry)
{
    if (!mesh)
        return;
    const u32 buffers = mesh->getMeshBufferCount();
    for (u32 j = 0; j < buffers && j < entry.buffers.size(); ++j)
        modulateVertexColors(mesh->getMeshBuffer(j), entry.buffers[j]);
}

// One cuboid node becomes a mesh node under the root with the same world transform. Returns the
// mesh node (null when no mesh could be made).
scene::IAnimatedMeshSceneNode* convertCuboid(scene::ISceneManager* smgr, CuboidSceneNode* cuboid)
{
    const CuboidPlacement p = cuboidPlacement(cuboid);
    video::SMaterial material = cuboid->getMaterial(0);
    if (p.nonUnitScale)
        material.NormalizeNormals = true;
    material.FogEnable = true;

    scene::IAnimatedMesh* mesh =
        generateCuboidMesh(cuboid->getSize(), cuboid->getSubdivisionValue(),
                           cuboid->getSubdivIsCount(), &material, cuboid->faceMask());
    if (!mesh)
        return nullptr;
    smgr->getMeshManipulator()->setVertexColors(mesh->getMesh(0), cuboid->getVertexColors());
    scene::IAnimatedMeshSceneNode* meshNode =
        smgr->addAnimatedMeshSceneNode(mesh, nullptr, cuboid->getID(), core::vector3df(0, 0, 0),
                                       core::vector3df(0, 0, 0), core::vector3df(1, 1, 1));
    mesh->drop();
    if (!meshNode)
        return nullptr;
    meshNode->setPosition(p.translation);
    meshNode->setRotation(p.rotation);
    meshNode->setScale(p.scale);
    meshNode->setName(cuboid->getName());

    if (castsRoomShadow(meshNode->getName())) {
        meshNode->setAutomaticCulling(scene::EAC_OFF);
        meshNode->addShadowVolumeSceneNode(
            getCachedCuboidMesh(cuboid->getSize() * kShadowMeshGrowth, smgr), -1, true,
            kShadowInfinity);
    }
    return meshNode;
}

// Whether the scene file reads as XML through to the end of its root element; a damaged or
// truncated file gives the engine's loader only part of the room, or none of it.
bool sceneFileComplete(io::IFileSystem* files, const char* path)
{
    io::IXMLReader* reader = files->createXMLReader(path);
    if (!reader)
        return false;
    bool closed = false;
    while (!closed && reader->read())
        closed = reader->getNodeType() == io::EXN_ELEMENT_END &&
            core::stringw(L"irr_scene") == reader->getNodeName();
    reader->drop();
    return closed;
}

// Loading goes on with whatever the scene file gave, but a player or modder learns which file
// left the room empty.
void reportBrokenScene(io::IFileSystem* files)
{
    const char* path = "data/scene.irr";
    if (!files->existFile(path))
        std::fprintf(stderr, "%s not found in data/scene.zip or data/; the sauna stays empty\n",
                     path);
    else if (!sceneFileComplete(files, path))
        std::fprintf(stderr,
                     "%s is damaged (cut short or not a scene); the sauna is empty or incomplete\n",
                     path);
}
} // namespace

bool castsRoomShadow(const core::stringc& name)
{
    return name == "kiuas" || name == "kaide" || name == "laude";
}

void convertCuboids(scene::ISceneManager* smgr, io::IReadFile* vao,
                    const std::vector<PhysicsBox*>& boxes)
{

    std::vector<VertexColorEntry> entries;
    bool haveColors = false;
    if (vao)
        haveColors = readVertexColorFile(vao, entries) && !entries.empty();

    core::array<scene::ISceneNode*> cuboids;
    smgr->getSceneNodesFromType(ESNT_CUBOID, cuboids, smgr->getRootSceneNode());
    // Held until the end: a cuboid inside another one is converted before its parent's
    // removal takes it away.
    for (u32 i = 0; i < cuboids.size(); ++i)
        cuboids[i]->grab();
    for (u32 i = 0; i < cuboids.size(); ++i) {
        if (cuboids[i]->getType() != ESNT_CUBOID)
            continue;
        auto* cuboid = static_cast<CuboidSceneNode*>(cuboids[i]);
        scene::IAnimatedMeshSceneNode* meshNode = convertCuboid(smgr, cuboid);
        // A moving box takes its node along (the physics copies its pose there).
        if (i < boxes.size() && boxes[i])
            boxes[i]->sceneNode = meshNode;
        if (meshNode && haveColors && !cuboid->getDynamicSimulation() && i < entries.size() &&
            entries[i].nodeId == cuboid->getID())
            applyStoredColours(meshNode->getMesh()->getMesh(0), entries[i]);
    }
    for (u32 i = 0; i < cuboids.size(); ++i) {
        cuboids[i]->remove();
        cuboids[i]->drop();
    }

    // Entries after the cuboids' belong to the scene's ordinary mesh nodes, in scene order.
    if (!haveColors)
        return;
    const u32 n = cuboids.size();
    core::array<scene::ISceneNode*> meshNodes;
    smgr->getSceneNodesFromType(scene::ESNT_MESH, meshNodes, smgr->getRootSceneNode());
    for (u32 k = 0; k < meshNodes.size() && n + k < entries.size(); ++k) {
        if (entries[n + k].nodeId != meshNodes[k]->getID())
            continue;
        applyStoredColours(static_cast<scene::IMeshSceneNode*>(meshNodes[k])->getMesh(),
                           entries[n + k]);
    }
}

bool loadPlayScene(PlayState& state, ThrowWorld& world)
{
    // 1. The content archives.
    GameApp* app = state.app;
    if (!app || !app->device)
        return false;
    scene::ISceneManager* smgr = app->sceneManager;
    video::IVideoDriver* driver = app->driver;
    io::IFileSystem* files = app->device->getFileSystem();
    if (!mountSceneArchives(files))
        return false;

    // 2. The cuboid node type; the scene manager keeps the factory.
    auto* factory = new CuboidSceneNodeFactory(smgr);
    smgr->registerSceneNodeFactory(factory);
    factory->drop();

    // 3. The launch button's images.
    delete state.buttonSkin;
    state.buttonSkin =
        new ButtonSkin(app->uiImages.at(UI_BUTTON), app->uiImages.at(UI_BUTTON_HOT),
                       app->uiImages.at(UI_BUTTON_HOT), app->uiImages.at(UI_BUTTON_HOT_ACTIVE));

    // 4. The ragdoll exists from here on, at the spawn offset known so far.
    app->physics.reset(0);

    // 5. An empty scene with the play camera.
    smgr->clear();
    // The Maya-style orbit control, whose orbit is taken from the placed camera at the end of
    // the load (the engine's own animator would move the camera onto its orbit at the first
    // frame).
    scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr);
    auto* orbit = new OrbitCameraAnimator(app->device->getCursorControl(), kCameraRotateSpeed,
                                          kCameraZoomSpeed, kCameraTranslateSpeed);
    camera->addAnimator(orbit);
    orbit->drop();
    const ThrowView lens;
    camera->setNearValue(lens.nearValue);
    camera->setFarValue(lens.farValue);
    camera->setFOV(lens.fieldOfView);
    camera->setPosition(core::vector3df(0, 3, -6));
    camera->setTarget(core::vector3df(0, 0.5f, 0));
    camera->setUpVector(core::vector3df(0, 1, 0));

    // 6. The scene file; whatever it holds is used, a missing or damaged one is reported. The
    // throw's world is read from it: the room's boxes, the spawn point, the stove, the camera.
    smgr->loadScene("data/scene.irr");
    reportBrokenScene(files);
    readThrowWorld(smgr, world);

    // 7. The steam, when switched off.
    if (app->config.disable_steam_particles)
        if (scene::ISceneNode* steam = smgr->getSceneNodeFromName("haze_PS"))
            steam->remove();

    // 8. The ground.
    video::SMaterial groundMaterial;
    groundMaterial.FogEnable = true;
    state.ground = createGround(smgr, &groundMaterial, kGroundColour);
    // The ground draws unclamped in the shadow pass; the hook comes right after it, ahead of
    // the room and figure nodes that carry the shadow volumes.
    addShadowDepthClampHook(smgr, state.ground);

    // 9-11. Cuboids into physics boxes and mesh nodes, with the stored colours.
    std::vector<PhysicsBox*> boxes;
    for (const RoomBoxDef& box : world.boxes)
        boxes.push_back(addRoomBox(&app->physics, box));
    io::IReadFile* vao = files->createAndOpenFile("data/scene.vao");
    convertCuboids(smgr, vao, boxes);
    if (vao)
        vao->drop();

    // 12. The figure's visible parts, the face and the pick marker.
    buildRagdollVisuals(state);

    // 13. The floor of the physics world.
    app->physics.addFloor();

    // 14. Sky, fog, ambient light, shadow colour and lights.
    delete state.lighting;
    state.lighting = new LightingSettings();
    // Lights hang on the ragdoll's parts, which the physics system owns.
    PhysicsSystem* physics = &app->physics;
    state.lighting->partNode = [physics](const std::string& name) {
        return ragdollPartNode(physics, name);
    };
    if (std::FILE* file = std::fopen("data/scene.dat", "rb"))
        readLightingFile(file, *state.lighting);
    applyLighting(driver, smgr, *state.lighting);

    // 15. The spawn point.
    std::copy(world.spawn, world.spawn + 3, app->physics.spawnOffset);

    // 16. The camera placement; its markers are not part of the scene.
    camera->setPosition(world.view.position);
    camera->setTarget(world.view.target);
    for (const char* marker : {"camera_pos", "camera_target"})
        if (scene::ISceneNode* node = smgr->getSceneNodeFromName(marker))
            node->remove();
    orbit->setHome(camera); // where Home puts it back

    // 17. The rest of the throw's world: the figure as loaded, the data's identity (the working
    // directory is the game folder) and the room's bounds.
    if (app->physics.model)
        world.model.reset(copyRagdollModel(*app->physics.model, nullptr));
    world.dataHash = dataIdentity(".");
    world.room = measureRoom(app->physics);
    return true;
}
