// The play camera's orbit control on the null device: from the engine's own starting orbit it
// moves the camera exactly as the engine's Maya-style animator does for every button, zooms on
// vertical drags and with the wheel too, and aligned to a placed camera it leaves the view where
// it was until the mouse drags it.
#include "game/OrbitCamera.h"
#include "support/NullDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace irr;

namespace {
struct Device {
    IrrlichtDevice* device;
    Device() : device(openNullDevice({800, 600})) {}
    ~Device() { device->drop(); }
};

// A camera of the device's scene with the play camera's orbit animator, placed at position and
// looking at target.
struct OrbitRig {
    scene::ICameraSceneNode* camera;
    OrbitCameraAnimator* orbit; // owned by the camera
};

OrbitRig addOrbitCamera(Device& d, const core::vector3df& position, const core::vector3df& target)
{
    scene::ICameraSceneNode* camera = d.device->getSceneManager()->addCameraSceneNode(nullptr);
    auto* orbit = new OrbitCameraAnimator(d.device->getCursorControl(), -300.0f, 10.0f, 15.0f);
    camera->addAnimator(orbit);
    orbit->drop();
    camera->setPosition(position);
    camera->setTarget(target);
    return {camera, orbit};
}

void expectNear(const core::vector3df& a, const core::vector3df& b, float tolerance,
                const char* what)
{
    EXPECT_NEAR(a.X, b.X, tolerance) << what;
    EXPECT_NEAR(a.Y, b.Y, tolerance) << what;
    EXPECT_NEAR(a.Z, b.Z, tolerance) << what;
}

void sendMouse(scene::ICameraSceneNode* camera, EMOUSE_INPUT_EVENT kind)
{
    SEvent event{};
    event.EventType = EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    camera->OnEvent(event);
}

// One frame: the camera's animators run and its view is rebuilt, as drawAll does.
void frame(scene::ISceneManager* smgr, u32 timeMs)
{
    smgr->getRootSceneNode()->OnAnimate(timeMs);
    smgr->getActiveCamera()->render();
}

struct Step {
    int x, y;                 // pointer position, pixels
    EMOUSE_INPUT_EVENT event; // sent after the pointer moved (EMIE_COUNT: none)
};

struct Drag {
    const char* name;
    std::vector<Step> steps;
};

std::vector<Step> drag(EMOUSE_INPUT_EVENT down, EMOUSE_INPUT_EVENT up, int dx, int dy)
{
    return {{400, 300, EMIE_MOUSE_MOVED},
            {400, 300, down},
            {400 + dx / 2, 300 + dy / 2, EMIE_MOUSE_MOVED},
            {400 + dx, 300 + dy, EMIE_MOUSE_MOVED},
            {400 + dx, 300 + dy, up},
            {400, 300, EMIE_MOUSE_MOVED}};
}
} // namespace

TEST(OrbitCamera, DragsMoveTheCameraAsTheEnginesMayaCameraDoes)
{
    const std::vector<Drag> drags = {
        {"left rotates", drag(EMIE_LMOUSE_PRESSED_DOWN, EMIE_LMOUSE_LEFT_UP, 120, -70)},
        // Zoom drags sideways, as the engine zooms (ours also zooms on vertical motion).
        {"middle zooms", drag(EMIE_MMOUSE_PRESSED_DOWN, EMIE_MMOUSE_LEFT_UP, -90, 0)},
        {"right pans", drag(EMIE_RMOUSE_PRESSED_DOWN, EMIE_RMOUSE_LEFT_UP, 60, 50)},
        {"left and right zoom",
         {{400, 300, EMIE_MOUSE_MOVED},
          {400, 300, EMIE_LMOUSE_PRESSED_DOWN},
          {400, 300, EMIE_RMOUSE_PRESSED_DOWN},
          {330, 300, EMIE_MOUSE_MOVED},
          {330, 300, EMIE_RMOUSE_LEFT_UP},
          {330, 300, EMIE_LMOUSE_LEFT_UP}}},
    };
    for (const Drag& d : drags) {
        Device engineDevice, ownDevice;
        // The engine's animator and ours, each on its own device with the same window size.
        scene::ISceneManager* engineScene = engineDevice.device->getSceneManager();
        scene::ICameraSceneNode* engine =
            engineScene->addCameraSceneNodeMaya(nullptr, -300.0f, 10.0f, 15.0f, -1, 5.0f);
        scene::ISceneManager* ownScene = ownDevice.device->getSceneManager();
        scene::ICameraSceneNode* own = ownScene->addCameraSceneNode(nullptr);
        auto* orbit = new OrbitCameraAnimator(ownDevice.device->getCursorControl(), -300.0f, 10.0f,
                                              15.0f, 5.0f);
        own->addAnimator(orbit);
        orbit->drop();
        for (scene::ICameraSceneNode* camera : {engine, own}) {
            camera->setPosition(core::vector3df(1, 2, 3));
            camera->setTarget(core::vector3df(0.5f, 1, -1));
        }

        u32 time = 0;
        const auto both = [&] {
            frame(engineScene, time);
            frame(ownScene, time);
            time += 16;
            SCOPED_TRACE(d.name);
            expectNear(own->getPosition(), engine->getPosition(), 1e-4f, "position");
            expectNear(own->getTarget(), engine->getTarget(), 1e-4f, "target");
            expectNear(own->getUpVector(), engine->getUpVector(), 1e-4f, "up");
        };
        both();
        const core::vector3df startPosition = engine->getPosition();
        const core::vector3df startTarget = engine->getTarget();
        for (const Step& step : d.steps) {
            engineDevice.device->getCursorControl()->setPosition(step.x, step.y);
            ownDevice.device->getCursorControl()->setPosition(step.x, step.y);
            sendMouse(engine, step.event);
            sendMouse(own, step.event);
            both();
        }
        EXPECT_GT(own->getPosition().getDistanceFrom(startPosition) +
                      own->getTarget().getDistanceFrom(startTarget),
                  0.1f)
            << d.name << ": the drag moved nothing";
    }
}

