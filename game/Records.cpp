#include "game/Records.h"

#include "common/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string ThrowRecords::defaultFolder()
{
#ifdef _WIN32
    // The roaming application data folder, where Windows games keep what the player made.
    const char* appData = std::getenv("APPDATA");
    if (appData && *appData)
        return std::string(appData) + "/doded-tumblor";
    return {};
#else
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/doded-tumblor";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/share/doded-tumblor";
    return {};
#endif
}

ThrowRecords::ThrowRecords(std::string folder, uint64_t dataHash)
    : folder_(std::move(folder)), dataHash_(dataHash), disabled_(folder_.empty())
{
}

void ThrowRecords::load(const Check& check)
{
    if (disabled_)
        return;
    for (const std::string& path : {bestPath(), lastPath()})
        if (const int removed = removeStaleTemporaries(path))
            std::fprintf(stderr, "Removed %d temporary file%s a stopped game left beside %s\n",
                         removed, removed == 1 ? "" : "s", path.c_str());
    hasBest = readRecord(bestPath(), check, best, bestForeign, bestRefusal);
    hasLast = readRecord(lastPath(), check, last, lastForeign, lastRefusal);
}

bool ThrowRecords::readRecord(const std::string& path, const Check& check, Replay& replay,
                              bool& foreign, std::string& refusal)
{
    namespace fs = std::filesystem;
    foreign = false;
    refusal.clear();
    std::error_code failed;
    // Whatever has the name counts, even a link to nothing: it is in the way of the record.
    if (!fs::exists(fs::symlink_status(path, failed)))
        return false;
    const std::string name = fs::path(path).filename().string();
    std::string text, error;
    bool ok = readSmallFile(path, kReplayMaxBytes, text, error);
    // The reason names the record, not its whole path: it is shown on screen at B or R.
    for (std::size_t at; !ok && (at = error.find(path)) != std::string::npos;)
        error.replace(at, path.size(), name);
    if (ok && !parseReplay(text, replay, error)) {
        ok = false;
        error = name + ", " + error;
    }
    if (ok && replay.dataHash != dataHash_) {
        ok = false;
        foreign = true;
        error = name + " was made on other game data";
    }
    if (ok && check && !check(replay, error))
        ok = false;
    if (ok)
        return true;
    replay = Replay{};
    refusal = error;
    const std::string aside = path + ".bad";
    fs::rename(path, aside, failed);
    if (failed)
        std::fprintf(stderr, "Record %s could not be set aside as %s (%s): %s\n", path.c_str(),
                     aside.c_str(), failed.message().c_str(), error.c_str());
    else
        std::fprintf(stderr, "Record set aside as %s: %s\n", aside.c_str(), error.c_str());
    return false;
}

bool ThrowRecords::write(const std::string& path, const Replay& replay)
{
    if (disabled_)
        return false;
    std::error_code failed;
    std::filesystem::create_directories(folder_, failed);
    std::string error;
    if (failed)
        error = "cannot make " + folder_ + ": " + failed.message();
    else if (writeFileAtomically(path, formatReplay(replay), error))
        return true;
    std::fprintf(stderr, "Throw records are not kept: %s\n", error.c_str());
    // On screen without the folder's path, which can be longer than the screen is wide.
    writeFailure = error;
    for (std::size_t at; (at = writeFailure.find(folder_ + "/")) != std::string::npos;)
        writeFailure.erase(at, folder_.size() + 1);
    for (std::size_t at; (at = writeFailure.find(folder_)) != std::string::npos;)
        writeFailure.replace(at, folder_.size(), "the records folder");
    disabled_ = true;
    return false;
}

bool ThrowRecords::throwFinished(const Replay& throwDone)
{
    last = throwDone;
    hasLast = true;
    write(lastPath(), throwDone);
    if (hasBest && !(throwDone.score > best.score))
        return false;
    best = throwDone;
    hasBest = true;
    write(bestPath(), throwDone);
    return true;
}
