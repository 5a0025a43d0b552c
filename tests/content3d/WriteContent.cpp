// Writes the 3D half of the content into FOLDER/data for the content tests of a whole CTest run
// (their fixture), so no test process has to generate it again.
#include "tools/content/Content.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string data = std::string(argv[1]) + "/data";
    std::error_code ec;
    std::filesystem::remove_all(argv[1], ec);
    std::filesystem::create_directories(data, ec);
    if (ec || !writeContent3D(data)) {
        std::fprintf(stderr, "content generation into %s failed\n", data.c_str());
        return 1;
    }
    return 0;
}
