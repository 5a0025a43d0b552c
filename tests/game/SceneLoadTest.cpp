// Scene loading and the figure's visuals over the real game folder.
#include "support/GameFixture.h"
#include "support/SceneQueries.h"

#include "game/RagdollVisuals.h"
#include "game/SceneLoading.h"
#include "physics/PhysicsSystem.h"
#include "scene/CuboidSceneNode.h"
#include "scene/VertexColorFile.h"
#include "throw/RecordCheck.h"

#include <zip.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace irr;

namespace {
// A cuboid of the scene file as the engine loads it, with its world transform.
struct SceneCuboid {
    s32 id;
    core::stringc name;
    core::vector3df size;
    // The cuboid's absolute transform, valid only after the OnAnimate pass in the constructor.
    core::matrix4 world;
    // The cuboid's own vertex colour; the stored colours are scaled by it.
    video::SColor colour;
    // The DynamicSimulation flag: dynamic cuboids get a physics body and no stored colours.
    bool dynamic;
};

// The scene file loaded again into a scene manager of its own.
class ReferenceScene {
public:
    // createNewSceneManager(false) gives a second manager without the game's nodes, so the scene
    // file is loaded untouched by the game's conversion.
    explicit ReferenceScene(scene::ISceneManager* smgr) : own(smgr->createNewSceneManager(false))
    {
        // Registering the cuboid factory lets loadScene create cuboid nodes; the manager holds its
        // own reference, so the local one is dropped at once.
        auto* factory = new CuboidSceneNodeFactory(own);
        own->registerSceneNodeFactory(factory);
        factory->drop();
        own->loadScene("data/scene.irr");
        // Without this pass the absolute transforms would not be computed yet, and nested cuboids
        // would read wrong world values.
        own->getRootSceneNode()->OnAnimate(0); // absolute transforms of the whole tree
        core::array<scene::ISceneNode*> nodes;
        // Collected from the root down; the tests pair this order with the game's room mesh nodes
        // index by index.
        own->getSceneNodesFromType(ESNT_CUBOID, nodes, own->getRootSceneNode());
        for (u32 i = 0; i < nodes.size(); ++i) {
            auto* c = static_cast<CuboidSceneNode*>(nodes[i]);
            cuboids.push_back({c->getID(), c->getName(), c->getSize(),
                               c->getAbsoluteTransformation(), c->getVertexColors(),
                               c->getDynamicSimulation()});
        }
    }
    // Releases the reference createNewSceneManager handed out, along with the nodes it loaded.
    ~ReferenceScene() { own->drop(); }
    scene::ISceneNode* node(const char* name) { return own->getSceneNodeFromName(name); }

    scene::ISceneManager* own;
    std::vector<SceneCuboid> cuboids;
};

// Component by component, so a failure names the axis that is off.
void expectNear(const core::vector3df& a, const core::vector3df& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.X, b.X, tolerance);
    EXPECT_NEAR(a.Y, b.Y, tolerance);
    EXPECT_NEAR(a.Z, b.Z, tolerance);
}

} // namespace

using SceneLoadTest = GameFixture;

