/*
 * Builds the variant in four steps. It empties the target folder, links each entry of the source's
 * data/ except scene.zip, copies scene.zip, and then rewrites scene.irr inside that copy through
 * libzip. The spawn position is edited as plain text in the scene, not parsed as XML. readEntry
 * and moveSpawn do the reading and the edit for makeSpawnVariant.
 */
#include "bench/map/SpawnVariant.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Fails when the entry is missing, its size is unknown or over 64 MiB, or fewer bytes than that
// size arrive.
bool readEntry(zip_t* archive, const char* name, std::string& text)
{
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat(archive, name, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE) ||
        info.size > (64u << 20))
        return false;
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        return false;
    text.resize(static_cast<size_t>(info.size));
    const zip_int64_t got = zip_fread(file, text.data(), text.size());
    zip_fclose(file);
    return got == static_cast<zip_int64_t>(text.size());
}

// Replaces the Position value of the node named "spawn"; false when there is none.
bool moveSpawn(std::string& scene, float x, float y, float z)
{
    const size_t name = scene.find("value=\"spawn\"");
    const size_t position = name == std::string::npos
        ? std::string::npos
        : scene.find("name=\"Position\" value=\"", name);
    // 23 is the length of name="Position" value=", so position + 23 is the value's first character
    // and end its closing quote.
    const size_t end = position == std::string::npos ? position : scene.find('"', position + 23);
    // A Position found after the spawn node's </node> belongs to a later node, so it is refused.
    if (end == std::string::npos || scene.find("</node>", name) < end)
        return false;
    char value[96];
    // %f gives six decimals, for example 0.1, 1.02, 0.5 becomes "0.100000, 1.020000, 0.500000".
    std::snprintf(value, sizeof value, "%f, %f, %f", x, y, z);
    scene.replace(position + 23, end - position - 23, value);
    return true;
}
} // namespace

bool makeSpawnVariant(const std::string& source, const std::string& folder, float x, float y,
                      float z, std::string& error)
{
    std::error_code code;
    const fs::path data = fs::path(folder) / "data";
    fs::remove_all(folder, code);
    fs::create_directories(data, code);
    if (code) {
        error = folder + ": " + code.message();
        return false;
    }
    // Link targets are made absolute, so they resolve wherever the variant folder lies.
    for (const auto& file : fs::directory_iterator(fs::path(source) / "data", code))
        if (file.path().filename() != "scene.zip")
            fs::create_symlink(fs::absolute(file.path()), data / file.path().filename(), code);
    const fs::path archivePath = data / "scene.zip";
    // Copied rather than linked, because the archive is rewritten in place and a link would change
    // the source folder's scene.
    fs::copy_file(fs::path(source) / "data" / "scene.zip", archivePath, code);
    if (code) {
        error = archivePath.string() + ": " + code.message();
        return false;
    }
    int zipError = 0;
    zip_t* archive = zip_open(archivePath.c_str(), 0, &zipError);
    std::string scene;
    if (!archive || !readEntry(archive, "scene.irr", scene) || !moveSpawn(scene, x, y, z)) {
        if (archive)
            zip_discard(archive);
        error = archivePath.string() + ": no scene.irr with a spawn node";
        return false;
    }
    // The buffer is not freed by libzip and is read at zip_close, so scene must live until then.
    zip_source_t* bytes = zip_source_buffer(archive, scene.data(), scene.size(), 0);
    const zip_int64_t index = zip_name_locate(archive, "scene.irr", 0);
    if (!bytes || index < 0 ||
        zip_file_replace(archive, static_cast<zip_uint64_t>(index), bytes, 0) < 0) {
        // A replace that fails leaves the source with the caller, so it is freed here.
        zip_source_free(bytes);
        zip_discard(archive);
        error = archivePath.string() + ": cannot replace scene.irr";
        return false;
    }
    if (zip_close(archive) != 0) {
        // After a failed zip_close the archive handle is still open, so its error is read first
        // and the handle then discarded.
        error = archivePath.string() + ": " + zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}
