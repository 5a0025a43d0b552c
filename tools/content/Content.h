#pragma once
// The content tool writes every file of the game's data folder from code. Each half writes its
// own files into outDir (the "data" folder) and returns false after printing what failed.
#include <string>

bool writeContent3D(const std::string& outDir);    // ragdoll, sauna scene, lighting, shading
bool writeContent2D(const std::string& outDir);    // interface images, splash, fonts
bool writeContentAudio(const std::string& outDir); // sounds and music
