// Atomic writes, the bounded read and the content hash.
#include "common/AtomicFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
fs::path freshFolder(const std::string& name)
{
    const fs::path dir =
        fs::temp_directory_path() / ("tumblor-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}
} // namespace

TEST(AtomicFile, WritesReplacesAndReadsWithinTheBound)
{
    const fs::path dir = freshFolder("atomic");
    const std::string path = (dir / "record").string();
    std::string error, back;
    ASSERT_TRUE(writeFileAtomically(path, "first", error)) << error;
    ASSERT_TRUE(writeFileAtomically(path, "second, longer", error)) << error;
    ASSERT_TRUE(readSmallFile(path, 100, back, error)) << error;
    EXPECT_EQ(back, "second, longer");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary left";
    EXPECT_FALSE(readSmallFile(path, 5, back, error));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
    EXPECT_FALSE(readSmallFile((dir / "none").string(), 100, back, error));
    // A folder that does not exist: refused, nothing crashes.
    EXPECT_FALSE(writeFileAtomically((dir / "no" / "record").string(), "x", error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}

// A writer killed at random moments leaves the old content or the new one, never a mix.
TEST(AtomicFile, KilledWriterLeavesTheOldOrTheNewFile)
{
    const fs::path dir = freshFolder("atomic-kill");
    const std::string path = (dir / "best.replay").string();
    const std::string a(300000, 'a'), b(200000, 'b');
    std::string error, back;
    ASSERT_TRUE(writeFileAtomically(path, a, error)) << error;
    std::mt19937 rng(17);
    for (int round = 0; round < 25; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string ignored;
            for (int i = 0;; ++i)
                writeFileAtomically(path, i % 2 ? a : b, ignored);
        }
        usleep(2000 + rng() % 20000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_TRUE(readSmallFile(path, 1000000, back, error)) << error;
        EXPECT_TRUE(back == a || back == b) << "round " << round << ": " << back.size() << " bytes";
    }
    fs::remove_all(dir);
}

TEST(AtomicFile, HashFollowsEveryByteAndMissingFiles)
{
    const fs::path dir = freshFolder("hash");
    const std::string one = (dir / "one").string(), two = (dir / "two").string();
    std::ofstream(one) << "scene";
    std::ofstream(two) << "model";
    const uint64_t base = hashFiles({one, two});
    EXPECT_EQ(hashFiles({one, two}), base);
    EXPECT_NE(hashFiles({two, one}), base);
    std::ofstream(two) << "modem";
    EXPECT_NE(hashFiles({one, two}), base);
    fs::remove(two);
    EXPECT_NE(hashFiles({one, two}), hashFiles({one}));
    // The published FNV-1a 64 values.
    EXPECT_EQ(fnv1a64("", 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
    fs::remove_all(dir);
}
