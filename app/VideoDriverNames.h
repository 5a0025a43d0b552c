#pragma once
// video_driver's names in config.xml, indexed by the engine's driver type (E_DRIVER_TYPE) and
// ending in null, as the engine's attribute reader takes an enumeration. Header-only, so that
// the start-up floor (the engine alone) reads the setting by the same names.
#include <irrlicht.h>

inline const irr::c8* const kVideoDriverNames[] = {"Null",
                                                   "UnSupported_Software_LowQuality",
                                                   "UnSupported_Software_BurningsVideo",
                                                   "Direct3D8",
                                                   "Direct3D9",
                                                   "OpenGL",
                                                   nullptr};
