#pragma once
// The engine's input records as a test hands them to a state or a handler.
#include <irrlicht.h>

namespace input {

inline irr::SEvent::SKeyInput keyPress(irr::EKEY_CODE key, bool shift = false, bool control = false)
{
    irr::SEvent::SKeyInput k{};
    k.Key = key;
    k.PressedDown = true;
    k.Shift = shift;
    k.Control = control;
    return k;
}

inline irr::SEvent::SMouseInput mouse(irr::EMOUSE_INPUT_EVENT kind, int x = 0, int y = 0)
{
    irr::SEvent::SMouseInput m{};
    m.Event = kind;
    m.X = x;
    m.Y = y;
    return m;
}

} // namespace input
