// The tool's 3D output: identical bytes on every run, and every file accepted by the game's own
// readers (model, lighting, vertex colours paired with the scene like the game pairs them).
#include "support/SaunaFixture.h"

#include "common/DataFile.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "scene/CuboidMesh.h"
#include "scene/CuboidSceneNode.h"
#include "scene/Ground.h"
#include "scene/LightingFile.h"
#include "scene/VertexColorFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace irr;

namespace {
// Every generated 3D output file; the determinism test compares each of them between two runs.
const char* const kFiles[] = {"cursor.dat", "ragdoll.zip", "ragdoll_shadow.zip", "ragdoll_face.zip",
                              "misc.zip",   "scene.zip",   "scene.vao",          "scene.dat"};

// A failed read is recorded as a non-fatal failure tagged with the path, and the test goes on with
// whatever the buffer holds.
ByteBuffer fileBytes(const std::string& path)
{
    ByteBuffer bytes;
    EXPECT_TRUE(readWholeFile(path, bytes)) << path;
    return bytes;
}
} // namespace

// Generates the 3D content a second time into a fresh folder and compares every file byte for byte
// with the fixture's copy.
TEST(Content3DOutput, TwoRunsGiveIdenticalBytes)
{
    ASSERT_FALSE(sauna::dataDir().empty());
    // The process id in the folder name keeps test processes that run side by side from writing
    // into the same folder.
    const std::string second =
        std::string(TUMBLOR_BINARY_DIR) + "/content3d_test_data2_" + std::to_string(getpid());
    // Clearing the folder first keeps files left behind by an earlier run from standing in for
    // output this run failed to write.
    std::filesystem::remove_all(second);
    std::filesystem::create_directories(second);
    ASSERT_TRUE(writeContent3D(second));
    for (const char* name : kFiles) {
        const ByteBuffer a = fileBytes(sauna::dataDir() + "/" + name),
                         b = fileBytes(second + "/" + name);
        // Without this check, two failed reads would both give empty buffers and still compare
        // equal.
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name << " differs between runs";
    }
    std::filesystem::remove_all(second);
}

TEST(Content3DOutput, ModelIsScrambledAndAcceptedByTheGameReader)
{
    const ByteBuffer bytes = fileBytes(sauna::dataDir() + "/cursor.dat");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 0) << "stored scrambled";
    PhysicsSystem physics;
    ModelReadResult r = readRagdollModel(&physics, bytes);
    ASSERT_TRUE(r.ok) << r.caption << ": " << r.message;
    ASSERT_NE(r.model, nullptr);
    EXPECT_EQ(r.model->bodies.size(), 21u);
    // 20 joints for 21 bodies is the count a tree joining every body would need.
    EXPECT_EQ(r.model->revoluteJoints.size() + r.model->sphericalJoints.size(), 20u);
    for (const char* name : kPartNames) {
        RagdollBody* part = findPart(r.model, name);
        ASSERT_NE(part, nullptr) << name;
        EXPECT_GT(part->mass, 0) << name;
    }
    // The soles stand at height 0: the lowest point of the feet.
    const RagdollBody* foot = findPart(r.model, "LeftFoot");
    // The foot's third box length is taken as its height, so its centre minus half that length
    // gives the sole's height.
    EXPECT_NEAR(foot->position[1] - foot->boxSize[2] / 2, 0.0, 1e-6);
    // Every joint joins two existing parts.
    for (auto* joints : {&r.model->revoluteJoints, &r.model->sphericalJoints})
        for (const auto& [id, joint] : *joints) {
            EXPECT_TRUE(r.model->bodies.count(joint->body1)) << joint->fileName;
            EXPECT_TRUE(r.model->bodies.count(joint->body2)) << joint->fileName;
        }
    // The model returned by readRagdollModel is freed here by the test.
    delete r.model;
}

TEST(Content3DOutput, LightingLoadsWithTheGameReader)
{
    LightingSettings settings;
    ASSERT_TRUE(readLightingBytes(fileBytes(sauna::dataDir() + "/scene.dat"), settings));
    EXPECT_TRUE(settings.fogEnabled);
    EXPECT_LE(settings.fogEnd, 25.0f);
    EXPECT_GT(settings.ambient.r, settings.ambient.b) << "warm ambient";
    EXPECT_TRUE(settings.skyTexture.empty());
    ASSERT_GE(settings.lights.size(), 2u);
    bool shadowLight = false, dimLight = false;
    for (const LightDesc& l : settings.lights) {
        // The main light must be a shadow-casting point light with a radius of at least 4.
        if (l.light.CastShadows && l.light.Type == video::ELT_POINT && l.light.Radius >= 4.0f)
            shadowLight = true;
        // A second light must not cast shadows and must have a red diffuse component below 0.5.
        if (!l.light.CastShadows && l.light.DiffuseColor.r < 0.5f)
            dimLight = true;
    }
    EXPECT_TRUE(shadowLight);
    EXPECT_TRUE(dimLight);
}

