// The kept last and best throws in the user's data folder, and the damage report's layout.
#include "support/GameFixture.h"
#include "support/RecordFixtures.h"
#include "support/ScratchFolder.h"

#include "game/DamageReport.h"
#include "game/HeadlessGame.h"
#include "game/Records.h"
#include "ui/Font.h"
#include "ui/SpriteFlags.h"
#include "ui/SpriteRenderer.h"

#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(Records, KeepLastAndBestAcrossRunsAndSetAsideBadOnes)
{
    const fs::path dir = freshFolder("records", false) / "doded-tumblor";
    {
        ThrowRecords records(dir.string(), 42);
        records.load();
        EXPECT_FALSE(records.hasBest || records.hasLast);
        EXPECT_TRUE(records.throwFinished(throwScoring(10)));
        EXPECT_FALSE(records.throwFinished(throwScoring(5)));
        EXPECT_FALSE(records.throwFinished(throwScoring(10))) << "a tie keeps the older best";
        EXPECT_TRUE(records.throwFinished(throwScoring(12.5)));
        EXPECT_FALSE(records.throwFinished(throwScoring(3)));
    }
    ThrowRecords again(dir.string(), 42);
    again.load();
    ASSERT_TRUE(again.hasBest && again.hasLast);
    EXPECT_EQ(again.best.score, 12.5);
    EXPECT_EQ(again.last.score, 3.0);

    // A damaged best and a last from other data are set aside; the game goes on without them.
    std::ofstream(dir / "best.replay") << "tumblor-replay 1\nsteps: 600";
    ThrowRecords foreign(dir.string(), 43);
    foreign.load();
    EXPECT_FALSE(foreign.hasBest || foreign.hasLast);
    EXPECT_FALSE(foreign.bestForeign) << "damaged, not foreign";
    EXPECT_TRUE(foreign.lastForeign);
    EXPECT_TRUE(fs::exists(dir / "best.replay.bad") && fs::exists(dir / "last.replay.bad"));
    EXPECT_FALSE(fs::exists(dir / "best.replay") || fs::exists(dir / "last.replay"));
    EXPECT_TRUE(foreign.throwFinished(throwScoring(1)));
    EXPECT_TRUE(fs::exists(dir / "best.replay"));
    fs::remove_all(dir.parent_path());
}

// The records compare a record's data themselves (marking it foreign); the game's check is asked
// only about records made on this data.
TEST(Records, TheCheckIsAskedOnlyAboutRecordsOfThisData)
{
    const fs::path dir = freshFolder("records-check") / "doded-tumblor";
    fs::create_directories(dir);
    Replay other = throwScoring(7);
    other.dataHash = 43;
    std::ofstream(dir / "best.replay") << formatReplay(throwScoring(10));
    std::ofstream(dir / "last.replay") << formatReplay(other);
    std::vector<double> asked;
    ThrowRecords records(dir.string(), 42);
    records.load([&asked](const Replay& r, std::string&) {
        asked.push_back(r.score);
        return true;
    });
    EXPECT_EQ(asked, std::vector<double>{10.0});
    EXPECT_TRUE(records.hasBest);
    EXPECT_TRUE(!records.hasLast && records.lastForeign);
    EXPECT_EQ(records.lastRefusal, "last.replay was made on other game data");
    fs::remove_all(dir.parent_path());
}

TEST(Records, UnwritableFolderKeepsThrowsInMemoryOnly)
{
    const fs::path dir = freshFolder("records-file", false);
    fs::create_directories(dir);
    std::ofstream(dir / "plain") << "a file where the folder should be";
    ThrowRecords records((dir / "plain" / "doded-tumblor").string(), 42);
    records.load();
    EXPECT_TRUE(records.throwFinished(throwScoring(7)));
    EXPECT_NE(records.writeFailure.find("cannot make"), std::string::npos) << records.writeFailure;
    records.writeFailure.clear();
    EXPECT_FALSE(records.throwFinished(throwScoring(2)));
    EXPECT_TRUE(records.writeFailure.empty()) << "reported once";
    EXPECT_TRUE(records.hasBest && records.hasLast);
    EXPECT_EQ(records.best.score, 7.0);
    fs::remove_all(dir);
}

