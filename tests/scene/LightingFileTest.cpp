// The lighting file: parsing rules, failure cases, plain and scrambled forms, the writer.
#include "scene/LightingFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace irr;

namespace {

// Feeds a string to readLightingBytes as raw bytes, in the plain unscrambled form.
bool parseText(const std::string& xml, LightingSettings& s)
{
    return readLightingBytes(ByteBuffer(xml.begin(), xml.end()), s);
}

// Wraps body in an XML declaration and a version 1 lighting root.
std::string doc(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<lighting version=\"1\">" + body + "</lighting>\n";
}

// The smallest light element that reads, added wherever a test needs readLightingBytes to return
// true.
const char* kPointLight = "<light name=\"lamp\" type=\"Point\"/>";

} // namespace

TEST(LightingFile, RootOnlyFailsAndKeepsTheDefaults)
{
    LightingSettings s;
    // A file needs at least one light to read as true; with none, every field here keeps its
    // default.
    EXPECT_FALSE(parseText(doc(""), s));
    EXPECT_FALSE(s.fogEnabled);
    EXPECT_EQ(s.ambient.r, 0.f);
    EXPECT_EQ(s.ambient.a, 0.f);
    EXPECT_TRUE(s.skyTexture.empty());
    EXPECT_TRUE(s.lights.empty());
}

TEST(LightingFile, WrongRootOrVersionFailsWithOnlyTheLightsEmptied)
{
    // Wrong root name, missing version, a version other than 1, a version that is not a number,
    // empty input and text that is not XML.
    const char* bad[] = {
        "<lights version=\"1\"><light type=\"Point\"/></lights>",
        "<lighting><light type=\"Point\"/></lighting>",
        "<lighting version=\"2\"><light type=\"Point\"/></lighting>",
        "<lighting version=\"one\"><light type=\"Point\"/></lighting>",
        "",
        "not xml at all",
    };
    for (const char* text : bad) {
        LightingSettings s;
        // Filled before the call so the checks show that failure empties the lights but leaves
        // other fields such as skyTexture alone.
        s.lights.resize(2);
        s.skyTexture = "kept.png";
        EXPECT_FALSE(parseText(text, s)) << text;
        EXPECT_TRUE(s.lights.empty()) << text;
        EXPECT_EQ(s.skyTexture, "kept.png") << text;
    }
}

TEST(LightingFile, SkydomeAttributesAndBilinearDefault)
{
    LightingSettings s;
    // A skydome element without bilinear sets it back to true, overriding this preset.
    s.skyBilinear = false;
    // No light: false, but the sky is read.
    EXPECT_FALSE(parseText(doc("<skydome texture=\"sky.png\" hres=\"16\" vres=\"8\" "
                               "textureAmount=\"0.5\" sphereAmount=\"1.5\"/>"),
                           s));
    EXPECT_EQ(s.skyTexture, "sky.png");
    EXPECT_EQ(s.skyHorizontalResolution, 16u);
    EXPECT_EQ(s.skyVerticalResolution, 8u);
    EXPECT_EQ(s.skyTexturePercentage, 0.5f);
    EXPECT_EQ(s.skySpherePercentage, 1.5f);
    EXPECT_TRUE(s.skyBilinear);

    struct Case {
        const char* attrs;
        bool bilinear;
        u32 hres, vres;
    } cases[] = {
        {"bilinear=\"0\"", false, 10, 10},
        {"bilinear=\"7\"", true, 10, 10},
        {"bilinear=\"no\"", true, 10, 10}, // not a number: stays at its preset 1
        {"hres=\"100000\" vres=\"-3\"", true, 255, 1},
        {"hres=\"0\" vres=\"x\"", true, 1, 10},
    };
    // Absent hres and vres give 10. Given values are held to 1..255, so 100000 gives 255, and -3
    // and 0 give 1; a value that is not a number leaves the 10. Any nonzero number turns bilinear
    // on.
    for (const Case& c : cases) {
        LightingSettings t;
        // kPointLight makes the document valid; the return value is not checked because only the
        // sky fields matter.
        parseText(doc(std::string("<skydome ") + c.attrs + "/>" + kPointLight), t);
        EXPECT_EQ(t.skyBilinear, c.bilinear) << c.attrs;
        EXPECT_EQ(t.skyHorizontalResolution, c.hres) << c.attrs;
        EXPECT_EQ(t.skyVerticalResolution, c.vres) << c.attrs;
        // Without a texture attribute the texture name stays empty.
        EXPECT_TRUE(t.skyTexture.empty());
    }
}