TEST_F(SceneLoadTest, EveryCuboidBecomesMeshNodeAndPhysicsBoxWithItsWorldTransform)
{
    ASSERT_TRUE(loaded);
    ReferenceScene reference(smgr);
    ASSERT_FALSE(reference.cuboids.empty());

    core::array<scene::ISceneNode*> left;
    smgr->getSceneNodesFromType(ESNT_CUBOID, left, smgr->getRootSceneNode());
    // After the load no cuboid node remains: each was replaced by a mesh node.
    EXPECT_EQ(left.size(), 0u) << "cuboid nodes are replaced";

    std::vector<scene::ISceneNode*> nodes = roomMeshNodes(smgr);
    // One mesh node and one physics object per cuboid of the scene file, in the same order.
    ASSERT_EQ(nodes.size(), reference.cuboids.size());
    EXPECT_EQ(roomObjects(&app->physics).size(), reference.cuboids.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const SceneCuboid& c = reference.cuboids[i];
        scene::ISceneNode* node = nodes[i];
        SCOPED_TRACE(c.name.c_str());
        EXPECT_EQ(node->getID(), c.id);
        EXPECT_EQ(core::stringc(node->getName()), c.name);
        // Every mesh node hangs on the root, so its relative transform must equal the cuboid's
        // world transform, nested or not.
        EXPECT_EQ(node->getParent(), smgr->getRootSceneNode());
        const core::matrix4 shown = node->getRelativeTransformation();
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(shown[k], c.world[k], 1e-4f) << "element " << k;

        PhysicsBox* box = boxOf(&app->physics, node);
        ASSERT_NE(box, nullptr);
        // The box's size is the cuboid's size times its world scale: a size of 1 under a scale of
        // 2 gives 2.
        const core::vector3df scale = c.world.getScale();
        EXPECT_NEAR(box->size[0], c.size.X * scale.X, 1e-4);
        EXPECT_NEAR(box->size[1], c.size.Y * scale.Y, 1e-4);
        EXPECT_NEAR(box->size[2], c.size.Z * scale.Z, 1e-4);
        const dReal* p = dGeomGetPosition(box->physics.geom);
        expectNear(core::vector3df(float(p[0]), float(p[1]), float(p[2])),
                   c.world.getTranslation());
        // ODE keeps column vectors (row-major 3x4), the engine row vectors: transposed.
        const dReal* r = dGeomGetRotation(box->physics.geom);
        // The geom's rotation holds four values per row with the fourth unused, hence row*4; the
        // engine element is divided by the scale along its column to strip the scale and leave the
        // rotation.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(r[row * 4 + col], c.world[col * 4 + row] / (&scale.X)[col], 1e-4);
        // In ODE a geom with no body does not move, so every box of the scene file is static.
        EXPECT_EQ(box->physics.body, nullptr) << "the scene's boxes are static";
    }
}

TEST_F(SceneLoadTest, StoredColoursAreAppliedToTheScene)
{
    ASSERT_TRUE(loaded);
    ReferenceScene reference(smgr);
    std::vector<VertexColorEntry> entries;
    // The stored colour file is read directly, independent of what the load did with it.
    io::IReadFile* file = device->getFileSystem()->createAndOpenFile("data/scene.vao");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(readVertexColorFile(file, entries));
    file->drop();

    std::vector<scene::ISceneNode*> nodes = roomMeshNodes(smgr);
    int checked = 0;
    // Entries and nodes are paired by index; pairs whose ids differ, and dynamic cuboids, are
    // skipped.
    for (size_t i = 0; i < nodes.size() && i < entries.size(); ++i) {
        const SceneCuboid& c = reference.cuboids[i];
        if (entries[i].nodeId != c.id || c.dynamic)
            continue;
        scene::IMesh* mesh =
            static_cast<scene::IAnimatedMeshSceneNode*>(nodes[i])->getMesh()->getMesh(0);
        for (u32 j = 0; j < mesh->getMeshBufferCount() && j < entries[i].buffers.size(); ++j) {
            const VertexColorArray& colours = entries[i].buffers[j];
            scene::IMeshBuffer* buffer = mesh->getMeshBuffer(j);
            // Buffers whose vertex count differs from the stored array are skipped rather than
            // compared.
            if (colours.size() != buffer->getVertexCount())
                continue;
            auto* v = static_cast<video::S3DVertex*>(buffer->getVertices());
            for (u32 k = 0; k < buffer->getVertexCount(); ++k) {
                // The expected red is the cuboid's red scaled by the stored red over 255, rounded:
                // red 200 with stored 128 gives (25600+127)/255 = 100.
                const u32 red = (c.colour.getRed() * colours[k].r + 127) / 255;
                ASSERT_NEAR(v[k].Color.getRed(), red, 1u) << c.name.c_str() << " buffer " << j;
                ++checked;
            }
        }
    }
    // At least one vertex must have been checked, or every pair would have been skipped unnoticed.
    EXPECT_GT(checked, 0) << "the stored colours fit the generated meshes";
}

