// Two games over one records folder, as two processes: the better best always survives, and a
// game that finds a better best on disk than its own takes it (to be checked before it shows).
#include "game/Records.h"
#include "support/RecordFixtures.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Throws of other scores differ in their poses too, as two games' throws would.
Replay throwScoringSalted(double score)
{
    return throwScoring(score, uint64_t(score));
}

// Runs body in a child process; its return value is the child's exit code.
pid_t inChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    return child;
}

int exitCode(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

double bestOnDisk(const fs::path& dir)
{
    Replay best;
    std::string error;
    return loadReplayFile((dir / "best.replay").string(), best, error) ? best.score : -1;
}

void waitFor(int fd)
{
    char c;
    if (read(fd, &c, 1) != 1)
        _exit(3);
}

void tell(int fd)
{
    if (write(fd, "x", 1) != 1)
        _exit(3);
}
} // namespace

// The order that lost the best: B starts with no records, A (started too) throws 4534, then B
// throws 0. B must neither write its 0 over the 4534 nor go on showing its own throw as the best.
TEST(RecordsTwoGames, ALaterLowerThrowKeepsTheOtherGamesBest)
{
    const fs::path dir = freshFolder("two-games", false) / "doded-tumblor";
    int bLoaded[2], aDone[2];
    ASSERT_EQ(pipe(bLoaded), 0);
    ASSERT_EQ(pipe(aDone), 0);
    const pid_t b = inChild([&] {
        ThrowRecords records(dir.string(), 42);
        records.load();
        tell(bLoaded[1]);
        waitFor(aDone[0]);
        if (records.throwFinished(throwScoringSalted(0)))
            return 1; // became the best
        // It shows the other game's best, not yet trusted (its replay is played first).
        return records.hasBest && records.best.score == 4534 && records.bestPending() ? 0 : 2;
    });
    ASSERT_GT(b, 0);
    const pid_t a = inChild([&] {
        waitFor(bLoaded[0]);
        ThrowRecords records(dir.string(), 42);
        records.load();
        const bool best = records.throwFinished(throwScoringSalted(4534));
        tell(aDone[1]);
        return best ? 0 : 1;
    });
    ASSERT_GT(a, 0);
    EXPECT_EQ(exitCode(a), 0);
    EXPECT_EQ(exitCode(b), 0);
    EXPECT_EQ(bestOnDisk(dir), 4534.0);
    for (int fd : {bLoaded[0], bLoaded[1], aDone[0], aDone[1]})
        close(fd);
    fs::remove_all(dir.parent_path());
}

// Both games throw at once, many times: the best on disk is the best of all their throws, and
// each game's last is its own last throw.
TEST(RecordsTwoGames, ThrowsAtTheSameTimeKeepTheBestOfAll)
{
    const fs::path dir = freshFolder("two-games-race", false) / "doded-tumblor";
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> games;
    for (int g = 0; g < 2; ++g)
        games.push_back(inChild([&, g] {
            ThrowRecords records(dir.string(), 42);
            records.load();
            waitFor(go[0]);
            // Interleaved scores; the highest (1000) is game 1's, halfway through.
            for (int i = 0; i < 60; ++i)
                records.throwFinished(
                    throwScoringSalted(g == 1 && i == 30 ? 1000 : (i * 7 + g) % 500));
            return records.writeFailure.empty() ? 0 : 1;
        }));
    tell(go[1]);
    tell(go[1]);
    for (pid_t game : games)
        EXPECT_EQ(exitCode(game), 0);
    EXPECT_EQ(bestOnDisk(dir), 1000.0);
    close(go[0]);
    close(go[1]);
    fs::remove_all(dir.parent_path());
}

// A forged best another "game" left on disk, higher than this game's throw, is taken while it is
// checked; when its check fails it is set aside and this game's own best throw takes its place.
TEST(RecordsTwoGames, AFailedBestOnDiskGivesWayToTheGamesOwnBest)
{
    const fs::path dir = freshFolder("two-games-forged", false) / "doded-tumblor";
    ThrowRecords records(dir.string(), 42);
    records.load();
    EXPECT_TRUE(records.throwFinished(throwScoringSalted(300)));
    const Replay forged = throwScoringSalted(999999);
    std::ofstream(dir / "best.replay") << formatReplay(forged);
    EXPECT_FALSE(records.throwFinished(throwScoringSalted(200)));
    ASSERT_TRUE(records.bestPending());
    records.bestChecked(forged, false, "best.replay does not replay as recorded: scored 1 here");
    EXPECT_TRUE(records.hasBest);
    EXPECT_EQ(records.best.score, 300.0);
    EXPECT_EQ(records.bestTrust, BestTrust::Checked);
    EXPECT_EQ(bestOnDisk(dir), 300.0);
    EXPECT_TRUE(fs::exists(dir / "best.replay.bad"));
    fs::remove_all(dir.parent_path());
}
