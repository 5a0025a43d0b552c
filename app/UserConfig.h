#pragma once
// The player's own configuration file, which the game writes when a setting changes in play.
#include <string>
#include <utility>
#include <vector>

// $XDG_CONFIG_HOME/doded-tumblor/config.xml (else ~/.config/...) on Linux,
// %APPDATA%/doded-tumblor/config.xml on Windows; empty when there is no such folder.
std::string userConfigPath();

// Sets these attributes (names and value texts as in config.xml) in the player's file, keeping
// every other setting, and writes it atomically. False with the reason when it cannot.
bool storeUserSettings(const std::vector<std::pair<std::string, std::string>>& changed,
                       std::string& error);
