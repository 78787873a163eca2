// A whole file read into memory before anything is done with it: firmware
// and flash images are never sent, and nothing is erased, on the strength of
// a file that could only be read in part.
#pragma once
#include <cstdint>
#include <vector>

namespace zv {

enum class ImageRead : uint8_t {
    Ok,
    CannotOpen,     // missing, unreadable, or not a regular file
    ShortRead,      // fewer bytes than the file system reported, or a read error
    TooLarge,       // beyond `maxBytes`
};

// Reads the regular file at `path` whole: its size from fstat, then exact
// reads until that many bytes are in `out`.
ImageRead ReadWholeFile(const char* path, std::vector<uint8_t>* out, uint64_t maxBytes = 256u << 20);

}  // namespace zv
