#pragma once
// Where the player's own files live, worked out in one place for both platforms:
//   settings  $XDG_CONFIG_HOME/doded-tumblor, else ~/.config/doded-tumblor
//   records   $XDG_DATA_HOME/doded-tumblor, else ~/.local/share/doded-tumblor
//   pictures  $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of user-dirs.dirs in the settings
//             base folder, else ~/Pictures
// On Windows the first two are %APPDATA%\doded-tumblor, the last the shell's My Pictures folder
// (else %USERPROFILE%\Pictures). An XDG variable counts only when it is an absolute path. Each is
// empty when neither its variable nor a home folder is set.
#include <string>

std::string userSettingsFolder();
std::string userRecordsFolder();
std::string userPicturesFolder();

// The XDG_PICTURES_DIR of a user-dirs.dirs text ("$HOME/..." or an absolute path, quoted), with
// $HOME replaced by home; empty when the text names none or names it in another form.
std::string picturesDirFromUserDirs(const std::string& text, const std::string& home);
