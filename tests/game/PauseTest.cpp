// Pause and the overlay's hold on the real scene: while held, the state's clock, the physics,
// the countdown and the swell stand still; a throw held in the middle ends bit for bit as the
// same throw without the hold; P, a click and a lost focus pause and resume as documented.
#include "support/GameFixture.h"
#include "support/InputEvents.h"

#include "game/DamageReport.h"
#include "game/PlayOverlays.h"
#include "game/Records.h"
#include "support/PlayStateProbe.h"
#include "physics/PhysicsSystem.h"

using namespace irr;

namespace {
using input::keyPress;

SEvent::SMouseInput leftPress()
{
    return input::mouse(EMIE_LMOUSE_PRESSED_DOWN);
}

struct ThrowResult {
    double score = 0;
    uint64_t poseHash = 0;
    std::vector<ReplayCheck> checks;
};

enum class Hold { None, Pause, Overlay };

// Holds the state as the pause or an open overlay does, or lets it go.
void setHold(PlayState& state, Hold hold, bool on)
{
    if (hold == Hold::Pause && state.paused() != on)
        state.togglePause();
    if (hold == Hold::Overlay)
        state.overlays().show(on ? PlayOverlays::Shown::Settings : PlayOverlays::Shown::None);
}
} // namespace

class PauseTest : public GameFixture {
protected:
    // A throw from Ready with a shove at the launch and one in flight; with a hold of 150
    // updates after 200 flight updates (and another in the finish, before it is read).
    ThrowResult throwWith(Hold hold)
    {
        if (state->phase != ThrowPhase::Ready)
            state->onKeyDown(keyPress(KEY_SPACE));
        runUpdates(3);
        RagdollBody* thorax = part("Thorax");
        state->pushPartAt(thorax, partPosition("Thorax") + core::vector3df(0, 0.05f, 0));
        for (int i = 0; state->phase == ThrowPhase::Flying && i < 2000; ++i) {
            if (i == 120)
                state->pushPartAt(part("Head"), partPosition("Head"));
            if (i == 200 && hold != Hold::None) {
                setHold(*state, hold, true);
                const u32 now = state->now;
                const u32 steps = state->currentThrow().steps();
                const double clock = app->physics.clockMs;
                const std::string countdown = state->composeHud(1280, 720, 100, 60).countdown.text;
                runUpdates(150);
                EXPECT_EQ(state->now, now);
                EXPECT_EQ(state->currentThrow().steps(), steps);
                EXPECT_EQ(app->physics.clockMs, clock);
                EXPECT_EQ(state->composeHud(1280, 720, 100, 60).countdown.text, countdown);
                setHold(*state, hold, false);
            }
            runUpdates(1);
        }
        EXPECT_EQ(state->phase, ThrowPhase::Finished);
        return {state->damageScore, app->physics.poseHash(),
                state->currentThrow().recording().checks};
    }
};

TEST_F(PauseTest, AThrowHeldInTheMiddleEndsAsTheSameThrowWithoutTheHold)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    const ThrowResult plain = throwWith(Hold::None);
    ASSERT_GT(plain.score, 0.0) << "the shoves burn something";
    for (Hold hold : {Hold::Pause, Hold::Overlay}) {
        SCOPED_TRACE(hold == Hold::Pause ? "paused" : "held by an overlay");
        const ThrowResult held = throwWith(hold);
        EXPECT_EQ(held.score, plain.score);
        EXPECT_EQ(held.poseHash, plain.poseHash);
        ASSERT_EQ(held.checks.size(), plain.checks.size());
        for (size_t i = 0; i < held.checks.size(); ++i)
            EXPECT_EQ(held.checks[i].hash, plain.checks[i].hash) << "checkpoint " << i;
    }
}

