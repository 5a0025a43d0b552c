#pragma once
// The player's own settings file. At start-up the game reads it instead of the game folder's
// config.xml when it exists (the same reader, rules and messages); settings changed in the game
// are stored into it, every other setting of the file kept as it was.
#include <string>
#include <utility>
#include <vector>

// $XDG_CONFIG_HOME/doded-tumblor/config.xml (else ~/.config/...) on Linux,
// %APPDATA%/doded-tumblor/config.xml on Windows; empty when there is no such folder.
std::string userConfigPath();

// Sets (or adds) these settings, named and written as in config.xml ({"full_screen", "true"},
// {"resolution_width", "1024"}), in the player's file, or, when it does not exist yet, in a copy
// of the config.xml of the working directory, and writes it atomically. A player's file that
// exists but cannot be read is left alone. False with the reason in error.
bool storeUserSettings(const std::vector<std::pair<std::string, std::string>>& changed,
                       std::string& error);

// The type a new setting is written with: "bool" for true or false, "int" for a whole number,
// else "string".
const char* settingTypeOf(const std::string& value);
