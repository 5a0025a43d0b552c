// The headless throw simulator over the real game folder.
#include "support/GameFixture.h"

#include "support/ToolRun.h"
#include "tools/throwsim/ThrowSim.h"

#include "common/DataFile.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Cuts the output at its last "throws ", where the timing summary starts, because timings differ
// between otherwise equal runs. The throw lines read "throw 1:", so they never match. Without a
// summary, rfind gives npos and substr keeps the whole output.
std::string throwLines(const std::string& output)
{
    return output.substr(0, output.rfind("throws ")); // without the timing summary
}
} // namespace

// Two runs with equal options must print equal throw lines, so the simulator may keep no state
// between calls and may not depend on wall-clock time.
TEST(ThrowSim, SameOptionsGiveTheSameThrows)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    ThrowSimOptions options;
    options.gameDir = TUMBLOR_GAME_DIR;
    options.random = true;
    options.seed = 7;
    options.throws = 3;
    std::ostringstream first, second, err;
    ThrowSimSummary summary;
    // Only this run fills the summary; the second call passes none.
    ASSERT_TRUE(runThrowSim(options, first, err, &summary)) << err.str();
    ASSERT_TRUE(runThrowSim(options, second, err));
    EXPECT_EQ(throwLines(first.str()), throwLines(second.str()));
    // Throws are numbered from 1, so with three throws "throw 3" is the last line that must
    // appear.
    EXPECT_NE(first.str().find("throw 3: part "), std::string::npos);
    EXPECT_EQ(summary.throws, 3);
    // 600 steps per throw over three throws gives 1800 steps.
    EXPECT_EQ(summary.physicsSteps, 3 * 600) << "ten seconds of steps per throw";

    // Another seed shoves elsewhere.
    options.seed = 8;
    std::ostringstream other;
    ASSERT_TRUE(runThrowSim(options, other, err));
    // Only the seed differs from the first run, so any change in the lines comes from the seed.
    EXPECT_NE(throwLines(other.str()), throwLines(first.str()));
}

// A known part name gives a run whose first line names that part. An unknown name or a missing
// folder makes runThrowSim return false and report a reason to the error stream.
TEST(ThrowSim, NamedPartIsShovedAndUnknownNamesAndFoldersFail)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    ThrowSimOptions options;
    options.gameDir = TUMBLOR_GAME_DIR;
    options.part = "Head";
    std::ostringstream out, err;
    ASSERT_TRUE(runThrowSim(options, out, err)) << err.str();
    // rfind starting at position 0 equals 0 only when the output begins with this text, so this is
    // a prefix test.
    EXPECT_EQ(out.str().rfind("throw 1: part Head at", 0), 0u) << out.str();

    options.part = "Tail";
    std::ostringstream none, why;
    EXPECT_FALSE(runThrowSim(options, none, why));
    EXPECT_NE(why.str().find("no part named Tail"), std::string::npos);

    // The part is cleared so that only the bad folder can cause the failure.
    options.part.clear();
    options.gameDir = "/nonexistent/tumblor";
    std::ostringstream nowhere, reason;
    EXPECT_FALSE(runThrowSim(options, nowhere, reason));
    // Only the presence of a reason is checked, not its wording.
    EXPECT_FALSE(reason.str().empty());
}

TEST(ThrowSim, ClickAtTheHeadsScreenPointShovesTheHeadAndAMissShovesNothing)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    ThrowSimOptions options;
    options.gameDir = TUMBLOR_GAME_DIR;
    options.part = "Head";
    // With screenPoints, the run also prints where the shove point on the named part projects on
    // screen.
    options.screenPoints = true;
    std::ostringstream aim, err;
    ASSERT_TRUE(runThrowSim(options, aim, err)) << err.str();
    int x = -1, y = -1;
    const size_t at = aim.str().find("shove point on screen ");
    ASSERT_NE(at, std::string::npos) << aim.str();
    // 22 is the length of "shove point on screen ", so parsing starts at the two numbers x and y.
    std::istringstream(aim.str().substr(at + 22)) >> x >> y;
    // The point must lie strictly inside the 1280 by 720 frame, the same range the --click option
    // accepts.
    ASSERT_TRUE(x > 0 && x < 1280 && y > 0 && y < 720) << aim.str();

    options.part.clear();
    options.screenPoints = false;
    // Clicking the pixel where the head's shove point showed must pick the head itself, so picking
    // and projection agree.
    options.clickX = x;
    options.clickY = y;
    std::ostringstream click;
    ASSERT_TRUE(runThrowSim(options, click, err)) << err.str();
    EXPECT_EQ(click.str().rfind("throw 1: part Head at", 0), 0u) << click.str();

    options.clickX = 2; // the ceiling's corner: nothing to pick
    options.clickY = 2;
    std::ostringstream miss;
    ASSERT_TRUE(runThrowSim(options, miss, err)) << err.str();
    // A click that hits nothing still counts as a successful run; it just reports no part.
    EXPECT_EQ(miss.str().rfind("throw 1: part none", 0), 0u) << miss.str();
}

