#pragma once
// The sauna's lighting and environment settings, written to "data/scene.dat" with the game's
// own lighting writer (scene/LightingFile.h).
#include "scene/LightingFile.h"

LightingSettings saunaLighting();
