/*
 * Takes the output folder and reports success without writing anything.
 */
#include "tools/content/Content.h"

bool writeContent2D(const std::string&)
{
    return true;
}
