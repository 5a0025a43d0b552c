// Draws a small room of cuboid nodes on the ground with a lighting file (sky dome, fog, lights)
// through OpenGL under Xvfb, saves the frame and checks what shows where.
#include "scene/CuboidSceneNode.h"
#include "scene/Ground.h"
#include "scene/LightingFile.h"
#include "support/BackBuffer.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>

using namespace irr;

namespace {

constexpr u32 kWidth = 640, kHeight = 480;

CuboidSceneNode* addBox(scene::ISceneManager* smgr, io::IAttributes* attrs, const char* name,
                        core::vector3df position, core::vector3df size, video::SColor color)
{
    auto* node = static_cast<CuboidSceneNode*>(smgr->addSceneNode(kCuboidTypeName));
    attrs->clear();
    node->serializeAttributes(attrs);
    attrs->setAttribute("Name", name);
    attrs->setAttribute("Position", position);
    attrs->setAttribute("Size", size);
    attrs->setAttribute("SubdivisionValue", 0.25f);
    attrs->setAttribute("VertexColors", color);
    attrs->setAttribute("VertexAlpha", 255);
    node->deserializeAttributes(attrs);
    node->getMaterial(0).FogEnable = true;
    return node;
}

// A vertical gradient from pale at the horizon to deep blue overhead.
void addSkyTexture(video::IVideoDriver* driver)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(64, 64));
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x)
            image->setPixel(x, y, video::SColor(255, 40 + y * 2, 80 + y * 2, 200 + y / 2));
    driver->addTexture("sky.png", image);
    image->drop();
}

bool redDominant(video::SColor c)
{
    return c.getRed() > 60 + c.getGreen() && c.getRed() > 60 + c.getBlue();
}

// An OpenGL window of the test's size with a stencil buffer (the scene's shadows need one).
IrrlichtDevice* createOpenGLDevice()
{
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_OPENGL;
    params.WindowSize = core::dimension2du(kWidth, kHeight);
    params.Bits = 32;
    params.Stencilbuffer = true;
    params.Vsync = false;
    params.LoggingLevel = ELL_ERROR;
    return createDeviceEx(params);
}

} // namespace

TEST(SceneRender, CuboidsGroundAndLightingFileDrawWithOpenGL)
{
    IrrlichtDevice* device = createOpenGLDevice();
    ASSERT_NE(device, nullptr) << "no OpenGL device (is DISPLAY set?)";
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* smgr = device->getSceneManager();

    auto* factory = new CuboidSceneNodeFactory(smgr);
    smgr->registerSceneNodeFactory(factory);
    factory->drop();

    io::IAttributes* attrs = device->getFileSystem()->createEmptyAttributes(driver);
    addBox(smgr, attrs, "kiuas", {0, 0.5f, 1}, {1, 1, 1}, video::SColor(255, 230, 40, 30));
    addBox(smgr, attrs, "laude", {-1.8f, 0.25f, 0.5f}, {1.2f, 0.5f, 2.5f},
           video::SColor(255, 180, 140, 90));
    addBox(smgr, attrs, "kaide", {1.6f, 0.9f, 0}, {0.2f, 1.8f, 0.2f},
           video::SColor(255, 90, 200, 90));
    attrs->drop();

    video::SMaterial groundMaterial;
    groundMaterial.FogEnable = true;
    createGround(smgr, &groundMaterial, video::SColor(0xFF999999));

    // The lighting as the content tool writes it (scrambled) and the game reads it.
    addSkyTexture(driver);
    LightingSettings written;
    written.skyTexture = "sky.png";
    written.skySpherePercentage = 2.0f;
    written.fogEnabled = true;
    written.fogColor = video::SColor(255, 120, 140, 170);
    written.fogStart = 4;
    written.fogEnd = 22;
    written.ambient = video::SColorf(0.25f, 0.25f, 0.25f, 1);
    LightDesc lamp;
    lamp.name = "lamp";
    lamp.light.Radius = 20;
    lamp.position = core::vector3df(1, 4, -2);
    written.lights.push_back(lamp);
    const std::string datPath = std::string(TUMBLOR_BINARY_DIR) + "/scene_render.dat";
    ASSERT_TRUE(writeLightingFile(datPath, written, true));
    LightingSettings lighting;
    ASSERT_TRUE(readLightingFile(std::fopen(datPath.c_str(), "rb"), lighting));
    smgr->addLightSceneNode(nullptr, {0, 3, 0}); // a scene file's own light, to be replaced
    applyLighting(driver, smgr, lighting);

    scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, {0, 3, -6}, {0, 0.5f, 0});
    camera->setNearValue(0.1f);
    camera->setFarValue(25);

    PixelFrame frame;
    for (int i = 0; i < 3; ++i) { // a few frames so that everything is settled
        device->run();
        driver->beginScene(false, true, lighting.fogColor);
        smgr->drawAll();
        frame = grabBackBuffer(driver);
        driver->endScene();
    }
    ASSERT_EQ(frame.width, int(kWidth));
    ASSERT_EQ(frame.height, int(kHeight));
    const std::string pngPath = std::string(TUMBLOR_BINARY_DIR) + "/scene_render.png";
    EXPECT_TRUE(frame.save(pngPath, driver));
    std::printf("frame saved to %s\n", pngPath.c_str());

    // Where each thing lands on screen.
    auto screenOf = [&](core::vector3df p) {
        return smgr->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(p, camera);
    };
    const core::position2di stove = screenOf({0, 0.6f, 0.5f});
    EXPECT_TRUE(redDominant(frame.at(stove.X, stove.Y))) << std::hex << frame.at(stove.X, stove.Y);
    // The sky dome fills the top rows (bluish), the near ground the bottom (grey).
    const video::SColor sky = frame.at(kWidth / 2, 5);
    EXPECT_GT(sky.getBlue(), sky.getRed()) << std::hex << sky.color;
    const video::SColor ground = frame.at(kWidth / 2, kHeight - 5);
    EXPECT_NEAR(int(ground.getRed()), int(ground.getGreen()), 12) << std::hex << ground.color;
    EXPECT_GT(ground.getRed(), 30u);
    // Ground beyond the fog's end (23 units away) takes the fog colour.
    const core::position2di far = screenOf({0, 0, 17});
    const video::SColor fogged = frame.at(far.X, far.Y);
    EXPECT_NEAR(int(fogged.getRed()), 120, 8) << std::hex << fogged.color;
    EXPECT_NEAR(int(fogged.getBlue()), 170, 8) << std::hex << fogged.color;
    // The scene file's own light is gone; only the file's lamp lights the room.
    core::array<scene::ISceneNode*> lights;
    smgr->getSceneNodesFromType(scene::ESNT_LIGHT, lights);
    EXPECT_EQ(lights.size(), 1u);

    device->closeDevice();
    device->run();
    device->drop();
}

