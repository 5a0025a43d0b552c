#pragma once
// Where the player's pictures go and how a new one is named and written: the user's pictures
// folder, a name from the date and time, and a file that is always made new, never written over
// another (a clash takes the next number).
#include <ctime>
#include <string>

// The pictures folder: $XDG_PICTURES_DIR when absolute, else the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), else ~/Pictures. On Windows
// the shell's My Pictures folder, else %USERPROFILE%\Pictures. Empty when there is no home.
std::string picturesFolder();

// The XDG_PICTURES_DIR of a user-dirs.dirs text ("$HOME/..." or an absolute path, quoted), with
// $HOME replaced by home; empty when the text names none or names it in another form.
std::string picturesDirFromUserDirs(const std::string& text, const std::string& home);

// "doded-tumblor-2026-12-17-103045.png", and "...-103045-2.png" for number 2 and above.
std::string pictureName(const std::tm& localTime, int number);

// Writes bytes as a new file in folder (made when missing) named for localTime; a name that is
// taken moves on to the next number. False with the reason when no file could be written (a
// partly written file is removed). The path written in path.
bool writeNewPicture(const std::string& folder, const std::tm& localTime, const std::string& bytes,
                     std::string& path, std::string& error);
