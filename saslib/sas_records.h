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

// Device record (code 0xF3 function 0 or 6), 248 bytes.
struct _HD_Info {
    le16 parent;               // 0: port multiplier coordinates (low target, high LUN); an SES
                               //    device's record holds its expander's target here
    uint8_t attachment;        // 2: 2 behind a port multiplier, 3 in an enclosure slot
    uint8_t reserved3;
    uint8_t pmPort;            // 4: port on the port multiplier
    uint8_t reserved5[31];
    uint8_t target;            // 36: own coordinates
    uint8_t lun;               // 37
    uint8_t inMap;             // 38: 1 when the device belongs in the device map
    uint8_t reserved39[5];
    uint8_t sasAddress[8];     // 44: most significant byte first
    uint8_t reserved52[14];
    uint8_t interfaceType;     // 66: kSasIf*
    uint8_t reserved67[4];
    uint8_t deviceType;        // 71: SCSI peripheral device type (and 32..34, 127)
    le32 capabilities;         // 72: kHdCap*
    uint8_t model[40];         // 76
    uint8_t serial[20];        // 116
    uint8_t firmware[8];       // 136
    le64 capacity;             // 144: 512-byte blocks; 0: no device
    uint8_t reserved152[11];
    uint8_t slot;              // 163: slot inside the enclosure
    uint8_t reserved164[10];
    uint8_t encTarget;         // 174: the enclosure's SES device
    uint8_t encLun;            // 175: low nibble only
    le16 rotationRate;         // 176: 0 not reported, 1 non-rotating, else rpm
    uint8_t reserved178[70];

    uint8_t EncLun() const { return static_cast<uint8_t>(encLun & 0x0F); }
};
static_assert(sizeof(_HD_Info) == 248, "device record size");
static_assert(offsetof(_HD_Info, attachment) == 2 && offsetof(_HD_Info, pmPort) == 4 &&
                  offsetof(_HD_Info, target) == 36 && offsetof(_HD_Info, inMap) == 38 &&
                  offsetof(_HD_Info, sasAddress) == 44 && offsetof(_HD_Info, interfaceType) == 66 &&
                  offsetof(_HD_Info, deviceType) == 71 && offsetof(_HD_Info, capabilities) == 72 &&
                  offsetof(_HD_Info, model) == 76 && offsetof(_HD_Info, serial) == 116 &&
                  offsetof(_HD_Info, firmware) == 136 && offsetof(_HD_Info, capacity) == 144 &&
                  offsetof(_HD_Info, slot) == 163 && offsetof(_HD_Info, encTarget) == 174 &&
                  offsetof(_HD_Info, rotationRate) == 176,
              "device record layout");

constexpr uint8_t kSasAttachPm = 2;
constexpr uint8_t kSasAttachEnclosure = 3;

// Interface types (byte 66).
constexpr uint8_t kSasIfSata = 1, kSasIfPata = 2, kSasIfSas = 4, kSasIfAtapi = 8, kSasIfTape = 16,
                  kSasIfSes = 32, kSasIfChanger = 64;
// Peripheral device types of byte 71 beyond the SCSI ones.
constexpr uint8_t kSasDevDisk = 0, kSasDevEnclosure = 13, kSasDevExpander = 32, kSasDevPm = 33,
                  kSasDevSes = 34, kSasDevLun = 127;

// Capability bits (bytes 72..75).
constexpr uint32_t kHdCapNcq = 0x01, kHdCap15G = 0x04, kHdCap30G = 0x08, kHdCap60G = 0x10,
                   kHdCapWriteCache = 0x20, kHdCapLba48 = 0x40, kHdCapSmart = 0x80, kHdCapTrim = 0x100;

// Rotation rates with a meaning of their own.
constexpr uint16_t kRotationNotReported = 0, kRotationSolidState = 1;

// Port multiplier record (function 2), 80 bytes.
struct _PM_Info {
    uint8_t reserved0[65];
    uint8_t productRev;        // 65
    uint8_t pmRev;             // 66
    uint8_t portCount;         // 67
    le16 vendorId;             // 68
    le16 deviceId;             // 70
    uint8_t reserved72[8];
};
static_assert(sizeof(_PM_Info) == 80, "port multiplier record size");
static_assert(offsetof(_PM_Info, productRev) == 65 && offsetof(_PM_Info, vendorId) == 68 &&
                  offsetof(_PM_Info, deviceId) == 70,
              "port multiplier record layout");

