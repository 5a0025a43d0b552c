/*
 * Tests reading start-up settings and creating the device. Each settings test writes an XML
 * document to a scratch file, reads it with loadStartupConfig, applies it over a default
 * StartupConfig with applyStartupConfig, and then checks the fields and the lines captured from
 * standard error. The device tests pass fakeCreate and countMessage in place of the real creator
 * and message box. fakeCreate records every attempted StartupConfig in g_attempts and hands back a
 * device only at index g_succeedAt, so createDeviceWithFallbacks can be checked for its attempt
 * order, values, warnings and error lines. Those globals are shared between tests, so each test
 * resets them before calling.
 */
#include "app/Startup.h"
#include "app/MessagePresenter.h"
#include "support/NullDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace irr;

namespace {
std::string tempPath(const char* name)
{
    // The process id keeps two runs of the test binary from sharing scratch files. For example,
    // pid 4242 with "config.xml" gives TUMBLOR_BINARY_DIR + "/startup_test_4242_config.xml".
    return std::string(TUMBLOR_BINARY_DIR) + "/startup_test_" + std::to_string(getpid()) + "_" +
        name;
}

void writeText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE inside a void helper only returns from writeText. A failed open marks the test
    // failed, but the caller still goes on to read the path.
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
    // A null result means the document was refused; config then keeps every default.
    io::IAttributes* a = loadStartupConfig(path.c_str());
    // The caller learns whether the document was accepted at all, apart from which keys it
    // changed.
    if (read)
        *read = a != nullptr;
    if (a) {
        applyStartupConfig(a, config);
        // The attributes are reference counted; drop gives up this helper's hold once the values
        // are copied into config.
        a->drop();
    }
    // Removing the file before returning lets the next case write its own document under the same
    // name.
    std::remove(path.c_str());
    return config;
}

std::string doc(const std::string& body)
{
    // Wraps the body in the engine's attributes root, so each test supplies only its elements.
    return "<?xml version=\"1.0\"?>\n<attributes>\n" + body + "</attributes>\n";
}
} // namespace

TEST(StartupConfig, DefaultsWhenFileMissing)
{
    EXPECT_EQ(loadStartupConfig(tempPath("no-such-file.xml").c_str()), nullptr);
    const StartupConfig c;
    // These defaults (Direct3D9, 1280 x 720, 32 bits) are the values every other test compares
    // against when a key must be left alone.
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
    // One element per key, and every value differs from its default, so any key that is not read
    // shows up as a failed check.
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
        // One document per name, so each name is read on its own against the Direct3D9 default.
        const StartupConfig c =
            configFrom(doc(std::string("<enum name=\"video_driver\" value=\"") + name + "\" />\n"));
        EXPECT_EQ(c.video_driver, type) << name;
    }
}

TEST(StartupConfig, WidthWithoutHeightChangesNothing)
{
    // The size is applied only as a pair: a width of 640 with no height leaves 1280 x 720 whole.
    const StartupConfig c = configFrom(doc("<int name=\"resolution_width\" value=\"640\" />\n"));
    EXPECT_EQ(c.resolution_width, 1280);
    EXPECT_EQ(c.resolution_height, 720);
}

TEST(StartupConfig, BadFilesNeverCrashAndKeepDefaultsOrGetterValues)
{
    struct Case {
        const char* name;
        std::string document;
        // A well-formed document must be read, giving a non-null result. It keeps the defaults
        // only because it holds no known key.
        bool wellFormed; // else refused as a whole with one line, before the engine reads it
    };
    const Case cases[] = {
        {"empty", "", false},
        {"not xml", "this is not xml at all \x01\x02\xff", false},
        // The engine's reader ran past the end of the text on both of these.
        {"truncated", "<?xml version=\"1.0\"?>\n<attributes>\n<int name=\"resolution_bits\" val",
         false},
        {"zero byte in a tag",
         std::string("<attributes><stringarray name=\"x\" count=\"3\" value0") +
             std::string(20, '\0') + "=\"a\"/></attributes>",
         false},
        {"unknown keys", doc("<int name=\"favourite_number\" value=\"7\" />\n<foo bar=\"1\"/>\n"),
         true},
        {"no attributes element", "<?xml version=\"1.0\"?><settings><x/></settings>", true},
        // Well-formed, but the engine's reader took the instruction's text for markup and asked
        // for 16 GB on "<!>".
        {"processing instruction", "<?xml version=\"1.0\"?>\n<?x <!> ?><attributes/>", false},
    };
    for (const Case& c : cases) {
        // Capture starts before configFrom, so the parse message printed while loading lands in
        // errors.
        testing::internal::CaptureStderr();
        bool read = false;
        const StartupConfig got = configFrom(c.document, &read);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, c.wellFormed) << c.name;
        // The "not well-formed" message must appear exactly when the case is ill-formed, and never
        // for the two well-formed ones.
        EXPECT_EQ(errors.find("is not well-formed XML (line ") != std::string::npos, !c.wellFormed)
            << c.name << ": " << errors;
        EXPECT_EQ(got.resolution_width, 1280) << c.name;
        EXPECT_EQ(got.resolution_bits, 32) << c.name;
        EXPECT_EQ(got.video_driver, video::EDT_DIRECT3D9) << c.name;
    }
    // Wrong types: the engine's getters decide the value, but a number is read from its own
    // text whatever its element, so "lots" is refused instead of reading as 0.
    const StartupConfig wrong =
        configFrom(doc("<string name=\"resolution_bits\" value=\"lots\" />\n"
                       "<string name=\"full_screen\" value=\"true\" />\n"));
    // "lots" in a string element under resolution_bits is refused, so 32 stays rather than the 0 a
    // getter would give.
    EXPECT_EQ(wrong.resolution_bits, 32);
    // The string "true" under full_screen is taken through the engine's bool getter.
    EXPECT_TRUE(wrong.full_screen);
}

