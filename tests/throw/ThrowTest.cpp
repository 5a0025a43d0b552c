// The throw as a value: a shove launches it and lands at its step, the flight ends after its
// steps with a complete recording, the recording replays bit for bit in any physics built from
// the same world, a copy taken in flight goes on in a fresh physics as the same throw, and the
// throw answers in events only.
#include "ThrowFixture.h"

#include <algorithm>

namespace {
std::vector<ThrowEventType> typesOf(const ThrowEvents& events)
{
    std::vector<ThrowEventType> types;
    for (const ThrowEvent& e : events)
        types.push_back(e.type);
    return types;
}

size_t countOf(const ThrowEvents& events, ThrowEventType type)
{
    return size_t(std::count_if(events.begin(), events.end(),
                                [type](const ThrowEvent& e) { return e.type == type; }));
}
} // namespace

using Type = ThrowEventType;

class ThrowTest : public ThrowFixture {};

TEST_F(ThrowTest, AShoveLaunchesAndTheFlightEndsWithItsRecording)
{
    Throw flight(world);
    // Reset at clock 1000, the same time the first shove is given, so the launch falls on step 0
    // of the recording.
    flight.reset(physics, 1000);
    ThrowEvents events;
    // A launching shove yields two events in this order: the landing, then the launch.
    ASSERT_TRUE(flight.shove(physics, part("Neck"), centreOf("Neck"), 1000, events));
    EXPECT_EQ(typesOf(events), (std::vector<Type>{Type::ShoveLanded, Type::Launched}));
    EXPECT_EQ(events[0].part, "Neck");
    EXPECT_EQ(flight.stage(), Throw::Stage::Flying);

    // Forty updates one step time apart; the second shove below is recorded at step 40.
    for (int i = 1; i <= 40; ++i) {
        events.clear();
        flight.update(physics, static_cast<uint32_t>(1000 + i * kStepMs), events);
    }
    events.clear();
    // A shove in flight lands but does not launch again.
    ASSERT_TRUE(flight.shove(physics, part("Head"), centreOf("Head"), 1700, events));
    EXPECT_EQ(typesOf(events), (std::vector<Type>{Type::ShoveLanded})) << "no second launch";

    const ThrowEvents rest = fly(flight, physics);
    ASSERT_EQ(flight.stage(), Throw::Stage::Over);
    // The throw ends with exactly one Finished event, the last that fly collected.
    EXPECT_EQ(rest.back().type, Type::Finished);
    EXPECT_EQ(countOf(rest, Type::Finished), 1u);
    EXPECT_GT(countOf(rest, Type::Burn), 0u) << "the neck's shove burns the figure";

    const Replay& r = flight.recording();
    EXPECT_EQ(r.steps, kThrowSteps);
    EXPECT_TRUE(r.launchedByShove);
    ASSERT_EQ(r.shoves.size(), 2u);
    EXPECT_EQ(r.shoves[0].step, 0u);
    EXPECT_EQ(r.shoves[1].step, 40u);
    // One check per step listed by replayCheckSteps, the last taken on the physics' final pose.
    EXPECT_EQ(r.checks.size(), replayCheckSteps(kThrowSteps).size());
    EXPECT_EQ(r.checks.back().hash, physics.poseHash());
    EXPECT_EQ(r.score, flight.finalScore());
    EXPECT_EQ(r.score, throwScore(physics));
    EXPECT_EQ(r.dataHash, world->dataHash);
    EXPECT_FALSE(flight.shove(physics, part("Head"), centreOf("Head"), 99999, events))
        << "an ended throw takes no shove";

    // Played again in a physics of its own, from the same world: bit for bit.
    PhysicsSystem other;
    // A second physics from the same world, driven by playReplay, reports no difference and ends
    // on the same pose hash.
    ASSERT_TRUE(buildThrowPhysics(*world, other));
    Throw again(world);
    std::string error;
    ASSERT_TRUE(playReplay(again, other, r, error)) << error;
    EXPECT_EQ(again.difference(), "");
    EXPECT_EQ(other.poseHash(), physics.poseHash());
}

