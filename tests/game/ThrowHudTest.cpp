// The throw step, the shove and what the HUD shows.
#include "support/GameFixture.h"

#include "audio/SoundSystem.h"
#include "app/StartupConfig.h"
#include "game/Records.h"
#include "support/InputEvents.h"

using namespace irr;

namespace {
// Screen and button sizes in pixels that are passed to every composeHud call.
constexpr u32 kScreenW = 1280, kScreenH = 720, kButtonW = 120, kButtonH = 60;
}

using ThrowHudTest = GameFixture;

TEST_F(ThrowHudTest, CountdownReadsTenAtLaunchAndVanishesAfterTenSecondsOfSteps)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    runUpdates(20);
    state->startThrow();
    const u32 launch = state->launchTime;
    HudFrame hud = state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH);
    ASSERT_TRUE(hud.countdown.visible);
    EXPECT_EQ(hud.countdown.text, "10.0");
    // The countdown is centred over a button kept 8 px from the bottom-right corner. For x that is
    // 1280-120-8+60 = 1212, and for y it is 720-60-8+0.7*60 = 694.
    EXPECT_FLOAT_EQ(hud.countdown.x, float(kScreenW - kButtonW - 8 + kButtonW / 2));
    EXPECT_FLOAT_EQ(hud.countdown.y, float(kScreenH - kButtonH - 8) + 0.7f * kButtonH);
    EXPECT_EQ(hud.countdown.flags, SF_CENTER_X | SF_CENTER_Y);

    // The flight is 600 physics steps, one per update: ten seconds of the physics clock, within
    // a millisecond or two of the state's clock (whose updates come at whole milliseconds).
    std::string last = hud.countdown.text;
    while (state->currentThrow().steps() < kThrowSteps) {
        ASSERT_EQ(state->phase, ThrowPhase::Flying) << "at " << state->now - launch;
        hud = state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH);
        EXPECT_TRUE(hud.countdown.visible);
        // The shown countdown never rises from one update to the next.
        EXPECT_LE(std::stod(hud.countdown.text), std::stod(last));
        last = hud.countdown.text;
        runUpdates(1);
    }
    EXPECT_EQ(state->phase, ThrowPhase::Finished);
    EXPECT_NEAR(double(state->now - launch), 10000.0, 2.0);
    // The finish is stamped at the update that took the last physics step.
    EXPECT_EQ(state->finishTime, state->now);
    EXPECT_FALSE(state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH).countdown.visible);
    EXPECT_FALSE(state->pickMarker->isVisible());
}

TEST_F(ThrowHudTest, SecondShoveDuringAThrowPlaysHitOnlyAndKeepsTheCountdown)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    state->startThrow();
    const u32 launch = state->launchTime;
    runUpdates(20);
    recordedSounds().clear();
    // The update after pointing lets the game pick the part under the pointer and show the marker
    // before the press.
    pointAt(partPosition("Pelvis"));
    runUpdates(1);
    ASSERT_TRUE(state->pickMarker->isVisible());
    SEvent::SMouseInput press{};
    press.Event = EMIE_LMOUSE_PRESSED_DOWN;
    state->onMouseDown(press);
    // A shove during a flight plays only the hit sound, and it neither relaunches nor restarts the
    // countdown.
    EXPECT_EQ(recordedSounds(), std::vector<int>{SoundSystem::SC_HIT});
    EXPECT_EQ(state->launchTime, launch);
    EXPECT_EQ(state->phase, ThrowPhase::Flying);
}

TEST_F(ThrowHudTest, ScoreFollowsTheDamageThroughTheSmoothingAndRounds)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    EXPECT_EQ(state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH).score.text, "0");

    part("Thorax")->damage = 0.05f;
    runUpdates(1);
    // Damage 0.05 reads as a score of 50. The shown score moves a quarter of the gap per step: 0 +
    // (50-0)*0.25 = 12.5.
    EXPECT_NEAR(state->damageScore, 50.0, 1e-3);
    EXPECT_NEAR(state->shownScore, 12.5, 1e-3) << "a quarter of the way per step";
    runUpdates(100);
    HudFrame hud = state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH);
    EXPECT_EQ(hud.score.text, "50");
    EXPECT_FLOAT_EQ(hud.score.x, kScreenW * 0.5f);
    EXPECT_FLOAT_EQ(hud.score.y, float(kScreenH - 8));
    EXPECT_EQ(hud.score.flags, SF_CENTER_X | SF_BOTTOM);

    struct Case {
        double shown;
        const char* text;
    };
    // The shown score is rounded half up: 12.5 shows 13, while 12.49 and 0.49 round down.
    for (const Case& c : {Case{12.5, "13"}, Case{12.49, "12"}, Case{0.0, "0"}, Case{0.49, "0"}}) {
        state->shownScore = c.shown;
        EXPECT_EQ(state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH).score.text, c.text);
    }

    // After a reset the score drains with the rebuilt figure's zero damage.
    state->shownScore = 50.0;
    state->reset();
    runUpdates(1);
    // After the reset the target is 0, so one step gives 50 + (0-50)*0.25 = 37.5.
    EXPECT_NEAR(state->shownScore, 37.5, 1e-9);
}

