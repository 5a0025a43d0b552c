#include "app/Startup.h"

#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "app/MessagePresenter.h"

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <X11/Xlib.h>
#include <cstring>
#endif

using namespace irr;

namespace {
// The largest window side we ask any driver for: Mesa's largest viewport is 16384, and X11 keeps
// window sizes in 16 bits, so a larger request wraps to another size and the first frame crashes
// inside the driver.
constexpr s32 kMaxWindowSide = 16384;

// The engine reports every texture and mesh it loads; a player needs only its warnings and errors.
constexpr ELOG_LEVEL kEngineLogLevel = ELL_WARNING;

const c8* const kDriverNames[] = {"Null",
                                  "UnSupported_Software_LowQuality",
                                  "UnSupported_Software_BurningsVideo",
                                  "Direct3D8",
                                  "Direct3D9",
                                  "OpenGL",
                                  nullptr};
} // namespace

const FallbackAttempt kFallbackAttempts[kFallbackAttemptCount] = {
    {video::EDT_DIRECT3D9, 0, 0, 32, true, true},
    {video::EDT_DIRECT3D8, 0, 0, 32, true, true},
    {video::EDT_DIRECT3D9, 800, 600, 32, true, true},
    {video::EDT_DIRECT3D8, 800, 600, 32, true, true},
    {video::EDT_DIRECT3D9, 800, 600, 16, false, false},
    {video::EDT_DIRECT3D8, 800, 600, 16, false, false},
    {video::EDT_OPENGL, 800, 600, 32, true, true},
    {video::EDT_OPENGL, 800, 600, 16, false, false},
};

io::IAttributes* loadStartupConfig(const char* path)
{
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_NULL;
    params.WindowSize = core::dimension2du(0, 0);
    params.Bits = 0;
    params.Fullscreen = false;
    params.Stencilbuffer = false;
    params.Vsync = false;
    params.EventReceiver = nullptr;
    params.LoggingLevel = kEngineLogLevel;
    IrrlichtDevice* nullDevice = createDeviceEx(params);
    if (!nullDevice)
        return nullptr;
    io::IFileSystem* fs = nullDevice->getFileSystem();
    io::IXMLReader* reader = fs->existFile(path) ? fs->createXMLReader(path) : nullptr;
    if (!reader) {
        nullDevice->drop();
        return nullptr;
    }
    io::IAttributes* attributes = fs->createEmptyAttributes(nullptr);
    attributes->read(reader, false, nullptr);
    reader->drop();
    nullDevice->drop();
    return attributes;
}

void applyStartupConfig(io::IAttributes* a, StartupConfig& c)
{
    if (!a)
        return;
    if (a->existsAttribute("video_driver"))
        c.video_driver = static_cast<video::E_DRIVER_TYPE>(
            a->getAttributeAsEnumeration("video_driver", kDriverNames));
    if (a->existsAttribute("resolution_width") && a->existsAttribute("resolution_height")) {
        c.resolution_width = a->getAttributeAsInt("resolution_width");
        c.resolution_height = a->getAttributeAsInt("resolution_height");
    }
    if (a->existsAttribute("resolution_bits"))
        c.resolution_bits = a->getAttributeAsInt("resolution_bits");
    struct {
        const char* key;
        bool* value;
    } flags[] = {
        {"full_screen", &c.full_screen},
        {"stencil_buffer", &c.stencil_buffer},
        {"vertical_sync", &c.vertical_sync},
        {"music_enabled", &c.music_enabled},
        {"sfx_enabled", &c.sfx_enabled},
        {"image_mouse_cursor", &c.image_mouse_cursor},
        {"disable_steam_particles", &c.disable_steam_particles},
    };
    for (auto& f : flags)
        if (a->existsAttribute(f.key))
            *f.value = a->getAttributeAsBool(f.key);
}

namespace {
// The size of the screen the device's window is on, asked through the device's own X connection
// (another connection opened right before the device's own occasionally fails under Xvfb).
bool screenSize(IrrlichtDevice* device, s32& width, s32& height)
{
#if !defined(_WIN32)
    Display* display = static_cast<Display*>(
        device->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Display);
    if (!display)
        return false;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
#else
    (void)device;
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
#endif
    return width > 0 && height > 0;
}
} // namespace

bool windowSizeDrawable(s32 width, s32 height)
{
    return width > 0 && height > 0 && width <= kMaxWindowSide && height <= kMaxWindowSide;
}

bool windowFitsScreen(IrrlichtDevice* device, s32 width, s32 height)
{
    // The null device has no screen.
    s32 screenWidth = 0, screenHeight = 0;
    if (device->getVideoDriver()->getDriverType() == video::EDT_NULL ||
        !screenSize(device, screenWidth, screenHeight))
        return true;
    return width <= screenWidth && height <= screenHeight;
}

namespace {
// Collects the engine's errors while a device is created (it reports them only to its log).
class CreationErrors : public IEventReceiver {
public:
    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType == EET_LOG_TEXT_EVENT && event.LogEvent.Level >= ELL_ERROR &&
            event.LogEvent.Text) {
            if (!text.empty())
                text += "; ";
            text += event.LogEvent.Text;
        }
        return false; // the engine still prints it
    }
    std::string text;
};

std::string sizeText(s32 width, s32 height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}
} // namespace

