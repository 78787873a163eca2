// Fixed-layout records of the RAID controller firmware.
//
// Each record is the firmware's reply payload, byte for byte: every offset is
// a wire offset and a field offset at the same time. All fields are byte
// arrays (alignment 1), so the layout is the same on x86-64 and i386; numbers
// are little-endian and decoded through le16/le32/le64.
#pragma once
#include <cstddef>
#include <cstdint>

#include "util/le.h"

namespace zv {

// System information, command 35 (256 bytes).
struct sSYSTEM_INFO {
    uint8_t text0[40];
    uint8_t serialNumber[16];
    uint8_t firmwareVersion[16];   // chars at 57, 59, 60: version digits
    uint8_t bootRomVersion[16];
    uint8_t rsv88[16];
    uint8_t controllerName[8];
    uint8_t rsv112[4];
    uint8_t ipAddress[4];          // most significant part first
    le32 rsv120;
    le32 cpuClockMHz;
    le32 iCacheSize;
    le32 dCacheSize;
    le32 sCacheSize;
    le32 memorySizeMB;
    le32 memoryClockMHz;
    le32 eventCapacity;
    uint8_t fibreNameSeed[6];
    uint8_t rsv158[2];
    uint8_t hostMode;
    uint8_t maxSataMode;
    uint8_t eccMemory;
    uint8_t rsv163[11];
    uint8_t driveSlotCount;
    uint8_t rsv175[2];
    uint8_t maxVolumeSets;
    uint8_t maxRaidSets;
    uint8_t hasEthernet;
    uint8_t raid6Support;
    uint8_t rsv181[3];
    le32 rsv184;
    uint8_t platformCode;
    uint8_t interfaceType;
    uint8_t rsv190[3];
    uint8_t enclosureCount;
    uint8_t compositeVolumes;
    uint8_t utcClock;
    uint8_t rsv196[4];
    le64 controllerSasAddress;
    uint8_t controllerNameSuffix[48];
};
static_assert(sizeof(sSYSTEM_INFO) == 256, "sSYSTEM_INFO size");
static_assert(offsetof(sSYSTEM_INFO, firmwareVersion) == 56, "firmwareVersion");
static_assert(offsetof(sSYSTEM_INFO, controllerName) == 104, "controllerName");
static_assert(offsetof(sSYSTEM_INFO, ipAddress) == 116, "ipAddress");
static_assert(offsetof(sSYSTEM_INFO, cpuClockMHz) == 124, "cpuClockMHz");
static_assert(offsetof(sSYSTEM_INFO, eventCapacity) == 148, "eventCapacity");
static_assert(offsetof(sSYSTEM_INFO, hostMode) == 160, "hostMode");
static_assert(offsetof(sSYSTEM_INFO, driveSlotCount) == 174, "driveSlotCount");
static_assert(offsetof(sSYSTEM_INFO, maxVolumeSets) == 177, "maxVolumeSets");
static_assert(offsetof(sSYSTEM_INFO, platformCode) == 188, "platformCode");
static_assert(offsetof(sSYSTEM_INFO, interfaceType) == 189, "interfaceType");
static_assert(offsetof(sSYSTEM_INFO, enclosureCount) == 193, "enclosureCount");
static_assert(offsetof(sSYSTEM_INFO, controllerSasAddress) == 200, "controllerSasAddress");
static_assert(offsetof(sSYSTEM_INFO, controllerNameSuffix) == 208, "controllerNameSuffix");

// Interface types in the system information: 2 SATA, 3 SAS. The SAS
// controllers number drives by enclosure and slot, keep mail settings per
// recipient and have their own drive tests and sensor pages.
constexpr uint8_t kInterfaceSata = 2;
constexpr uint8_t kInterfaceSas = 3;
inline bool IsSas(const sSYSTEM_INFO& s) { return s.interfaceType == kInterfaceSas; }

// RAID set, command 32 (272 bytes).
struct sGUI_RAIDSET {
    uint8_t raidSetName[16];
    le32 memberSizeLow;
    le32 memberSizeHigh;
    le32 degradedMark;
    uint8_t memberSlot[32];        // 255: member missing
    uint8_t priorMemberCount;
    uint8_t memberCount;           // 0 in a reply: no such RAID set
    uint8_t raidSetState;          // 0x04 active, 0x01 known, 0x80 pass-through
    uint8_t volumeCount;
    uint8_t volumeIndexLow[16];    // positions 0..15
    uint8_t rsv80[2];
    uint8_t volumeLimitCode;
    uint8_t freeSegmentCount;
    le32 freeSegment[8];           // units of 512 blocks
    uint8_t rsv116[12];
    uint8_t volumeIndexHigh[112];  // positions 16..127
    uint8_t memberEnclosure[32];

