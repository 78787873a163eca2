// Records of the SAS adapter firmware (code 0xF0 replies), laid out byte for
// byte as the adapter sends them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "util/le.h"

namespace zv {

// Adapter information (function 1 of code 0xF0), 104 bytes.
struct _Adapter_Info {
    uint8_t reserved0[64];     // not interpreted
    le16 vendorId;             // PCI vendor identifier
    uint8_t reserved66[2];
    le16 deviceId;             // PCI device identifier: selects the model name
    uint8_t reserved70[2];
    uint8_t portCount;
    uint8_t reserved73[3];
    uint8_t chipRevision;
    uint8_t reserved77[13];
    uint8_t maxDevices;
    uint8_t maxExpanders;      // 0: expanders not supported
    uint8_t maxPortMultipliers;// 0: port multipliers not supported
    uint8_t reserved93[11];
};
static_assert(sizeof(_Adapter_Info) == 104, "adapter information size");
static_assert(offsetof(_Adapter_Info, vendorId) == 64 && offsetof(_Adapter_Info, deviceId) == 68 &&
                  offsetof(_Adapter_Info, portCount) == 72 && offsetof(_Adapter_Info, chipRevision) == 76 &&
                  offsetof(_Adapter_Info, maxDevices) == 90 && offsetof(_Adapter_Info, maxExpanders) == 91 &&
                  offsetof(_Adapter_Info, maxPortMultipliers) == 92,
              "adapter information layout");

// Adapter configuration (function 2 reply, function 3 payload), 8 bytes.
struct _Adapter_Config {
    le32 flags;                // option bits below
    uint8_t carried[4];        // written back unchanged
};
static_assert(sizeof(_Adapter_Config) == 8, "adapter configuration size");

constexpr uint32_t kHbaCfgNcq = 0x20;
constexpr uint32_t kHbaCfgSmartPolling = 0x40;
constexpr uint32_t kHbaCfgWriteCache = 0x80;
constexpr uint32_t kHbaCfgLinkRateMask = 0x700;   // 0 auto, 1 1.5 Gb/s, 2 3.0 Gb/s, 3 6.0 Gb/s
constexpr uint32_t kHbaCfgLinkRateShift = 8;
constexpr uint32_t kHbaCfgXfer4MB = 0x800;

// Command codes and adapter functions.
constexpr uint8_t kSasCmdAdapter = 0xF0;
constexpr uint8_t kSasFnGetInfo = 1;
constexpr uint8_t kSasFnGetConfig = 2;
constexpr uint8_t kSasFnSetConfig = 3;
constexpr uint8_t kSasFnRediscover = 6;
constexpr uint32_t kSasSetConfigDataLen = 23;   // function, 14 zero bytes, the record

// Model names of the adapter list.
constexpr uint16_t kSasDevice6300 = 0x6300;
constexpr uint16_t kSasDevice6320 = 0x6320;

}  // namespace zv
