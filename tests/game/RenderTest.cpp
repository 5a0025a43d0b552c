// The play scene on OpenGL under Xvfb: the stencil shadow volumes exist only on a driver with
// a stencil buffer, and they must show with the play camera's far plane of 25.
#include "tests/game/GameFixture.h"
#include "tests/game/SceneQueries.h"

#include "game/RagdollVisuals.h"
#include "game/SceneLoading.h"
#include "game/ShadowDepthClamp.h"
#include "scene/CuboidSceneNode.h"
#include "ui/BackBuffer.h"
#include "common/StartupConfig.h"

#include <cstdlib>
#include <string>

using namespace irr;

namespace {
class RenderTest : public GameFixture {
protected:
    RenderTest()
    {
        driverType = video::EDT_OPENGL;
        // The steam moves from frame to frame; frames are compared here.
        gStartupConfig.disable_steam_particles = true;
    }
    ~RenderTest() override { gStartupConfig.disable_steam_particles = false; }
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
        endShadowDepthClamp(driver);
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
    struct Case { const char* name; bool shadow; };
    const Case cases[] = {{"kiuas", true}, {"kaide", true}, {"laude", true}, {"Kaide", false},
                          {"KIUAS", false}, {"laude ", false}, {"kaide2", false}, {"kivi", false}};
    for (const Case& c : cases) {
        auto* cuboid = new CuboidSceneNode(smgr->getRootSceneNode(), smgr);
        cuboid->setName(c.name);
        cuboid->setID(9000);
        cuboid->drop();
        convertCuboids(*state, nullptr);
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
    captureScene()->drop();  // first frame: shadow volumes built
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
