#pragma once
// Every key of the game and what it does, in one table: the handlers ask it which action a key
// press stands for, the key help draws its rows, and the players' documents are checked against
// its key names. The mouse's rows carry no key; they are there for the help.
#include <irrlicht.h>

#include <string>
#include <vector>

enum class KeyAction {
    None,
    Launch,     // Space: launch a throw; after one, reset
    ReplayLast, // R
    ReplayBest, // B
    Pause,      // P
    CameraHome, // Home
    Mute,       // M (not with Ctrl)
    Help,       // F1
    Settings,   // F2
    FullScreen, // F11, Alt+Enter
    Screenshot, // F12
    Quit,       // Q
    Back,       // Escape: closes the open help or settings, else quits
};

// A key and the modifier it needs to stand for an action.
struct KeyBinding {
    enum Modifier { Any, WithAlt, WithoutControl };
    irr::EKEY_CODE key = irr::KEY_KEY_CODES_COUNT; // KEY_KEY_CODES_COUNT: no key
    KeyAction action = KeyAction::None;
    Modifier modifier = Any;
};

// One row of the table as the help shows it: the keys as the documents write them ("F11,
// Alt+Enter", "R / B"), what they do, and the keys themselves.
struct KeyRow {
    const char* keys;
    const char* help;
    KeyBinding bindings[2];
};

extern const KeyRow kKeyTable[15];

// The action a key press stands for; altHeld: an Alt key is down (the engine's key record
// carries no Alt flag). None for any other key.
KeyAction keyAction(const irr::SEvent::SKeyInput& key, bool altHeld = false);

// Every key name the table's rows with keys give ("Space", "R", "B", ..., "Alt+Enter"), in
// table order.
std::vector<std::string> keyNames();
