// The tumblor-data tool, run as a program.
#include "common/DataFile.h"
#include "support/RagdollFixture.h"
#include "support/ToolRun.h"
#include "support/ChildThrow.h"
#include "tools/content/Content3DModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Every run goes through the built tool binary, so these tests need it built first in
// TUMBLOR_BINARY_DIR.
const std::string kTool = std::string(TUMBLOR_BINARY_DIR) + "/tools/data/tumblor-data";
std::string temp(const char* name)
{
    return std::string(TUMBLOR_BINARY_DIR) + "/" + name;
}

// Exit code and standard output + error of one run.
int run(const std::string& args, std::string* output = nullptr)
{
    // Appending 2>&1 sends standard error into the same pipe, so callers can search one string for
    // both usage text and error messages.
    FILE* p = popen((kTool + " " + args + " 2>&1").c_str(), "r");
    // A pipe that cannot be opened returns -1, the same value as a run ended by a signal.
    if (!p)
        return -1;
    std::string out;
    char buf[4096];
    size_t n;
    // Reads in 4096-byte chunks until end of file; the loop stops only when fread returns 0.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // pclose waits for the shell and returns a wait status, not the exit code itself.
    const int status = pclose(p);
    if (output)
        *output = out;
    // A normal exit gives its code (for example 2 for a usage error); any other end gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DataTool, ScrambleRoundTripsAndMatchesTheGame)
{
    const std::string xml = fixture::modelXml();
    const ByteBuffer plain(xml.begin(), xml.end());
    ASSERT_TRUE(writeWholeFile(temp("tool-plain.xml"), plain));
    // The tool's file must equal what the library's scrambleDataFile makes from the same bytes, so
    // the tool and the game read each other's files.
    ASSERT_EQ(run("scramble " + temp("tool-plain.xml") + " " + temp("tool-scrambled.dat")), 0);
    ByteBuffer scrambled, back;
    ASSERT_TRUE(readWholeFile(temp("tool-scrambled.dat"), scrambled));
    EXPECT_EQ(scrambled, scrambleDataFile(plain));
    ASSERT_EQ(run("unscramble " + temp("tool-scrambled.dat") + " " + temp("tool-back.xml")), 0);
    ASSERT_TRUE(readWholeFile(temp("tool-back.xml"), back));
    EXPECT_EQ(back, plain);

    std::string out;
    EXPECT_EQ(run("check-model " + temp("tool-scrambled.dat"), &out), 0);
    // The counts are those of the fixture model written above.
    EXPECT_NE(out.find("21 bodies, 6 revolute joints, 14 spherical joints"), std::string::npos);
    EXPECT_NE(out.find("LeftKnee"), std::string::npos) << out;
    for (const char* f : {"tool-plain.xml", "tool-scrambled.dat", "tool-back.xml"})
        std::remove(temp(f).c_str());
}

TEST(DataTool, CheckModelReportsTheReadersMessage)
{
    std::string xml = fixture::modelXml();
    // 17 is the length of "<Name>Neck</Name>", so the whole element is replaced and the reader no
    // longer finds a part named Neck.
    xml.replace(xml.find("<Name>Neck</Name>"), 17, "<Name>Nick</Name>");
    ASSERT_TRUE(writeWholeFile(temp("tool-bad.xml"), ByteBuffer(xml.begin(), xml.end())));
    std::string out;
    EXPECT_EQ(run("check-model " + temp("tool-bad.xml"), &out), 1);
    EXPECT_NE(out.find("XML Parser Error: Missing ragdoll part Neck"), std::string::npos) << out;
    // No step writes tool-missing.xml, so this checks the message for a file that cannot be
    // loaded.
    EXPECT_EQ(run("check-model " + temp("tool-missing.xml"), &out), 1);
    EXPECT_NE(out.find("Unable to load model data."), std::string::npos) << out;
    std::remove(temp("tool-bad.xml").c_str());
}

// The shipped figure in centimetres (same density) passes; in millimetres its head is larger
// than any part may be.
TEST(DataTool, CheckModelTakesAFigureInCentimetres)
{
    const std::string shipped = ragdollModelXml();
    // Lengths scale by 100 and masses by 100 cubed, which keeps density; the millimetre figure
    // uses 1000 and 1000 cubed.
    const std::string cm = scaledModelXml(shipped, 100, 1e6),
                      mm = scaledModelXml(shipped, 1000, 1e9);
    ASSERT_TRUE(writeWholeFile(temp("tool-cm.xml"), ByteBuffer(cm.begin(), cm.end())));
    ASSERT_TRUE(writeWholeFile(temp("tool-mm.xml"), ByteBuffer(mm.begin(), mm.end())));
    std::string out;
    EXPECT_EQ(run("check-model " + temp("tool-cm.xml"), &out), 0) << out;
    EXPECT_NE(
        out.find("Thorax               box     size (34, 22, 30)  mass 1.6e+08  at (0, 133, 0)"),
        std::string::npos)
        << out;
    EXPECT_EQ(run("check-model " + temp("tool-mm.xml"), &out), 1);
    // The head ball, 0.22 in the shipped figure, becomes 220 in millimetres, above the bound of
    // 100.
    EXPECT_NE(
        out.find("XML Parser Error: BallDiameter 220 out of range in Body Head (0.001 .. 100)"),
        std::string::npos)
        << out;
    std::remove(temp("tool-cm.xml").c_str());
    std::remove(temp("tool-mm.xml").c_str());
}

TEST(DataTool, HelpAndUsage)
{
    std::string out;
    for (const char* cmd :
         {"--help", "scramble --help", "unscramble --help", "check-model --help"}) {
        EXPECT_EQ(run(cmd, &out), 0) << cmd;
        EXPECT_NE(out.find("usage: tumblor-data"), std::string::npos) << cmd;
    }
    // Bad command lines end with code 2, while a valid command on a file it cannot read ends with
    // code 1.
    EXPECT_EQ(run("", &out), 2);
    EXPECT_EQ(run("frobnicate", &out), 2);
    EXPECT_EQ(run("scramble onlyone", &out), 2);
    EXPECT_EQ(run("unscramble " + temp("tool-none") + " " + temp("tool-none2"), &out), 1);
}

TEST(DataTool, EveryCommandTakesHelpAndRefusesUnknownOptions)
{
    toolrun::expectStandardCommandLine(kTool, {{"--help"}, {}});
    for (const char* cmd : {"scramble", "unscramble", "check-model"}) {
        const toolrun::Result help = toolrun::run(kTool, std::string(cmd) + " -h");
        EXPECT_EQ(help.exitCode, 0) << cmd;
        EXPECT_NE(help.out.find("--help"), std::string::npos) << cmd;
        // Each subcommand must name itself and the bad option in its refusal.
        toolrun::expectRefused(
            kTool,
            {{std::string(cmd) + " --bogus a b",
              std::string("tumblor-data ") + cmd + ": unknown option '--bogus'"}});
    }
    toolrun::expectRefused(kTool, {{"frobnicate", "unknown command 'frobnicate'"}});
}

} // namespace
