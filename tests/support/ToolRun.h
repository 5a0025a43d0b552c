#pragma once
// Runs one of the tools as a program and checks its command line the same way for each:
// --help prints a usage that names every option on standard output and exits 0; an unknown
// option and an option without its value exit with code 2 and say so on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace toolrun {

struct Result {
    int exitCode = -1; // -1 when the program did not exit normally
    std::string out, err;
};

// Runs "tool args" through the shell with standard error kept apart.
inline Result run(const std::string& tool, const std::string& args)
{
    const std::string errFile =
        std::string(TUMBLOR_BINARY_DIR) + "/toolrun-" + std::to_string(::getpid()) + ".err";
    Result r;
    FILE* p = popen((tool + " " + args + " 2>" + errFile).c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    std::ostringstream text;
    text << in.rdbuf();
    r.err = text.str();
    std::remove(errFile.c_str());
    return r;
}

struct Options {
    std::vector<std::string> flags;        // options without a value, --help among them
    std::vector<std::string> valueOptions; // options that need a value
};

struct Refusal {
    std::string args, message; // a command line and a part of its message on standard error
};

// Each command line exits with code 2, prints nothing on standard output and the message on
// standard error with a pointer to --help.
inline void expectRefused(const std::string& tool, const std::vector<Refusal>& cases)
{
    for (const Refusal& c : cases) {
        const Result r = run(tool, c.args);
        EXPECT_EQ(r.exitCode, 2) << tool << " " << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos)
            << tool << " " << c.args << ": " << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << tool << " " << c.args;
    }
}

inline void expectStandardCommandLine(const std::string& tool, const Options& options)
{
    const Result help = run(tool, "--help");
    EXPECT_EQ(help.exitCode, 0) << tool << " --help\n" << help.err;
    EXPECT_NE(help.out.find("usage: "), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    for (const auto* list : {&options.flags, &options.valueOptions})
        for (const std::string& name : *list)
            EXPECT_NE(help.out.find(name + " "), std::string::npos)
                << tool << " --help lacks " << name;

    std::vector<Refusal> bad = {{"--no-such-option", "unknown option '--no-such-option'"},
                                {"-Z", "unknown option '-Z'"},
                                {"--help=yes", "option '--help' takes no value"}};
    for (const std::string& name : options.valueOptions)
        bad.push_back({name, "option '" + name + "' needs a value"});
    expectRefused(tool, bad);
}

} // namespace toolrun