TEST(LightingFile, FogComponentsStartAndEnd)
{
    struct Case {
        const char* fog;
        video::SColor color;
        f32 start, end;
    } cases[] = {
        {"<fog r=\"1\" g=\"0.5\" b=\"0.2\" a=\"1\"/>", video::SColor(255, 255, 127, 51), 0, 100},
        {"<fog r=\"0.5\" start=\"2\" end=\"30\"/>", video::SColor(0, 127, 0, 0), 2, 30},
        {"<fog b=\"0.6\"/>", video::SColor(153, 0, 0, 153), 0, 100}, // alpha repeats blue
        {"<fog/>", video::SColor(0, 0, 0, 0), 0, 100},
        {"<fog r=\"1.5\" g=\"-0.004\" b=\"1e30\" a=\"nan\"/>", video::SColor(0, 126, 255, 0), 0,
         100}, // bytes wrap; unrepresentable values give 0
    };
    // Channels are multiplied by 255 and cut to a byte, not rounded, so 0.5 gives 127 and 0.2
    // gives 51. Missing r, g and b give 0, and a missing a takes the blue value. Start and end
    // default to 0 and 100. Out-of-range values wrap: 1.5 gives 382, which wraps to 126.
    for (const Case& c : cases) {
        LightingSettings s;
        EXPECT_TRUE(parseText(doc(std::string(c.fog) + kPointLight), s)) << c.fog;
        // Any fog element turns fog on, even an empty one.
        EXPECT_TRUE(s.fogEnabled);
        EXPECT_EQ(s.fogColor, c.color) << c.fog << " got " << std::hex << s.fogColor.color;
        EXPECT_EQ(s.fogStart, c.start);
        EXPECT_EQ(s.fogEnd, c.end);
    }
}

TEST(LightingFile, AmbientAndShadowReplaceOnlyWhatTheyGive)
{
    LightingSettings s;
    // Preset so the test can see which channels the file replaces: only r and a are given, so g
    // and b stay at 0.2 and 0.3.
    s.ambient = video::SColorf(0.1f, 0.2f, 0.3f, 0.4f);
    // No light: false, but the colours are read before the lights are looked for.
    EXPECT_FALSE(parseText(
        doc("<ambient r=\"0.5\" a=\"1\"/><shadow r=\"0\" g=\"0\" b=\"0\" a=\"0.6\"/>"), s));
    EXPECT_EQ(s.ambient.r, 0.5f);
    EXPECT_EQ(s.ambient.g, 0.2f);
    EXPECT_EQ(s.ambient.b, 0.3f);
    EXPECT_EQ(s.ambient.a, 1.f);
    EXPECT_EQ(s.shadowColor.a, 0.6f);
}

