#pragma once
// An exclusive lock on a folder between processes, held while the object lives: a lock on the
// file NAME in the folder (flock on Linux, LockFileEx on Windows), which is made when missing and
// never removed. Games that share a folder take it in turn. The wait is bounded: a process that
// holds the lock and never lets go (stopped in a debugger, say) costs the others a refusal, not a
// hang. The lock file is opened without following a link and must be a plain file.
#include <string>

class FolderLock {
public:
    FolderLock(const std::string& folder, const std::string& name, int waitMs = 5000);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool locked() const { return locked_; }
    // Why the lock was not taken (empty when it was).
    const std::string& error() const { return error_; }

private:
    bool locked_ = false;
    std::string error_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};
