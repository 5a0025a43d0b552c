#include "app/Startup.h"

#include "app/ConfigReader.h"
#include "app/VideoDriverNames.h"
#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "app/MessagePresenter.h"
#include "common/SettingsFile.h"
#include "app/UserConfig.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <system_error>

using namespace irr;

namespace {
// The largest window side we ask any driver for: Mesa's largest viewport is 16384, and X11 keeps
// window sizes in 16 bits, so a larger request wraps to another size and the first frame crashes
// inside the driver.
constexpr s32 kMaxWindowSide = 16384;

// The engine reports every texture and mesh it loads; a player needs only its warnings and errors.
constexpr ELOG_LEVEL kEngineLogLevel = ELL_WARNING;

// config.xml holds a few hundred bytes; anything far larger is not a configuration.
constexpr std::size_t kMaxConfigBytes = 64 * 1024;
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
    // Read by us, not by the engine: a FIFO, a device or a folder at the name is refused at once
    // instead of hanging or aborting the start.
    std::string bytes, why;
    switch (readSettingsFile(path, kMaxConfigBytes, bytes, why)) {
    case SettingsRead::Missing: return nullptr;
    case SettingsRead::Refused:
        std::fprintf(stderr, "%s; the defaults stay\n", oneLine(why).c_str());
        std::fflush(stderr);
        return nullptr;
    case SettingsRead::Read: break;
    }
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
    std::vector<std::string> refusals;
    io::IAttributes* attributes =
        readConfigAttributes(nullDevice->getFileSystem(), bytes, path, refusals, why);
    nullDevice->drop();
    if (!attributes)
        std::fprintf(stderr, "%s is %s; the defaults stay\n", path, why.c_str());
    for (const std::string& refusal : refusals)
        std::fprintf(stderr, "%s: %s; the default stays\n", path, refusal.c_str());
    std::fflush(stderr);
    return attributes;
}

void applyStartupConfig(io::IAttributes* a, StartupConfig& c)
{
    if (!a)
        return;
    if (a->existsAttribute("video_driver"))
        c.video_driver = static_cast<video::E_DRIVER_TYPE>(
            a->getAttributeAsEnumeration("video_driver", kVideoDriverNames));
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
        {"muted", &c.muted},
    };
    for (auto& f : flags)
        if (a->existsAttribute(f.key))
            *f.value = a->getAttributeAsBool(f.key);
    applyPlayerSettings(a, c);
}

void applyPlayerSettings(io::IAttributes* a, StartupConfig& c)
{
    struct {
        const char* key;
        s32* value;
    } volumes[] = {{"music_volume", &c.music_volume}, {"sfx_volume", &c.sfx_volume}};
    for (auto& v : volumes) {
        if (!a->existsAttribute(v.key))
            continue;
        const core::stringc text = a->getAttributeAsString(v.key);
        const s32 value = a->getAttributeAsInt(v.key);
        if (std::string(settingTypeOf(text.c_str())) == "int" && value >= 0 &&
            value <= kVolumeSteps) {
            *v.value = value;
            continue;
        }
        std::fprintf(stderr,
                     "config.xml: %s \"%s\" is not a whole number from 0 to %d; %d is used\n",
                     v.key, text.c_str(), kVolumeSteps, *v.value);
        std::fflush(stderr);
    }
    if (a->existsAttribute("hud_scale")) {
        const core::stringc text = a->getAttributeAsString("hud_scale");
        const s32 value = a->getAttributeAsInt("hud_scale");
        if (std::string(settingTypeOf(text.c_str())) == "int" &&
            (value == 0 || (value >= 100 && value <= 400))) {
            c.hud_scale = value;
        } else {
            std::fprintf(stderr,
                         "config.xml: hud_scale \"%s\" is not 0 (by the window) or a percent "
                         "from 100 to 400; %d is used\n",
                         text.c_str(), c.hud_scale);
            std::fflush(stderr);
        }
    }
}

bool windowSizeDrawable(s32 width, s32 height)
{
    return width > 0 && height > 0 && width <= kMaxWindowSide && height <= kMaxWindowSide;
}

bool windowFitsScreen(IrrlichtDevice* device, s32 width, s32 height)
{
    // The null device has no screen.
    const core::dimension2du screen = screenSize(device);
    if (screen.Width == 0 || screen.Height == 0)
        return true;
    return width <= s32(screen.Width) && height <= s32(screen.Height);
}

