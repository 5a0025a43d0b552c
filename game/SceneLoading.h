#pragma once
// Builds everything the play state shows and simulates, once, while the splash is on screen:
// mounts the content archives, makes the cuboid node type known, creates the launch button's
// skin, resets the physics, sets up the camera, loads "data/scene.irr", turns every cuboid node
// into an ordinary mesh node plus a physics box (shadows for the stove, railing and benches),
// applies the stored per-vertex shading ("data/scene.vao"), builds the figure's visible parts,
// the ground and the lighting ("data/scene.dat"), and finally takes the spawn point and the
// camera placement from the scene's marker nodes and keeps the stove's node (the state's stove,
// which every shove aims at). Files are read relative to the working
// directory (the game folder).
#include <irrlicht.h>

#include <string>
#include <vector>

class PlayState;

// The archives mounted first, in this order; a missing one fails the load.
constexpr int kSceneArchiveCount = 5;
extern const char* const kSceneArchives[kSceneArchiveCount];

// Mounts the archives (again is harmless); false when one cannot be. images (when given) gets
// the PNG files they hold, the scene's and the figure's textures, by their names in the archive.
bool mountSceneArchives(irr::io::IFileSystem* files, std::vector<std::string>* images = nullptr);

// The play camera: near and far planes (world units), start position and target.
constexpr float kCameraNear = 0.1f;
constexpr float kCameraFar = 25.0f;
// Its orbit control (the engine's Maya-style speeds): degrees per window width dragged, world
// units of distance per window width, world units of panning per window width.
constexpr float kCameraRotateSpeed = -300.0f;
constexpr float kCameraZoomSpeed = 10.0f;
constexpr float kCameraTranslateSpeed = 15.0f;

// The whole load for the state (whose app must be set). False only when an archive cannot be
// mounted; then nothing else is loaded.
bool loadPlayScene(PlayState& state);

// The part of the load after the scene file: the cuboid conversion with stored colours (vao:
// an open colour file or null). Exposed for tests; loadPlayScene calls it.
void convertCuboids(PlayState& state, irr::io::IReadFile* vao);

// Whether a converted room node of this name casts a shadow (exact, case-sensitive).
bool castsRoomShadow(const irr::core::stringc& name);
