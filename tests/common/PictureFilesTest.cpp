// Where screenshots go, how they are named, and that a new one never replaces a file.
#include "common/PictureFiles.h"
#include "common/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// Makes a fixed time, so the expected names can be written out in full. tm_year counts from 1900
// and tm_mon from zero, so 11 appears as 12 in the name.
std::tm sampleTime()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    return t;
}

// Reads the file's bytes so the tests can compare exact contents.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Deletes anything left from an earlier run but does not create the folder. Tests that need the
// folder to exist create it themselves.
fs::path freshFolder(const std::string& name)
{
    const fs::path dir = fs::path(TUMBLOR_BINARY_DIR) / "test-pictures" / name;
    fs::remove_all(dir);
    return dir;
}

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
    // had_ records whether the variable existed, because an unset variable and an empty one are
    // not the same. A null value unsets the variable for the duration of the test.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // The old value is put back in the destructor, so nested ScopedEnv objects undo their changes
    // in reverse order of creation.
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    // The old value is copied, because the pointer from getenv may no longer be valid after the
    // setenv that follows.
    std::string old_;
    bool had_ = false;
};
} // namespace

TEST(PictureFiles, NamesCarryDateTimeAndClashNumber)
{
    // Clash number 1 gives the plain name. From 2 upward, "-N" goes before the extension. The time
    // part is HHMMSS with zero padding, so 9:05:03 becomes 090503.
    EXPECT_EQ(pictureName(sampleTime(), 1), "doded-tumblor-2026-12-07-090503.png");
    EXPECT_EQ(pictureName(sampleTime(), 2), "doded-tumblor-2026-12-07-090503-2.png");
    EXPECT_EQ(pictureName(sampleTime(), 17), "doded-tumblor-2026-12-07-090503-17.png");
}

TEST(PictureFiles, ReadsThePicturesLineOfUserDirs)
{
    struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/p/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/pics\"\n", "/srv/pics"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/p"},
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOMEX/pics\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/unterminated\n", ""},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"", ""},
    };
    // Cases: $HOME is replaced only when the word ends there (followed by "/" or the closing
    // quote). A relative path, $HOMEX, an unclosed quote, a missing pictures line and empty text
    // all give "".
    for (const auto& c : cases)
        EXPECT_EQ(picturesDirFromUserDirs(c.text, "/home/p"), c.expected) << c.text;
}

TEST(PictureFiles, FolderFromEnvironmentUserDirsOrHome)
{
    // XDG_CONFIG_HOME points at this folder. user-dirs.dirs is only written inside it after the
    // second check.
    const fs::path config = freshFolder("config");
    fs::create_directories(config);
    ScopedEnv home("HOME", "/home/p");
    ScopedEnv configHome("XDG_CONFIG_HOME", config.string().c_str());
    {
        ScopedEnv pictures("XDG_PICTURES_DIR", "/shots");
        EXPECT_EQ(userPicturesFolder(), "/shots");
    }
    ScopedEnv pictures("XDG_PICTURES_DIR", "not/absolute");
    // An XDG_PICTURES_DIR that is not absolute is ignored. With no user-dirs.dirs present yet, the
    // result falls back to HOME plus "/Pictures".
    EXPECT_EQ(userPicturesFolder(), "/home/p/Pictures");
    std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Kuvat\"\n";
    EXPECT_EQ(userPicturesFolder(), "/home/p/Kuvat");
}

TEST(PictureFiles, NewPictureNeverReplacesAFile)
{
    // The subfolder does not exist, so writeNewPicture has to create it.
    const fs::path dir = freshFolder("clash") / "made-on-demand";
    std::string first, second, error;
    ASSERT_TRUE(writeNewPicture(dir.string(), sampleTime(), "one", first, error)) << error;
    // Someone else's file under the next name stays as it was too.
    const fs::path planted = dir / pictureName(sampleTime(), 2);
    std::ofstream(planted) << "theirs";
    // Name 1 is already taken by the first write and the planted file holds name 2, so this write
    // has to move on to name 3.
    ASSERT_TRUE(writeNewPicture(dir.string(), sampleTime(), "three", second, error)) << error;
    EXPECT_EQ(fs::path(first).filename(), pictureName(sampleTime(), 1));
    EXPECT_EQ(fs::path(second).filename(), pictureName(sampleTime(), 3));
    EXPECT_EQ(contents(first), "one");
    EXPECT_EQ(contents(planted.string()), "theirs");
    EXPECT_EQ(contents(second), "three");
}

TEST(PictureFiles, UnusableFolderIsReportedNotWritten)
{
    const fs::path dir = freshFolder("blocked");
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    std::string path, error;
    // The path given is a regular file, not a folder. The error text must mention it.
    EXPECT_FALSE(writeNewPicture((dir / "file").string(), sampleTime(), "png", path, error));
    EXPECT_NE(error.find("file"), std::string::npos) << error;
    // An empty folder string is refused with its own message.
    EXPECT_FALSE(writeNewPicture("", sampleTime(), "png", path, error));
    EXPECT_NE(error.find("no pictures folder"), std::string::npos) << error;
}
