// Image files on their way to the engine's loaders: damaged or foreign bytes, from disk and from
// a zip archive, are refused without a crash and take the failure path of the image they stand
// for; sane PNG files still load.
#include "support/UiTestSupport.h"

#include "common/ImageCheck.h"
#include "support/NullDeviceTest.h"
#include "ui/Font.h"
#include "ui/UiImageSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace irr;
using namespace uitest;

namespace {

using Bytes = std::vector<unsigned char>;

// Standard reflected CRC-32 with polynomial 0xEDB88320, the checksum zip headers carry: the
// register starts at all ones and the result is inverted, so empty data gives 0.
uint32_t crc32(const Bytes& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        // Per bit, 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the low `bytes` bytes of value, least significant first, since zip fields are
// little-endian; putLE(out, 0x04034b50u, 4) appends 50 4b 03 04.
void putLE(Bytes& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// One archive entry: its path inside the archive and its contents, written uncompressed.
struct ZipFile {
    std::string name;
    Bytes data;
};

// A zip archive of stored (uncompressed) entries.
Bytes storedZip(const std::vector<ZipFile>& files)
{
    // zip receives each local header followed by its data, while the matching central directory
    // entries collect in directory and are appended after the last entry.
    Bytes zip, directory;
    for (const ZipFile& f : files) {
        // offset is where this entry's local header starts; the central directory entry must point
        // back to it.
        const uint32_t offset = uint32_t(zip.size()), crc = crc32(f.data);
        const uint32_t size = uint32_t(f.data.size()), nameLength = uint32_t(f.name.size());
        // Local file header signature.
        putLE(zip, 0x04034b50u, 4);
        // Version needed 10, flags 0, method 0 (stored), then modification time and date as one
        // zero field.
        putLE(zip, 10, 2), putLE(zip, 0, 2), putLE(zip, 0, 2), putLE(zip, 0, 4);
        // Compressed and uncompressed sizes are equal because nothing is compressed.
        putLE(zip, crc, 4), putLE(zip, size, 4), putLE(zip, size, 4);
        // Name length, then an empty extra field.
        putLE(zip, nameLength, 2), putLE(zip, 0, 2);
        zip.insert(zip.end(), f.name.begin(), f.name.end());
        zip.insert(zip.end(), f.data.begin(), f.data.end());
        // Central directory entry signature.
        putLE(directory, 0x02014b50u, 4);
        // Version made by 10, version needed 10, flags 0.
        putLE(directory, 10, 2), putLE(directory, 10, 2), putLE(directory, 0, 2);
        // Method 0 (stored) and a zero time and date.
        putLE(directory, 0, 2), putLE(directory, 0, 4);
        putLE(directory, crc, 4), putLE(directory, size, 4), putLE(directory, size, 4);
        // Name, extra and comment lengths; only the name is written.
        putLE(directory, nameLength, 2), putLE(directory, 0, 2), putLE(directory, 0, 2);
        // Disk number 0, internal attributes 0, external attributes 0.
        putLE(directory, 0, 2), putLE(directory, 0, 2), putLE(directory, 0, 4);
        putLE(directory, offset, 4);
        directory.insert(directory.end(), f.name.begin(), f.name.end());
    }
    // The central directory starts right after the last entry's data; with one entry "a" of 2
    // bytes that is 30 + 1 + 2 = 33.
    const uint32_t directoryOffset = uint32_t(zip.size());
    zip.insert(zip.end(), directory.begin(), directory.end());
    // End of central directory record.
    putLE(zip, 0x06054b50u, 4);
    // This disk and the directory's disk are both 0.
    putLE(zip, 0, 2), putLE(zip, 0, 2);
    // Entry counts on this disk and in total; the field is 16 bits, so a count above 65535 would
    // be cut.
    putLE(zip, uint32_t(files.size()), 2), putLE(zip, uint32_t(files.size()), 2);
    // Directory size (46 bytes plus the name per entry), its offset, and an empty archive comment.
    putLE(zip, uint32_t(directory.size()), 4), putLE(zip, directoryOffset, 4), putLE(zip, 0, 2);
    return zip;
}

// Tests run on the base fixture's null device; the renderer is built after the base setup and
// deleted before the base teardown releases the device.
class ImageFileTest : public NullDeviceTest {
protected:
    void SetUp() override
    {
        // If the base setup failed, this returns before the renderer is made, leaving it null.
        ASSERT_NO_FATAL_FAILURE(NullDeviceTest::SetUp());
        renderer = new SpriteRenderer(device);
    }
    void TearDown() override
    {
        // In the last test the renderer is already deleted and set to null, so this delete does
        // nothing.
        delete renderer;
        NullDeviceTest::TearDown();
    }

    // The file as the engine writes it ("png" or "bmp") for a w x h image.
    Bytes encoded(u32 w, u32 h, const char* extension)
    {
        // The fill colour is the one later tests read back from decoded pixels.
        IImage* image = makeImage(driver, w, h, video::SColor(255, 200, 100, 50));
        // The memory write file writes into this 1 MiB buffer; the bytes actually written are cut
        // out afterwards.
        std::vector<char> buffer(1 << 20);
        io::IWriteFile* file = device->getFileSystem()->createMemoryWriteFile(
            buffer.data(), s32(buffer.size()), (std::string("image.") + extension).c_str());
        // EXPECT rather than ASSERT lets the helper still return whatever was written.
        EXPECT_TRUE(driver->writeImageToFile(image, file));
        // After writing, the position equals the number of bytes written.
        const long written = file->getPos();
        file->drop();
        image->drop();
        return Bytes(buffer.begin(), buffer.begin() + written);
    }
    std::string writeFile(const std::string& name, const Bytes& bytes)
    {
        // Names share a "ui_image_" prefix in the build directory; writing the same name again
        // overwrites the file.
        const std::string path = std::string(TUMBLOR_BINARY_DIR) + "/ui_image_" + name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Damaged images, each under a ".png" name.
    std::vector<std::pair<std::string, Bytes>> damagedImages()
    {
        // A real BMP whose info header width and height are replaced; the BMP file header is 14
        // bytes, so width sits at 18 and height at 22.
        Bytes bmp = encoded(4, 4, "bmp");
        const uint32_t huge = 0x7FFFFFF0u; // width and height of the BMP info header
        std::memcpy(&bmp[18], &huge, 4);
        std::memcpy(&bmp[22], &huge, 4);
        // 33 bytes is the 8-byte PNG signature plus the IHDR chunk (4 length, 4 type, 13 data, 4
        // CRC).
        Bytes headerOnly = encoded(4, 4, "png");
        headerOnly.resize(33); // signature and IHDR, no image data
        Bytes tooLarge = encoded(4, 4, "png");
        // The big-endian IHDR width starts at byte 16, so setting its top byte turns width 4 into
        // 0x01000004.
        tooLarge[16] = 0x01; // width 16 M
        // Every name ends in ".png", so each is handled as a PNG whatever its bytes are.
        return {{"empty.png", {}},
                {"one_byte.png", {0x89}},
                {"25_bytes.png", Bytes(25, 0xFF)},
                {"bmp_with_huge_size.png", bmp},
                {"header_only.png", headerOnly},
                {"too_large.png", tooLarge}};
    }

    // Owned by the fixture and deleted in TearDown unless a test has already deleted it and set it
    // to null.
    SpriteRenderer* renderer = nullptr;
};

TEST_F(ImageFileTest, DamagedFilesAreRefusedAndSaneOnesLoad)
{
    // Every damaged file goes through three readers (image creation, sprite loading, font
    // loading), and each must refuse it; the streamed name marks which case failed.
    for (const auto& damaged : damagedImages()) {
        const std::string path = writeFile(damaged.first, damaged.second);
        EXPECT_EQ(renderer->createImageFromFile(path.c_str()), nullptr) << damaged.first;
        EXPECT_EQ(renderer->loadSprite(path.c_str(), SF_DEFAULT), nullptr) << damaged.first;
        // The font is built from the path and reads the file only in load().
        BitmapFont font(renderer, path.c_str());
        EXPECT_FALSE(font.load()) << damaged.first;
    }
    // A missing file gives null too rather than failing otherwise.
    EXPECT_EQ(renderer->createImageFromFile("no_such_image.png"), nullptr);

    const Bytes png = encoded(24, 10, "png");
    // The engine's own 24 x 10 PNG passes the byte check, which returns null when it finds no
    // problem.
    EXPECT_EQ(checkImageBytes(png.data(), png.size()), nullptr);
    const std::string path = writeFile("sane.png", png);
    IImage* image = renderer->createImageFromFile(path.c_str());
    ASSERT_NE(image, nullptr);
    // Size and a sample pixel must survive the write-and-read round trip.
    EXPECT_EQ(image->getDimension(), core::dimension2du(24, 10));
    EXPECT_EQ(image->getPixel(3, 3), video::SColor(255, 200, 100, 50));
    image->drop();
}

TEST_F(ImageFileTest, DamagedImagesInAZipFailTheirFontAndInterfaceSlot)
{
    // Every interface image sane but one a 3-byte stub; one font a BMP under its ".png" name,
    // the other a sane 8 x 760 font image.
    std::vector<ZipFile> files;
    // Each interface image gets a sane PNG of its own width, 8 + i, except the UI_SMALL_LOGO slot,
    // which gets the 3-byte stub.
    for (unsigned i = 0; i < UI_IMAGE_COUNT; ++i)
        files.push_back({kUiImageFiles[i],
                         i == UI_SMALL_LOGO ? Bytes{0x89, 'P', 'N'} : encoded(8 + i, 4, "png")});
    // BMP bytes under a ".png" name; the other font is 8 wide and 95 cells of 8 rows, which is
    // 760.
    files.push_back({"data/font.png", encoded(8, 8 * 95, "bmp")});
    files.push_back({"data/fontbignum.png", encoded(8, 8 * 95, "png")});
    const Bytes zip = storedZip(files);
    // The archive data goes into a new[] buffer because the final true hands it to the read file,
    // which frees it when dropped.
    char* memory = new char[zip.size()];
    std::memcpy(memory, zip.data(), zip.size());
    io::IReadFile* zipFile =
        device->getFileSystem()->createMemoryReadFile(memory, s32(zip.size()), "ui.zip", true);
    // The zip is mounted in the device's file system, so the loaders below find "data/..." names
    // inside it.
    ASSERT_TRUE(device->getFileSystem()->addFileArchive(zipFile, true, true, io::EFAT_ZIP));
    zipFile->drop();

    UiImageSet set;
    // One failed slot makes the whole load report false, yet every other slot is still filled.
    EXPECT_FALSE(loadUiImages(renderer, set));
    ASSERT_EQ(set.sprites.size(), size_t(UI_IMAGE_COUNT));
    for (unsigned i = 0; i < UI_IMAGE_COUNT; ++i)
        EXPECT_EQ(set.at(i) == nullptr, i == UI_SMALL_LOGO) << kUiImageFiles[i];
    // Releases the sprites while the renderer still exists.
    set.clear();

    BitmapFont text(renderer, "data/font.png");
    EXPECT_FALSE(text.load());
    // The sane font image yields 95 glyphs, one per 8-row cell.
    BitmapFont numbers(renderer, "data/fontbignum.png");
    EXPECT_TRUE(numbers.load());
    EXPECT_EQ(numbers.getGlyphCount(), 95u);
}

} // namespace

// Prefetched decoding must match decoding on demand: the same pixels for the sane file and the
// same refusals for damaged and missing files.
TEST_F(ImageFileTest, DecodedAheadGivesTheSameImagesAndRefusals)
{
    // The list holds every damaged file, one sane PNG and a path that does not exist.
    std::vector<std::string> names;
    for (const auto& damaged : damagedImages())
        names.push_back(writeFile(damaged.first, damaged.second));
    const std::string sane = writeFile("ahead.png", encoded(24, 10, "png"));
    names.push_back(sane);
    names.push_back("no_such_image.png");
    renderer->prefetchImages(names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        IImage* ahead = renderer->createImageFromFile(name.c_str());
        // Taken once; the second call reads and decodes the file itself.
        IImage* again = renderer->createImageFromFile(name.c_str());
        // Each read is null except for the sane file, whether the image was decoded ahead or on
        // demand.
        ASSERT_EQ(ahead != nullptr, name == sane);
        ASSERT_EQ(again != nullptr, name == sane);
        // Refusals have no pixels to compare.
        if (!ahead)
            continue;
        // Equal size and format make the byte count from ahead valid for both buffers.
        ASSERT_EQ(ahead->getDimension(), again->getDimension());
        ASSERT_EQ(ahead->getColorFormat(), again->getColorFormat());
        // Both images stay locked during the comparison and are unlocked before they are dropped.
        EXPECT_EQ(std::memcmp(ahead->lock(), again->lock(), ahead->getImageDataSizeInBytes()), 0);
        ahead->unlock();
        again->unlock();
        ahead->drop();
        again->drop();
    }
    // Decoded ahead and never taken: the renderer waits for the worker and drops the images.
    renderer->prefetchImages({sane, sane});
}

// After serveEngineImages, the driver's createImageFromFile is expected to go through the
// renderer: it gets prefetched images, decodes other names when asked, and gets a 1 x 1 white
// image for any refused file.
TEST_F(ImageFileTest, TheEngineTakesImagesDecodedAheadAndNeverSeesRefusedBytes)
{
    // ahead is prefetched; later is written but not prefetched.
    const std::string ahead = writeFile("engine_ahead.png", encoded(24, 10, "png"));
    const std::string later = writeFile("engine_later.png", encoded(12, 6, "png"));
    std::vector<std::string> names = {ahead};
    for (const auto& damaged : damagedImages())
        names.push_back(writeFile("engine_" + damaged.first, damaged.second));
    renderer->prefetchImages(names);
    renderer->serveEngineImages();
    // The file changes after it was decoded ahead: the engine's loading (the texture path) gets
    // the image decoded ahead.
    writeFile("engine_ahead.png", encoded(8, 4, "png"));

    // Not decoded ahead: decoded when the engine asks.
    const struct {
        std::string name;
        core::dimension2du size;
    } cases[] = {{ahead, {24, 10}}, {later, {12, 6}}};
    // ahead must still read 24 x 10 even though it was rewritten as 8 x 4 after prefetching,
    // because the prefetched image is used; later is decoded at request time as 12 x 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IImage* image = driver->createImageFromFile(c.name.c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getDimension(), c.size);
        // Pixel (1, 1) carries the fill colour the helper encodes.
        EXPECT_EQ(image->getPixel(1, 1), video::SColor(255, 200, 100, 50));
        image->drop();
    }
    // Refused files, decoded ahead or not, become one white texel.
    for (size_t i = 1; i < names.size(); ++i)
        for (const std::string& name :
             {names[i],
              writeFile("late_" + std::to_string(i) + ".png", damagedImages()[i - 1].second)}) {
            // Each damaged file is read twice: the prefetched copy in names[i] and a "late_" copy
            // written after prefetching; i - 1 skips names[0], which holds the sane ahead file.
            SCOPED_TRACE(name);
            IImage* image = driver->createImageFromFile(name.c_str());
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->getDimension(), core::dimension2du(1, 1));
            EXPECT_EQ(image->getPixel(0, 0), video::SColor(0xffffffff));
            image->drop();
        }

    // Once the renderer is gone, the engine's own loaders read PNG files again.
    delete renderer;
    // Nulling it keeps TearDown from deleting it a second time.
    renderer = nullptr;
    // Written after the renderer is gone, so only the driver's own PNG loader can produce its 6 x
    // 3 size.
    const std::string after = writeFile("engine_after.png", encoded(6, 3, "png"));
    IImage* image = driver->createImageFromFile(after.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimension(), core::dimension2du(6, 3));
    image->drop();
}
