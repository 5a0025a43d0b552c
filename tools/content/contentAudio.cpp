#include "tools/content/Content.h"

// Takes the output folder and returns true, writing no sound files.
bool writeContentAudio(const std::string&)
{
    return true;
}
