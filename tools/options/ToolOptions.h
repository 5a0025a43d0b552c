#pragma once
// The tools' command line: getopt_long over a tool's option table, with one set of messages.
// A bad command line is reported on standard error and the tool exits with kUsageExit:
//   TOOL: unknown option '--x' (see TOOL --help)
//   TOOL: option '--x' needs a value (see TOOL --help)
//   TOOL: bad value 'abc' for --throws (see TOOL --help)
//   TOOL: empty value for --replay (see TOOL --help)
#include <getopt.h>

#include <string>

constexpr int kUsageExit = 2;

class ToolOptions {
public:
    // tool names the program in messages ("tumblor-data scramble"). shortOptions is getopt's
    // option string without a leading '+' or ':'. With stopAtOperand the options end at the
    // first operand (a command word); otherwise operands may stand between options and are
    // moved behind them. Starts a fresh scan of a new argument vector.
    ToolOptions(std::string tool, const option* longOptions, const char* shortOptions = "h",
                bool stopAtOperand = true);

    // The next option's value from the table ('h' for --help), -1 once the options end (the
    // operands start at operandIndex()), or '?' after a bad option was reported.
    int next(int argc, char** argv);
    const char* value() const { return optarg; }
    static int operandIndex() { return optind; }
    // Takes the next argument as a further value of the current option (--click X Y); null
    // when there is none.
    static const char* takeArgument(int argc, char** argv);

    // Prints "TOOL: message (see TOOL --help)" on standard error and returns kUsageExit.
    int fail(const std::string& message) const;
    // Reads a whole number in [low, high]; otherwise reports a bad value for option and
    // returns false.
    bool number(const char* text, const char* option, long long low, long long high,
                long long& value) const;

private:
    std::string tool_;
    const option* longOptions_;
    std::string shortOptions_;
};