// Numbers are read from their text: a value that does not fit its key is refused with its text
// on standard error and the key keeps its default; nothing wraps and nothing becomes 0.
TEST(StartupConfig, NumbersThatDoNotFitAreRefusedWithTheirText)
{
    struct Case {
        const char* key;
        const char* value;
    };
    // Refused are values past 32 bits, such as 4294967297 (2^32 + 1, which would wrap to 1). Also
    // refused: anything that is not plain digits, negative numbers, zero, the empty text, a
    // leading space, exponents and fractions. Bit depths over 255 are refused as well.
    const Case refused[] = {
        {"resolution_width", "4294967297"},
        {"resolution_width", "99999999999999999999"},
        {"resolution_width", "wide"},
        {"resolution_height", "tall"},
        {"resolution_width", "-1"},
        {"resolution_height", "-2147483648"},
        {"resolution_width", "2147483648"},
        {"resolution_width", "0"},
        {"resolution_width", ""},
        {"resolution_width", " 800"},
        {"resolution_width", "1e3"},
        {"resolution_width", "800.5"},
        {"resolution_bits", "256"},
        {"resolution_bits", "288"}, // 32 once squeezed into the engine's byte
        {"resolution_bits", "lots"},
    };
    for (const Case& c : refused) {
        // The other side of the size is valid, so only the refused value can keep 1280 x 720.
        std::string body =
            std::string("<int name=\"") + c.key + "\" value=\"" + c.value + "\" />\n";
        // resolution_bits has no partner. For width or height, the other side is set to 600, so a
        // refused value leaves the pair incomplete and 1280 x 720 stays.
        if (std::string(c.key) != "resolution_bits")
            body += std::string("<int name=\"") +
                (std::string(c.key) == "resolution_width" ? "resolution_height"
                                                          : "resolution_width") +
                "\" value=\"600\" />\n";
        testing::internal::CaptureStderr();
        bool read = false;
        const StartupConfig got = configFrom(doc(body), &read);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(read) << c.value;
        EXPECT_EQ(got.resolution_width, 1280) << c.key << "=" << c.value;
        EXPECT_EQ(got.resolution_height, 720) << c.key << "=" << c.value;
        EXPECT_EQ(got.resolution_bits, 32) << c.key << "=" << c.value;
        // The expected line starts with the value's own text quoted, then the key, then an opening
        // parenthesis.
        const std::string line = std::string("bad value \"") + c.value + "\" for " + c.key + " (";
        EXPECT_NE(errors.find(line), std::string::npos) << errors;
        // The only newline must be the last character, so the refusal takes exactly one line.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    }

    // Values that fit are taken exactly, whatever element carries them.
    struct Fits {
        std::string body;
        s32 width, height, bits;
    };
    // 2147483647 is the largest int and is taken as is, and "0600" reads as decimal 600. Whole
    // numbers in string and float elements are taken too, and 255 is the highest bit depth
    // accepted.
    const Fits fits[] = {
        {"<int name=\"resolution_width\" value=\"2147483647\" />"
         "<int name=\"resolution_height\" value=\"0600\" />",
         2147483647, 600, 32},
        {"<string name=\"resolution_width\" value=\"1024\" />"
         "<float name=\"resolution_height\" value=\"768\" />"
         "<string name=\"resolution_bits\" value=\"255\" />",
         1024, 768, 255},
    };
    for (const Fits& f : fits) {
        testing::internal::CaptureStderr();
        const StartupConfig got = configFrom(doc(f.body));
        // A value that fits prints nothing on standard error.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << f.body;
        EXPECT_EQ(got.resolution_width, f.width) << f.body;
        EXPECT_EQ(got.resolution_height, f.height) << f.body;
        EXPECT_EQ(got.resolution_bits, f.bits) << f.body;
    }
}

// Element types that hold none of the settings are passed over: the engine would read a string
// array of two billion values one by one.
TEST(StartupConfig, ArraysAndOtherTypesArePassedOver)
{
    const auto start = std::chrono::steady_clock::now();
    const StartupConfig got =
        configFrom(doc("<stringarray name=\"resolution_bits\" count=\"2000000000\" />\n"
                       "<vector3d name=\"resolution_bits\" value=\"1, 2, 3\" />\n"
                       "<bool name=\"full_screen\" value=\"true\" />\n"));
    // The five-second bound fails if the two-billion count of the string array is walked value by
    // value.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(got.resolution_bits, 32);
    // full_screen comes after the skipped elements and is still read, so passing over an element
    // does not stop the reading.
    EXPECT_TRUE(got.full_screen);
}

// Whatever sits at the name that is not a plain file gives the defaults at once, with one line
// that says what it is; a missing file stays silent.
TEST(StartupConfig, NamesThatAreNoPlainFileGiveTheDefaultsAtOnce)
{
    namespace fs = std::filesystem;
    const fs::path dir = tempPath("not-plain");
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    // Each entry made here is a different kind of non-plain file: a folder, a FIFO, and links to a
    // character device, a FIFO and a folder.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "link-to-zero");
    fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
    fs::create_directory_symlink(dir / "folder", dir / "link-to-folder");
    // 65537 bytes, one past the 65536-byte limit named in the expected line.
    writeText((dir / "large").string(), std::string(64 * 1024 + 1, ' '));
    struct Case {
        std::string path, says;
    };
    // Folder and FIFO are matched with the whole tail "; the defaults stay\n". The others are
    // matched on a part. The link-to-folder case checks only the kind named after the target.
    const Case cases[] = {
        {(dir / "folder").string(), "folder is a folder, not a plain file; the defaults stay\n"},
        {(dir / "fifo").string(), "fifo is a FIFO, not a plain file; the defaults stay\n"},
        {"/dev/zero", "/dev/zero is a character device, not a plain file"},
        {(dir / "link-to-zero").string(),
         "link-to-zero links to /dev/zero, a character device, not a plain file"},
        {(dir / "link-to-fifo").string(),
         "link-to-fifo links to " + (dir / "fifo").string() + ", a FIFO, not a plain file"},
        {(dir / "link-to-folder").string(), ", a folder, not a plain file"},
        {(dir / "large").string(), "large is larger than 65536 bytes; the defaults stay"},
        {(dir / "missing").string(), ""},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStderr();
        io::IAttributes* a = loadStartupConfig(c.path.c_str());
        const std::string errors = testing::internal::GetCapturedStderr();
        // The one-second bound fails if the loader blocks on the FIFO, which has no writer, or
        // keeps reading /dev/zero.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
        EXPECT_EQ(a, nullptr) << c.path;
        if (a)
            a->drop();
        // A missing file must print nothing at all.
        if (c.says.empty()) {
            EXPECT_EQ(errors, "") << c.path;
            continue;
        }
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    }
    fs::remove_all(dir);
}

namespace {
// Filled by fakeCreate; each test clears it before calling createDeviceWithFallbacks.
std::vector<StartupConfig> g_attempts;
int g_succeedAt = -1; // index of the attempt that yields a device, -1 for none
IrrlichtDevice* g_device = nullptr;
// The reason numbers attempts from 1, while g_succeedAt counts from 0. With g_succeedAt 7, calls 1
// to 7 are refused and the eighth returns g_device.
IrrlichtDevice* fakeCreate(const StartupConfig& config, std::string& reason)
{
    g_attempts.push_back(config);
    reason = "attempt " + std::to_string(g_attempts.size()) + " refused";
    return static_cast<int>(g_attempts.size()) - 1 == g_succeedAt ? g_device : nullptr;
}
int g_messages = 0;
std::string g_lastCaption;
// Stands in for the message box: it counts the calls and keeps the last caption for the checks.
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
    // No attempt succeeds, so every fallback is tried. fileRead is true, so the stored
    // configuration's failure is warned about.
    EXPECT_EQ(createDeviceWithFallbacks(config, true, &fakeCreate, &countMessage), nullptr);

    EXPECT_EQ(g_messages, 1); // one "Warning!" for the stored configuration
    EXPECT_EQ(g_lastCaption, "Warning!");
    ASSERT_EQ(g_attempts.size(), 9u); // the configured attempt, then eight fallbacks
    struct Expect {
        video::E_DRIVER_TYPE driver;
        s32 w, h, bits;
        bool stencil, vsync;
    };
    // The first two fallbacks keep the stored 1024 x 600; the rest use 800 x 600. Each 16-bit
    // attempt drops both stencil buffer and vertical sync.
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
        // Index 0 is the configured attempt itself, so fallback i + 1 is compared with row i.
        const StartupConfig& a = g_attempts[i + 1];
        EXPECT_EQ(a.video_driver, expect[i].driver) << "attempt " << i + 1;
        EXPECT_EQ(a.resolution_width, expect[i].w) << "attempt " << i + 1;
        EXPECT_EQ(a.resolution_height, expect[i].h) << "attempt " << i + 1;
        EXPECT_EQ(a.resolution_bits, expect[i].bits) << "attempt " << i + 1;
        EXPECT_EQ(a.stencil_buffer, expect[i].stencil) << "attempt " << i + 1;
        EXPECT_EQ(a.vertical_sync, expect[i].vsync) << "attempt " << i + 1;
        // Each fallback is windowed, even though the stored configuration asked for full screen.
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
    // The output checks use fakeCreate's reason text, so a failed first attempt reports "attempt 1
    // refused".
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
        // Reset each case, because createDeviceWithFallbacks writes the values of the attempt that
        // succeeded back into config.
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
        // Only the start of the output is compared, so the warning's own text may follow the
        // reason line.
        EXPECT_EQ(errors.substr(0, std::string(c.errorOutput).size()), c.errorOutput);
        const char* reasonLine = "stored configuration failed";
        // Searching again from one past the first hit must find no second reason line.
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
    // Each of these is refused before any engine call: driver 99 is outside the known types,
    // 100000 is past the 16384 limit, and a height of 0 is below the minimum of 1.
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
        // The reason must fit in one line, because the fallback code prints it inside a single
        // line.
        EXPECT_EQ(reason.find('\n'), std::string::npos) << c.name;
    }
}

