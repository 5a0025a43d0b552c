#include "tools/throwsim/ShoveMap.h"

#include "tools/throwsim/ShoveWorkers.h"

#include <chrono>

namespace {
constexpr int kMaxStep = 256;
} // namespace

bool computeShoveMap(const ShoveMapOptions& options, ShoveMap& map, std::string& error,
                     const ShoveMapProgress& progress)
{
    const auto started = std::chrono::steady_clock::now();
    if (options.step < 1 || options.step > kMaxStep) {
        error = "the grid step must be 1 to " + std::to_string(kMaxStep) + " pixels";
        return false;
    }
    ShoveWorkers workers;
    if (!workers.load(options.gameDir, options.workers, error))
        return false;
    ScreenRect area;
    if (!workers.gridArea(options, area, error))
        return false;

    map = ShoveMap{};
    map.screenWidth = workers.screenWidth();
    map.screenHeight = workers.screenHeight();
    map.step = options.step;
    map.left = area.left;
    map.top = area.top;
    map.columns = area.right >= area.left ? (area.right - area.left) / options.step + 1 : 0;
    map.rows = area.bottom >= area.top ? (area.bottom - area.top) / options.step + 1 : 0;
    std::vector<int> jobs;
    for (int r = 0; r < map.rows; ++r)
        for (int c = 0; c < map.columns; ++c) {
            ShoveMapPoint point;
            point.x = map.left + c * options.step;
            point.y = map.top + r * options.step;
            if (workers.hits(point.x, point.y))
                jobs.push_back(static_cast<int>(map.points.size()));
            map.points.push_back(point);
        }
    if (jobs.empty()) {
        error = "no grid point hits the figure";
        return false;
    }
    if (!workers.run(map.points, jobs, error, progress))
        return false;

    for (int i = 0; i < static_cast<int>(map.points.size()); ++i) {
        const ShoveMapPoint& point = map.points[i];
        if (!point.hit)
            continue;
        ++map.throws;
        if (map.best < 0 || point.record.score > map.points[map.best].record.score)
            map.best = i;
    }
    map.workers = workers.threadsUsed();
    map.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}
