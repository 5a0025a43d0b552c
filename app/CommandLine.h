#pragma once
// The game's command line: --help, --version and at most one replay file to play at start.
// Parsed here, apart from the engine, so that every case can be tested without starting a game.
#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Play, Help, Version, UsageError };
    Action action = Action::Play;
    std::string replayFile; // the replay to play once the sauna is ready (empty: none)
    std::string error;      // what was wrong, for UsageError
};

// Reads the arguments after the program's name. "--" ends the options; "-" and any other word
// that starts with "-" before it is an unknown option. An empty argument or a second file is a
// usage error too.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The usage text, naming the program as the player typed it.
std::string usageText(const std::string& program);

// Prints what the command line asks for (usage, version or the usage error) and returns the exit
// code: 0 for --help and --version, 2 for a usage error, -1 when the game should start.
int answerCommandLine(const CommandLine& commandLine, const std::string& program);
