#pragma once
// The bytes of config.xml read into the engine's attributes through its XML reader, from memory
// (the engine never opens the path itself), once Expat has found them well-formed. On the way, the
// numbers are checked on their own text: a value that is no whole number in its key's range is left
// out (its key keeps its default) and reported, instead of wrapping or turning into 0 in the
// engine's conversion. Element types that can hold none of the settings (arrays, vectors, textures
// ...) are left out too.
#include <irrlicht.h>

#include <string>
#include <vector>

// A key whose value must be a whole number from low to high.
struct ConfigNumberKey {
    const char* key;
    long long low, high;
};
// resolution_width, resolution_height and resolution_bits.
extern const ConfigNumberKey kConfigNumberKeys[3];

// The decimal digits of text as a number from low to high; false for anything else (a sign,
// spaces, other characters, nothing, or a value out of range).
bool parseConfigNumber(const wchar_t* text, long long low, long long high, long long& value);

// True when bytes are one well-formed XML document (checked by Expat); else the reason in why.
bool wellFormedXml(const std::string& bytes, std::string& why);

// The attributes in bytes (the caller drops them), or none when the bytes are not well-formed
// XML, with the reason in why. Each refused value adds one line to refusals, e.g.
// "bad value "wide" for resolution_width (a whole number from 1 to 2147483647)".
irr::io::IAttributes* readConfigAttributes(irr::io::IFileSystem* fileSystem,
                                           const std::string& bytes, const char* fileName,
                                           std::vector<std::string>& refusals, std::string& why);
