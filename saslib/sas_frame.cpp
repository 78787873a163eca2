#include "saslib/sas_frame.h"

#include "proto/frame.h"

namespace zv {

// The adapter firmware's frames: a length is known from 5 bytes on, and an
// empty frame carries no checksum worth checking.
int32_t sas_get_frame_length(uint8_t* buffer, uint32_t count) { return FrameLengthOf(buffer, count, 4); }

int SASCkFrameValid(const uint8_t* buffer, uint32_t length) { return FrameValid(buffer, length, true); }

}  // namespace zv