TEST(LightingFile, LightElementsAndTheirDefaults)
{
    LightingSettings s;
    // Three lights: one using every child element, one with only a type, and one whose parent
    // element has no ragdollBody. Type names match in any letter case.
    ASSERT_TRUE(
        parseText(doc("<fog/>"
                      "<light name=\"sun\" type=\"DIRECTIONAL\" radius=\"50\" castShadows=\"1\">"
                      "  <position x=\"1\" y=\"2\" z=\"3\"/><target x=\"0\" y=\"-1\" z=\"0\"/>"
                      "  <diffuse r=\"0.5\" g=\"0.25\"/><specular r=\"0.1\" a=\"0.2\"/>"
                      "  <ambient r=\"0.3\" g=\"0.3\" b=\"0.3\" a=\"0.3\"/>"
                      "  <attenuation constant=\"0.5\" linear=\"0.1\" quadratic=\"0.01\"/>"
                      "  <cone outerAngle=\"30\" falloff=\"4\"/>"
                      "  <parent ragdollBody=\"head\"/>"
                      "</light>"
                      "<light type=\"spot\"/>"
                      "<light type=\"point\"><parent/></light>"),
                  s));
    ASSERT_EQ(s.lights.size(), 3u);
    const LightDesc& sun = s.lights[0];
    EXPECT_EQ(sun.name, "sun");
    EXPECT_EQ(sun.light.Type, video::ELT_DIRECTIONAL);
    EXPECT_EQ(sun.light.Radius, 50.f);
    EXPECT_TRUE(sun.light.CastShadows);
    EXPECT_EQ(sun.position, core::vector3df(1, 2, 3));
    EXPECT_EQ(sun.target, core::vector3df(0, -1, 0));
    EXPECT_EQ(sun.light.DiffuseColor.r, 0.5f);
    EXPECT_EQ(sun.light.DiffuseColor.g, 0.25f);
    // Diffuse blue is not given and reads as 1.
    EXPECT_EQ(sun.light.DiffuseColor.b, 1.f);
    EXPECT_EQ(sun.light.SpecularColor.r, 0.1f);
    EXPECT_EQ(sun.light.SpecularColor.a, 1.f); // always opaque
    EXPECT_EQ(sun.light.AmbientColor.a, 0.3f);
    EXPECT_EQ(sun.light.Attenuation, core::vector3df(0.5f, 0.1f, 0.01f));
    EXPECT_EQ(sun.light.OuterCone, 30.f);
    // The cone element gives no inner angle, so the inner cone is 0.
    EXPECT_EQ(sun.light.InnerCone, 0.f);
    EXPECT_EQ(sun.light.Falloff, 4.f);
    EXPECT_TRUE(sun.hasParentBody);
    EXPECT_EQ(sun.parentBodyName, "head");

    const LightDesc& spot = s.lights[1];
    EXPECT_EQ(spot.light.Type, video::ELT_SPOT);
    EXPECT_TRUE(spot.name.empty());
    EXPECT_FALSE(spot.light.CastShadows); // absent castShadows: no shadows
    // Defaults for a light with only a type: position (0, 1, 0), target at the origin, radius 100,
    // outer cone 45, falloff 2 and attenuation (1, 0, 0).
    EXPECT_EQ(spot.position, core::vector3df(0, 1, 0));
    EXPECT_EQ(spot.target, core::vector3df(0, 0, 0));
    EXPECT_EQ(spot.light.Radius, 100.f);
    EXPECT_EQ(spot.light.OuterCone, 45.f);
    EXPECT_EQ(spot.light.Falloff, 2.f);
    EXPECT_EQ(spot.light.Attenuation, core::vector3df(1, 0, 0));
    EXPECT_EQ(s.lights[2].light.Type, video::ELT_POINT);
    EXPECT_FALSE(s.lights[2].hasParentBody); // parent without ragdollBody
}

