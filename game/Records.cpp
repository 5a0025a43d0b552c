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

void ThrowRecords::load()
{
    if (disabled_)
        return;
    hasBest = readRecord(bestPath(), best, bestForeign);
    hasLast = readRecord(lastPath(), last, lastForeign);
}

bool ThrowRecords::readRecord(const std::string& path, Replay& replay, bool& foreign)
{
    foreign = false;
    std::error_code failed;
    if (!std::filesystem::exists(path, failed))
        return false;
    std::string error;
    bool ok = loadReplayFile(path, replay, error);
    if (ok && replay.dataHash != dataHash_) {
        ok = false;
        foreign = true;
        error = path + " was made on other game data";
    }
    if (ok)
        return true;
    const std::string aside = path + ".bad";
    std::filesystem::rename(path, aside, failed);
    std::fprintf(stderr, "Record set aside as %s: %s\n", failed ? "(rename failed)" : aside.c_str(),
                 error.c_str());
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
