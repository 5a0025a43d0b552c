// The game's command line, parsed apart from the engine.
#include "app/CommandLine.h"
#include "common/Version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Action = CommandLine::Action;

// One argument list and what parseCommandLine is expected to make of it.
struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string replayFile;
    std::string error; // part of the message, for usage errors
};

// The table fixes the rules: "--" ends the options, so a name that starts with a dash still counts
// as a replay file. Help wins over version and over a replay file in either order, but an unknown
// option anywhere, even after --help, makes a usage error.
const Case kCases[] = {
    {{}, Action::Play, "", ""},
    {{"shared.replay"}, Action::Play, "shared.replay", ""},
    {{"--", "-odd name.replay"}, Action::Play, "-odd name.replay", ""},
    {{"--help"}, Action::Help, "", ""},
    {{"-h", "x.replay"}, Action::Help, "", ""},
    {{"--version"}, Action::Version, "", ""},
    {{"--version", "--help"}, Action::Help, "", ""},
    {{"--fullscreen"}, Action::UsageError, "", "unknown option '--fullscreen'"},
    {{"-"}, Action::UsageError, "", "unknown option '-'"},
    {{"--help=1"}, Action::UsageError, "", "unknown option '--help=1'"},
    {{""}, Action::UsageError, "", "empty argument"},
    {{"a.replay", "b.replay"}, Action::UsageError, "", "one replay file at most"},
    {{"--help", "--bad"}, Action::UsageError, "", "unknown option '--bad'"},
};
} // namespace

TEST(CommandLine, ParsesEachCase)
{
    for (const Case& c : kCases) {
        std::string shown;
        // Each argument is bracketed, so an empty argument still shows as "[]" in a failure
        // message.
        for (const std::string& a : c.arguments)
            shown += "[" + a + "]";
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.replayFile, c.replayFile) << shown;
        // Only a part of the message has to match, and only usage errors are checked for one.
        if (c.action == Action::UsageError) {
            EXPECT_NE(line.error.find(c.error), std::string::npos) << shown << ": " << line.error;
        }
    }
}

TEST(CommandLine, AnswersWithTheRightStreamAndExitCode)
{
    struct {
        std::vector<std::string> arguments;
        int code;
        bool toStdout;
        std::string text;
    } cases[] = {
        {{"--help"}, 0, true, "Usage: tumblor [FILE.replay]"},
        {{"--version"}, 0, true, "Doded Tumblor " TUMBLOR_VERSION "\n"},
        {{"--nope"}, 2, false, "tumblor: unknown option '--nope'\nUsage: tumblor"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Both streams are captured around the call, so each case can check its text in one stream
        // and that the other stream stays empty.
        const int code = answerCommandLine(parseCommandLine(c.arguments), "tumblor");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << c.arguments[0];
        EXPECT_NE((c.toStdout ? out : err).find(c.text), std::string::npos)
            << c.arguments[0] << ": " << out << err;
        EXPECT_TRUE((c.toStdout ? err : out).empty()) << c.arguments[0];
    }
    // A request to play is not answered here: -1, unlike the exit codes 0 and 2 above.
    EXPECT_EQ(answerCommandLine(parseCommandLine({"x.replay"}), "tumblor"), -1);
}