// Pairs the stored colours with the scene exactly like the game's scene loading and counts the
// entries it would skip.
TEST(Content3DOutput, EveryVertexColourEntryApplies)
{
    sauna::LoadedScene scene;
    ASSERT_TRUE(scene.ok);
    // The file is opened through the engine's file system because the vertex colour reader takes
    // an IReadFile; it is dropped once the entries have been read.
    io::IReadFile* file =
        scene.device->getFileSystem()->createAndOpenFile((sauna::dataDir() + "/scene.vao").c_str());
    ASSERT_NE(file, nullptr);
    std::vector<VertexColorEntry> entries;
    ASSERT_TRUE(readVertexColorFile(file, entries));
    file->drop();

    scene::ISceneManager* smgr = scene.smgr();
    video::SMaterial ground;
    ground.FogEnable = true;
    // The ground is created before the scene nodes are gathered, as in the game's own scene
    // loading.
    createGround(smgr, &ground, video::SColor(0xff999999));

    core::array<scene::ISceneNode*> cuboids;
    // Entries are laid out as one per cuboid, in the order of this traversal, followed by the mesh
    // nodes; the ID check below catches any drift in that order.
    smgr->getSceneNodesFromType(ESNT_CUBOID, cuboids, smgr->getRootSceneNode());
    ASSERT_GT(cuboids.size(), 20u);
    ASSERT_GE(entries.size(), cuboids.size());
    size_t applied = 0;
    for (u32 i = 0; i < cuboids.size(); ++i) {
        auto* c = static_cast<CuboidSceneNode*>(cuboids[i]);
        ASSERT_EQ(entries[i].nodeId, c->getID()) << "entry " << i;
        // Regenerates the cuboid's mesh from the node's own parameters, so stored buffer and
        // vertex counts can be compared with what the game would build; the mesh is dropped
        // afterwards.
        scene::IAnimatedMesh* mesh =
            generateCuboidMesh(c->getSize(), c->getSubdivisionValue(), c->getSubdivIsCount(),
                               &c->getMaterial(0), c->faceMask());
        scene::IMesh* frame = mesh->getMesh(0);
        ASSERT_EQ(entries[i].buffers.size(), frame->getMeshBufferCount());
        for (u32 b = 0; b < frame->getMeshBufferCount(); ++b)
            EXPECT_EQ(entries[i].buffers[b].size(), frame->getMeshBuffer(b)->getVertexCount())
                << "cuboid " << i << " buffer " << b;
        mesh->drop();
        ++applied;
    }
    core::array<scene::ISceneNode*> meshes;
    smgr->getSceneNodesFromType(scene::ESNT_MESH, meshes, smgr->getRootSceneNode());
    const size_t n = cuboids.size();
    // The mesh entries start after the n cuboid entries; entries.size() - n cannot wrap because of
    // the earlier check that there are at least as many entries as cuboids.
    for (size_t k = 0; k < meshes.size() && k < entries.size() - n; ++k) {
        auto* node = static_cast<scene::IMeshSceneNode*>(meshes[k]);
        ASSERT_EQ(entries[n + k].nodeId, node->getID()) << "mesh entry " << k;
        ASSERT_NE(node->getMesh(), nullptr);
        ASSERT_EQ(entries[n + k].buffers.size(), node->getMesh()->getMeshBufferCount());
        for (u32 b = 0; b < node->getMesh()->getMeshBufferCount(); ++b)
            EXPECT_EQ(entries[n + k].buffers[b].size(),
                      node->getMesh()->getMeshBuffer(b)->getVertexCount());
        ++applied;
    }
    // Entries beyond both node lists are never counted, so any unpaired entry leaves applied
    // smaller than the entry count.
    EXPECT_EQ(applied, entries.size()) << "every entry pairs with a node";
    // Occlusion darkens somewhere and leaves open surfaces bright.
    uint8_t darkest = 255, brightest = 0;
    // Only the red channel is scanned; the darkest value must fall below 140 and the brightest
    // rise above 230.
    for (const auto& e : entries)
        for (const auto& buffer : e.buffers)
            for (const VertexRgb& c : buffer) {
                darkest = std::min(darkest, c.r);
                brightest = std::max(brightest, c.r);
            }
    EXPECT_LT(darkest, 140);
    EXPECT_GT(brightest, 230);
}
