// Atomic writes, the bounded read and the content hash.
#include "common/AtomicFile.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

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
    // What the killed writers left is removed at the next load; the record stays.
    removeStaleTemporaries(path);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

// Only the temporary files of writers that are gone (or of this process) are removed; a running
// writer's and other names stay.
TEST(AtomicFile, RemovesOnlyStaleTemporaries)
{
    const fs::path dir = freshFolder("atomic-stale");
    const std::string path = (dir / "best.replay").string();
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string goneName = "best.replay.tmp" + std::to_string(gone);
    const std::string mine = "best.replay.tmp" + std::to_string(getpid());
    const std::string running = "best.replay.tmp" + std::to_string(getppid());
    for (const std::string& name :
         {goneName, mine, running, std::string("best.replay.tmp"), std::string("best.replay.tmp1x"),
          std::string("last.replay.tmp") + std::to_string(gone), std::string("best.replay")})
        std::ofstream(dir / name) << "x";
    EXPECT_EQ(removeStaleTemporaries(path), 2);
    EXPECT_FALSE(fs::exists(dir / goneName) || fs::exists(dir / mine));
    for (const char* kept : {"best.replay", "best.replay.tmp", "best.replay.tmp1x"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
    EXPECT_TRUE(fs::exists(dir / running));
    EXPECT_EQ(removeStaleTemporaries((dir / "none" / "x").string()), 0) << "no folder: nothing";
    fs::remove_all(dir);
}

// A file or a link planted at the temporary name is never written through.
TEST(AtomicFile, NeverWritesThroughAPlantedTemporary)
{
    const fs::path dir = freshFolder("atomic-planted");
    const std::string path = (dir / "record").string();
    std::ofstream(dir / "victim") << "keep me";
    fs::create_symlink(dir / "victim", path + ".tmp" + std::to_string(getpid()));
    std::string error, back;
    ASSERT_TRUE(writeFileAtomically(path, "new record", error)) << error;
    ASSERT_TRUE(readSmallFile(path, 100, back, error)) << error;
    EXPECT_EQ(back, "new record");
    ASSERT_TRUE(readSmallFile((dir / "victim").string(), 100, back, error)) << error;
    EXPECT_EQ(back, "keep me");
    fs::remove_all(dir);
}

// A new file is made only where nothing stands: a file, a link (also a dangling one) or a folder
// at the name is reported as taken and left as it was.
TEST(AtomicFile, NewFileNeverReplacesWhatStandsAtTheName)
{
    const fs::path dir = freshFolder("atomic-new");
    std::ofstream(dir / "file") << "keep me";
    std::ofstream(dir / "victim") << "keep me";
    fs::create_symlink(dir / "victim", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    fs::create_directory(dir / "folder");
    std::string error, back;
    for (const char* name : {"file", "link", "dangling", "folder"}) {
        EXPECT_EQ(writeNewFile((dir / name).string(), "new", false, error), NewFile::Taken) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    for (const char* name : {"file", "victim"}) {
        ASSERT_TRUE(readSmallFile((dir / name).string(), 100, back, error)) << error;
        EXPECT_EQ(back, "keep me") << name;
    }
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    for (const bool flush : {false, true}) {
        const fs::path fresh = dir / (flush ? "flushed" : "plain");
        ASSERT_EQ(writeNewFile(fresh.string(), "new bytes", flush, error), NewFile::Written);
        ASSERT_TRUE(readSmallFile(fresh.string(), 100, back, error)) << error;
        EXPECT_EQ(back, "new bytes");
    }
    EXPECT_EQ(writeNewFile((dir / "no-folder" / "file").string(), "x", false, error),
              NewFile::Failed);
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    fs::remove_all(dir);
}

// A FIFO, a device or a folder (also behind a link) is refused at once, never waited on.
TEST(AtomicFile, ReadsPlainFilesOnly)
{
    const fs::path dir = freshFolder("atomic-plain");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_directory_symlink(dir / "folder", dir / "link-to-folder");
    fs::create_symlink("/dev/zero", dir / "link-to-device");
    fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
    std::string back = "old", error;
    for (const char* name :
         {"fifo", "folder", "link-to-folder", "link-to-device", "link-to-fifo"}) {
        EXPECT_FALSE(readSmallFile((dir / name).string(), 1000, back, error)) << name;
        EXPECT_NE(error.find("not a plain file"), std::string::npos) << name << ": " << error;
        EXPECT_TRUE(back.empty()) << name;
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
