// Constants of the SAS adapter's firmware protocol, shared by the library
// and the simulated adapter.
#pragma once
#include <cstdint>

namespace zv {

constexpr uint32_t kSasEventPageSize = 4096;

// Adapter flash: 512-byte blocks; the last 256 bytes sum to 0 modulo 256,
// the final byte being the checksum of the 255 before it. The identity texts
// end this many bytes before the end of the flash.
constexpr uint32_t kSasFlashBlockSize = 512;
constexpr uint32_t kSasFlashTailSize = 256;
constexpr uint32_t kSasModelStringBack = 42;
constexpr uint32_t kSasVendorStringBack = 80;

// Flash requests: code 0xF6, function byte first.
constexpr uint8_t kSasCmdFlash = 0xF6;
constexpr uint8_t kSasFlashFnSize = 0;
constexpr uint8_t kSasFlashFnRead = 1;
constexpr uint8_t kSasFlashFnErase = 2;
constexpr uint8_t kSasFlashFnWrite = 3;
constexpr uint32_t kSasFlashReadDataLen = 511;    // function, address (LE32), 506 zero bytes
constexpr uint32_t kSasFlashWriteDataLen = 527;   // function, address (LE32), 10 zero bytes, one block
constexpr uint32_t kSasFlashWriteBlockAt = 15;    // where the block starts in the write request
constexpr uint32_t kSasFlashReplyCap = 4160;
constexpr uint32_t kSasFlashEraseReplyCap = 4;

}  // namespace zv
