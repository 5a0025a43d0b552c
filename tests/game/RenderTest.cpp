// The play scene on OpenGL under Xvfb: the stencil shadow volumes exist only on a driver with
// a stencil buffer, and they must show with the play camera's far plane of 25.
#include "support/GameFixture.h"
#include "support/SceneQueries.h"

#include "game/RagdollVisuals.h"
#include "game/SceneLoading.h"
#include "game/ShadowDepthClamp.h"
#include "scene/CuboidSceneNode.h"
#include "ui/BackBuffer.h"
#include "app/StartupConfig.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace irr;

namespace {
class RenderTest : public GameFixture {
protected:
    RenderTest()
    {
        driverType = video::EDT_OPENGL;
        // The steam moves from frame to frame; frames are compared here.
        config.disable_steam_particles = true;
    }
    void SetUp() override
    {
        GameFixture::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(device->getVideoDriver()->queryFeature(video::EVDF_STENCIL_BUFFER));
        }
    }

    // One frame of the 3D scene as the play state draws it, read back before it is shown.
    video::IImage* captureScene()
    {
        video::IVideoDriver* driver = device->getVideoDriver();
        device->run();
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        smgr->drawAll();
        endShadowDepthClamp(smgr);
        video::IImage* image = captureBackBuffer(driver);
        driver->endScene();
        return image;
    }
    void setShadowVolumesVisible(bool visible)
    {
        core::array<scene::ISceneNode*> volumes;
        smgr->getSceneNodesFromType(scene::ESNT_SHADOW_VOLUME, volumes);
        for (u32 i = 0; i < volumes.size(); ++i)
            volumes[i]->setVisible(visible);
    }
    // The ground as the engine's own mesh nodes would draw it: same meshes and places, drawn
    // in the solid pass with the room (untextured, so ahead of it). The real ground is hidden
    // meanwhile; the copies go away again with removeCopies.
    void drawGroundInTheSolidPass()
    {
        core::array<scene::ISceneNode*> tiles;
        smgr->getSceneNodesFromType(scene::ESNT_MESH, tiles, state->ground);
        ASSERT_EQ(tiles.size(), 33u);
        state->ground->updateAbsolutePosition();
        for (u32 i = 0; i < tiles.size(); ++i) {
            tiles[i]->updateAbsolutePosition();
            copies.push_back(
                smgr->addMeshSceneNode(static_cast<scene::IMeshSceneNode*>(tiles[i])->getMesh(),
                                       nullptr, -1, tiles[i]->getAbsolutePosition()));
        }
        state->ground->setVisible(false);
    }
    void removeCopies()
    {
        for (scene::ISceneNode* copy : copies)
            copy->remove();
        copies.clear();
        state->ground->setVisible(true);
    }
    void saveFrame(video::IImage* image, const std::string& name)
    {
        if (const char* dir = std::getenv("TUMBLOR_TEST_FRAMES"))
            device->getVideoDriver()->writeImageToFile(image,
                                                       (std::string(dir) + "/" + name).c_str());
    }
    std::vector<scene::ISceneNode*> copies;

    static u32 differingPixels(video::IImage* a, video::IImage* b)
    {
        u32 count = 0;
        const core::dimension2du size = a->getDimension();
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x) {
                const video::SColor p = a->getPixel(x, y), q = b->getPixel(x, y);
                const int d = std::abs(int(p.getRed()) - int(q.getRed())) +
                    std::abs(int(p.getGreen()) - int(q.getGreen())) +
                    std::abs(int(p.getBlue()) - int(q.getBlue()));
                count += d > 12;
            }
        return count;
    }
    // Puts the camera at a view and lets the shadow volumes rebuild for it; with roomHidden, every
    // room mesh but the shadow casters is hidden first (returned, for the caller to show again).
    std::vector<scene::ISceneNode*> showView(scene::ICameraSceneNode* camera, bool roomHidden,
                                             const core::vector3df& position,
                                             const core::vector3df& target)
    {
        std::vector<scene::ISceneNode*> hidden;
        if (roomHidden)
            for (scene::ISceneNode* node : roomMeshNodes(smgr))
                if (!castsRoomShadow(node->getName())) {
                    node->setVisible(false);
                    hidden.push_back(node);
                }
        camera->setPosition(position);
        camera->setTarget(target);
        captureScene()->drop();
        return hidden;
    }
};
} // namespace

