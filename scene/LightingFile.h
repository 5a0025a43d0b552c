#pragma once
// The scene's sky, fog, ambient light, shadow colour and light sources ("data/scene.dat"):
// XML with root "lighting" version 1, plain or scrambled (common/DataFile.h). The children
// "skydome", "fog", "ambient" and "shadow" are looked up by name; the lights are the first
// "light" element and every element after it, so lights come last. Numeric attributes that are
// absent or not numbers leave the member unchanged.
//
// readLightingFile/parseLightingDocument fill LightingSettings; applyLighting turns it into
// engine state (removes the scene file's lights and sky nodes, adds a sky dome, ambient light,
// shadow colour, fog and the lights, each optionally attached to a ragdoll part). The writer
// side (lightingToDocument, encodeLightingFile, writeLightingFile) produces what the reader
// reads back to the same settings.
#include <irrlicht.h>
#include <tinyxml.h>

#include "common/DataFile.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// One light source.
struct LightDesc {
    std::string name;
    // Type, colours, attenuation, radius (world units), cone (degrees), shadows. The engine's
    // defaults: point light, white diffuse and specular, black ambient, radius 100, casts shadows.
    irr::video::SLight light;
    irr::core::vector3df position{0, 0, 0}; // world units (relative to the part when attached)
    irr::core::vector3df target{0, 0, 0};   // the light's +Z axis points here
    bool hasParentBody = false;
    std::string parentBodyName; // ragdoll part name, matched ignoring case
};

// The scene node of a ragdoll part by name (matched ignoring case), or null.
using PartNodeLookup = std::function<irr::scene::ISceneNode*(const std::string& partName)>;

struct LightingSettings {
    std::string skyTexture;                // texture file name; empty: no sky dome
    irr::u32 skyHorizontalResolution = 10; // dome segments, 1 to 255
    irr::u32 skyVerticalResolution = 10;   // dome rings, 1 to 255
    irr::f32 skyTexturePercentage = 1.0f;  // part of the texture used (0 to 1)
    irr::f32 skySpherePercentage = 1.1f;   // part of a sphere covered (0 to 2)
    bool skyBilinear = true;
    bool fogEnabled = false;
    irr::video::SColor fogColor{0}; // ARGB
    irr::f32 fogStart = 0.f;        // linear fog, world units from the eye
    irr::f32 fogEnd = 100.f;
    irr::video::SColorf ambient{0, 0, 0, 0};
    irr::video::SColorf shadowColor{0, 0, 0, 0};
    std::vector<LightDesc> lights;
    // Finds the ragdoll parts lights attach to; may be empty. The parts belong to the physics
    // system, a library beside this one: game/ sets the hook when it loads the scene.
    PartNodeLookup partNode;
};

// Deepest element nesting a lighting file may have. Real files are three levels deep
// (lighting, light, position); TinyXML parses recursively, and tens of thousands of levels
// overflow the stack, so deeper documents are refused before parsing. 64 leaves room for any
// hand-written file while keeping the parser's recursion trivially small.
constexpr int kMaxLightingDepth = 64;

// Reads the whole open file (and closes it), unscrambles it when it starts with a zero byte,
// and parses it; the result is parseLightingDocument's.
bool readLightingFile(std::FILE* file, LightingSettings& settings);
// The same from a file image in memory (plain or scrambled). A document nested deeper than
// kMaxLightingDepth is unreadable: false with the lights emptied, nothing else read.
bool readLightingBytes(const ByteBuffer& bytes, LightingSettings& settings);
// True only when the whole document was understood. Lights are always replaced; on failure
// what was read before the fault stays (see the file format above).
bool parseLightingDocument(LightingSettings& settings, TiXmlDocument& document);

// The document that reads back as these settings (lights last).
void lightingToDocument(const LightingSettings& settings, TiXmlDocument& document);
// The file image of these settings, scrambled (leading zero byte) or plain text.
ByteBuffer encodeLightingFile(const LightingSettings& settings, bool scrambled);
bool writeLightingFile(const std::string& path, const LightingSettings& settings,
                       bool scrambled = true);

// A colour as bytes, each channel clamped to 0..1 first (NaN as 0), then scaled by 255 and
// rounded as the engine's SColorf::toSColor does.
irr::video::SColor colorToBytes(const irr::video::SColorf& color);

// Replaces the scene's lighting: removes every light, sky box and sky dome node, then adds the
// sky dome, ambient light, shadow colour, lights and fog of the settings.
void applyLighting(irr::video::IVideoDriver* driver, irr::scene::ISceneManager* smgr,
                   const LightingSettings& settings);

// Euler rotation in degrees that turns a node's +Z axis from position towards target (y up).
// Straight up or equal points: (-90, 0, 0); straight down: (90, 0, 0).
irr::core::vector3df rotationTowards(const irr::core::vector3df& position,
                                     const irr::core::vector3df& target);
