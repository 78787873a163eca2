// Controller frame functions: checksum, frame length, validation
// and the request builder.
//
// Frame: 5E 01 61 | n (16-bit LE) | payload (n bytes) | checksum
// checksum = low 8 bits of the sum of the bytes at offsets 3 .. 4+n.
#pragma once
#include <cstdint>

namespace zv {

// Bytes [from, to) of a frame.
struct FrameRange {
    uint32_t from;
    uint32_t to;
};

// Sum modulo 256 of the bytes at offsets 3 .. total-2 (everything between the
// header and the checksum position of a frame of `total` bytes). Returns 0 for
// total < 5.
uint8_t CalCheckSum(const uint8_t* buffer, uint32_t total);

// Given the `count` bytes received so far: -1 while more bytes are needed
// (count <= 5, or an extended-length frame (length field 0xFFFF) with fewer
// than 8 bytes), -2 if the header is not 5E 01 61, else the total frame
// length (n + 6, or the 24-bit extended length + 6; for the extended form
// bytes 5..8 of the buffer are overwritten with "HTTP", byte 8 only when
// count > 8: nothing beyond `count` bytes is touched).
int32_t get_frame_length(uint8_t* buffer, uint32_t count);

// 1 if the header is right, length - 6 >= n and the checksum byte at 5 + n
// matches; else 0.
int KivCkFrameValid(const uint8_t* buffer, uint32_t length);

// The two rules above with their knobs, shared with the SAS adapter's
// copies: more bytes are asked for while count <= moreWhileAtMost, and a
// frame with length 0 may be taken without its checksum.
int32_t FrameLengthOf(uint8_t* buffer, uint32_t count, uint32_t moreWhileAtMost);
int FrameValid(const uint8_t* buffer, uint32_t length, bool emptyNeedsNoChecksum);

// Builds a request frame (header, length d+1, code, d data bytes, checksum)
// into `out` (capacity `outCap`). `data` may be null when dataLen is 0.
// Returns the frame length d + 7, or 0 if it does not fit or d + 1 > 0xFFFE.
uint32_t BuildRequestFrame(uint8_t code, const void* data, uint32_t dataLen,
                           uint8_t* out, uint32_t outCap);

// The data of an extended request (code 31): 8, the 8-byte guard
// signature, the function, then the parameters, zero-filled to dataLen
// bytes. Returns dataLen, or 0 when out is null, dataLen is below 10 or the
// parameters do not fit (params may be null when paramLen is 0).
uint32_t BuildExtRequestData(uint8_t fn, const void* params, uint32_t paramLen, uint8_t* out,
                             uint32_t dataLen);

// Builds a reply frame (header, length n, payload, checksum) into `out`.
// Returns n + 6, or 0 if it does not fit or n > 0xFFFE.
uint32_t BuildReplyFrame(const void* payload, uint32_t payloadLen, uint8_t* out, uint32_t outCap);

}  // namespace zv