// A middle drag up comes closer and one down goes back, as far as a drag sideways would; the
// wheel comes a tenth closer a notch up and goes a tenth back a notch down.
TEST(OrbitCamera, VerticalZoomDragsAndTheWheelZoom)
{
    Device d;
    scene::ISceneManager* smgr = d.device->getSceneManager();
    const OrbitRig rig = addOrbitCamera(d, core::vector3df(1, 2, 3), core::vector3df(0.5f, 1, -1));
    scene::ICameraSceneNode* camera = rig.camera;
    OrbitCameraAnimator* orbit = rig.orbit;
    camera->updateAbsolutePosition();
    orbit->alignTo(camera);
    frame(smgr, 16);
    const auto distance = [camera] {
        return camera->getPosition().getDistanceFrom(camera->getTarget());
    };
    const float start = distance();
    u32 time = 32;
    const auto play = [&](const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            d.device->getCursorControl()->setPosition(step.x, step.y);
            sendMouse(camera, step.event);
            frame(smgr, time += 16);
        }
    };
    play(drag(EMIE_MMOUSE_PRESSED_DOWN, EMIE_MMOUSE_LEFT_UP, 0, -30)); // up: 30 of 600 pixels
    EXPECT_NEAR(distance(), start - 10.0f * 30 / 600, 1e-3f);
    play(drag(EMIE_MMOUSE_PRESSED_DOWN, EMIE_MMOUSE_LEFT_UP, 0, 30));
    EXPECT_NEAR(distance(), start, 1e-3f);
    SEvent wheel{};
    wheel.EventType = EET_MOUSE_INPUT_EVENT;
    wheel.MouseInput.Event = EMIE_MOUSE_WHEEL;
    wheel.MouseInput.Wheel = 1;
    EXPECT_TRUE(camera->OnEvent(wheel));
    frame(smgr, time += 16);
    EXPECT_NEAR(distance(), start * 0.9f, 1e-3f);
    wheel.MouseInput.Wheel = -1;
    camera->OnEvent(wheel);
    frame(smgr, time += 16);
    EXPECT_NEAR(distance(), start, 1e-3f);
}

