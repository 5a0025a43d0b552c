// startup_floor: the least a start of the game can cost on this machine, for the game's start-up
// and memory to be measured against (scripts/measure-game.sh). Run in a game folder, it opens
// the engine device the game opens there (driver, window size, colour bits, full screen, stencil
// buffer and vertical sync from its config.xml, read through the engine's attribute reader as
// the game reads it), captions the window "Loading...", draws empty frames and captions it
// "Floor ready" once the first two are on screen. Then it keeps drawing empty frames about 60
// times a second until Q or Escape, a closed window or the end of --seconds.
//
// With --draw each frame also uses every pipeline of the driver the game's frames use, with
// nothing of the game's content: a lit, textured cube casting a z-fail stencil shadow onto a
// plane, and an alpha-blended 2D image. The driver compiles its shaders and sets up its
// rasteriser's buffers at their first use; that cost belongs to the driver, not to the game.
//
//   startup_floor [--seconds N] [--draw]
#include "app/VideoDriverNames.h"

#include <irrlicht.h>

#include <X11/Xlib.h>
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace irr;

namespace {
constexpr int kFramesBeforeReady = 2;

// Vertical sync under Mesa and Xvfb raises an X error at every start; the default handler would
// end the process (the game logs and goes on the same way).
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The game's defaults, overridden by what config.xml holds.
SIrrlichtCreationParameters configuredParameters(const char* path)
{
    SIrrlichtCreationParameters p;
    p.DriverType = video::EDT_DIRECT3D9;
    p.WindowSize = core::dimension2du(1280, 720);
    p.Bits = 32;
    p.Fullscreen = false;
    p.Stencilbuffer = true;
    p.Vsync = true;
    p.LoggingLevel = ELL_WARNING;

    SIrrlichtCreationParameters nullParams;
    nullParams.DriverType = video::EDT_NULL;
    nullParams.LoggingLevel = ELL_WARNING;
    IrrlichtDevice* reader = createDeviceEx(nullParams);
    if (!reader)
        return p;
    io::IFileSystem* fs = reader->getFileSystem();
    if (io::IXMLReader* xml = fs->existFile(path) ? fs->createXMLReader(path) : nullptr) {
        io::IAttributes* a = fs->createEmptyAttributes(nullptr);
        a->read(xml, false, nullptr);
        xml->drop();
        if (a->existsAttribute("video_driver"))
            p.DriverType = static_cast<video::E_DRIVER_TYPE>(
                a->getAttributeAsEnumeration("video_driver", kVideoDriverNames));
        if (a->existsAttribute("resolution_width") && a->existsAttribute("resolution_height"))
            p.WindowSize =
                core::dimension2du(static_cast<u32>(a->getAttributeAsInt("resolution_width")),
                                   static_cast<u32>(a->getAttributeAsInt("resolution_height")));
        if (a->existsAttribute("resolution_bits"))
            p.Bits = static_cast<u8>(a->getAttributeAsInt("resolution_bits"));
        if (a->existsAttribute("full_screen"))
            p.Fullscreen = a->getAttributeAsBool("full_screen");
        if (a->existsAttribute("stencil_buffer"))
            p.Stencilbuffer = a->getAttributeAsBool("stencil_buffer");
        if (a->existsAttribute("vertical_sync"))
            p.Vsync = a->getAttributeAsBool("vertical_sync");
        a->drop();
    }
    reader->drop();
    return p;
}

class QuitKeys : public IEventReceiver {
public:
    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType == EET_KEY_INPUT_EVENT && event.KeyInput.PressedDown &&
            (event.KeyInput.Key == KEY_KEY_Q || event.KeyInput.Key == KEY_ESCAPE))
            quit = true;
        return false;
    }
    bool quit = false;
};

// The scene of --draw: one lit, textured cube over a plane, its shadow volume, one light, a
// camera; and a texture for the 2D image.
video::ITexture* buildDrawScene(IrrlichtDevice* device)
{
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* smgr = device->getSceneManager();
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(256, 256));
    for (u32 y = 0; y < 256; ++y)
        for (u32 x = 0; x < 256; ++x)
            image->setPixel(x, y, video::SColor((x ^ y) & 0xff, x, y, 128));
    video::ITexture* texture = driver->addTexture("floor-texture", image);
    image->drop();
    scene::IMeshSceneNode* cube = smgr->addCubeSceneNode(1.0f);
    cube->setMaterialTexture(0, texture);
    cube->addShadowVolumeSceneNode();
    scene::IMesh* plane = smgr->getGeometryCreator()->createPlaneMesh(
        core::dimension2df(1, 1), core::dimension2du(8, 8), nullptr, core::dimension2df(8, 8));
    scene::IMeshSceneNode* ground =
        smgr->addMeshSceneNode(plane, nullptr, -1, core::vector3df(0, -0.5f, 0));
    plane->drop();
    ground->setMaterialTexture(0, texture);
    smgr->addLightSceneNode(nullptr, core::vector3df(1, 3, -1), video::SColorf(1, 1, 1), 10.0f);
    smgr->addCameraSceneNode(nullptr, core::vector3df(2, 2, -3), core::vector3df(0, 0, 0));
    smgr->setAmbientLight(video::SColorf(0.3f, 0.3f, 0.3f));
    return texture;
}

const char* const kUsage = "usage: startup_floor [--seconds N] [--draw]\n"
                           "  --seconds N  end after N seconds (default: at Q or Escape)\n"
                           "  --draw       draw a lit, shadowed cube and a 2D image each frame\n"
                           "  --help       this text\n";
} // namespace

int main(int argc, char** argv)
{
    long seconds = 0;
    bool draw = false;
    const option options[] = {{"seconds", required_argument, nullptr, 's'},
                              {"draw", no_argument, nullptr, 'd'},
                              {"help", no_argument, nullptr, 'h'},
                              {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "h", options, nullptr)) != -1;) {
        if (c == 'h') {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (c == 'd') {
            draw = true;
            continue;
        }
        char* end = nullptr;
        if (c == 's')
            seconds = std::strtol(optarg, &end, 10);
        if (c != 's' || !end || *end || seconds < 0) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    XSetErrorHandler(&ignoreXError);
    SIrrlichtCreationParameters params = configuredParameters("config.xml");
    QuitKeys keys;
    params.EventReceiver = &keys;
    IrrlichtDevice* device = createDeviceEx(params);
    if (!device) {
        std::fprintf(stderr, "startup_floor: no device for the configured driver and size\n");
        return 1;
    }
    device->setWindowCaption(L"Loading...");
    video::IVideoDriver* driver = device->getVideoDriver();
    video::ITexture* texture = draw ? buildDrawScene(device) : nullptr;
    ITimer* timer = device->getTimer();
    const u32 start = timer->getRealTime();
    for (int frame = 1; device->run() && !keys.quit; ++frame) {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        if (texture) {
            device->getSceneManager()->drawAll();
            driver->draw2DImage(texture, core::position2di(16, 16),
                                core::recti(core::position2di(0, 0), texture->getSize()), nullptr,
                                video::SColor(255, 255, 255, 255), true);
        }
        driver->endScene();
        if (frame == kFramesBeforeReady)
            device->setWindowCaption(L"Floor ready");
        if (seconds > 0 && timer->getRealTime() - start >= u32(seconds) * 1000u)
            break;
        device->sleep(16, false);
    }
    device->drop();
    return 0;
}