TEST_F(PauseTest, TheSwellAndANoticeStandStillWhilePaused)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    state->startThrow();
    runUpdates(610);
    ASSERT_EQ(state->phase, ThrowPhase::Finished);
    runUpdates(20); // the swell is under way
    state->showNotice("A NOTICE");
    setHold(*state, Hold::Pause, true);
    const HudFrame before = state->composeHud(1280, 720, 100, 60);
    runUpdates(400); // longer than the swell and the notice
    const HudFrame after = state->composeHud(1280, 720, 100, 60);
    EXPECT_EQ(after.swell.scale, before.swell.scale);
    EXPECT_EQ(after.swell.alpha, before.swell.alpha);
    EXPECT_EQ(after.message.size(), 1u);
    EXPECT_TRUE(after.paused.visible);
    EXPECT_EQ(after.paused.text, "PAUSED");
    EXPECT_FLOAT_EQ(after.paused.x, 640.0f);
    EXPECT_FLOAT_EQ(after.paused.y, 360.0f);

    setHold(*state, Hold::Pause, false);
    setHold(*state, Hold::Overlay, true);
    EXPECT_TRUE(state->held());
    EXPECT_FALSE(state->composeHud(1280, 720, 100, 60).paused.visible)
        << "PAUSED is for the pause alone";
    setHold(*state, Hold::Overlay, false);
    runUpdates(400);
    EXPECT_TRUE(state->composeHud(1280, 720, 100, 60).message.empty()) << "time runs again";
}

TEST_F(PauseTest, PPausesAndResumesAClickResumesWithoutAShove)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    EXPECT_TRUE(state->onKeyDown(keyPress(KEY_KEY_P)));
    EXPECT_TRUE(state->paused());
    EXPECT_TRUE(state->onKeyDown(keyPress(KEY_KEY_P)));
    EXPECT_FALSE(state->paused());

    // While paused, Space, R and B leave the throw alone; Q still quits.
    state->startThrow();
    runUpdates(30);
    state->onKeyDown(keyPress(KEY_KEY_P));
    for (EKEY_CODE key : {KEY_SPACE, KEY_KEY_R, KEY_KEY_B}) {
        state->onKeyDown(keyPress(key));
        EXPECT_EQ(state->phase, ThrowPhase::Flying) << int(key);
        EXPECT_FALSE(state->currentThrow().replaying()) << int(key);
    }
    EXPECT_TRUE(state->onKeyDown(keyPress(KEY_ESCAPE)));
    EXPECT_FALSE(app->running);
    app->running = true;

    // A click on the figure resumes and shoves nothing.
    pointAt(partPosition("Thorax"));
    const size_t shoves = state->currentThrow().recording().shoves.size();
    recordedSounds().clear();
    EXPECT_TRUE(state->onMouseDown(leftPress())) << "the camera gets no drag from it";
    EXPECT_FALSE(state->paused());
    EXPECT_EQ(state->currentThrow().recording().shoves.size(), shoves);
    EXPECT_TRUE(recordedSounds().empty());
}

TEST_F(PauseTest, ALostFocusPausesUntilResumedAndEnterStartsUnpaused)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    state->focusLost();
    EXPECT_TRUE(state->paused());
    runUpdates(10);
    EXPECT_TRUE(state->paused()) << "no resume by itself";
    state->enter(0);
    EXPECT_FALSE(state->paused());
    EXPECT_EQ(PlayStateProbe::heldMs(*state), 0u);
}

TEST_F(PauseTest, HomePutsThePlayCameraBackWhereTheSceneLoadedIt)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    scene::ICameraSceneNode* camera = smgr->getActiveCamera();
    ASSERT_NE(camera, nullptr);
    drawFrame();
    const core::vector3df placed = camera->getPosition(), target = camera->getTarget();
    camera->setPosition(placed + core::vector3df(1.0f, 0.5f, 0.3f));
    camera->setTarget(target + core::vector3df(0.2f, 0, 0));
    drawFrame();
    EXPECT_TRUE(state->onKeyDown(keyPress(KEY_HOME)));
    drawFrame();
    EXPECT_LT(camera->getPosition().getDistanceFrom(placed), 1e-4f);
    EXPECT_LT(camera->getTarget().getDistanceFrom(target), 1e-4f);
}

