/*
 * Reads a settings file only after checking what the name holds. stat follows links, so a link is
 * judged by its target. Anything but a plain file is refused with the line from
 * describeNonPlainFile before readSmallFile opens it.
 */
#include "common/SettingsFile.h"

#include "common/AtomicFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {
const char* kindOf(unsigned mode)
{
#ifdef S_ISFIFO
    if (S_ISFIFO(mode))
        return "a FIFO";
#endif
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode))
        return "a character device";
#ifdef S_ISBLK
    if (S_ISBLK(mode))
        return "a block device";
#endif
#ifdef S_ISSOCK
    if (S_ISSOCK(mode))
        return "a socket";
#endif
    return "not a file";
}

// The target a link names, or empty when path is no link.
std::string linkTarget(const std::string& path)
{
#ifndef _WIN32
    char target[512];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n > 0)
        return std::string(target, static_cast<std::size_t>(n));
#else
    (void)path;
#endif
    return std::string();
}
} // namespace

std::string describeNonPlainFile(const std::string& path)
{
    struct stat info;
    // A failed stat (a missing name, for one) and a plain file both give an empty string, so an
    // empty result does not tell these cases apart.
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return std::string();
    const std::string target = linkTarget(path);
    if (!target.empty())
        return path + " links to " + target + ", " + kindOf(info.st_mode) + ", not a plain file";
    return path + " is " + kindOf(info.st_mode) + ", not a plain file";
}

SettingsRead readSettingsFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                              std::string& why)
{
    bytes.clear();
    why.clear();
    struct stat info;
    // Only ENOENT counts as missing. Any other stat failure falls through to describeNonPlainFile,
    // which returns empty for it, and then to readSmallFile.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return SettingsRead::Missing;
    why = describeNonPlainFile(path);
    if (!why.empty())
        return SettingsRead::Refused;
    // The plain-file check is repeated on the opened descriptor, which never blocks.
    if (!readSmallFile(path, maxBytes, bytes, why))
        return SettingsRead::Refused;
    return SettingsRead::Read;
}
