// Records of the drive pass-through and SMART requests (code 28): the ATA
// and SCSI command records the caller fills, the drive's SMART attribute and
// threshold pages, its IDENTIFY DEVICE data and the read/write test status.
//
// All fields are byte arrays (alignment 1): the layouts are the same on
// x86-64 and i386, and numbers are decoded through le16/le32.
#pragma once
#include <cstddef>
#include <cstdint>

#include "util/le.h"

namespace zv {

// One ATA register-level command with at most one 512-byte block (528
// bytes, owned by the caller, read and rewritten by KivAtaPassthroughCmd).
struct _ATA_PASSTHROUGH_COMMAND {
    uint8_t features;
    uint8_t sectorCount;   // set by the call; afterwards the returned count
    uint8_t lbaLow;        // afterwards the returned value
    uint8_t lbaMid;
    uint8_t lbaHigh;
    uint8_t device;
    uint8_t command;
    uint8_t status;        // out: status register
    uint8_t error;         // out: error register
    uint8_t rsv9[6];
    uint8_t direction;     // 1 data in, 2 data out, other values no data
    uint8_t data[512];
};
static_assert(sizeof(_ATA_PASSTHROUGH_COMMAND) == 528, "_ATA_PASSTHROUGH_COMMAND size");
static_assert(offsetof(_ATA_PASSTHROUGH_COMMAND, status) == 7, "status");
static_assert(offsetof(_ATA_PASSTHROUGH_COMMAND, direction) == 15, "direction");
static_assert(offsetof(_ATA_PASSTHROUGH_COMMAND, data) == 16, "data");

enum : uint8_t { ATA_DIR_IN = 1, ATA_DIR_OUT = 2 };

// ATA commands and SMART features the tool sends.
enum : uint8_t {
    ATA_CMD_IDENTIFY = 0xEC,
    ATA_CMD_SMART = 0xB0,
    ATA_SMART_READ_DATA = 0xD0,
    ATA_SMART_READ_THRESHOLDS = 0xD1,
    ATA_SMART_EXEC_OFFLINE = 0xD4,
    ATA_SMART_LBA_MID = 0x4F,    // signature the SMART command carries in LBA mid/high
    ATA_SMART_LBA_HIGH = 0xC2,
};

// Most data bytes a SCSI pass-through reply can carry (a 4096-byte reply
// less the status and length head), and most a request can send.
constexpr uint32_t kScsiPassthroughMaxIn = 4086;
constexpr uint32_t kScsiPassthroughMaxOut = 578;
constexpr uint32_t kScsiPassthroughHead = 24;   // bytes before `data`

// One SCSI command with its data (owned by the caller). The record may be
// shorter than this struct: callers pass the size they own, and the data
// area is what follows the 24-byte head.
struct _SCSI_PASSTHROUGH_COMMAND {
    uint8_t cdb[16];       // after a failed command: the first 6 reply bytes
    uint8_t cdbLength;     // at most 16
    uint8_t direction;     // 0 no data, 2 data to the drive, other values from it
    uint8_t rsv18[2];
    le32 dataLength;       // bytes to send (direction 2); after data in: bytes received
    uint8_t data[kScsiPassthroughMaxIn];
};
static_assert(offsetof(_SCSI_PASSTHROUGH_COMMAND, cdbLength) == 16, "cdbLength");
static_assert(offsetof(_SCSI_PASSTHROUGH_COMMAND, dataLength) == 20, "dataLength");
static_assert(offsetof(_SCSI_PASSTHROUGH_COMMAND, data) == kScsiPassthroughHead, "data");
static_assert(sizeof(_SCSI_PASSTHROUGH_COMMAND) == kScsiPassthroughHead + kScsiPassthroughMaxIn, "size");

enum : uint8_t { SCSI_DIR_NONE = 0, SCSI_DIR_OUT = 2 };
// The drive status a SCSI reply may carry that means the same as good.
constexpr uint8_t kScsiStatusGoodAlias = 0xE1;

// SMART attribute data (the drive's SMART READ DATA page, 512 bytes).
struct _SMART_ATTR_ENTRY {
    uint8_t id;            // 0: unused entry
    le16 flags;
    uint8_t value;         // current
    uint8_t worst;
    uint8_t raw[6];        // little-endian, 48 bits
    uint8_t reserved;
};
static_assert(sizeof(_SMART_ATTR_ENTRY) == 12, "_SMART_ATTR_ENTRY");

constexpr uint32_t kSmartEntries = 30;
constexpr uint32_t kSmartPageSize = 512;   // the attribute and the threshold page

struct _SMART_ATTR_DATA {
    le16 revision;
    _SMART_ATTR_ENTRY attr[kSmartEntries];
    uint8_t offlineStatus;
    uint8_t selfTestStatus;   // upper four bits 0xF: a self-test is running
    uint8_t rsv364[148];
};
static_assert(sizeof(_SMART_ATTR_DATA) == 512, "_SMART_ATTR_DATA size");
static_assert(offsetof(_SMART_ATTR_DATA, selfTestStatus) == 363, "selfTestStatus");

// SMART thresholds (the drive's SMART READ THRESHOLDS page, 512 bytes).
struct _SMART_THRESHOLD_ENTRY {
    uint8_t id;
    uint8_t threshold;
    uint8_t reserved[10];
};
static_assert(sizeof(_SMART_THRESHOLD_ENTRY) == 12, "_SMART_THRESHOLD_ENTRY");

struct _SMART_ATTR_THRE_DATA {
    le16 revision;
    _SMART_THRESHOLD_ENTRY entry[kSmartEntries];
    uint8_t rsv362[150];
};
static_assert(sizeof(_SMART_ATTR_THRE_DATA) == 512, "_SMART_ATTR_THRE_DATA size");

// IDENTIFY DEVICE data: word 217 (bytes 434-435) is 1 on a solid-state drive.
constexpr uint32_t kIdentifyDataLen = 512;
constexpr uint32_t kIdentifyRotationOffset = 434;

// Read/write test status (reply of SMART function 18, 18 bytes).
struct _RWTEST_STATUS {
    uint8_t rsv0;
    uint8_t state;         // 4 finished, 5 running
    le32 readRate;         // the display shows each number times 10
    le32 readErrors;
    le32 writeRate;
    le32 writeErrors;
};
static_assert(sizeof(_RWTEST_STATUS) == 18, "_RWTEST_STATUS size");

enum : uint8_t { RWTEST_FINISHED = 4, RWTEST_RUNNING = 5 };

}  // namespace zv