// Whatever sits at a record's name that is not a plain file is set aside at once (a FIFO would
// otherwise hold the start-up until a writer came); the game goes on and writes new records.
TEST(Records, OnlyPlainFilesAreReadTheRestSetAside)
{
    const fs::path dir = freshFolder("records-odd", false) / "doded-tumblor";
    fs::create_directories(dir / "elsewhere");
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"link to a folder", [&](const fs::path& p) { fs::create_symlink(dir / "elsewhere", p); }},
        {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"link to nothing", [](const fs::path& p) { fs::create_symlink("/nowhere/at/all", p); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "best.replay.bad");
        c.make(dir / "best.replay");
        ThrowRecords records(dir.string(), 42);
        records.load();
        EXPECT_FALSE(records.hasBest) << c.name;
        EXPECT_FALSE(records.bestRefusal.empty()) << c.name;
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "best.replay.bad"))) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "best.replay"))) << c.name;
        EXPECT_TRUE(records.throwFinished(throwScoring(3))) << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "best.replay"))) << c.name;
        fs::remove(dir / "best.replay");
    }
    fs::remove_all(dir.parent_path());
}

// The check given to load (the play state's: parts, room, reachable score) sets aside what this
// game cannot play, with the reason kept for B; a lower throw then becomes the best. When even
// setting aside fails, the message says so.
TEST(Records, RecordsTheGameCannotPlayAreSetAsideAtLoad)
{
    const fs::path dir = freshFolder("records-check", false) / "doded-tumblor";
    fs::create_directories(dir);
    Replay alien = throwScoring(1e6);
    alien.shoves[0].part = "Tail";
    std::ofstream(dir / "best.replay") << formatReplay(alien);
    std::ofstream(dir / "last.replay") << formatReplay(throwScoring(4));
    const ThrowRecords::Check knownParts = [](const Replay& r, std::string& error) {
        for (const ReplayShove& s : r.shoves)
            if (s.part != "Head") {
                error = "unknown part " + s.part;
                return false;
            }
        return true;
    };
    ThrowRecords records(dir.string(), 42);
    records.load(knownParts);
    EXPECT_FALSE(records.hasBest);
    EXPECT_EQ(records.bestRefusal, "unknown part Tail");
    EXPECT_TRUE(records.hasLast && records.lastRefusal.empty());
    EXPECT_TRUE(fs::exists(dir / "best.replay.bad"));
    EXPECT_TRUE(records.throwFinished(throwScoring(2))) << "a lower throw becomes the best";

    // Every name it could be set aside as is taken (best.replay.bad a folder with something in
    // it, then every number): it stays where it is and the message says so.
    std::ofstream(dir / "best.replay") << "tumblor-replay 2\n";
    fs::remove(dir / "best.replay.bad");
    fs::create_directories(dir / "best.replay.bad" / "full");
    for (int n = 1; n <= 999; ++n)
        std::ofstream(dir / ("best.replay.bad." + std::to_string(n)));
    testing::internal::CaptureStderr();
    ThrowRecords stuck(dir.string(), 42);
    stuck.load(knownParts);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(stuck.hasBest);
    EXPECT_NE(said.find("could not be set aside as"), std::string::npos) << said;
    EXPECT_EQ(said.find("(rename failed)"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(dir / "best.replay"));
    fs::remove_all(dir.parent_path());
}

// Records set aside one after another keep each other: best.replay.bad, then .bad.1, .bad.2, and
// the notice names the file each went to.
TEST(Records, SetAsideRecordsAccumulate)
{
    const fs::path dir = freshFolder("records-aside", false) / "doded-tumblor";
    fs::create_directories(dir);
    const char* const damaged[] = {"tumblor-replay 1\n", "tumblor-replay 2\nsteps: 600\n",
                                   "not a replay at all"};
    const char* const names[] = {"best.replay.bad", "best.replay.bad.1", "best.replay.bad.2"};
    for (int i = 0; i < 3; ++i) {
        std::ofstream(dir / "best.replay") << damaged[i];
        testing::internal::CaptureStderr();
        ThrowRecords records(dir.string(), 42);
        records.load();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Record set aside as " + (dir / names[i]).string()), std::string::npos)
            << said;
    }
    for (int i = 0; i < 3; ++i) {
        std::ifstream in(dir / names[i]);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), damaged[i]) << names[i];
    }
    fs::remove_all(dir.parent_path());
}

