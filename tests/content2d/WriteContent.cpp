// Writes the 2D and audio halves of the content into one folder for the content tests of a
// whole CTest run (their fixture), so no test process has to generate it again.
#include "tools/content/Content.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::remove_all(argv[1], ec);
    std::filesystem::create_directories(argv[1], ec);
    if (ec || !writeContent2D(argv[1]) || !writeContentAudio(argv[1])) {
        std::fprintf(stderr, "content generation into %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
