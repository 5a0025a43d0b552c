#pragma once
// Reading a small settings file that a player may have replaced with anything: a folder, a FIFO,
// a device, or a link to one of them. Such a name is refused at once with a line that says what
// it is (a FIFO is never waited on, a device never read); a plain file is read whole up to a
// bound.
#include <cstddef>
#include <string>

enum class SettingsRead {
    Read,    // bytes hold the whole file
    Missing, // nothing at that name (nor behind a link there)
    Refused, // why says what the name is or what failed, in one line
};

// What the name holds when it is neither a plain file nor missing, e.g. "config.xml is a FIFO,
// not a plain file" or "config.xml links to /dev/zero, a character device, not a plain file";
// empty for a plain file or a missing one.
std::string describeNonPlainFile(const std::string& path);

// Reads the file at path of at most maxBytes.
SettingsRead readSettingsFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                              std::string& why);
