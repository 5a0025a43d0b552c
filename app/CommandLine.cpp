/*
 * Turns the program's arguments into one decision and acts on it. parseCommandLine yields a
 * CommandLine holding an action, at most one replay file and an error message. answerCommandLine
 * then prints the help, the version or the error plus usage text, and maps the action to an exit
 * code. For Play it prints nothing and returns -1, so the caller is expected to parse first,
 * answer second, and start the game only on -1.
 */
#include "app/CommandLine.h"

#include "common/Version.h"

#include <cstdio>

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine result;
    // Every early return goes through here, so a failed parse never carries a replay file left
    // over from an earlier argument.
    auto fail = [&result](const std::string& error) {
        result.action = CommandLine::Action::UsageError;
        result.error = error;
        result.replayFile.clear();
        return result;
    };
    bool optionsEnded = false;
    bool help = false, version = false;
    for (const std::string& argument : arguments) {
        if (argument.empty())
            return fail("an empty argument is not a file name");
        // Only the first "--" ends the options; afterwards "--" is an ordinary file name, so "--
        // --" plays a replay called "--".
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Before "--", even a lone "-" lands here and fails as an unknown option; after "--", "-x"
        // is taken as a file.
        if (!optionsEnded && argument[0] == '-') {
            if (argument == "--help" || argument == "-h")
                help = true;
            else if (argument == "--version")
                version = true;
            else
                return fail("unknown option '" + argument + "'");
            continue;
        }
        // The message names both files, e.g. "one replay file at most ('a.replay' and
        // 'b.replay')".
        if (!result.replayFile.empty())
            return fail("one replay file at most ('" + result.replayFile + "' and '" + argument +
                        "')");
        result.replayFile = argument;
    }
    // Help wins over the version, as a player asking for either wants to read before playing.
    if (help)
        result.action = CommandLine::Action::Help;
    else if (version)
        result.action = CommandLine::Action::Version;
    // Help or Version drops the file, so "a.replay --help" yields Help with an empty replayFile.
    if (result.action != CommandLine::Action::Play)
        result.replayFile.clear();
    return result;
}

std::string usageText(const std::string& program)
{
    return "Usage: " + program +
        " [FILE.replay]\n"
        "Doded Tumblor: shove a limp figure onto the sauna stove.\n"
        "\n"
        "With a replay file (a last.replay or best.replay someone shared), the game plays it\n"
        "once the sauna is ready, shows its score against the recorded one and goes on as\n"
        "usual; a watched replay never becomes your own last or best throw.\n"
        "\n"
        "  -h, --help     print this help and exit\n"
        "      --version  print the version and exit\n";
}

int answerCommandLine(const CommandLine& commandLine, const std::string& program)
{
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        std::fputs(usageText(program).c_str(), stdout);
        std::fflush(stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("Doded Tumblor %s\n", TUMBLOR_VERSION);
        std::fflush(stdout);
        return 0;
    case CommandLine::Action::UsageError:
        // Exit code 2 for every usage error; the usage text follows the message on stderr.
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), commandLine.error.c_str(),
                     usageText(program).c_str());
        std::fflush(stderr);
        return 2;
    // Play, and any value outside the four named actions, fall through to -1.
    case CommandLine::Action::Play: break;
    }
    return -1;
}
