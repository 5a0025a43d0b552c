// The cuboid scene node: defaults, face strings, attribute exchange, .irr scenes, the factory
// and cloning.
#include "scene/CuboidSceneNode.h"

#include "support/NullDeviceTest.h"

#include <cstdio>
#include <string>

using namespace irr;

// Each test gets a null device plus the cuboid factory. The manager keeps its own reference to the
// factory, so dropping the creation reference leaves the fixture's pointer usable for the whole
// test.
class CuboidNode : public NullDeviceTest {
protected:
    void SetUp() override
    {
        // Stops here if the base set-up failed, since smgr would then be unusable.
        ASSERT_NO_FATAL_FAILURE(NullDeviceTest::SetUp());
        factory = new CuboidSceneNodeFactory(smgr);
        smgr->registerSceneNodeFactory(factory);
        factory->drop();
    }

    // Each call creates a new empty container, which the caller drops.
    io::IAttributes* attributes() { return device->getFileSystem()->createEmptyAttributes(driver); }

    // A node under the root with settings given through attributes (the only way to set them).
    CuboidSceneNode* addNode(void (*fill)(io::IAttributes*), scene::ISceneNode* parent = nullptr)
    {
        // The node's current values are written out first so that attributes which fill does not
        // set keep their defaults; deserialising a container that lacks them would reset them to
        // empty values, as the missing-attributes test shows.
        auto* node = static_cast<CuboidSceneNode*>(factory->addSceneNode(kCuboidTypeName, parent));
        io::IAttributes* in = attributes();
        node->serializeAttributes(in);
        fill(in);
        node->deserializeAttributes(in);
        in->drop();
        return node;
    }

    std::string tempPath(const char* name) { return ::testing::TempDir() + name; }

    CuboidSceneNodeFactory* factory = nullptr;
};

TEST_F(CuboidNode, FreshNodeHasTheDefaults)
{
    // Created from the type code with no parent given, so it lands under the root.
    auto* node = static_cast<CuboidSceneNode*>(factory->addSceneNode(ESNT_CUBOID));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), smgr->getRootSceneNode());
    EXPECT_EQ(node->getReferenceCount(), 1); // held by its parent only
    EXPECT_EQ(node->getSize(), core::vector3df(1, 1, 1));
    EXPECT_EQ(node->getSubdivisionValue(), 0.5f);
    EXPECT_FALSE(node->getSubdivIsCount());
    // Characters map left to right to bits 0 to 5, so "111011" is 1 + 2 + 4 + 16 + 32 = 55.
    EXPECT_STREQ(node->getFaceSubDivEnabled().c_str(), "111011");
    EXPECT_EQ(node->faceMask(), 55u);
    EXPECT_EQ(node->getVertexColors(), video::SColor(0xFFFFFFFF));
    EXPECT_FALSE(node->getDynamicSimulation());
    EXPECT_STREQ(node->getPhysicsMaterialName().c_str(), "default");
    EXPECT_EQ(node->getID(), -1);
    EXPECT_EQ(node->getScale(), core::vector3df(1, 1, 1));
    ASSERT_NE(node->getMesh(), nullptr);
    // Bit 3 is clear in the default mask, so this face stays a single quad while guide 0.5 splits
    // the others 2 x 2.
    EXPECT_EQ(node->getMesh()->getMesh(0)->getMeshBuffer(5)->getVertexCount(), 4u); // bottom
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(node->getType(), static_cast<scene::ESCENE_NODE_TYPE>(0x44425543));
    EXPECT_EQ(node->getMaterialCount(), 1u);
    // Every index returns the same material, so the six faces share one.
    EXPECT_EQ(&node->getMaterial(5), &node->getMaterial(0));
}

