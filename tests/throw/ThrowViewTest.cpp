// The throw's view works out a click's ray and a point's pixel exactly as the engine's camera and
// collision manager do for the same camera: the tools aim without a device and must pick what
// the game's camera picks, bit for bit.
#include "support/NullDevice.h"
#include "throw/ThrowView.h"

#include <gtest/gtest.h>

using namespace irr;

namespace {
bool same(const core::vector3df& a, const core::vector3df& b)
{
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

struct Views {
    ThrowView view;
    core::dimension2du window;
};
} // namespace

TEST(ThrowView, RaysAndPixelsAreTheEngineCamerasBitForBit)
{
    ThrowView sauna;
    sauna.position = {0.3f, 1.7f, -2.2f};
    sauna.target = {0.45f, 0.9f, 0.35f};
    ThrowView straightDown; // the up vector along the line of sight: the engine tilts it
    straightDown.position = {0, 5, 0};
    straightDown.target = {0, 0, 0};
    for (const Views& v : {Views{ThrowView{}, {1280, 720}}, Views{sauna, {1280, 720}},
                           Views{sauna, {800, 600}}, Views{straightDown, {1024, 768}}}) {
        IrrlichtDevice* device = openNullDevice(v.window);
        ASSERT_NE(device, nullptr);
        scene::ISceneManager* smgr = device->getSceneManager();
        scene::ICameraSceneNode* camera = smgr->addCameraSceneNode();
        camera->setNearValue(v.view.nearValue);
        camera->setFarValue(v.view.farValue);
        camera->setFOV(v.view.fieldOfView);
        camera->setPosition(v.view.position);
        camera->setTarget(v.view.target);
        camera->setAspectRatio(float(v.window.Width) / float(v.window.Height));
        camera->updateAbsolutePosition();
        camera->render();
        scene::ISceneCollisionManager* collisions = smgr->getSceneCollisionManager();
        for (int y = 0; y < int(v.window.Height); y += 37)
            for (int x = 0; x < int(v.window.Width); x += 41) {
                const core::line3df engine =
                    collisions->getRayFromScreenCoordinates({x, y}, camera);
                const core::line3df ours = rayThroughPixel(v.view, v.window, {x, y});
                ASSERT_TRUE(same(engine.start, ours.start)) << x << " " << y;
                ASSERT_TRUE(same(engine.end, ours.end)) << x << " " << y;
                const core::vector3df point = engine.start + (engine.end - engine.start) * 0.01f;
                ASSERT_EQ(collisions->getScreenCoordinatesFrom3DPosition(point, camera),
                          pixelOf(v.view, v.window, point))
                    << x << " " << y;
            }
        const core::vector3df behind = v.view.position * 2.0f - v.view.target;
        EXPECT_EQ(collisions->getScreenCoordinatesFrom3DPosition(behind, camera),
                  pixelOf(v.view, v.window, behind));
        device->drop();
    }
}