// A game folder whose ragdoll model is broken: the simulator prints the model reader's error
// after its own name and exits with 1 by itself. The game's own loader would show a box and
// exit; its echo on standard error starts with the bare caption instead.
TEST(ThrowSim, BrokenRagdollModelPrintsTheReadersErrorAndExitsNonZeroWithoutABox)
{
    if (!gameDataPresent())
        GTEST_SKIP() << "no game data";
    namespace fs = std::filesystem;
    const fs::path game(TUMBLOR_GAME_DIR);
    ByteBuffer model;
    // data/cursor.dat is read as the ragdoll model here, so the real file is loaded and the "cut
    // short" case keeps its first half.
    ASSERT_TRUE(readWholeFile((game / "data" / "cursor.dat").string(), model));
    const std::string foreign = "<Model><Body><ID>1</ID><Name>Tail</Name></Body></Model>";
    const struct {
        const char* name;
        ByteBuffer bytes;
        bool present;
    } cases[] = {
        {"cut short", ByteBuffer(model.begin(), model.begin() + model.size() / 2), true},
        {"empty", ByteBuffer(), true},
        {"missing", ByteBuffer(), false},
        {"not the figure", ByteBuffer(foreign.begin(), foreign.end()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder name carries the process id. It is removed first so that a leftover from an
        // earlier run cannot change the case.
        const fs::path dir =
            fs::temp_directory_path() / ("tumblor_broken_model_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // Every other data file is linked in unchanged, so only the model can be at fault.
        for (const auto& file : fs::directory_iterator(game / "data"))
            if (file.path().filename() != "cursor.dat")
                fs::create_symlink(file.path(), dir / "data" / file.path().filename());
        const std::string modelPath = (dir / "data" / "cursor.dat").string();
        // In the "missing" case nothing is written, so the model file is absent.
        if (c.present) {
            ASSERT_TRUE(writeWholeFile(modelPath, c.bytes));
        }
        std::string reason;
        {
            // The expected line is built from the reader's own caption and message, so the test
            // follows the reader's wording instead of copying it. The reader must fail on each
            // case.
            PhysicsSystem owner;
            const ModelReadResult expected = readRagdollModelFile(&owner, modelPath);
            ASSERT_FALSE(expected.ok);
            delete expected.model;
            // Only the message's first line is kept, because the program must print exactly one
            // line.
            reason = "throwsim: data/cursor.dat: " + expected.caption + ": " +
                expected.message.substr(0, expected.message.find('\n'));
        }

        // In the process: an error, no exit.
        ThrowSimOptions options;
        options.gameDir = dir.string();
        std::ostringstream out, err;
        // Called in the process, the simulator returns false and writes the line to err rather
        // than exiting.
        EXPECT_FALSE(runThrowSim(options, out, err));
        EXPECT_EQ(err.str().rfind(reason, 0), 0u) << err.str();

        // The program, without a display so that no box could wait for a click.
        const std::string command = "env -u DISPLAY " + (game / "tumblor-throwsim").string() +
            " --game-dir " + dir.string() + " 2>&1";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string printed;
        char buffer[4096];
        // Reads until end of file, which comes when the program exits.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            printed.append(buffer, n);
        // pclose returns the wait status, which WIFEXITED and WEXITSTATUS decode below.
        const int status = pclose(p);
        fs::remove_all(dir);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(printed.rfind(reason, 0), 0u) << printed;
        // The first newline must be the last character, so the output is exactly one line.
        EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
    }
}

TEST(ThrowSimTool, HelpNamesEveryOptionAndBadCommandLinesAreRefused)
{
    const std::string tool = std::string(TUMBLOR_GAME_DIR) + "/tumblor-throwsim";
    // The options are given in two groups: those written alone and those that take a value. The
    // help text must name each one.
    toolrun::expectStandardCommandLine(tool,
                                       {{"--random", "--screen", "--help"},
                                        {"--game-dir", "--throws", "--part", "--seed", "--click",
                                         "--replay", "--map", "--map-step", "--threads"}});
    // Each pair is a command line and the message it must be refused with. The refused values
    // include --throws 1000001, --threads 65, --map-step 0, and a --click X of 1280 or a Y of 720.
    toolrun::expectRefused(tool,
                           {{"--throws many", "bad value 'many' for --throws"},
                            {"--throws 1000001", "bad value '1000001' for --throws"},
                            {"--seed -1", "bad value '-1' for --seed"},
                            {"--map-step 0", "bad value '0' for --map-step"},
                            {"--threads 65", "bad value '65' for --threads"},
                            {"--click 5", "option '--click' needs two values"},
                            {"--click 1280 5", "bad value '1280' for --click X"},
                            {"--click 5 720", "bad value '720' for --click Y"},
                            {"--random stray", "unexpected argument 'stray'"}});
}

// Options that would be ignored beside another one, and empty values, are refused before the
// game folder is read; so is a map picture that cannot be written, before the first throw.
TEST(ThrowSimTool, OptionsThatCannotGoTogetherAndEmptyValuesAreRefused)
{
    const std::string tool = std::string(TUMBLOR_GAME_DIR) + "/tumblor-throwsim";
    // Each pair names two options where one would be ignored beside the other, or an option that
    // is missing the option it needs. It is refused whatever the order on the command line, and an
    // empty value is refused the same way whether written as '' or after an equals sign.
    toolrun::expectRefused(tool,
                           {{"--replay r --throws 3", "--replay excludes --throws"},
                            {"--part Head --replay r", "--replay excludes --part"},
                            {"--replay r --random", "--replay excludes --random"},
                            {"--replay r --seed 2", "--replay excludes --seed"},
                            {"--replay r --click 5 5", "--replay excludes --click"},
                            {"--replay r --screen", "--replay excludes --screen"},
                            {"--replay r --map m.png", "--replay excludes --map"},
                            {"--map m.png --throws 2", "--map excludes --throws"},
                            {"--map m.png --part Head", "--map excludes --part"},
                            {"--map m.png --random", "--map excludes --random"},
                            {"--map m.png --seed 3", "--map excludes --seed"},
                            {"--map m.png --click 5 5", "--map excludes --click"},
                            {"--map m.png --screen", "--map excludes --screen"},
                            {"--click 5 5 --part Head", "--click excludes --part"},
                            {"--random --click 5 5", "--click excludes --random"},
                            {"--part Head --random", "--part excludes --random"},
                            {"--map-step 4", "--map-step works only with --map"},
                            {"--threads 2 --throws 3", "--threads works only with --map"},
                            {"--seed 2 --throws 3", "--seed works only with --random"},
                            {"--part Head --seed 2", "--seed works only with --random"},
                            {"--replay ''", "empty value for --replay"},
                            {"--replay=", "empty value for --replay"},
                            {"--map ''", "empty value for --map"},
                            {"--part ''", "empty value for --part"},
                            {"--game-dir ''", "empty value for --game-dir"}});

    namespace fs = std::filesystem;
    // The folder sits under the build tree and is named with the process id. The "empty-game"
    // folder inside it has no game data.
    const fs::path dir =
        fs::path(TUMBLOR_BINARY_DIR) / ("throwsim-map-path-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "empty-game");
    struct Case {
        std::string path, message;
    };
    // The two cases are a path whose parent directory is missing and a path that names a
    // directory.
    const Case unwritable[] = {
        {"/nonexistent/dir/x.png", "cannot write /nonexistent/dir/x.png: No such file"},
        {dir.string(), "cannot write " + dir.string() + ": not a plain file"},
    };
    for (const Case& c : unwritable) {
        // The real game folder: a map there would run for minutes if the path were not tried.
        const toolrun::Result r =
            toolrun::run(tool, "--game-dir " + std::string(TUMBLOR_GAME_DIR) + " --map " + c.path);
        EXPECT_EQ(r.exitCode, 1) << c.path;
        // Empty standard output shows the path was tried before any throw ran.
        EXPECT_EQ(r.out, "") << "no throw: " << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // A picture the tool created is taken away again when the map fails afterwards.
    const fs::path png = dir / "map.png";
    // The empty game folder makes the map fail after the path was accepted, so the tool must
    // remove the picture it had already created.
    const toolrun::Result r = toolrun::run(
        tool, "--game-dir " + (dir / "empty-game").string() + " --map " + png.string());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_FALSE(fs::exists(png)) << r.err;
    // The folder is removed again once both checks are done.
    fs::remove_all(dir);
}
