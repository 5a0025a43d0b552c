#pragma once
// Keeps z-fail shadow volumes visible under a near far plane. The volumes are extruded 10000
// units, so their far caps lie beyond the play camera's far plane (25): the engine then skips
// such a volume altogether (it tests the far corner against the camera's view frustum), and
// even when drawn its far cap would be clipped and the z-fail stencil count broken.
//
// A small hook node among the scene root's children registers in the shadow pass ahead of every
// shadow volume but after the ground, which draws in that pass too (after the room, before the
// volumes) and must keep the far plane. When the hook renders there it moves the far plane of
// the camera's view frustum (the copy the engine tests against, not the projection) out of the
// volumes' reach, and keeps the far caps from being clipped in one of two ways:
// - Depth clamping (OpenGL 3.2 or ARB_depth_clamp): the far caps land on the far plane.
// - An infinite far plane (Direct3D, which has no depth clamp): the whole frame is drawn with the
//   camera's projection taken to the limit of an infinitely far plane (the hook replaces it in
//   the camera pass), so the volumes and the scene share one depth mapping and no cap is ever
//   clipped. A user clip plane at the camera's far plane keeps the scene's own far clipping;
//   it is off while the volumes and the shadow fill draw, and on again for the transparent pass
//   (the hook registers there too, placed so far away that it draws first).
// The frame undoes everything right after drawAll (endShadowDepthClamp); the hook also undoes
// it at the start of the next drawAll if that was missed. What it changed is kept by the hook
// node itself, one per scene; the functions below find it among the root's children. Drivers
// without either (the software renderers) are left alone: they draw no shadows.
#include <irrlicht.h>

// Adds the hook to the scene root's children right after `after` (a child of the root, here
// the ground), or as the first child when `after` is null or not the root's child. Every node
// that carries a shadow volume must come later among the root's children, and the camera
// earlier. The scene graph owns the hook; returns it (not grabbed).
irr::scene::ISceneNode* addShadowDepthClampHook(irr::scene::ISceneManager* smgr,
                                                irr::scene::ISceneNode* after = nullptr);
// Switches clamping or the clip plane off, gives the driver the camera's own projection back and
// restores the camera's frustum, for whatever the scene's hook changed (nothing without a hook).
void endShadowDepthClamp(irr::scene::ISceneManager* smgr);
// Whether the scene's hook changed anything since the last endShadowDepthClamp (for tests).
bool shadowDepthClampActive(irr::scene::ISceneManager* smgr);

// How the far caps are kept; Automatic picks by driver (depth clamp on OpenGL that has it, the
// infinite far plane on Direct3D). Tests force one on the scene's hook to compare both on OpenGL.
enum class ShadowFarCaps { Automatic, DepthClamp, InfiniteFarPlane, None };
void forceShadowFarCaps(irr::scene::ISceneManager* smgr, ShadowFarCaps method);
// The method the scene's hook uses on the scene's driver (after any forcing).
ShadowFarCaps shadowFarCapsFor(irr::scene::ISceneManager* smgr);
