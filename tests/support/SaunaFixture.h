#pragma once
// Content written once per test program by the 3D half of the content tool, and the sauna scene
// loaded from it on a null device the way the game loads it.
#include "tools/content/Content.h"
#include "tools/content/Content3D.h"

#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>

namespace sauna {

// A game folder whose data/ is written by writeContent3D: once per CTest run (a fixture, which
// names the folder in TUMBLOR_CONTENT3D_GAME_DIR; read only here), else once per test process in
// a folder of that process's own, removed at exit.
struct GameFolder {
    const char* shared = std::getenv("TUMBLOR_CONTENT3D_GAME_DIR");
    const std::string path = shared
        ? std::string(shared)
        : std::string(TUMBLOR_BINARY_DIR) + "/content3d_test_game_" + std::to_string(getpid());
    bool ok = false;
    GameFolder()
    {
        if (shared) {
            ok = std::filesystem::is_directory(path + "/data");
            return;
        }
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path + "/data");
        ok = writeContent3D(path + "/data");
    }
    ~GameFolder()
    {
        if (shared)
            return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline const GameFolder& gameFolder()
{
    static const GameFolder folder;
    return folder;
}

// The game folder holding the written data/ (empty when writing failed).
inline std::string gameDir()
{
    return gameFolder().ok ? gameFolder().path : std::string();
}

// The written data folder (empty when writing failed).
inline std::string dataDir()
{
    return gameFolder().ok ? gameFolder().path + "/data" : std::string();
}

// A null device with the archives mounted and data/scene.irr loaded through the cuboid factory.
struct LoadedScene {
    irr::IrrlichtDevice* device = createContentDevice();
    bool ok = device && !dataDir().empty() && loadSaunaScene(device, dataDir());
    irr::scene::ISceneManager* smgr() const { return device->getSceneManager(); }
    ~LoadedScene()
    {
        if (device)
            device->drop();
    }
};

} // namespace sauna