// Expander record (function 1), 132 bytes.
struct _Exp_Info {
    le16 parent;               // 0: matched against its SES device's record
    uint8_t reserved2[42];
    uint8_t sasAddress[8];     // 44: least significant byte first
    uint8_t reserved52[15];
    uint8_t phyCount;          // 67
    uint8_t reserved68[4];
    uint8_t vendor[9];         // 72: 8 characters and a zero
    uint8_t product[17];       // 81: 16 and a zero
    uint8_t revision[5];       // 98: 4 and a zero
    uint8_t reserved103[29];
};
static_assert(sizeof(_Exp_Info) == 132, "expander record size");
static_assert(offsetof(_Exp_Info, sasAddress) == 44 && offsetof(_Exp_Info, phyCount) == 67 &&
                  offsetof(_Exp_Info, vendor) == 72 && offsetof(_Exp_Info, product) == 81 &&
                  offsetof(_Exp_Info, revision) == 98,
              "expander record layout");

// Per-disk configuration (function 3), 8 bytes.
struct _HD_Config {
    uint8_t writeCache;        // 0: non-zero enabled
    uint8_t smart;             // 1: non-zero enabled
    uint8_t reserved2;
    uint8_t linkRate;          // 3: 1 1.5 Gb/s, 2 3.0 Gb/s, 3 6.0 Gb/s
    uint8_t reserved4[4];
};
static_assert(sizeof(_HD_Config) == 8, "disk configuration size");

// Per-disk S.M.A.R.T. status (function 8), 4 bytes, carried for the caller.
struct _HD_SmartStatus {
    uint8_t bytes[4];
};
static_assert(sizeof(_HD_SmartStatus) == 4, "disk S.M.A.R.T. status size");

// Device map: a count and 128 entries, each a device record followed by the
// number of extra logical units that follow it in the map.
struct _DRV_MAP_SAS_ENTRY {
    _HD_Info info;
    le32 extraLuns;
};
static_assert(sizeof(_DRV_MAP_SAS_ENTRY) == 252, "device map entry size");
constexpr uint32_t kSasMaxDevices = 128;
struct _DRV_MAP_SAS {
    le32 count;
    _DRV_MAP_SAS_ENTRY entry[kSasMaxDevices];
};
static_assert(sizeof(_DRV_MAP_SAS) == 32260, "device map size");

// Expander map: targets 136 to 143.
constexpr uint8_t kSasFirstExpander = 136, kSasExpanderCount = 8;
struct _EXP_MAP_SAS {
    le32 count;
    _Exp_Info entry[kSasExpanderCount];
};

// Targets of the device kinds.
constexpr uint8_t kSasFirstEnclosure = 128, kSasEnclosureCount = 9;
constexpr uint8_t kSasFirstPm = 144, kSasPmCount = 8;
constexpr uint8_t kSasDiskTargets = 128;

// One entry of the adapter's event ring (32 bytes).
struct _EVENT_ELEMENT {
    le32 time;                 // bit 31: seconds since 1970; else packed; 0, ~0: no event
    le16 target;               // 4
    uint8_t reserved6;
    uint8_t deviceKind;        // 7: kSasEvDev*; 0xFF no event
    le16 type;                 // 8
    uint8_t reserved10[2];
    le16 location;             // 12: low slot/enclosure target, high parent number
    le16 flags;                // 14: bit 0: error information present
    le64 errorInfo;            // 16
    uint8_t reserved24[8];
};
static_assert(sizeof(_EVENT_ELEMENT) == 32, "event entry size");
static_assert(offsetof(_EVENT_ELEMENT, deviceKind) == 7 && offsetof(_EVENT_ELEMENT, type) == 8 &&
                  offsetof(_EVENT_ELEMENT, location) == 12 && offsetof(_EVENT_ELEMENT, errorInfo) == 16,
              "event entry layout");
constexpr uint32_t kSasEventRingSize = 128;
constexpr uint8_t kSasEvDevMessage = 0, kSasEvDevPmSlot = 1, kSasEvDevExpSlot = 2, kSasEvDevHbaSlot = 3,
                  kSasEvDevNone = 4, kSasEvDevExpander = 5, kSasEvDevExpEnclosure = 6, kSasEvDevHba = 7;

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
