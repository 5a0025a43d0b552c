// The play state's clock, phase machine, keys and mouse routing on the real scene.
#include "support/GameFixture.h"
#include "support/InputEvents.h"

#include "audio/SoundSystem.h"
#include "physics/PhysicsSystem.h"

#include <cmath>

using namespace irr;

namespace {
using input::keyPress;

// Builds presses and releases alike; the name only marks what the tests mostly feed it.
SEvent::SMouseInput mousePress(EMOUSE_INPUT_EVENT kind)
{
    return input::mouse(kind);
}
} // namespace

using PlayStateTest = GameFixture;

TEST_F(PlayStateTest, FirstUpdateAfterEnterSetsStartAndNowCountsFromIt)
{
    ASSERT_TRUE(loaded);
    // The time given to enter does not become the start: start stays 0 until the first update, so
    // a long load before the first frame is not counted as play time.
    state->enter(1234);
    EXPECT_EQ(state->phase, ThrowPhase::Ready);
    EXPECT_EQ(state->start, 0u);
    EXPECT_TRUE(state->update(16));
    EXPECT_EQ(state->start, 16u);
    EXPECT_EQ(state->now, 0u);
    // now counts from the first update's time, not from enter: 33 - 16 = 17.
    state->update(33);
    EXPECT_EQ(state->now, 17u);
}

TEST_F(PlayStateTest, SpaceLaunchesInReadyAndResetsInTheOtherPhases)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    runUpdates(5);
    // Space in Ready launches although onKeyDown reports false, and the launch is stamped with the
    // current play time.
    EXPECT_FALSE(state->onKeyDown(keyPress(KEY_SPACE)));
    EXPECT_EQ(state->phase, ThrowPhase::Flying);
    EXPECT_EQ(state->launchTime, state->now);
    EXPECT_EQ(recordedSounds(), std::vector<int>{SoundSystem::SC_SELECT});

    // Space during the flight abandons it at once: the figure is back at the spawn point.
    const core::vector3df standing = partPosition("Head");
    // Sixty updates of flight, so the head has surely left its standing place before the reset is
    // checked.
    runUpdates(60);
    EXPECT_GT(partPosition("Head").getDistanceFrom(standing), 1e-3f) << "the figure moved";
    state->onKeyDown(keyPress(KEY_SPACE));
    EXPECT_EQ(state->phase, ThrowPhase::Ready);
    EXPECT_LT(partPosition("Head").getDistanceFrom(standing), 1e-4f);
    // The reset also sets the physics clock back to the play clock, so a later launch starts from
    // the same time base.
    EXPECT_DOUBLE_EQ(app->physics.clockMs, double(state->now));

    // Space in Finished starts over.
    state->onKeyDown(keyPress(KEY_SPACE));
    // A fresh launch from Ready, then 601 updates, which is enough for the throw to reach
    // Finished.
    runUpdates(601);
    EXPECT_EQ(state->phase, ThrowPhase::Finished);
    state->onKeyDown(keyPress(KEY_SPACE));
    EXPECT_EQ(state->phase, ThrowPhase::Ready);
    // The two sounds are the two launches' selects; neither reset added one.
    EXPECT_EQ(recordedSounds().size(), 2u) << "resets are silent";
}

TEST_F(PlayStateTest, QAndEscapeQuitFromEveryPhase)
{
    ASSERT_TRUE(loaded);
    for (EKEY_CODE key : {KEY_KEY_Q, KEY_ESCAPE}) {
        for (ThrowPhase phase : {ThrowPhase::Ready, ThrowPhase::Flying, ThrowPhase::Finished}) {
            app->running = true;
            // The phase is forced directly, without running any updates, so only the key routing
            // is under test.
            state->phase = phase;
            EXPECT_TRUE(state->onKeyDown(keyPress(key)));
            EXPECT_FALSE(app->running);
            EXPECT_EQ(state->phase, phase) << "quitting changes nothing else";
        }
    }
}

