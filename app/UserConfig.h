#pragma once
// The player's settings as the game keeps them: the settings file read once at start-up (the
// player's own when it exists, else the game folder's config.xml, through the engine's attribute
// reader on a temporary null device) and held in memory as a document of settings in file order.
// A change in the game (the settings panel, M, the display) edits that document and writes it
// whole to the player's file through the atomic writer: no file is read and no device is made
// again, and every setting the game does not know stays as it was read.
#include <irrlicht.h>

#include <string>
#include <utility>
#include <vector>

// $XDG_CONFIG_HOME/doded-tumblor/config.xml (else ~/.config/...) on Linux,
// %APPDATA%/doded-tumblor/config.xml on Windows; empty when there is no such folder.
std::string userConfigPath();

struct Setting {
    std::string type, name, value; // the element, its name and value attributes
};

struct SettingsDocument {
    enum class Source {
        None,           // no file was read: the built-in defaults
        GameFolder,     // the game folder's config.xml (the player has no file yet)
        PlayerFile,     // the player's own file
        PlayerUnusable, // the player's file exists but was refused: it is never written over
    };
    Source source = Source::None;
    std::vector<Setting> settings;
};

// The document of what start-up read: attributes (none when nothing was read) came from the
// player's file when ownFile is set, else from the game folder's.
SettingsDocument settingsDocumentOf(irr::io::IAttributes* attributes, bool ownFile);

// Sets (or adds) these settings, named and written as in config.xml ({"full_screen", "true"},
// {"resolution_width", "1024"}), in the document and writes it atomically as the player's file.
// A player's file that start-up refused, or that is no longer a plain file, is left alone. False
// with the reason in error (the document keeps the changes, for the next store).
bool storeUserSettings(SettingsDocument& document,
                       const std::vector<std::pair<std::string, std::string>>& changed,
                       std::string& error);

// The type a new setting is written with: "bool" for true or false, "int" for a whole number,
// else "string".
const char* settingTypeOf(const std::string& value);