// Missing characters read as '1' and extra ones are cut off; '.' and '0' read as '0' and any other
// character as '1'. So "1.0" becomes "100111", bits 0, 3, 4 and 5 = 57.
TEST_F(CuboidNode, FaceStringsGiveMasksAndNormaliseToSixCharacters)
{
    struct Case {
        const char* text;
        u32 mask;
        const char* normalised;
    } cases[] = {
        {"1.0", 57, "100111"},      {"", 63, "111111"},         {"111011", 55, "111011"},
        {"000000111", 0, "000000"}, {"x.y0zz", 0x35, "101011"}, {"......", 0, "000000"},
    };
    for (const Case& c : cases) {
        // addNode takes a plain function pointer, which only a lambda without captures converts
        // to, so the case's value is passed through a static.
        static const char* text;
        text = c.text;
        CuboidSceneNode* node =
            addNode([](io::IAttributes* a) { a->setAttribute("FaceSubDivEnabled", text); });
        EXPECT_EQ(node->faceMask(), c.mask) << c.text;
        EXPECT_STREQ(node->getFaceSubDivEnabled().c_str(), c.normalised) << c.text;
    }
}

TEST_F(CuboidNode, VertexAlphaAlwaysDecidesTheAlpha)
{
    struct Case {
        s32 alpha;
        u32 expected;
    } cases[] = {{128, 128}, {300, 255}, {-1, 255}, {0, 0}, {255, 255}};
    // VertexAlpha replaces the colour's alpha: values in 0..255 are kept, while values outside
    // that range, 300 and -1 alike, give 255.
    for (const Case& c : cases) {
        static s32 alpha;
        // Same static hand-off as in the face-string test.
        alpha = c.alpha;
        CuboidSceneNode* node = addNode([](io::IAttributes* a) {
            a->setAttribute("VertexColors", video::SColor(255, 10, 20, 30));
            a->setAttribute("VertexAlpha", alpha);
        });
        EXPECT_EQ(node->getVertexColors(), video::SColor(c.expected, 10, 20, 30)) << c.alpha;
        // The mesh carries the colour with that alpha.
        const auto* v = static_cast<video::S3DVertex*>(
            node->getMesh()->getMesh(0)->getMeshBuffer(2)->getVertices());
        // The mesh is regenerated with the combined colour, checked on a vertex of buffer 2.
        EXPECT_EQ(v[0].Color, video::SColor(c.expected, 10, 20, 30));
    }
}

// Every setting differs from its default, so a value lost in transfer makes expectNonDefaults
// fail.
void fillNonDefaults(io::IAttributes* a)
{
    a->setAttribute("Name", "bench");
    a->setAttribute("Id", 42);
    a->setAttribute("Position", core::vector3df(1, 2, 3));
    a->setAttribute("Size", core::vector3df(2, 0.5f, 3));
    a->setAttribute("SubdivisionValue", 3.4f);
    a->setAttribute("SubdivIsCountAndNotSizeGuide", true);
    a->setAttribute("FaceSubDivEnabled", "1.0");
    a->setAttribute("VertexColors", video::SColor(255, 200, 100, 50));
    // This overrides the 255 alpha of the colour set just above.
    a->setAttribute("VertexAlpha", 77);
    a->setAttribute("DynamicSimulation", true);
    a->setAttribute("PhysicsMaterialName", "wood");
}