TEST(LightingFile, BadLightsStopTheListButKeepWhatCameBefore)
{
    struct Case {
        const char* body;
        size_t lights;
    } cases[] = {
        {"<light type=\"Point\"/><light type=\"Sun\"/><light type=\"Spot\"/>", 1},
        {"<light type=\"Point\"/><light name=\"untyped\"/>", 1},
        {"<light type=\"Point\"/><fog/>", 1}, // a non-light element after the lights
        {"<light type=\"Pointy\"/>", 0},
    };
    // Reading stops at the first element that is not a readable light. That can be an unknown type
    // such as Sun or Pointy, a light with no type, or any other element after the lights. Lights
    // read before it are kept but the result is false, so the Spot after Sun is never read.
    for (const Case& c : cases) {
        LightingSettings s;
        EXPECT_FALSE(parseText(doc(c.body), s)) << c.body;
        EXPECT_EQ(s.lights.size(), c.lights) << c.body;
    }
    // No light at all: false, yet fog and ambient are read.
    LightingSettings s;
    // Fog and ambient are read before the missing light makes the result false.
    EXPECT_FALSE(parseText(doc("<fog r=\"1\"/><ambient r=\"0.5\"/>"), s));
    EXPECT_TRUE(s.fogEnabled);
    EXPECT_EQ(s.ambient.r, 0.5f);
    // Elements before the first light are looked up by name, in any order.
    EXPECT_TRUE(parseText(doc("<shadow a=\"1\"/><light type=\"Point\"/>"), s));
}

TEST(LightingFile, ScrambledAndPlainFormsReadAlike)
{
    // Text after the closing root tag does not stop the read from succeeding.
    const std::string text =
        doc(std::string("<skydome texture=\"sky.png\"/><fog g=\"1\"/>") +
            "<light name=\"a\" type=\"Spot\"><position y=\"5\"/></light>" + kPointLight) +
        "trailing junk after the root";
    const ByteBuffer plain(text.begin(), text.end());
    // The scrambled form begins with a zero byte, which the plain XML text never has.
    const ByteBuffer scrambled = scrambleDataFile(plain);
    ASSERT_EQ(scrambled[0], 0);

    LightingSettings a, b;
    EXPECT_TRUE(readLightingBytes(plain, a));
    EXPECT_TRUE(readLightingBytes(scrambled, b));
    // Encoding both results in plain form compares every field at once.
    EXPECT_EQ(encodeLightingFile(a, false), encodeLightingFile(b, false));
    EXPECT_EQ(b.skyTexture, "sky.png");
    ASSERT_EQ(b.lights.size(), 2u);
    EXPECT_EQ(b.lights[0].position, core::vector3df(0, 5, 0));

    // And through an open file, as the game reads "data/scene.dat".
    for (const ByteBuffer* bytes : {&plain, &scrambled}) {
        // After fwrite the file position is at the end, yet readLightingFile must still read the
        // whole content.
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes->data(), 1, bytes->size(), file);
        LightingSettings c;
        EXPECT_TRUE(readLightingFile(file, c)); // closes the file
        EXPECT_EQ(encodeLightingFile(c, false), encodeLightingFile(a, false));
    }

    // Text after a zero byte is not part of the document.
    ByteBuffer cut(plain.begin(), plain.begin() + text.find("<fog"));
    cut.push_back(0);
    cut.insert(cut.end(), plain.begin() + text.find("<fog"), plain.end());
    LightingSettings d;
    EXPECT_FALSE(readLightingBytes(cut, d));
    EXPECT_FALSE(d.fogEnabled);

    // An empty file is not a readable document.
    std::FILE* empty = std::tmpfile();
    LightingSettings e;
    EXPECT_FALSE(readLightingFile(empty, e));
}

