// The SAS library's own frame functions. They follow the controller frame
// with two differences: the length is known from the fifth byte on, and a
// frame whose length field is 0 is valid whatever its last byte holds.
#pragma once
#include <cstdint>

namespace zv {

// -1 while count <= 4 (or an extended frame has fewer than 8 bytes), -2 for
// a wrong header, else the total frame length (extended frames: bytes 5..8
// become "HTTP", never beyond `count`).
int32_t sas_get_frame_length(uint8_t* buffer, uint32_t count);

// 1 for a frame with the right header, at least n + 6 bytes long, and a
// matching checksum (not looked at when n is 0).
int SASCkFrameValid(const uint8_t* buffer, uint32_t length);

}  // namespace zv
