// A game folder's throw world, read without a window: the room, the stove, the spawn point and
// the figure as the game reads them, and a clear reason for a folder it cannot read.
#include "ThrowFixture.h"

#include <fstream>

namespace fs = std::filesystem;

class ThrowWorldTest : public ThrowFixture {};

TEST_F(ThrowWorldTest, TheFolderGivesTheRoomTheStoveAndTheSpawnPoint)
{
    EXPECT_GT(world->boxes.size(), 10u);
    int stones = 0;
    for (const RoomBoxDef& box : world->boxes)
        stones += box.name == "kivi";
    EXPECT_GT(stones, 0);
    EXPECT_TRUE(world->hasStove);
    EXPECT_TRUE(world->room.isPointInside(world->stove));
    const irr::core::vector3df spawn(float(world->spawn[0]), float(world->spawn[1]),
                                     float(world->spawn[2]));
    EXPECT_TRUE(world->room.isPointInside(spawn));
    EXPECT_NE(world->dataHash, 0u);
    EXPECT_EQ(world->dataHash, dataIdentity(TUMBLOR_GAME_DIR));
    ASSERT_NE(world->model, nullptr);
    EXPECT_EQ(world->model->bodies.size(), size_t(kPartCount));
    EXPECT_TRUE(figureInRoom(physics, world->room));
    // The figure built from it stands at the spawn point, feet on the floor.
    EXPECT_LT(widestJointGap(&physics), 1e-6);
}

TEST(ThrowWorldLoad, AFolderItCannotReadGivesTheReason)
{
    if (!fs::exists(std::string(TUMBLOR_GAME_DIR) + "/data/cursor.dat"))
        GTEST_SKIP() << "no game data";
    ThrowWorld world;
    std::string error;
    EXPECT_FALSE(loadThrowWorld("/nonexistent/tumblor", world, error));
    EXPECT_EQ(error, "no game folder at /nonexistent/tumblor");

    const fs::path dir = fs::temp_directory_path() / ("tumblor-world-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    for (const fs::directory_entry& e :
         fs::directory_iterator(std::string(TUMBLOR_GAME_DIR) + "/data"))
        if (e.is_regular_file())
            fs::copy_file(e.path(), dir / "data" / e.path().filename());
    std::ofstream(dir / "data" / "cursor.dat", std::ios::trunc) << "<JuiceFile><Model>";
    EXPECT_FALSE(loadThrowWorld(dir.string(), world, error));
    EXPECT_EQ(error.rfind("data/cursor.dat: ", 0), 0u) << error;

    fs::copy_file(std::string(TUMBLOR_GAME_DIR) + "/data/cursor.dat", dir / "data" / "cursor.dat",
                  fs::copy_options::overwrite_existing);
    fs::remove(dir / "data" / "scene.zip");
    EXPECT_FALSE(loadThrowWorld(dir.string(), world, error));
    EXPECT_NE(error.find("data/scene.zip"), std::string::npos) << error;
    fs::remove_all(dir);
}