TEST_F(ThrowHudTest, FinalScoreSwellsAndIsTransparentOneSecondAfterTheFinish)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    state->startThrow();
    // The flight's 600 steps plus one update, so the throw has finished.
    runUpdates(601);
    ASSERT_EQ(state->phase, ThrowPhase::Finished);
    const u32 finish = state->finishTime;
    // Setting the clock directly samples the swell at chosen times without running updates.
    state->now = finish;
    HudFrame hud = state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH);
    ASSERT_TRUE(hud.swell.visible);
    EXPECT_FLOAT_EQ(hud.swell.scale, 1.0f);
    EXPECT_EQ(hud.swell.alpha, 255);

    state->now = finish + 500;
    hud = state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH);
    // Scale and alpha change linearly over the first second. At 500 ms the scale is 1 + 2*0.5 = 2
    // and the alpha is 255*0.5 ≈ 127.
    EXPECT_NEAR(hud.swell.scale, 2.0f, 1e-3f);
    EXPECT_NEAR(hud.swell.alpha, 127, 1);

    state->now = finish + 1000;
    hud = state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH);
    EXPECT_EQ(hud.swell.alpha, 0);
    EXPECT_FLOAT_EQ(hud.swell.scale, 3.0f);
    EXPECT_TRUE(hud.score.visible) << "the plain score stays underneath";
    EXPECT_EQ(hud.score.alpha, 255);
}

TEST_F(ThrowHudTest, LogoShowsWhileAPartIsUnderThePointerAndCursorFollowsTheSetting)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    pointAt(partPosition("Head"));
    runUpdates(1);
    HudFrame hud = state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH);
    EXPECT_TRUE(hud.showLogo);
    EXPECT_FLOAT_EQ(hud.logoX, kScreenW / 2.0f);
    // The cursor is drawn 2 px left of and 4 px above the mouse.
    EXPECT_FLOAT_EQ(hud.cursorX, float(state->mouse.X - 2));
    EXPECT_FLOAT_EQ(hud.cursorY, float(state->mouse.Y - 4));
    // No interface images were loaded here, so there is no image cursor either way.
    app->config.image_mouse_cursor = true;
    EXPECT_FALSE(state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH).showCursor);
    app->config.image_mouse_cursor = false;
}

TEST_F(ThrowHudTest, BurnPlaysAHurtSoundAtMostOncePer500MsPerPart)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    RoomObject* stones = nullptr;
    // Finds the room object named "kivi". If several share the name, the last one wins.
    for (RoomObject* object : roomObjects(&app->physics))
        if (object->name == "kivi")
            stones = object;
    ASSERT_NE(stones, nullptr);

    // The part, falling at 5 units/s, sits in the middle of the stones when the next step's
    // collision pass sees the pair.
    std::vector<std::string> counted; // the burns the physics counted, step after step
    // Places the part at the stones' centre with a downward speed and no spin. It checks that the
    // two bodies really touch, sets the throw step count, and takes one physics step, collecting
    // the bodies that step burnt.
    auto burn = [&](const char* name, uint32_t throwSteps) {
        RagdollBody* p = part(name);
        const dReal* at = dGeomGetPosition(stones->physics.geom);
        dBodySetPosition(p->physics.body, at[0], at[1], at[2]);
        dBodySetLinearVel(p->physics.body, 0, -5, 0);
        dBodySetAngularVel(p->physics.body, 0, 0, 0);
        dContactGeom c[1];
        // Without a contact the step could not burn, and the expected counts would fail for the
        // wrong reason.
        ASSERT_GT(dCollide(p->physics.geom, stones->physics.geom, 1, c, sizeof(dContactGeom)), 0)
            << name;
        app->physics.throwSteps = throwSteps;
        ASSERT_TRUE(app->physics.step(UINT32_MAX));
        for (RagdollBody* burnt : app->physics.burns)
            counted.push_back(burnt->fileName);
    };
    // Steps of the throw; the hit clock advances 1000/60 ms per step.
    struct Step {
        const char* part;
        uint32_t throwSteps;
        size_t hurts;
    } steps[] = {
        {"Head", 30, 1}, {"Head", 59, 1}, // 483 ms later: silent
        {"Neck", 59, 2},                  // each part keeps its own interval
        {"Head", 60, 3}, {"Neck", 65, 3},
    };
    for (const Step& s : steps) {
        burn(s.part, s.throwSteps);
        EXPECT_EQ(counted.size(), s.hurts) << s.part << " at step " << s.throwSteps;
    }

    // In play every counted burn cries out once: a throw that burns the figure on the stones.
    state->reset();
    recordedSounds().clear();
    RagdollBody* neck = part("Neck");
    state->pushPartAt(neck, core::vector3df(0.369f, 1.515f, 0.436f));
    float damageSteps = 0;
    // Caps the flight at 700 updates and counts the updates in which the total damage rose.
    for (int i = 0; i < 700 && state->phase == ThrowPhase::Flying; ++i) {
        const float before = totalDamage(model());
        runUpdates(1);
        damageSteps += totalDamage(model()) > before;
    }
    const auto hurts =
        std::count(recordedSounds().begin(), recordedSounds().end(), int(SoundSystem::SC_HURT));
    EXPECT_GT(hurts, 0) << "the throw burns";
    // Each step that added damage must have produced at least one hurt sound.
    EXPECT_GE(float(hurts), damageSteps) << "a cry for every step that burnt";
}