void expectNonDefaults(const CuboidSceneNode* node)
{
    EXPECT_STREQ(node->getName(), "bench");
    EXPECT_EQ(node->getID(), 42);
    EXPECT_EQ(node->getPosition(), core::vector3df(1, 2, 3));
    EXPECT_EQ(node->getSize(), core::vector3df(2, 0.5f, 3));
    EXPECT_EQ(node->getSubdivisionValue(), 3.4f);
    EXPECT_TRUE(node->getSubdivIsCount());
    EXPECT_STREQ(node->getFaceSubDivEnabled().c_str(), "100111");
    // The alpha comes from VertexAlpha, not from the colour's 255.
    EXPECT_EQ(node->getVertexColors(), video::SColor(77, 200, 100, 50));
    EXPECT_TRUE(node->getDynamicSimulation());
    EXPECT_STREQ(node->getPhysicsMaterialName().c_str(), "wood");
    // Count 3.4 -> 3 tiles per edge on the subdivided faces; -X (bit 1) stays one quad.
    scene::IMesh* mesh = node->getMesh()->getMesh(0);
    // Count 3.4 rounds to 3 tiles per edge, so 4 x 4 = 16 vertices.
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 16u);
    EXPECT_EQ(mesh->getMeshBuffer(2)->getVertexCount(), 4u);
    // Half the size each way around the local origin; the position does not enter the box.
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(-1, -0.25f, -1.5f, 1, 0.25f, 1.5f));
}

TEST_F(CuboidNode, AttributesRoundTripIntoAFreshNode)
{
    CuboidSceneNode* source = addNode(fillNonDefaults);
    expectNonDefaults(source);

    io::IAttributes* out = attributes();
    source->serializeAttributes(out);
    // The eight own attributes follow the base ones, in this order.
    const char* names[] = {"Size",
                           "SubdivisionValue",
                           "SubdivIsCountAndNotSizeGuide",
                           "FaceSubDivEnabled",
                           "VertexColors",
                           "VertexAlpha",
                           "DynamicSimulation",
                           "PhysicsMaterialName"};
    // The node's own attributes are the last eight written, after the base node's.
    const u32 first = out->getAttributeCount() - 8;
    for (u32 i = 0; i < 8; ++i)
        EXPECT_STREQ(out->getAttributeName(first + i), names[i]);
    // VertexAlpha is written as an integer of its own, apart from the colour.
    EXPECT_EQ(out->getAttributeAsInt("VertexAlpha"), 77);

    auto* fresh = static_cast<CuboidSceneNode*>(factory->addSceneNode(ESNT_CUBOID));
    // This node did not go through addNode, so every value comes from the container alone.
    fresh->deserializeAttributes(out);
    out->drop();
    expectNonDefaults(fresh);
}

TEST_F(CuboidNode, MissingAttributesTakeTheContainersEmptyValues)
{
    auto* node = static_cast<CuboidSceneNode*>(factory->addSceneNode(ESNT_CUBOID));
    io::IAttributes* empty = attributes();
    // Deserialising without serialising first makes every lookup miss and take the container's
    // empty value: zero vectors, an empty face string (read as all '1's) and a zero alpha.
    node->deserializeAttributes(empty);
    empty->drop();
    // Size 0 and size guide 0 (no meaningful tiling): six faces of one quad each, nothing hangs.
    EXPECT_EQ(node->getSize(), core::vector3df(0, 0, 0));
    EXPECT_STREQ(node->getFaceSubDivEnabled().c_str(), "111111");
    EXPECT_EQ(node->getVertexColors().getAlpha(), 0u);
    ASSERT_NE(node->getMesh(), nullptr);
    EXPECT_EQ(node->getMesh()->getMesh(0)->getMeshBuffer(0)->getVertexCount(), 4u);
}