// A best of another simulation cannot be checked: it is kept and labelled (never pending), and the
// first throw of this simulation takes its place, whatever its score, keeping the old file.
TEST(Records, ABestOfAnotherSimulationIsKeptButNotTrusted)
{
    const fs::path dir = freshFolder("records-sim", false) / "doded-tumblor";
    fs::create_directories(dir);
    Replay old = throwScoring(900000);
    old.version = 1;
    old.simulation = 1;
    old.checks.clear();
    old.clock = 1000;
    const std::string oldText = formatReplay(old);
    std::ofstream(dir / "best.replay") << oldText;
    ThrowRecords records(dir.string(), 42);
    records.load();
    ASSERT_TRUE(records.hasBest);
    EXPECT_EQ(records.bestTrust, BestTrust::OtherSimulation);
    EXPECT_FALSE(records.bestPending());
    EXPECT_TRUE(records.throwFinished(throwScoring(5)));
    EXPECT_EQ(records.bestTrust, BestTrust::Checked);
    std::ifstream in(dir / "best.replay.old");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), oldText);
    EXPECT_FALSE(records.throwFinished(throwScoring(4)));
    fs::remove_all(dir.parent_path());
}

TEST(Records, FolderFollowsXdgDataHomeThenHome)
{
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string keepXdg = savedXdg ? savedXdg : "";
    const std::string keepHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(ThrowRecords::defaultFolder(), "/tmp/xdg/doded-tumblor");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(ThrowRecords::defaultFolder(), "/home/player/.local/share/doded-tumblor");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ThrowRecords::defaultFolder(), "/home/player/.local/share/doded-tumblor");
    setenv("HOME", keepHome.c_str(), 1);
    if (savedXdg)
        setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
}

// In the game, records that cannot be written are told on screen once (and on stderr), not at
// every throw.
TEST(Records, AnUnwritableFolderIsShownOnceOnScreen)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGame game(TUMBLOR_GAME_DIR);
    ASSERT_TRUE(game.ok()) << game.error();
    fs::current_path(TUMBLOR_GAME_DIR);
    game.app->spriteRenderer = new SpriteRenderer(game.device);
    game.app->textFont = new BitmapFont(game.app->spriteRenderer, "data/font.png");
    ASSERT_TRUE(game.app->textFont->load());
    game.start();
    PlayState& state = *game.state;
    const fs::path dir = freshFolder("records-screen", false);
    fs::create_directories(dir);
    std::ofstream(dir / "plain") << "a file where the folder should be";
    state.useRecords(
        std::make_unique<ThrowRecords>((dir / "plain" / "x").string(), state.world().dataHash));
    for (int round = 0; round < 2; ++round) {
        state.reset();
        state.showNotice("");
        state.startThrow();
        while (state.phase == ThrowPhase::Flying)
            game.step();
        const HudFrame hud = state.composeHud(1280, 720, 160, 64);
        // The notice as its lines read together.
        auto notice = [](const HudFrame& h) {
            std::string text;
            for (const HudText& line : h.message)
                text += (text.empty() ? "" : " ") + line.text;
            return text;
        };
        if (round == 0) {
            EXPECT_EQ(
                notice(hud),
                "THROW RECORDS ARE NOT KEPT: cannot make the records folder: Not a directory");
            // Within the screen, also where it is narrow.
            for (irr::u32 width : {1280u, 640u}) {
                const HudFrame h = state.composeHud(width, 480, 160, 64);
                for (const HudText& line : h.message)
                    EXPECT_LE(game.app->textFont->getTextWidth(line.text.c_str(), line.scale),
                              float(width))
                        << width << ": " << line.text;
            }
        } else {
            EXPECT_TRUE(hud.message.empty()) << notice(hud);
        }
    }
    fs::remove_all(dir);
}

TEST(DamageReport, RanksDamagedPartsWithTheirShares)
{
    const std::vector<DamageReportRow> rows =
        rankDamage({{"Head", 1.0f}, {"Neck", 0.0f}, {"LeftHand", 3.0f}, {"Thorax", 1.0f}});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].part, "LeftHand");
    EXPECT_EQ(rows[1].part, "Head") << "ties keep the table's order";
    EXPECT_EQ(rows[2].part, "Thorax");
    EXPECT_DOUBLE_EQ(rows[0].share, 0.6);
    EXPECT_TRUE(rankDamage({{"Head", 0.0f}}).empty());
}

