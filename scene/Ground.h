#pragma once
// The floor out to the horizon: a finely tiled 30 x 30 square at the origin and four rings of
// eight coarser tiles around it, each ring three times as wide as what it surrounds, so the
// floor reaches +-1215 world units with few vertices far away. Everything lies in y = 0 and
// faces up. 33 mesh scene nodes: the centre under the scene root, the 32 ring tiles under it.
//
// The room stands on the floor and covers most of it, so the floor draws after every solid
// node: its nodes register in the shadow pass (ESNRP_SHADOW), where the depth test rejects
// the covered pixels early. Shadow volumes registered after them still fall on it. A hook that
// changes depth state for the volumes must therefore register after the floor.
#include <irrlicht.h>

#include <cstdint>

// Node id of the ground part with this running number: "GND" in bytes 1-3, the number in
// byte 0. The centre is number 0; ring r (1 to 4) has numbers 8r to 8r + 7.
constexpr irr::s32 groundNodeId(uint32_t runningNumber)
{
    return static_cast<irr::s32>(0x444E4700u + (runningNumber & 0xFFu));
}

// Builds the whole floor with this material (copied) and vertex colour. The scene owns the
// nodes; the returned centre node is not grabbed for the caller.
irr::scene::IMeshSceneNode* createGround(irr::scene::ISceneManager* smgr,
                                         const irr::video::SMaterial* material,
                                         irr::video::SColor vertexColor);

// The eight tiles of one ring as children of parent, with running numbers firstNumber to
// firstNumber + 7. Each tile is countX x countZ tiles of tileEdgeX x tileEdgeZ (built 0.1 %
// larger so neighbours overlap), centred on its slot around the parent's origin.
void addGroundRing(irr::scene::ISceneManager* smgr, irr::scene::ISceneNode* parent,
                   uint32_t firstNumber, const irr::video::SMaterial* material,
                   irr::video::SColor vertexColor, float tileEdgeX, float tileEdgeZ,
                   uint32_t countX, uint32_t countZ);