IrrlichtDevice* createConfiguredDevice(const StartupConfig& c, std::string& reason)
{
    reason.clear();
    // Out-of-range enumeration values (an unknown name) become a driver that does not exist here.
    if (c.video_driver < video::EDT_NULL || c.video_driver >= video::EDT_COUNT) {
        reason = "unknown video driver";
        return nullptr;
    }
    if (!windowSizeDrawable(c.resolution_width, c.resolution_height)) {
        reason = "no driver draws a window of " +
            sizeText(c.resolution_width, c.resolution_height) + " (each side 1 to " +
            std::to_string(kMaxWindowSide) + ")";
        return nullptr;
    }
    CreationErrors errors;
    SIrrlichtCreationParameters params;
    params.DriverType = c.video_driver;
    params.WindowSize = core::dimension2du(static_cast<u32>(c.resolution_width),
                                           static_cast<u32>(c.resolution_height));
    params.Bits = static_cast<u8>(c.resolution_bits);
    params.Fullscreen = c.full_screen;
    params.Stencilbuffer = c.stencil_buffer;
    params.Vsync = c.vertical_sync;
    params.EventReceiver = &errors;
    params.LoggingLevel = kEngineLogLevel;
    IrrlichtDevice* device = createDeviceEx(params);
    if (!device) {
        reason =
            oneLine(errors.text.empty() ? "the engine gave no device and no reason" : errors.text);
        return nullptr;
    }
    device->setEventReceiver(nullptr);
    // A full-screen mode larger than the screen does not exist. A window larger than the screen
    // is fine: only part of it shows until it is moved.
    if (c.full_screen && !windowFitsScreen(device, c.resolution_width, c.resolution_height)) {
        s32 screenWidth = 0, screenHeight = 0;
        screenSize(device, screenWidth, screenHeight);
        reason = "full screen " + sizeText(c.resolution_width, c.resolution_height) +
            " is larger than the screen (" + sizeText(screenWidth, screenHeight) + ")";
        device->closeDevice();
        device->run(); // lets the window close before the device goes
        device->drop();
        return nullptr;
    }
    if (!c.full_screen)
        keepStoredWindowSize(device, c.resolution_width, c.resolution_height);
    device->getVideoDriver()->setTextureCreationFlag(video::ETCF_OPTIMIZED_FOR_QUALITY, true);
    return device;
}

IrrlichtDevice* createDeviceWithFallbacks(StartupConfig& c, bool configFileRead,
                                          DeviceCreator create, MessagePresenter present)
{
    std::string reason;
    if (IrrlichtDevice* device = create(c, reason))
        return device;
    if (configFileRead) {
        std::fprintf(stderr, "config.xml: the stored configuration failed: %s\n",
                     reason.empty() ? "no reason given" : reason.c_str());
        std::fflush(stderr);
        presentMessage(
            formatUserMessage(
                "Warning!",
                "Couldn't initialize using stored configuration.\nTrying default detection..."),
            present);
    }
    for (const FallbackAttempt& attempt : kFallbackAttempts) {
        c.video_driver = attempt.driver;
        if (attempt.width > 0) {
            c.resolution_width = attempt.width;
            c.resolution_height = attempt.height;
        }
        c.resolution_bits = attempt.bits;
        c.full_screen = false;
        c.stencil_buffer = attempt.stencil;
        c.vertical_sync = attempt.vsync;
        if (IrrlichtDevice* device = create(c, reason))
            return device;
    }
    return nullptr;
}

#if !defined(_WIN32)
namespace {
int g_silencedXErrors = 0; // global: Xlib's error handler carries no context

int reportXError(Display* display, XErrorEvent* error)
{
    char text[256] = {0};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    // Mesa raises this one for vertical sync under Xvfb at every start; it is harmless.
    if (std::strstr(text, "GLXBadContextTag")) {
        ++g_silencedXErrors;
        return 0;
    }
    std::fprintf(stderr, "X error %d (%s), request %d.%d; continuing\n", error->error_code, text,
                 error->request_code, error->minor_code);
    return 0;
}
} // namespace
#endif

int silencedXErrorCount()
{
#if !defined(_WIN32)
    return g_silencedXErrors;
#else
    return 0;
#endif
}

void installXErrorHandler()
{
#if !defined(_WIN32)
    XSetErrorHandler(&reportXError);
#endif
}

int runGame(const std::string& replayFile)
{
    installXErrorHandler();

    StartupConfig config;
    io::IAttributes* attributes = loadStartupConfig();
    if (attributes) {
        applyStartupConfig(attributes, config);
        attributes->drop();
    }
    IrrlichtDevice* device = createDeviceWithFallbacks(config, attributes != nullptr);
    if (!device) {
        presentMessage(
            formatUserMessage("Error!", "Couldn't initialize game using default settings."),
            &showModalBox);
        return 1;
    }
    device->setWindowCaption(L"Loading...");

    int exitCode = 0;
    {
        GameApp app(device);
        app.config = config;
        app.replayFile = replayFile;
        if (app.init(device)) {
            device->setEventReceiver(&app);
            // A replay the player asked for is what they came to see: no logos first.
            app.changeState(replayFile.empty() ? kIntroState : kPlayState);
            app.run();
            device->setEventReceiver(nullptr);
        } else {
            app.tell(formatUserMessage("Error!", "Couldn't initialize game app..."));
            exitCode = 1; // a failed start-up is not a success
        }
    }
    device->drop();
    return exitCode;
}