TEST_F(SceneLoadTest, DynamicCuboidGetsNoStoredColoursAndNestedCuboidKeepsItsWorldScale)
{
    ASSERT_TRUE(loaded);
    // The flag is set through the node's attributes: serialize, overwrite DynamicSimulation,
    // deserialize back.
    io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes();
    // 0: dynamic, 1: static, 2: static under a scaled parent; each has a stored entry.
    // The scene order (depth first) is the order of the stored entries.
    scene::ISceneNode* parent = nullptr;
    std::vector<VertexColorEntry> entries;
    for (int i = 0; i < 3; ++i) {
        // The third cuboid goes under an empty parent scaled (2, 1, 0.5) and placed at (1, 2, 3).
        if (i == 2) {
            parent = smgr->addEmptySceneNode();
            parent->setScale(core::vector3df(2, 1, 0.5f));
            parent->setPosition(core::vector3df(1, 2, 3));
        }
        // The parent holds a reference to the new node; the drop at the end of the loop releases
        // the creating one.
        auto* cuboid = new CuboidSceneNode(i == 2 ? parent : smgr->getRootSceneNode(), smgr);
        cuboid->setID(7000 + i);
        attributes->clear();
        cuboid->serializeAttributes(attributes);
        attributes->setAttribute("DynamicSimulation", i == 0);
        // Only cuboid 0 (id 7000) ends up dynamic.
        cuboid->deserializeAttributes(attributes);
        VertexColorEntry entry;
        entry.nodeId = 7000 + i;
        scene::IMesh* mesh = cuboid->getMesh()->getMesh(0);
        for (u32 j = 0; j < mesh->getMeshBufferCount(); ++j)
            entry.buffers.push_back(VertexColorArray(mesh->getMeshBuffer(j)->getVertexCount(),
                                                     VertexRgb{128, 128, 128}));
        entries.push_back(entry);
        cuboid->drop();
    }
    attributes->drop();
    const ByteBuffer bytes = encodeVertexColorFile(entries);
    // The memory file does not own the bytes (false: not deleted on drop), so bytes must outlive
    // vao, which is dropped before the block ends.
    io::IReadFile* vao = device->getFileSystem()->createMemoryReadFile(
        const_cast<u8*>(bytes.data()), s32(bytes.size()), "test.vao", false);
    // The fixture has already loaded the room, so the check below counts the new boxes on top of
    // these.
    const size_t boxesBefore = roomObjects(&app->physics).size();
    // As the load does: the throw's world read from the scene, its boxes made, then the nodes.
    ThrowWorld world;
    // The boxes are made from the world read from the scene before convertCuboids pairs them with
    // the nodes.
    readThrowWorld(smgr, world);
    std::vector<PhysicsBox*> boxes;
    for (const RoomBoxDef& box : world.boxes)
        boxes.push_back(addRoomBox(&app->physics, box));
    convertCuboids(smgr, vao, boxes);
    vao->drop();

    // The dynamic cuboid ignores its stored entry and keeps white vertices.
    EXPECT_EQ(firstVertexColour(smgr->getSceneNodeFromId(7000)), video::SColor(0xffffffff));
    EXPECT_EQ(firstVertexColour(smgr->getSceneNodeFromId(7001)).getRed(), 128u);
    scene::ISceneNode* nested = smgr->getSceneNodeFromId(7002);
    ASSERT_NE(nested, nullptr);
    // The nested cuboid is moved to the root but keeps its world scale and position, taken from
    // the parent.
    EXPECT_EQ(nested->getParent(), smgr->getRootSceneNode());
    expectNear(nested->getScale(), core::vector3df(2, 1, 0.5f));
    expectNear(nested->getPosition(), core::vector3df(1, 2, 3));
    // Only the scaled node normalizes normals, since a non-unit scale would stretch them; the
    // unscaled one does not.
    EXPECT_TRUE(nested->getMaterial(0).NormalizeNormals);
    EXPECT_FALSE(smgr->getSceneNodeFromId(7001)->getMaterial(0).NormalizeNormals);

    // Exactly three boxes are added, one per cuboid.
    EXPECT_EQ(roomObjects(&app->physics).size(), boxesBefore + 3);
    PhysicsBox* dynamicBox = boxOf(&app->physics, smgr->getSceneNodeFromId(7000));
    ASSERT_NE(dynamicBox, nullptr);
    // The dynamic cuboid's box has a body, unlike the static ones.
    EXPECT_NE(dynamicBox->physics.body, nullptr);
    PhysicsBox* nestedBox = boxOf(&app->physics, nested);
    ASSERT_NE(nestedBox, nullptr);
    // The nested box's size carries the parent scale: 2 along X and 0.5 along Z.
    EXPECT_NEAR(nestedBox->size[0], 2.0, 1e-5);
    EXPECT_NEAR(nestedBox->size[2], 0.5, 1e-5);
}

