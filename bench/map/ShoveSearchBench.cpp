// The shove map's search against the full sweep of the same grid, on the shipped scene and on two
// scenes with the spawn point moved. For each scene it prints the sweep's throws and best score,
// the search's throws, rounds and best, the search's share of the sweep's best and of its throws,
// and the wall and CPU seconds of both; then what other search plans would have found, replayed
// on the sweep's scores (a point's throw is the same in both, which the bench also checks).
//
//   shove_search_bench [--game-dir DIR] [--step N] [--threads N] [--cache DIR] [--only NAME]
//                      [--replay-only 1]
// --cache keeps each scene's sweep in DIR and reads it back on later runs (the search always
// throws, unless --replay-only 1 leaves only the replayed plans). Targets: at least 0.99 of the
// sweep's best with at most an eighth of its throws.
#include "bench/map/SpawnVariant.h"
#include "tools/throwsim/ShoveMap.h"
#include "tools/throwsim/ShoveSearch.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct Scene {
    const char* name;
    bool shipped;
    float spawn[3];
};
const Scene kScenes[] = {
    {"shipped", true, {0.4f, 1.02f, 0.4f}},
    {"left", false, {0.1f, 1.02f, 0.5f}},
    {"back", false, {0.55f, 1.02f, 0.1f}},
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The sweep's grid and scores, as kept in the cache: one line of grid, one per point.
struct Sweep {
    int columns = 0, rows = 0, left = 0, top = 0, step = 0, throws = 0;
    std::vector<bool> hit;
    std::vector<double> score;
    double seconds = 0, cpu = 0;
};

bool readSweep(const std::string& path, Sweep& sweep)
{
    std::ifstream in(path);
    if (!(in >> sweep.columns >> sweep.rows >> sweep.left >> sweep.top >> sweep.step >>
          sweep.seconds >> sweep.cpu) ||
        sweep.columns < 1 || sweep.rows < 1 || sweep.columns > 1280 || sweep.rows > 720)
        return false;
    const size_t count = static_cast<size_t>(sweep.columns) * sweep.rows;
    for (size_t i = 0; i < count; ++i) {
        int hit = 0;
        std::string score;
        if (!(in >> hit >> score))
            return false;
        sweep.hit.push_back(hit != 0);
        sweep.score.push_back(std::strtod(score.c_str(), nullptr));
        sweep.throws += hit != 0;
    }
    return true;
}

void writeSweep(const std::string& path, const Sweep& sweep)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return;
    std::fprintf(out, "%d %d %d %d %d %.3f %.3f\n", sweep.columns, sweep.rows, sweep.left,
                 sweep.top, sweep.step, sweep.seconds, sweep.cpu);
    for (size_t i = 0; i < sweep.hit.size(); ++i)
        std::fprintf(out, "%d %a\n", sweep.hit[i] ? 1 : 0, sweep.score[i]);
    std::fclose(out);
}

bool sweepScene(const ShoveMapOptions& options, Sweep& sweep, std::string& error)
{
    const double cpu0 = cpuSeconds();
    ShoveMap map;
    if (!computeShoveMap(options, map, error))
        return false;
    sweep = Sweep{};
    sweep.columns = map.columns;
    sweep.rows = map.rows;
    sweep.left = map.left;
    sweep.top = map.top;
    sweep.step = map.step;
    sweep.throws = map.throws;
    for (const ShoveMapPoint& point : map.points) {
        sweep.hit.push_back(point.hit);
        sweep.score.push_back(point.hit ? point.record.score : 0.0);
    }
    sweep.seconds = map.seconds;
    sweep.cpu = cpuSeconds() - cpu0;
    return true;
}

double best(const std::vector<int>& points, const std::vector<double>& score)
{
    double top = 0;
    for (int i : points)
        top = std::max(top, score[i]);
    return top;
}

