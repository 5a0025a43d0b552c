#include "throw/ThrowWorld.h"

#include "common/FpuPrecision.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"

#include <algorithm>
#include <cmath>

using namespace irr;

bool buildThrowPhysics(const ThrowWorld& world, PhysicsSystem& physics)
{
    // The calling thread computes at the precision the game's main thread does (the x87 unit's
    // default differs between platforms); a thread that steps this physics sets it too.
    setFpuDoublePrecision();
    if (!world.model || !physics.initWithModel(copyRagdollModel(*world.model, &physics)))
        return false;
    // The game's own order: the ragdoll exists before the room (its load resets once first),
    // then the boxes, then the floor; the first reset rebuilds them all as every throw does.
    physics.reset(0);
    for (const RoomBoxDef& box : world.boxes)
        addRoomBox(&physics, box);
    physics.addFloor();
    std::copy(world.spawn, world.spawn + 3, physics.spawnOffset);
    physics.reset(0);
    return true;
}

core::aabbox3df measureRoom(const PhysicsSystem& physics)
{
    // Every room box's extent as the scene placed it; the floor plane has none.
    core::aabbox3df room(0, 0, 0, 0, 0, 0);
    bool first = true;
    for (RoomObject* object : roomObjects(&physics)) {
        dReal b[6];
        if (object->type != OBJ_BOX || !geomBounds(object->handle(), b))
            continue;
        const core::aabbox3df box(static_cast<float>(b[0]), static_cast<float>(b[2]),
                                  static_cast<float>(b[4]), static_cast<float>(b[1]),
                                  static_cast<float>(b[3]), static_cast<float>(b[5]));
        if (first)
            room = box;
        else
            room.addInternalBox(box);
        first = false;
    }
    // A generous box: the room's largest extent again beyond it on every side. Points on the
    // figure, which the room's walls keep in, are always far inside.
    const core::vector3df extent = room.getExtent();
    const float margin = std::max(std::max(extent.X, extent.Y), std::max(extent.Z, 1.0f));
    room.MinEdge -= core::vector3df(margin);
    room.MaxEdge += core::vector3df(margin);
    return room;
}

bool figureInRoom(const PhysicsSystem& physics, const core::aabbox3df& room)
{
    for (int i = 0; i < kPartCount; ++i) {
        const RagdollBody* part = ragdollPart(&physics, i);
        if (!part || !part->physics.body)
            continue;
        const core::vector3d<dReal> p = bodyPosition(&part->physics);
        dReal q[4];
        bodyQuaternion(&part->physics, q);
        for (int k = 0; k < 4; ++k)
            if (!std::isfinite(q[k]))
                return false;
        // Written so that NaN fails it too.
        if (!(p.X >= room.MinEdge.X && p.X <= room.MaxEdge.X && p.Y >= room.MinEdge.Y &&
              p.Y <= room.MaxEdge.Y && p.Z >= room.MinEdge.Z && p.Z <= room.MaxEdge.Z))
            return false;
    }
    return true;
}

double throwScore(const PhysicsSystem& physics)
{
    return static_cast<double>(physics.model ? totalDamage(physics.model) : 0.0f) * kScoreScale;
}
