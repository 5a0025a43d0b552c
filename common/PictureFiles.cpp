#include "common/PictureFiles.h"

#include "common/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>
#endif

namespace {
// The highest clash number tried: beyond it something other than a clash is wrong.
constexpr int kMostNumbers = 1000;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}
} // namespace

std::string picturesDirFromUserDirs(const std::string& text, const std::string& home)
{
    std::istringstream lines(text);
    std::string line, found;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        const std::size_t end = line.find('"', key.size());
        if (end == std::string::npos)
            continue;
        const std::string value = line.substr(key.size(), end - key.size());
        // The file's own rule: a path relative to $HOME, or an absolute one.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            found = home.empty() ? std::string() : home + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            found = value;
        else
            found.clear();
    }
    return found;
}

std::string picturesFolder()
{
#ifdef _WIN32
    char path[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, path)))
        return path;
    const std::string profile = environment("USERPROFILE");
    return profile.empty() ? std::string() : profile + "\\Pictures";
#else
    const std::string direct = environment("XDG_PICTURES_DIR");
    if (!direct.empty() && direct[0] == '/')
        return direct;
    const std::string home = environment("HOME");
    std::string configHome = environment("XDG_CONFIG_HOME");
    if (configHome.empty() || configHome[0] != '/')
        configHome = home.empty() ? std::string() : home + "/.config";
    if (!configHome.empty()) {
        // A small text file; anything odd in it leaves the default.
        if (std::FILE* file = std::fopen((configHome + "/user-dirs.dirs").c_str(), "rb")) {
            std::string text;
            char block[4096];
            std::size_t n = 0;
            while (text.size() < 64 * 1024 && (n = std::fread(block, 1, sizeof block, file)) > 0)
                text.append(block, n);
            std::fclose(file);
            const std::string fromFile = picturesDirFromUserDirs(text, home);
            if (!fromFile.empty())
                return fromFile;
        }
    }
    return home.empty() ? std::string() : home + "/Pictures";
#endif
}

std::string pictureName(const std::tm& t, int number)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "doded-tumblor-%04d-%02d-%02d-%02d%02d%02d",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    std::string name = stamp;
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
        if (made == NewFile::Taken)
            continue;
        return made == NewFile::Written;
    }
    error = "every name for this second is taken in " + folder;
    return false;
}
