/*
 * Shared helpers for the content tests. generatedContentDir writes the 2D and audio content once
 * per test process into a folder under the build tree. readGenerated loads a file from that
 * folder. decodePng and readZipEntries turn the generated PNGs and archives back into pixels and
 * named entries.
 */
#include "content2d/ContentFixture.h"

#include "tools/content/Content.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>

const std::string& generatedContentDir()
{
    // The function-local static generates the content on the first call, and later calls reuse the
    // folder. A failure is reported against whichever test triggered it, but the path is still
    // returned so each test then fails on its own reads.
    static const std::string dir = [] {
        const std::string d = std::string(TUMBLOR_BINARY_DIR) + "/content2d_test_data";
        std::filesystem::create_directories(d);
        const bool ok = writeContent2D(d) && writeContentAudio(d);
        if (!ok) {
            ADD_FAILURE() << "content generation failed";
        }
        return d;
    }();
    return dir;
}

ByteBuffer readGenerated(const std::string& name)
{
    ByteBuffer bytes;
    // A missing file fails the current test and returns an empty buffer.
    EXPECT_TRUE(readWholeFile(generatedContentDir() + "/" + name, bytes)) << name;
    return bytes;
}

RgbaImage decodePng(const ByteBuffer& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return RgbaImage();
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out(static_cast<int>(image.width), static_cast<int>(image.height));
    // A stride of 0 means rows are packed tightly, which matches the RGBA pixel vector.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return RgbaImage();
    }
    return out;
}

std::vector<ZipEntry> readZipEntries(const std::string& path)
{
    std::vector<ZipEntry> entries;
    int err = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!archive)
        return entries;
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        ZipEntry e{st.name, ByteBuffer(static_cast<size_t>(st.size))};
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        // If the entry cannot be opened, its data stays zero-filled at the stated size.
        if (f) {
            zip_fread(f, e.data.data(), e.data.size());
            zip_fclose(f);
        }
        entries.push_back(std::move(e));
    }
    zip_close(archive);
    return entries;
}
