#pragma once
// Keeps z-fail shadow volumes visible under a near far plane. The volumes are extruded 10000
// units, so their far caps lie beyond the play camera's far plane (25) and get clipped, and the
// stencil count of z-fail breaks: the shadows vanish. With depth clamping on (OpenGL 3.2 or
// ARB_depth_clamp) the caps are kept and land on the far plane instead. Clamping is switched on
// only for the shadow pass: a small hook node, the scene root's first child, registers first in
// that pass and turns it on; the frame turns it off again right after drawAll. Other drivers
// and contexts without depth clamping are left alone.
#include <irrlicht.h>

// Adds the hook as the first child of the scene root (call right after clearing the scene).
// The scene graph owns it; returns it (not grabbed).
irr::scene::ISceneNode* addShadowDepthClampHook(irr::scene::ISceneManager* smgr);
// Switches clamping off again if the hook switched it on during this frame.
void endShadowDepthClamp(irr::video::IVideoDriver* driver);
// Whether the hook switched clamping on since the last endShadowDepthClamp (for tests).
bool shadowDepthClampActive();