TEST_F(SceneLoadTest, SpawnPointAndCameraComeFromTheMarkers)
{
    ASSERT_TRUE(loaded);
    ReferenceScene reference(smgr);
    scene::ISceneNode* spawn = reference.node("spawn");
    scene::ISceneNode* cameraPos = reference.node("camera_pos");
    scene::ISceneNode* cameraTarget = reference.node("camera_target");
    ASSERT_TRUE(spawn && cameraPos && cameraTarget);

    const core::vector3df p = spawn->getPosition();
    const core::aabbox3df& box = spawn->getBoundingBox();
    EXPECT_NEAR(app->physics.spawnOffset[0], p.X, 1e-5);
    // The spawn height is the marker's centre lowered by half its box height: a marker at Y 1 with
    // a box 0.4 high gives 0.8.
    EXPECT_NEAR(app->physics.spawnOffset[1], p.Y - (box.MaxEdge.Y - box.MinEdge.Y) * 0.5f, 1e-5);
    EXPECT_NEAR(app->physics.spawnOffset[2], p.Z, 1e-5);
    // The spawn marker stays in the scene; the two camera markers are removed once read.
    EXPECT_NE(smgr->getSceneNodeFromName("spawn"), nullptr) << "the spawn marker stays";
    EXPECT_EQ(smgr->getSceneNodeFromName("camera_pos"), nullptr);
    EXPECT_EQ(smgr->getSceneNodeFromName("camera_target"), nullptr);

    scene::ICameraSceneNode* camera = smgr->getActiveCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->getNearValue(), 0.1f);
    EXPECT_FLOAT_EQ(camera->getFarValue(), 25.0f);
    // The player steers it with the orbit control.
    EXPECT_TRUE(camera->isInputReceiverEnabled());
    ASSERT_EQ(camera->getAnimators().size(), 1u);
    EXPECT_EQ((*camera->getAnimators().begin())->getType(), scene::ESNAT_CAMERA_MAYA);
    // The camera stays where the markers put it when frames are drawn.
    for (int frame = 0; frame < 3; ++frame) {
        device->run();
        device->getVideoDriver()->beginScene();
        smgr->drawAll();
        device->getVideoDriver()->endScene();
    }
    expectNear(camera->getPosition(), cameraPos->getPosition());
    expectNear(camera->getTarget(), cameraTarget->getPosition());

    // The next reset builds the figure at the spawn point.
    state->enter(0);
    const core::vector3df pelvis = partPosition("Pelvis");
    EXPECT_NEAR(pelvis.X, p.X, 1.0f);
    EXPECT_NEAR(pelvis.Z, p.Z, 1.0f);
}

TEST_F(SceneLoadTest, EveryPartHasItsNodeAndTheMarkerIsHidden)
{
    ASSERT_TRUE(loaded);
    // Every row of the part table must have a body with its own animated mesh node.
    for (const PartVisual& row : kPartVisuals) {
        RagdollBody* body = part(row.part);
        ASSERT_NE(body, nullptr) << row.part;
        ASSERT_NE(body->sceneNode, nullptr) << row.part;
        EXPECT_EQ(body->sceneNode->getType(), scene::ESNT_ANIMATED_MESH) << row.part;
        // Each part's scene node carries the body's id.
        EXPECT_EQ(body->sceneNode->getID(), s32(body->id));
        EXPECT_TRUE(body->sceneNode->getMaterial(0).FogEnable);
    }
    ASSERT_NE(state->pickMarker, nullptr);
    EXPECT_FALSE(state->pickMarker->isVisible());
    EXPECT_EQ(state->pickMarker->getMaterial(0).ZBuffer, video::ECFN_NEVER);
    EXPECT_NE(state->pickMarker->getMaterial(0).getTexture(0), nullptr);
    // The face hangs on the head.
    const core::list<scene::ISceneNode*>& children = part("Head")->sceneNode->getChildren();
    bool face = false;
    for (auto it = children.begin(); it != children.end(); ++it)
        face |= (*it)->getType() == scene::ESNT_ANIMATED_MESH;
    EXPECT_TRUE(face);
}

