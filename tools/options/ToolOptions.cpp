#include "tools/options/ToolOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

ToolOptions::ToolOptions(std::string tool, const option* longOptions, const char* shortOptions,
                         bool stopAtOperand)
    : tool_(std::move(tool)), longOptions_(longOptions),
      shortOptions_(std::string(stopAtOperand ? "+:" : ":") + shortOptions)
{
    optind = 0; // glibc: 0 starts a whole new scan
    opterr = 0; // the messages are ours
}

int ToolOptions::next(int argc, char** argv)
{
    int index = -1;
    const int c = getopt_long(argc, argv, shortOptions_.c_str(), longOptions_, &index);
    // No option takes an empty value: an empty name or number is a mistake, never a default.
    if (index >= 0 && longOptions_[index].has_arg == required_argument && optarg && !*optarg) {
        fail(std::string("empty value for --") + longOptions_[index].name);
        return '?';
    }
    if (c == ':') {
        fail(std::string("option '") + argv[optind - 1] + "' needs a value");
        return '?';
    }
    if (c == '?') {
        // optopt holds an unknown short letter, or the value of a long option given a value
        // it does not take (--help=x); it is 0 for an unknown long option.
        const std::string last = optind > 0 ? argv[optind - 1] : "";
        for (const option* o = longOptions_; optopt && o->name; ++o)
            if (o->val == optopt && last.rfind(std::string("--") + o->name + "=", 0) == 0) {
                fail("option '--" + std::string(o->name) + "' takes no value");
                return '?';
            }
        fail("unknown option '" + (optopt ? std::string("-") + char(optopt) : last) + "'");
        return '?';
    }
    return c;
}

const char* ToolOptions::takeArgument(int argc, char** argv)
{
    return optind < argc ? argv[optind++] : nullptr;
}

int ToolOptions::fail(const std::string& message) const
{
    std::fprintf(stderr, "%s: %s (see %s --help)\n", tool_.c_str(), message.c_str(), tool_.c_str());
    return kUsageExit;
}

bool ToolOptions::number(const char* text, const char* option, long long low, long long high,
                         long long& value) const
{
    char* end = nullptr;
    errno = 0;
    value = text ? std::strtoll(text, &end, 10) : 0;
    if (text && end != text && *end == '\0' && errno == 0 && value >= low && value <= high)
        return true;
    fail(std::string("bad value '") + (text ? text : "") + "' for " + option +
         " (a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ")");
    return false;
}
