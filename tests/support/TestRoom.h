#pragma once
// The physics test room for tests and benchmarks: a PhysicsSystem with the fixture ragdoll, a
// ground plane, the stove and the hot stones registered as room boxes. With a scene manager the
// boxes get named empty scene nodes (the stones' name makes them burn).
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "support/RagdollFixture.h"

#include <irrlicht.h>

#include <functional>
#include <string>

struct TestRoom {
    PhysicsSystem physics;
    GroundPlane* ground = nullptr;
    PhysicsBox* stove = nullptr;
    PhysicsBox* stones = nullptr;

    // adjust changes the model after the reader accepted it, before the ragdoll is built (values
    // the reader would refuse, for probes of the simulation's limits).
    explicit TestRoom(irr::scene::ISceneManager* smgr, const std::string& xml = fixture::modelXml(),
                      const std::function<void(RagdollModel&)>& adjust = {})
    {
        const ByteBuffer bytes(xml.begin(), xml.end());
        ModelReadResult r = readRagdollModel(&physics, bytes);
        if (r.ok && r.model && adjust)
            adjust(*r.model);
        ok = r.ok && physics.initWithModel(r.model);
        if (!ok)
            return;
        ground = createGroundPlane(&physics);
        stove = addBox(smgr, fixture::kStove);
        stones = addBox(smgr, fixture::kStones);
    }
    ~TestRoom()
    {
        delete ground; // before the space goes
    }

    PhysicsBox* addBox(irr::scene::ISceneManager* smgr, const fixture::RoomBox& def)
    {
        PhysicsBox* box = createBox(&physics, def.sx, def.sy, def.sz);
        box->setPosition(def.x, def.y, def.z);
        box->name = def.node;
        if (smgr)
            box->sceneNode = smgr->addEmptySceneNode(nullptr, -1);
        if (box->sceneNode)
            box->sceneNode->setName(def.node);
        addRoomObject(&physics, box);
        return box;
    }

    RagdollBody* part(int index) const { return ragdollPart(&physics, index); }

    bool ok = false;
};