TEST(PlayStateKeys, KeysReachTheGuiAsNavigationCodes)
{
    struct Case {
        EKEY_CODE key;
        bool shift;
        s32 code;
    };
    const Case cases[] = {{KEY_TAB, false, GUI_KEY_TAB},      {KEY_TAB, true, GUI_KEY_BACKTAB},
                          {KEY_RETURN, false, GUI_KEY_ENTER}, {KEY_LEFT, false, GUI_KEY_LEFT},
                          {KEY_RIGHT, false, GUI_KEY_RIGHT},  {KEY_UP, false, GUI_KEY_UP},
                          {KEY_DOWN, false, GUI_KEY_DOWN},    {KEY_KEY_A, false, GUI_KEY_NONE}};
    for (const Case& c : cases) {
        // A fresh state for each case, with no scene loaded, so no key code is left over from the
        // case before.
        PlayState local;
        SEvent::SKeyInput key = keyPress(c.key, c.shift);
        // Char and Control are set for every key, including one with no navigation code, to show
        // that both pass through unchanged whatever code the key maps to.
        key.Char = L'a';
        key.Control = true;
        local.onKeyDown(key);
        EXPECT_EQ(local.gui.key().code, c.code) << int(c.key);
        EXPECT_EQ(local.gui.key().character, 'a');
        EXPECT_EQ(local.gui.key().shift, c.shift);
        EXPECT_TRUE(local.gui.key().control);
    }
}

TEST_F(PlayStateTest, PressOverAPartPushesItWithEitherButton)
{
    ASSERT_TRUE(loaded);
    for (EMOUSE_INPUT_EVENT button : {EMIE_LMOUSE_PRESSED_DOWN, EMIE_RMOUSE_PRESSED_DOWN}) {
        SCOPED_TRACE(int(button));
        recordedSounds().clear();
        // Each button gets a fresh start, so the second loop begins in Ready with no shove
        // pending.
        enterAndStart();
        pointAt(partPosition("Thorax"));
        // One update lets a step pick the part under the pointer and show the marker there.
        runUpdates(1);
        ASSERT_TRUE(state->pickMarker->isVisible());
        ASSERT_NE(state->pickedBody, nullptr);
        RagdollBody* pushed = state->pickedBody;

        EXPECT_FALSE(state->onMouseDown(mousePress(button)));
        EXPECT_EQ(state->phase, ThrowPhase::Flying);
        EXPECT_FALSE(state->pickMarker->isVisible());
        // The hit sounds before the launch's select.
        EXPECT_EQ((recordedSounds()),
                  (std::vector<int>{SoundSystem::SC_HIT, SoundSystem::SC_SELECT}));
        // The force waits for the next step, horizontal and towards the stove.
        const dReal* force = dBodyGetForce(pushed->physics.body);
        // Only the horizontal components carry the force: magnitude 3000 in x and z, with y
        // exactly zero.
        EXPECT_NEAR(std::sqrt(force[0] * force[0] + force[2] * force[2]), 3000.0, 1e-6);
        EXPECT_EQ(force[1], 0.0);
        const core::vector3df stove = smgr->getSceneNodeFromName("kiuas")->getPosition();
        const core::vector3df from = state->pickMarker->getPosition();
        // A positive dot product with the vector from the marker to the stove means the push
        // points towards the stove.
        EXPECT_GT(force[0] * (stove.X - from.X) + force[2] * (stove.Z - from.Z), 0.0);
        // Released so the next button's loop does not start with a button held.
        state->onMouseUp(mousePress(EMIE_LMOUSE_LEFT_UP));
    }
}