// The ground draws after every solid node, textured or not: a box below it that ignores the
// depth test would cover it if the ground came first, and the ground covers the box when it
// comes after.
TEST(SceneRender, GroundDrawsAfterSolidNodesWhateverTheirTexture)
{
    IrrlichtDevice* device = createOpenGLDevice();
    ASSERT_NE(device, nullptr) << "no OpenGL device (is DISPLAY set?)";
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* smgr = device->getSceneManager();
    smgr->setAmbientLight(video::SColorf(0.3f, 0.3f, 0.3f)); // a grey ground

    video::IImage* red = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
    red->fill(video::SColor(255, 255, 0, 0));
    video::ITexture* redTexture = driver->addTexture("red.png", red);
    red->drop();

    video::SMaterial groundMaterial;
    scene::ISceneNode* ground = createGround(smgr, &groundMaterial, video::SColor(0xFF999999));
    smgr->addCameraSceneNode(nullptr, {0, 5, -5}, {0, 0, 0});

    auto centrePixel = [&] {
        PixelFrame frame;
        for (int i = 0; i < 2; ++i) {
            device->run();
            driver->beginScene(true, true, video::SColor(255, 0, 0, 255));
            smgr->drawAll();
            frame = grabBackBuffer(driver);
            driver->endScene();
        }
        if (frame.width != int(kWidth) || frame.height != int(kHeight)) {
            ADD_FAILURE() << "no " << kWidth << " x " << kHeight << " back buffer";
            return video::SColor(0);
        }
        return video::SColor(frame.at(kWidth / 2, kHeight / 2));
    };
    const video::SColor groundAlone = centrePixel();
    EXPECT_NE(groundAlone.color, video::SColor(255, 0, 0, 255).color) << "the ground shows";

    const struct {
        const char* name;
        video::ITexture* texture;
    } cases[] = {{"untextured", nullptr}, {"textured", redTexture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene::ISceneNode* box = smgr->addCubeSceneNode(4, nullptr, -1, {0, -3, 0});
        box->setMaterialFlag(video::EMF_LIGHTING, false);
        box->setMaterialTexture(0, c.texture);
        box->getMaterial(0).ZBuffer = video::ECFN_ALWAYS;
        ground->setVisible(false);
        const video::SColor boxAlone = centrePixel();
        ground->setVisible(true);
        const video::SColor both = centrePixel();
        EXPECT_NE(boxAlone.color, groundAlone.color);
        EXPECT_EQ(both.color, groundAlone.color) << std::hex << both.color;
        box->remove();
    }

    device->closeDevice();
    device->run();
    device->drop();
}
