#pragma once
// A null-device GameApp (so glow colouring finds the scene manager) and the fixture test room,
// reset at time 0 with the figure at the origin.
#include "app/GameApp.h"
#include "tests/physics/TestRoom.h"

#include <gtest/gtest.h>

#include <memory>

class PhysicsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        app = std::make_unique<GameApp>(device);
        ASSERT_TRUE(app->initFramework(device));
        smgr = device->getSceneManager();
        room = std::make_unique<TestRoom>(smgr);
        ASSERT_TRUE(room->ok);
        room->physics.reset(0);
    }
    void TearDown() override
    {
        room.reset();
        app.reset();
        if (device)
            device->drop();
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

    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<GameApp> app;
    irr::scene::ISceneManager* smgr = nullptr;
    std::unique_ptr<TestRoom> room;
};