// A quick move and press, as when both come between two steps: the press shoves the part under
// the pointer although no step has picked there yet; a second press before the next step does
// not shove again.
TEST_F(PlayStateTest, PressRightAfterAMoveShovesOncePerStep)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    pointAt(partPosition("Pelvis"));
    runUpdates(1);
    // The last pick was at the pelvis, so the press must look under the new pointer itself to find
    // the head.
    pointAt(partPosition("Head")); // no step between this move and the press
    recordedSounds().clear();
    state->onMouseDown(mousePress(EMIE_LMOUSE_PRESSED_DOWN));
    state->onMouseUp(mousePress(EMIE_LMOUSE_LEFT_UP));
    ASSERT_EQ(state->phase, ThrowPhase::Flying);
    RagdollBody* head = findPart(app->physics.model, "Head");
    EXPECT_EQ(state->pickedBody, head);
    const dReal* force = dBodyGetForce(head->physics.body);
    EXPECT_NEAR(std::sqrt(force[0] * force[0] + force[2] * force[2]), 3000.0, 1e-6);

    // A second press before any step; the force would read 6000 if it were added again.
    state->onMouseDown(mousePress(EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_NEAR(std::sqrt(force[0] * force[0] + force[2] * force[2]), 3000.0, 1e-6)
        << "one shove a step";
    // Only the first press made sounds; the ignored one is silent too.
    EXPECT_EQ((recordedSounds()), (std::vector<int>{SoundSystem::SC_HIT, SoundSystem::SC_SELECT}));
}

// The press shoves what the rules picked, at the picked point, towards the stove of the throw's
// world (read once at load): neither the marker (only its picture) nor the stove's node is asked
// again.
TEST_F(PlayStateTest, APressShovesThePickTowardsTheStoveFoundAtLoad)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(state->world().hasStove);
    scene::ISceneNode* stoveNode = smgr->getSceneNodeFromName("kiuas");
    ASSERT_NE(stoveNode, nullptr);
    // The world keeps the stove's place as the node had it at load.
    EXPECT_EQ(state->world().stove, stoveNode->getPosition());
    enterAndStart();
    pointAt(partPosition("Thorax"));
    runUpdates(1);
    const PartPick pick = state->pick();
    ASSERT_NE(pick.part, nullptr);
    EXPECT_EQ(pick.part, state->pickedBody);
    EXPECT_EQ(pick.point, state->pickMarker->getPosition());
    EXPECT_NEAR(pick.normal.getLength(), 1.0f, 1e-4f);

    scene::IBillboardSceneNode* marker = state->pickMarker;
    // With the marker gone and no node named "kiuas", a press that consulted either would find
    // nothing; both are restored after the release so the rest of the test and the fixture see the
    // scene intact.
    state->pickMarker = nullptr;
    stoveNode->setName("renamed");
    state->onMouseDown(mousePress(EMIE_LMOUSE_PRESSED_DOWN));
    state->onMouseUp(mousePress(EMIE_LMOUSE_LEFT_UP));
    state->pickMarker = marker;
    stoveNode->setName("kiuas");

    EXPECT_EQ(state->phase, ThrowPhase::Flying);
    // The shove consumes the pick, so the next shove needs a fresh one.
    EXPECT_EQ(state->pick().part, nullptr) << "a shove uses the pick up";
    ASSERT_EQ(state->currentThrow().recording().shoves.size(), 1u);
    const ReplayShove& shove = state->currentThrow().recording().shoves[0];
    // The recording names the part by its file name and keeps the picked point, not the marker's.
    EXPECT_EQ(shove.part, pick.part->fileName);
    EXPECT_EQ(core::vector3df(shove.x, shove.y, shove.z), pick.point);
    const dReal* force = dBodyGetForce(pick.part->physics.body);
    const core::vector3df stove = state->world().stove;
    EXPECT_NEAR(std::sqrt(force[0] * force[0] + force[2] * force[2]), 3000.0, 1e-6);
    EXPECT_GT(force[0] * (stove.X - pick.point.X) + force[2] * (stove.Z - pick.point.Z), 0.0);
}

TEST_F(PlayStateTest, PressOverEmptySpaceDoesNothing)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    SEvent::SMouseInput move{};
    move.X = 2;
    move.Y = 2;
    move.Event = EMIE_MOUSE_MOVED;
    // Near the top-left corner, where no part of the figure lies.
    state->onMouseMove(move);
    runUpdates(1);
    EXPECT_FALSE(state->pickMarker->isVisible());
    state->onMouseDown(mousePress(EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_EQ(state->phase, ThrowPhase::Ready);
    EXPECT_TRUE(recordedSounds().empty());
}

TEST_F(PlayStateTest, ThePhysicsRunsOnlyWhileFlying)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    runUpdates(30);
    // Thirty updates in Ready leave the physics clock at exactly zero.
    EXPECT_DOUBLE_EQ(app->physics.clockMs, 0.0) << "frozen in Ready";
    state->startThrow();
    const double launchedClock = app->physics.clockMs;
    runUpdates(10);
    // Ten updates advance exactly ten steps, however far the update times run ahead of the
    // physics.
    EXPECT_NEAR(app->physics.clockMs - launchedClock, 10 * kStepMs, 1e-6)
        << "one step per update even when the clock lags";
    // Enough updates for the throw to end; the assert stops the test if it did not.
    runUpdates(600);
    ASSERT_EQ(state->phase, ThrowPhase::Finished);
    const double finishedClock = app->physics.clockMs;
    runUpdates(30);
    EXPECT_DOUBLE_EQ(app->physics.clockMs, finishedClock) << "frozen when finished";
}

TEST_F(PlayStateTest, LeftStateDrawsNothingUntilLoadedAgain)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    state->leave();
    // Leaving drops the lighting settings that render would otherwise read.
    EXPECT_EQ(state->lighting, nullptr);
    const u32 before = device->getVideoDriver()->getPrimitiveCountDrawn();
    state->render(device); // must not touch the missing settings
    // An unchanged primitive count shows that render drew nothing at all.
    EXPECT_EQ(device->getVideoDriver()->getPrimitiveCountDrawn(), before);
}
