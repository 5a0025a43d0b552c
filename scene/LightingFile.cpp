/*
 * Loads the lighting file and writes it back. readLightingFile reads the bytes, and
 * readLightingBytes unscrambles them, cuts the text at the first zero byte and refuses deep
 * nesting before TinyXML parses it. parseLightingDocument then copies the root's children into
 * LightingSettings, with parseLight filling one LightDesc per light element. The writer builds the
 * same element tree, prints it and optionally scrambles it. Both sides share the type name table
 * and a float mapping for fog bytes chosen so that a written file reads back to the same settings.
 */
#include "scene/LightingFile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

using namespace irr;

namespace {

// Indexed by light type: Point, Spot and Directional sit at the engine's ELT_POINT, ELT_SPOT and
// ELT_DIRECTIONAL positions 0, 1 and 2, so parseLight casts the matched index straight to the enum
// and the writer indexes by Type.
const char* const kLightTypeNames[] = {"Point", "Spot", "Directional"};

// A real attribute as a 32-bit float; values beyond float range are held at its limits.
bool queryFloat(const TiXmlElement* element, const char* name, f32& value)
{
    double d = 0;
    // A failed query leaves value untouched, which is how absent or non-numeric attributes keep
    // their defaults; clamping keeps the float cast in range, so 1e300 becomes FLT_MAX.
    if (element->QueryDoubleAttribute(name, &d) != TIXML_SUCCESS)
        return false;
    if (d > FLT_MAX)
        d = FLT_MAX;
    if (d < -FLT_MAX)
        d = -FLT_MAX;
    value = static_cast<f32>(d);
    return true;
}

void readColor(const TiXmlElement* element, video::SColorf& color)
{
    if (!element)
        return;
    // Components are read one by one, so an element with only r and g changes those two and leaves
    // b and a as they were.
    queryFloat(element, "r", color.r);
    queryFloat(element, "g", color.g);
    queryFloat(element, "b", color.b);
    queryFloat(element, "a", color.a);
}

void readVector(const TiXmlElement* element, core::vector3df& v)
{
    if (!element)
        return;
    queryFloat(element, "x", v.X);
    queryFloat(element, "y", v.Y);
    queryFloat(element, "z", v.Z);
}

// A 0..1 colour component as a byte: c * 255 truncated, lowest 8 bits kept (NaN and values
// beyond 32-bit range give 0).
u32 componentByte(f32 c)
{
    // Example: 0.5 gives 127.5, truncated to 127; 1.2 gives 306, whose low byte is 50; -0.1 gives
    // -25.5, truncated to -25, whose low byte is 231.
    const double scaled = static_cast<double>(c) * 255.0;
    // The negated test also catches NaN, and the bound keeps the conversion to s32 defined.
    if (!(std::fabs(scaled) < 2147483648.0))
        return 0;
    return static_cast<u32>(static_cast<s32>(scaled)) & 0xFFu;
}

bool equalsIgnoreCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        const char ca = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
    }
    // Equal only when both strings end together, so "Spots" does not match "Spot".
    return *a == *b;
}

