#include "tools/content/Content.h"

// Takes the output folder and returns true, writing no files.
bool writeContent3D(const std::string&)
{
    return true;
}
