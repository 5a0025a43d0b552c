// tumblor-throwsim: throws on the real scene without a window. See ThrowSim.h.
#include "tools/options/ToolOptions.h"
#include "tools/throwsim/MapCommand.h"
#include "tools/throwsim/ThrowSim.h"

#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {
// Printed for --help. The option rules it states are enforced by kExclusions, kNeeds and the
// --search check in main, not by this text.
const char* const kUsage =
    "usage: tumblor-throwsim [options]\n"
    "Loads the game folder on the null device and runs throws as the game does: each throw\n"
    "resets the figure, shoves a part towards the stove (force 3000 at the point) and runs ten\n"
    "seconds of physics. Prints one line per throw (score, damage of every part) and a summary\n"
    "(mean and best score, share of throws that scored, physics steps per second of wall time).\n"
    "  --game-dir DIR  the game folder holding data/ (default: the working directory)\n"
    "  --throws N      number of throws (default 1)\n"
    "  --part NAME     shove this part at its centre\n"
    "  --random        shove a random part at a random point of its surface\n"
    "  --seed N        seed of the random choices (default 1)\n"
    "  --click X Y     shove what a click at pixel (X, Y) of a 1280 x 720 window picks, at the\n"
    "                  picked point, as the game does (a miss starts the throw without a shove)\n"
    "  --screen        also print where each shove point lies in the play camera's view of\n"
    "                  the default 1280 x 720 window (where a click would shove it)\n"
    "  --replay FILE   play this replay file (as the game's R key does) and print its throw\n"
    "                  line and pose hash; fails when it does not come out as recorded (the\n"
    "                  score, and the pose hash at every checkpoint of the file)\n"
    "  --map FILE      the shove map: shoves every point of a grid over the standing figure\n"
    "                  as a click there would, runs each throw and writes a PNG of the scores\n"
    "                  with a colour scale and the best point ringed\n"
    "  --map-step N    pixels between the map's grid points (default 6; 4 takes about twice\n"
    "                  as long)\n"
    "  --threads N     threads of the map (default: one per core)\n"
    "  --search        with --map: search instead of sweeping: shoves a coarse grid, then\n"
    "                  finer grids around the best points down to --map-step (default 4 here),\n"
    "                  with at most an eighth of the full map's throws; prints the throws it\n"
    "                  spent and the best it found\n"
    "  --help          this text\n"
    "Without --part or --random the throw starts without a shove (like Space).\n"
    "A replay or a map is thrown as it is: --replay and --map refuse --throws, --part, --random,\n"
    "--seed, --click and --screen (and each other); --map-step and --threads need --map,\n"
    "--seed needs --random.\n";

// Long options for ToolOptions. Each entry's val is a case label in main's switch and is also used
// to turn a returned code back into the "--name" kept in given. The all-null entry ends the list,
// and main's name scan stops on it.
const option kOptions[] = {
    {"game-dir", required_argument, nullptr, 'g'}, {"throws", required_argument, nullptr, 'n'},
    {"part", required_argument, nullptr, 'p'},     {"random", no_argument, nullptr, 'r'},
    {"seed", required_argument, nullptr, 's'},     {"click", required_argument, nullptr, 'c'},
    {"screen", no_argument, nullptr, 'S'},         {"replay", required_argument, nullptr, 'R'},
    {"map", required_argument, nullptr, 'm'},      {"map-step", required_argument, nullptr, 'M'},
    {"threads", required_argument, nullptr, 't'},  {"search", no_argument, nullptr, 'E'},
    {"help", no_argument, nullptr, 'h'},           {nullptr, 0, nullptr, 0}};

// Options that would be ignored beside another one are refused instead: a replay plays its own
// recorded throw, and a map shoves every point of its grid once.
struct Exclusion {
    const char* option;
    std::vector<const char*> excluded;
};
// Each pair is listed once, and the option on the left is the one named in the message; --replay
// with --map reports "--replay excludes --map". --search is absent here, so --map with --search
// passes.
const Exclusion kExclusions[] = {
    {"--replay", {"--throws", "--part", "--random", "--seed", "--click", "--screen", "--map"}},
    {"--map", {"--throws", "--part", "--random", "--seed", "--click", "--screen"}},
    {"--click", {"--part", "--random"}},
    {"--part", {"--random"}},
};
// Options that only another option reads: alone they would be ignored.
const struct {
    const char* option;
    // The option on the left is refused unless the one on the right is also given.
    const char* needs;
} kNeeds[] = {{"--map-step", "--map"}, {"--threads", "--map"}, {"--seed", "--random"}};

