// The records folder's lock between processes: a second holder waits, a bounded wait gives up
// with a reason, and nothing but a plain file is used as the lock.
#include "common/FolderLock.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(FolderLock, AnotherProcessWaitsForTheHolder)
{
    const fs::path dir = freshFolder("lock");
    // The child writes one byte on this pipe once its lock attempt is done, so the parent tries
    // the lock only after the child holds it, or after it has reported 'n'.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock held(dir.string(), "records.lock");
        const char c = held.locked() ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1)
            _exit(2);
        // The child holds the lock for about 400 ms, so both parent attempts below find it still
        // held.
        usleep(400 * 1000);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    {
        // The bound of 50 runs out while the child still sleeps, so this attempt must fail and
        // name the holder in its error.
        FolderLock impatient(dir.string(), "records.lock", 50);
        EXPECT_FALSE(impatient.locked());
        EXPECT_NE(impatient.error().find("held by another game"), std::string::npos)
            << impatient.error();
    }
    const auto before = std::chrono::steady_clock::now();
    // Without a bound the constructor waits, and it can only succeed once the child exits. So more
    // than 100 ms must have passed, even though 50 were already spent above.
    FolderLock patient(dir.string(), "records.lock");
    EXPECT_TRUE(patient.locked()) << patient.error();
    EXPECT_GT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100))
        << "taken while the other process still held it";
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(ready[0]);
    close(ready[1]);
    fs::remove_all(dir);
}

TEST(FolderLock, OnlyAPlainFileServesAsTheLock)
{
    const fs::path dir = freshFolder("lock-odd");
    fs::create_directory(dir / "elsewhere");
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"link to a file", [&](const fs::path& p) { fs::create_symlink(dir / "elsewhere", p); }},
        {"no folder", [](const fs::path&) {}},
    };
    for (const auto& c : cases) {
        // The "no folder" case looks inside a subfolder that is never made, so its make step does
        // nothing.
        const fs::path where = std::string(c.name) == "no folder" ? dir / "missing" : dir;
        // Clears whatever the previous case left at the name, so each case starts with only its
        // own object there.
        fs::remove_all(where / "records.lock");
        c.make(where / "records.lock");
        FolderLock lock(where.string(), "records.lock", 50);
        EXPECT_FALSE(lock.locked()) << c.name;
        EXPECT_FALSE(lock.error().empty()) << c.name;
    }
    fs::remove_all(dir / "records.lock");
    // With the name cleared, an unbounded lock succeeds and leaves a regular file behind as the
    // lock.
    FolderLock lock(dir.string(), "records.lock");
    EXPECT_TRUE(lock.locked()) << lock.error();
    EXPECT_TRUE(fs::is_regular_file(dir / "records.lock"));
    fs::remove_all(dir);
}
