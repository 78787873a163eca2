// Whole files moved between the host and a controller: an image is read
// into memory before anything is done with it (firmware and flash images are
// never sent, and nothing is erased, on the strength of a file that could
// only be read in part), and a file is written under a temporary name and
// linked to its own name only once it is complete and on the disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/file_system.h"

namespace zv {

enum class ImageRead : uint8_t {
    Ok,
    CannotOpen,     // missing, unreadable, or not a regular file
    ShortRead,      // a read failed, or the file shrank or grew while it was read
    TooLarge,       // beyond `maxBytes`
};

// Reads the regular file at `path` whole: its size from fstat, then exact
// reads until that many bytes are in `out`, then one more read that must
// find the end. `out` is empty unless the result is Ok. fs: null for the
// process's own file system.
ImageRead ReadWholeFile(const char* path, std::vector<uint8_t>* out, uint64_t maxBytes = 256u << 20,
                        FileSystem* fs = nullptr);

// The size of the regular file at `path`, taken with fstat of the opened
// file; nothing is read. CannotOpen as for ReadWholeFile.
ImageRead ImageFileSize(const char* path, uint64_t* size, FileSystem* fs = nullptr);

// Whether anything (a file, a folder, a link, even a dangling one) has
// this name.
bool PathExists(const char* path, FileSystem* fs = nullptr);

enum class FileWrite : uint8_t {
    Ok,
    Exists,   // the name was taken (before, or while the file was written)
    Failed,   // nothing was left behind
};

// Creates the file `path` holding `length` bytes, mode 0600: written in the
// same folder under a temporary name (created exclusively, never through a
// link), synced, then linked to `path`, which must not exist. On any
// failure neither `path` nor the temporary file is left. The termination
// signals wait while the temporary file exists; one that came meanwhile
// fails the write (nothing is left) and then acts.
FileWrite WriteNewFile(const char* path, const void* data, size_t length, FileSystem* fs = nullptr);

// Syncs the folder that holds `path`, so that a name just made is on the
// disk too (as far as the folder can be opened; nothing is reported).
void SyncFolderOf(const char* path, FileSystem* fs = nullptr);

}  // namespace zv
