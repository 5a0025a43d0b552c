#pragma once
// Where to shove: rays from the play camera through a grid of screen points over the standing
// figure. Every point whose ray hits a part is shoved as a click there would be and its throw runs
// to the end, exactly as the simulator's single throw with --click at that pixel. The throws run
// on several threads, each with its own loaded game (device, play state and physics world).
#include "tools/throwsim/ThrowSim.h"

#include <functional>
#include <string>
#include <vector>

struct ShoveMapOptions {
    std::string gameDir = "."; // folder holding data/
    int step = 6;              // pixels between grid points
    int workers = 0;           // threads; 0: one per core
    // The grid's rectangle of the screen (left, top, right, bottom; inclusive) instead of the
    // figure's bounds; a negative left means the figure's bounds.
    int region[4] = {-1, -1, -1, -1};
};

struct ShoveMapPoint {
    int x = 0, y = 0; // pixel of the 1280 x 720 window
    bool hit = false; // the ray hits a part; then record holds the throw
    ThrowRecord record;
};

struct ShoveMap {
    int screenWidth = 0, screenHeight = 0;
    int step = 0;
    int left = 0, top = 0;             // pixel of the first grid point
    int columns = 0, rows = 0;         // grid point (c, r) lies at left + c * step, top + r * step
    std::vector<ShoveMapPoint> points; // row after row
    int throws = 0;                    // points that hit, each one throw
    int best = -1;      // index of the highest score (the first of equals); -1: no hit
    int workers = 0;    // threads that ran the throws
    double seconds = 0; // wall time, loading included
};

// Called on the calling thread about ten times a second while throws run, and once at the end.
using ShoveMapProgress = std::function<void(int done, int total)>;

// Loads one game per worker, finds the grid and runs its throws. False with a message when the
// folder cannot be loaded, the options are out of range or no grid point hits the figure.
bool computeShoveMap(const ShoveMapOptions& options, ShoveMap& map, std::string& error,
                     const ShoveMapProgress& progress = {});
