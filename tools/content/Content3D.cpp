// The 3D content: ragdoll model, meshes, face and marker, the sauna scene, its lighting file
// and the baked per-vertex shading.
#include "tools/content/Content3D.h"

#include "scene/CuboidSceneNode.h"
#include "tools/content/Content.h"
#include "tools/content/ContentIO.h"
#include "tools/content/Content3DLighting.h"
#include "tools/content/Content3DModel.h"
#include "tools/content/Content3DRagdoll.h"
#include "tools/content/Content3DScene.h"
#include "tools/content/Content3DShading.h"

#include <cstdio>

using namespace irr;

// The null driver with logging off gives a file system and scene manager without opening a window.
IrrlichtDevice* createContentDevice()
{
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_NULL;
    params.LoggingLevel = ELL_NONE;
    return createDeviceEx(params);
}

bool loadSaunaScene(IrrlichtDevice* device, const std::string& dataDir)
{
    io::IFileSystem* fs = device->getFileSystem();
    // The archives are mounted in order, with case and paths ignored, and any one that fails makes
    // the load fail.
    for (const char* archive :
         {"ragdoll.zip", "ragdoll_face.zip", "scene.zip", "ragdoll_shadow.zip", "misc.zip"})
        if (!fs->addFileArchive((dataDir + "/" + archive).c_str(), true, true, io::EFAT_ZIP))
            return false;
    scene::ISceneManager* smgr = device->getSceneManager();
    auto* factory = new CuboidSceneNodeFactory(smgr);
    // Registering the factory lets loadScene build the scene's custom node types; the scene
    // manager takes its own reference, so the local one is dropped.
    smgr->registerSceneNodeFactory(factory);
    factory->drop();
    return smgr->loadScene("data/scene.irr");
}

namespace {
bool fail(const std::string& what)
{
    std::fprintf(stderr, "tumblor-content: cannot write %s\n", what.c_str());
    return false;
}
} // namespace

bool writeContent3D(const std::string& outDir)
{
    const std::string dir = outDir + "/";
    // The ragdoll model XML is scrambled and stored under the name cursor.dat.
    if (!writeWholeFile(dir + "cursor.dat", scrambleDataFile(toBytes(ragdollModelXml()))))
        return fail("cursor.dat");
    if (!writeZip(dir + "ragdoll.zip", ragdollArchive()) ||
        !writeZip(dir + "ragdoll_shadow.zip", ragdollShadowArchive()) ||
        !writeZip(dir + "ragdoll_face.zip", ragdollFaceArchive()) ||
        !writeZip(dir + "misc.zip", miscArchive()))
        return fail("the ragdoll archives");

    // This device is used only to produce the scene XML, and it is dropped before the zip is
    // written.
    IrrlichtDevice* writer = createContentDevice();
    if (!writer)
        return fail("scene.irr (no null device)");
    std::vector<ZipEntry> scene = sceneAssetEntries();
    scene.push_back({"scene.irr", toBytes(saunaSceneXml(writer))});
    writer->drop();
    if (!writeZip(dir + "scene.zip", scene))
        return fail("scene.zip");

    // Bake the shading on the scene exactly as the game will load it.
    IrrlichtDevice* reader = createContentDevice();
    if (!reader)
        return fail("scene.vao (no null device)");
    // The second device mounts the archives just written to outDir, so scene.zip and the ragdoll
    // archives must exist before this step.
    const bool loaded = loadSaunaScene(reader, outDir);
    const std::vector<VertexColorEntry> shading =
        loaded ? bakeSceneShading(reader) : std::vector<VertexColorEntry>();
    // The reader is dropped before loaded is checked, so it is released whether or not the scene
    // loaded.
    reader->drop();
    if (!loaded)
        return fail("scene.vao (scene.irr does not load)");
    if (!writeVertexColorFile(dir + "scene.vao", shading))
        return fail("scene.vao");

    if (!writeLightingFile(dir + "scene.dat", saunaLighting(), true))
        return fail("scene.dat");
    return true;
}
