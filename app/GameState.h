#pragma once
// An application state: the intro or the play state. The application object runs the current
// state with a fixed-step clock (updateRate steps per second), draws it when a step asks for it
// and hands it the engine's key and mouse records. The defaults below are what a state has when
// it does not override an operation.
#include "common/StepRate.h"

#include <irrlicht.h>

#include <any>
#include <string>

class GameState {
public:
    virtual ~GameState() = default;

    virtual bool load() { return true; }
    virtual void unload() {}
    // One fixed step at state time timeMs (ms since the state was entered); true asks for a frame.
    virtual bool update(irr::u32 timeMs) = 0;
    virtual void render(irr::IrrlichtDevice* device) = 0;
    // stateTime is the application's smoothed clock of the state being left.
    virtual void enter(irr::u32 stateTime) { (void)stateTime; }
    virtual void leave() {}

    virtual bool onKeyDown(const irr::SEvent::SKeyInput&) { return false; }
    virtual bool onKeyUp(const irr::SEvent::SKeyInput&) { return false; }
    virtual bool onMouseDown(const irr::SEvent::SMouseInput&) { return false; }
    virtual bool onMouseUp(const irr::SEvent::SMouseInput&) { return false; }
    virtual bool onMouseMove(const irr::SEvent::SMouseInput&) { return false; }
    virtual bool onMouseWheel(const irr::SEvent::SMouseInput&) { return false; }
    // The window lost the keyboard focus (another window took it).
    virtual void focusLost() {}

    // The one way the application tells a state something (a display change failed, the
    // settings or a screenshot were or were not saved): a short notice the state may show.
    virtual void showNotice(const std::string& text) { (void)text; }
    // What a state made anew on a new device needs to go on where this one stood (the play
    // state's throw in flight), and taking it over in the new state once it has been entered.
    // What it holds is the state's own business.
    virtual std::any carryOver() const { return {}; }
    virtual void takeOver(const std::any& carried) { (void)carried; }

    irr::u32 updateRate = kStepsPerSecond; // fixed steps per second
};
