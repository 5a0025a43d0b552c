/*
 * Turns the attributes read at start-up into an ordered list of type, name and value strings, and
 * writes that list back as an XML attributes document with TinyXML. storeUserSettings edits the
 * list first, then checks the player's path and the document's source before writing, so a file
 * that is refused or not a plain file is never replaced. settingTypeOf gives each new entry its
 * element name.
 */
#include "app/UserConfig.h"

#include "common/AtomicFile.h"
#include "common/UserFolders.h"

#include <irrlicht.h>
#include <tinyxml.h>

#include <filesystem>
#include <system_error>

using namespace irr;

std::string userConfigPath()
{
    const std::string folder = userSettingsFolder();
    // An empty folder gives an empty path, which storeUserSettings takes as having no place to
    // write.
    return folder.empty() ? folder : folder + "/config.xml";
}

const char* settingTypeOf(const std::string& value)
{
    if (value == "true" || value == "false")
        return "bool";
    // A leading minus is skipped when the digits are checked: "-5" is int, but "-" alone fails the
    // size test and is a string, as is "12345678901" at eleven characters.
    const std::size_t digits = !value.empty() && value[0] == '-' ? 1 : 0;
    if (value.size() > digits && value.size() <= 10 &&
        value.find_first_not_of("0123456789", digits) == std::string::npos)
        return "int";
    return "string";
}

SettingsDocument settingsDocumentOf(io::IAttributes* attributes, bool ownFile)
{
    SettingsDocument document;
    if (!attributes) {
        document.source =
            ownFile ? SettingsDocument::Source::PlayerUnusable : SettingsDocument::Source::None;
        return document;
    }
    document.source =
        ownFile ? SettingsDocument::Source::PlayerFile : SettingsDocument::Source::GameFolder;
    // Each attribute keeps the engine's type name as its element, in the reader's order, so a
    // rewrite keeps settings the game does not know.
    for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
        document.settings.push_back(
            {core::stringc(attributes->getAttributeTypeString(static_cast<s32>(i))).c_str(),
             attributes->getAttributeName(static_cast<s32>(i)),
             attributes->getAttributeAsString(static_cast<s32>(i)).c_str()});
    return document;
}

namespace {
std::string writeSettings(const std::vector<Setting>& settings)
{
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = new TiXmlElement("attributes");
    doc.LinkEndChild(root);
    for (const Setting& s : settings) {
        TiXmlElement* e = new TiXmlElement(s.type.c_str());
        e->SetAttribute("name", s.name.c_str());
        e->SetAttribute("value", s.value.c_str());
        root->LinkEndChild(e);
    }
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    doc.Accept(&printer);
    return printer.Str();
}
} // namespace

bool storeUserSettings(SettingsDocument& document,
                       const std::vector<std::pair<std::string, std::string>>& changed,
                       std::string& error)
{
    // Every entry with the name is updated, so duplicates from the file all take the new value; a
    // name not found is appended with a type from settingTypeOf.
    for (const auto& [name, value] : changed) {
        bool found = false;
        for (Setting& s : document.settings)
            if (s.name == name) {
                s.value = value;
                found = true;
            }
        if (!found)
            document.settings.push_back({settingTypeOf(value), name, value});
    }
    const std::string path = userConfigPath();
    if (path.empty()) {
        error = "no folder for the player's settings (HOME is not set)";
        return false;
    }
    std::error_code ec;
    // is_symlink also counts a dangling link, which exists() reports as absent, so such a link is
    // refused rather than written through.
    const bool exists = std::filesystem::exists(path, ec) || std::filesystem::is_symlink(path, ec);
    if (exists && !std::filesystem::is_regular_file(path, ec)) {
        error = path + " is not a plain file; it was left as it is";
        return false;
    }
    if (document.source == SettingsDocument::Source::PlayerUnusable) {
        error = path + " cannot be read; it was left as it is";
        return false;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        error = "cannot make the folder of " + path + ": " + ec.message();
        return false;
    }
    if (!writeFileAtomically(path, writeSettings(document.settings), error))
        return false;
    // After the first successful write, a document that came from the game folder or from defaults
    // counts as the player's own file.
    document.source = SettingsDocument::Source::PlayerFile;
    return true;
}
