#include "tools/throwsim/ShoveMap.h"

#include "app/GameApp.h"
#include "game/HeadlessGame.h"
#include "physics/PhysicsSystem.h"
#include "tools/throwsim/ThrowSteps.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace irr;

namespace {
constexpr int kMaxWorkers = 64;
constexpr int kMaxStep = 256;

// Games are loaded one after another on the calling thread (the load changes the working
// directory and sets process-wide hooks) and dropped in the opposite order, which puts the
// sound hook back as it was.
class GameSet {
public:
    ~GameSet()
    {
        while (!games.empty())
            games.pop_back();
    }
    std::vector<std::unique_ptr<HeadlessGame>> games;
};

struct Rect {
    int left = 0, top = 0, right = -1, bottom = -1;
};

// The bounds of the grid points (multiples of step) whose rays hit the standing figure, one step
// wider on every side so that the silhouette has a margin; empty when nothing is hit.
Rect figureBounds(HeadlessGame& game, int step, int width, int height)
{
    Rect hits{width, height, -1, -1};
    for (int y = 0; y < height; y += step)
        for (int x = 0; x < width; x += step) {
            core::vector3df point;
            if (!pickAtPixel(game, x, y, point))
                continue;
            hits.left = std::min(hits.left, x);
            hits.top = std::min(hits.top, y);
            hits.right = std::max(hits.right, x);
            hits.bottom = std::max(hits.bottom, y);
        }
    if (hits.right < 0)
        return Rect{};
    return Rect{std::max(hits.left - step, 0), std::max(hits.top - step, 0),
                std::min(hits.right + step, width - 1), std::min(hits.bottom + step, height - 1)};
}

void runWorker(HeadlessGame& game, ShoveMap& map, const std::vector<int>& jobs, std::atomic<int>& next,
               std::atomic<int>& done)
{
    preparePhysicsThread();
    setFpuDoublePrecision(); // the precision is per thread, as the game's main thread has it
    for (int j = next++; j < static_cast<int>(jobs.size()); j = next++) {
        ShoveMapPoint& point = map.points[jobs[j]];
        point.hit = clickThrowFromStart(game, point.x, point.y, point.record);
        ++done;
    }
}
} // namespace

bool computeShoveMap(const ShoveMapOptions& options, ShoveMap& map, std::string& error,
                     const ShoveMapProgress& progress)
{
    const auto started = std::chrono::steady_clock::now();
    if (options.step < 1 || options.step > kMaxStep) {
        error = "the grid step must be 1 to " + std::to_string(kMaxStep) + " pixels";
        return false;
    }
    int workers = options.workers > 0 ? options.workers : static_cast<int>(std::thread::hardware_concurrency());
    workers = std::clamp(workers, 1, kMaxWorkers);

    GameSet set;
    for (int w = 0; w < workers; ++w) {
        set.games.push_back(std::make_unique<HeadlessGame>(options.gameDir));
        if (!set.games.back()->ok()) {
            error = set.games.back()->error();
            return false;
        }
    }
    HeadlessGame& first = *set.games.front();
    const core::dimension2du size = first.device->getVideoDriver()->getScreenSize();
    const int width = static_cast<int>(size.Width), height = static_cast<int>(size.Height);
    first.start();
    for (int i = 0; i < kAimSteps; ++i)
        first.step();

    Rect area;
    if (options.region[0] >= 0) {
        area = Rect{options.region[0], options.region[1], options.region[2], options.region[3]};
        if (area.right < area.left || area.bottom < area.top || area.top < 0 || area.right >= width ||
            area.bottom >= height) {
            error = "the region lies outside the " + std::to_string(width) + " x " + std::to_string(height) +
                    " window or is empty";
            return false;
        }
    } else {
        area = figureBounds(first, options.step, width, height);
    }

    map = ShoveMap{};
    map.screenWidth = width;
    map.screenHeight = height;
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
            core::vector3df at;
            if (pickAtPixel(first, point.x, point.y, at))
                jobs.push_back(static_cast<int>(map.points.size()));
            map.points.push_back(point);
        }
    if (jobs.empty()) {
        error = "no grid point hits the figure";
        return false;
    }

    std::atomic<int> next{0}, done{0};
    std::vector<std::thread> threads;
    const int total = static_cast<int>(jobs.size());
    workers = std::min(workers, total);
    for (int w = 0; w < workers; ++w)
        threads.emplace_back(runWorker, std::ref(*set.games[w]), std::ref(map), std::cref(jobs), std::ref(next),
                             std::ref(done));
    while (done < total) {
        if (progress)
            progress(done, total);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread& thread : threads)
        thread.join();
    if (progress)
        progress(total, total);

    for (int i = 0; i < static_cast<int>(map.points.size()); ++i) {
        const ShoveMapPoint& point = map.points[i];
        if (!point.hit)
            continue;
        ++map.throws;
        if (map.best < 0 || point.record.score > map.points[map.best].record.score)
            map.best = i;
    }
    map.workers = workers;
    map.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}
