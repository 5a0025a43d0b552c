/*
 * Names and writes a new picture. localTimeNow gives the time once, and pictureName turns it and a
 * clash number into a file name. writeNewPicture tries numbers 1 to 1000 in turn until
 * writeNewFile makes a file under a name not yet taken.
 */
#include "common/PictureFiles.h"

#include "common/AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
// The highest clash number tried: beyond it something other than a clash is wrong.
constexpr int kMostNumbers = 1000;

} // namespace

std::tm localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

std::string pictureName(const std::tm& t, int number)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "doded-tumblor-%04d-%02d-%02d-%02d%02d%02d",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    std::string name = stamp;
    // Number 1 gets no suffix, so the first picture of a second has the bare stamp and the second
    // one adds "-2".
    if (number > 1)
        name += "-" + std::to_string(number);
    return name + ".png";
}

bool writeNewPicture(const std::string& folder, const std::tm& localTime, const std::string& bytes,
                     std::string& path, std::string& error)
{
    if (folder.empty()) {
        error = "no pictures folder (no home folder is set)";
        return false;
    }
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) {
        error = "cannot make " + folder + ": " + failed.message();
        return false;
    }
    for (int number = 1; number <= kMostNumbers; ++number) {
        path = (std::filesystem::path(folder) / pictureName(localTime, number)).string();
        const NewFile made = writeNewFile(path, bytes, false, error);
        // Only a taken name moves on to the next number. Any other result ends the loop at once,
        // and only Written counts as success.
        if (made == NewFile::Taken)
            continue;
        return made == NewFile::Written;
    }
    error = "every name for this second is taken in " + folder;
    return false;
}
