/*
 * Builds the throw's world from game data. readThrowWorld turns each cuboid node of a loaded scene
 * into a room box and takes the stove, spawn and camera from named marker nodes. loadThrowWorld
 * does this without a window: it reads the ragdoll model, mounts the archives on a null device and
 * loads the scene there. It then hashes the data and builds a throwaway physics world to measure
 * the room, so the model and boxes must be in place before the physics is built.
 */
#include "throw/ThrowScene.h"

#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "scene/CuboidPlacement.h"
#include "scene/CuboidSceneNode.h"
#include "throw/Replay.h"

#include <filesystem>

using namespace irr;

const char* const kSceneArchives[kSceneArchiveCount] = {"data/ragdoll.zip", "data/ragdoll_face.zip",
                                                        "data/scene.zip", "data/ragdoll_shadow.zip",
                                                        "data/misc.zip"};

RoomBoxDef roomBoxOf(CuboidSceneNode* cuboid)
{
    // The size is the node's own size times the placement's scale on each axis, e.g. size 2 with
    // scale 1.5 gives a box 3 wide.
    const CuboidPlacement p = cuboidPlacement(cuboid);
    const core::vector3df& size = cuboid->getSize();
    RoomBoxDef box;
    box.name = cuboid->getName();
    box.size[0] = dReal(size.X) * p.scale.X;
    box.size[1] = dReal(size.Y) * p.scale.Y;
    box.size[2] = dReal(size.Z) * p.scale.Z;
    box.position[0] = p.translation.X;
    box.position[1] = p.translation.Y;
    box.position[2] = p.translation.Z;
    quaternionFromNodeRotation(p.rotation.X, p.rotation.Y, p.rotation.Z, box.quaternion);
    box.dynamic = cuboid->getDynamicSimulation();
    return box;
}

void readThrowWorld(scene::ISceneManager* smgr, ThrowWorld& world)
{
    world.boxes.clear();
    world.hasStove = false;
    core::array<scene::ISceneNode*> cuboids;
    smgr->getSceneNodesFromType(ESNT_CUBOID, cuboids, smgr->getRootSceneNode());
    for (u32 i = 0; i < cuboids.size(); ++i) {
        world.boxes.push_back(roomBoxOf(static_cast<CuboidSceneNode*>(cuboids[i])));
        // Only the first box named "kiuas" sets the stove; any later one stays a plain box.
        if (!world.hasStove && world.boxes.back().name == "kiuas") {
            world.hasStove = true;
            world.stove = cuboidPlacement(cuboids[i]).translation;
        }
    }
    // The fallback takes the node's getPosition, which Irrlicht gives relative to its parent, not
    // the placement translation used for boxes.
    if (!world.hasStove)
        if (scene::ISceneNode* stove = smgr->getSceneNodeFromName("kiuas")) {
            world.hasStove = true;
            world.stove = stove->getPosition();
        }
    if (scene::ISceneNode* spawn = smgr->getSceneNodeFromName("spawn")) {
        const core::vector3df p = spawn->getPosition();
        const core::aabbox3df& box = spawn->getBoundingBox();
        world.spawn[0] = p.X;
        // The bounding box is Irrlicht's object-space box, unscaled: a marker at y 1.0 with a box
        // 0.4 high gives a spawn y of 0.8.
        world.spawn[1] = p.Y - (box.MaxEdge.Y - box.MinEdge.Y) * 0.5f;
        world.spawn[2] = p.Z;
    }
    // Without these markers the view keeps whatever it held before.
    if (scene::ISceneNode* position = smgr->getSceneNodeFromName("camera_pos"))
        world.view.position = position->getPosition();
    if (scene::ISceneNode* target = smgr->getSceneNodeFromName("camera_target"))
        world.view.target = target->getPosition();
}

namespace {
const char* const kModelFile = "data/cursor.dat";

bool readScene(const std::string& gameDir, ThrowWorld& world, std::string& error)
{
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_NULL;
    params.LoggingLevel = ELL_NONE;
    IrrlichtDevice* device = createDeviceEx(params);
    if (!device) {
        error = "no null device";
        return false;
    }
    io::IFileSystem* files = device->getFileSystem();
    bool ok = true;
    // After the first failure the remaining archives are not mounted, and the error names the one
    // that failed.
    for (const char* archive : kSceneArchives)
        if (ok &&
            !files->addFileArchive((gameDir + "/" + archive).c_str(), true, true, io::EFAT_ZIP)) {
            error = "the game folder " + gameDir + " could not be loaded (" + archive + ")";
            ok = false;
        }
    if (ok) {
        scene::ISceneManager* smgr = device->getSceneManager();
        // Registering the factory lets loadScene build cuboid nodes. Dropping it releases only
        // this function's reference, since the scene manager grabs its own.
        auto* factory = new CuboidSceneNodeFactory(smgr);
        smgr->registerSceneNodeFactory(factory);
        factory->drop();
        smgr->loadScene((gameDir + "/data/scene.irr").c_str());
        readThrowWorld(smgr, world);
    }
    // The device goes in both cases; the world keeps only values copied out of the scene.
    device->drop();
    return ok;
}
} // namespace

bool loadThrowWorld(const std::string& gameDir, ThrowWorld& world, std::string& error)
{
    // Starts from an empty world, so nothing from an earlier load carries over.
    world = ThrowWorld{};
    std::error_code failed;
    if (!std::filesystem::is_directory(gameDir, failed)) {
        error = "no game folder at " + gameDir;
        return false;
    }
    const ModelReadResult read = readRagdollModelFile(nullptr, gameDir + "/" + kModelFile);
    if (!read.ok || !read.model) {
        // A failed read may still hand back a model, and it is freed here; on success world.model
        // takes ownership.
        delete read.model;
        const UserMessage message = read.error();
        error = std::string(kModelFile) +
            (message.empty() ? std::string(" holds no ragdoll model")
                             : ": " + oneLine(message.caption) + ": " + oneLine(message.text));
        return false;
    }
    setupPartTables(read.model); // the damage factors and no-collide pairs, as the physics sets
    world.model.reset(read.model);
    if (!readScene(gameDir, world, error))
        return false;
    world.dataHash = dataIdentity(gameDir);
    // This physics exists only to measure the room's bounds and is discarded on return.
    PhysicsSystem measured;
    if (!buildThrowPhysics(world, measured)) {
        error = "the physics world could not be made";
        return false;
    }
    world.room = measureRoom(measured);
    return true;
}
