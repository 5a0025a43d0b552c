#include "scene/LightingFile.h"

#include "common/ImageCheck.h"

#include <algorithm>
#include <vector>

using namespace irr;

namespace {

// The dome is drawn first without depth writes, so its size only decides clipping: keep it
// inside the play camera's far plane (25) or it vanishes.
constexpr f32 kSkyDomeRadius = 10.f;

void removeNodesOfType(scene::ISceneManager* smgr, scene::ESCENE_NODE_TYPE type)
{
    while (scene::ISceneNode* node = smgr->getSceneNodeFromType(type, smgr->getRootSceneNode()))
        node->remove();
}

// The sky texture: one the driver already holds, else the file read through the engine's file
// system, checked, and decoded by the engine's PNG reader alone (never its other loaders).
video::ITexture* skyTexture(video::IVideoDriver* driver, io::IFileSystem* fs,
                            const std::string& name)
{
    if (video::ITexture* known = driver->findTexture(name.c_str()))
        return known;
    io::IReadFile* file = fs ? fs->createAndOpenFile(name.c_str()) : nullptr;
    if (!file)
        return nullptr;
    const long size = file->getSize();
    const bool sane = size > 0 && static_cast<unsigned long>(size) <= kMaxImageFileSize;
    std::vector<unsigned char> bytes(sane ? static_cast<size_t>(size) : 0);
    const bool read = sane && file->read(bytes.data(), u32(size)) == s32(size);
    file->drop();
    if (!read || checkImageBytes(bytes.data(), bytes.size()))
        return nullptr;

    video::IImageLoader* loader = nullptr;
    for (u32 i = 0; i < driver->getImageLoaderCount() && !loader; ++i) {
        video::IImageLoader* candidate = driver->getImageLoader(i);
        if (candidate && candidate->isALoadableFileExtension("image.png"))
            loader = candidate;
    }
    io::IReadFile* memory =
        loader ? fs->createMemoryReadFile(bytes.data(), s32(size), name.c_str(), false) : nullptr;
    video::IImage* image = memory ? loader->loadImage(memory) : nullptr;
    if (memory)
        memory->drop();
    if (!image)
        return nullptr;
    video::ITexture* texture = driver->addTexture(name.c_str(), image);
    image->drop();
    return texture;
}

} // namespace

core::vector3df rotationTowards(const core::vector3df& position, const core::vector3df& target)
{
    core::matrix4 lookAt;
    lookAt.buildCameraLookAtMatrixLH(position, target, core::vector3df(0, 1, 0));
    core::matrix4 inverse;
    if (lookAt.getInverse(inverse))
        return inverse.getRotationDegrees();
    // No look-at frame: the target is straight above or below, or equal to the position.
    return target.Y < position.Y ? core::vector3df(90, 0, 0) : core::vector3df(-90, 0, 0);
}

video::SColor colorToBytes(const video::SColorf& color)
{
    auto clamped = [](f32 c) { return c > 0.f ? std::min(c, 1.f) : 0.f; }; // NaN: 0
    return video::SColorf(clamped(color.r), clamped(color.g), clamped(color.b), clamped(color.a))
        .toSColor();
}

void applyLighting(video::IVideoDriver* driver, scene::ISceneManager* smgr,
                   const LightingSettings& settings)
{
    if (!smgr)
        return;
    // The scene file's own lights and skies make way for ours.
    removeNodesOfType(smgr, scene::ESNT_LIGHT);
    removeNodesOfType(smgr, scene::ESNT_SKY_BOX);
    removeNodesOfType(smgr, scene::ESNT_SKY_DOME);

    if (driver && !settings.skyTexture.empty()) {
        if (video::ITexture* texture =
                skyTexture(driver, smgr->getFileSystem(), settings.skyTexture)) {
            scene::ISceneNode* dome = smgr->addSkyDomeSceneNode(
                texture, settings.skyHorizontalResolution, settings.skyVerticalResolution,
                settings.skyTexturePercentage, settings.skySpherePercentage, kSkyDomeRadius,
                nullptr, -1);
            if (dome) {
                for (u32 layer = 0; layer < 4; ++layer)
                    dome->getMaterial(0).TextureLayer[layer].BilinearFilter = settings.skyBilinear;
            }
        }
    }

    smgr->setAmbientLight(settings.ambient);
    smgr->setShadowColor(colorToBytes(settings.shadowColor));

    for (const LightDesc& desc : settings.lights) {
        scene::ILightSceneNode* node = smgr->addLightSceneNode(
            nullptr, desc.position, desc.light.DiffuseColor, desc.light.Radius, -1);
        if (!node)
            continue;
        node->setName(desc.name.c_str());
        node->setLightData(desc.light);
        node->setRotation(rotationTowards(desc.position, desc.target));
        if (desc.hasParentBody) {
            // Position and rotation then count relative to the part.
            if (scene::ISceneNode* part =
                    settings.partNode ? settings.partNode(desc.parentBodyName) : nullptr)
                node->setParent(part);
        }
    }

    if (driver && settings.fogEnabled)
        driver->setFog(settings.fogColor, video::EFT_FOG_LINEAR, settings.fogStart, settings.fogEnd,
                       0.01f, false, false);
}
