/*
 * Builds and checks controller frames around one checksum routine: the builders write
 * CalCheckSum's result into a frame's last byte, and FrameValid recomputes it and compares. As
 * bytes arrive, FrameLengthOf reports whether more are needed, a bad header, or the total length
 * of the frame. FrameValid then checks a complete frame. get_frame_length and KivCkFrameValid are
 * the same two checks with their knobs fixed.
 */
#include "proto/frame.h"

#include <cstring>

#include "proto/protocol.h"

namespace zv {

uint8_t CalCheckSum(const uint8_t* buffer, uint32_t total) {
    // Setting n to total - 4 covers exactly bytes 3..total-2. For example, total 7 sums bytes 3, 4
    // and 5. Only the low 8 bits of the 32-bit sum are kept.
    if (!buffer || total < 5) return 0;
    // Bytes 3 to total - 2, eight a step: frames run to some 64 KiB and a
    // firmware download sums tens of thousands of them.
    const uint8_t* p = buffer + 3;
    uint32_t n = total - 4;
    uint32_t sum = 0;
    // Summing eight bytes per pass gives the same result as the byte loop below, which adds the
    // remaining 0..7 bytes.
    for (; n >= 8; n -= 8, p += 8) sum += p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + p[7];
    for (; n > 0; --n) sum += *p++;
    return static_cast<uint8_t>(sum);
}

static bool HeaderOk(const uint8_t* b) {
    return b[0] == kFrameHeader0 && b[1] == kFrameHeader1 && b[2] == kFrameHeader2;
}

int32_t FrameLengthOf(uint8_t* buffer, uint32_t count, uint32_t moreWhileAtMost) {
    // The short-input check comes before the header check. A buffer of count <= moreWhileAtMost
    // therefore returns -1 even if its first bytes are already wrong.
    if (!buffer || count <= moreWhileAtMost) return -1;
    if (!HeaderOk(buffer)) return -2;
    uint32_t n = static_cast<uint32_t>(buffer[3]) | (static_cast<uint32_t>(buffer[4]) << 8);
    // A length field of 0xFFFF marks the extended form. Any other n is the payload size; for
    // example, n = 3 gives 3 + kFrameOverhead.
    if (n != 0xFFFF) return static_cast<int32_t>(n + kFrameOverhead);
    // Extended form: the 24-bit length is complete only with 8 bytes.
    if (count < 8) return -1;
    // The three little-endian bytes 5..7 must be read here, before the lines below overwrite them.
    uint32_t ext = static_cast<uint32_t>(buffer[5]) | (static_cast<uint32_t>(buffer[6]) << 8) |
                   (static_cast<uint32_t>(buffer[7]) << 16);
    // Bytes 5..8 become "HTTP". Byte 8 is written only when it has arrived
    // (count > 8): the function never writes beyond the bytes it was given.
    buffer[5] = 0x48;
    buffer[6] = 0x54;
    buffer[7] = 0x54;
    if (count > 8) buffer[8] = 0x50;
    return static_cast<int32_t>(ext + kFrameOverhead);
}

int FrameValid(const uint8_t* buffer, uint32_t length, bool emptyNeedsNoChecksum) {
    // Requiring length >= kFrameOverhead here means the subtraction further down cannot wrap.
    if (!buffer || length < kFrameOverhead) return 0;
    if (!HeaderOk(buffer)) return 0;
    uint32_t n = static_cast<uint32_t>(buffer[3]) | (static_cast<uint32_t>(buffer[4]) << 8);
    // With the flag set, an empty frame is accepted without looking at its checksum byte.
    if (n == 0 && emptyNeedsNoChecksum) return 1;
    if (length - kFrameOverhead < n) return 0;
    // Bytes past n + kFrameOverhead are ignored, so a buffer holding extra trailing data still
    // validates.
    return CalCheckSum(buffer, n + kFrameOverhead) == buffer[5 + n] ? 1 : 0;
}

// More bytes are requested until at least 6 have arrived.
int32_t get_frame_length(uint8_t* buffer, uint32_t count) { return FrameLengthOf(buffer, count, 5); }

// Empty frames still have to carry a correct checksum here.
int KivCkFrameValid(const uint8_t* buffer, uint32_t length) { return FrameValid(buffer, length, false); }

uint32_t BuildRequestFrame(uint8_t code, const void* data, uint32_t dataLen, uint8_t* out,
                           uint32_t outCap) {
    // Capping dataLen at 0xFFFD keeps the length field, dataLen + 1, at 0xFFFE or less. It can
    // never read as 0xFFFF, which FrameLengthOf would take as the extended form.
    if (!out || dataLen > 0xFFFDu) return 0;
    // The total is 3 header bytes, 2 length bytes, 1 code byte, the data and 1 checksum byte. For
    // example, dataLen 1 gives total 8 and n 2, with the checksum at out[7] summing bytes 3..6.
    uint32_t total = dataLen + 7;
    if (total > outCap) return 0;
    if (dataLen && !data) return 0;
    out[0] = kFrameHeader0;
    out[1] = kFrameHeader1;
    out[2] = kFrameHeader2;
    uint32_t n = dataLen + 1;
    out[3] = static_cast<uint8_t>(n);
    out[4] = static_cast<uint8_t>(n >> 8);
    out[5] = code;
    if (dataLen) std::memcpy(out + 6, data, dataLen);
    // The checksum is written last because it covers the length, code and data bytes already in
    // place.
    out[total - 1] = CalCheckSum(out, total);
    return total;
}

uint32_t BuildExtRequestData(uint8_t fn, const void* params, uint32_t paramLen, uint8_t* out,
                             uint32_t dataLen) {
    if (!out || dataLen < kExtParamsAt || paramLen > dataLen - kExtParamsAt) return 0;
    if (paramLen && !params) return 0;
    // Zeroing all dataLen bytes first leaves any space after the parameters as zero padding. The
    // check above tests paramLen against dataLen - kExtParamsAt only once dataLen >= kExtParamsAt,
    // so that subtraction cannot wrap.
    std::memset(out, 0, dataLen);
    out[0] = kExtSignatureLen;
    std::memcpy(out + 1, kExtSignature, kExtSignatureLen);
    out[kExtFunctionAt] = fn;
    if (paramLen) std::memcpy(out + kExtParamsAt, params, paramLen);
    return dataLen;
}

uint32_t BuildReplyFrame(const void* payload, uint32_t payloadLen, uint8_t* out, uint32_t outCap) {
    // Capping the payload at 0xFFFE keeps the length field off 0xFFFF. A reply has no code byte,
    // so its total is payloadLen + kFrameOverhead.
    if (!out || payloadLen > 0xFFFEu) return 0;
    uint32_t total = payloadLen + kFrameOverhead;
    if (total > outCap) return 0;
    if (payloadLen && !payload) return 0;
    out[0] = kFrameHeader0;
    out[1] = kFrameHeader1;
    out[2] = kFrameHeader2;
    out[3] = static_cast<uint8_t>(payloadLen);
    out[4] = static_cast<uint8_t>(payloadLen >> 8);
    if (payloadLen) std::memcpy(out + 5, payload, payloadLen);
    out[total - 1] = CalCheckSum(out, total);
    return total;
}

}  // namespace zv
