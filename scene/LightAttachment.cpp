/*
 * Looks up a light's attachment point among the physics model's ragdoll parts and returns that
 * part's scene node.
 */
#include "scene/LightAttachment.h"

#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"

irr::scene::ISceneNode* ragdollPartNode(PhysicsSystem* physics, const std::string& partName) {
  if (!physics || !physics->model) return nullptr;
  RagdollBody* part = findPart(physics->model, partName.c_str());
  return part ? part->sceneNode : nullptr;
}
