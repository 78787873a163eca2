// The keys of the file commands: one path of at most 511 characters.
#pragma once
#include "console/argtable.h"
#include "kivlib/firmware.h"

namespace zv {

// sys updatefw and sys savebin.
inline constexpr ArgSpec kFilePathArgs[] = {
    {"path", ArgKind::Text, kArgNoMin, static_cast<int64_t>(kMaxFilePathChars), "Invalid Parameter.",
     "Invalid Parameter."},
};
// sys restorebin.
inline constexpr ArgSpec kRestorePathArgs[] = {
    {"path", ArgKind::Text, kArgNoMin, static_cast<int64_t>(kMaxFilePathChars), "Invalid Parameter.",
     "FilePath Is Missing."},
};

}  // namespace zv
