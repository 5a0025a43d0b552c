#pragma once
// The play camera of a ThrowView worked out the way the engine's camera and collision manager
// work it out, with the engine's own matrix and frustum code, but without a scene manager or a
// device: what a click at a pixel of a window of a given size picks, and where a world point
// shows on it. The tools aim their clicks with it; the game picks through its own (orbiting)
// camera.
#include "throw/ThrowWorld.h"

#include <irrlicht.h>

// The ray from the camera through the pixel, ending on the far plane, as the engine's
// getRayFromScreenCoordinates gives it for the camera placed by view in a window of this size.
irr::core::line3df rayThroughPixel(const ThrowView& view, irr::core::dimension2du window,
                                   irr::core::position2di pixel);

// Where point shows in that window, as the engine's getScreenCoordinatesFrom3DPosition gives it:
// (-10000, -10000) for a point behind the camera.
irr::core::position2di pixelOf(const ThrowView& view, irr::core::dimension2du window,
                               const irr::core::vector3df& point);
