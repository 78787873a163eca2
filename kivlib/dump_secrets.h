// What a debug dump of a controller exchange must not show: passwords (the
// password requests and the password fields of setup writes and setup page
// replies) and images (of a firmware download block only its header, and the
// start of block 0, are shown, so a key file sent this way shows none of its
// keys).
#pragma once
#include <cstdint>

#include "proto/frame.h"

namespace zv {

// Overwrites with '*' the secret bytes of one exchange in copies of its
// request frame and of the start of its reply area (FrameRules::maskSecrets
// of the controller frames).
void MaskRaidSecrets(uint8_t* sent, uint32_t sentLen, uint8_t* received, uint32_t receivedLen);

}  // namespace zv
