#pragma once
// The real physics on the generated content: the model from cursor.dat, the room boxes made from
// the scene's cuboids like the game's scene loading makes them, the ground plane and the spawn
// offset; plus one throw as the game does it (force 3000 towards the stove, horizontal).
#include "tests/content3d/SaunaFixture.h"

#include "common/DataFile.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsSystem.h"
#include "physics/PhysicsWorld.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "scene/CuboidSceneNode.h"

#include <ode/ode.h>

#include <cmath>

namespace sauna {

struct SaunaPhysics {
    LoadedScene scene;
    PhysicsSystem physics;
    GroundPlane* ground = nullptr;
    irr::core::vector3df stove;
    bool ok = false;

    SaunaPhysics()
    {
        ByteBuffer bytes;
        if (!scene.ok || !readWholeFile(dataDir() + "/cursor.dat", bytes))
            return;
        ModelReadResult r = readRagdollModel(&physics, bytes);
        if (!r.ok || !physics.initWithModel(r.model))
            return;
        using namespace irr;
        scene::ISceneManager* smgr = scene.smgr();
        core::array<scene::ISceneNode*> cuboids;
        smgr->getSceneNodesFromType(ESNT_CUBOID, cuboids, smgr->getRootSceneNode());
        for (u32 i = 0; i < cuboids.size(); ++i) {
            auto* c = static_cast<CuboidSceneNode*>(cuboids[i]);
            c->updateAbsolutePosition();
            const core::matrix4& m = c->getAbsoluteTransformation();
            const core::vector3df rot = m.getRotationDegrees(), t = m.getTranslation();
            core::quaternion q(rot * core::DEGTORAD);
            q.normalize();
            PhysicsBox* box = createBox(&physics, c->getSize().X, c->getSize().Y, c->getSize().Z);
            box->setPosition(t.X, t.Y, t.Z);
            box->quaternion[0] = q.X;
            box->quaternion[1] = q.Y;
            box->quaternion[2] = q.Z;
            box->quaternion[3] = q.W;
            box->useQuaternion = true;
            box->setRotationQuaternion(q.W, q.X, q.Y, q.Z);
            box->sceneNode = smgr->addEmptySceneNode(nullptr, c->getID());
            box->sceneNode->setName(c->getName());
            physics.world->sceneObjects[box->id] = box;
            if (std::string(c->getName()) == "kiuas")
                stove = t;
        }
        ground = createGroundPlane(&physics);
        scene::ISceneNode* spawn = smgr->getSceneNodeFromName("spawn");
        const core::aabbox3df& bb = spawn->getBoundingBox();
        physics.spawnOffset[0] = spawn->getPosition().X;
        physics.spawnOffset[1] = spawn->getPosition().Y - (bb.MaxEdge.Y - bb.MinEdge.Y) * 0.5f;
        physics.spawnOffset[2] = spawn->getPosition().Z;
        physics.reset(0);
        ok = true;
    }
    ~SaunaPhysics() { delete ground; }

    bool atRest() const
    {
        for (RagdollBody* part : physics.world->partTable)
            if (dBodyIsEnabled(part->handle()->body))
                return false;
        return true;
    }

    // Shoves part at its body position plus offset (world) and runs the 10 s throw; calls
    // perStep after every step; stops early once every part has come to rest (ODE disabled them
    // all). Returns the number of steps run.
    template <typename PerStep>
    int throwPart(int partIndex, const dReal offset[3], PerStep perStep)
    {
        physics.reset(0);
        RagdollBody* part = physics.world->partTable[partIndex];
        const dReal* p = dBodyGetPosition(part->handle()->body);
        const dReal point[3] = {p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]};
        dReal dx = stove.X - point[0], dz = stove.Z - point[2];
        const dReal len = std::sqrt(dx * dx + dz * dz);
        if (len > 0) {
            dx /= len;
            dz /= len;
        }
        applyForceAt(part->handle(), dx * 3000, 0, dz * 3000, point[0], point[1], point[2]);
        int steps = 0;
        for (uint32_t now = 0; now <= 10000; now += 17) {
            if (physics.step(now)) {
                ++steps;
                perStep();
                if (atRest())
                    break;
            }
        }
        return steps;
    }
};

} // namespace sauna
