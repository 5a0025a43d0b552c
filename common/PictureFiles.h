#pragma once
// How a new picture of the player's is named and written: a name from the date and time, and a
// file that is always made new, never written over another (a clash takes the next number). The
// folder is the player's pictures folder (common/UserFolders.h).
#include <ctime>
#include <string>

// The local time now, as a picture's name gives it.
std::tm localTimeNow();

// "doded-tumblor-2026-12-17-103045.png", and "...-103045-2.png" for number 2 and above.
std::string pictureName(const std::tm& localTime, int number);

// Writes bytes as a new file in folder (made when missing) named for localTime; a name that is
// taken moves on to the next number. False with the reason when no file could be written (a
// partly written file is removed). The path written in path.
bool writeNewPicture(const std::string& folder, const std::tm& localTime, const std::string& bytes,
                     std::string& path, std::string& error);
