// The keys of the encryption-key commands of the vsf set.
#pragma once
#include <cstdint>

#include "console/argtable.h"
#include "kivlib/firmware.h"

namespace zv {

// Longest path= of genkey (its files are named inside this many characters).
constexpr int64_t kKeyPathMaxChars = 255;

// vsf genkey: vol= and type= are optional and looked at leniently (a list
// that fails keeps the numbers read before the failure, a type that is not
// a number is 0).
inline constexpr ArgSpec kVsfGenKeyArgs[] = {
    {"path", ArgKind::Text, kArgNoMin, kKeyPathMaxChars, "Invalid Parameter.", "FilePath Is Missing."},
    {"vol", ArgKind::List},
    {"type", ArgKind::Int, INT32_MIN, INT32_MAX},
};
// vsf dlkey.
inline constexpr ArgSpec kVsfDlKeyArgs[] = {
    {"path", ArgKind::Text, kArgNoMin, static_cast<int64_t>(kMaxFilePathChars), "Invalid Parameter.",
     "FilePath Is Missing."},
};

}  // namespace zv
