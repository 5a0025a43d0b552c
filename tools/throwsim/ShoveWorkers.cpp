/*
 * Holds the shared machinery behind a shove map and a shove search. load() reads the throw world
 * once and builds one ThrowRig per worker on it, then aims the first rig. layOutGrid() takes the
 * grid rectangle and asks the first rig which grid pixels pick the figure; all of this must happen
 * before run(). run() hands job indices to one thread per rig through an atomic WorkQueue. Each
 * thread writes its throw results straight into the points vector, while the calling thread polls
 * for progress and then joins the threads.
 */
#include "tools/throwsim/ShoveWorkers.h"

#include "common/FpuPrecision.h"
#include "physics/PhysicsSystem.h"
#include "physics/RagdollModel.h"
#include "throw/ThrowScene.h"
#include "throw/ThrowView.h"
#include "tools/throwsim/ThrowSteps.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>

using namespace irr;

namespace {
constexpr int kMaxWorkers = 64;
constexpr int kMaxStep = 256;

// The screen rectangle that holds the standing figure: every part's bounding box seen through the
// play camera, widened to multiples of step plus one step on each side so that the silhouette has
// a margin. The whole screen when a corner lies behind the camera; empty without parts.
ScreenRect figureBounds(ThrowRig& rig, int step, int width, int height)
{
    const RagdollModel* model = rig.physics.model;
    if (!model)
        return ScreenRect{};
    // Starts inverted so that the first projected corner sets all four edges. When no part yields
    // bounds, right stays -1 and the check below returns the empty rectangle.
    ScreenRect seen{width, height, -1, -1};
    for (const auto& entry : model->bodies) {
        dReal box[6];
        if (!geomBounds(&entry.second->physics, box))
            continue;
        for (int corner = 0; corner < 8; ++corner) {
            // Bit 0 of corner chooses box[0] or box[1], bit 1 chooses box[2] or box[3], and bit 2
            // chooses box[4] or box[5]. So the eight values visit every corner of the box.
            const core::vector3df at(static_cast<float>(box[corner & 1]),
                                     static_cast<float>(box[2 + (corner >> 1 & 1)]),
                                     static_cast<float>(box[4 + (corner >> 2 & 1)]));
            const core::position2di pixel = pixelOf(rig.world->view, kClickWindow, at);
            if (pixel.X == -10000 && pixel.Y == -10000) // behind the camera
                return ScreenRect{0, 0, width - 1, height - 1};
            seen.left = std::min(seen.left, pixel.X);
            seen.top = std::min(seen.top, pixel.Y);
            seen.right = std::max(seen.right, pixel.X);
            seen.bottom = std::max(seen.bottom, pixel.Y);
        }
    }
    // A box lying wholly off screen gives an empty rectangle, which leaves the grid with no
    // points.
    if (seen.right < 0 || seen.bottom < 0 || seen.left >= width || seen.top >= height)
        return ScreenRect{};
    // Example with step 6: a left edge of 100 becomes (16 - 1) * 6 = 90, and a right edge of 200
    // becomes 34 * 6 = 204. Both are multiples of step and are then clipped to the window.
    const auto down = [step](int v) { return (std::max(v, 0) / step - 1) * step; };
    const auto up = [step](int v) { return (v / step + 1) * step; };
    return ScreenRect{std::max(down(seen.left), 0), std::max(down(seen.top), 0),
                      std::min(up(seen.right), width - 1), std::min(up(seen.bottom), height - 1)};
}

struct WorkQueue {
    std::vector<ShoveMapPoint>* points = nullptr;
    const std::vector<int>* jobs = nullptr; // indices of the points to throw
    std::atomic<int> next{0};               // next job to take
    std::atomic<int> done{0};               // throws finished
    std::atomic<int> finished{0};           // workers that have stopped
    std::atomic<bool> failed{false};        // a worker could not run its throws
};

void runWorker(ThrowRig& rig, WorkQueue& queue)
{
    try {
        if (!preparePhysicsThread())
            throw std::runtime_error("no thread data");
        setFpuDoublePrecision(); // the precision is per thread, as the game's main thread has it
        const int total = static_cast<int>(queue.jobs->size());
        // queue.next++ is an atomic fetch-and-add, so each job index goes to exactly one worker.
        // Once any worker has failed, the others stop before taking another job.
        for (int j = queue.next++; j < total && !queue.failed; j = queue.next++) {
            ShoveMapPoint& point = (*queue.points)[(*queue.jobs)[j]];
            // The throw's own result decides hit. The record is filled in place in the shared
            // points vector, and each index is written by only one thread.
            point.hit = clickThrowFromStart(rig, point.x, point.y, point.record);
            ++queue.done;
        }
    } catch (const std::exception&) {
        queue.failed = true;
    }
    // Counted after the catch, so run's wait loop ends whether the worker finished or failed.
    ++queue.finished;
}
} // namespace

ShoveWorkers::ShoveWorkers() = default;

ShoveWorkers::~ShoveWorkers() = default;