// A throw carried to a fresh state (as when the display is made anew) goes on from the same
// step bit for bit: the same checkpoints and the same end as the throw left alone.
TEST_F(PauseTest, ACarriedThrowGoesOnAsTheSameThrow)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    const ThrowResult plain = throwWith(Hold::None);
    for (int carryAt : {1, 200, 599}) {
        SCOPED_TRACE(carryAt);
        state->onKeyDown(keyPress(KEY_SPACE));
        runUpdates(3);
        state->pushPartAt(part("Thorax"), partPosition("Thorax") + core::vector3df(0, 0.05f, 0));
        for (int i = 0; state->phase == ThrowPhase::Flying && i < 2000; ++i) {
            if (i == 120)
                state->pushPartAt(part("Head"), partPosition("Head"));
            if (i == carryAt) {
                const uint64_t pose = app->physics.poseHash();
                const uint32_t steps = state->currentThrow().steps();
                state->showNotice("KEPT");
                const std::any carry = state->carryOver();
                state->enter(0);
                recordedSounds().clear();
                state->takeOver(carry);
                EXPECT_EQ(state->notice(), "KEPT") << "the throw went on";
                EXPECT_EQ(app->physics.poseHash(), pose);
                EXPECT_EQ(state->currentThrow().steps(), steps);
                EXPECT_FALSE(state->currentThrow().replaying()) << "still the player's own throw";
                EXPECT_TRUE(recordedSounds().empty()) << "the replay to the step is silent";
            }
            runUpdates(1);
            if (i == carryAt) {
                EXPECT_EQ(state->notice(), "KEPT");
                EXPECT_TRUE(state->noticeShown());
            }
        }
        ASSERT_EQ(state->phase, ThrowPhase::Finished);
        EXPECT_EQ(state->damageScore, plain.score);
        EXPECT_EQ(app->physics.poseHash(), plain.poseHash);
        ASSERT_EQ(state->currentThrow().recording().checks.size(), plain.checks.size());
        EXPECT_EQ(state->currentThrow().recording().shoves.size(), 2u);
    }
}

TEST_F(PauseTest, AFinishedThrowIsCarriedWithItsPoseAndReport)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    const ThrowResult plain = throwWith(Hold::None);
    runUpdates(30);
    const std::any carry = state->carryOver();
    const size_t reportRows = state->report().size();
    const u32 now = state->now;
    state->enter(0);
    state->takeOver(carry);
    EXPECT_EQ(state->phase, ThrowPhase::Finished);
    EXPECT_EQ(app->physics.poseHash(), plain.poseHash);
    EXPECT_EQ(state->report().size(), reportRows);
    runUpdates(1);
    EXPECT_EQ(state->damageScore, plain.score);
    EXPECT_EQ(state->now, now) << "the clock goes on from where it stood";
}

// A replay (R) carried in the middle goes on as the same replay and ends at its recorded score
// without a divergence.
TEST_F(PauseTest, AReplayCarriedInTheMiddleEndsAtItsRecordedScore)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    const ThrowResult plain = throwWith(Hold::None);
    ASSERT_TRUE(state->records() && state->records()->hasLast);
    state->onKeyDown(keyPress(KEY_KEY_R));
    ASSERT_TRUE(state->currentThrow().replaying());
    runUpdates(250);
    const std::any carry = state->carryOver();
    state->enter(0);
    state->takeOver(carry);
    EXPECT_TRUE(state->currentThrow().replaying());
    for (int i = 0; state->phase == ThrowPhase::Flying && i < 2000; ++i)
        runUpdates(1);
    EXPECT_EQ(state->damageScore, plain.score);
    EXPECT_EQ(app->physics.poseHash(), plain.poseHash);
    EXPECT_FALSE(state->currentThrow().divergence().found);
}
