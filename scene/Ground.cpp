#include "scene/Ground.h"

#include "scene/CuboidMesh.h"

using namespace irr;

namespace {

// Ring tiles are enlarged slightly so that no seam opens between neighbours.
constexpr f32 kRingOverlap = 1.001f;

// A mesh scene node showing one face-up grid; the node keeps the only mesh reference.
scene::IMeshSceneNode* addGridNode(scene::ISceneManager* smgr, scene::ISceneNode* parent,
                                   uint32_t runningNumber, const video::SMaterial* material,
                                   video::SColor color, const core::dimension2du& counts,
                                   const core::dimension2df& tileSize) {
  scene::SMeshBuffer* buffer = buildFaceGrid(counts, core::vector3df(0, 0, 0),
                                             core::dimension2df(1, 1), tileSize, FACE_POS_Y,
                                             material);
  scene::SMesh* mesh = new scene::SMesh();
  mesh->addMeshBuffer(buffer);
  mesh->recalculateBoundingBox();
  buffer->drop();

  scene::IMeshSceneNode* node = smgr->addMeshSceneNode(
      mesh, parent, groundNodeId(runningNumber), core::vector3df(0, 0, 0),
      core::vector3df(0, 0, 0), core::vector3df(1, 1, 1));
  mesh->drop();
  if (node) smgr->getMeshManipulator()->setVertexColors(node->getMesh(), color);
  return node;
}

}  // namespace

scene::IMeshSceneNode* createGround(scene::ISceneManager* smgr, const video::SMaterial* material,
                                    video::SColor vertexColor) {
  if (!smgr) return nullptr;
  scene::IMeshSceneNode* centre =
      addGridNode(smgr, nullptr, 0, material, vertexColor, core::dimension2du(60, 60),
                  core::dimension2df(0.5f, 0.5f));
  if (!centre) return nullptr;
  centre->setPosition(core::vector3df(0, 0, 0));

  addGroundRing(smgr, centre, 8, material, vertexColor, 2.0f, 2.0f, 15, 15);
  addGroundRing(smgr, centre, 16, material, vertexColor, 9.0f, 9.0f, 10, 10);
  addGroundRing(smgr, centre, 24, material, vertexColor, 45.0f, 45.0f, 6, 6);
  addGroundRing(smgr, centre, 32, material, vertexColor, 270.0f, 270.0f, 3, 3);
  return centre;
}

void addGroundRing(scene::ISceneManager* smgr, scene::ISceneNode* parent, uint32_t firstNumber,
                   const video::SMaterial* material, video::SColor vertexColor, float tileEdgeX,
                   float tileEdgeZ, uint32_t countX, uint32_t countZ) {
  if (!smgr) return;
  const f32 wx = static_cast<f32>(countX) * tileEdgeX;
  const f32 wz = static_cast<f32>(countZ) * tileEdgeZ;
  // Slots around the middle, row by row from -z to +z.
  const f32 slots[8][2] = {{-wx, -wz}, {0, -wz}, {wx, -wz}, {-wx, 0},
                           {wx, 0},    {-wx, wz}, {0, wz},  {wx, wz}};
  for (uint32_t k = 0; k < 8; ++k) {
    scene::IMeshSceneNode* node = addGridNode(
        smgr, parent, firstNumber + k, material, vertexColor, core::dimension2du(countX, countZ),
        core::dimension2df(tileEdgeX * kRingOverlap, tileEdgeZ * kRingOverlap));
    if (node) node->setPosition(core::vector3df(slots[k][0], 0, slots[k][1]));
  }
}
