// The shove map's search: its rounds on made-up score landscapes, and on the real figure the same
// throws on one thread as on two.
#include "support/GameFixture.h"
#include "support/ToolRun.h"

#include "tools/throwsim/MapCommand.h"
#include "tools/throwsim/ShoveSearch.h"
#include "tools/throwsim/ThrowSim.h"

#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

namespace {
// A figure-like blob of hits on a 60 x 40 grid with the given scores; a search over it that
// records every round.
struct Landscape {
    // Hits form an ellipse centred at column 30, row 20, with radii 26 and 17. For example, (56,
    // 20) gives dx = 1 and is a hit, while (57, 20) is a miss.
    static constexpr int kColumns = 60, kRows = 40;
    std::vector<bool> hit = std::vector<bool>(kColumns * kRows);
    std::vector<double> score = std::vector<double>(kColumns * kRows);
    // Holds the grid indices the search asked for in each round, in order.
    std::vector<std::vector<int>> rounds;
    int hits = 0;

    template <typename Score> explicit Landscape(Score f)
    {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const double dx = (c - 30) / 26.0, dy = (r - 20) / 17.0;
                const int i = r * kColumns + c;
                hit[i] = dx * dx + dy * dy <= 1.0;
                // Misses score 0, so best() below comes from a hit whenever f is positive
                // somewhere inside.
                score[i] = hit[i] ? f(c, r) : 0.0;
                hits += hit[i];
            }
    }

    bool search(const ShoveSearchPlan& plan, std::vector<int>& thrown, int failAtRound = -1)
    {
        std::vector<double> scores;
        return searchGrid(
            kColumns, kRows, hit, plan,
            [&](const std::vector<int>& jobs, std::vector<double>& out) {
                // The check runs before the round is recorded. With failAtRound = 2, two rounds
                // are recorded, and the third call returns false without writing any scores.
                if (static_cast<int>(rounds.size()) == failAtRound)
                    return false;
                rounds.push_back(jobs);
                // Writes only the requested indices, so the search can only know the scores of the
                // points it asked to throw.
                for (int j : jobs)
                    out[j] = score[j];
                return true;
            },
            thrown, scores);
    }

    double best() const { return *std::max_element(score.begin(), score.end()); }
};
} // namespace

TEST(ShoveSearch, FindsTheBestOfAHillWithAnEighthOfTheThrowsAndThrowsEachHitOnce)
{
    // One broad hill with its top off the coarse grid, and a narrow lower ridge elsewhere.
    Landscape land([](int c, int r) {
        // The hill reaches 1000 at (37, 13), inside the ellipse. Column 12 adds 300 to a hill
        // value there of about 1000/(1+0.02*625) ≈ 74, so the ridge stays well below the top.
        return 1000.0 / (1.0 + 0.02 * ((c - 37) * (c - 37) + (r - 13) * (r - 13))) +
            (c == 12 ? 300.0 : 0.0);
    });
    std::vector<int> thrown;
    ASSERT_TRUE(land.search(ShoveSearchPlan{}, thrown));
    // At most one hit in eight is thrown.
    EXPECT_LE(static_cast<int>(thrown.size()) * 8, land.hits);
    EXPECT_GE(land.rounds.size(), 3u) << "coarse, then two finer spacings at least";
    std::set<int> seen;
    double found = 0;
    for (int i : thrown) {
        EXPECT_TRUE(land.hit[i]) << "a miss was thrown at: " << i;
        EXPECT_TRUE(seen.insert(i).second) << "thrown at twice: " << i;
        found = std::max(found, land.score[i]);
    }
    // Exact equality: the search must have thrown the very cell with the highest score.
    EXPECT_EQ(found, land.best());
    // The first round is the coarse grid: its points lie a whole number of coarse steps apart.
    const int coarse = ShoveSearchPlan{}.coarse;
    // Column offsets from the first point of the coarse round must be multiples of the coarse
    // spacing. A negative remainder is still 0 when the offset divides evenly.
    for (int i : land.rounds.front())
        EXPECT_EQ((i % Landscape::kColumns - land.rounds.front().front() % Landscape::kColumns) %
                      coarse,
                  0);
}

TEST(ShoveSearch, KeepsToItsBudgetAndStopsWhenARoundFails)
{
    // The scores lie between 1 and 3, so every hit scores above zero and a full search could throw
    // many points.
    Landscape land([](int c, int r) { return std::sin(c * 0.7) * std::cos(r * 0.3) + 2.0; });
    for (int budget : {1, 5, 23}) {
        ShoveSearchPlan plan;
        plan.budget = budget;
        std::vector<int> thrown;
        land.rounds.clear();
        ASSERT_TRUE(land.search(plan, thrown));
        // Exactly budget throws are made, even when the budget is 1.
        EXPECT_EQ(static_cast<int>(thrown.size()), budget);
    }
    std::vector<int> thrown;
    land.rounds.clear();
    // Failing the third round makes the whole search fail, and no further round is asked for.
    EXPECT_FALSE(land.search(ShoveSearchPlan{}, thrown, 2));
    EXPECT_EQ(land.rounds.size(), 2u);
}

