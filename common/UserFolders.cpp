/*
 * Works out the player's settings, records and pictures folders. On Linux they come from
 * environment variables with the home folder as fallback; on Windows from APPDATA, the shell and
 * USERPROFILE. Settings and records both go through xdgBase, which takes an XDG variable only when
 * it is absolute, and then add the game folder's name. The pictures folder may also come from
 * user-dirs.dirs under the settings base, parsed by picturesDirFromUserDirs. An empty string means
 * no folder could be found.
 */
#include "common/UserFolders.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>
#endif

namespace {
const char* const kGameFolder = "/doded-tumblor";

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and one set to empty both give an empty string, so callers treat them
    // alike.
    return value ? value : "";
}

#ifndef _WIN32
// An XDG base folder: the variable when it is absolute, else the home folder's default.
std::string xdgBase(const char* variable, const char* underHome)
{
    const std::string set = environment(variable);
    if (!set.empty() && set[0] == '/')
        return set;
    const std::string home = environment("HOME");
    return home.empty() ? std::string() : home + underHome;
}
#else
// Settings and records both call this on Windows, so there they name the same folder.
std::string appData()
{
    const std::string folder = environment("APPDATA");
    return folder.empty() ? folder : folder + kGameFolder;
}
#endif
} // namespace

std::string userSettingsFolder()
{
#ifdef _WIN32
    return appData();
#else
    const std::string base = xdgBase("XDG_CONFIG_HOME", "/.config");
    return base.empty() ? base : base + kGameFolder;
#endif
}

std::string userRecordsFolder()
{
#ifdef _WIN32
    // The roaming application data folder, where Windows games keep what the player made.
    return appData();
#else
    const std::string base = xdgBase("XDG_DATA_HOME", "/.local/share");
    return base.empty() ? base : base + kGameFolder;
#endif
}

std::string picturesDirFromUserDirs(const std::string& text, const std::string& home)
{
    std::istringstream lines(text);
    std::string line, found;
    const std::string key = "XDG_PICTURES_DIR=\"";
    // Every matching line is parsed and the last one wins, so a later line in an unknown form
    // clears an earlier find.
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        const std::size_t end = line.find('"', key.size());
        if (end == std::string::npos)
            continue;
        // A line with no closing quote is skipped. For XDG_PICTURES_DIR="$HOME/Pics" with home
        // /home/a, the value is $HOME/Pics and the result is /home/a/Pics; "$HOMEX" fits neither
        // form and clears the find.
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

std::string userPicturesFolder()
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
    const std::string configHome = xdgBase("XDG_CONFIG_HOME", "/.config");
    if (!configHome.empty()) {
        // A small text file; anything odd in it leaves the default.
        if (std::FILE* file = std::fopen((configHome + "/user-dirs.dirs").c_str(), "rb")) {
            std::string text;
            char block[4096];
            std::size_t n = 0;
            // Reading stops once 64 KiB or more is held, and the last block may carry the text up
            // to 4 KiB past that.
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