TEST_F(ThrowTest, ACopyTakenInFlightGoesOnInAFreshPhysicsAsTheSameThrow)
{
    Throw flight(world);
    flight.reset(physics, 0);
    ThrowEvents events;
    ASSERT_TRUE(flight.shove(physics, part("Thorax"), centreOf("Thorax"), 0, events));
    for (int i = 1; i <= 250; ++i)
        flight.update(physics, static_cast<uint32_t>(i * kStepMs), events);
    // The throw is a value: the copy keeps the state after step 250 while the original flies on.
    const Throw copy = flight;
    fly(flight, physics);

    PhysicsSystem fresh;
    ASSERT_TRUE(buildThrowPhysics(*world, fresh));
    std::string error;
    // restore is called on the const copy and given the fresh physics; a non-const copy of it is
    // then flown there.
    ASSERT_TRUE(copy.restore(fresh, error)) << error;
    Throw resumed = copy;
    fly(resumed, fresh);
    // Same step count, final pose and last check hash as the throw that never left its physics.
    EXPECT_EQ(resumed.steps(), flight.steps());
    EXPECT_EQ(fresh.poseHash(), physics.poseHash());
    EXPECT_EQ(resumed.recording().checks.back().hash, flight.recording().checks.back().hash);
}

TEST_F(ThrowTest, AReplayFliesItsOwnShovesAndSaysWhereItParts)
{
    Replay neck = goldenReplay("neck.replay");
    // Flips one bit of the fourth check's hash only; the score is left as recorded.
    neck.checks[3].hash ^= 1; // step 120 edited
    Throw flight(world);
    ThrowEvents events;
    std::string error;
    ASSERT_TRUE(flight.startReplay(physics, neck, 0, error, events)) << error;
    EXPECT_TRUE(flight.replaying());
    EXPECT_FALSE(flight.shove(physics, part("Head"), centreOf("Head"), 0, events))
        << "a flying replay takes no shove";
    const ThrowEvents rest = fly(flight, physics);
    // One edited check gives exactly one CheckpointDiffers event, carrying the step and the hash
    // from the record.
    ASSERT_EQ(countOf(rest, Type::CheckpointDiffers), 1u);
    const auto differs = std::find_if(rest.begin(), rest.end(), [](const ThrowEvent& e) {
        return e.type == Type::CheckpointDiffers;
    });
    EXPECT_EQ(differs->step, neck.checks[3].step);
    EXPECT_EQ(differs->recorded, neck.checks[3].hash);
    // The difference names the first differing step and says the score still matches, as only a
    // check was edited.
    EXPECT_EQ(flight.difference(),
              "the path differs from the record from step " + std::to_string(differs->step) +
                  "; the score is as recorded");

    // Refused: another game's data, a part the figure lacks; nothing changes then.
    Replay foreign = goldenReplay("neck.replay");
    foreign.dataHash ^= 1;
    Throw untouched(world);
    // The events vector still holds the earlier flight's events; only the refusal and its error
    // text are checked.
    EXPECT_FALSE(untouched.startReplay(physics, foreign, 0, error, events));
    EXPECT_NE(error.find("other game data"), std::string::npos) << error;
    Replay tail = goldenReplay("neck.replay");
    tail.shoves[0].part = "Tail";
    // A part name the figure lacks is refused as well, and the throw stays Ready.
    EXPECT_FALSE(untouched.startReplay(physics, tail, 0, error, events));
    EXPECT_EQ(untouched.stage(), Throw::Stage::Ready);
}

TEST_F(ThrowTest, WithoutAStoveNothingIsShoved)
{
    // A copy of the shared world with the stove flag cleared, leaving the fixture's world as it
    // was.
    auto stoveless = std::make_shared<ThrowWorld>(*world);
    stoveless->hasStove = false;
    Throw flight(stoveless);
    flight.reset(physics, 0);
    ThrowEvents events;
    // Without a stove the shove is refused before any event is added or the stage leaves Ready.
    EXPECT_FALSE(flight.shove(physics, part("Neck"), centreOf("Neck"), 0, events));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(flight.stage(), Throw::Stage::Ready);
    // A part of another physics is not this throw's to shove.
    PhysicsSystem other;
    ASSERT_TRUE(buildThrowPhysics(*world, other));
    Throw mine(world);
    mine.reset(physics, 0);
    // The centre comes from this physics, but the part from the other one, and the shove is
    // refused.
    EXPECT_FALSE(mine.shove(physics, findPart(other.model, "Neck"), centreOf("Neck"), 0, events));
}
