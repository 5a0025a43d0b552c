// The floor: 33 nodes, their ids, places, colours and normals.
#include "scene/Ground.h"

#include "support/NullDeviceTest.h"

#include <map>

using namespace irr;

// Test fixture: smgr and the rest of the device come from NullDeviceTest, and build() is the only
// way these tests make a ground.
class Ground : public NullDeviceTest {
protected:
    // Passes a material with fog switched on so the first test can see that it reaches the centre
    // tile's mesh buffer; the colour defaults to the grey that the vertex test checks.
    scene::IMeshSceneNode* build(video::SColor color = video::SColor(0xFF999999))
    {
        video::SMaterial material;
        material.FogEnable = true;
        return createGround(smgr, &material, color);
    }
};

TEST_F(Ground, CentreUnderTheRootWithThirtyTwoRingTiles)
{
    scene::IMeshSceneNode* centre = build();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->getParent(), smgr->getRootSceneNode());
    EXPECT_EQ(centre->getPosition(), core::vector3df(0, 0, 0));
    EXPECT_EQ(centre->getID(), 0x444E4700);
    // 32 children are four rings of eight tiles each.
    EXPECT_EQ(centre->getChildren().size(), 32u);
    // The centre mesh is a 61 by 61 grid of vertices, 3721 in all.
    EXPECT_EQ(centre->getMesh()->getMeshBuffer(0)->getVertexCount(), 61u * 61u);
    EXPECT_TRUE(centre->getMesh()->getMeshBuffer(0)->getMaterial().FogEnable);

    std::map<s32, scene::ISceneNode*> byId;
    for (scene::ISceneNode* child : centre->getChildren())
        byId[child->getID()] = child;
    // A size of 32 also proves that no two children share an id, since equal ids would land in one
    // map entry.
    ASSERT_EQ(byId.size(), 32u);
    // Running numbers 8 to 39, none from 1 to 7.
    for (u32 n = 8; n < 40; ++n)
        EXPECT_EQ(byId.count(groundNodeId(n)), 1u) << n;
    for (u32 n = 1; n < 8; ++n)
        EXPECT_EQ(byId.count(groundNodeId(n)), 0u) << n;

    // Ring widths and vertex counts per side.
    const struct {
        u32 first;
        f32 w;
        u32 side;
    } rings[] = {{8, 30, 16}, {16, 90, 11}, {24, 270, 7}, {32, 810, 4}};
    // The eight neighbours in a 3 by 3 grid, read row by row with the middle skipped. Tile first +
    // k sits at slot k times w, so tile 39 (ring 32, k = 7) sits at (810, 0, 810).
    const f32 slot[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& ring : rings) {
        for (u32 k = 0; k < 8; ++k) {
            auto* node = static_cast<scene::IMeshSceneNode*>(byId[groundNodeId(ring.first + k)]);
            EXPECT_EQ(node->getType(), scene::ESNT_MESH);
            EXPECT_TRUE(node->getPosition().equals({slot[k][0] * ring.w, 0, slot[k][1] * ring.w}))
                << ring.first + k;
            EXPECT_EQ(node->getMesh()->getMeshBuffer(0)->getVertexCount(), ring.side * ring.side);
        }
    }
}

TEST_F(Ground, OutermostTileSpansToTheHorizonWithOverlap)
{
    scene::IMeshSceneNode* centre = build();
    scene::ISceneNode* tile = smgr->getSceneNodeFromId(groundNodeId(39), centre);
    ASSERT_NE(tile, nullptr);
    // The parent is updated first because the tile's absolute position is built from it; without
    // these calls the transformed box would use stale transforms.
    centre->updateAbsolutePosition();
    tile->updateAbsolutePosition();
    const core::aabbox3d<f32> box = tile->getTransformedBoundingBox();
    EXPECT_TRUE(box.getCenter().equals({810, 0, 810}, 1e-2f));
    // With its centre at 810, a half width of exactly 405 would give 405 to 1215; bounds just past
    // those ends show that the tile reaches a little beyond and overlaps its neighbour.
    EXPECT_LT(box.MinEdge.X, 405.f);
    EXPECT_GT(box.MinEdge.X, 404.f);
    EXPECT_GT(box.MaxEdge.Z, 1215.f);
    EXPECT_LT(box.MaxEdge.Z, 1216.f);
}

TEST_F(Ground, EveryVertexHasTheColourAndFacesUp)
{
    scene::IMeshSceneNode* centre = build(video::SColor(0xFF999999));
    u32 total = 0;
    core::array<scene::ISceneNode*> nodes;
    smgr->getSceneNodesFromType(scene::ESNT_MESH, nodes, smgr->getRootSceneNode());
    // Searching from the root finds the centre plus its 32 tiles and no other mesh node.
    ASSERT_EQ(nodes.size(), 33u);
    for (u32 n = 0; n < nodes.size(); ++n) {
        scene::IMeshBuffer* b =
            static_cast<scene::IMeshSceneNode*>(nodes[n])->getMesh()->getMeshBuffer(0);
        const video::S3DVertex* v = static_cast<video::S3DVertex*>(b->getVertices());
        for (u32 k = 0; k < b->getVertexCount(); ++k, ++total) {
            ASSERT_EQ(v[k].Color, video::SColor(0xFF999999));
            ASSERT_TRUE(v[k].Normal.equals({0, 1, 0}));
            ASSERT_EQ(v[k].Pos.Y, 0.f);
        }
    }
    // 3721 for the centre plus 8 × (256 + 121 + 49 + 16) = 3536 for the rings gives 7257.
    EXPECT_EQ(total, 7257u);
    (void)centre;
}