// A driver the engine cannot open here: the reason is the engine's own error, which the engine
// no longer prints by itself (the caller prints it once, beside the driver's name).
TEST(ConfiguredDevice, EngineErrorIsTheReason)
{
    StartupConfig config;
    config.video_driver = video::EDT_DIRECT3D8; // built into no Linux engine
    std::string reason;
    // The engine logs on standard output, so both streams are captured to show that the error
    // appears in neither.
    testing::internal::CaptureStdout(); // the engine prints its log there
    testing::internal::CaptureStderr();
    IrrlichtDevice* device = createConfiguredDevice(config, reason);
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(device, nullptr);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find("no reason"), std::string::npos) << reason;
    // The text before the first ';' is taken as the engine's own error. It must turn up only in
    // reason, not in the log or on standard error.
    const std::string first = reason.substr(0, reason.find(';'));
    EXPECT_EQ(log.find(first), std::string::npos) << "reason: " << reason << "\nlog: " << log;
    EXPECT_EQ(errors.find(first), std::string::npos) << "reason: " << reason << "\n" << errors;
}

// Every failed attempt says on standard error which driver and mode failed and why, one line
// each, in the order they were tried.
TEST(DeviceFallback, EachFailedAttemptNamesItsDriverAndReason)
{
    IrrlichtDevice* nullDevice = openNullDevice();
    ASSERT_NE(nullDevice, nullptr);
    StartupConfig config;
    g_attempts.clear();
    // Attempt 7 succeeds, so the default and fallbacks 1 to 6 fail, giving seven lines. The
    // successful attempt prints nothing.
    g_succeedAt = 7; // fallback 7, OpenGL 800 x 600
    g_device = nullDevice;
    testing::internal::CaptureStderr();
    // fileRead is false, so the first attempt is called "the default device" and no warning is
    // shown.
    EXPECT_EQ(createDeviceWithFallbacks(config, false, &fakeCreate, &countMessage), nullDevice);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "the default device (Direct3D9, 1280 x 720, 32 bits) failed: attempt 1 refused\n"
              "device fallback 1 of 8 (Direct3D9, 1280 x 720, 32 bits) failed: attempt 2 refused\n"
              "device fallback 2 of 8 (Direct3D8, 1280 x 720, 32 bits) failed: attempt 3 refused\n"
              "device fallback 3 of 8 (Direct3D9, 800 x 600, 32 bits) failed: attempt 4 refused\n"
              "device fallback 4 of 8 (Direct3D8, 800 x 600, 32 bits) failed: attempt 5 refused\n"
              "device fallback 5 of 8 (Direct3D9, 800 x 600, 16 bits) failed: attempt 6 refused\n"
              "device fallback 6 of 8 (Direct3D8, 800 x 600, 16 bits) failed: attempt 7 refused\n");
    g_device = nullptr;
    nullDevice->drop();
}
