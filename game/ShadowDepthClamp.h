#pragma once
// Keeps z-fail shadow volumes visible under a near far plane. The volumes are extruded 10000
// units, so their far caps lie beyond the play camera's far plane (25): the engine then skips
// such a volume altogether (it tests the far corner against the camera's view frustum), and
// even when drawn its far cap would be clipped and the z-fail stencil count broken.
//
// A small hook node, the scene root's first child, registers first in the shadow pass. When it
// renders it moves the far plane of the camera's view frustum (the copy the engine tests
// against, not the projection) out of the volumes' reach and switches depth clamping on
// (OpenGL 3.2 or ARB_depth_clamp), so the far caps land on the far plane instead of being
// clipped. The frame undoes both right after drawAll (endShadowDepthClamp); the hook also undoes
// them at the start of the next drawAll if that was missed. Other drivers and contexts without
// depth clamping are left alone (no shadows, as before).
#include <irrlicht.h>

// Adds the hook as the first child of the scene root (call right after clearing the scene).
// The scene graph owns it; returns it (not grabbed).
irr::scene::ISceneNode* addShadowDepthClampHook(irr::scene::ISceneManager* smgr);
// Switches clamping off and restores the camera's frustum if the hook changed them.
void endShadowDepthClamp(irr::video::IVideoDriver* driver);
// Whether the hook switched clamping on since the last endShadowDepthClamp (for tests).
bool shadowDepthClampActive();
