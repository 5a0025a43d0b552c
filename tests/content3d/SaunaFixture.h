#pragma once
// Content written once per test program by the 3D half of the content tool, and the sauna scene
// loaded from it on a null device the way the game loads it.
#include "tools/content/Content.h"
#include "tools/content/content3D.h"

#include <irrlicht.h>

#include <filesystem>
#include <string>

namespace sauna {

// The data folder written by writeContent3D (once per process).
inline const std::string& dataDir()
{
    static const std::string dir = [] {
        const std::string d = std::string(TUMBLOR_BINARY_DIR) + "/content3d_test_data";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return writeContent3D(d) ? d : std::string();
    }();
    return dir;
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
