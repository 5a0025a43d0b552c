/*
 * Holds an exclusive lock on a file in a folder for the life of a FolderLock, retrying every 10 ms
 * until waitMs has passed. The constructor opens or creates the file, refuses anything that is not
 * a plain disk file, then tries a non-blocking lock in a loop. On failure error_ is set and
 * locked_ stays false. The destructor releases the lock and the handle.
 */
#include "common/FolderLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr int kRetryMs = 10;
}

#ifdef _WIN32
FolderLock::FolderLock(const std::string& folder, const std::string& name, int waitMs)
{
    const std::string path = folder + "/" + name;
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = "cannot open " + path + " (error " + std::to_string(GetLastError()) + ")";
        return;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        error_ = path + " is not a plain file";
        return;
    }
    // The handle is kept from here even if locking fails, so the destructor closes it.
    handle_ = file;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    DWORD failure = 0;
    for (;;) {
        OVERLAPPED at = {};
        // One byte at offset zero is locked, and the destructor unlocks the same range.
        // LOCKFILE_FAIL_IMMEDIATELY makes the call return at once, so this loop does the waiting.
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            locked_ = true;
            return;
        }
        failure = GetLastError();
        // Only a lock held elsewhere is retried; any other error ends at once. With waitMs of 0
        // the first failure is final.
        if (failure != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
    }
    error_ = failure == ERROR_LOCK_VIOLATION
        ? path + " is held by another game"
        : "cannot lock " + path + " (error " + std::to_string(failure) + ")";
}

FolderLock::~FolderLock()
{
    // No handle was kept when the open failed or the file was not a disk file.
    if (!handle_)
        return;
    if (locked_) {
        OVERLAPPED at = {};
        UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
    }
    CloseHandle(static_cast<HANDLE>(handle_));
}
#else
FolderLock::FolderLock(const std::string& folder, const std::string& name, int waitMs)
{
    const std::string path = folder + "/" + name;
    // Non-blocking: a FIFO planted at the name must not hold the open.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) {
        error_ = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    struct stat info;
    // fd_ stays open on this path and is closed by the destructor.
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = path + " is not a plain file";
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int failure = 0;
    for (;;) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            locked_ = true;
            return;
        }
        failure = errno;
        // EINTR is retried as well, but only EWOULDBLOCK is reported as held by another game.
        if ((failure != EWOULDBLOCK && failure != EINTR) ||
            std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
    }
    error_ = failure == EWOULDBLOCK ? path + " is held by another game"
                                    : "cannot lock " + path + ": " + std::strerror(failure);
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_); // also lets go of the lock
}
#endif