TEST_F(RenderTest, StoveRailingAndBenchesCastShadowsAndNothingElseInTheRoom)
{
    ASSERT_TRUE(loaded);
    int shadowed = 0;
    for (scene::ISceneNode* node : roomMeshNodes(smgr)) {
        const core::stringc name = node->getName();
        const bool expected = name == "kiuas" || name == "kaide" || name == "laude";
        EXPECT_EQ(hasShadowVolume(node), expected) << name.c_str();
        if (expected) {
            ++shadowed;
            EXPECT_EQ(node->getAutomaticCulling(), scene::EAC_OFF);
        }
    }
    EXPECT_GE(shadowed, 3);
}

TEST_F(RenderTest, ShadowNamesAreMatchedExactly)
{
    ASSERT_TRUE(loaded);
    struct Case {
        const char* name;
        bool shadow;
    };
    const Case cases[] = {{"kiuas", true},  {"kaide", true},   {"laude", true},   {"Kaide", false},
                          {"KIUAS", false}, {"laude ", false}, {"kaide2", false}, {"kivi", false}};
    for (const Case& c : cases) {
        auto* cuboid = new CuboidSceneNode(smgr->getRootSceneNode(), smgr);
        cuboid->setName(c.name);
        cuboid->setID(9000);
        cuboid->drop();
        convertCuboids(smgr, nullptr);
        scene::ISceneNode* node = smgr->getSceneNodeFromId(9000);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(hasShadowVolume(node), c.shadow) << c.name;
        node->remove();
    }
}

TEST_F(RenderTest, EveryPartCastsAShadow)
{
    ASSERT_TRUE(loaded);
    for (const PartVisual& row : kPartVisuals)
        EXPECT_TRUE(hasShadowVolume(part(row.part)->sceneNode)) << row.part;
}

TEST_F(RenderTest, ShadowsShowWithThePlayCamerasFarPlane)
{
    ASSERT_TRUE(loaded);
    ASSERT_FLOAT_EQ(smgr->getActiveCamera()->getFarValue(), 25.0f);
    state->enter(0);
    captureScene()->drop(); // first frame: shadow volumes built
    video::IImage* shadowed = captureScene();
    ASSERT_NE(shadowed, nullptr);
    setShadowVolumesVisible(false);
    video::IImage* plain = captureScene();
    setShadowVolumesVisible(true);

    // Without the depth-clamp hook the far caps are clipped and the shadows vanish.
    smgr->getSceneNodeFromName("shadow_depth_clamp")->setVisible(false);
    video::IImage* unclamped = captureScene();
    smgr->getSceneNodeFromName("shadow_depth_clamp")->setVisible(true);

    if (const char* dir = std::getenv("TUMBLOR_TEST_FRAMES")) {
        video::IVideoDriver* driver = device->getVideoDriver();
        driver->writeImageToFile(shadowed, (std::string(dir) + "/shadowed.png").c_str());
        driver->writeImageToFile(plain, (std::string(dir) + "/plain.png").c_str());
        driver->writeImageToFile(unclamped, (std::string(dir) + "/unclamped.png").c_str());
    }
    const u32 screen = 1280 * 720;
    const u32 shadowPixels = differingPixels(shadowed, plain);
    EXPECT_GT(shadowPixels, screen / 400) << "shadows cover a visible part of the frame";
    EXPECT_LT(shadowPixels, screen / 2);
    EXPECT_LT(differingPixels(unclamped, plain), shadowPixels / 4);
    shadowed->drop();
    plain->drop();
    unclamped->drop();
}

