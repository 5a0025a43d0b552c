// A record is checked on a worker, in a physics of its own built from a copy of the world: the
// golden throws reproduce, an edited one differs and says how, and a check dropped in the middle
// stops its worker.
#include "ThrowFixture.h"

#include "throw/RecordCheck.h"

#include <chrono>
#include <thread>

namespace {
void waitFor(const RecordCheck& check)
{
    for (int i = 0; i < 6000 && !check.done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
} // namespace

class RecordCheckTest : public ThrowFixture {};

TEST_F(RecordCheckTest, GoldenThrowsReproduceAndAnEditedScoreDiffers)
{
    for (const char* name : {"neck.replay", "launch-then-head.replay"}) {
        RecordCheck check(*world, goldenReplay(name));
        waitFor(check);
        ASSERT_TRUE(check.done()) << name;
        EXPECT_EQ(check.outcome(), RecordCheck::Outcome::Reproduced) << name << check.reason();
    }
    Replay edited = goldenReplay("neck.replay");
    edited.score += 1000;
    edited.shownScore = roundedScore(edited.score);
    RecordCheck check(*world, edited);
    waitFor(check);
    EXPECT_EQ(check.outcome(), RecordCheck::Outcome::Differs);
    EXPECT_NE(check.reason().find(" recorded"), std::string::npos) << check.reason();
}

// Dropped while its worker runs (the game quits, or a newer best replaces it): the destructor
// stops the worker at its next step and waits for it.
TEST_F(RecordCheckTest, ADroppedCheckStopsItsWorker)
{
    for (int i = 0; i < 5; ++i) {
        RecordCheck check(*world, goldenReplay("neck.replay"));
        std::this_thread::sleep_for(std::chrono::milliseconds(i));
    }
}
