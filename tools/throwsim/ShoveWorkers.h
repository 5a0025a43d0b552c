#pragma once
// The machinery a shove map and a shove search share: the game folder's throw world loaded once,
// a physics system of its own for every worker thread, the screen rectangle over the standing
// figure, and the throws of a list of grid points run on the workers. Each throw starts from a
// reset, so a point's throw does not depend on which worker runs it or what it ran before.
#include "tools/throwsim/ShoveMap.h"

#include <memory>
#include <string>
#include <vector>

class ThrowRig;

struct ScreenRect {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
};

// False with a message when the grid step is not 1 to 256 pixels (checked before anything loads).
bool gridStepValid(const ShoveMapOptions& options, std::string& error);

class ShoveWorkers {
public:
    ShoveWorkers();
    ~ShoveWorkers();
    ShoveWorkers(const ShoveWorkers&) = delete;
    ShoveWorkers& operator=(const ShoveWorkers&) = delete;

    // Loads the folder's world and builds one physics per worker (0: one per core) on the calling
    // thread, and aims the first one as a player does before a click. False with the folder's
    // error otherwise.
    bool load(const std::string& gameDir, int workers, std::string& error);

    // The aimed rig: pixels are picked on it, so its figure never moves after load().
    ThrowRig& first() { return *rigs_.front(); }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    // The grid's rectangle: options.region when set (false with a message when it leaves the
    // window or is empty), otherwise the figure's bounds on the options' step.
    bool gridArea(const ShoveMapOptions& options, ScreenRect& area, std::string& error);

    // load(), then the grid on gridArea(): map's screen size, step, first point, columns, rows
    // and its points row after row; hit[i] says whether points[i] picks the figure (all asked
    // before any throw). False with a message when loading or the area fails, or no point hits.
    bool layOutGrid(const ShoveMapOptions& options, ShoveMap& map, std::vector<bool>& hit,
                    std::string& error);

    // True when a click at this pixel picks a part of the aimed figure. Only before run(): a
    // worker's throws move the first rig on.
    bool hits(int x, int y);

    // Runs the throw of every points[jobs[i]] (which must hit) on the workers. progress(done,
    // total) is called on this thread while they run. False with a message when no thread could
    // start or a worker failed. threadsUsed() says how many ran.
    bool run(std::vector<ShoveMapPoint>& points, const std::vector<int>& jobs, std::string& error,
             const ShoveMapProgress& progress = {});
    int threadsUsed() const { return used_; }

private:
    std::vector<std::unique_ptr<ThrowRig>> rigs_;
    int width_ = 0, height_ = 0;
    int used_ = 0;
};