// The deepest element nesting of the text, counted until it exceeds limit. TinyXML's stream
// reader ends each tag at its first '>', its parser honours quoted attribute values;
// honourQuotes picks which of the two views is counted, and both are checked, whichever reader
// is used. Close tags never take the count
// below zero, and anything that might open an element counts as one, so the count is never
// less than the depth TinyXML recurses to.
int elementDepth(const std::string& text, bool honourQuotes, int limit)
{
    // Trace "<a><b/></a>": "<a" gives depth 1, "<b/" raises depth and deepest to 2 before its "/"
    // drops depth to 1, and "</a>" returns to 0; the result is 2, so a self-closing element counts
    // as a level.
    int depth = 0, deepest = 0;
    const size_t n = text.size();
    auto skipPast = [&](size_t from, const char* end) {
        const size_t at = text.find(end, from);
        return at == std::string::npos ? n : at + std::strlen(end);
    };
    // The scan stops once deepest passes limit, so refusing a deeply nested text costs at most
    // limit + 1 opening tags.
    for (size_t i = text.find('<'); i < n && deepest <= limit; i = text.find('<', i)) {
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast(i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast(i + 9, "]]>");
        } else if (i + 1 < n && (text[i + 1] == '!' || text[i + 1] == '?')) {
            i = skipPast(i + 2, ">");
        } else if (i + 1 < n && text[i + 1] == '/') {
            depth = std::max(depth - 1, 0);
            i = skipPast(i + 2, ">");
        } else {
            deepest = std::max(deepest, ++depth);
            char quote = 0;
            size_t j = i + 1;
            for (; j < n; ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (honourQuotes && (c == '"' || c == '\'')) {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // A tag left open at the end of the text (j reaching n) is not taken as self-closing
            // and keeps its level.
            if (j < n && text[j - 1] == '/')
                --depth; // <element ... />
            i = j + 1;
        }
    }
    return deepest;
}

bool nestedTooDeep(const std::string& text)
{
    return elementDepth(text, false, kMaxLightingDepth) > kMaxLightingDepth ||
        elementDepth(text, true, kMaxLightingDepth) > kMaxLightingDepth;
}

// Sky dome resolutions beyond 16-bit indices (or zero) would break the dome.
u32 clampResolution(int value)
{
    // Example: 0 or -5 give 1, 1000 gives 255, 10 stays 10.
    return static_cast<u32>(std::clamp(value, 1, 255));
}

// Reads one light element; false when its type is missing or unknown.
bool parseLight(const TiXmlElement* element, LightDesc& desc)
{
    const char* name = element->Attribute("name");
    desc.name = name ? name : "";

    const char* type = element->Attribute("type");
    if (!type)
        return false;
    int typeIndex = -1;
    // Case is ignored, so "spot" and "SPOT" both give index 1.
    for (int i = 0; i < 3; ++i)
        if (equalsIgnoreCase(type, kLightTypeNames[i]))
            typeIndex = i;
    if (typeIndex < 0)
        return false;
    desc.light.Type = static_cast<video::E_LIGHT_TYPE>(typeIndex);

    // Radius keeps its SLight default when absent, but castShadows is false unless present and
    // non-zero, so the default of casting shadows never survives a light without the attribute.
    queryFloat(element, "radius", desc.light.Radius);
    int castShadows = 0;
    desc.light.CastShadows =
        element->QueryIntAttribute("castShadows", &castShadows) == TIXML_SUCCESS && castShadows;

    // Position defaults to one unit up, while target keeps the origin, so a light with neither
    // points straight down and rotationTowards gives (90, 0, 0).
    desc.position.set(0, 1, 0);
    readVector(element->FirstChildElement("position"), desc.position);
    readVector(element->FirstChildElement("target"), desc.target);

    readColor(element->FirstChildElement("ambient"), desc.light.AmbientColor);
    readColor(element->FirstChildElement("diffuse"), desc.light.DiffuseColor);
    readColor(element->FirstChildElement("specular"), desc.light.SpecularColor);
    desc.light.SpecularColor.a = 1.0f;

    if (const TiXmlElement* att = element->FirstChildElement("attenuation")) {
        queryFloat(att, "constant", desc.light.Attenuation.X);
        queryFloat(att, "linear", desc.light.Attenuation.Y);
        queryFloat(att, "quadratic", desc.light.Attenuation.Z);
    }

    // These defaults apply even without a cone element, replacing the SLight cone values for every
    // light type.
    f32 outer = 45.f, inner = 0.f, falloff = 2.f;
    if (const TiXmlElement* cone = element->FirstChildElement("cone")) {
        queryFloat(cone, "outerAngle", outer);
        queryFloat(cone, "innerAngle", inner);
        queryFloat(cone, "falloff", falloff);
    }
    desc.light.OuterCone = outer;
    desc.light.InnerCone = inner;
    desc.light.Falloff = falloff;

    // Only the first parent element counts, and only through its ragdollBody attribute; without it
    // the light stays unattached.
    if (const TiXmlElement* parent = element->FirstChildElement("parent")) {
        if (const char* body = parent->Attribute("ragdollBody")) {
            desc.parentBodyName = body;
            desc.hasParentBody = true;
        }
    }
    return true;
}

// Writer helpers: floats with enough digits to read back exactly.
void setFloat(TiXmlElement* element, const char* name, f32 value)
{
    char text[32];
    // Nine significant digits read back to the same float, e.g. 0.1f prints as 0.100000001.
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    element->SetAttribute(name, text);
}

TiXmlElement* addChild(TiXmlElement* parent, const char* name)
{
    TiXmlElement* child = new TiXmlElement(name);
    parent->LinkEndChild(child);
    return child;
}

void writeColor(TiXmlElement* parent, const char* name, const video::SColorf& c)
{
    TiXmlElement* e = addChild(parent, name);
    setFloat(e, "r", c.r);
    setFloat(e, "g", c.g);
    setFloat(e, "b", c.b);
    setFloat(e, "a", c.a);
}

void writeVector(TiXmlElement* parent, const char* name, const core::vector3df& v)
{
    TiXmlElement* e = addChild(parent, name);
    setFloat(e, "x", v.X);
    setFloat(e, "y", v.Y);
    setFloat(e, "z", v.Z);
}

// A byte as a 0..1 component that reads back (c * 255 truncated) as the same byte.
f32 byteComponent(u32 byte)
{
    // Example: byte 127 gives 127.5 / 255 = 0.5, which componentByte scales to 127.5 and truncates
    // to 127; the half step keeps float rounding from landing just below the byte, and 255 gives
    // about 1.002, read back as 255.
    return (static_cast<f32>(byte) + 0.5f) / 255.f;
}

} // namespace

bool parseLightingDocument(LightingSettings& settings, TiXmlDocument& document)
{
    // Cleared before any check, so every return, even for a missing root or wrong version, leaves
    // the list empty or holding only the lights read so far.
    settings.lights.clear();
    const TiXmlElement* root = document.FirstChildElement("lighting");
    if (!root)
        return false;
    int version = 0;
    if (root->QueryIntAttribute("version", &version) != TIXML_SUCCESS || version != 1)
        return false;

    // Cleared whenever the version matches, so a document without a skydome element turns the dome
    // off.
    settings.skyTexture.clear();
    if (const TiXmlElement* sky = root->FirstChildElement("skydome")) {
        if (const char* texture = sky->Attribute("texture"))
            settings.skyTexture = texture;
        int resolution = 0;
        if (sky->QueryIntAttribute("hres", &resolution) == TIXML_SUCCESS)
            settings.skyHorizontalResolution = clampResolution(resolution);
        if (sky->QueryIntAttribute("vres", &resolution) == TIXML_SUCCESS)
            settings.skyVerticalResolution = clampResolution(resolution);
        queryFloat(sky, "textureAmount", settings.skyTexturePercentage);
        queryFloat(sky, "sphereAmount", settings.skySpherePercentage);
        int bilinear = 1;
        sky->QueryIntAttribute("bilinear", &bilinear);
        settings.skyBilinear = bilinear != 0;
    }

    if (const TiXmlElement* fog = root->FirstChildElement("fog")) {
        // Start and end are reset when the fog element is present, so each is 0 or 100 unless the
        // file sets it; without the element every fog member keeps its earlier value.
        settings.fogEnabled = true;
        settings.fogStart = 0.f;
        settings.fogEnd = 100.f;
        // Missing colour components are 0; a missing alpha repeats blue.
        f32 r = 0.f, g = 0.f, b = 0.f;
        queryFloat(fog, "r", r);
        queryFloat(fog, "g", g);
        queryFloat(fog, "b", b);
        f32 a = b;
        queryFloat(fog, "a", a);
        // Example: r 1, g 0.5, b 0.2 and no a give alpha 51, red 255, green 127, blue 51.
        settings.fogColor =
            video::SColor(componentByte(a), componentByte(r), componentByte(g), componentByte(b));
        queryFloat(fog, "start", settings.fogStart);
        queryFloat(fog, "end", settings.fogEnd);
    }

    readColor(root->FirstChildElement("ambient"), settings.ambient);
    readColor(root->FirstChildElement("shadow"), settings.shadowColor);

    // At least one light is required; without one the read fails after sky, fog, ambient and
    // shadow are already stored.
    const TiXmlElement* first = root->FirstChildElement("light");
    if (!first)
        return false;
    // Every following element of any name is read as a light, so an element placed after the
    // lights, such as a fog element, makes the read fail.
    for (const TiXmlElement* e = first; e; e = e->NextSiblingElement()) {
        LightDesc desc;
        if (!parseLight(e, desc))
            return false;
        settings.lights.push_back(desc);
    }
    return true;
}

bool readLightingBytes(const ByteBuffer& bytes, LightingSettings& settings)
{
    ByteBuffer plain = unscrambleDataFile(bytes);
    // The document is the text up to the first zero byte.
    const auto end = std::find(plain.begin(), plain.end(), uint8_t(0));
    std::string text(plain.begin(), end);
    // The decoded bytes are zeroed once the text is copied out; the text is zeroed on every exit
    // below.
    std::fill(plain.begin(), plain.end(), uint8_t(0));

    if (nestedTooDeep(text)) {
        // TinyXML would recurse once per level and could run out of stack: unreadable.
        std::fill(text.begin(), text.end(), '\0');
        settings.lights.clear();
        return false;
    }
    // Parsed from the text in one pass. TinyXML's stream reader asserts (aborts the game) on some
    // damaged markup, such as a stray CDATA opener inside an element. Bytes are read one by one
    // (legacy encoding): in UTF-8 mode its name reader skips whole multi-byte sequences and can
    // step over the text's end; the zero bytes after the text bound any such step anyway.
    TiXmlDocument document;
    // An empty text leaves the document empty, so parseLightingDocument finds no root and fails
    // with the lights cleared.
    if (!text.empty()) {
        text.append(8, '\0');
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    }
    std::fill(text.begin(), text.end(), '\0');
    return parseLightingDocument(settings, document);
}

bool readLightingFile(std::FILE* file, LightingSettings& settings)
{
    if (!file)
        return false;
    ByteBuffer bytes;
    // The length comes from seeking to the end; a failed seek or tell leaves ok false and nothing
    // is read.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(length));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    // Closed on every path past the null check, so the caller must not close the file again; on
    // failure only the lights are cleared.
    std::fclose(file);
    if (!ok) {
        settings.lights.clear();
        return false;
    }
    const bool result = readLightingBytes(bytes, settings);
    std::fill(bytes.begin(), bytes.end(), uint8_t(0));
    return result;
}

void lightingToDocument(const LightingSettings& settings, TiXmlDocument& document)
{
    // Clearing first lets a document be reused; the declaration and the single lighting root are
    // then its only top-level nodes.
    document.Clear();
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = new TiXmlElement("lighting");
    document.LinkEndChild(root);
    root->SetAttribute("version", 1);

    // Written even without a texture; the reader then leaves skyTexture empty, so no dome is
    // added.
    TiXmlElement* sky = addChild(root, "skydome");
    if (!settings.skyTexture.empty())
        sky->SetAttribute("texture", settings.skyTexture.c_str());
    sky->SetAttribute("hres", static_cast<int>(settings.skyHorizontalResolution));
    sky->SetAttribute("vres", static_cast<int>(settings.skyVerticalResolution));
    setFloat(sky, "textureAmount", settings.skyTexturePercentage);
    setFloat(sky, "sphereAmount", settings.skySpherePercentage);
    sky->SetAttribute("bilinear", settings.skyBilinear ? 1 : 0);

    if (settings.fogEnabled) {
        TiXmlElement* fog = addChild(root, "fog");
        // Passed through byteComponent so that componentByte turns each value back into the stored
        // byte; a is always written, so the reader's alpha-from-blue rule never applies to these
        // files.
        setFloat(fog, "r", byteComponent(settings.fogColor.getRed()));
        setFloat(fog, "g", byteComponent(settings.fogColor.getGreen()));
        setFloat(fog, "b", byteComponent(settings.fogColor.getBlue()));
        setFloat(fog, "a", byteComponent(settings.fogColor.getAlpha()));
        setFloat(fog, "start", settings.fogStart);
        setFloat(fog, "end", settings.fogEnd);
    }
    writeColor(root, "ambient", settings.ambient);
    writeColor(root, "shadow", settings.shadowColor);

    for (const LightDesc& desc : settings.lights) {
        TiXmlElement* light = addChild(root, "light");
        light->SetAttribute("name", desc.name.c_str());
        // A type beyond the engine's range is written as Point, so every written light parses
        // again.
        const int type = desc.light.Type < video::ELT_COUNT ? desc.light.Type : 0;
        light->SetAttribute("type", kLightTypeNames[type]);
        setFloat(light, "radius", desc.light.Radius);
        light->SetAttribute("castShadows", desc.light.CastShadows ? 1 : 0);
        writeVector(light, "position", desc.position);
        writeVector(light, "target", desc.target);
        writeColor(light, "ambient", desc.light.AmbientColor);
        writeColor(light, "diffuse", desc.light.DiffuseColor);
        writeColor(light, "specular", desc.light.SpecularColor);
        TiXmlElement* att = addChild(light, "attenuation");
        setFloat(att, "constant", desc.light.Attenuation.X);
        setFloat(att, "linear", desc.light.Attenuation.Y);
        setFloat(att, "quadratic", desc.light.Attenuation.Z);
        TiXmlElement* cone = addChild(light, "cone");
        setFloat(cone, "outerAngle", desc.light.OuterCone);
        setFloat(cone, "innerAngle", desc.light.InnerCone);
        setFloat(cone, "falloff", desc.light.Falloff);
        if (desc.hasParentBody)
            addChild(light, "parent")->SetAttribute("ragdollBody", desc.parentBodyName.c_str());
    }
}

ByteBuffer encodeLightingFile(const LightingSettings& settings, bool scrambled)
{
    TiXmlDocument document;
    lightingToDocument(settings, document);
    TiXmlPrinter printer;
    document.Accept(&printer);
    const std::string text = printer.Str();
    ByteBuffer plain(text.begin(), text.end());
    return scrambled ? scrambleDataFile(plain) : plain;
}

bool writeLightingFile(const std::string& path, const LightingSettings& settings, bool scrambled)
{
    return writeWholeFile(path, encodeLightingFile(settings, scrambled));
}