namespace {
// Compares part, score bits, damage (with the vector's own equality) and point bytes.
bool sameBits(const ThrowRecord& a, const ThrowRecord& b)
{
    return a.part == b.part && std::memcmp(&a.score, &b.score, sizeof a.score) == 0 &&
        a.damage == b.damage && std::memcmp(a.point, b.point, sizeof a.point) == 0;
}
} // namespace

// A small search over the head and shoulders: the same points, scores and best on one thread as
// on two, down to the last bit.
TEST(ShoveSearch, OneAndTwoThreadsThrowTheSamePointsBitForBit)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    ShoveMap maps[2];
    int hits[2] = {}, rounds[2] = {};
    for (int threads : {1, 2}) {
        ShoveMapOptions options;
        options.gameDir = TUMBLOR_GAME_DIR;
        // With step 4 the region of 160 x 140 px gives 160/4+1 = 41 columns and 140/4+1 = 36 rows,
        // the grid named in the command test below.
        options.step = 4;
        options.workers = threads;
        const int region[4] = {560, 120, 720, 260};
        std::copy(region, region + 4, options.region);
        ShoveSearchPlan plan;
        plan.coarse = 8;
        plan.keep = 2;
        // With coarse spacing 8, keeping 2 and a budget of 14, the search must use the whole
        // budget on both runs and need more than one round.
        plan.budget = 14;
        std::string error;
        ASSERT_TRUE(computeShoveSearch(options, plan, maps[threads - 1], hits[threads - 1],
                                       rounds[threads - 1], error))
            << error;
    }
    EXPECT_EQ(maps[1].workers, 2);
    EXPECT_EQ(maps[0].throws, 14);
    EXPECT_EQ(maps[0].throws, maps[1].throws);
    EXPECT_EQ(hits[0], hits[1]);
    EXPECT_EQ(rounds[0], rounds[1]);
    EXPECT_GT(rounds[0], 1);
    EXPECT_EQ(maps[0].best, maps[1].best);
    ASSERT_EQ(maps[0].points.size(), maps[1].points.size());
    for (size_t i = 0; i < maps[0].points.size(); ++i) {
        const ShoveMapPoint &a = maps[0].points[i], &b = maps[1].points[i];
        // Points the searches never threw are only compared for whether they hit.
        ASSERT_EQ(a.hit, b.hit) << "pixel " << a.x << " " << a.y;
        if (a.hit) {
            EXPECT_TRUE(sameBits(a.record, b.record)) << "pixel " << a.x << " " << a.y;
        }
    }
}

TEST(ShoveSearch, CommandStatesItsThrowsAndBestAndTheToolRefusesSearchWithoutAMap)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    // Runs the built tool binary. --search must be refused without --map, even when a map step is
    // given.
    toolrun::expectRefused(
        std::string(TUMBLOR_GAME_DIR) + "/tumblor-throwsim",
        {{"--search", "--search needs --map"}, {"--search --map-step 4", "--search needs --map"}});
    ShoveMapOptions options;
    options.gameDir = TUMBLOR_GAME_DIR;
    options.step = 4;
    const int region[4] = {560, 120, 720, 260};
    std::copy(region, region + 4, options.region);
    ShoveSearchPlan plan;
    plan.budget = 3;
    const std::string path = ::testing::TempDir() + "shove_search_command.png";
    std::ostringstream out, err;
    ShoveMap map;
    ASSERT_TRUE(runSearchCommand(options, plan, path, out, err, &map)) << err.str();
    // The tool states the grid before it searches, and the numbers are the same 41 x 36 worked out
    // above.
    EXPECT_NE(out.str().find("search: grid 41 x 36 points every 4 px from pixel 560,120: "),
              std::string::npos)
        << out.str();
    const ShoveMapPoint& best = map.points[map.best];
    std::ostringstream line;
    line << "search: 3 throws of the map's ";
    EXPECT_NE(out.str().find(line.str()), std::string::npos) << out.str();
    // The score is rounded half up by adding 0.5 and truncating, which holds for the non-negative
    // best score.
    EXPECT_NE(out.str().find("best score " +
                             std::to_string(static_cast<int>(best.record.score + 0.5)) +
                             " at pixel " + std::to_string(best.x) + " " + std::to_string(best.y)),
              std::string::npos)
        << out.str();
    EXPECT_NE(err.str().find("100 %"), std::string::npos) << err.str();
    std::remove(path.c_str());
}
