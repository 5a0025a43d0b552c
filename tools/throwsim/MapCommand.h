#pragma once
// tumblor-throwsim --map: computes the shove map with a progress bar on err, writes the picture
// and states the grid, the throws, the time and the best shove on out.
#include "tools/throwsim/ShoveMap.h"

#include <ostream>
#include <string>

// False (with a message on err) when the picture's name cannot be written (found before the first
// throw), the map cannot be computed or the picture not written; a file it created for the
// picture is then removed.
bool runMapCommand(const ShoveMapOptions& options, const std::string& pngPath, std::ostream& out,
                   std::ostream& err, ShoveMap* mapOut = nullptr);
