#include "saslib/sas_frame.h"

#include "kivlib/frame.h"
#include "kivlib/protocol.h"

namespace zv {

static bool SasHeaderOk(const uint8_t* b) {
    return b[0] == kFrameHeader0 && b[1] == kFrameHeader1 && b[2] == kFrameHeader2;
}

int32_t sas_get_frame_length(uint8_t* buffer, uint32_t count) {
    if (!buffer || count <= 4) return -1;
    if (!SasHeaderOk(buffer)) return -2;
    uint32_t n = static_cast<uint32_t>(buffer[3]) | (static_cast<uint32_t>(buffer[4]) << 8);
    if (n != 0xFFFF) return static_cast<int32_t>(n + kFrameOverhead);
    if (count < 8) return -1;
    uint32_t ext = static_cast<uint32_t>(buffer[5]) | (static_cast<uint32_t>(buffer[6]) << 8) |
                   (static_cast<uint32_t>(buffer[7]) << 16);
    buffer[5] = 0x48;
    buffer[6] = 0x54;
    buffer[7] = 0x54;
    if (count > 8) buffer[8] = 0x50;
    return static_cast<int32_t>(ext + kFrameOverhead);
}

int SASCkFrameValid(const uint8_t* buffer, uint32_t length) {
    if (!buffer || length < kFrameOverhead) return 0;
    if (!SasHeaderOk(buffer)) return 0;
    uint32_t n = static_cast<uint32_t>(buffer[3]) | (static_cast<uint32_t>(buffer[4]) << 8);
    if (n == 0) return 1;
    if (length - kFrameOverhead < n) return 0;
    return CalCheckSum(buffer, n + kFrameOverhead) == buffer[5 + n] ? 1 : 0;
}

}  // namespace zv
