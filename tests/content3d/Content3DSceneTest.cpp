// The sauna scene as the game loads it: named nodes, the spawn point, the stones on the stove
// and within reach of the figure, and the play camera's view of the figure and the stove.
#include "support/SaunaFixture.h"

#include "scene/CuboidSceneNode.h"
#include "tools/content/Content3DScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace irr;

namespace {
// Gathers every cuboid node under the root in traversal order, keeping those whose name matches
// exactly; a null name keeps them all.
std::vector<CuboidSceneNode*> cuboidsNamed(scene::ISceneManager* smgr, const char* name)
{
    core::array<scene::ISceneNode*> all;
    smgr->getSceneNodesFromType(ESNT_CUBOID, all, smgr->getRootSceneNode());
    std::vector<CuboidSceneNode*> out;
    for (u32 i = 0; i < all.size(); ++i)
        if (!name || std::string(all[i]->getName()) == name)
            out.push_back(static_cast<CuboidSceneNode*>(all[i]));
    return out;
}

// Does the segment a-b pass through the cuboid (its oriented box)?
bool segmentHits(CuboidSceneNode* c, core::vector3df a, core::vector3df b)
{
    // Refreshes the absolute transform first, so the inverse below reflects the node's current
    // position and rotation.
    c->updateAbsolutePosition();
    core::matrix4 toLocal;
    // In the cuboid's local frame the box is axis-aligned and centred on the origin, with half
    // extents of half its size.
    c->getAbsoluteTransformation().getInverse(toLocal);
    toLocal.transformVect(a);
    toLocal.transformVect(b);
    const core::vector3df d = b - a, h = c->getSize() * 0.5f;
    // Slab test: t runs from 0 at a to 1 at b, and each axis shrinks [t0, t1] to the stretch lying
    // between that axis's two faces; an empty interval is a miss.
    float t0 = 0, t1 = 1;
    const float o[3] = {a.X, a.Y, a.Z}, dd[3] = {d.X, d.Y, d.Z}, hh[3] = {h.X, h.Y, h.Z};
    for (int k = 0; k < 3; ++k) {
        // A segment parallel to this axis's faces never crosses them, so it hits only if its start
        // already lies between them.
        if (std::fabs(dd[k]) < 1e-9f) {
            if (std::fabs(o[k]) > hh[k])
                return false;
            continue;
        }
        // Example: o = -2, d = 4, hh = 1 gives ta = 0.25 and tb = 0.75, so the interval narrows to
        // [0.25, 0.75].
        float ta = (-hh[k] - o[k]) / dd[k], tb = (hh[k] - o[k]) / dd[k];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Where the game builds the figure: the "spawn" node lowered by half its box height.
core::vector3df spawnPoint(scene::ISceneManager* smgr)
{
    scene::ISceneNode* spawn = smgr->getSceneNodeFromName("spawn");
    const core::aabbox3df& box = spawn->getBoundingBox();
    // Lowering the node's position by half its bounding box height gives the bottom of the spawn
    // box, where the figure's feet go.
    return spawn->getPosition() - core::vector3df(0, (box.MaxEdge.Y - box.MinEdge.Y) * 0.5f, 0);
}

// The absolute position is refreshed before it is read, so it reflects the node's current world
// transform.
core::vector3df worldCentre(CuboidSceneNode* c)
{
    c->updateAbsolutePosition();
    return c->getAbsolutePosition();
}
} // namespace

TEST(SaunaScene, HasEveryNamedNode)
{
    sauna::LoadedScene scene;
    ASSERT_TRUE(scene.ok);
    for (const char* name :
         {"kiuas", "kaide", "laude", "kivi", "haze_PS", "spawn", "camera_pos", "camera_target"})
        EXPECT_NE(scene.smgr()->getSceneNodeFromName(name), nullptr) << name;
    // Exactly one stove, and at least six stones.
    EXPECT_EQ(cuboidsNamed(scene.smgr(), "kiuas").size(), 1u);
    EXPECT_GE(cuboidsNamed(scene.smgr(), "kivi").size(), 6u);
    EXPECT_EQ(scene.smgr()->getSceneNodeFromName("haze_PS")->getType(),
              scene::ESNT_PARTICLE_SYSTEM);
    core::array<scene::ISceneNode*> lights, meshes;
    scene.smgr()->getSceneNodesFromType(scene::ESNT_LIGHT, lights);
    scene.smgr()->getSceneNodesFromType(scene::ESNT_MESH, meshes);
    EXPECT_EQ(lights.size(), 1u) << "one engine light for the lighting step to replace";
    EXPECT_EQ(meshes.size(), 2u) << "bucket and ladle";
    for (u32 i = 0; i < meshes.size(); ++i) {
        EXPECT_NE(static_cast<scene::IMeshSceneNode*>(meshes[i])->getMesh(), nullptr);
        EXPECT_TRUE(meshes[i]->isVisible());
        EXPECT_EQ(meshes[i]->getScale(), core::vector3df(1, 1, 1));
    }
    // Cuboid nodes hang at the top level (the game converts them one by one).
    for (CuboidSceneNode* c : cuboidsNamed(scene.smgr(), nullptr)) {
        EXPECT_EQ(c->getParent(), scene.smgr()->getRootSceneNode()) << c->getName();
        EXPECT_TRUE(c->isVisible());
        EXPECT_EQ(c->getScale(), core::vector3df(1, 1, 1));
        EXPECT_NE(c->getMaterial(0).getTexture(0), nullptr) << c->getName() << " texture loads";
    }
    // Colours survive the engine's attribute reader (vertex colour and material colours).
    const auto& layout = saunaLayout();
    const auto loaded = cuboidsNamed(scene.smgr(), nullptr);
    // Loaded cuboids must match the layout one to one in the same order, with the same IDs, the
    // same vertex colours and a white diffuse colour.
    ASSERT_EQ(loaded.size(), layout.cuboids.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i]->getID(), layout.cuboids[i].id);
        EXPECT_EQ(loaded[i]->getVertexColors().color, layout.cuboids[i].vertexColor)
            << loaded[i]->getName();
        EXPECT_EQ(loaded[i]->getMaterial(0).DiffuseColor.color, 0xFFFFFFFFu)
            << loaded[i]->getName();
    }
}