// The first pair of given options that cannot go together, as a message; empty when none.
std::string conflictOf(const std::set<std::string>& given)
{
    // Exclusions are tested before needs, so a command line that breaks both reports the
    // exclusion; only the first conflict found is returned.
    for (const Exclusion& e : kExclusions)
        for (const char* other : e.excluded)
            if (given.count(e.option) && given.count(other))
                return std::string(e.option) + " excludes " + other;
    for (const auto& n : kNeeds)
        if (given.count(n.option) && !given.count(n.needs))
            return std::string(n.option) + " works only with " + n.needs;
    return std::string();
}
} // namespace

int main(int argc, char** argv)
{
    // Both option sets are filled while parsing; whether --map was given decides which one is
    // used.
    ThrowSimOptions options;
    ShoveMapOptions mapOptions;
    std::string mapPath;
    // stepGiven tells an explicit --map-step from the default, because --search changes the
    // default to 4.
    bool search = false, stepGiven = false;
    ToolOptions args("tumblor-throwsim", kOptions);
    long long value = 0;
    // Names are collected from the codes ToolOptions returns, so conflictOf can check the
    // combinations once the whole line has been read.
    std::set<std::string> given; // the options on the command line
    for (int c; (c = args.next(argc, argv)) != -1;) {
        const char* text = args.value();
        // Reverse lookup of the option's name by its code; a code that is not in kOptions adds
        // nothing.
        for (const option* o = kOptions; o->name; ++o)
            if (o->val == c)
                given.insert(std::string("--") + o->name);
        switch (c) {
        // Help prints and exits at once, before any later option or conflict is checked.
        case 'h': std::cout << kUsage; return 0;
        case 'g': options.gameDir = text; break;
        case 'p': options.part = text; break;
        case 'R': options.replayFile = text; break;
        case 'm': mapPath = text; break;
        case 'S': options.screenPoints = true; break;
        case 'E': search = true; break;
        case 'r': options.random = true; break;
        case 'n':
            // Accepted range 0 to 1000000, so zero throws is allowed.
            if (!args.number(text, "--throws", 0, 1000000, value))
                return kUsageExit;
            options.throws = static_cast<int>(value);
            break;
        case 's':
            // Parsed as long long, so the full unsigned 32-bit range fits before the cast.
            if (!args.number(text, "--seed", 0, 0xFFFFFFFFLL, value))
                return kUsageExit;
            options.seed = static_cast<uint32_t>(value);
            break;
        case 'M':
            if (!args.number(text, "--map-step", 1, 256, value))
                return kUsageExit;
            mapOptions.step = static_cast<int>(value);
            stepGiven = true;
            break;
        case 't':
            if (!args.number(text, "--threads", 1, 64, value))
                return kUsageExit;
            mapOptions.workers = static_cast<int>(value);
            break;
        // kOptions gives --click only one value, so Y is taken from the command line by hand right
        // after X. The ranges match the 1280 x 720 click window: X from 0 to 1279, Y from 0 to
        // 719.
        case 'c': { // two values: X Y
            if (!args.number(text, "--click X", 0, 1279, value))
                return kUsageExit;
            options.clickX = static_cast<int>(value);
            const char* y = ToolOptions::takeArgument(argc, argv);
            if (!y)
                return args.fail("option '--click' needs two values, X and Y");
            if (!args.number(y, "--click Y", 0, 719, value))
                return kUsageExit;
            options.clickY = static_cast<int>(value);
            break;
        }
        default: return kUsageExit;
        }
    }
    // The tool takes no operands; anything left after the options is refused.
    if (ToolOptions::operandIndex() < argc)
        return args.fail(std::string("unexpected argument '") + argv[ToolOptions::operandIndex()] +
                         "'");
    // Tested against mapPath rather than through kNeeds. It runs before conflictOf, so --search
    // without --map reports this message first.
    if (search && mapPath.empty())
        return args.fail("--search needs --map (it searches the map's grid)");
    if (const std::string conflict = conflictOf(given); !conflict.empty())
        return args.fail(conflict);
    // A map run takes over. Only the game folder is carried over from options, and the throw
    // options are never read; conflictOf has already refused the ones that would be ignored.
    if (!mapPath.empty()) {
        mapOptions.gameDir = options.gameDir;
        if (search) {
            // The search's grid step defaults to 4 unless --map-step was given.
            if (!stepGiven)
                mapOptions.step = 4;
            // Exit code 0 on success and 1 on failure; bad command lines returned kUsageExit
            // earlier.
            return runSearchCommand(mapOptions, ShoveSearchPlan{}, mapPath, std::cout, std::cerr)
                ? 0
                : 1;
        }
        return runMapCommand(mapOptions, mapPath, std::cout, std::cerr) ? 0 : 1;
    }
    // No summary pointer is passed, so the printed lines are the only report of the results.
    return runThrowSim(options, std::cout, std::cerr) ? 0 : 1;
}
