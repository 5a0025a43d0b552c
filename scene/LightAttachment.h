#pragma once
// Where a light from the lighting file attaches: the scene node of the ragdoll part with this
// name (ignoring letter case), or null when there is no physics, no model or no such part.
#include <irrlicht.h>

#include <string>

class PhysicsSystem;

irr::scene::ISceneNode* ragdollPartNode(PhysicsSystem* physics, const std::string& partName);
