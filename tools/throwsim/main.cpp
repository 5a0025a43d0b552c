// tumblor-throwsim: throws on the real scene without a window. See ThrowSim.h.
#include "tools/throwsim/MapCommand.h"
#include "tools/throwsim/ThrowSim.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {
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
    "                  line; fails when it does not come out with the recorded score\n"
    "  --map FILE      the shove map: shoves every point of a grid over the standing figure\n"
    "                  as a click there would, runs each throw and writes a PNG of the scores\n"
    "                  with a colour scale and the best point ringed\n"
    "  --map-step N    pixels between the map's grid points (default 6; 4 takes about twice\n"
    "                  as long)\n"
    "  --threads N     threads of the map (default: one per core)\n"
    "  --help          this text\n"
    "Without --part or --random the throw starts without a shove (like Space).\n";

bool parseCount(const char* text, long long low, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end && *end == '\0' && end != text && value >= low && value <= 0xFFFFFFFFLL;
}
} // namespace

int main(int argc, char** argv)
{
    ThrowSimOptions options;
    ShoveMapOptions mapOptions;
    std::string mapPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long long value = 0;
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--game-dir" && hasValue) {
            options.gameDir = argv[++i];
        } else if (arg == "--throws" && hasValue && parseCount(argv[i + 1], 0, value) &&
                   value <= 1000000) {
            options.throws = static_cast<int>(value);
            ++i;
        } else if (arg == "--part" && hasValue) {
            options.part = argv[++i];
        } else if (arg == "--click" && i + 2 < argc && parseCount(argv[i + 1], 0, value) && value < 1280) {
            options.clickX = static_cast<int>(value);
            if (!parseCount(argv[i + 2], 0, value) || value >= 720) {
                std::cerr << "tumblor-throwsim: bad pixel for --click\n" << kUsage;
                return 2;
            }
            options.clickY = static_cast<int>(value);
            i += 2;
        } else if (arg == "--replay" && hasValue) {
            options.replayFile = argv[++i];
        } else if (arg == "--map" && hasValue) {
            mapPath = argv[++i];
        } else if (arg == "--map-step" && hasValue && parseCount(argv[i + 1], 1, value) && value <= 256) {
            mapOptions.step = static_cast<int>(value);
            ++i;
        } else if (arg == "--threads" && hasValue && parseCount(argv[i + 1], 1, value) && value <= 64) {
            mapOptions.workers = static_cast<int>(value);
            ++i;
        } else if (arg == "--screen") {
            options.screenPoints = true;
        } else if (arg == "--random") {
            options.random = true;
        } else if (arg == "--seed" && hasValue && parseCount(argv[i + 1], 0, value)) {
            options.seed = static_cast<uint32_t>(value);
            ++i;
        } else {
            std::cerr << "tumblor-throwsim: bad argument " << arg << "\n" << kUsage;
            return 2;
        }
    }
    if ((options.random || !options.part.empty()) && options.clickX >= 0) {
        std::cerr << "tumblor-throwsim: --click excludes --part and --random\n";
        return 2;
    }
    if (options.random && !options.part.empty()) {
        std::cerr << "tumblor-throwsim: --part and --random exclude each other\n";
        return 2;
    }
    if (!mapPath.empty()) {
        if (options.random || !options.part.empty() || options.clickX >= 0) {
            std::cerr << "tumblor-throwsim: --map excludes --part, --random and --click\n";
            return 2;
        }
        mapOptions.gameDir = options.gameDir;
        return runMapCommand(mapOptions, mapPath, std::cout, std::cerr) ? 0 : 1;
    }
    return runThrowSim(options, std::cout, std::cerr) ? 0 : 1;
}