TEST_F(SceneLoadTest, PairCopiesAreColouredIndependently)
{
    ASSERT_TRUE(loaded);
    for (const PartVisual& row : kPartVisuals) {
        // Only rows marked copy are checked; the partner is the other row with the same mesh file.
        if (!row.copy)
            continue;
        // The partner: the other row with the same mesh file.
        const PartVisual* partner = nullptr;
        for (const PartVisual& other : kPartVisuals)
            if (&other != &row && std::string(other.mesh) == row.mesh)
                partner = &other;
        ASSERT_NE(partner, nullptr) << row.part;
        // Each of the pair glows in turn while the other must stay white, so a mesh shared between
        // them would fail.
        for (const PartVisual* burnt : {&row, partner}) {
            const PartVisual* spared = burnt == &row ? partner : &row;
            // All glows cleared first, so only the burnt part is coloured.
            for (auto& entry : model()->bodies)
                entry.second->glow = 0;
            part(burnt->part)->glow = 1.0f;
            // Full glow turns the burnt part's first vertex pure red.
            fadeGlow(model());
            EXPECT_EQ(firstVertexColour(part(burnt->part)->sceneNode),
                      video::SColor(255, 255, 0, 0))
                << burnt->part;
            EXPECT_EQ(firstVertexColour(part(spared->part)->sceneNode), video::SColor(0xffffffff))
                << spared->part << " stays white";
        }
    }
}

TEST_F(SceneLoadTest, MissingPartMeshGivesHalfCubeThatFollowsThePart)
{
    ASSERT_TRUE(loaded);
    // A one-row table naming a mesh file that does not exist.
    const PartVisual table[] = {{"Head", "no_such_head.obj", false, "shadow_head.obj"}};
    buildRagdollVisuals(*state, table, 1);
    scene::ISceneNode* node = part("Head")->sceneNode;
    ASSERT_NE(node, nullptr);
    // The fallback is a cube with no shadow volume and an edge of 0.5.
    EXPECT_EQ(node->getType(), scene::ESNT_CUBE);
    EXPECT_FALSE(hasShadowVolume(node));
    const core::aabbox3df box = node->getBoundingBox();
    EXPECT_NEAR(box.MaxEdge.X - box.MinEdge.X, 0.5f, 1e-5f);

    enterAndStart();
    SEvent::SKeyInput space{};
    space.Key = KEY_SPACE;
    space.PressedDown = true;
    state->onKeyDown(space);
    // Thirty updates after Space the figure has moved, and the cube must sit where the head is.
    runUpdates(30);
    expectNear(node->getPosition(), partPosition("Head"));
    // Away from the origin, so the match is not two nodes left at zero.
    EXPECT_GT(node->getPosition().getDistanceFrom(core::vector3df(0, 0, 0)), 0.0f);
}