TEST(LightingFile, WriterOutputReadsBackAsTheSameSettings)
{
    LightingSettings s;
    // Characters that XML must escape check that the writer quotes the name so it reads back
    // unchanged.
    s.skyTexture = "sky<&>.png";
    s.skyHorizontalResolution = 24;
    s.skyVerticalResolution = 12;
    s.skyTexturePercentage = 0.7f;
    s.skySpherePercentage = 1.9f;
    s.skyBilinear = false;
    s.fogEnabled = true;
    s.fogColor = video::SColor(200, 1, 128, 255);
    s.fogStart = 1.25f;
    s.fogEnd = 22.5f;
    s.ambient = video::SColorf(0.1f, 0.2f, 0.3f, 0.4f);
    s.shadowColor = video::SColorf(0, 0, 0, 0.55f);
    LightDesc light;
    light.name = "stove glow";
    light.light.Type = video::ELT_SPOT;
    light.light.Radius = 7.5f;
    light.light.CastShadows = false;
    light.light.DiffuseColor = video::SColorf(1, 0.3f, 0.1f, 1);
    light.light.Attenuation = core::vector3df(0, 0.2f, 0.03f);
    light.light.OuterCone = 60;
    light.light.InnerCone = 10;
    light.position = core::vector3df(1.1f, 2.2f, -3.3f);
    light.target = core::vector3df(0, 0.1f, 0);
    light.hasParentBody = true;
    light.parentBodyName = "Thorax";
    // The second light is a default LightDesc; the read-back checks show that its CastShadows is
    // true by default.
    s.lights = {light, LightDesc()};
    s.lights[1].light.Type = video::ELT_DIRECTIONAL;

    for (bool scrambled : {false, true}) {
        const ByteBuffer bytes = encodeLightingFile(s, scrambled);
        // A leading zero byte marks exactly the scrambled form.
        EXPECT_EQ(bytes[0] == 0, scrambled);
        LightingSettings r;
        ASSERT_TRUE(readLightingBytes(bytes, r));
        EXPECT_EQ(r.skyTexture, s.skyTexture);
        EXPECT_EQ(r.skyHorizontalResolution, 24u);
        EXPECT_EQ(r.skyVerticalResolution, 12u);
        EXPECT_EQ(r.skyTexturePercentage, 0.7f);
        EXPECT_EQ(r.skySpherePercentage, 1.9f);
        EXPECT_FALSE(r.skyBilinear);
        EXPECT_TRUE(r.fogEnabled);
        EXPECT_EQ(r.fogColor, s.fogColor);
        EXPECT_EQ(r.fogStart, 1.25f);
        EXPECT_EQ(r.fogEnd, 22.5f);
        EXPECT_EQ(r.ambient.b, 0.3f);
        EXPECT_EQ(r.shadowColor.a, 0.55f);
        ASSERT_EQ(r.lights.size(), 2u);
        const LightDesc& l = r.lights[0];
        EXPECT_EQ(l.name, "stove glow");
        EXPECT_EQ(l.light.Type, video::ELT_SPOT);
        EXPECT_EQ(l.light.Radius, 7.5f);
        EXPECT_FALSE(l.light.CastShadows);
        EXPECT_EQ(l.light.DiffuseColor.g, 0.3f);
        EXPECT_EQ(l.light.Attenuation, light.light.Attenuation);
        EXPECT_EQ(l.light.OuterCone, 60.f);
        EXPECT_EQ(l.light.InnerCone, 10.f);
        EXPECT_EQ(l.position, light.position);
        EXPECT_EQ(l.target, light.target);
        EXPECT_TRUE(l.hasParentBody);
        EXPECT_EQ(l.parentBodyName, "Thorax");
        EXPECT_EQ(r.lights[1].light.Type, video::ELT_DIRECTIONAL);
        EXPECT_TRUE(r.lights[1].light.CastShadows);
    }

    // Every fog byte survives the 0..1 form.
    for (u32 byte = 0; byte < 256; ++byte) {
        LightingSettings f;
        f.fogEnabled = true;
        f.fogColor = video::SColor(byte, byte, 255 - byte, byte);
        f.lights.resize(1);
        LightingSettings r;
        ASSERT_TRUE(readLightingBytes(encodeLightingFile(f, true), r));
        ASSERT_EQ(r.fogColor, f.fogColor) << byte;
    }

    // A round trip through a real file written by writeLightingFile.
    const std::string path = ::testing::TempDir() + "scene.dat";
    ASSERT_TRUE(writeLightingFile(path, s));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    LightingSettings r;
    // readLightingFile closes the file, so the test does not.
    EXPECT_TRUE(readLightingFile(file, r));
    EXPECT_EQ(r.lights.size(), 2u);
    std::remove(path.c_str());
}

