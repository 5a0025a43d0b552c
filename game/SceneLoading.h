#pragma once
// Builds everything the play state shows and simulates, once, while the splash is on screen:
// mounts the content archives, makes the cuboid node type known, creates the launch button's
// skin, resets the physics, sets up the camera, loads "data/scene.irr" and reads the throw's
// world from it (throw/ThrowScene.h), makes the room's physics boxes from that world and turns
// every cuboid node into an ordinary mesh node (shadows for the stove, railing and benches),
// applies the stored per-vertex shading ("data/scene.vao"), builds the figure's visible parts,
// the floor, the ground and the lighting ("data/scene.dat"), and finally places the figure and
// the camera where the world says. Files are read relative to the working directory (the game
// folder).
#include "throw/ThrowScene.h"

#include <irrlicht.h>

#include <string>
#include <vector>

class PhysicsBox;
class PlayState;

// Mounts the archives (again is harmless); false when one cannot be. images (when given) gets
// the PNG files they hold, the scene's and the figure's textures, by their names in the archive.
bool mountSceneArchives(irr::io::IFileSystem* files, std::vector<std::string>* images = nullptr);

// The play camera's orbit control (the engine's Maya-style speeds): degrees per window width
// dragged, world units of distance per window width, world units of panning per window width.
// Its lens is the throw's (ThrowView).
constexpr float kCameraRotateSpeed = -300.0f;
constexpr float kCameraZoomSpeed = 10.0f;
constexpr float kCameraTranslateSpeed = 15.0f;

// The whole load for the state (whose app must be set), filling world (the figure, the room, the
// spawn point, the stove, the view, the data's identity and the room's bounds). False only when
// an archive cannot be mounted; then nothing else is loaded.
bool loadPlayScene(PlayState& state, ThrowWorld& world);

// The part of the load after the scene file: the cuboid nodes into mesh nodes with stored
// colours (vao: an open colour file or null); boxes[i], when given, is the physics box of the
// i-th cuboid, which then shows through the new node. Exposed for tests; loadPlayScene calls it.
void convertCuboids(irr::scene::ISceneManager* smgr, irr::io::IReadFile* vao,
                    const std::vector<PhysicsBox*>& boxes = {});

// Whether a converted room node of this name casts a shadow (exact, case-sensitive).
bool castsRoomShadow(const irr::core::stringc& name);
