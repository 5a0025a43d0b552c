#pragma once
// tumblor-throwsim --map: computes the shove map with a progress bar on err, writes the picture
// and states the grid, the throws, the time and the best shove on out.
#include "tools/throwsim/ShoveMap.h"
#include "tools/throwsim/ShoveSearch.h"

#include <ostream>
#include <string>

// False (with a message on err) when the picture's name cannot be written (found before the first
// throw), the map cannot be computed or the picture not written; a file it created for the
// picture is then removed.
bool runMapCommand(const ShoveMapOptions& options, const std::string& pngPath, std::ostream& out,
                   std::ostream& err, ShoveMap* mapOut = nullptr);

// tumblor-throwsim --map --search: the search instead of the sweep, with the same picture (only
// the points it threw at coloured) and lines that also state the throws it spent against the
// full map's.
bool runSearchCommand(const ShoveMapOptions& options, const ShoveSearchPlan& plan,
                      const std::string& pngPath, std::ostream& out, std::ostream& err,
                      ShoveMap* mapOut = nullptr);
