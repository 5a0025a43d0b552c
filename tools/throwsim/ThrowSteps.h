#pragma once
// The steps of one throw as the simulator runs them, shared by its single throws and the shove
// map so that both give the same damage for the same click.
#include "tools/throwsim/ThrowSim.h"

#include <irrlicht.h>

class HeadlessGame;
class RagdollBody;

constexpr int kAimSteps = 60; // one second in Ready before the shove, as a player aims

// The play camera as a frame would leave it, for the null device's window size; none without one.
irr::scene::ICameraSceneNode* readyCamera(HeadlessGame& game);

// The part and point a click at this pixel shoves, as the game picks them; none on a miss.
RagdollBody* pickAtPixel(HeadlessGame& game, int x, int y, irr::core::vector3df& point);

// Flies the started throw to its end and describes it (score and every part's damage).
ThrowRecord flyAndRecord(HeadlessGame& game, RagdollBody* part, const irr::core::vector3df& point);

// A whole throw from the start of the state, as the simulator's first throw with a click runs it:
// start, aim, pick at the pixel, shove, fly. False on a miss, which runs nothing.
bool clickThrowFromStart(HeadlessGame& game, int x, int y, ThrowRecord& record);
