#pragma once
// The shove map's search: instead of throwing at every point of the grid it throws at a coarse
// grid over the figure first, then at finer grids around the best points so far, halving the
// spacing down to the grid's own step, and stops when the best points' neighbours are all thrown
// or its budget of throws is spent. Every point it throws at is a point of the full map's grid
// and its throw is that point's throw, so the search's best is a point of the map. The rounds
// depend only on the scores, never on the threads that ran them.
#include "tools/throwsim/ShoveMap.h"

#include <functional>
#include <string>
#include <vector>

struct ShoveSearchPlan {
    // Grid steps between the first round's points (a power of two), and the best points whose
    // neighbours each finer round throws at. Scores change sharply between neighbouring pixels,
    // so the search covers the figure broadly (16 px on the 4-pixel grid) and refines widely:
    // on the shipped scene and a moved spawn point this found the full sweep's best.
    int coarse = 4;
    int keep = 8;
    int budget = 0; // throws at most; 0: an eighth of the points of the grid that hit
};

// The search over a grid of columns x rows points, hit[i] true where point i (row after row)
// hits the figure. run(jobs, scores) throws at the points jobs names (each a hit, none twice)
// and sets scores[job] for each; false stops the search. Returns the points thrown at in order;
// scores holds their scores. rounds, when given, counts the calls of run.
using ShoveSearchRun =
    std::function<bool(const std::vector<int>& jobs, std::vector<double>& scores)>;
bool searchGrid(int columns, int rows, const std::vector<bool>& hit, const ShoveSearchPlan& plan,
                const ShoveSearchRun& run, std::vector<int>& thrown, std::vector<double>& scores,
                int* rounds = nullptr);

// The search on the game folder's figure over the grid options describe (options.step is its
// finest spacing). map is that grid with only the points thrown at marked hit; map.throws counts
// them and map.best is the best of them. gridHits receives the number of grid points that hit
// (the throws of the full map), rounds the search's rounds. False with a message as for
// computeShoveMap.
bool computeShoveSearch(const ShoveMapOptions& options, const ShoveSearchPlan& plan, ShoveMap& map,
                        int& gridHits, int& rounds, std::string& error,
                        const ShoveMapProgress& progress = {});
