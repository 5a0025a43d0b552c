#include "app/Startup.h"
#include "app/MessagePresenter.h"
#include "support/NullDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

using namespace irr;

namespace {
std::string tempPath(const char* name)
{
    return std::string(TUMBLOR_BINARY_DIR) + "/startup_test_" + std::to_string(getpid()) + "_" +
        name;
}

void writeText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Loads the document as config.xml would be and applies it over the defaults.
StartupConfig configFrom(const std::string& document, bool* read = nullptr)
{
    const std::string path = tempPath("config.xml");
    writeText(path, document);
    StartupConfig config;
    io::IAttributes* a = loadStartupConfig(path.c_str());
    if (read)
        *read = a != nullptr;
    if (a) {
        applyStartupConfig(a, config);
        a->drop();
    }
    std::remove(path.c_str());
    return config;
}

std::string doc(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<attributes>\n" + body + "</attributes>\n";
}
} // namespace

TEST(StartupConfig, DefaultsWhenFileMissing)
{
    EXPECT_EQ(loadStartupConfig(tempPath("no-such-file.xml").c_str()), nullptr);
    const StartupConfig c;
    EXPECT_EQ(c.video_driver, video::EDT_DIRECT3D9);
    EXPECT_EQ(c.resolution_width, 1280);
    EXPECT_EQ(c.resolution_height, 720);
    EXPECT_EQ(c.resolution_bits, 32);
    EXPECT_FALSE(c.full_screen);
    EXPECT_TRUE(c.stencil_buffer);
    EXPECT_TRUE(c.vertical_sync);
    EXPECT_TRUE(c.music_enabled);
    EXPECT_TRUE(c.sfx_enabled);
    EXPECT_FALSE(c.image_mouse_cursor);
    EXPECT_FALSE(c.disable_steam_particles);
}

TEST(StartupConfig, ReadsEveryKey)
{
    const StartupConfig c =
        configFrom(doc("<enum name=\"video_driver\" value=\"OpenGL\" />\n"
                       "<int name=\"resolution_width\" value=\"1024\" />\n"
                       "<int name=\"resolution_height\" value=\"600\" />\n"
                       "<int name=\"resolution_bits\" value=\"16\" />\n"
                       "<bool name=\"full_screen\" value=\"true\" />\n"
                       "<bool name=\"stencil_buffer\" value=\"false\" />\n"
                       "<bool name=\"vertical_sync\" value=\"false\" />\n"
                       "<bool name=\"music_enabled\" value=\"false\" />\n"
                       "<bool name=\"sfx_enabled\" value=\"false\" />\n"
                       "<bool name=\"image_mouse_cursor\" value=\"true\" />\n"
                       "<bool name=\"disable_steam_particles\" value=\"true\" />\n"));
    EXPECT_EQ(c.video_driver, video::EDT_OPENGL);
    EXPECT_EQ(c.resolution_width, 1024);
    EXPECT_EQ(c.resolution_height, 600);
    EXPECT_EQ(c.resolution_bits, 16);
    EXPECT_TRUE(c.full_screen);
    EXPECT_FALSE(c.stencil_buffer);
    EXPECT_FALSE(c.vertical_sync);
    EXPECT_FALSE(c.music_enabled);
    EXPECT_FALSE(c.sfx_enabled);
    EXPECT_TRUE(c.image_mouse_cursor);
    EXPECT_TRUE(c.disable_steam_particles);
}

TEST(StartupConfig, DriverNamesMapToTheirTypes)
{
    const std::pair<const char*, video::E_DRIVER_TYPE> names[] = {
        {"Null", video::EDT_NULL},
        {"UnSupported_Software_LowQuality", video::EDT_SOFTWARE},
        {"UnSupported_Software_BurningsVideo", video::EDT_BURNINGSVIDEO},
        {"Direct3D8", video::EDT_DIRECT3D8},
        {"Direct3D9", video::EDT_DIRECT3D9},
        {"OpenGL", video::EDT_OPENGL},
    };
    for (const auto& [name, type] : names) {
        const StartupConfig c =
            configFrom(doc(std::string("<enum name=\"video_driver\" value=\"") + name + "\" />\n"));
        EXPECT_EQ(c.video_driver, type) << name;
    }
}