TEST(OrbitCamera, AlignedToAPlacedCameraKeepsItsViewUntilDragged)
{
    struct Placement {
        core::vector3df position, target;
    };
    const Placement placements[] = {
        {{1.5f, 2.2f, -3.4f}, {0.2f, 0.8f, 0.4f}},    // above, in front
        {{-2.0f, 0.5f, 2.5f}, {0.0f, 1.0f, 0.0f}},    // below the target, behind
        {{4.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},     // level, along +X (the engine's own start)
        {{-3.0f, 1.0f, -0.001f}, {0.0f, 1.0f, 0.0f}}, // level, along -X
        {{0.3f, 9.0f, 0.2f}, {0.0f, 0.0f, 0.0f}},     // nearly straight down
    };
    for (const Placement& p : placements) {
        Device d;
        scene::ISceneManager* smgr = d.device->getSceneManager();
        const OrbitRig rig = addOrbitCamera(d, p.position, p.target);
        scene::ICameraSceneNode* camera = rig.camera;
        OrbitCameraAnimator* orbit = rig.orbit;
        camera->setUpVector(core::vector3df(0, 1, 0));
        camera->updateAbsolutePosition();
        camera->render();
        const core::matrix4 placedView = camera->getViewMatrix();
        orbit->alignTo(camera);
        EXPECT_NEAR(orbit->getDistance(), p.position.getDistanceFrom(p.target), 1e-5f);

        // Frames with the pointer moving but no button down: the view stays.
        for (int i = 0; i < 3; ++i) {
            d.device->getCursorControl()->setPosition(100 + 50 * i, 80 + 30 * i);
            sendMouse(camera, EMIE_MOUSE_MOVED);
            frame(smgr, 16 * i);
            expectNear(camera->getPosition(), p.position, 1e-4f, "position");
            expectNear(camera->getTarget(), p.target, 1e-5f, "target");
            for (int k = 0; k < 16; ++k)
                EXPECT_NEAR(camera->getViewMatrix()[k], placedView[k], 1e-4f)
                    << "view element " << k;
        }

        // A left drag of a tenth of the window width turns the camera 30 degrees about the
        // vertical through the target, at the same distance and height.
        d.device->getCursorControl()->setPosition(300, 170);
        sendMouse(camera, EMIE_MOUSE_MOVED);
        sendMouse(camera, EMIE_LMOUSE_PRESSED_DOWN);
        frame(smgr, 100);
        d.device->getCursorControl()->setPosition(300 + 80, 170);
        sendMouse(camera, EMIE_MOUSE_MOVED);
        sendMouse(camera, EMIE_LMOUSE_LEFT_UP);
        frame(smgr, 116);
        const core::vector3df before = p.position - p.target;
        const core::vector3df after = camera->getPosition() - camera->getTarget();
        EXPECT_NEAR(after.getLength(), before.getLength(), 1e-4f);
        EXPECT_NEAR(after.Y, before.Y, 1e-4f);
        const core::vector2df flatBefore(before.X, before.Z), flatAfter(after.X, after.Z);
        if (flatBefore.getLength() > 0.5f) {
            EXPECT_NEAR(flatAfter.dotProduct(flatBefore) / flatBefore.getLengthSQ(),
                        std::cos(30.0 * core::DEGTORAD64), 1e-3);
        }
    }
}

TEST(OrbitCamera, HomePutsTheCameraBackAfterEveryKindOfDrag)
{
    const std::vector<Drag> drags = {
        {"rotated", drag(EMIE_LMOUSE_PRESSED_DOWN, EMIE_LMOUSE_LEFT_UP, 120, -70)},
        {"zoomed", drag(EMIE_MMOUSE_PRESSED_DOWN, EMIE_MMOUSE_LEFT_UP, -90, 40)},
        {"panned", drag(EMIE_RMOUSE_PRESSED_DOWN, EMIE_RMOUSE_LEFT_UP, 60, 50)},
    };
    const core::vector3df home(1.5f, 2.2f, -3.4f), homeTarget(0.2f, 0.8f, 0.4f);
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        Device device;
        scene::ISceneManager* smgr = device.device->getSceneManager();
        const OrbitRig rig = addOrbitCamera(device, home, homeTarget);
        scene::ICameraSceneNode* camera = rig.camera;
        OrbitCameraAnimator* orbit = rig.orbit;
        orbit->setHome(camera);
        u32 time = 0;
        frame(smgr, time);
        for (const Step& step : d.steps) {
            device.device->getCursorControl()->setPosition(step.x, step.y);
            sendMouse(camera, step.event);
            frame(smgr, time += 16);
        }
        ASSERT_GT(camera->getPosition().getDistanceFrom(home), 0.1f) << "the drag moved nothing";

        orbit->goHome(camera);
        for (int i = 0; i < 2; ++i) {
            frame(smgr, time += 16);
            expectNear(camera->getPosition(), home, 1e-4f, "position");
            expectNear(camera->getTarget(), homeTarget, 1e-4f, "target");
        }
        // A later drag orbits from home again.
        for (const Step& step : drag(EMIE_LMOUSE_PRESSED_DOWN, EMIE_LMOUSE_LEFT_UP, 80, 0)) {
            device.device->getCursorControl()->setPosition(step.x, step.y);
            sendMouse(camera, step.event);
            frame(smgr, time += 16);
        }
        EXPECT_NEAR(camera->getPosition().getDistanceFrom(homeTarget),
                    home.getDistanceFrom(homeTarget), 1e-4f);
    }
}
