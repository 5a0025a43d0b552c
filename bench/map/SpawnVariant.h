#pragma once
// A copy of a game folder whose figure stands elsewhere: data/scene.zip's scene.irr gets a new
// position for its "spawn" node; every other file of data/ is linked to the original.
#include <string>

// Makes (or remakes) folder as the game folder source with the spawn node at x y z. False with
// a message when the folder cannot be written or the scene has no spawn node.
bool makeSpawnVariant(const std::string& source, const std::string& folder, float x, float y,
                      float z, std::string& error);
