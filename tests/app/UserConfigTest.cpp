// The player's own settings file: where it is, what a store keeps, and how its new settings read.
#include "app/Startup.h"
#include "app/UserConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string readText(const fs::path& path)
{
    // A missing file leaves the stream failed, and an empty string comes back.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& path, const std::string& text)
{
    // Parent folders are made first, so the player's file under config/doded-tumblor can be
    // written before it exists.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next line reads it.
    std::ofstream(path) << text;
}

// A scratch game folder (the working directory) and a scratch XDG_CONFIG_HOME.
class UserConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps concurrent runs apart; the game and config folders both live under
        // root_.
        root_ = fs::temp_directory_path() / ("tumblor-userconfig-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "game");
        old_ = fs::current_path();
        // With the working directory set to the game folder, the plain name "config.xml" is the
        // game folder's file.
        fs::current_path(root_ / "game");
        // Points userConfigPath inside root_, so the player's real settings are never touched.
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        // The old working directory is restored before root_ is removed, so the process is not
        // left inside a deleted folder.
        fs::current_path(old_);
        fs::remove_all(root_);
        unsetenv("XDG_CONFIG_HOME");
    }
    // The path userConfigPath builds from the XDG_CONFIG_HOME set in SetUp.
    fs::path userFile() const { return root_ / "config/doded-tumblor/config.xml"; }
    // The settings as start-up reads them: the player's file when there is one, else the game
    // folder's.
    SettingsDocument startupDocument() const
    {
        // own chooses both which file is read and the source that settingsDocumentOf records for
        // it.
        const bool own = fs::exists(userFile());
        irr::io::IAttributes* a = loadStartupConfig(own ? userFile().c_str() : "config.xml");
        SettingsDocument document = settingsDocumentOf(a, own);
        if (a)
            a->drop();
        return document;
    }
    StartupConfig readBack(const std::string& path) const
    {
        StartupConfig c;
        irr::io::IAttributes* a = loadStartupConfig(path.c_str());
        // EXPECT rather than ASSERT, so a refused file still returns the defaults to the caller.
        EXPECT_NE(a, nullptr) << path;
        if (a) {
            applyStartupConfig(a, c);
            a->drop();
        }
        return c;
    }
    fs::path root_, old_;
};

// Holds a setting the game does not know, with an escaped ampersand, to show that a store keeps
// unknown settings and their escaping.
const char* const kShipped = R"(<?xml version="1.0"?>
<attributes>
	<enum name="video_driver" value="OpenGL" />
	<int name="resolution_width" value="1280" />
	<int name="resolution_height" value="720" />
	<bool name="full_screen" value="false" />
	<string name="a_setting_from_later" value="kept &amp; sound" />
</attributes>
)";
} // namespace

