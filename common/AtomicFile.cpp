#include "common/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {
std::string describe(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

#ifdef _WIN32
// The Windows runtime's names for the same calls; files are opened as binary, never translated.
// Windows has no symbolic links that _open would follow into another file by surprise here, so
// O_EXCL alone keeps a planted file from being written through.
constexpr int kCreateFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
constexpr int kCreateMode = _S_IREAD | _S_IWRITE;
constexpr int kReadFlags = _O_RDONLY | _O_BINARY | _O_NOINHERIT;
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
int readSome(int fd, char* data, std::size_t size)
{
    return ::_read(fd, data, static_cast<unsigned>(size));
}
// Whether the descriptor is a plain file (not a device, a pipe or a folder).
bool isRegularFile(int fd)
{
    struct _stat64 info;
    return ::_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}
bool isRegularPath(const std::string& path)
{
    struct _stat64 info;
    return ::_stat64(path.c_str(), &info) != 0 || (info.st_mode & _S_IFMT) == _S_IFREG;
}
// Whether the process still runs (or cannot be asked about, which counts as running).
bool processRuns(unsigned long pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool runs = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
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
// A new file only, never through a symbolic link: a file or link planted at the temporary name
// is not written through.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int kCreateMode = 0644;
// Opening a FIFO without O_NONBLOCK waits for a writer; no terminal may become ours.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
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
ssize_t readSome(int fd, char* data, std::size_t size)
{
    return ::read(fd, data, size);
}
bool isRegularFile(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}
// A path that names something other than a plain file is refused before it is opened at all
// (opening a device can have effects); a missing one is left to open() to report.
bool isRegularPath(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}
bool processRuns(unsigned long pid)
{
    if (pid == 0 || pid > 0x7fffffffu)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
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

NewFile writeNewFile(const std::string& path, const std::string& bytes, bool flush,
                     std::string& error)
{
    const int fd = ::open(path.c_str(), kCreateFlags, kCreateMode);
    if (fd < 0) {
        const bool taken = errno == EEXIST;
        error = describe("cannot create", path);
        return taken ? NewFile::Taken : NewFile::Failed;
    }
    bool ok = writeAll(fd, bytes);
    if (!ok)
        error = describe("cannot write", path);
    if (ok && flush && flushToDisk(fd) != 0) {
        ok = false;
        error = describe("cannot flush", path);
    }
    if (closeFile(fd) != 0 && ok) {
        ok = false;
        error = describe("cannot close", path);
    }
    if (!ok)
        removeFile(path.c_str());
    return ok ? NewFile::Written : NewFile::Failed;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    // The process id keeps two running games from sharing a temporary file. One left by an
    // earlier process of the same id is ours to remove (the name is only ever this process's).
    const std::string temp = path + ".tmp" + std::to_string(processId());
    NewFile made = writeNewFile(temp, bytes, true, error);
    if (made == NewFile::Taken && removeFile(temp.c_str()) == 0)
        made = writeNewFile(temp, bytes, true, error);
    if (made != NewFile::Written)
        return false;
    if (!replaceFile(temp, path, error)) {
        removeFile(temp.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

// Named temporaries rather than O_TMPFILE + linkat: linkat cannot replace an existing record (a
// rename through a second name would be needed anyway), Windows has no such flag and some file
// systems refuse it. So the names killed writers leave are swept here when the records load.
int removeStaleTemporaries(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".tmp";
    std::error_code failed;
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, failed), end; !failed && it != end;
         it.increment(failed)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 10 ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        const unsigned long pid = std::stoul(name.substr(prefix.size()));
        if (pid == static_cast<unsigned long>(processId()) || !processRuns(pid))
            stale.push_back(it->path());
    }
    int removed = 0;
    for (const fs::path& file : stale) {
        std::error_code ignored;
        removed += fs::remove(file, ignored) ? 1 : 0;
    }
    return removed;
}

bool readSmallFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                   std::string& error)
{
    bytes.clear();
    if (!isRegularPath(path)) {
        error = path + " is not a plain file";
        return false;
    }
    const int fd = ::open(path.c_str(), kReadFlags);
    if (fd < 0) {
        error = describe("cannot open", path);
        return false;
    }
    // Checked again on what was opened: the name may have been replaced in between.
    if (!isRegularFile(fd)) {
        closeFile(fd);
        error = path + " is not a plain file";
        return false;
    }
    char block[4096];
    bool ok = true;
    for (;;) {
        const auto n = readSome(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = describe("cannot read", path);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
            break;
        }
        bytes.append(block, static_cast<std::size_t>(n));
    }
    closeFile(fd);
    if (!ok)
        bytes.clear();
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
