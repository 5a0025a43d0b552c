// The real binary on copies of the game folder with one file damaged or missing: the message on
// standard error, the modal box (dismissed here), and the exit code.
#include "support/GameProcess.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// A game folder with its own copy of data/, damaged by the given step.
std::string damagedFolder(const std::string& name,
                          const std::function<void(const fs::path& data)>& damage)
{
    const std::string folder =
        GameProcess::makeGameFolder(name, GameProcess::shippedConfig(), false);
    const fs::path data = fs::path(folder) / "data";
    fs::copy(fs::path(TUMBLOR_GAME_DIR) / "data", data, fs::copy_options::recursive);
    damage(data);
    return folder;
}

void removeFromZip(const fs::path& archive, const char* entry)
{
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), 0, &error);
    ASSERT_NE(z, nullptr);
    const zip_int64_t index = zip_name_locate(z, entry, ZIP_FL_NOCASE | ZIP_FL_NODIR);
    ASSERT_GE(index, 0) << entry;
    ASSERT_EQ(zip_delete(z, static_cast<zip_uint64_t>(index)), 0);
    ASSERT_EQ(zip_close(z), 0);
}

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct FatalCase {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* caption;
    const char* text; // expected start of the message
};
} // namespace

class FatalStartup : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalStartup, ShowsItsMessageAndExitsWithCode1)
{
    const FatalCase& c = GetParam();
    GameProcess game;
    ASSERT_TRUE(
        game.start(damagedFolder(c.name, c.damage), "./tumblor", {"SDL_AUDIODRIVER=dummy"}));
    EXPECT_TRUE(game.dismissBox(c.caption, 30000)) << game.output();
    EXPECT_EQ(game.waitExit(20000), 1) << game.output();
    const std::string out = game.output();
    EXPECT_NE(out.find(std::string(c.caption) + ": " + c.text), std::string::npos) << out;
    EXPECT_EQ(out.find("Brimlok - Doded Tumblor"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    DamagedGameFolder, FatalStartup,
    ::testing::Values(
        FatalCase{"no-ui-zip", [](const fs::path& d) { fs::remove(d / "ui.zip"); }, "Error!",
                  "Couldn't initialize game app..."},
        FatalCase{"ui-image-missing",
                  [](const fs::path& d) { removeFromZip(d / "ui.zip", "button-tumblor-hot.png"); },
                  "Error!", "Couldn't initialize game app..."},
        FatalCase{"font-missing", [](const fs::path& d) { fs::remove(d / "fontbignum.png"); },
                  "Error!", "Couldn't initialize game app..."},
        FatalCase{"model-broken",
                  [](const fs::path& d) {
                      writeWholeFile((d / "cursor.dat").string(),
                                     ByteBuffer{'<', 'J', 'u', 'i', 'c', 'e', 'F', 'i', 'l', 'e',
                                                '>', '<', 'M'});
                  },
                  "Loading Error", "Parse error at line"},
        FatalCase{"sample-missing", [](const fs::path& d) { fs::remove(d / "hit3.ogg"); },
                  "Sample Load Error", "Error loading sample data/hit3.ogg"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

TEST(SoundFailures, MissingMusicGivesAMessageAndAGameWithoutMusic)
{
    GameProcess game;
    ASSERT_TRUE(game.start(
        damagedFolder("music-missing", [](const fs::path& d) { fs::remove(d / "music.mo3"); }),
        "./tumblor", {"SDL_AUDIODRIVER=dummy"}));
    EXPECT_TRUE(game.dismissBox("Music Load Error", 30000)) << game.output();
    const unsigned long window = game.waitForWindow("Brimlok - Doded Tumblor", 20000);
    ASSERT_NE(window, 0u) << game.output();
    GameProcess::requestClose(window);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
    EXPECT_EQ(occurrences(game.output(), "Music Load Error: Error loading file data/music.mo3"), 1)
        << game.output();
}

TEST(SoundFailures, NoSoundDeviceGivesOneMessageAndASilentGame)
{
    GameProcess game;
    ASSERT_TRUE(game.start(GameProcess::makeGameFolder("no-sound", GameProcess::shippedConfig()),
                           "./tumblor", {"SDL_AUDIODRIVER=no-such-driver"}));
    EXPECT_TRUE(game.dismissBox("Sound Disabled", 30000)) << game.output();
    const unsigned long window = game.waitForWindow("Brimlok - Doded Tumblor", 20000);
    ASSERT_NE(window, 0u) << game.output();
    // Play on: skip the intro and launch a throw with sounds due; no further message appears.
    GameProcess::keys(window, "space");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    GameProcess::xdo("key space");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(game.waitForWindow("Sound Disabled", 100), 0u);
    GameProcess::requestClose(window);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
    EXPECT_EQ(occurrences(game.output(), "Sound Disabled: Unable to initialize sound!"), 1)
        << game.output();
}

// Records from a stranger: a best throw shoved at y = 2^30 (which would stop the physics, and so
// the program) and a FIFO where the last throw should be (which would hold the start-up until a
// writer came). Both are set aside at start; B and R say why on screen, and the game goes on.
TEST(HostileRecords, AFarShoveAndAFifoAreRefusedAndTheGameGoesOn)
{
    const std::string folder =
        GameProcess::makeGameFolder("hostile-records", GameProcess::shippedConfig());
    const fs::path records = fs::path(folder) / "xdg-data" / "doded-tumblor";
    fs::create_directories(records);
    std::ifstream golden(std::string(TUMBLOR_SOURCE_DIR) + "/tests/data/replays/neck.replay");
    std::stringstream text;
    text << golden.rdbuf();
    std::ofstream(records / "best.replay")
        << std::regex_replace(text.str(), std::regex("(shove: 0 Neck [^ ]+) [^ ]+"), "$1 0x1p+30");
    ASSERT_EQ(mkfifo((records / "last.replay").c_str(), 0600), 0);

    GameProcess game;
    ASSERT_TRUE(game.start(folder, "./tumblor", {"SDL_AUDIODRIVER=dummy"}));
    const unsigned long window = game.waitForWindow("Brimlok - Doded Tumblor", 30000);
    ASSERT_NE(window, 0u) << game.output();
    // The first presses end the splash and the intro; one in the sauna is refused.
    for (int i = 0; i < 60 && game.output().find("REPLAY REFUSED") == std::string::npos; ++i) {
        GameProcess::keys(window, "b");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_NE(game.output().find("REPLAY REFUSED: best.replay, line 5: shove point farther than"),
              std::string::npos)
        << game.output();
    const std::string shots = std::string(TUMBLOR_BINARY_DIR) + "/test-shots";
    fs::create_directories(shots);
    GameProcess::capture(window, shots + "/hostile-best-refused.png");
    GameProcess::xdo("key r");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_NE(game.output().find("REPLAY REFUSED: last.replay is not a plain file"),
              std::string::npos)
        << game.output();
    EXPECT_TRUE(game.running()) << game.output();
    GameProcess::requestClose(window);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
    EXPECT_TRUE(fs::exists(records / "best.replay.bad") && fs::exists(records / "last.replay.bad"));
}

// A best.replay whose score was edited (the golden neck throw's 4157 made 9157, under the most a
// throw can reach) is played again on a worker at start-up and found out: it is set aside beside
// an earlier set-aside file (which it leaves alone), B says why, and the next throw becomes the
// best instead of the edited number. The check makes no engine device, nor does a stored setting
// (M): the game makes two, the configuration's null device and its window.
TEST(HostileRecords, AnEditedBestIsFoundOutAndSetAside)
{
    // A small window: the throw at the end takes its ten seconds sooner on a busy machine.
    const std::string config =
        std::regex_replace(std::regex_replace(GameProcess::shippedConfig(),
                                              std::regex("\"resolution_width\" value=\"[0-9]+\""),
                                              "\"resolution_width\" value=\"640\""),
                           std::regex("\"resolution_height\" value=\"[0-9]+\""),
                           "\"resolution_height\" value=\"480\"");
    const std::string folder = GameProcess::makeGameFolder("edited-best", config);
    const fs::path records = fs::path(folder) / "xdg-data" / "doded-tumblor";
    fs::create_directories(records);
    std::ifstream golden(std::string(TUMBLOR_SOURCE_DIR) + "/tests/data/replays/neck.replay");
    std::stringstream text;
    text << golden.rdbuf();
    const std::string edited = std::regex_replace(text.str(), std::regex("score: 4157 [^\n]+"),
                                                  "score: 9157 0x1.1e28p+13");
    ASSERT_NE(edited, text.str());
    std::ofstream(records / "best.replay") << edited;
    std::ofstream(records / "best.replay.bad") << "set aside before";

    GameProcess game;
    ASSERT_TRUE(game.start(folder, "./tumblor",
                           {"SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" TUMBLOR_DEVICE_COUNT}));
    const unsigned long window = game.waitForWindow("Brimlok - Doded Tumblor", 30000);
    ASSERT_NE(window, 0u) << game.output();
    // A key the sauna does not use ends the intro; the check's outcome is taken in the sauna.
    const std::string aside = (records / "best.replay.bad.1").string();
    for (int i = 0; i < 120 && game.output().find("Record set aside") == std::string::npos; ++i) {
        GameProcess::keys(window, "n");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_NE(game.output().find("Record set aside as " + aside +
                                 ": best.replay does not replay as recorded: scored 4157 here, "
                                 "9157 recorded"),
              std::string::npos)
        << game.output();
    EXPECT_FALSE(fs::exists(records / "best.replay"));
    std::ifstream earlier(records / "best.replay.bad");
    std::string first;
    std::getline(earlier, first);
    EXPECT_EQ(first, "set aside before");
    GameProcess::keys(window, "b");
    for (int i = 0; i < 60 && game.output().find("REPLAY REFUSED") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NE(game.output().find("REPLAY REFUSED: best.replay does not replay as recorded"),
              std::string::npos)
        << game.output();
    GameProcess::keys(window, "space");
    std::smatch over;
    std::string output;
    for (int i = 0; i < 480; ++i) {
        output = game.output();
        if (std::regex_search(output, over, std::regex("Throw over: score ([0-9]+)")))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_FALSE(over.empty()) << output;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string shots = std::string(TUMBLOR_BINARY_DIR) + "/test-shots";
    fs::create_directories(shots);
    GameProcess::capture(window, shots + "/edited-best-after-throw.png");
    std::ifstream best(records / "best.replay");
    std::stringstream bestText;
    bestText << best.rdbuf();
    EXPECT_NE(bestText.str().find("score: " + over[1].str() + " "), std::string::npos)
        << bestText.str();
    // The best just thrown is checked too (it came from this game: it needs no check) and a
    // stored setting makes no device either.
    GameProcess::keys(window, "m");
    for (int i = 0; i < 40 && !fs::exists(fs::path(folder) / "xdg-config/doded-tumblor/config.xml");
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "xdg-config/doded-tumblor/config.xml"));
    GameProcess::requestClose(window);
    EXPECT_EQ(game.waitExit(10000), 0) << game.output();
    EXPECT_EQ(occurrences(game.output(), "engine device made: driver 0\n"), 1) << game.output();
    EXPECT_EQ(occurrences(game.output(), "engine device made: "), 2) << game.output();
}