namespace {
// The hint's lines as one text, '\n' between lines.
std::string hintOf(const HudFrame& hud)
{
    std::string text;
    for (const HudText& line : hud.hint)
        text += (text.empty() ? "" : "\n") + line.text;
    return text;
}
} // namespace

TEST_F(ThrowHudTest, TheHintSaysTheGoalUntilAThrowScoresThenHowToGoAgain)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    const auto hint = [&] {
        return hintOf(state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH));
    };
    const auto flyOut = [&] {
        // Runs updates until the flight ends, at most 2000, and then requires the finished phase.
        for (int i = 0; state->phase == ThrowPhase::Flying && i < 2000; ++i)
            runUpdates(1);
        ASSERT_EQ(state->phase, ThrowPhase::Finished);
    };
    EXPECT_EQ(hint(), kGoalHint);

    // A launch with no shove: he slumps where he stands, and the HUD says nothing burnt.
    state->onKeyDown(input::keyPress(KEY_SPACE));
    EXPECT_EQ(hint(), "") << "nothing while he flies";
    flyOut();
    ASSERT_TRUE(state->report().empty());
    // An empty report makes the hint say nothing burnt, then how to go again.
    EXPECT_EQ(hint(), std::string(kNothingBurntHint) + "\n" + kAgainHint);
    state->onKeyDown(input::keyPress(KEY_SPACE));
    EXPECT_EQ(hint(), kGoalHint) << "nothing has scored yet";

    // A throw that burns: how to go again, and no goal line after it.
    runUpdates(3);
    // Two shoves in one flight, 120 updates apart: at the thorax nudged slightly upward, then at
    // the head, so that the throw burns and the report is not empty.
    state->pushPartAt(part("Thorax"), partPosition("Thorax") + core::vector3df(0, 0.05f, 0));
    runUpdates(120);
    state->pushPartAt(part("Head"), partPosition("Head"));
    flyOut();
    ASSERT_FALSE(state->report().empty());
    EXPECT_EQ(hint(), kAgainHint);
    state->onKeyDown(input::keyPress(KEY_SPACE));
    EXPECT_EQ(hint(), "");

    // Paused: how to resume, under PAUSED.
    state->togglePause();
    const HudFrame paused = state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH);
    EXPECT_EQ(paused.paused.text, "PAUSED");
    EXPECT_EQ(paused.resume.text, kResumeHint);
    // The resume hint sits at or below the PAUSED line.
    EXPECT_GE(paused.resume.y, paused.paused.y);
}

TEST_F(ThrowHudTest, ABestOnDiskMeansTheGoalIsKnownAndShowsBeforeAThrow)
{
    ASSERT_TRUE(loaded);
    state->useRecords(std::make_unique<ThrowRecords>("", 0));
    ThrowRecords& records = *state->records();
    // A best that is already checked makes the goal known before any throw, so the HUD shows the
    // best instead of a hint.
    records.hasBest = true;
    records.best.score = 1200;
    records.bestTrust = BestTrust::Checked;
    enterAndStart();
    const HudFrame hud = state->composeHud(kScreenW, kScreenH, kButtonW, kButtonH);
    EXPECT_TRUE(hud.hint.empty());
    EXPECT_TRUE(hud.best.visible);
    EXPECT_EQ(hud.best.text, "BEST 1200");
}
