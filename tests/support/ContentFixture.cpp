/*
 * Gives tests the generated 2D and audio content, a scratch folder and readers for PNG and zip
 * data. Without TUMBLOR_CONTENT2D_DIR, a folder named after the process id is made and filled on
 * first call. The folders are function statics, made on first use and removed at exit.
 */
#include "support/ContentFixture.h"

#include "tools/content/Content.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {
// A folder of this test process, removed when the process ends (test processes may run in
// parallel, so none shares its folder).
struct ProcessFolder {
    // Stem content2d_scratch in process 4242 gives content2d_scratch_4242 under the build tree.
    explicit ProcessFolder(const std::string& stem)
        : path(std::string(TUMBLOR_BINARY_DIR) + "/" + stem + "_" + std::to_string(getpid()))
    {
        std::filesystem::create_directories(path);
    }
    ~ProcessFolder()
    {
        std::error_code ec;
        // The error code keeps removal failures from throwing out of a destructor at exit.
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};
} // namespace

const std::string& generatedContentDir()
{
    // CTest writes the content once for the whole run (a fixture) and names its folder here.
    if (const char* shared = std::getenv("TUMBLOR_CONTENT2D_DIR")) {
        static const std::string path = shared;
        return path;
    }
    static const ProcessFolder folder("content2d_test_data");
    // The writers run once per process; a failure is reported against the test then running, and
    // later calls do not retry.
    static const bool written = [] {
        const bool ok = writeContent2D(folder.path) && writeContentAudio(folder.path);
        if (!ok)
            ADD_FAILURE() << "content generation failed";
        return ok;
    }();
    (void)written;
    return folder.path;
}

const std::string& scratchDir()
{
    static const ProcessFolder folder("content2d_scratch");
    return folder.path;
}

ByteBuffer readGenerated(const std::string& name)
{
    ByteBuffer bytes;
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
        // Entries whose stat fails are skipped; an entry that cannot be opened keeps a buffer of
        // its stated size, not filled from the archive.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        ZipEntry e{st.name, ByteBuffer(static_cast<size_t>(st.size))};
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (f) {
            zip_fread(f, e.data.data(), e.data.size());
            zip_fclose(f);
        }
        entries.push_back(std::move(e));
    }
    zip_close(archive);
    return entries;
}
