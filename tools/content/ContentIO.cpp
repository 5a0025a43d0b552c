/*
 * Encodes images as PNG and packs byte buffers into zip archives. encodePng checks that the pixel
 * buffer matches the size, has libpng send its output through a callback into a ByteBuffer, and
 * writes each row either as it is or with the alpha bytes removed. Any libpng error jumps back to
 * the setjmp point and gives an empty buffer. writeZip gives libzip its own copy of each entry,
 * sets a fixed time and the strongest deflate on each one, and closing the archive writes the
 * file. Every failure discards the archive and returns false.
 */
#include "tools/content/ContentIO.h"

#include <png.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the ByteBuffer passed to png_set_write_fn, so every chunk of PNG output is
    // appended to it.
    auto* out = static_cast<ByteBuffer*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Output goes into memory, so there is nothing to flush.
void flushPng(png_structp) {}
} // namespace

ByteBuffer encodePng(const RgbaImage& image, bool withAlpha)
{
    ByteBuffer out;
    // A 2 x 3 image, for example, needs exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
        return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 4);
    // libpng longjmps here when it hits an error; the partly written output is dropped and a fresh
    // empty buffer is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return ByteBuffer();
    }
    png_set_write_fn(png, &out, &appendPngBytes, &flushPng);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* src = image.at(0, y);
        if (withAlpha) {
            std::memcpy(row.data(), src, row.size());
        } else {
            // Without alpha, only the first three bytes of each pixel are packed into the row, so
            // just width * 3 of its bytes are used.
            for (int x = 0; x < image.width; ++x)
                std::memcpy(&row[static_cast<size_t>(x) * 3], src + x * 4, 3);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writePng(const std::string& path, const RgbaImage& image, bool withAlpha)
{
    const ByteBuffer bytes = encodePng(image, withAlpha);
    // An empty encoding counts as failure, and no file is written.
    return !bytes.empty() && writeWholeFile(path, bytes);
}

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    // Any failure to remove the file, such as when it does not exist yet, is ignored.
    std::remove(path.c_str());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        std::fprintf(stderr, "tumblor-content: cannot create %s (libzip error %d)\n", path.c_str(),
                     error);
        return false;
    }
    for (const ZipEntry& entry : entries) {
        // libzip reads the buffer when the archive is closed; hand it a copy it frees itself.
        void* copy = std::malloc(entry.data.empty() ? 1 : entry.data.size());
        if (!copy) {
            zip_discard(archive);
            return false;
        }
        if (!entry.data.empty())
            std::memcpy(copy, entry.data.data(), entry.data.size());
        zip_source_t* source = zip_source_buffer(archive, copy, entry.data.size(), 1);
        if (!source) {
            // The source was not created, so the buffer is still owned here and must be freed.
            std::free(copy);
            zip_discard(archive);
            return false;
        }
        const zip_int64_t index =
            zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The add failed, so the archive did not take the source, and it is freed here.
            zip_source_free(source);
            std::fprintf(stderr, "tumblor-content: cannot add %s to %s: %s\n", entry.name.c_str(),
                         path.c_str(), zip_strerror(archive));
            zip_discard(archive);
            return false;
        }
        // A fixed date (2020-01-01 00:00) keeps archives byte-identical between runs.
        zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), 0, (40 << 9) | (1 << 5) | 1,
                             0);
        // Level 9 is the strongest deflate setting.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    // The archive is written only at close, so write errors show up here; after a failed close the
    // handle is still open and has to be discarded.
    if (zip_close(archive) != 0) {
        std::fprintf(stderr, "tumblor-content: cannot write %s: %s\n", path.c_str(),
                     zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}
