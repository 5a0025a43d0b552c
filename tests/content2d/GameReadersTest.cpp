// The game's own readers take the generated content: both bitmap fonts cut into 95 glyphs, all
// interface images load from the mounted "ui.zip" (null device), the audio layer decodes
// every sound and plays the music.
#include "support/ContentFixture.h"

#include "audio/ModuleMusic.h"
#include "audio/SampleDecoder.h"
#include "support/NullDeviceTest.h"
#include "tools/content/ContentAudioSounds.h"

#include "ui/Font.h"
#include "ui/SpriteRenderer.h"
#include "ui/UiImageSet.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>

using namespace irr;

namespace {
// The fixture provides device, which these tests use for its file system and to build a
// SpriteRenderer.
class GameReaders : public NullDeviceTest {};
} // namespace

TEST_F(GameReaders, BothFontsLoadWith95GlyphsAndANarrowSpace)
{
    const struct {
        const char* file;
        u32 cell;
    } fonts[] = {{"font.png", 32}, {"fontbignum.png", 96}};
    SpriteRenderer renderer(device);
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.file);
        const std::string path = generatedContentDir() + "/" + f.file;
        BitmapFont font(&renderer, path.c_str());
        ASSERT_TRUE(font.load());
        EXPECT_EQ(font.getGlyphCount(), 95u);
        EXPECT_EQ(font.getHeight(), f.cell);
        ASSERT_NE(font.glyphFor(' '), nullptr);
        // The space cell is empty, so its width comes from the cell size: 32 / 3 is 10 and 96 / 3
        // is 32.
        EXPECT_EQ(font.glyphFor(' ')->getWidth(), f.cell / 3); // the empty-cell width
        for (int c = 33; c <= 126; ++c) {
            const Sprite* g = font.glyphFor(static_cast<unsigned char>(c));
            ASSERT_NE(g, nullptr) << char(c);
            EXPECT_GT(g->getWidth(), 0u) << char(c);
            // At most cell - 2, which fits with the clear first and last columns the image test
            // requires.
            EXPECT_LE(g->getWidth(), f.cell - 2) << char(c);
            EXPECT_EQ(g->getHeight(), f.cell) << char(c);
        }
        // Digits: the score font's glyphs are wide enough to read, and all of a similar width.
        const u32 w0 = font.glyphFor('0')->getWidth();
        // Each digit's width must be within cell / 6 of the width of '0': about 5.3 pixels for the
        // 32-pixel font and 16 for the 96-pixel one.
        for (char d = '1'; d <= '9'; ++d)
            EXPECT_NEAR(
                static_cast<double>(font.glyphFor(static_cast<unsigned char>(d))->getWidth()), w0,
                f.cell / 6.0)
                << d;
    }
}

TEST_F(GameReaders, AllFifteenInterfaceImagesLoadFromTheArchive)
{
    const std::string zip = generatedContentDir() + "/ui.zip";
    // Mounting the archive in the device's file system lets loadUiImages open the images by bare
    // file name. Both flags ignore case and paths.
    ASSERT_TRUE(device->getFileSystem()->addFileArchive(zip.c_str(), true, true, io::EFAT_ZIP));
    SpriteRenderer renderer(device);
    UiImageSet set;
    ASSERT_TRUE(loadUiImages(&renderer, set));
    ASSERT_EQ(set.sprites.size(), static_cast<size_t>(UI_IMAGE_COUNT));
    const std::vector<ZipEntry> entries = readZipEntries(zip);
    ASSERT_EQ(entries.size(), static_cast<size_t>(UI_IMAGE_COUNT));
    // Each sprite's size is compared with the PNG at the same index, so kUiImageFiles must list
    // the images in archive order.
    for (unsigned i = 0; i < UI_IMAGE_COUNT; ++i) {
        ASSERT_NE(set.at(i), nullptr) << kUiImageFiles[i];
        const RgbaImage png = decodePng(entries[i].data);
        EXPECT_EQ(set.at(i)->getWidth(), static_cast<u32>(png.width)) << kUiImageFiles[i];
        EXPECT_EQ(set.at(i)->getHeight(), static_cast<u32>(png.height)) << kUiImageFiles[i];
    }
    set.clear();
}

TEST(GameAudioReaders, EverySoundDecodesShorterThanOneAndAHalfSeconds)
{
    std::vector<std::string> names = {"select.ogg"};
    for (int i = 1; i <= kHitSounds; ++i)
        names.push_back("hit" + std::to_string(i) + ".ogg");
    for (int i = 1; i <= kHurtSounds; ++i)
        names.push_back("hurt" + std::to_string(i) + ".ogg");
    for (const std::string& name : names) {
        audio::SampleData data;
        const std::string path = generatedContentDir() + "/" + name;
        // At 44100 Hz, the frame count must lie between 4410 (0.1 s) and 66150 (1.5 s).
        ASSERT_EQ(audio::decodeOggFile(path.c_str(), 44100, data), audio::AUDIO_OK) << name;
        EXPECT_GT(data.frameCount(), 4410u) << name;
        EXPECT_LT(data.frameCount(), 44100u * 3 / 2) << name;
    }
}

TEST(GameAudioReaders, MusicLoadsAndRendersAudibly)
{
    std::unique_ptr<audio::ModuleMusic> music;
    const std::string path = generatedContentDir() + "/music.mo3";
    ASSERT_EQ(audio::ModuleMusic::load(path.c_str(), 44100, music), audio::AUDIO_OK);
    EXPECT_GE(music->durationSeconds(), 45.0);
    // Ten seconds of interleaved stereo needs 2 * 441000 floats. render must fill all 441000
    // frames.
    std::vector<float> frames(2 * 44100 * 10);
    ASSERT_EQ(music->render(frames.data(), 44100 * 10), 44100u * 10);
    double sum = 0.0;
    for (float f : frames)
        sum += static_cast<double>(f) * f;
    // An RMS above 0.01 over both channels is about -40 dBFS.
    EXPECT_GT(std::sqrt(sum / frames.size()), 0.01);
}
