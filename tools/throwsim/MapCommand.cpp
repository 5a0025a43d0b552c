/*
 * Runs the map and search commands: each computes a ShoveMap with a callback that prints a grid
 * summary on out at its first report and then redraws a progress bar on err, then writes the map
 * as a PNG and prints the best point. The map command probes the picture's path before computing
 * and removes a file it created if a later step fails. On success the map can be moved to the
 * caller through mapOut.
 */
#include "tools/throwsim/MapCommand.h"

#include "tools/throwsim/MapImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr int kBarLength = 40;

// Tries the picture's name before the first throw (a map takes minutes): an existing plain file
// must open for writing (it is not cut yet); a missing one is created, and created says so, so a
// later failure can take it away again.
bool outputWritable(const std::string& path, bool& created, std::string& error)
{
    created = false;
    std::error_code ec;
    // The error_code overload reports a missing file as not existing rather than throwing.
    const fs::file_status status = fs::status(path, ec);
    const bool existed = fs::exists(status);
    if (existed && !fs::is_regular_file(status)) {
        error = "cannot write " + path + ": not a plain file";
        return false;
    }
    // Append mode creates a missing file but leaves an existing one's bytes as they are.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    // Only a file this call created is reported as created, so the caller never deletes a picture
    // that was there before.
    created = !existed;
    return true;
}

void showProgress(std::ostream& err, int done, int total)
{
    // With total 0 the bar is full and shows 100 %; e.g. done 3 of total 8 fills 3*40/8 = 15
    // characters and shows 37 %.
    const int filled = total > 0 ? done * kBarLength / total : kBarLength;
    char line[120];
    std::snprintf(line, sizeof line, "\rthrows [%s%s] %3d %% %d of %d",
                  std::string(filled, '#').c_str(), std::string(kBarLength - filled, '.').c_str(),
                  total > 0 ? done * 100 / total : 100, done, total);
    // The leading carriage return rewrites the same terminal line on each call; no newline is
    // written here.
    err << line << std::flush;
}
} // namespace

bool runMapCommand(const ShoveMapOptions& options, const std::string& pngPath, std::ostream& out,
                   std::ostream& err, ShoveMap* mapOut)
{
    ShoveMap map;
    std::string error;
    bool created = false;
    std::error_code ec;
    if (!outputWritable(pngPath, created, error)) {
        err << "throwsim: " << error << "\n";
        return false;
    }
    bool started = false;
    // map is captured by reference, so the grid line shows whatever columns, rows, step and origin
    // computeShoveMap has set by its first progress report.
    const bool ok = computeShoveMap(options, map, error, [&](int done, int total) {
        if (!started) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "map: grid %d x %d points every %d px from pixel %d,%d: %d throws\n",
                          map.columns, map.rows, map.step, map.left, map.top, total);
            out << line << std::flush;
            started = true;
        }
        showProgress(err, done, total);
    });
    // Ends the progress bar's line only if a bar was drawn.
    if (started)
        err << "\n";
    if (!ok || !writeShoveMapPng(map, pngPath, error)) {
        err << "throwsim: " << error << "\n";
        if (created)
            fs::remove(pngPath, ec);
        return false;
    }
    const ShoveMapPoint& best = map.points[map.best];
    char line[240];
    // The score is rounded to nearest by adding 0.5 before truncation; e.g. 41.6 prints as 42.
    std::snprintf(
        line, sizeof line,
        "map: %d throws on %d threads in %.1f s; best score %d at pixel %d %d (%s); written to ",
        map.throws, map.workers, map.seconds, static_cast<int>(best.record.score + 0.5), best.x,
        best.y, best.record.part.c_str());
    out << line << pngPath << "\n";
    // The map is moved out only after success, so mapOut is left untouched on any failure.
    if (mapOut)
        *mapOut = std::move(map);
    return true;
}

bool runSearchCommand(const ShoveMapOptions& options, const ShoveSearchPlan& plan,
                      const std::string& pngPath, std::ostream& out, std::ostream& err,
                      ShoveMap* mapOut)
{
    ShoveMap map;
    std::string error;
    int gridHits = 0, rounds = 0;
    bool started = false;
    const bool ok =
        computeShoveSearch(options, plan, map, gridHits, rounds, error, [&](int done, int total) {
            if (!started) {
                char line[200];
                std::snprintf(line, sizeof line,
                              "search: grid %d x %d points every %d "
                              "px from pixel %d,%d: %d hit the "
                              "figure; at most %d throws\n",
                              map.columns, map.rows, map.step, map.left, map.top, gridHits, total);
                out << line << std::flush;
                started = true;
            }
            showProgress(err, done, total);
        });
    if (started)
        err << "\n";
    // Unlike runMapCommand, the path is not probed beforehand and nothing is removed on failure.
    if (!ok) {
        err << "throwsim: " << error << "\n";
        return false;
    }
    if (!writeShoveMapPng(map, pngPath, error)) {
        err << "throwsim: " << error << "\n";
        return false;
    }
    const ShoveMapPoint& best = map.points[map.best];
    char line[300];
    std::snprintf(line, sizeof line,
                  "search: %d throws of the map's %d in %d rounds on %d threads in %.1f s; best "
                  "score %d at pixel %d %d (%s); written to ",
                  map.throws, gridHits, rounds, map.workers, map.seconds,
                  static_cast<int>(best.record.score + 0.5), best.x, best.y,
                  best.record.part.c_str());
    out << line << pngPath << "\n";
    if (mapOut)
        *mapOut = std::move(map);
    return true;
}
