#include "scene/LightAttachment.h"

// HOOK: the physics library (findPart) is not linked yet; lights stay at the scene root.
irr::scene::ISceneNode* ragdollPartNode(PhysicsSystem*, const std::string&) { return nullptr; }