// The ground draws after the room so that the depth test rejects it under the floor; the frame
// must be the one the engine's own solid pass gave, in the room and where the room does not
// cover the ground (the figure's and the stove's shadows on it, the horizon at the far plane).
TEST_F(RenderTest, GroundDrawnAfterTheRoomGivesTheFrameOfTheSolidPass)
{
    ASSERT_TRUE(loaded);
    state->enter(0);
    runUpdates(30);
    scene::ICameraSceneNode* camera = smgr->getActiveCamera();
    const core::vector3df playPosition = camera->getPosition(), playTarget = camera->getTarget();
    struct View {
        const char* name;
        bool roomHidden; // all but the shadow casters: the ground shows around the figure
        core::vector3df position, target;
    };
    const View views[] = {
        {"play", false, playPosition, playTarget},
        {"play_open", true, playPosition, playTarget},
        {"outside", true, {6, 3, -12}, {0, 0.5f, 0}}, // the ground runs out at the far plane
    };
    const u32 screen = 1280 * 720;
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        const std::vector<scene::ISceneNode*> hidden =
            showView(camera, view.roomHidden, view.position, view.target);

        video::IImage* after = captureScene();
        drawGroundInTheSolidPass();
        video::IImage* solidPass = captureScene();
        removeCopies();
        state->ground->setVisible(false);
        video::IImage* noGround = captureScene();
        state->ground->setVisible(true);
        setShadowVolumesVisible(false);
        video::IImage* noShadows = captureScene();
        setShadowVolumesVisible(true);
        ASSERT_NE(after, nullptr);

        saveFrame(after, std::string("ground_") + view.name + ".png");
        saveFrame(solidPass, std::string("ground_") + view.name + "_solid.png");
        EXPECT_LE(differingPixels(after, solidPass), screen / 10000);
        if (view.roomHidden) {
            EXPECT_GT(differingPixels(after, noGround), screen / 10) << "the ground shows";
            EXPECT_GT(differingPixels(after, noShadows), screen / 1000) << "shadows fall on it";
        } else {
            EXPECT_EQ(differingPixels(after, noGround), 0u) << "the room covers the ground";
        }
        for (video::IImage* image : {after, solidPass, noGround, noShadows})
            image->drop();
        for (scene::ISceneNode* node : hidden)
            node->setVisible(true);
    }
    camera->setPosition(playPosition);
    camera->setTarget(playTarget);
}

// Direct3D has no depth clamp: there the whole frame takes the camera's projection with the far
// plane at infinity, and a clip plane stands in for the far plane. The same method on OpenGL
// must give the depth clamp's frame: the same shadows in the play view and beside the stove, and
// the same horizon where the ground runs out at the far plane outside.
TEST_F(RenderTest, InfiniteFarPlaneDrawsTheFrameOfTheDepthClamp)
{
    ASSERT_TRUE(loaded);
    ASSERT_EQ(shadowFarCapsFor(smgr), ShadowFarCaps::DepthClamp);
    state->enter(0);
    runUpdates(30);
    scene::ICameraSceneNode* camera = smgr->getActiveCamera();
    struct View {
        const char* name;
        bool roomHidden; // all but the shadow casters: the ground runs out at the far plane
        core::vector3df position, target;
    };
    const View views[] = {
        {"play", false, camera->getPosition(), camera->getTarget()},
        {"outside", true, {6, 3, -12}, {0, 0.5f, 0}},
        {"beside_the_stove", false, {1.6f, 1.4f, 1.6f}, {0.2f, 0.2f, 0.2f}},
    };
    const u32 screen = 1280 * 720;
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        const std::vector<scene::ISceneNode*> hidden =
            showView(camera, view.roomHidden, view.position, view.target);
        video::IImage* clamped = captureScene();
        forceShadowFarCaps(smgr, ShadowFarCaps::InfiniteFarPlane);
        video::IImage* infinite = captureScene();
        forceShadowFarCaps(smgr, ShadowFarCaps::None);
        video::IImage* none = captureScene();
        forceShadowFarCaps(smgr, ShadowFarCaps::Automatic);
        EXPECT_FALSE(shadowDepthClampActive(smgr));
        saveFrame(clamped, std::string("farcaps_") + view.name + "_clamp.png");
        saveFrame(infinite, std::string("farcaps_") + view.name + "_infinite.png");
        const u32 shadowPixels = differingPixels(clamped, none);
        EXPECT_GT(shadowPixels, screen / 1000) << "shadows show";
        // Depth values differ a little between the two projections: at most a few edge pixels.
        EXPECT_LE(differingPixels(clamped, infinite), screen / 5000);
        for (video::IImage* image : {clamped, infinite, none})
            image->drop();
        for (scene::ISceneNode* node : hidden)
            node->setVisible(true);
    }
}