TEST(SaunaScene, SpawnStandsOnTheFloorInsideTheRoom)
{
    sauna::LoadedScene scene;
    ASSERT_TRUE(scene.ok);
    scene::ISceneNode* spawn = scene.smgr()->getSceneNodeFromName("spawn");
    ASSERT_NE(spawn, nullptr);
    const core::vector3df p = spawn->getPosition();
    const core::aabbox3df& box = spawn->getBoundingBox();
    const float spawnY = p.Y - (box.MaxEdge.Y - box.MinEdge.Y) * 0.5f; // the game's spawn offset
    CuboidSceneNode* floor = nullptr;
    // If several floor nodes carry this name, the last one found is used.
    for (CuboidSceneNode* c : cuboidsNamed(scene.smgr(), "lattia"))
        floor = c;
    ASSERT_NE(floor, nullptr);
    EXPECT_NEAR(spawnY, worldCentre(floor).Y + floor->getSize().Y / 2, 0.002);
    // Nothing but the floor occupies the figure's column (0.7 wide, 1.85 high).
    for (CuboidSceneNode* c : cuboidsNamed(scene.smgr(), nullptr)) {
        if (c == floor)
            continue;
        // A 3×3 grid of vertical lines covers the figure's footprint, 0.7 wide and 0.4 deep,
        // running from 1 cm above the floor to 1.85 m.
        for (float dx : {-0.35f, 0.f, 0.35f})
            for (float dz : {-0.2f, 0.f, 0.2f})
                EXPECT_FALSE(segmentHits(c, {p.X + dx, spawnY + 0.01f, p.Z + dz},
                                         {p.X + dx, spawnY + 1.85f, p.Z + dz}))
                    << c->getName() << " stands in the figure";
    }
}

