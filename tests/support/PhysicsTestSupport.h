#pragma once
// A null device (whose scene manager colours the glowing part meshes) and the fixture test room,
// reset at time 0 with the figure at the origin.
#include "support/NullDeviceTest.h"
#include "support/TestRoom.h"

// The physics tests are white-box: they read the world's private registries.
#include "physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <memory>

class PhysicsFixture : public NullDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NullDeviceTest::SetUp());
        room = std::make_unique<TestRoom>(smgr);
        ASSERT_TRUE(room->ok);
        room->physics.reset(0);
    }
    void TearDown() override
    {
        room.reset();
        NullDeviceTest::TearDown();
    }

    PhysicsSystem& physics() { return room->physics; }
    PhysicsWorld* world() { return room->physics.world; }
    RagdollModel* model() { return room->physics.model; }
    RagdollBody* part(int index) { return room->part(index); }

    // A cube mesh node for a part, so its glow colouring can be read back.
    irr::scene::IMesh* giveMeshNode(RagdollBody* body)
    {
        irr::scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh();
        body->sceneNode = smgr->addMeshSceneNode(cube);
        cube->drop();
        return static_cast<irr::scene::IMeshSceneNode*>(body->sceneNode)->getMesh();
    }
    static irr::video::SColor firstVertexColour(irr::scene::IMesh* mesh)
    {
        auto* v = static_cast<irr::video::S3DVertex*>(mesh->getMeshBuffer(0)->getVertices());
        return v[0].Color;
    }

    std::unique_ptr<TestRoom> room;
};
