#pragma once
// Small files written so that a crash or a power cut leaves the old content or the new one,
// never a mix: the bytes go to a temporary file in the same folder (NAME.tmpPID, made new, never
// through a link), are flushed to the disk and then renamed over the target. Also the new file
// made that way on its own, for files that must never replace another. Also a bounded
// whole-file read that takes plain files only, and the FNV-1a 64 hash that identifies file
// contents.
#include <cstdint>
#include <string>
#include <vector>

// Writes bytes to path atomically. False with a reason in error when any step fails (the
// temporary file is then removed and the old file is left as it was).
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// What writeNewFile did: wrote the file, found the name taken (nothing touched), or failed.
enum class NewFile { Written, Taken, Failed };
// Writes bytes to a file made new at path: never over another file, never through a link left
// under the name. Taken and Failed set error (a partly written file is removed). With flush the
// bytes are on the disk before it returns.
NewFile writeNewFile(const std::string& path, const std::string& bytes, bool flush,
                     std::string& error);

// Removes the temporary files a killed writer left beside path (NAME.tmpPID of a process that no
// longer runs, or of this process). Returns how many were removed.
int removeStaleTemporaries(const std::string& path);

// Reads a whole file of at most maxBytes. False with a reason in error when it is missing,
// unreadable, larger, or not a plain file (a FIFO, a device or a folder, also behind a link:
// refused at once, never waited on).
bool readSmallFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                   std::string& error);

// FNV-1a, 64 bit, continued from hash (start with kFnv1aOffset).
constexpr uint64_t kFnv1aOffset = 14695981039346656037ull;
uint64_t fnv1a64(const void* data, std::size_t size, uint64_t hash = kFnv1aOffset);

// FNV-1a 64 over each file's bytes and size in the given order, streamed in blocks; a missing
// file counts as a marker, so removing a file changes the hash.
uint64_t hashFiles(const std::vector<std::string>& paths);