// The throw's world the game reads while it loads is the one a tool reads from the folder without
// a window, and a throw of the game's own comes out bit for bit in a physics built from it: what
// a record check on a worker and the shove map rely on.
TEST_F(SceneLoadTest, TheGamesThrowWorldIsTheFoldersAndFliesTheGamesThrows)
{
    ASSERT_TRUE(loaded);
    ThrowWorld folder;
    std::string error;
    ASSERT_TRUE(loadThrowWorld(TUMBLOR_GAME_DIR, folder, error)) << error;
    const ThrowWorld& game = state->world();
    ASSERT_EQ(folder.boxes.size(), game.boxes.size());
    for (size_t i = 0; i < game.boxes.size(); ++i) {
        const RoomBoxDef &a = folder.boxes[i], &b = game.boxes[i];
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.dynamic, b.dynamic) << i;
        // Compared with memcmp, the values must agree in every bit, not within a tolerance.
        EXPECT_EQ(std::memcmp(a.size, b.size, sizeof a.size), 0) << i;
        EXPECT_EQ(std::memcmp(a.position, b.position, sizeof a.position), 0) << i;
        EXPECT_EQ(std::memcmp(a.quaternion, b.quaternion, sizeof a.quaternion), 0) << i;
    }
    EXPECT_EQ(std::memcmp(folder.spawn, game.spawn, sizeof game.spawn), 0);
    // The physics spawn offset is the world's spawn, bit for bit.
    EXPECT_EQ(std::memcmp(app->physics.spawnOffset, game.spawn, sizeof game.spawn), 0);
    EXPECT_EQ(folder.hasStove, game.hasStove);
    EXPECT_EQ(folder.stove, game.stove);
    EXPECT_EQ(folder.dataHash, game.dataHash);
    EXPECT_EQ(folder.room, game.room);
    EXPECT_EQ(folder.view.position, game.view.position);
    EXPECT_EQ(folder.view.target, game.view.target);

    // A throw of the play state with two shoves, checked as a record is.
    enterAndStart();
    // Neck is shoved at launch, then LeftCalf at update 90 while in flight.
    state->pushPartAt(part("Neck"), partPosition("Neck"));
    for (int i = 0; i < 800 && state->phase == ThrowPhase::Flying; ++i) {
        if (i == 90)
            state->pushPartAt(part("LeftCalf"), partPosition("LeftCalf"));
        runUpdates(1);
    }
    ASSERT_EQ(state->phase, ThrowPhase::Finished);
    const Replay& thrown = state->currentThrow().recording();
    ASSERT_EQ(thrown.shoves.size(), 2u);
    // The check is polled every 10 ms, up to 6000 times (60 s), until it is done.
    RecordCheck check(folder, thrown);
    for (int i = 0; i < 6000 && !check.done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reproduced means the world read from the folder gives the same throw as the game did.
    EXPECT_EQ(check.outcome(), RecordCheck::Outcome::Reproduced) << check.reason();
}

TEST(SceneLoadFailure, MissingArchiveFailsTheLoadBeforeAnythingElse)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    namespace fs = std::filesystem;
    // Each scene archive is left out in turn.
    for (const char* missing : kSceneArchives) {
        SCOPED_TRACE(missing);
        const fs::path dir =
            fs::temp_directory_path() / ("tumblor_missing_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // Every other data file is symlinked, so only the missing archive differs from the real
        // folder.
        for (const auto& file : fs::directory_iterator(fs::path(TUMBLOR_GAME_DIR) / "data"))
            if ("data/" + file.path().filename().string() != missing)
                fs::create_symlink(file.path(), dir / "data" / file.path().filename());
        {
            HeadlessGame game(dir.string());
            ASSERT_NE(game.device, nullptr);
            // The model and the physics are fine: the play state's load failed.
            EXPECT_EQ(game.error(), "the game folder " + dir.string() + " could not be loaded");
            // The scene stays empty and lighting and the button skin stay null: the load stopped
            // before making them.
            EXPECT_TRUE(game.device->getSceneManager()->getRootSceneNode()->getChildren().empty());
            EXPECT_EQ(game.state->lighting, nullptr);
            EXPECT_EQ(game.state->buttonSkin, nullptr);
        }
        fs::remove_all(dir);
    }
}

