#pragma once
// The picture of a shove map: the figure's silhouette as the grid saw it, each point coloured by
// the score of a shove there (misses stay dark), a colour scale with its numbers, the best point
// ringed, and a line naming the best shove, the grid and the time taken.
#include "tools/throwsim/ShoveMap.h"
#include "tools/throwsim/TinyFont.h"

#include <string>

// Colour of a score as a share of the best (0..1; outside is clamped): dark violet to pale yellow.
uint32_t scoreColour(double share);

// Where the map's grid point (column, row) begins in the picture and how big its square is.
struct MapLayout {
    int originX = 0, originY = 0; // the grid's top left corner in the picture
    int cell = 1;                 // picture pixels per grid point
};

RgbImage drawShoveMap(const ShoveMap& map, MapLayout* layout = nullptr);

// Writes the picture as a PNG; false with libpng's reason otherwise.
bool writeShoveMapPng(const ShoveMap& map, const std::string& path, std::string& error);
