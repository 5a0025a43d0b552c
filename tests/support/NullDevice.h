#pragma once
// A quiet engine device on the null driver for tests and benchmarks: scene manager, mesh cache,
// file system, image loaders and writers all work on it without a display.
#include <irrlicht.h>

// A null-driver device with the given screen size and the engine's log turned off, or none when
// the engine cannot make one. The caller drops it.
irr::IrrlichtDevice* openNullDevice(irr::core::dimension2du screenSize = {800, 600});
