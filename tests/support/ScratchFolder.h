#pragma once
// A folder of one test's own under the system's temporary folder, "tumblor-NAME-PID": emptied
// first, so nothing of an earlier run is found; made when make is set, else left missing.
#include <filesystem>
#include <string>

#include <unistd.h>

inline std::filesystem::path freshFolder(const std::string& name, bool make = true)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
        ("tumblor-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    if (make)
        std::filesystem::create_directories(dir);
    return dir;
}