TEST(LightingFile, DocumentsNestedTooDeepAreUnreadable)
{
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // A light holding depth - 2 levels of unknown children: lighting and light make the rest.
    auto nested = [&](const std::string& open, const std::string& close, int depth) {
        return doc("<shadow a=\"0.5\"/><light type=\"Point\">" + repeat(open, depth - 2) +
                   repeat(close, depth - 2) + "</light>");
    };
    const struct {
        const char* what;
        std::string text;
        bool readable;
    } cases[] = {
        {"at the limit", nested("<x>", "</x>", kMaxLightingDepth), true},
        {"one past the limit", nested("<x>", "</x>", kMaxLightingDepth + 1), false},
        {"50,000 levels", nested("<x>", "</x>", 50000), false},
        {"50,000 levels never closed", doc(kPointLight + repeat("<x>", 50000)), false},
        // TinyXML's stream reader ends a tag at a '>' inside a quoted value (each element below
        // stays open there); its parser then honours the quotes ('/>' below does not close).
        {"quoted '>'", nested("<x v='>'/>", "", 50000), false},
        {"quoted '/>'", nested("<x v=\"/>\">", "</x>", 5000), false},
        {"comments and declarations do not nest",
         nested("<!-- <x> --><?pi <x>?><![CDATA[<x>]]><x/>", "", 1000), true},
    };
    // kMaxLightingDepth counts the lighting root and the light, so depth - 2 unknown levels reach
    // exactly the limit. One level more, 50,000 levels, or 50,000 opened and never closed are all
    // refused. Comments, processing instructions and CDATA do not count as levels, so 1000 of them
    // stay readable.
    for (const auto& c : cases) {
        for (bool scrambled : {false, true}) {
            LightingSettings s;
            // One light preset: a readable case reads one light back, and a refused case empties
            // the list.
            s.lights.resize(1);
            const ByteBuffer plain(c.text.begin(), c.text.end());
            // The depth check holds for both the plain and the scrambled form.
            EXPECT_EQ(readLightingBytes(scrambled ? scrambleDataFile(plain) : plain, s), c.readable)
                << c.what;
            EXPECT_EQ(s.lights.size(), c.readable ? 1u : 0u) << c.what;
            EXPECT_EQ(s.shadowColor.a, c.readable ? 0.5f : 0.f) << c.what; // refused before parsing
        }
    }
}

// Found by fuzzing: a stray CDATA opener inside an element made TinyXML's stream reader assert
// (abort). The file is read as damaged or not, but the process goes on.
TEST(LightingFile, MarkupThatTrippedTheXmlReadersAssertionIsSurvived)
{
    // The input is a saved fuzzing case kept in the source tree.
    std::FILE* file = std::fopen(
        TUMBLOR_SOURCE_DIR "/tests/fuzz/regressions/fuzz_lighting_reader/cdata-inside-element",
        "rb");
    ASSERT_NE(file, nullptr);
    LightingSettings settings;
    // The result is not checked: the test passes as long as the process goes on.
    readLightingFile(file, settings); // closes the file
    SUCCEED() << "read without aborting";
}

// Found by fuzzing: an attribute name cut by the end of the text in the middle of a multi-byte
// character made TinyXML's UTF-8 name reader step past the end of the text (an out-of-bounds
// read; the fuzz build's address checks catch it, this build only shows that it goes on).
TEST(LightingFile, NameCutInsideAMultiByteCharacterIsSurvived)
{
    std::FILE* file = std::fopen(
        TUMBLOR_SOURCE_DIR "/tests/fuzz/regressions/fuzz_lighting_reader/utf8-name-at-end", "rb");
    ASSERT_NE(file, nullptr);
    LightingSettings settings;
    // This input must also be reported as unreadable.
    EXPECT_FALSE(readLightingFile(file, settings)); // closes the file
}
