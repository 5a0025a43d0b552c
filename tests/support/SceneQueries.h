#pragma once
// Small look-ups into the loaded play scene shared by the game tests.
#include "physics/PhysicsObject.h"

#include <irrlicht.h>

#include <vector>

inline bool hasShadowVolume(irr::scene::ISceneNode* node)
{
    const irr::core::list<irr::scene::ISceneNode*>& children = node->getChildren();
    for (auto it = children.begin(); it != children.end(); ++it)
        if ((*it)->getType() == irr::scene::ESNT_SHADOW_VOLUME)
            return true;
    return false;
}

inline irr::video::SColor firstVertexColour(irr::scene::ISceneNode* node)
{
    irr::scene::IMesh* mesh =
        static_cast<irr::scene::IAnimatedMeshSceneNode*>(node)->getMesh()->getMesh(0);
    return static_cast<irr::video::S3DVertex*>(mesh->getMeshBuffer(0)->getVertices())[0].Color;
}

// The converted room nodes in conversion order: animated mesh nodes directly under the root
// whose id is not a ragdoll part's (part ids have bit 31 set).
inline std::vector<irr::scene::ISceneNode*> roomMeshNodes(irr::scene::ISceneManager* smgr)
{
    std::vector<irr::scene::ISceneNode*> out;
    const irr::core::list<irr::scene::ISceneNode*>& children =
        smgr->getRootSceneNode()->getChildren();
    for (auto it = children.begin(); it != children.end(); ++it)
        if ((*it)->getType() == irr::scene::ESNT_ANIMATED_MESH && (*it)->getID() >= 0)
            out.push_back(*it);
    return out;
}

// The physics box whose scene node is node, or none.
inline PhysicsBox* boxOf(PhysicsSystem* physics, irr::scene::ISceneNode* node)
{
    for (RoomObject* object : roomObjects(physics))
        if (object->sceneNode == node)
            return dynamic_cast<PhysicsBox*>(object);
    return nullptr;
}