    // The i-th volume set of this RAID set; the list is split in two.
    uint8_t VolumeIndexAt(unsigned i) const {
        return i < 16 ? volumeIndexLow[i] : (i < 128 ? volumeIndexHigh[i - 16] : 0);
    }
    void SetVolumeIndexAt(unsigned i, uint8_t v) {
        if (i < 16) volumeIndexLow[i] = v;
        else if (i < 128) volumeIndexHigh[i - 16] = v;
    }
};
static_assert(sizeof(sGUI_RAIDSET) == 272, "sGUI_RAIDSET size");
static_assert(offsetof(sGUI_RAIDSET, memberSlot) == 28, "memberSlot");
static_assert(offsetof(sGUI_RAIDSET, priorMemberCount) == 60, "priorMemberCount");
static_assert(offsetof(sGUI_RAIDSET, volumeIndexLow) == 64, "volumeIndexLow");
static_assert(offsetof(sGUI_RAIDSET, volumeLimitCode) == 82, "volumeLimitCode");
static_assert(offsetof(sGUI_RAIDSET, freeSegment) == 84, "freeSegment");
static_assert(offsetof(sGUI_RAIDSET, volumeIndexHigh) == 128, "volumeIndexHigh");
static_assert(offsetof(sGUI_RAIDSET, memberEnclosure) == 240, "memberEnclosure");

// Volume set, command 33 (120 bytes; bytes 64.. only in the extended layout).
struct sGUI_VOLUMESET {
    uint8_t volumeName[16];
    le32 capacityLow;              // 0 in a reply: no such volume set
    le32 capacityHigh;
    le32 rebuildMembers;
    le32 stripeBlocks;
    le32 rebuiltMembers;
    le32 rsv36;
    le32 volumeStatus;
    le32 progress;                 // tenths of a percent
    uint8_t scsiChannel;           // 2: both channels
    uint8_t scsiId;
    uint8_t scsiLun;
    uint8_t taggedQueuing;
    uint8_t cacheMode;
    uint8_t transferMode;
    uint8_t memberCount;
    uint8_t raidLevel;
    uint8_t mappingFlag;
    uint8_t rsv57;
    uint8_t raidSetIndex;
    uint8_t rsv59;
    le32 rsv60;
    le32 volumeFlags;
    uint8_t rsv68[16];
    uint8_t subSetCount;
    uint8_t keyType;
    uint8_t keyAssigned;
    uint8_t rsv87;
    le32 rsv88;
    uint8_t volumeSerial[16];
    uint8_t rsv108[12];
};
static_assert(sizeof(sGUI_VOLUMESET) == 120, "sGUI_VOLUMESET size");
static_assert(offsetof(sGUI_VOLUMESET, capacityLow) == 16, "capacityLow");
static_assert(offsetof(sGUI_VOLUMESET, volumeStatus) == 40, "volumeStatus");
static_assert(offsetof(sGUI_VOLUMESET, scsiChannel) == 48, "scsiChannel");
static_assert(offsetof(sGUI_VOLUMESET, raidLevel) == 55, "raidLevel");
static_assert(offsetof(sGUI_VOLUMESET, raidSetIndex) == 58, "raidSetIndex");
static_assert(offsetof(sGUI_VOLUMESET, volumeFlags) == 64, "volumeFlags");
static_assert(offsetof(sGUI_VOLUMESET, subSetCount) == 84, "subSetCount");
static_assert(offsetof(sGUI_VOLUMESET, rsv88) == 88, "rsv88");
static_assert(offsetof(sGUI_VOLUMESET, volumeSerial) == 92, "volumeSerial");

// Volume status bits.
enum : uint32_t {
    VS_INITIALIZING = 0x001, VS_FAILED = 0x002, VS_MIGRATING = 0x004, VS_REBUILDING = 0x008,
    VS_NEED_INIT = 0x010, VS_NEED_MIGRATE = 0x020, VS_NEED_REBUILD = 0x080,
    VS_CHECKING = 0x100, VS_NEED_CHECK = 0x200,
};
// Extended volume flags.
enum : uint32_t {
    VF_WRITE_PROTECT = 0x4000, VF_ENCRYPTED = 0x8000, VF_KEY_LOADED = 0x40000000,
    VF_COMPOSITE = 0x100000, VF_COMPOSITE_PART = 0x100,
};

// ATA health entry: 16-bit number, current value, threshold.
struct sSMART_ENTRY {
    le16 raw;
    uint8_t value;
    uint8_t threshold;
};
static_assert(sizeof(sSMART_ENTRY) == 4, "sSMART_ENTRY");

// Physical drive, command 34 (274 bytes).
struct sGUI_PHY_DRV {
    uint8_t modelName[40];
    uint8_t serialNumber[20];
    uint8_t firmwareRev[8];
    le32 capacityLow;
    le32 capacityHigh;
    le16 driveState;               // zero low byte in a reply: empty slot
    uint8_t rsv78[2];
    uint8_t hotSpareScope;         // 0 global, 1 RAID set, 2 enclosure
    uint8_t raidSetIndex;          // 255: none
    uint8_t rsv82[6];
    le32 mediaErrors;
    le32 timeouts;
    le64 sasAddress;
    union {
        // Interface types 1 and 2, and SATA drives (state bit 0x100) on type 3.
        struct {
            sSMART_ENTRY entry[7];  // read err, spin-up, realloc, seek err, spin retries, calib retries, temperature
            uint8_t rsv[140];
        } ata;
        // SAS drives on interface type 3.
        struct {
            le16 rotationSpeed;
            le16 temperature;
            uint8_t rsv108[4];
            le64 counter[20];
        } sas;
        uint8_t raw[168];
    } health;
    le16 hotSpareRaidSet;
};
static_assert(sizeof(sGUI_PHY_DRV) == 274, "sGUI_PHY_DRV size");
static_assert(offsetof(sGUI_PHY_DRV, capacityLow) == 68, "capacityLow");
static_assert(offsetof(sGUI_PHY_DRV, driveState) == 76, "driveState");
static_assert(offsetof(sGUI_PHY_DRV, hotSpareScope) == 80, "hotSpareScope");
static_assert(offsetof(sGUI_PHY_DRV, mediaErrors) == 88, "mediaErrors");
static_assert(offsetof(sGUI_PHY_DRV, sasAddress) == 96, "sasAddress");
static_assert(offsetof(sGUI_PHY_DRV, health) == 104, "health");
static_assert(offsetof(sGUI_PHY_DRV, hotSpareRaidSet) == 272, "hotSpareRaidSet");

// Drive state bits.
enum : uint16_t {
    DS_PASSTHROUGH = 0x0002, DS_OFFLINE = 0x0004, DS_MEMBER_A = 0x0008, DS_FAILED = 0x0010,
    DS_HOTSPARE = 0x0020, DS_FREE = 0x0040, DS_MEMBER_B = 0x0080, DS_SATA = 0x0100,
};

// Maps: a count followed by a fixed array of entries; the caller owns them.
struct _RAID_MAP_ENTRY {
    le32 index;
    sGUI_RAIDSET set;
};
struct _RAID_MAP {
    le32 count;
    _RAID_MAP_ENTRY entry[128];
    static constexpr unsigned kCapacity = 128;
};
struct _VOL_MAP_ENTRY {
    le32 index;
    sGUI_VOLUMESET vol;
};
struct _VOL_MAP {
    le32 count;
    _VOL_MAP_ENTRY entry[128];
    static constexpr unsigned kCapacity = 128;
};
struct _DRV_MAP_ENTRY {
    uint8_t enclosure;
    uint8_t slot;
    sGUI_PHY_DRV drv;
};
struct _DRV_MAP {
    le32 count;
    _DRV_MAP_ENTRY entry[320];
    static constexpr unsigned kCapacity = 320;
};
static_assert(sizeof(_RAID_MAP_ENTRY) == 276, "_RAID_MAP_ENTRY");
static_assert(sizeof(_VOL_MAP_ENTRY) == 124, "_VOL_MAP_ENTRY");
static_assert(sizeof(_DRV_MAP_ENTRY) == 276, "_DRV_MAP_ENTRY");

// Capacity halves joined into one 64-bit block count.
inline uint64_t JoinCapacity(uint32_t low, uint32_t high) {
    return (static_cast<uint64_t>(high) << 32) | low;
}
// Blocks to decimal gigabytes, as every display shows them.
inline double BlocksToGB(uint64_t blocks) {
    return static_cast<double>(blocks) * 512.0 / 1000.0 / 1000.0 / 1000.0;
}

}  // namespace zv
