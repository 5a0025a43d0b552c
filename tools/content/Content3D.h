#pragma once
// The 3D half of the content tool, with the pieces its tests reuse.
#include <irrlicht.h>

#include <string>

// A quiet null device (no log output) for building and checking content.
irr::IrrlichtDevice* createContentDevice();

// Mounts the game's archives from dataDir like the game's scene loading (ignore case and
// paths), registers the cuboid factory and loads "data/scene.irr". False when an archive
// cannot be mounted or the scene does not load.
bool loadSaunaScene(irr::IrrlichtDevice* device, const std::string& dataDir);
