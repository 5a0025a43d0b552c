#include "tools/throwsim/ShoveSearch.h"

#include "tools/throwsim/ShoveWorkers.h"

#include <algorithm>
#include <chrono>
#include <numeric>

namespace {
constexpr int kMaxCoarse = 64;

class Search {
public:
    Search(int columns, int rows, const std::vector<bool>& hit, const ShoveSearchRun& run,
           int budget, std::vector<int>& thrown, std::vector<double>& scores)
        : columns_(columns), rows_(rows), hit_(hit), run_(run), budget_(budget), thrown_(thrown),
          scores_(scores), tried_(hit.size(), false)
    {
    }

    // Queues point (c, r) when it lies on the grid, hits and was not thrown at yet.
    void offer(int c, int r)
    {
        if (c < 0 || r < 0 || c >= columns_ || r >= rows_)
            return;
        const int i = r * columns_ + c;
        if (tried_[i] || !hit_[i])
            return;
        tried_[i] = true;
        jobs_.push_back(i);
    }

    // Throws at the queued points, as many as the budget leaves. False when the run failed or
    // nothing was queued.
    bool flush()
    {
        const int room = budget_ - static_cast<int>(thrown_.size());
        if (static_cast<int>(jobs_.size()) > room)
            jobs_.resize(std::max(room, 0));
        if (jobs_.empty())
            return false;
        ++rounds;
        if (!run_(jobs_, scores_)) {
            failed = true;
            return false;
        }
        thrown_.insert(thrown_.end(), jobs_.begin(), jobs_.end());
        jobs_.clear();
        return true;
    }

    bool spent() const { return static_cast<int>(thrown_.size()) >= budget_; }

    // The best count points thrown at so far: highest score first, the lower index of equals.
    std::vector<int> best(int count) const
    {
        std::vector<int> order = thrown_;
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            return scores_[a] != scores_[b] ? scores_[a] > scores_[b] : a < b;
        });
        order.resize(std::min<size_t>(order.size(), static_cast<size_t>(count)));
        return order;
    }

    // Queues the eight neighbours at spacing of each of the best keep points; false when none
    // was left to throw at.
    bool refine(int keep, int spacing)
    {
        for (int i : best(keep))
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    offer(i % columns_ + dc * spacing, i / columns_ + dr * spacing);
        return flush();
    }

    int rounds = 0;
    bool failed = false;

private:
    int columns_, rows_;
    const std::vector<bool>& hit_;
    const ShoveSearchRun& run_;
    int budget_;
    std::vector<int>& thrown_;
    std::vector<double>& scores_;
    std::vector<bool> tried_;
    std::vector<int> jobs_;
};
} // namespace

bool searchGrid(int columns, int rows, const std::vector<bool>& hit, const ShoveSearchPlan& plan,
                const ShoveSearchRun& run, std::vector<int>& thrown, std::vector<double>& scores,
                int* rounds)
{
    thrown.clear();
    scores.assign(hit.size(), 0.0);
    const int hits = static_cast<int>(std::count(hit.begin(), hit.end(), true));
    const int budget = plan.budget > 0 ? plan.budget : std::max(hits / 8, 1);
    const int coarse = std::max(plan.coarse, 1);
    Search search(columns, rows, hit, run, budget, thrown, scores);

    // The coarse grid, centred on the grid so that its margins are even; a finer one when no
    // point of it hits (a small figure or region).
    int spacing = coarse;
    for (; spacing >= 1; spacing /= 2) {
        const int c0 = (columns - 1) % spacing / 2, r0 = (rows - 1) % spacing / 2;
        for (int r = r0; r < rows; r += spacing)
            for (int c = c0; c < columns; c += spacing)
                search.offer(c, r);
        if (search.flush() || search.failed)
            break;
    }
    // Finer and finer rounds around the best points, then climbs on the finest spacing until the
    // best points' neighbours have all been thrown at.
    for (spacing /= 2; spacing >= 1 && !search.failed && !search.spent(); spacing /= 2)
        search.refine(plan.keep, spacing);
    while (!search.failed && !search.spent() && search.refine(plan.keep, 1)) {}
    if (rounds)
        *rounds = search.rounds;
    return !search.failed;
}

bool computeShoveSearch(const ShoveMapOptions& options, const ShoveSearchPlan& plan, ShoveMap& map,
                        int& gridHits, int& rounds, std::string& error,
                        const ShoveMapProgress& progress)
{
    const auto started = std::chrono::steady_clock::now();
    if (!gridStepValid(options, error))
        return false;
    if (plan.coarse < 1 || plan.coarse > kMaxCoarse || (plan.coarse & (plan.coarse - 1)) != 0 ||
        plan.keep < 1 || plan.budget < 0) {
        error = "the search's coarse spacing must be a power of two up to " +
            std::to_string(kMaxCoarse) + " and it must keep at least one point";
        return false;
    }
    ShoveWorkers workers;
    std::vector<bool> hit;
    if (!workers.layOutGrid(options, map, hit, error))
        return false;
    gridHits = static_cast<int>(std::count(hit.begin(), hit.end(), true));

    const int budget =
        plan.budget > 0 ? std::min(plan.budget, gridHits) : std::max(gridHits / 8, 1);
    int spent = 0, threads = 0;
    const auto run = [&](const std::vector<int>& jobs, std::vector<double>& scores) {
        const ShoveMapProgress roundProgress = [&](int done, int) {
            if (progress)
                progress(spent + done, budget);
        };
        if (!workers.run(map.points, jobs, error, roundProgress))
            return false;
        for (int i : jobs)
            scores[i] = map.points[i].hit ? map.points[i].record.score : 0.0;
        spent += static_cast<int>(jobs.size());
        threads = std::max(threads, workers.threadsUsed());
        return true;
    };
    std::vector<int> thrown;
    std::vector<double> scores;
    ShoveSearchPlan bounded = plan;
    bounded.budget = budget;
    if (!searchGrid(map.columns, map.rows, hit, bounded, run, thrown, scores, &rounds))
        return false;
    if (progress)
        progress(spent, spent);

    for (int i : thrown) {
        ++map.throws;
        if (map.best < 0 || map.points[i].record.score > map.points[map.best].record.score ||
            (map.points[i].record.score == map.points[map.best].record.score && i < map.best))
            map.best = i;
    }
    if (map.best < 0) {
        error = "no grid point hits the figure";
        return false;
    }
    map.workers = threads;
    map.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}