TEST_F(CuboidNode, IrrSceneWrittenAndLoadedThroughTheFactory)
{
    CuboidSceneNode* outer = addNode(fillNonDefaults);
    CuboidSceneNode* inner = addNode(
        [](io::IAttributes* a) {
            a->setAttribute("Name", "inner");
            a->setAttribute("Id", 7);
            a->setAttribute("Size", core::vector3df(0.25f, 0.5f, 0.75f));
        },
        outer);
    ASSERT_EQ(inner->getParent(), outer);
    // Changed after creation, so the saved scene must carry the material as well as the
    // attributes.
    outer->getMaterial(0).DiffuseColor = video::SColor(255, 1, 2, 3);

    const std::string path = tempPath("cuboid_scene.irr");
    ASSERT_TRUE(smgr->saveScene(path.c_str()));
    // Clearing removes the nodes but keeps the registered factory, which loadScene needs to
    // recreate qzCuboid nodes.
    smgr->clear();
    ASSERT_TRUE(smgr->loadScene(path.c_str()));
    // The file is only needed for the load.
    std::remove(path.c_str());

    core::array<scene::ISceneNode*> nodes;
    smgr->getSceneNodesFromType(ESNT_CUBOID, nodes, smgr->getRootSceneNode());
    ASSERT_EQ(nodes.size(), 2u);
    auto* loadedOuter = static_cast<CuboidSceneNode*>(nodes[0]);
    auto* loadedInner = static_cast<CuboidSceneNode*>(nodes[1]);
    expectNonDefaults(loadedOuter);
    EXPECT_EQ(loadedOuter->getMaterial(0).DiffuseColor, video::SColor(255, 1, 2, 3));
    EXPECT_EQ(loadedInner->getParent(), loadedOuter); // nesting survives; parents come first
    EXPECT_STREQ(loadedInner->getName(), "inner");
    EXPECT_EQ(loadedInner->getSize(), core::vector3df(0.25f, 0.5f, 0.75f));
    EXPECT_TRUE(loadedInner->isVisible());
    EXPECT_EQ(loadedInner->getScale(), core::vector3df(1, 1, 1));

    // The list holds parents before children, so converting it back to front handles every
    // child before its parent is removed (removing a parent takes its children along).
    int converted = 0;
    for (s32 i = static_cast<s32>(nodes.size()) - 1; i >= 0; --i) {
        ASSERT_EQ(nodes[i]->getType(), ESNT_CUBOID);
        // Each replacement takes the removed node's id but has the root as parent, so removing the
        // outer node afterwards does not take the inner one's replacement along.
        smgr->addEmptySceneNode(nullptr, nodes[i]->getID());
        nodes[i]->remove();
        ++converted;
    }
    EXPECT_EQ(converted, 2);
    // Both ids survive on the empty replacements.
    EXPECT_NE(smgr->getSceneNodeFromId(7), nullptr);
    EXPECT_NE(smgr->getSceneNodeFromId(42), nullptr);
}

TEST_F(CuboidNode, FactoryMatchesTheTypeNameExactly)
{
    // Matching is exact and case-sensitive: only the precise type name creates a node.
    EXPECT_NE(factory->addSceneNode("qzCuboid"), nullptr);
    EXPECT_EQ(factory->addSceneNode("QZCUBOID"), nullptr);
    EXPECT_EQ(factory->addSceneNode("qzCuboidX"), nullptr);
    EXPECT_EQ(factory->addSceneNode("qzCuboi"), nullptr);
    // A null name returns null instead of matching.
    EXPECT_EQ(factory->addSceneNode(static_cast<const c8*>(nullptr)), nullptr);
    // A built-in type code is refused.
    EXPECT_EQ(factory->addSceneNode(scene::ESNT_CUBE), nullptr);

    EXPECT_EQ(factory->getCreatableSceneNodeTypeCount(), 1u);
    EXPECT_EQ(factory->getCreateableSceneNodeType(0), ESNT_CUBOID);
    // Out-of-range indices give ESNT_UNKNOWN and a null name.
    EXPECT_EQ(factory->getCreateableSceneNodeType(1), scene::ESNT_UNKNOWN);
    EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(0u), "qzCuboid");
    EXPECT_EQ(factory->getCreateableSceneNodeTypeName(1u), nullptr);
    EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(ESNT_CUBOID), "qzCuboid");
    // Name lookup by type code answers only for the cuboid type.
    EXPECT_EQ(factory->getCreateableSceneNodeTypeName(scene::ESNT_MESH), nullptr);
    // Through the scene manager, as the scene loader asks for it.
    EXPECT_NE(smgr->addSceneNode("qzCuboid"), nullptr);
}