TEST(StartupConfig, WidthWithoutHeightChangesNothing)
{
    const StartupConfig c = configFrom(doc("<int name=\"resolution_width\" value=\"640\" />\n"));
    EXPECT_EQ(c.resolution_width, 1280);
    EXPECT_EQ(c.resolution_height, 720);
}

TEST(StartupConfig, BadFilesNeverCrashAndKeepDefaultsOrGetterValues)
{
    struct Case {
        const char* name;
        std::string document;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not xml", "this is not xml at all \x01\x02\xff"},
        {"truncated", "<?xml version=\"1.0\"?>\n<attributes>\n<int name=\"resolution_bits\" val"},
        {"unknown keys", doc("<int name=\"favourite_number\" value=\"7\" />\n<foo bar=\"1\"/>\n")},
        {"no attributes element", "<?xml version=\"1.0\"?><settings><x/></settings>"},
    };
    for (const Case& c : cases) {
        const StartupConfig got = configFrom(c.document);
        EXPECT_EQ(got.resolution_width, 1280) << c.name;
        EXPECT_EQ(got.resolution_bits, 32) << c.name;
        EXPECT_EQ(got.video_driver, video::EDT_DIRECT3D9) << c.name;
    }
    // Wrong types: the engine's getters decide the value (a non-number reads as 0).
    const StartupConfig wrong =
        configFrom(doc("<string name=\"resolution_bits\" value=\"lots\" />\n"
                       "<string name=\"full_screen\" value=\"true\" />\n"));
    EXPECT_EQ(wrong.resolution_bits, 0);
    EXPECT_TRUE(wrong.full_screen);
}

namespace {
std::vector<StartupConfig> g_attempts;
int g_succeedAt = -1; // index of the attempt that yields a device, -1 for none
IrrlichtDevice* g_device = nullptr;
IrrlichtDevice* fakeCreate(const StartupConfig& config, std::string& reason)
{
    g_attempts.push_back(config);
    reason = "attempt " + std::to_string(g_attempts.size()) + " refused";
    return static_cast<int>(g_attempts.size()) - 1 == g_succeedAt ? g_device : nullptr;
}
int g_messages = 0;
std::string g_lastCaption;
void countMessage(const char* caption, const char*)
{
    ++g_messages;
    g_lastCaption = caption;
}
} // namespace

TEST(DeviceFallback, TableOrderAndValues)
{
    StartupConfig config;
    config.resolution_width = 1024;
    config.resolution_height = 600;
    config.full_screen = true;
    g_attempts.clear();
    g_succeedAt = -1;
    g_messages = 0;
    EXPECT_EQ(createDeviceWithFallbacks(config, true, &fakeCreate, &countMessage), nullptr);

    EXPECT_EQ(g_messages, 1); // one "Warning!" for the stored configuration
    EXPECT_EQ(g_lastCaption, "Warning!");
    ASSERT_EQ(g_attempts.size(), 9u); // the configured attempt, then eight fallbacks
    struct Expect {
        video::E_DRIVER_TYPE driver;
        s32 w, h, bits;
        bool stencil, vsync;
    };
    const Expect expect[8] = {
        {video::EDT_DIRECT3D9, 1024, 600, 32, true, true},
        {video::EDT_DIRECT3D8, 1024, 600, 32, true, true},
        {video::EDT_DIRECT3D9, 800, 600, 32, true, true},
        {video::EDT_DIRECT3D8, 800, 600, 32, true, true},
        {video::EDT_DIRECT3D9, 800, 600, 16, false, false},
        {video::EDT_DIRECT3D8, 800, 600, 16, false, false},
        {video::EDT_OPENGL, 800, 600, 32, true, true},
        {video::EDT_OPENGL, 800, 600, 16, false, false},
    };
    for (int i = 0; i < 8; ++i) {
        const StartupConfig& a = g_attempts[i + 1];
        EXPECT_EQ(a.video_driver, expect[i].driver) << "attempt " << i + 1;
        EXPECT_EQ(a.resolution_width, expect[i].w) << "attempt " << i + 1;
        EXPECT_EQ(a.resolution_height, expect[i].h) << "attempt " << i + 1;
        EXPECT_EQ(a.resolution_bits, expect[i].bits) << "attempt " << i + 1;
        EXPECT_EQ(a.stencil_buffer, expect[i].stencil) << "attempt " << i + 1;
        EXPECT_EQ(a.vertical_sync, expect[i].vsync) << "attempt " << i + 1;
        EXPECT_FALSE(a.full_screen) << "attempt " << i + 1;
    }
}