// After a scoring throw the play state's panel lists the parts, stays clear of the score and
// the launch button at several screen sizes, and is gone after the reset.
TEST(DamageReport, PanelAfterAThrowLeavesScoreAndButtonFree)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    HeadlessGame game(TUMBLOR_GAME_DIR);
    ASSERT_TRUE(game.ok()) << game.error();
    // The game's own fonts, as the application loads them (the application owns them).
    fs::current_path(TUMBLOR_GAME_DIR);
    game.app->spriteRenderer = new SpriteRenderer(game.device);
    game.app->textFont = new BitmapFont(game.app->spriteRenderer, "data/font.png");
    game.app->numberFont = new BitmapFont(game.app->spriteRenderer, "data/fontbignum.png");
    ASSERT_TRUE(game.app->textFont->load() && game.app->numberFont->load());
    game.app->textFont->setSpacing(-1);
    game.start();
    PlayState& state = *game.state;
    RagdollBody* neck = findPart(game.physics().model, "Neck");
    const dReal* at = dGeomGetPosition(neck->physics.geom);
    state.pushPartAt(neck, irr::core::vector3df(float(at[0]), float(at[1]), float(at[2])));
    EXPECT_FALSE(state.composeReport(1280, 720, 160, 64).visible) << "not while flying";
    while (state.phase == ThrowPhase::Flying)
        game.step();
    ASSERT_GT(state.damageScore, 0.0);
    ASSERT_FALSE(state.report().empty());
    Font* numbers = game.app->numberFont;
    const struct {
        irr::u32 w, h, bw, bh;
    } screens[] = {{1280, 720, 160, 64}, {800, 600, 160, 64}, {640, 480, 128, 48}};
    for (const auto& s : screens) {
        const DamageReportLayout layout = state.composeReport(s.w, s.h, s.bw, s.bh);
        ASSERT_TRUE(layout.visible) << s.w;
        const HudFrame hud = state.composeHud(s.w, s.h, s.bw, s.bh);
        const irr::core::rectf panel(layout.panelX, layout.panelY,
                                     layout.panelX + layout.panelWidth,
                                     layout.panelY + layout.panelHeight);
        const float scoreWidth = numbers->getTextWidth(hud.score.text.c_str(), 1.0f);
        const irr::core::rectf score(hud.score.x - scoreWidth / 2,
                                     hud.score.y - float(numbers->getHeight()),
                                     hud.score.x + scoreWidth / 2, hud.score.y);
        const irr::core::rectf button(hud.buttonX, hud.buttonY, hud.buttonX + float(s.bw),
                                      hud.buttonY + float(s.bh));
        EXPECT_FALSE(panel.isRectCollided(score)) << s.w;
        EXPECT_FALSE(panel.isRectCollided(button)) << s.w;
        EXPECT_LE(panel.LowerRightCorner.X, float(s.w));
        // Title, then name, points and share for each listed part, all inside the panel.
        ASSERT_EQ(layout.texts.size(), 1 + 3 * (state.report().size() - size_t(layout.hiddenRows)));
        EXPECT_EQ(layout.texts[0].text, "BURNT");
        EXPECT_EQ(layout.texts[1].text, "HEAD") << "the largest first";
        for (const HudText& t : layout.texts)
            EXPECT_TRUE(t.x > panel.UpperLeftCorner.X && t.x <= panel.LowerRightCorner.X &&
                        t.y + float(game.app->textFont->getHeight()) <= panel.LowerRightCorner.Y)
                << t.text;
        // The best score sits beside the final score, on neither it nor the button.
        ASSERT_TRUE(hud.best.visible);
        const float bestWidth = game.app->textFont->getTextWidth(hud.best.text.c_str(), 1.0f);
        const float bestLeft = (hud.best.flags & SF_RIGHT) ? hud.best.x - bestWidth : hud.best.x;
        const irr::core::rectf best(bestLeft, hud.best.y - float(game.app->textFont->getHeight()),
                                    bestLeft + bestWidth, hud.best.y);
        EXPECT_FALSE(best.isRectCollided(score)) << s.w;
        EXPECT_FALSE(best.isRectCollided(button)) << s.w;
        EXPECT_GE(best.UpperLeftCorner.X, 0.0f) << s.w;
    }
    state.reset();
    EXPECT_FALSE(state.composeReport(1280, 720, 160, 64).visible);
    EXPECT_TRUE(state.report().empty());
}
