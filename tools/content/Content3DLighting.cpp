// The sauna's lighting file: warm ambient light, soft shadows, fog that closes at the camera's
// far plane, a shadow-casting lamp over the room, the stove's glow and a dim fill light.
#include "tools/content/Content3DLighting.h"

#include "tools/content/Content3DScene.h"

using namespace irr;

namespace {
LightDesc pointLight(const char* name, core::vector3df position, video::SColorf diffuse, f32 radius,
                     bool shadows, core::vector3df attenuation)
{
    LightDesc d;
    d.name = name;
    d.light.Type = video::ELT_POINT;
    d.light.DiffuseColor = diffuse;
    d.light.SpecularColor =
        video::SColorf(diffuse.r * 0.5f, diffuse.g * 0.5f, diffuse.b * 0.5f, 1.0f);
    d.light.AmbientColor = video::SColorf(0, 0, 0, 1);
    d.light.Radius = radius;
    d.light.Attenuation = attenuation;
    d.light.CastShadows = shadows;
    d.position = position;
    d.target = position - core::vector3df(0, 1, 0);
    return d;
}
} // namespace

LightingSettings saunaLighting()
{
    const SceneLayout& layout = saunaLayout();
    LightingSettings s;
    s.fogEnabled = true;
    s.fogColor = video::SColor(255, 34, 24, 18);
    s.fogStart = 7.0f;
    s.fogEnd = 25.0f; // the play camera's far plane
    s.ambient = video::SColorf(0.34f, 0.27f, 0.21f, 1.0f);
    s.shadowColor = video::SColorf(0.0f, 0.0f, 0.0f, 0.5f);
    // The lamp sits under the ceiling above the camera's side of the room, level with the gap
    // between the spawn point and the stove; its radius (and twice that, where the engine still
    // builds shadow volumes) covers the whole room. Near the viewer the shadow volumes reach away
    // from the camera and cover little of the screen (each covered pixel costs stencil fill, the
    // largest single cost of a frame on a software rasteriser), while the figure's shadow still
    // falls visibly on the benches beside it.
    const core::vector3df lamp(f32(layout.spawn.x * 0.4 + layout.steam.x * 0.6), 2.3f,
                               f32(layout.cameraPos.z + 0.35));
    s.lights.push_back(pointLight("lamppu", lamp, video::SColorf(1.0f, 0.86f, 0.66f, 1.0f), 8.0f,
                                  true, core::vector3df(0.55f, 0.1f, 0.02f)));
    s.lights.push_back(pointLight(
        "hehku",
        core::vector3df(f32(layout.steam.x), f32(layout.steam.y) - 0.1f, f32(layout.steam.z)),
        video::SColorf(0.55f, 0.26f, 0.1f, 1.0f), 3.0f, false, core::vector3df(0.4f, 0.6f, 0.4f)));
    s.lights.push_back(pointLight(
        "tayte",
        core::vector3df(f32(layout.cameraPos.x), f32(layout.cameraPos.y) + 0.5f,
                        f32(layout.cameraPos.z) + 0.2f),
        video::SColorf(0.24f, 0.22f, 0.2f, 1.0f), 6.0f, false, core::vector3df(1, 0, 0)));
    return s;
}
