// The settings panel and the key help over the real play state (null device): how they open and
// close, that they hold the throw and take clicks from the figure, that the panel's changes reach
// the application and the player's settings file, and that every document lists every key.
#include "support/GameFixture.h"

#include "app/Startup.h"
#include "app/UserConfig.h"
#include "game/PlayOverlays.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace irr;
namespace fs = std::filesystem;

namespace {
SEvent::SKeyInput keyPress(EKEY_CODE key)
{
    SEvent::SKeyInput k{};
    k.Key = key;
    k.PressedDown = true;
    return k;
}

class PlayOverlaysTest : public GameFixture {
protected:
    void SetUp() override
    {
        configHome_ = fs::temp_directory_path() / ("tumblor-overlays-" + std::to_string(getpid()));
        fs::remove_all(configHome_);
        setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
        GameFixture::SetUp();
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        fs::remove_all(configHome_);
        unsetenv("XDG_CONFIG_HOME");
    }
    PlayOverlays& overlays() { return *state->overlays; }
    void moveTo(int x, int y)
    {
        SEvent::SMouseInput m{};
        m.Event = EMIE_MOUSE_MOVED;
        m.X = x;
        m.Y = y;
        state->onMouseMove(m);
    }
    bool press()
    {
        SEvent::SMouseInput m{};
        m.Event = EMIE_LMOUSE_PRESSED_DOWN;
        return state->onMouseDown(m);
    }
    StartupConfig stored()
    {
        StartupConfig c;
        io::IAttributes* a = loadStartupConfig(userConfigPath().c_str());
        EXPECT_NE(a, nullptr);
        if (a) {
            applyStartupConfig(a, c);
            a->drop();
        }
        return c;
    }
    fs::path configHome_;
};
} // namespace

TEST_F(PlayOverlaysTest, KeysOpenAndCloseAndTheThrowIsHeldMeanwhile)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    using Shown = PlayOverlays::Shown;
    struct Step {
        EKEY_CODE key;
        Shown before, after;
        bool taken;
    };
    const Step steps[] = {
        {KEY_F1, Shown::None, Shown::Help, true},
        {KEY_KEY_X, Shown::Help, Shown::None, true}, // any key closes the help
        {KEY_F2, Shown::None, Shown::Settings, true},
        {KEY_SPACE, Shown::Settings, Shown::Settings, true}, // no launch under the panel
        {KEY_KEY_R, Shown::Settings, Shown::Settings, true},
        {KEY_F1, Shown::Settings, Shown::Help, true},
        {KEY_KEY_M, Shown::Help, Shown::None, true},
        {KEY_F2, Shown::None, Shown::Settings, true},
        {KEY_F2, Shown::Settings, Shown::None, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.key));
        ASSERT_EQ(overlays().shown(), s.before);
        EXPECT_EQ(state->onKeyDown(keyPress(s.key)), s.taken);
        EXPECT_EQ(overlays().shown(), s.after);
        EXPECT_EQ(state->heldByOverlay, s.after != Shown::None);
        EXPECT_EQ(state->phase, ThrowPhase::Ready);
        EXPECT_TRUE(app->running);
    }
    // Q and Escape still quit with the panel or the help open.
    for (EKEY_CODE quit : {KEY_KEY_Q, KEY_ESCAPE})
        for (EKEY_CODE open : {KEY_F1, KEY_F2}) {
            SCOPED_TRACE(int(quit) * 1000 + int(open));
            app->running = true;
            state->onKeyDown(keyPress(open));
            state->onKeyDown(keyPress(quit));
            EXPECT_FALSE(app->running);
        }
    app->running = true;
}

TEST_F(PlayOverlaysTest, ClicksForTheOverlaysNeverShove)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    // Over the figure a press shoves; with the help up the same press only closes it, with the
    // panel up it goes to the panel, and on a corner button it goes to the button.
    pointAt(partPosition("Thorax"));
    const core::position2di figure = state->mouse;
    state->onKeyDown(keyPress(KEY_F1));
    EXPECT_TRUE(press());
    EXPECT_EQ(overlays().shown(), PlayOverlays::Shown::None);
    EXPECT_EQ(state->phase, ThrowPhase::Ready);
    state->onKeyDown(keyPress(KEY_F2));
    EXPECT_TRUE(press());
    EXPECT_EQ(state->phase, ThrowPhase::Ready);
    state->onKeyDown(keyPress(KEY_F2));
    const OverlayLayout l = layoutOverlays(1280, 720);
    moveTo(int(l.helpButton.x) + 4, int(l.helpButton.y) + 4);
    EXPECT_TRUE(press());
    EXPECT_EQ(state->phase, ThrowPhase::Ready);
    moveTo(figure.X, figure.Y);
    runUpdates(1);
    press();
    EXPECT_EQ(state->phase, ThrowPhase::Flying) << "the figure still takes a shove";
}

