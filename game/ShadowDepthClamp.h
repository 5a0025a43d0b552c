#pragma once
// Keeps z-fail shadow volumes visible under a near far plane. The volumes are extruded 10000
// units, so their far caps lie beyond the play camera's far plane (25): the engine then skips
// such a volume altogether (it tests the far corner against the camera's view frustum), and
// even when drawn its far cap would be clipped and the z-fail stencil count broken.
//
// A small hook node among the scene root's children registers in the shadow pass ahead of every
// shadow volume but after the ground, which draws in that pass too (after the room, before the
// volumes) and must not be clamped: clamped, it would show beyond the far plane. When the hook
// renders it moves the far plane of the camera's view frustum (the copy the engine tests
// against, not the projection) out of the volumes' reach and switches depth clamping on
// (OpenGL 3.2 or ARB_depth_clamp), so the far caps land on the far plane instead of being
// clipped. The frame undoes both right after drawAll (endShadowDepthClamp); the hook also undoes
// them at the start of the next drawAll if that was missed. Other drivers and contexts without
// depth clamping are left alone (no shadows, as before).
#include <irrlicht.h>

// Adds the hook to the scene root's children right after `after` (a child of the root, here
// the ground), or as the first child when `after` is null or not the root's child. Every node
// that carries a shadow volume must come later among the root's children. The scene graph owns
// the hook; returns it (not grabbed).
irr::scene::ISceneNode* addShadowDepthClampHook(irr::scene::ISceneManager* smgr,
                                                irr::scene::ISceneNode* after = nullptr);
// Switches clamping off and restores the camera's frustum if the hook changed them.
void endShadowDepthClamp(irr::video::IVideoDriver* driver);
// Whether the hook switched clamping on since the last endShadowDepthClamp (for tests).
bool shadowDepthClampActive();
