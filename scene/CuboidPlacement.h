#pragma once
// Where a cuboid node stands in the world once its ancestors' transforms are applied: the
// translation, the rotation (degrees, the engine's Euler order) and the scale, read back from
// its absolute transformation. The room's converted mesh nodes and its physics boxes are both
// placed from it.
#include <irrlicht.h>

struct CuboidPlacement {
    irr::core::vector3df translation;
    irr::core::vector3df rotation; // degrees
    irr::core::vector3df scale;
    bool nonUnitScale = false; // an axis more than a ten-thousandth away from 1
};

// The node's placement, with its ancestors brought up to date first, so that a node under a
// moved or scaled parent gets its true world transform before the first frame.
CuboidPlacement cuboidPlacement(irr::scene::ISceneNode* node);
