// The shove map's floor throws with bare ODE calls in the room the game loads: its boxes and its
// figure must stand exactly where the game's do, or the map's ratio to it means nothing.
#include "support/BareThrow.h"
#include "support/SaunaPhysics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The bare world's room boxes in the order they were given (their tags follow the plane's).
std::vector<dGeomID> roomBoxGeoms(const bare::World& w, size_t count)
{
    std::vector<dGeomID> out(count, nullptr);
    for (int i = 0; i < dSpaceGetNumGeoms(w.space); ++i) {
        dGeomID g = dSpaceGetGeom(w.space, i);
        const auto* tag = static_cast<const bare::GeomTag*>(dGeomGetData(g));
        const size_t index = static_cast<size_t>(tag - w.tags.data());
        if (tag->kind != 3 && index >= 1 && index <= count)
            out[index - 1] = g;
    }
    return out;
}

bool samePlacement(dGeomID a, dGeomID b)
{
    dVector3 la, lb;
    dGeomBoxGetLengths(a, la);
    dGeomBoxGetLengths(b, lb);
    return std::memcmp(dGeomGetPosition(a), dGeomGetPosition(b), 3 * sizeof(dReal)) == 0 &&
        std::memcmp(dGeomGetRotation(a), dGeomGetRotation(b), 12 * sizeof(dReal)) == 0 &&
        std::memcmp(la, lb, 3 * sizeof(dReal)) == 0;
}

} // namespace

TEST(SaunaBareRoom, BoxesAndFigureStandBitForBitWhereTheGameBuildsThem)
{
    sauna::SaunaPhysics room;
    ASSERT_TRUE(room.ok);
    PhysicsSystem& physics = room.physics();
    physics.reset(0);
    const std::vector<bare::Box> boxes = bare::roomBoxes(physics);

    std::vector<dGeomID> game;
    for (RoomObject* o : roomObjects(&physics))
        if (o->type == OBJ_BOX)
            game.push_back(o->handle()->geom);
    ASSERT_EQ(boxes.size(), game.size());
    EXPECT_GT(boxes.size(), 2u); // the whole sauna, not the two boxes of the test room
    int hot = 0, rotated = 0;
    for (const bare::Box& b : boxes) {
        hot += b.hot;
        rotated += b.q[0] != 0 || b.q[1] != 0 || b.q[2] != 0;
    }
    EXPECT_GT(hot, 0); // the stones burn, the rest of the room does not
    EXPECT_LT(hot, static_cast<int>(boxes.size()));
    EXPECT_GT(rotated, 0); // the scene turns some boxes: the rotation must come across

    bare::World w;
    bare::build(w, *physics.model, boxes, physics.spawnOffset);
    const std::vector<dGeomID> built = roomBoxGeoms(w, boxes.size());
    for (size_t i = 0; i < game.size(); ++i) {
        ASSERT_NE(built[i], nullptr) << "box " << i;
        EXPECT_TRUE(samePlacement(built[i], game[i])) << "box " << i;
    }

    // The figure at the spawn point: every part's body where the game's reset put it.
    ASSERT_EQ(w.parts.size(), physics.model->bodies.size());
    size_t i = 0;
    for (const auto& e : physics.model->bodies) { // both in the model's id order
        const bare::Part& p = w.parts[i++];
        const RagdollBody& rb = *e.second;
        EXPECT_EQ(std::memcmp(dBodyGetPosition(p.body), dBodyGetPosition(rb.physics.body),
                              3 * sizeof(dReal)),
                  0)
            << rb.fileName;
        EXPECT_EQ(std::memcmp(dBodyGetRotation(p.body), dBodyGetRotation(rb.physics.body),
                              12 * sizeof(dReal)),
                  0)
            << rb.fileName;
    }
    bare::destroy(w);
}