// The search on the scene's folder, against the sweep: prints its line; false when it missed a
// target or could not run.
bool runSearch(const char* name, const ShoveMapOptions& options, const Sweep& sweep,
               double sweepBest)
{
    std::string error;
    const double cpu0 = cpuSeconds();
    ShoveMap found;
    int gridHits = 0, rounds = 0;
    if (!computeShoveSearch(options, ShoveSearchPlan{}, found, gridHits, rounds, error)) {
        std::fprintf(stderr, "shove_search_bench: %s: %s\n", name, error.c_str());
        return false;
    }
    const double searchCpu = cpuSeconds() - cpu0;
    int differ = 0;
    for (size_t i = 0; i < found.points.size(); ++i)
        if (found.points[i].hit && found.points[i].record.score != sweep.score[i])
            ++differ;
    const double share = found.points[found.best].record.score / sweepBest;
    const double throwShare = double(found.throws) / sweep.throws;
    const bool met = share >= 0.99 && found.throws * 8 <= sweep.throws && differ == 0;
    std::printf("%-8s search %d throws (%.3f of the sweep's) in %d rounds, best %.1f (%.4f of "
                "the sweep's), %.1f s wall, %.1f s CPU; %d points differ from the sweep: %s\n",
                name, found.throws, throwShare, rounds, found.points[found.best].record.score,
                share, found.seconds, searchCpu, differ, met ? "target met" : "TARGET MISSED");
    std::fflush(stdout);
    return met;
}
} // namespace

int main(int argc, char** argv)
{
    std::string gameDir = TUMBLOR_GAME_DIR, cache, only;
    bool replayOnly = false;
    ShoveMapOptions options;
    options.step = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--game-dir")
            gameDir = argv[i + 1];
        else if (flag == "--step")
            options.step = std::atoi(argv[i + 1]);
        else if (flag == "--threads")
            options.workers = std::atoi(argv[i + 1]);
        else if (flag == "--cache")
            cache = argv[i + 1];
        else if (flag == "--only")
            only = argv[i + 1];
        else if (flag == "--replay-only")
            replayOnly = std::atoi(argv[i + 1]) != 0;
        else {
            std::fprintf(stderr, "shove_search_bench: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    if (!cache.empty())
        fs::create_directories(cache);
    const fs::path work = fs::temp_directory_path() / ("shove_search_" + std::to_string(getpid()));
    bool allMet = true;
    for (const Scene& scene : kScenes) {
        if (!only.empty() && only != scene.name)
            continue;
        std::string error;
        options.gameDir = gameDir;
        if (!scene.shipped) {
            options.gameDir = (work / scene.name).string();
            if (!makeSpawnVariant(gameDir, options.gameDir, scene.spawn[0], scene.spawn[1],
                                  scene.spawn[2], error)) {
                std::fprintf(stderr, "shove_search_bench: %s\n", error.c_str());
                return 1;
            }
        }
        Sweep sweep;
        const std::string cached = cache.empty()
            ? std::string()
            : cache + "/" + scene.name + "-step" + std::to_string(options.step) + ".txt";
        const bool fromCache = !cached.empty() && readSweep(cached, sweep);
        if (!fromCache) {
            if (!sweepScene(options, sweep, error)) {
                std::fprintf(stderr, "shove_search_bench: %s: %s\n", scene.name, error.c_str());
                return 1;
            }
            if (!cached.empty())
                writeSweep(cached, sweep);
        }
        const double sweepBest = *std::max_element(sweep.score.begin(), sweep.score.end());
        std::printf("%-8s spawn %.2f %.2f %.2f: sweep %d throws, best %.1f, %.1f s wall, %.1f s "
                    "CPU%s\n",
                    scene.name, scene.spawn[0], scene.spawn[1], scene.spawn[2], sweep.throws,
                    sweepBest, sweep.seconds, sweep.cpu, fromCache ? " (cached)" : "");
        std::fflush(stdout);
        if (!replayOnly && !runSearch(scene.name, options, sweep, sweepBest))
            allMet = false;

        // Other plans, replayed on the sweep's scores.
        for (int coarse : {4, 8, 16})
            for (int keep : {2, 4, 8}) {
                ShoveSearchPlan plan;
                plan.coarse = coarse;
                plan.keep = keep;
                std::vector<int> thrown;
                std::vector<double> scores;
                int planRounds = 0;
                searchGrid(
                    sweep.columns, sweep.rows, sweep.hit, plan,
                    [&](const std::vector<int>& jobs, std::vector<double>& out) {
                        for (int j : jobs)
                            out[j] = sweep.score[j];
                        return true;
                    },
                    thrown, scores, &planRounds);
                std::printf("%-8s   plan coarse %2d keep %d: %4zu throws, %2d rounds, best %.4f "
                            "of the sweep's\n",
                            scene.name, coarse, keep, thrown.size(), planRounds,
                            best(thrown, sweep.score) / sweepBest);
            }
    }
    fs::remove_all(work);
    return allMet ? 0 : 1;
}
