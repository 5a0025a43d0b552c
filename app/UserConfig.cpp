#include "app/UserConfig.h"

#include "app/Startup.h"
#include "common/AtomicFile.h"

#include <irrlicht.h>
#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

using namespace irr;

std::string userConfigPath()
{
    const char* const kFile = "/doded-tumblor/config.xml";
#ifdef _WIN32
    const char* appData = std::getenv("APPDATA");
    if (appData && *appData)
        return std::string(appData) + kFile;
    return {};
#else
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return std::string(xdg) + kFile;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config" + kFile;
    return {};
#endif
}

const char* settingTypeOf(const std::string& value)
{
    if (value == "true" || value == "false")
        return "bool";
    const std::size_t digits = !value.empty() && value[0] == '-' ? 1 : 0;
    if (value.size() > digits && value.size() <= 10 &&
        value.find_first_not_of("0123456789", digits) == std::string::npos)
        return "int";
    return "string";
}

namespace {
struct Setting {
    std::string type, name, value;
};

bool readSettings(const std::string& path, std::vector<Setting>& out)
{
    io::IAttributes* attributes = loadStartupConfig(path.c_str());
    if (!attributes)
        return false;
    for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
        out.push_back(
            {core::stringc(attributes->getAttributeTypeString(static_cast<s32>(i))).c_str(),
             attributes->getAttributeName(static_cast<s32>(i)),
             attributes->getAttributeAsString(static_cast<s32>(i)).c_str()});
    attributes->drop();
    return true;
}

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

bool storeUserSettings(const std::vector<std::pair<std::string, std::string>>& changed,
                       std::string& error)
{
    const std::string path = userConfigPath();
    if (path.empty()) {
        error = "no folder for the player's settings (HOME is not set)";
        return false;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec) || std::filesystem::is_symlink(path, ec);
    std::vector<Setting> settings;
    if (exists && !std::filesystem::is_regular_file(path, ec)) {
        error = path + " is not a plain file; it was left as it is";
        return false;
    }
    if (exists && !readSettings(path, settings)) {
        error = path + " cannot be read; it was left as it is";
        return false;
    }
    if (!exists)
        readSettings("config.xml", settings); // none is fine: the built-in defaults then apply
    for (const auto& [name, value] : changed) {
        bool found = false;
        for (Setting& s : settings)
            if (s.name == name) {
                s.value = value;
                found = true;
            }
        if (!found)
            settings.push_back({settingTypeOf(value), name, value});
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        error = "cannot make the folder of " + path + ": " + ec.message();
        return false;
    }
    return writeFileAtomically(path, writeSettings(settings), error);
}
