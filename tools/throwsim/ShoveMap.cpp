#include "tools/throwsim/ShoveMap.h"

#include "app/GameApp.h"
#include "game/HeadlessGame.h"
#include "physics/PhysicsSystem.h"
#include "physics/RagdollModel.h"
#include "tools/throwsim/ThrowSteps.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <system_error>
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

// The screen rectangle that holds the standing figure: every part's bounding box seen through the
// play camera, widened to multiples of step plus one step on each side so that the silhouette has
// a margin. The whole screen when a corner lies behind the camera; empty without parts.
Rect figureBounds(HeadlessGame& game, int step, int width, int height)
{
    scene::ICameraSceneNode* camera = readyCamera(game);
    scene::ISceneCollisionManager* collisions =
        game.device->getSceneManager()->getSceneCollisionManager();
    const RagdollModel* model = game.physics().model;
    if (!camera || !model)
        return Rect{};
    Rect seen{width, height, -1, -1};
    for (const auto& entry : model->bodies) {
        dReal box[6];
        if (!geomBounds(&entry.second->physics, box))
            continue;
        for (int corner = 0; corner < 8; ++corner) {
            const core::vector3df at(static_cast<float>(box[corner & 1]),
                                     static_cast<float>(box[2 + (corner >> 1 & 1)]),
                                     static_cast<float>(box[4 + (corner >> 2 & 1)]));
            const core::position2di pixel =
                collisions->getScreenCoordinatesFrom3DPosition(at, camera);
            if (pixel.X == -1000 && pixel.Y == -1000) // behind the camera
                return Rect{0, 0, width - 1, height - 1};
            seen.left = std::min(seen.left, pixel.X);
            seen.top = std::min(seen.top, pixel.Y);
            seen.right = std::max(seen.right, pixel.X);
            seen.bottom = std::max(seen.bottom, pixel.Y);
        }
    }
    if (seen.right < 0 || seen.bottom < 0 || seen.left >= width || seen.top >= height)
        return Rect{};
    const auto down = [step](int v) { return (std::max(v, 0) / step - 1) * step; };
    const auto up = [step](int v) { return (v / step + 1) * step; };
    return Rect{std::max(down(seen.left), 0), std::max(down(seen.top), 0),
                std::min(up(seen.right), width - 1), std::min(up(seen.bottom), height - 1)};
}

struct WorkQueue {
    const std::vector<int>* jobs = nullptr; // indices of the points to throw
    std::atomic<int> next{0};               // next job to take
    std::atomic<int> done{0};               // throws finished
    std::atomic<int> finished{0};           // workers that have stopped
    std::atomic<bool> failed{false};        // a worker could not run its throws
};

void runWorker(HeadlessGame& game, ShoveMap& map, WorkQueue& queue)
{
    try {
        if (!preparePhysicsThread())
            throw std::runtime_error("no thread data");
        setFpuDoublePrecision(); // the precision is per thread, as the game's main thread has it
        const int total = static_cast<int>(queue.jobs->size());
        for (int j = queue.next++; j < total && !queue.failed; j = queue.next++) {
            ShoveMapPoint& point = map.points[(*queue.jobs)[j]];
            point.hit = clickThrowFromStart(game, point.x, point.y, point.record);
            ++queue.done;
        }
    } catch (const std::exception&) {
        queue.failed = true;
    }
    ++queue.finished;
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
    int workers = options.workers > 0 ? options.workers
                                      : static_cast<int>(std::thread::hardware_concurrency());
    workers = std::clamp(workers, 1, kMaxWorkers);

    GameSet set;
    for (int w = 0; w < workers; ++w) {
        set.games.push_back(std::make_unique<HeadlessGame>(options.gameDir));
        if (!set.games.back()->ok()) {
            error = set.games.back()->error();
            return false;
        }
        set.games.back()->physics().updateSceneNodes = false; // nobody sees these scenes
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
        if (area.right < area.left || area.bottom < area.top || area.top < 0 ||
            area.right >= width || area.bottom >= height) {
            error = "the region lies outside the " + std::to_string(width) + " x " +
                std::to_string(height) + " window or is empty";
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

    WorkQueue queue;
    queue.jobs = &jobs;
    std::vector<std::thread> threads;
    const int total = static_cast<int>(jobs.size());
    workers = std::min(workers, total);
    for (int w = 0; w < workers; ++w) {
        try {
            threads.emplace_back(runWorker, std::ref(*set.games[w]), std::ref(map),
                                 std::ref(queue));
        } catch (const std::system_error&) {
            break; // the threads that started share the work
        }
    }
    if (threads.empty()) {
        error = "no worker thread could be started";
        return false;
    }
    workers = static_cast<int>(threads.size());
    while (queue.finished < workers) {
        if (progress)
            progress(queue.done, total);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread& thread : threads)
        thread.join();
    if (queue.failed) {
        error = "a worker thread could not run its throws (out of memory?)";
        return false;
    }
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
