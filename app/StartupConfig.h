#pragma once
// The start-up settings, read once from "config.xml" before the device exists, then kept by the
// application object (GameApp::config) and only read (video mode, sound switches, cursor and
// steam options).
#include <irrlicht.h>

struct StartupConfig {
    irr::video::E_DRIVER_TYPE video_driver = irr::video::EDT_DIRECT3D9;
    irr::s32 resolution_width = 1280; // pixels
    irr::s32 resolution_height = 720; // pixels
    irr::s32 resolution_bits = 32;    // bits per pixel
    bool full_screen = false;
    bool stencil_buffer = true; // the scene uses stencil shadow volumes
    bool vertical_sync = true;
    bool music_enabled = true;
    bool sfx_enabled = true;
    bool image_mouse_cursor = false; // hide the system cursor, draw the interface cursor image
    bool disable_steam_particles = false;
    // The player's sound settings, changed in the game (settings panel, M).
    irr::s32 music_volume = 10; // steps of kVolumeSteps; the top step is the music's own level
    irr::s32 sfx_volume = 10;   // steps of kVolumeSteps; the top step is each effect's own level
    bool muted = false;
    // The HUD's size in percent (100 to 400), or 0: by the window's height.
    irr::s32 hud_scale = 0;
};

// The HUD sizes the settings panel steps through (0: by the window's height).
constexpr irr::s32 kHudScales[] = {0, 100, 150, 200, 300};

constexpr irr::s32 kVolumeSteps = 10;
