// startup_floor: the least a start of the game can cost on this machine, for the game's start-up
// and memory to be measured against (scripts/measure-game.sh). Run in a game folder, it opens
// the engine device the game opens there (driver, window size, colour bits, full screen, stencil
// buffer and vertical sync from its config.xml, read through the engine's attribute reader as
// the game reads it), captions the window "Loading...", draws empty frames and captions it
// "Floor ready" once the first two are on screen. Then it keeps drawing empty frames about 60
// times a second until Q or Escape, a closed window or the end of --seconds.
//
//   startup_floor [--seconds N]
#include <irrlicht.h>

#include <X11/Xlib.h>
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace irr;

namespace {
const c8* const kDriverNames[] = {"Null",
                                  "UnSupported_Software_LowQuality",
                                  "UnSupported_Software_BurningsVideo",
                                  "Direct3D8",
                                  "Direct3D9",
                                  "OpenGL",
                                  nullptr};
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
                a->getAttributeAsEnumeration("video_driver", kDriverNames));
        if (a->existsAttribute("resolution_width") && a->existsAttribute("resolution_height"))
            p.WindowSize = core::dimension2du(
                static_cast<u32>(a->getAttributeAsInt("resolution_width")),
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

const char* const kUsage = "usage: startup_floor [--seconds N]\n"
                           "  --seconds N  end after N seconds (default: at Q or Escape)\n"
                           "  --help       this text\n";
} // namespace

int main(int argc, char** argv)
{
    long seconds = 0;
    const option options[] = {{"seconds", required_argument, nullptr, 's'},
                              {"help", no_argument, nullptr, 'h'},
                              {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "h", options, nullptr)) != -1;) {
        if (c == 'h') {
            std::fputs(kUsage, stdout);
            return 0;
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
    ITimer* timer = device->getTimer();
    const u32 start = timer->getRealTime();
    for (int frame = 1; device->run() && !keys.quit; ++frame) {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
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
