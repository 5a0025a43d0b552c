/*
 * Computes the full shove map. After the step check it loads the workers and lays out the grid,
 * then throws at every point whose ray hit. It then tallies the throws and the best score, and
 * records the threads used and the wall time.
 */
#include "tools/throwsim/ShoveMap.h"

#include "tools/throwsim/ShoveWorkers.h"

#include <chrono>

bool computeShoveMap(const ShoveMapOptions& options, ShoveMap& map, std::string& error,
                     const ShoveMapProgress& progress)
{
    const auto started = std::chrono::steady_clock::now();
    if (!gridStepValid(options, error))
        return false;
    ShoveWorkers workers;
    std::vector<bool> hit;
    if (!workers.layOutGrid(options, map, hit, error))
        return false;
    std::vector<int> jobs;
    for (int i = 0; i < static_cast<int>(hit.size()); ++i)
        if (hit[i])
            jobs.push_back(i);
    if (!workers.run(map.points, jobs, error, progress))
        return false;

    for (int i = 0; i < static_cast<int>(map.points.size()); ++i) {
        const ShoveMapPoint& point = map.points[i];
        if (!point.hit)
            continue;
        ++map.throws;
        // The strict comparison keeps the first of equal scores. Only points whose own throw
        // reported a hit are counted.
        if (map.best < 0 || point.record.score > map.points[map.best].record.score)
            map.best = i;
    }
    map.workers = workers.threadsUsed();
    map.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}
