// The configuration file of a controller's setup data (sys savebin writes
// it, sys restorebin reads it). It has no header and no checksum; its size
// tells the layout it came from:
//
//   0 .. S-65     the setup data from offset 0, as read page by page (zero
//                 beyond the controller's data); the fields that are not
//                 kept in a file (20, 21, 22, 28, 31, 76: the password, its
//                 length, the unit serial...) are zero
//   S-64 .. S-21  the identify record of the controller it was saved from
//                 (identification text in bytes 0..19, model in 20..27)
//   S-20 .. S-1   zero
//
// S is 40960 bytes for layouts 0 to 2 and 98368 for layout 3, so every field
// lies at the same offset in the file as in the setup data.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kivlib/setup_records.h"

namespace zv {

constexpr uint32_t kConfigFileSmall = 40960;
constexpr uint32_t kConfigFileLarge = 98368;
constexpr uint32_t kConfigIdentifyBlock = 64;
// The restore image of the fibre-channel platforms (layout 3's setup data).
constexpr uint32_t kFibreRestoreImage = 98304;

// The file size of a layout (0 for none).
constexpr uint32_t ConfigFileSize(int layout) {
    return layout == 3 ? kConfigFileLarge : (layout >= 0 && layout < 3 ? kConfigFileSmall : 0);
}

// savebin: puts the identify block (the record read into a zeroed 64-byte
// buffer) at the end of a file image of ConfigFileSize(layout) bytes, and
// zeroes the fields a file does not keep.
void SealConfigFile(uint8_t* file, uint32_t size, int layout, const uint8_t (&identify)[kConfigIdentifyBlock]);

// Whether a file of this size can be restored on a controller of this
// layout: the layout's own size, and on the fibre-channel platforms a
// layout-3 controller also takes a layout-2 file (converted).
bool ConfigFileFits(uint64_t size, int layout, bool fibrePlatform);

// Whether the identify block of a file names the controller: identification
// text and model name each the same, letter case aside (each ends at its
// first zero byte). An empty identification never matches.
bool SameControllerModel(const uint8_t (&controller)[kConfigIdentifyBlock],
                         const uint8_t (&file)[kConfigIdentifyBlock]);

// The fibre-channel restore image (kFibreRestoreImage bytes, zeroed by the
// caller) from a file of `size` bytes: a layout-2 file restored on a
// layout-3 controller is converted (host names, the 128 host filter entries
// widened to 640 bytes, fields 73 on moved to their layout-3 place);
// otherwise the file's setup data is copied as it is. False when the file
// is too short for what it must hold.
bool BuildFibreRestoreImage(const uint8_t* file, size_t size, int layout, uint8_t* image);

}  // namespace zv
