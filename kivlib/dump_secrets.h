// What a debug dump of a controller exchange must not show: passwords (the
// password requests and the password fields of setup writes and setup page
// replies) and images (of a firmware download block only its header, and the
// start of block 0, are shown, so a key file sent this way shows none of its
// keys).
#pragma once
#include <cstdint>
#include <vector>

#include "proto/frame.h"

namespace zv {

// FrameRules::maskSecrets of the controller frames: when the request frame
// `sent` or the start of the reply area `received` holds secrets, copies of
// both with the secret bytes overwritten by '*' (true); else false.
bool MaskRaidSecrets(const uint8_t* sent, uint32_t sentLen, const uint8_t* received, uint32_t receivedLen,
                     std::vector<uint8_t>& maskedSent, std::vector<uint8_t>& maskedReceived);

}  // namespace zv