// A scene archive whose scene file is gone, cut short or not a scene at all: the load goes on and
// one line on standard error names the scene file; an intact folder says nothing about it.
TEST(SceneLoadFailure, EmptyRoomNamesTheSceneFileOnStderr)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    namespace fs = std::filesystem;
    const char* const damaged =
        "data/scene.irr is damaged (cut short or not a scene); the sauna is empty or incomplete\n";
    struct Case {
        const char* name;
        int keepBytes;           // bytes of scene.irr kept; -1 all, 0 entry removed
        const char* replacement; // when set, scene.irr holds this instead
        const char* message;     // expected on stderr; nullptr: no line about the scene file
    };
    const Case cases[] = {
        {"intact", -1, nullptr, nullptr},
        {"removed", 0, nullptr,
         "data/scene.irr not found in data/scene.zip or data/; the sauna stays empty\n"},
        {"cut", 200, nullptr, damaged},
        {"garbage", -1, "\x89PNG not a scene at all", damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir =
            fs::temp_directory_path() / ("tumblor_room_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        for (const auto& file : fs::directory_iterator(fs::path(TUMBLOR_GAME_DIR) / "data"))
            if (file.path().filename() != "scene.zip")
                fs::create_symlink(file.path(), dir / "data" / file.path().filename());
        const fs::path archive = dir / "data" / "scene.zip";
        fs::copy_file(fs::path(TUMBLOR_GAME_DIR) / "data" / "scene.zip", archive);
        std::vector<char> cut;
        // The archive is opened only for cases that edit it; intact uses the copy as it is.
        if (c.keepBytes >= 0 || c.replacement) {
            int error = 0;
            zip_t* z = zip_open(archive.c_str(), 0, &error);
            ASSERT_NE(z, nullptr);
            const zip_int64_t index = zip_name_locate(z, "scene.irr", 0);
            ASSERT_GE(index, 0);
            // keepBytes 0 deletes the scene file's entry from the archive.
            if (c.keepBytes == 0) {
                ASSERT_EQ(zip_delete(z, static_cast<zip_uint64_t>(index)), 0);
            } else {
                if (c.replacement) {
                    cut.assign(c.replacement, c.replacement + std::strlen(c.replacement));
                } else {
                    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
                    ASSERT_NE(f, nullptr);
                    cut.resize(static_cast<size_t>(c.keepBytes));
                    // Reads exactly the first keepBytes bytes of the entry.
                    ASSERT_EQ(zip_fread(f, cut.data(), cut.size()), c.keepBytes);
                    zip_fclose(f);
                }
                // With freep 0 libzip does not take the buffer, so cut must stay alive until
                // zip_close writes the archive; it is declared outside this block for that.
                zip_source_t* src = zip_source_buffer(z, cut.data(), cut.size(), 0);
                ASSERT_GE(zip_file_replace(z, static_cast<zip_uint64_t>(index), src, 0), 0);
            }
            // zip_close writes the edits to disk; they are not in the file before this.
            ASSERT_EQ(zip_close(z), 0);
        }
        std::string errors;
        {
            // Only the game's construction is captured, so the lines counted are the load's.
            testing::internal::CaptureStderr();
            HeadlessGame game(dir.string());
            errors = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(game.ok()) << game.error();
            ASSERT_NE(game.state, nullptr);
            // The ground exists even when the room is empty or incomplete.
            EXPECT_NE(game.state->ground, nullptr) << "loading goes on without the room";
        }
        fs::remove_all(dir);
        int mentions = 0;
        // Counts every mention: intact must name data/scene.irr nowhere, the other cases exactly
        // once.
        for (size_t at = errors.find("data/scene.irr"); at != std::string::npos;
             at = errors.find("data/scene.irr", at + 1))
            ++mentions;
        EXPECT_EQ(mentions, c.message ? 1 : 0) << errors;
        if (c.message) {
            EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        }
    }
}

TEST_F(SceneLoadTest, RoomNodesKeepTheirTransformWhenThePhysicsCopiesPosesBack)
{
    ASSERT_TRUE(loaded);
    std::vector<scene::ISceneNode*> nodes = roomMeshNodes(smgr);
    std::vector<core::matrix4> before;
    // Transforms recorded before the throw starts.
    for (scene::ISceneNode* node : nodes)
        before.push_back(node->getRelativeTransformation());
    enterAndStart();
    state->startThrow();
    runUpdates(2); // poses copied back from the (static) boxes
    for (size_t i = 0; i < nodes.size(); ++i) {
        const core::matrix4 after = nodes[i]->getRelativeTransformation();
        // Static boxes do not move, so copying their poses back must leave each element within
        // 1e-4.
        for (int k = 0; k < 16; ++k)
            ASSERT_NEAR(after[k], before[i][k], 1e-4f) << nodes[i]->getName() << " element " << k;
    }
}