TEST_F(CuboidNode, CloneSharesTheMeshAndIsOwnedByTheParent)
{
    CuboidSceneNode* source = addNode(fillNonDefaults);
    // A nested cuboid, to check that clone copies children.
    addNode([](io::IAttributes* a) { a->setAttribute("Name", "child"); }, source);
    scene::IAnimatedMesh* mesh = source->getMesh();
    // Read before cloning; the clone adds exactly one reference.
    const s32 meshRefs = mesh->getReferenceCount();

    // No parent argument, so the copy goes under the source's parent, here the root.
    auto* copy = static_cast<CuboidSceneNode*>(source->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->getParent(), smgr->getRootSceneNode());
    // After attaching, the clone gives up its creation reference and keeps only the parent's.
    EXPECT_EQ(copy->getReferenceCount(), 1); // the parent's
    EXPECT_EQ(copy->getMesh(), mesh);        // shared, not regenerated
    EXPECT_EQ(mesh->getReferenceCount(), meshRefs + 1);
    EXPECT_EQ(copy->getBoundingBox(), source->getBoundingBox());
    expectNonDefaults(copy);
    // The nested cuboid comes along as a cuboid.
    ASSERT_EQ(copy->getChildren().size(), 1u);
    scene::ISceneNode* child = *copy->getChildren().begin();
    EXPECT_EQ(child->getType(), ESNT_CUBOID);
    EXPECT_STREQ(child->getName(), "child");

    // Into another parent.
    scene::ISceneNode* holder = smgr->addEmptySceneNode();
    // With an explicit parent the same rule holds: the holder keeps the only reference.
    scene::ISceneNode* second = source->clone(holder);
    EXPECT_EQ(second->getParent(), holder);
    EXPECT_EQ(second->getReferenceCount(), 1);
}

TEST_F(CuboidNode, CloneOfAParentlessNodeBelongsToTheCaller)
{
    // Built without a parent, so the test holds the only reference and must drop it.
    CuboidSceneNode* loose = new CuboidSceneNode(nullptr, smgr);
    scene::IAnimatedMesh* mesh = loose->getMesh();
    mesh->grab(); // watch the shared mesh outlive both nodes' references
    const s32 meshRefs = mesh->getReferenceCount();

    scene::ISceneNode* copy = loose->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), nullptr);
    // Nothing else holds a parentless copy, so the creation reference stays with the caller.
    EXPECT_EQ(copy->getReferenceCount(), 1); // the caller's reference, still alive
    EXPECT_EQ(mesh->getReferenceCount(), meshRefs + 1);
    copy->drop();
    EXPECT_EQ(mesh->getReferenceCount(), meshRefs);
    loose->drop();
    // With both nodes gone, only the test's own grab remains.
    EXPECT_EQ(mesh->getReferenceCount(), 1);
    // Releases the last reference.
    mesh->drop();
}

TEST_F(CuboidNode, RendersThroughTheNullDriverAndRegistersWhenVisible)
{
    CuboidSceneNode* node = addNode(fillNonDefaults);
    node->setDebugDataVisible(scene::EDS_FULL);
    smgr->addCameraSceneNode(nullptr, {0, 0, -10}, {0, 0, 0});
    driver->beginScene(true, true, video::SColor(0));
    smgr->drawAll();
    driver->endScene();
    // Triangles of all six faces went to the driver (twice with the debug overlay).
    const u32 triangles = (4 * 18 + 2 * 2) * 2; // four 3x3 faces, two single quads
    // Count 3.4 gives 3 x 3 tiles, 18 triangles, on each of the four faces marked '1' in "100111",
    // and the two '0' faces give 2 each: 72 + 4 = 76, doubled by the debug overlay to 152.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(), triangles);
    node->setVisible(false);
    driver->beginScene(true, true, video::SColor(0));
    smgr->drawAll();
    driver->endScene();
    // A hidden node is not registered for rendering, so nothing is drawn.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(), 0u);
}
