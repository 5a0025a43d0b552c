#pragma once
// The throw's world read from a loaded scene: every cuboid node becomes a room box (in the
// order the scene manager lists them, the order the game converts them in), and the marker nodes
// give the spawn point, the stove and the camera's placement. The game reads its world from the
// scene it has just loaded; the tools, which need no window, load the game folder's scene on a
// null device that lives only while it is read.
#include "throw/ThrowWorld.h"

#include <irrlicht.h>

#include <string>

class CuboidSceneNode;

// The archives a game folder's scene is read from, mounted in this order; a missing one fails.
constexpr int kSceneArchiveCount = 5;
extern const char* const kSceneArchives[kSceneArchiveCount];

// The physics box a cuboid node stands for: its size times its world scale, its world centre
// and rotation, its name and whether it moves.
RoomBoxDef roomBoxOf(CuboidSceneNode* cuboid);

// Fills world's boxes, spawn point, stove and view from the scene in smgr (loaded, cuboids not
// yet converted). The spawn point is the "spawn" marker lowered by half its height; the stove is
// the first box named "kiuas" (else a node of that name); the view takes "camera_pos" and
// "camera_target" when the scene has them. The model, the data's identity and the room's bounds
// are the caller's.
void readThrowWorld(irr::scene::ISceneManager* smgr, ThrowWorld& world);

// Loads a game folder's world without a window: the ragdoll model (data/cursor.dat), the scene
// (data/scene.irr, read from the folder's archives on a null device made for the purpose), the
// data's identity and the room's bounds. False with the reason in one line (for a broken model:
// the file, then the model reader's caption and message).
bool loadThrowWorld(const std::string& gameDir, ThrowWorld& world, std::string& error);
