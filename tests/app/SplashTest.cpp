#include "app/GameApp.h"
#include "support/NullDevice.h"

#include <gtest/gtest.h>

using namespace irr;

namespace {
SEvent key(EKEY_CODE code, bool down)
{
    SEvent e{};
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = code;
    e.KeyInput.PressedDown = down;
    return e;
}
SEvent mouse(EMOUSE_INPUT_EVENT kind)
{
    SEvent e{};
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = kind;
    return e;
}
} // namespace

TEST(SplashSkip, OnlySpaceOrLeftPressSkips)
{
    struct Case {
        SEvent event;
        bool skips;
        const char* name;
    };
    const Case cases[] = {
        {key(KEY_SPACE, true), true, "space down"},
        {mouse(EMIE_LMOUSE_PRESSED_DOWN), true, "left press"},
        {key(KEY_SPACE, false), false, "space up"},
        {key(KEY_RETURN, true), false, "return"},
        {key(KEY_KEY_Q, true), false, "q"},
        {mouse(EMIE_RMOUSE_PRESSED_DOWN), false, "right press"},
        {mouse(EMIE_LMOUSE_LEFT_UP), false, "left release"},
        {mouse(EMIE_MOUSE_MOVED), false, "move"},
    };
    for (const Case& c : cases) {
        SplashSkipReceiver receiver;
        EXPECT_EQ(receiver.OnEvent(c.event), c.skips) << c.name;
        EXPECT_EQ(receiver.skip, c.skips) << c.name;
    }
}

TEST(SplashWait, SkipEndsWaitAtOnceOtherwiseThreeSeconds)
{
    IrrlichtDevice* device = openNullDevice({320, 240});
    ASSERT_NE(device, nullptr);
    GameApp app(device);
    ASSERT_TRUE(app.initFramework(device));
    ITimer* timer = device->getTimer();

    // A press delivered before a check ends the wait after the next engine run.
    app.splashSkip.skip = false;
    device->setEventReceiver(&app.splashSkip);
    device->postEventFromUser(key(KEY_SPACE, true));
    u32 before = timer->getRealTime();
    app.waitSplash(timer->getTime());
    EXPECT_LT(timer->getRealTime() - before, 500u);

    // Another key does not end it: the wait lasts until three seconds after the splash.
    app.splashSkip.skip = false;
    device->postEventFromUser(key(KEY_KEY_X, true));
    before = timer->getRealTime();
    app.waitSplash(timer->getTime() - 2500); // the splash was shown 2.5 s ago
    const u32 waited = timer->getRealTime() - before;
    EXPECT_GE(waited, 450u);
    EXPECT_LT(waited, 2000u);

    // Loading that took longer than three seconds: the first check ends the wait.
    before = timer->getRealTime();
    app.waitSplash(timer->getTime() - 5000);
    EXPECT_LT(timer->getRealTime() - before, 200u);
    device->setEventReceiver(nullptr);
    device->drop();
}