namespace {
// Collects the engine's errors while a device is created (it reports them only to its log). They
// become the attempt's reason, printed once with the driver's name, so the engine's own lines
// are held back.
class CreationErrors : public IEventReceiver {
public:
    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType != EET_LOG_TEXT_EVENT || event.LogEvent.Level < ELL_ERROR)
            return false;
        if (event.LogEvent.Text) {
            if (!text.empty())
                text += "; ";
            text += event.LogEvent.Text;
        }
        return true;
    }
    std::string text;
};

std::string sizeText(s32 width, s32 height)
{
    return std::to_string(width) + " x " + std::to_string(height);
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
    // Full screen is the game's window over the monitor where the window system allows it
    // (made after the window, by the application), else the engine's own.
    const bool engineFullScreen = c.full_screen && !fullScreenInPlace(c.video_driver);
    params.Fullscreen = engineFullScreen;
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
    if (engineFullScreen && !windowFitsScreen(device, c.resolution_width, c.resolution_height)) {
        const core::dimension2du screen = screenSize(device);
        reason = "full screen " + sizeText(c.resolution_width, c.resolution_height) +
            " is larger than the screen (" + sizeText(s32(screen.Width), s32(screen.Height)) + ")";
        device->closeDevice();
        device->run(); // lets the window close before the device goes
        device->drop();
        return nullptr;
    }
    if (!engineFullScreen)
        keepStoredWindowSize(device, c.resolution_width, c.resolution_height);
    device->getVideoDriver()->setTextureCreationFlag(video::ETCF_OPTIMIZED_FOR_QUALITY, true);
    return device;
}

namespace {
// The driver and mode of an attempt, e.g. "OpenGL, 800 x 600, 32 bits".
std::string attemptText(const StartupConfig& c)
{
    const bool known = c.video_driver >= video::EDT_NULL && c.video_driver < video::EDT_COUNT;
    return std::string(known ? kVideoDriverNames[c.video_driver] : "an unknown driver") + ", " +
        sizeText(c.resolution_width, c.resolution_height) + ", " +
        std::to_string(c.resolution_bits) + " bits";
}
} // namespace

IrrlichtDevice* createDeviceWithFallbacks(StartupConfig& c, bool configFileRead,
                                          DeviceCreator create, MessagePresenter present)
{
    DisplayHold hold;
    std::string reason;
    if (IrrlichtDevice* device = create(c, reason))
        return device;
    if (!configFileRead) {
        std::fprintf(stderr, "the default device (%s) failed: %s\n", attemptText(c).c_str(),
                     reason.empty() ? "no reason given" : reason.c_str());
        std::fflush(stderr);
    } else {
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
        const int number = static_cast<int>(&attempt - kFallbackAttempts) + 1;
        std::fprintf(stderr, "device fallback %d of %d (%s) failed: %s\n", number,
                     kFallbackAttemptCount, attemptText(c).c_str(),
                     reason.empty() ? "no reason given" : reason.c_str());
        std::fflush(stderr);
    }
    return nullptr;
}

int runGame(const std::string& replayFile)
{
    installXErrorHandler();

    StartupConfig config;
    // The player's own settings when there are any, else the game folder's.
    const std::string userFile = userConfigPath();
    std::error_code ec;
    const bool ownSettings = !userFile.empty() &&
        (std::filesystem::exists(userFile, ec) || std::filesystem::is_symlink(userFile, ec));
    io::IAttributes* attributes = loadStartupConfig(ownSettings ? userFile.c_str() : "config.xml");
    SettingsDocument settings = settingsDocumentOf(attributes, ownSettings);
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
        app.settings = std::move(settings);
        app.firstStart = !ownSettings;
        app.replayFile = replayFile;
        if (app.init(device)) {
            device->setEventReceiver(&app);
            // A replay the player asked for is what they came to see: no logos first.
            app.changeState(replayFile.empty() ? kIntroState : kPlayState);
            app.run();
            device = app.ownerDevice; // the display may have been made anew in play
            device->setEventReceiver(nullptr);
        } else {
            app.tell(formatUserMessage("Error!", "Couldn't initialize game app..."));
            exitCode = 1; // a failed start-up is not a success
        }
    }
    device->drop();
    return exitCode;
}
