// tumblor-content OUTDIR: writes the game's data folder. Same input, same bytes, every run.
#include "tools/content/Content.h"
#include "tools/options/ToolOptions.h"

#include <cstdio>
#include <filesystem>

namespace {
const char* const kUsage =
    "usage: tumblor-content OUTDIR\n"
    "Writes every data file of the game (meshes, scene, images, fonts, sounds,\n"
    "music) into OUTDIR, byte-identical on every run.\n"
    "  --help  this text\n";

const option kOptions[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
} // namespace

int main(int argc, char** argv)
{
    ToolOptions args("tumblor-content", kOptions, "h", false);
    // Any result other than 'h', including '?' after a reported bad option, ends with the usage
    // exit code; --help prints usage on stdout and exits 0.
    for (int c; (c = args.next(argc, argv)) != -1;) {
        if (c != 'h')
            return kUsageExit;
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Exactly one operand must follow the options: none or two print usage on stderr.
    if (argc - ToolOptions::operandIndex() != 1) {
        std::fputs(kUsage, stderr);
        return kUsageExit;
    }
    const std::string out = argv[ToolOptions::operandIndex()];
    std::error_code ec;
    // create_directories succeeds when the folder already exists; the error_code overload reports
    // failures instead of throwing.
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "tumblor-content: cannot create %s: %s\n", out.c_str(),
                     ec.message().c_str());
        return 1;
    }
    // Stages run 3D, 2D, audio in order; the first false skips the rest through short-circuiting.
    if (!writeContent3D(out) || !writeContent2D(out) || !writeContentAudio(out))
        return 1;
    return 0;
}
