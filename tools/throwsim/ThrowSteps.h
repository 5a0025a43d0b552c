#pragma once
// The steps of one throw as the simulator runs them, shared by its single throws and the shove
// map so that both give the same damage for the same click: a physics system of its own built
// from the folder's throw world, the throw flying in it, and clicks aimed through the world's
// view as a 1280 x 720 window of the game shows it.
#include "tools/throwsim/ThrowSim.h"

#include "physics/PhysicsSystem.h"
#include "throw/Throw.h"

#include <irrlicht.h>

#include <memory>

class RagdollBody;

constexpr int kAimSteps = 60; // one second in Ready before the shove, as a player aims
// The window a click's pixel is counted in: the game's default.
inline const irr::core::dimension2du kClickWindow{1280, 720};

// A throw's own physics, built from a shared world, and the throw flying in it, stepped at the
// game's fixed rate.
class ThrowRig {
public:
    explicit ThrowRig(std::shared_ptr<const ThrowWorld> world);
    ThrowRig(const ThrowRig&) = delete;
    ThrowRig& operator=(const ThrowRig&) = delete;

    bool ok() const { return ok_; } // false: the physics could not be built
    // The figure back at the spawn point with the clock at 0, then a second of aiming.
    void start();
    // One fixed step of the throw, kStepMs of clock later than the last.
    void step();
    // Shoves part at point as a click does (launching the throw), or launches without a shove.
    void shove(RagdollBody* part, const irr::core::vector3df& point);

    std::shared_ptr<const ThrowWorld> world;
    PhysicsSystem physics;
    Throw current;

private:
    uint32_t updates_ = 0;
    bool ok_ = false;
};

// The part and point a click at this pixel shoves, as the game picks them; none on a miss.
RagdollBody* pickAtPixel(ThrowRig& rig, int x, int y, irr::core::vector3df& point);

// Flies the started throw to its end and describes it (score and every part's damage).
ThrowRecord flyAndRecord(ThrowRig& rig, RagdollBody* part, const irr::core::vector3df& point);

// A whole throw from the start, as the simulator's first throw with a click runs it: start, aim,
// pick at the pixel, shove, fly. False on a miss, which runs nothing.
bool clickThrowFromStart(ThrowRig& rig, int x, int y, ThrowRecord& record);
