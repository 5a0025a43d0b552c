// tumblor-content OUTDIR: writes the game's data folder. Same input, same bytes, every run.
#include "tools/content/Content.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: tumblor-content OUTDIR\n"
                     "Writes every data file of the game (meshes, scene, images, fonts, sounds,\n"
                     "music) into OUTDIR, byte-identical on every run.\n");
        return argc == 2 ? 0 : 2;
    }
    const std::string out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "tumblor-content: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    if (!writeContent3D(out) || !writeContent2D(out) || !writeContentAudio(out))
        return 1;
    return 0;
}
