#include "common/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {
std::string describe(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

#ifdef _WIN32
// The Windows runtime's names for the same calls; files are opened as binary, never translated.
constexpr int kCreateFlags = _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY;
constexpr int kCreateMode = _S_IREAD | _S_IWRITE;
int processId()
{
    return _getpid();
}
int writeSome(int fd, const char* data, std::size_t size)
{
    return ::_write(fd, data, static_cast<unsigned>(size > 0x40000000u ? 0x40000000u : size));
}
int flushToDisk(int fd)
{
    return ::_commit(fd);
}
int closeFile(int fd)
{
    return ::_close(fd);
}
int removeFile(const char* path)
{
    return ::_unlink(path);
}

// Replaces the target in one step; write-through returns only once the move is on the disk.
bool replaceFile(const std::string& from, const std::string& to, std::string& error)
{
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = "cannot rename to " + to + ": Windows error " + std::to_string(GetLastError());
    return false;
}
#else
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
constexpr int kCreateMode = 0644;
int processId()
{
    return ::getpid();
}
ssize_t writeSome(int fd, const char* data, std::size_t size)
{
    return ::write(fd, data, size);
}
int flushToDisk(int fd)
{
    return ::fsync(fd);
}
int closeFile(int fd)
{
    return ::close(fd);
}
int removeFile(const char* path)
{
    return ::unlink(path);
}

bool replaceFile(const std::string& from, const std::string& to, std::string& error)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = describe("cannot rename to", to);
    return false;
}
#endif

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = writeSome(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a rename in this folder durable; a failure here leaves a good file, so it is ignored.
// Windows has no folder handle to flush: the write-through move already is durable.
void syncFolderOf(const std::string& path)
{
#ifdef _WIN32
    (void)path;
#else
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}
} // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    // The process id keeps two running games from sharing a temporary file.
    const std::string temp = path + ".tmp" + std::to_string(processId());
    const int fd = ::open(temp.c_str(), kCreateFlags, kCreateMode);
    if (fd < 0) {
        error = describe("cannot create", temp);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    if (!ok)
        error = describe("cannot write", temp);
    if (ok && flushToDisk(fd) != 0) {
        ok = false;
        error = describe("cannot flush", temp);
    }
    if (closeFile(fd) != 0 && ok) {
        ok = false;
        error = describe("cannot close", temp);
    }
    if (ok && !replaceFile(temp, path, error))
        ok = false;
    if (!ok) {
        removeFile(temp.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

bool readSmallFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                   std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = describe("cannot open", path);
        return false;
    }
    bytes.clear();
    char block[4096];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, file);
        if (bytes.size() + n > maxBytes) {
            error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
            break;
        }
        bytes.append(block, n);
        if (n < sizeof block) {
            if (std::ferror(file)) {
                error = describe("cannot read", path);
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    return ok;
}

uint64_t fnv1a64(const void* data, std::size_t size, uint64_t hash)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t hashFiles(const std::vector<std::string>& paths)
{
    uint64_t hash = kFnv1aOffset;
    for (const std::string& path : paths) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            hash = fnv1a64("\xff missing", 9, hash);
            continue;
        }
        uint64_t size = 0;
        char block[65536];
        std::size_t n;
        while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
            hash = fnv1a64(block, n, hash);
            size += n;
        }
        std::fclose(file);
        hash = fnv1a64(&size, sizeof size, hash);
    }
    return hash;
}
