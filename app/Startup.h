#pragma once
// Start-up configuration and device creation: "config.xml" is read through a temporary null
// device into the engine's attributes, copied into a StartupConfig, and the game device is created
// from it, falling back through a fixed table of drivers and modes when that fails.
#include "app/MessagePresenter.h"
#include "app/StartupConfig.h"

#include <irrlicht.h>

#include <string>

// The file's attributes (caller drops them), or none when the file is missing or unreadable: not
// a plain file, too large or not well-formed XML, each said in one line on standard error (a
// missing file stays silent). A number that does not fit its key is left out with one line.
irr::io::IAttributes* loadStartupConfig(const char* path = "config.xml");
// Copies each present key into config.
void applyStartupConfig(irr::io::IAttributes* attributes, StartupConfig& config);
// The player's own numbers: the volume steps (a whole number from 0 to kVolumeSteps) and the
// HUD's size (0, or a percent from 100 to 400). A value out of range keeps the one in config,
// with one line on standard error.
void applyPlayerSettings(irr::io::IAttributes* attributes, StartupConfig& config);
// True when a driver can draw a window of this size at all: both sides positive and at most 16384.
bool windowSizeDrawable(irr::s32 width, irr::s32 height);
// True when the device's window of this size fits the screen it is on (or there is no screen).
bool windowFitsScreen(irr::IrrlichtDevice* device, irr::s32 width, irr::s32 height);
// The device for the configuration, or none with the reason in one line: the engine's
// or the driver's errors, a size no driver can draw, or a full-screen mode larger than the
// screen. A window larger than the screen is created as asked; the window manager or the player
// moves it.
irr::IrrlichtDevice* createConfiguredDevice(const StartupConfig& config, std::string& reason);

// One row of the fallback table; resolution 0 x 0 keeps the configured one.
struct FallbackAttempt {
    irr::video::E_DRIVER_TYPE driver;
    irr::s32 width, height;
    irr::s32 bits;
    bool stencil;
    bool vsync;
};
constexpr int kFallbackAttemptCount = 8;
extern const FallbackAttempt kFallbackAttempts[kFallbackAttemptCount];

using DeviceCreator = irr::IrrlichtDevice* (*)(const StartupConfig& config, std::string& reason);
// The first device of the configured attempt or the fallback chain. When a file was read and the
// configured attempt failed, its reason goes to standard error in one line and "Warning!" is
// shown once. None when all eight fallbacks fail. config ends with the values of the last attempt.
irr::IrrlichtDevice* createDeviceWithFallbacks(StartupConfig& config, bool configFileRead,
                                               DeviceCreator create = &createConfiguredDevice,
                                               MessagePresenter present = &showModalBox);

// The whole program: configuration, device, application, main loop. Returns the exit code.
// replayFile, when given, is played once the sauna is ready (the intro is skipped for it).
int runGame(const std::string& replayFile = {});
