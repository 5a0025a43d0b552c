#pragma once
// Content written once per test program by the 3D half of the content tool, and the sauna scene
// loaded from it on a null device the way the game loads it.
#include "tools/content/Content.h"
#include "tools/content/content3D.h"

#include <irrlicht.h>

#include <filesystem>
#include <unistd.h>
#include <string>

namespace sauna {

// The data folder written by writeContent3D, once per test process and in a folder of that
// process's own (CTest runs the tests of this program in parallel processes); removed at exit.
struct DataFolder {
    std::string path;
    DataFolder()
    {
        const std::string d = std::string(TUMBLOR_BINARY_DIR) + "/content3d_test_data_" + std::to_string(getpid());
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        if (writeContent3D(d))
            path = d;
    }
    ~DataFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(std::string(TUMBLOR_BINARY_DIR) + "/content3d_test_data_" + std::to_string(getpid()), ec);
    }
};

inline const std::string& dataDir()
{
    static const DataFolder folder;
    return folder.path;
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
