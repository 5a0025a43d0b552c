/*
 * Holds the key table and reads it two ways. keyAction scans the rows in order and returns the
 * first binding whose key and modifier rule both match. keyNames splits the display text of each
 * row that has keys into single key names.
 */
#include "app/KeyTable.h"

using namespace irr;

namespace {
// A binding with no key and action None. keyAction skips it, and keyNames skips every row whose
// first binding is this one.
constexpr KeyBinding none{};
} // namespace

const KeyRow kKeyTable[15] = {
    {"Click", "shove the part under the pointer", {none, none}},
    {"Left drag", "orbit the camera", {none, none}},
    {"Middle drag", "zoom", {none, none}},
    {"Right drag", "pan", {none, none}},
    {"Space", "launch a throw; after one, reset", {{KEY_SPACE, KeyAction::Launch}, none}},
    {"R / B",
     "replay the last / the best throw",
     {{KEY_KEY_R, KeyAction::ReplayLast}, {KEY_KEY_B, KeyAction::ReplayBest}}},
    {"P", "pause and resume", {{KEY_KEY_P, KeyAction::Pause}, none}},
    {"Home", "camera back to its place", {{KEY_HOME, KeyAction::CameraHome}, none}},
    {"M", "sound off and on", {{KEY_KEY_M, KeyAction::Mute, KeyBinding::WithoutControl}, none}},
    {"F1", "this help", {{KEY_F1, KeyAction::Help}, none}},
    {"F2", "settings", {{KEY_F2, KeyAction::Settings}, none}},
    {"F11, Alt+Enter",
     "full screen on and off",
     {{KEY_F11, KeyAction::FullScreen}, {KEY_RETURN, KeyAction::FullScreen, KeyBinding::WithAlt}}},
    {"F12", "screenshot into your pictures folder", {{KEY_F12, KeyAction::Screenshot}, none}},
    {"Escape", "close the help or the settings; else quit", {{KEY_ESCAPE, KeyAction::Back}, none}},
    {"Q", "quit", {{KEY_KEY_Q, KeyAction::Quit}, none}},
};

KeyAction keyAction(const SEvent::SKeyInput& key, bool altHeld)
{
    for (const KeyRow& row : kKeyTable)
        for (const KeyBinding& b : row.bindings) {
            if (b.action == KeyAction::None || b.key != key.Key)
                continue;
            // WithAlt needs altHeld, WithoutControl refuses a held Ctrl, and Any takes either.
            // Example: Return without Alt and Ctrl+M both end as None.
            if ((b.modifier == KeyBinding::WithAlt && !altHeld) ||
                (b.modifier == KeyBinding::WithoutControl && key.Control))
                continue;
            return b.action;
        }
    return KeyAction::None;
}

std::vector<std::string> keyNames()
{
    std::vector<std::string> names;
    for (const KeyRow& row : kKeyTable) {
        if (row.bindings[0].action == KeyAction::None)
            continue;
        // "F11, Alt+Enter" and "R / B" name two keys each.
        const std::string keys = row.keys;
        std::size_t from = 0;
        // Example: "F11, Alt+Enter" splits at the comma into "F11" and " Alt+Enter", which is
        // trimmed to "Alt+Enter"; "R / B" gives "R" and "B".
        while (from <= keys.size()) {
            std::size_t end = keys.find_first_of(",/", from);
            std::string name =
                keys.substr(from, end == std::string::npos ? std::string::npos : end - from);
            // A piece made only of spaces ends empty: erase(0, npos) clears it, and then npos + 1
            // wraps to 0.
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            names.push_back(name);
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
    }
    return names;
}