TEST(SaunaScene, StonesLieOnTheStoveWithinReachOfTheSpawnSide)
{
    sauna::LoadedScene scene;
    ASSERT_TRUE(scene.ok);
    CuboidSceneNode* stove = cuboidsNamed(scene.smgr(), "kiuas").at(0);
    const core::vector3df s = worldCentre(stove), half = stove->getSize() * 0.5f;
    const core::vector3df spawn = spawnPoint(scene.smgr());
    const auto stones = cuboidsNamed(scene.smgr(), "kivi");
    const auto all = cuboidsNamed(scene.smgr(), nullptr);
    for (CuboidSceneNode* k : stones) {
        const core::vector3df c = worldCentre(k);
        // The stone's centre must lie within the stove's footprint and sit less than 0.3 above the
        // stove's top.
        EXPECT_LT(std::fabs(c.X - s.X), half.X) << "stone over the stove";
        EXPECT_LT(std::fabs(c.Z - s.Z), half.Z) << "stone over the stove";
        EXPECT_GT(c.Y, s.Y + half.Y) << "stone above the stove's top";
        EXPECT_LT(c.Y, s.Y + half.Y + 0.3f) << "stone resting on the stove";
        // A straight line from the figure's chest at the spawn point to the stone's top meets
        // nothing but stones.
        const core::vector3df chest(spawn.X, spawn.Y + 1.2f, spawn.Z);
        // The end point sits at 0.45 of the stone's height above its centre, just under its top
        // face, so it lies inside the stone itself.
        const core::vector3df top(c.X, c.Y + k->getSize().Y * 0.45f, c.Z);
        for (CuboidSceneNode* other : all) {
            // Every node named as a stone is skipped, so the line may cross other stones but
            // nothing else.
            if (std::string(other->getName()) != "kivi") {
                EXPECT_FALSE(segmentHits(other, chest, top))
                    << other->getName() << " blocks a stone";
            }
        }
    }
    // The push aims at the stove's centre: it lies on the far side of the stones from the spawn.
    EXPECT_GT(s.X - spawn.X, 0.5f);
}

TEST(SaunaScene, PlayCameraSeesTheFigureAndTheStove)
{
    sauna::LoadedScene scene;
    ASSERT_TRUE(scene.ok);
    const core::vector3df eye = scene.smgr()->getSceneNodeFromName("camera_pos")->getPosition();
    const core::vector3df target =
        scene.smgr()->getSceneNodeFromName("camera_target")->getPosition();
    core::matrix4 view, projection;
    // Left-handed look-at view with Y up, and a projection with a 72° field of view (PI / 2.5), a
    // 16:9 aspect ratio, near plane 0.1 and far plane 25.
    view.buildCameraLookAtMatrixLH(eye, target, core::vector3df(0, 1, 0));
    projection.buildProjectionMatrixPerspectiveFovLH(core::PI / 2.5f, 1280.f / 720.f, 0.1f, 25.f);
    const core::matrix4 viewProjection = projection * view;
    // A point counts as in view when it lies in front of the camera (w > 0), within 95% of the
    // screen edges in x and y, and nearer than the far plane (z/w < 1).
    auto inView = [&](core::vector3df p) {
        f32 clip[4];
        viewProjection.transformVect(clip, p);
        return clip[3] > 0 && std::fabs(clip[0] / clip[3]) < 0.95f &&
            std::fabs(clip[1] / clip[3]) < 0.95f && clip[2] / clip[3] < 1;
    };
    const core::vector3df spawn = spawnPoint(scene.smgr());
    // The corners of the figure's 0.9-wide, 1.85-high outline at the spawn point must all be on
    // screen.
    for (float dx : {-0.45f, 0.45f})
        for (float y : {0.f, 1.85f})
            EXPECT_TRUE(inView(spawn + core::vector3df(dx, y, 0))) << dx << " " << y;
    CuboidSceneNode* stove = cuboidsNamed(scene.smgr(), "kiuas").at(0);
    const core::vector3df s = worldCentre(stove), h = stove->getSize() * 0.5f;
    // The corners of the stove's −Z face must be on screen, with the top corners raised by 0.25 so
    // the stones above the stove are included.
    for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f})
            EXPECT_TRUE(
                inView(s + core::vector3df(sx * h.X, sy * h.Y + (sy > 0 ? 0.25f : 0.f), -h.Z)));
}