bool ShoveWorkers::load(const std::string& gameDir, int workers, std::string& error)
{
    auto world = std::make_shared<ThrowWorld>();
    if (!loadThrowWorld(gameDir, *world, error))
        return false;
    // hardware_concurrency may report 0. The clamp then gives one worker, and never more than
    // kMaxWorkers.
    workers = workers > 0 ? workers : static_cast<int>(std::thread::hardware_concurrency());
    workers = std::clamp(workers, 1, kMaxWorkers);
    // Built one after another on the calling thread; each worker then steps its own.
    for (int w = 0; w < workers; ++w) {
        // Every rig is built on the one loaded world through the shared pointer.
        rigs_.push_back(std::make_unique<ThrowRig>(world));
        if (!rigs_.back()->ok()) {
            error = "the physics world could not be made";
            return false;
        }
    }
    width_ = static_cast<int>(kClickWindow.Width);
    height_ = static_cast<int>(kClickWindow.Height);
    // Only the first rig is aimed. hits() and figureBounds read it.
    first().start();
    return true;
}

bool gridStepValid(const ShoveMapOptions& options, std::string& error)
{
    if (options.step >= 1 && options.step <= kMaxStep)
        return true;
    error = "the grid step must be 1 to " + std::to_string(kMaxStep) + " pixels";
    return false;
}

bool ShoveWorkers::layOutGrid(const ShoveMapOptions& options, ShoveMap& map, std::vector<bool>& hit,
                              std::string& error)
{
    if (!load(options.gameDir, options.workers, error))
        return false;
    ScreenRect area;
    if (!gridArea(options, area, error))
        return false;
    map = ShoveMap{};
    map.screenWidth = width_;
    map.screenHeight = height_;
    map.step = options.step;
    map.left = area.left;
    map.top = area.top;
    // Example: left 90, right 204 and step 6 give (204 - 90) / 6 + 1 = 20 columns. An empty area
    // gives 0 columns or rows, and then the no-hit error below.
    map.columns = area.right >= area.left ? (area.right - area.left) / options.step + 1 : 0;
    map.rows = area.bottom >= area.top ? (area.bottom - area.top) / options.step + 1 : 0;
    hit.clear();
    for (int r = 0; r < map.rows; ++r)
        for (int c = 0; c < map.columns; ++c) {
            ShoveMapPoint point;
            point.x = map.left + c * options.step;
            point.y = map.top + r * options.step;
            // Every pick happens here on the first rig, before run() lets worker 0 throw with that
            // same rig.
            hit.push_back(hits(point.x, point.y));
            map.points.push_back(point);
        }
    if (std::find(hit.begin(), hit.end(), true) == hit.end()) {
        error = "no grid point hits the figure";
        return false;
    }
    return true;
}

bool ShoveWorkers::gridArea(const ShoveMapOptions& options, ScreenRect& area, std::string& error)
{
    if (options.region[0] < 0) {
        area = figureBounds(first(), options.step, width_, height_);
        return true;
    }
    area = ScreenRect{options.region[0], options.region[1], options.region[2], options.region[3]};
    // A negative left was taken above as the figure's bounds, so only the remaining edges are
    // checked against each other and the window.
    if (area.right < area.left || area.bottom < area.top || area.top < 0 || area.right >= width_ ||
        area.bottom >= height_) {
        error = "the region lies outside the " + std::to_string(width_) + " x " +
            std::to_string(height_) + " window or is empty";
        return false;
    }
    return true;
}

bool ShoveWorkers::hits(int x, int y)
{
    core::vector3df at;
    return pickAtPixel(first(), x, y, at) != nullptr;
}

bool ShoveWorkers::run(std::vector<ShoveMapPoint>& points, const std::vector<int>& jobs,
                       std::string& error, const ShoveMapProgress& progress)
{
    WorkQueue queue;
    queue.points = &points;
    queue.jobs = &jobs;
    std::vector<std::thread> threads;
    const int total = static_cast<int>(jobs.size());
    // There are never more threads than jobs. With no jobs none start, and the call succeeds with
    // zero threads used.
    const int workers = std::min(static_cast<int>(rigs_.size()), total);
    for (int w = 0; w < workers; ++w) {
        try {
            threads.emplace_back(runWorker, std::ref(*rigs_[w]), std::ref(queue));
        } catch (const std::system_error&) {
            break; // the threads that started share the work
        }
    }
    if (threads.empty() && total > 0) {
        error = "no worker thread could be started";
        return false;
    }
    used_ = static_cast<int>(threads.size());
    // Progress about ten times a second; the short naps keep a search's small rounds from
    // waiting long after their last throw.
    auto shown = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    // Polls the finished count instead of joining, so progress can be reported in the meantime.
    // Workers that failed count as finished too.
    while (queue.finished < used_) {
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - shown >= std::chrono::milliseconds(100)) {
            progress(queue.done, total);
            shown = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::thread& thread : threads)
        thread.join();
    if (queue.failed) {
        error = "a worker thread could not run its throws (out of memory?)";
        return false;
    }
    if (progress)
        progress(total, total);
    return true;
}