TEST_F(UserConfigTest, PathFollowsTheXdgRules)
{
    // HOME is saved and restored at the end, since the cases below overwrite it.
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    struct Case {
        const char* xdg; // null: unset
        const char* home;
        std::string expected;
    };
    // An absolute XDG_CONFIG_HOME is used as is. A relative one counts the same as an unset one
    // and falls back to HOME/.config. With both empty there is no path.
    const Case cases[] = {
        {"/x/conf", "/h", "/x/conf/doded-tumblor/config.xml"},
        {"relative", "/h", "/h/.config/doded-tumblor/config.xml"},
        {nullptr, "/h", "/h/.config/doded-tumblor/config.xml"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(userConfigPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    setenv("HOME", home.c_str(), 1);
    std::string error;
    setenv("HOME", "", 1);
    unsetenv("XDG_CONFIG_HOME");
    SettingsDocument none;
    // With no path to write to, the store fails and the error names HOME.
    EXPECT_FALSE(storeUserSettings(none, {{"muted", "true"}}, error));
    EXPECT_NE(error.find("HOME"), std::string::npos) << error;
    setenv("HOME", home.c_str(), 1);
}

TEST_F(UserConfigTest, FirstStoreCopiesTheGameFoldersConfigAndKeepsEverySetting)
{
    writeText("config.xml", kShipped);
    SettingsDocument document = startupDocument();
    // Before any store, the document comes from the game folder, since no player's file exists
    // yet.
    EXPECT_EQ(document.source, SettingsDocument::Source::GameFolder);
    std::string error;
    ASSERT_TRUE(storeUserSettings(
        document, {{"muted", "true"}, {"music_volume", "4"}, {"full_screen", "true"}}, error))
        << error;
    const StartupConfig c = readBack(userFile().string());
    EXPECT_TRUE(c.muted);
    EXPECT_EQ(c.music_volume, 4);
    EXPECT_TRUE(c.full_screen);
    EXPECT_EQ(c.video_driver, irr::video::EDT_OPENGL);
    EXPECT_EQ(c.resolution_width, 1280);
    const std::string text = readText(userFile());
    EXPECT_NE(text.find("<string name=\"a_setting_from_later\" value=\"kept &amp; sound\" />"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<bool name=\"muted\" value=\"true\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<int name=\"music_volume\" value=\"4\" />"), std::string::npos) << text;
    // The game folder's file must stay unchanged, byte for byte.
    EXPECT_EQ(readText("config.xml"), kShipped) << "the game folder's file is never written";

    // A later store writes what the game holds, and to the player's file: the game folder's is
    // not read again.
    writeText("config.xml",
              "<attributes><int name=\"resolution_width\" value=\"640\" /></attributes>");
    ASSERT_TRUE(storeUserSettings(document, {{"muted", "false"}}, error)) << error;
    // The first store switches the document to the player's file. So the second store keeps
    // resolution_width 1280 and music_volume 4, and ignores the 640 now in the game folder.
    EXPECT_EQ(document.source, SettingsDocument::Source::PlayerFile);
    const StartupConfig d = readBack(userFile().string());
    EXPECT_FALSE(d.muted);
    EXPECT_EQ(d.music_volume, 4);
    EXPECT_EQ(d.resolution_width, 1280);
}

TEST_F(UserConfigTest, HandEditedFileKeepsWorkingAndAnUnreadableOneIsLeftAlone)
{
    // Hand-written, in another order and layout, with a setting this game does not know.
    writeText(userFile(),
              "<attributes>\n  <bool name=\"muted\" value=\"true\"/>\n"
              "  <float name=\"gamma\" value=\"1.5\"/>\n</attributes>\n");
    std::string error;
    SettingsDocument document = startupDocument();
    ASSERT_TRUE(storeUserSettings(document, {{"sfx_volume", "3"}}, error)) << error;
    const StartupConfig c = readBack(userFile().string());
    EXPECT_TRUE(c.muted);
    EXPECT_EQ(c.sfx_volume, 3);
    // The unknown gamma setting survives a store into a hand-written file.
    EXPECT_NE(readText(userFile()).find("name=\"gamma\""), std::string::npos);

    // A folder where the file should be: nothing is written, and the reason is given.
    fs::remove(userFile());
    // A folder stands where the file should be; the store must refuse and leave it as a folder.
    fs::create_directories(userFile());
    EXPECT_FALSE(storeUserSettings(document, {{"muted", "true"}}, error));
    EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(userFile()));

    // A player's file start-up could not read is never written over.
    fs::remove(userFile());
    // Cut off inside a tag, so start-up refuses it and marks the document PlayerUnusable.
    writeText(userFile(), "<attributes><bool name=\"muted\"");
    SettingsDocument broken = startupDocument();
    EXPECT_EQ(broken.source, SettingsDocument::Source::PlayerUnusable);
    EXPECT_FALSE(storeUserSettings(broken, {{"muted", "true"}}, error));
    EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
    // The unreadable file keeps its exact text after the refused store.
    EXPECT_EQ(readText(userFile()), "<attributes><bool name=\"muted\"");
}

TEST_F(UserConfigTest, VolumeStepsOutsideTheirRangeKeepTheDefault)
{
    // An <int> reads as the engine reads every number setting; a hand-written element of
    // another type must hold a whole number.
    struct Case {
        const char* type;
        const char* text;
        int expected;
    };
    // In an int element, 0 to 10 are taken, while 11, -1 and a value past 32 bits keep the default
    // 10. In other element types, only whole-number text such as "4" is taken.
    const Case cases[] = {{"int", "0", 0},        {"int", "7", 7},    {"int", "10", 10},
                          {"int", "11", 10},      {"int", "-1", 10},  {"int", "99999999999", 10},
                          {"string", "loud", 10}, {"string", "4", 4}, {"float", "2.5", 10},
                          {"string", "", 10}};
    for (const Case& c : cases) {
        std::string xml = "<attributes>";
        // Both volumes get the same element, so one expected value covers each.
        for (const char* name : {"music_volume", "sfx_volume"})
            xml += std::string("<") + c.type + " name=\"" + name + "\" value=\"" + c.text + "\" />";
        writeText("config.xml", xml + "</attributes>");
        const StartupConfig read = readBack("config.xml");
        EXPECT_EQ(read.music_volume, c.expected) << c.type << " " << c.text;
        EXPECT_EQ(read.sfx_volume, c.expected) << c.type << " " << c.text;
    }
}

TEST_F(UserConfigTest, TheHudSizeIsAutomaticOrAPercentFrom100To400)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"0", 0},  {"100", 100}, {"250", 250}, {"400", 400},
                 {"99", 0}, {"401", 0},   {"-150", 0},  {"big", 0}};
    for (const auto& c : cases) {
        writeText("config.xml",
                  std::string("<attributes><int name=\"hud_scale\" value=\"") + c.text +
                      "\" /></attributes>");
        EXPECT_EQ(readBack("config.xml").hud_scale, c.expected) << c.text;
    }
}

TEST(SettingType, NewSettingsAreWrittenWithTheirType)
{
    EXPECT_STREQ(settingTypeOf("true"), "bool");
    EXPECT_STREQ(settingTypeOf("false"), "bool");
    EXPECT_STREQ(settingTypeOf("1024"), "int");
    EXPECT_STREQ(settingTypeOf("-3"), "int");
    // A lone minus sign has no digits, so it is written as a string, and so is the empty text.
    EXPECT_STREQ(settingTypeOf("-"), "string");
    EXPECT_STREQ(settingTypeOf("OpenGL"), "string");
    EXPECT_STREQ(settingTypeOf(""), "string");
}