TEST(DeviceFallback, StopsAtFirstDeviceAndWarnsOnlyForAReadFile)
{
    IrrlichtDevice* nullDevice = openNullDevice();
    ASSERT_NE(nullDevice, nullptr);
    struct Case {
        bool fileRead;
        int succeedAt;
        size_t attempts;
        int messages;
        const char* errorOutput;
    };
    const Case cases[] = {
        // the stored configuration works: no message
        {true, 0, 1, 0, ""},
        // no file: the fallbacks run silently
        {false, 7, 8, 0, ""},
        // a stored configuration failed: its reason in one line and one warning
        {true, 7, 8, 1,
         "config.xml: the stored configuration failed: attempt 1 refused\nWarning!: "},
    };
    StartupConfig config;
    for (const Case& c : cases) {
        config = StartupConfig();
        g_attempts.clear();
        g_succeedAt = c.succeedAt;
        g_device = nullDevice;
        g_messages = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(createDeviceWithFallbacks(config, c.fileRead, &fakeCreate, &countMessage),
                  nullDevice);
        // The reason first, then the message's own line.
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors.substr(0, std::string(c.errorOutput).size()), c.errorOutput);
        const char* reasonLine = "stored configuration failed";
        EXPECT_EQ(errors.find(reasonLine, errors.find(reasonLine) + 1), std::string::npos)
            << "at most one reason line: " << errors;
        EXPECT_EQ(g_attempts.size(), c.attempts);
        EXPECT_EQ(g_messages, c.messages);
    }
    // The record keeps the values of the attempt that succeeded (attempt 7: OpenGL 800x600x32).
    EXPECT_EQ(config.video_driver, video::EDT_OPENGL);
    EXPECT_EQ(config.resolution_width, 800);
    EXPECT_EQ(config.resolution_bits, 32);
    g_device = nullptr;
    nullDevice->drop();
}

// Each refusal of the configured attempt comes with its reason in one line.
TEST(ConfiguredDevice, RefusalsSayWhy)
{
    struct Case {
        const char* name;
        video::E_DRIVER_TYPE driver;
        s32 width, height;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"unknown driver", static_cast<video::E_DRIVER_TYPE>(99), 800, 600, "unknown video driver"},
        {"too wide", video::EDT_NULL, 100000, 600, "no driver draws a window of 100000 x 600"},
        {"zero high", video::EDT_NULL, 800, 0, "(each side 1 to 16384)"},
    };
    for (const Case& c : cases) {
        StartupConfig config;
        config.video_driver = c.driver;
        config.resolution_width = c.width;
        config.resolution_height = c.height;
        std::string reason;
        EXPECT_EQ(createConfiguredDevice(config, reason), nullptr) << c.name;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.name << ": " << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << c.name;
    }
}

// A driver the engine cannot open here: the reason is the engine's own error.
TEST(ConfiguredDevice, EngineErrorIsTheReason)
{
    StartupConfig config;
    config.video_driver = video::EDT_DIRECT3D8; // built into no Linux engine
    std::string reason;
    testing::internal::CaptureStdout(); // the engine prints its log there
    IrrlichtDevice* device = createConfiguredDevice(config, reason);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(device, nullptr);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find("no reason"), std::string::npos) << reason;
    EXPECT_NE(log.find(reason.substr(0, reason.find(';'))), std::string::npos)
        << "reason: " << reason << "\nlog: " << log;
}