TEST_F(PlayOverlaysTest, PanelChangesApplyAndAreStored)
{
    ASSERT_TRUE(loaded);
    enterAndStart();
    PlayOverlays& o = overlays();
    o.changeVolume(*state, true, -3);
    EXPECT_EQ(app->config.music_volume, 7);
    o.changeVolume(*state, false, +5); // clamped at the top: unchanged, nothing stored
    EXPECT_EQ(app->config.sfx_volume, 10);
    EXPECT_FALSE(fs::exists(userConfigPath()) && stored().sfx_volume != 10);
    o.setVolume(*state, false, -4);
    EXPECT_EQ(app->config.sfx_volume, 0);
    app->toggleMute();
    const StartupConfig c = stored();
    EXPECT_EQ(c.music_volume, 7);
    EXPECT_EQ(c.sfx_volume, 0);
    EXPECT_TRUE(c.muted);
    EXPECT_TRUE(app->config.muted);
    // The window size steps through the sizes the screen can show; the panel asks for the
    // change, which the main loop applies between two frames.
    const std::vector<core::dimension2du> sizes = app->windowSizesForScreen();
    if (sizes.size() >= 2) {
        app->windowedSize = sizes[0];
        o.stepWindowSize(*state, +1);
        EXPECT_TRUE(app->displayRequest.pending);
        EXPECT_FALSE(app->displayRequest.fullscreen);
        EXPECT_EQ(app->displayRequest.windowSize, sizes[1]);
        o.stepWindowSize(*state, -1);
        EXPECT_EQ(app->displayRequest.windowSize, sizes[0]);
    }
    app->displayRequest = {};
    o.toggleFullScreen(*state);
    EXPECT_TRUE(app->displayRequest.pending);
    EXPECT_TRUE(app->displayRequest.fullscreen);
    EXPECT_EQ(app->displayRequest.windowSize, app->windowedSize);
    app->displayRequest = {};
}

namespace {
std::string readDoc(const char* relative)
{
    std::ifstream in(std::string(TUMBLOR_SOURCE_DIR) + "/" + relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text from the line holding `from` up to the next line starting with `to`.
std::string section(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t begin = text.find(from);
    if (begin == std::string::npos)
        return {};
    std::size_t end = text.find("\n" + to, begin + from.size());
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool namesKey(const std::string& text, const std::string& key)
{
    std::string pattern;
    for (char c : key)
        pattern += std::string(std::isalnum(static_cast<unsigned char>(c)) ? "" : "\\") + c;
    return std::regex_search(text, std::regex("(^|[^A-Za-z0-9+])" + pattern + "($|[^A-Za-z0-9+])"));
}
} // namespace

TEST(KeyDocs, EveryDocumentAndTheHelpNameEveryKey)
{
    std::string help;
    for (const KeyHelpRow& row : kKeyHelp)
        help += std::string(row.keys) + "\n";
    // The man page's key names stand on .B/.BR lines; the players' notes keep them in the
    // first column; the README writes them as code.
    std::string man;
    std::istringstream manKeys(section(readDoc("packaging/doded-tumblor.6"), ".SH KEYS", ".SH"));
    for (std::string line; std::getline(manKeys, line);)
        if (line.rfind(".B ", 0) == 0 || line.rfind(".BR ", 0) == 0)
            man += line.substr(line.find(' ')) + "\n";
    std::string notes;
    std::istringstream noteKeys(
        section(readDoc("app/windows/README.txt"), "Keys and mouse", "Records"));
    for (std::string line; std::getline(noteKeys, line);)
        if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ')
            notes += line.substr(0, line.find("   ", 2)) + "\n";
    const std::string readme = section(readDoc("README.md"), "## Playing", "## ");
    ASSERT_FALSE(man.empty());
    ASSERT_FALSE(notes.empty());
    ASSERT_FALSE(readme.empty());
    for (const char* key : kKeyNames) {
        EXPECT_TRUE(namesKey(help, key)) << key << " is missing from the help overlay";
        EXPECT_TRUE(namesKey(man, key)) << key << " is missing from the man page's KEYS";
        EXPECT_TRUE(namesKey(notes, key)) << key << " is missing from README.txt's keys";
        EXPECT_NE(readme.find(std::string("`") + key + "`"), std::string::npos)
            << key << " is missing from the README's Playing";
    }
}
