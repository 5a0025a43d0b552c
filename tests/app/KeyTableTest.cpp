// The key table: which action each key press stands for (with the modifiers that matter), and
// that the help, the manual page, the players' notes and the README name every key it has.
#include "app/KeyTable.h"
#include "support/InputEvents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace irr;

namespace {
SEvent::SKeyInput key(EKEY_CODE code, bool control = false)
{
    return input::keyPress(code, false, control);
}
} // namespace

TEST(KeyTable, EachKeyStandsForItsActionAndModifiersMatter)
{
    const struct {
        EKEY_CODE code;
        bool control, alt;
        KeyAction action;
    } cases[] = {
        {KEY_SPACE, false, false, KeyAction::Launch},
        {KEY_KEY_R, false, false, KeyAction::ReplayLast},
        {KEY_KEY_B, false, false, KeyAction::ReplayBest},
        {KEY_KEY_M, false, false, KeyAction::Mute},
        {KEY_KEY_M, true, false, KeyAction::None},   // Ctrl+M is not mute
        {KEY_RETURN, false, false, KeyAction::None}, // Enter alone is the GUI's
        {KEY_RETURN, false, true, KeyAction::FullScreen},
        {KEY_F11, false, false, KeyAction::FullScreen},
        {KEY_KEY_Q, true, false, KeyAction::Quit},
        {KEY_ESCAPE, false, false, KeyAction::Back}, // closes what is open, else quits
        {KEY_KEY_X, false, false, KeyAction::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyAction(key(c.code, c.control), c.alt), c.action)
            << int(c.code) << (c.control ? " with Ctrl" : "") << (c.alt ? " with Alt" : "");
}

namespace {
std::string readDoc(const char* relative)
{
    std::ifstream in(std::string(TUMBLOR_SOURCE_DIR) + "/" + relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text from the line holding `from` up to the next line starting with `to`.
std::string section(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t begin = text.find(from);
    if (begin == std::string::npos)
        return {};
    std::size_t end = text.find("\n" + to, begin + from.size());
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool namesKey(const std::string& text, const std::string& key)
{
    std::string pattern;
    for (char c : key)
        pattern += std::string(std::isalnum(static_cast<unsigned char>(c)) ? "" : "\\") + c;
    return std::regex_search(text, std::regex("(^|[^A-Za-z0-9+])" + pattern + "($|[^A-Za-z0-9+])"));
}
} // namespace

TEST(KeyDocs, EveryDocumentAndTheHelpNameEveryKey)
{
    std::string help;
    for (const KeyRow& row : kKeyTable)
        help += std::string(row.keys) + "\n";
    // The man page's key names stand on .B/.BR lines; the players' notes keep them in the
    // first column; the README writes them as code.
    std::string man;
    std::istringstream manKeys(section(readDoc("packaging/doded-tumblor.6"), ".SH KEYS", ".SH"));
    for (std::string line; std::getline(manKeys, line);)
        if (line.rfind(".B ", 0) == 0 || line.rfind(".BR ", 0) == 0)
            man += line.substr(line.find(' ')) + "\n";
    std::string notes;
    std::istringstream noteKeys(
        section(readDoc("app/windows/README.txt"), "Keys and mouse", "Records"));
    for (std::string line; std::getline(noteKeys, line);)
        if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ')
            notes += line.substr(0, line.find("   ", 2)) + "\n";
    const std::string readme = section(readDoc("README.md"), "## Playing", "## ");
    ASSERT_FALSE(man.empty());
    ASSERT_FALSE(notes.empty());
    ASSERT_FALSE(readme.empty());
    const std::vector<std::string> keys = keyNames();
    ASSERT_EQ(keys.size(), 13u) << "every key, Alt+Enter as one";
    for (const std::string& key : keys) {
        EXPECT_TRUE(namesKey(help, key)) << key << " is missing from the help overlay";
        EXPECT_TRUE(namesKey(man, key)) << key << " is missing from the man page's KEYS";
        EXPECT_TRUE(namesKey(notes, key)) << key << " is missing from README.txt's keys";
        EXPECT_NE(readme.find("`" + key + "`"), std::string::npos)
            << key << " is missing from the README's Playing";
    }
}
