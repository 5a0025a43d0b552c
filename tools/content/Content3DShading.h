#pragma once
// Baked ambient occlusion for "data/scene.vao": one grey value per vertex of every cuboid (in
// the order the scene manager lists them, the order the game pairs entries with) and of every
// ordinary mesh node after them. Each vertex casts a fixed set of rays over the hemisphere of its
// normal against the room's boxes; nearer hits darken more.
#include "scene/VertexColorFile.h"

#include <irrlicht.h>

#include <vector>

// The scene must be loaded into the device's scene manager with the cuboid factory registered.
// Cuboid meshes are regenerated with the game's generator from each node's settings.
std::vector<VertexColorEntry> bakeSceneShading(irr::IrrlichtDevice* device);

// Grey level for a point with an outward normal among the given world boxes (exposed for tests).
struct OcclusionBox {
    irr::core::matrix4 toLocal; // world to box frame (box centred on the origin)
    irr::core::vector3df half;  // half extents in the box frame
};
uint8_t occlusionGrey(const std::vector<OcclusionBox>& boxes, const irr::core::vector3df& point,
                      const irr::core::vector3df& normal);
