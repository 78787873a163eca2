// The controller's setup data: the field table (where each setting lies in
// each of the four setup layouts) and the records gathered from it.
//
// Setup data is a byte area the firmware keeps in non-volatile memory and
// exposes in 512-byte pages (code 31, functions 64 to 66). Where a setting
// lies depends on the controller family: layout 0 (parallel SCSI, SATA and
// SAS families), 1 (fibre channel, up to 16 volume sets), 2 and 3 (fibre
// channel with 128 volume sets; 3 when the setup data passes 32768 bytes).
//
// Header-only and constexpr, so the simulated firmware reads the same table
// the library writes through.
#pragma once
#include <cstddef>
#include <cstdint>

#include "util/le.h"

namespace zv {

constexpr int kSetupLayouts = 4;
constexpr uint32_t kSetupPageSize = 512;
// Bytes of setup data of each layout (the simulated firmware's image sizes;
// every field of a layout ends inside its own).
constexpr uint32_t kSetupDataBytes[kSetupLayouts] = {1024, 4096, 32768, 98304};
// Page buffers of the field reads, and of the layout test of the fibre
// platforms (setup data larger than this is layout 3).
constexpr uint32_t kSetupReadBuffer = 40960;
constexpr uint32_t kSetupReadBufferLarge = 98368;
constexpr uint32_t kSetupLayoutProbeBuffer = 32768;

// A byte range of the setup data, and the adjustment a caller passes to a
// field read or write.
struct CFieldInfo {
    int64_t offset;    // -1: the field does not exist in this layout
    int64_t length;    // 0 with offset -1
    uint32_t flags;    // adjustment bits below
    constexpr CFieldInfo() : offset(0), length(0), flags(0) {}
    constexpr CFieldInfo(int64_t o, int64_t l, uint32_t f = 0) : offset(o), length(l), flags(f) {}
    constexpr bool Exists() const { return offset >= 0 && length > 0; }
};

// Adjustment bits, applied in this order. Writes apply only the offset bits.
enum : uint32_t {
    FI_SET_OFFSET = 0x01,   // offset = adjust.offset
    FI_ADD_OFFSET = 0x02,   // offset += adjust.offset
    FI_SUB_OFFSET = 0x04,   // offset -= adjust.offset
    FI_SET_LENGTH = 0x08,   // length = adjust.length
    FI_ADD_LENGTH = 0x10,   // length += adjust.length
    FI_SUB_LENGTH = 0x20,   // length -= adjust.length
    FI_OFFSET_BITS = FI_SET_OFFSET | FI_ADD_OFFSET | FI_SUB_OFFSET,
};

// Table flags of a field: kept when the setup data is saved to a file
// (otherwise zeroed there), and written back when a file is restored.
enum : uint32_t {
    SF_SAVED = 0x02,
    SF_RESTORED = 0x04,
};

struct CTableEntry {
    uint32_t field;
    uint32_t flags;
    CFieldInfo table[kSetupLayouts];
};

namespace setup_detail {
constexpr CFieldInfo kNone{-1, 0};
}  // namespace setup_detail

constexpr int kSetupFieldCount = 118;

// The field table: every field number 0 to 117, its flags and its place in
// layouts 0 to 3. Look fields up by number (gettablelist), not by position.
constexpr CTableEntry kSetupFieldTable[kSetupFieldCount] = {
#define kNone setup_detail::kNone
    {0, 7, {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
    {1, 7, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
    {2, 7, {{2, 1}, {2, 1}, {2, 1}, {2, 1}}},
    {3, 7, {{3, 1}, {3, 1}, {3, 1}, {3, 1}}},
    {4, 7, {{4, 1}, {4, 1}, {4, 1}, {4, 1}}},
    {5, 7, {{5, 1}, {5, 1}, {5, 1}, {5, 1}}},
    {6, 7, {{6, 1}, {6, 1}, {6, 1}, {6, 1}}},
    {7, 7, {{7, 1}, {7, 1}, {7, 1}, {7, 1}}},
    {8, 7, {{8, 1}, {8, 1}, {8, 1}, {8, 1}}},
    {9, 7, {{9, 1}, {9, 1}, {9, 1}, {9, 1}}},
    {10, 7, {{10, 1}, {10, 1}, {10, 1}, {10, 1}}},
    {11, 7, {{11, 1}, {11, 1}, {11, 1}, {11, 1}}},
    {12, 7, {{12, 1}, {12, 1}, {12, 1}, {12, 1}}},
    {13, 7, {{13, 1}, {13, 1}, {13, 1}, {13, 1}}},
    {14, 7, {{14, 1}, {14, 1}, {14, 1}, {14, 1}}},
    {15, 7, {{15, 1}, {15, 1}, {15, 1}, {15, 1}}},                    // beeper setting
    {16, 7, {{16, 4}, {16, 4}, {16, 4}, {16, 4}}},                    // IP address
    {17, 7, {{20, 4}, {20, 4}, {20, 4}, {20, 4}}},                    // subnet mask
    {18, 7, {{24, 40}, {24, 40}, {24, 40}, {24, 40}}},
    {19, 7, {{64, 8}, {64, 8}, {64, 8}, {64, 8}}},
    {20, 1, {{72, 1}, {72, 1}, {72, 1}, {72, 1}}},                    // password length
    {21, 1, {{73, 15}, {73, 15}, {73, 15}, {73, 15}}},                // password
    {22, 1, {{88, 16}, {88, 16}, {88, 16}, {88, 16}}},
    {23, 7, {kNone, {104, 16}, {104, 16}, {104, 16}}},                // fibre-channel port configuration
    {24, 7, {kNone, {644, 640}, {644, 640}, {644, 4096}}},            // fibre-channel host name list
    {25, 7, {kNone, {1284, 2560}, {1284, 20480}, {4740, 81920}}},     // fibre-channel host filter list
    {26, 7, {{104, 8}, kNone, kNone, kNone}},
    {27, 7, {{112, 8}, kNone, kNone, kNone}},
    {28, 1, {{120, 4}, {120, 4}, {120, 4}, {120, 4}}},
    {29, 7, {{136, 4}, {136, 4}, {136, 4}, {136, 4}}},                // gateway address
    {30, 7, {{140, 4}, {140, 4}, {140, 4}, {140, 4}}},
    {31, 1, {{144, 6}, {144, 6}, {144, 6}, {144, 6}}},
    {32, 7, {{150, 1}, {150, 1}, {150, 1}, {150, 1}}},                // DHCP on/off
    {33, 7, {{151, 1}, {151, 1}, {151, 1}, {151, 1}}},
    {34, 7, {{152, 1}, {152, 1}, {152, 1}, {152, 1}}},                // background task priority
    {35, 7, {{153, 1}, {153, 1}, {153, 1}, {153, 1}}},
    {36, 7, {{154, 1}, {154, 1}, {154, 1}, {154, 1}}},
    {37, 7, {{155, 1}, {155, 1}, {155, 1}, {155, 1}}},
    {38, 7, {{156, 1}, {156, 1}, {156, 1}, {156, 1}}},                // JBOD/RAID host mode
    {39, 7, {{157, 1}, {157, 1}, {157, 1}, {157, 1}}},                // mail event level
    {40, 7, {{158, 1}, {158, 1}, {158, 1}, {158, 1}}},                // mail no-event-in-24-hours notice
    {41, 7, {{159, 1}, {159, 1}, {159, 1}, {159, 1}}},                // disk write cache mode
    {42, 7, {{160, 4}, {160, 4}, {160, 4}, {160, 4}}},                // SMTP server address
    {43, 7, {{164, 50}, {164, 50}, {164, 50}, {164, 50}}},            // SMTP login account name
    {44, 7, {{214, 2}, {214, 2}, {214, 2}, {214, 2}}},                // HTTP port
    {45, 7, {{216, 4}, {216, 4}, {216, 4}, {216, 4}}},                // SCSI target QAS setting
    {46, 7, {{220, 4}, {220, 4}, {220, 4}, {220, 4}}},                // SNMP trap address 1
    {47, 7, {{224, 4}, {224, 4}, {224, 4}, {224, 4}}},                // SNMP trap address 2
    {48, 7, {{228, 4}, {228, 4}, {228, 4}, {228, 4}}},                // SNMP trap address 3
    {49, 7, {{232, 2}, {232, 2}, {232, 2}, {232, 2}}},                // SNMP trap port 1
    {50, 7, {{234, 2}, {234, 2}, {234, 2}, {234, 2}}},                // SNMP trap port 2
    {51, 7, {{236, 2}, {236, 2}, {236, 2}, {236, 2}}},                // SNMP trap port 3
    {52, 7, {{238, 1}, {238, 1}, {238, 1}, {238, 1}}},                // SNMP event level
    {53, 7, {{797, 1}, kNone, kNone, kNone}},                         // SNMP path
    {54, 7, {{239, 1}, {239, 1}, {239, 1}, {239, 1}}},                // disk capacity truncation mode
    {55, 7, {{240, 2}, {240, 2}, {240, 2}, {240, 2}}},                // Telnet port
    {56, 7, {{242, 1}, {242, 1}, {242, 1}, {242, 1}}},                // read ahead
    {57, 7, {{243, 1}, {243, 1}, {243, 1}, {243, 1}}},                // TLER
    {58, 7, {{244, 1}, {244, 1}, {244, 1}, {244, 1}}},                // buffer threshold
    {59, 7, {{245, 1}, {245, 1}, {245, 1}, {245, 1}}},                // timeout
    {60, 7, {{246, 1}, {246, 1}, {246, 1}, {246, 1}}},                // retry count
    {61, 7, {{247, 1}, {247, 1}, {247, 1}, {247, 1}}},                // HDD SMART status polling
    {62, 7, {{248, 1}, {248, 1}, {248, 1}, {248, 1}}},
    {63, 7, {{249, 1}, {249, 1}, {249, 1}, {249, 1}}},                // CPU fan detection
    {64, 7, {{250, 1}, {250, 1}, {250, 1}, {250, 1}}},                // AV stream
    {65, 7, {{252, 4}, {252, 4}, {252, 4}, {252, 4}}},
    {66, 7, {{256, 70}, {256, 70}, {256, 70}, {256, 70}}},            // mail address 1
    {67, 7, {{326, 70}, {326, 70}, {326, 70}, {326, 70}}},            // mail address 2
    {68, 7, {{396, 70}, {396, 70}, {396, 70}, {396, 70}}},            // mail address 3
    {69, 7, {{466, 70}, {466, 70}, {466, 70}, {466, 70}}},            // mail address 4
    {70, 7, {{536, 70}, {536, 70}, {536, 70}, {536, 70}}},            // mail address 5
    {71, 7, {{606, 20}, {606, 20}, {606, 20}, {606, 20}}},            // SMTP login password
    {72, 7, {{626, 16}, {626, 16}, {626, 16}, {626, 16}}},            // SNMP community
    {73, 7, {{642, 32}, {3844, 32}, {21764, 32}, {86660, 32}}},       // SNMP contact
    {74, 7, {{674, 32}, {3876, 32}, {21796, 32}, {86692, 32}}},       // SNMP location
    {75, 7, {{706, 32}, {3908, 32}, {21828, 32}, {86724, 32}}},       // SNMP name
    {76, 1, {{752, 16}, {3948, 16}, {21868, 16}, {86764, 16}}},       // unit serial number
    {77, 7, {{773, 1}, {3973, 1}, {21893, 1}, {86789, 1}}},           // stagger power-on
    {78, 7, {{768, 1}, kNone, kNone, kNone}},                         // auto speed down
    {79, 7, {{769, 1}, {3972, 1}, {21892, 1}, {86788, 1}}},           // HDD read ahead cache
    {80, 7, {{770, 2}, {3974, 2}, {21894, 2}, {86790, 2}}},           // SMTP port
    {81, 7, {{772, 1}, kNone, kNone, kNone}},                         // 2TB mode
    {82, 7, {{780, 1}, {3982, 1}, {21902, 1}, {86798, 1}}},           // auto activate incomplete raid
    {83, 7, {{776, 1}, {3978, 1}, {21898, 1}, {86794, 1}}},           // empty HDD slot LED
    {84, 7, {{777, 1}, {3979, 1}, {21899, 1}, {86795, 1}}},           // HDD spin-down time
    {85, 7, {{155, 1}, {155, 1}, {155, 1}, {155, 1}}},                // SATA NCQ
    {86, 7, {{251, 1}, {251, 1}, {251, 1}, {251, 1}}},                // power supply count / power button control
    {87, 7, {{778, 1}, {3980, 1}, {21900, 1}, {86796, 1}}},           // optimize AV recording
    {88, 7, {{779, 1}, {3981, 1}, {21901, 1}, {86797, 1}}},           // optimize AV edition
    {89, 7, {{788, 1}, kNone, {21909, 1}, {86805, 1}}},               // HDD queue depth
    {90, 7, {{791, 1}, {3989, 1}, {21910, 1}, {86806, 1}}},           // volume data read ahead
    {91, 7, {{793, 1}, {3990, 1}, {21911, 1}, {86807, 1}}},           // HDD low power idle
    {92, 7, {{794, 1}, {3991, 1}, {21912, 1}, {86808, 1}}},           // HDD low RPM mode
    {93, 7, {{741, 1}, {642, 1}, {642, 1}, {642, 1}}},                // NTP time zone
    {94, 7, {{742, 1}, {643, 1}, {643, 1}, {643, 1}}},                // daylight saving
    {95, 7, {{744, 4}, {3940, 4}, {21860, 4}, {86756, 4}}},           // NTP server address 1
    {96, 7, {{748, 4}, {3944, 4}, {21864, 4}, {86760, 4}}},           // NTP server address 2
    {97, 7, {{789, 1}, kNone, kNone, kNone}},                         // SAS mux
    {98, 7, {{792, 1}, kNone, kNone, kNone}},                         // SES2 support
    {99, 7, {{799, 3}, {3993, 3}, {21914, 3}, {86810, 3}}},           // mail event level per address
    {100, 7, {{802, 3}, {3996, 3}, {21917, 3}, {86813, 3}}},          // mail no-event-in-24-hours notice per address
    {101, 7, {{805, 1}, kNone, kNone, kNone}},                        // boot PHY status
    {102, 7, {{806, 1}, kNone, {21920, 1}, {86816, 1}}},              // SATA150 support
    {103, 7, {{807, 1}, kNone, kNone, kNone}},                        // max command length
    {104, 7, {{808, 1}, {3999, 1}, {21921, 1}, {86817, 1}}},          // read performance margin
    {105, 7, {{809, 1}, {4000, 1}, {21922, 1}, {86818, 1}}},          // write performance margin
    {106, 7, {{810, 1}, {4001, 1}, {21923, 1}, {86819, 1}}},          // read and discard parity data
    {107, 7, {{811, 1}, {4002, 1}, {21924, 1}, {86820, 1}}},
    {108, 7, {{812, 1}, {4003, 1}, {21925, 1}, {86821, 1}}},          // SMART polling interval
    {109, 7, {{813, 1}, {4004, 1}, {21926, 1}, {86822, 1}}},          // SMART option for HDD
    {110, 7, {{814, 1}, {4005, 1}, {21927, 1}, {86823, 1}}},          // SATA HDD speed, setting 0
    {111, 7, {{815, 1}, {4006, 1}, {21928, 1}, {86824, 1}}},          // SATA HDD speed, setting 1
    {112, 7, {{816, 1}, {4007, 1}, {21929, 1}, {86825, 1}}},          // SATA HDD speed, setting 2
    {113, 7, {{817, 1}, {4008, 1}, {21930, 1}, {86826, 1}}},
    {114, 7, {{818, 1}, {4009, 1}, {21931, 1}, {86827, 1}}},
    {115, 7, {{819, 1}, {4010, 1}, {21932, 1}, {86828, 1}}},
    {116, 7, {{820, 1}, {4011, 1}, {21933, 1}, {86829, 1}}},          // write same for initialization
    {117, 7, {{822, 1}, {4013, 1}, {21935, 1}, {86831, 1}}},          // hot plugged disk for rebuilding
#undef kNone
};

// The entry of a field number, or null.
constexpr const CTableEntry* gettablelist(uint32_t field) {
    for (const CTableEntry& e : kSetupFieldTable)
        if (e.field == field) return &e;
    return nullptr;
}

// The place of a field in layout `table` (0 to 3); false for a field number
// that is not in the table or a layout number out of range. A field that the
// layout lacks gives offset -1, length 0.
constexpr bool gettablefieldinfo(int table, uint32_t field, CFieldInfo* out) {
    const CTableEntry* e = gettablelist(field);
    if (!e || table < 0 || table >= kSetupLayouts) return false;
    *out = e->table[table];
    return true;
}

// ---- compile-time checks of the table --------------------------------------

namespace setup_detail {

constexpr bool EveryFieldOnce() {
    for (uint32_t f = 0; f < static_cast<uint32_t>(kSetupFieldCount); ++f) {
        int seen = 0;
        for (const CTableEntry& e : kSetupFieldTable) seen += e.field == f;
        if (seen != 1) return false;
    }
    return true;
}

constexpr bool FieldsInsideTheirLayout() {
    for (const CTableEntry& e : kSetupFieldTable) {
        for (int t = 0; t < kSetupLayouts; ++t) {
            const CFieldInfo& f = e.table[t];
            if (f.flags != 0) return false;
            if (f.offset == -1) {
                if (f.length != 0) return false;
                continue;
            }
            if (f.offset < 0 || f.length <= 0 || f.offset + f.length > kSetupDataBytes[t]) return false;
        }
    }
    return true;
}

// Fields share bytes only where the table says so: 37 and 85 are one byte.
constexpr bool MayShare(uint32_t a, uint32_t b) { return (a == 37 && b == 85) || (a == 85 && b == 37); }

constexpr bool NoOverlaps() {
    for (int t = 0; t < kSetupLayouts; ++t) {
        for (int i = 0; i < kSetupFieldCount; ++i) {
            const CFieldInfo& a = kSetupFieldTable[i].table[t];
            if (!a.Exists()) continue;
            for (int j = i + 1; j < kSetupFieldCount; ++j) {
                const CFieldInfo& b = kSetupFieldTable[j].table[t];
                if (!b.Exists()) continue;
                const bool overlap = a.offset < b.offset + b.length && b.offset < a.offset + a.length;
                if (overlap != MayShare(kSetupFieldTable[i].field, kSetupFieldTable[j].field)) return false;
            }
        }
    }
    return true;
}

constexpr bool FlagsAsKept() {
    for (const CTableEntry& e : kSetupFieldTable) {
        const bool secret = e.field == 20 || e.field == 21 || e.field == 22 || e.field == 28 || e.field == 31 ||
                            e.field == 76;
        if (e.flags != (secret ? 1u : 7u)) return false;
    }
    return true;
}

}  // namespace setup_detail

static_assert(setup_detail::EveryFieldOnce(), "every field number 0..117 once");
static_assert(setup_detail::FieldsInsideTheirLayout(), "every field ends inside its layout's setup data");
static_assert(setup_detail::NoOverlaps(), "fields share bytes only where the table says (37 and 85)");
static_assert(setup_detail::FlagsAsKept(), "six fields are neither saved nor restored");

// ---- field numbers the library and its displays use ----------------------

enum SetupFieldNo : uint32_t {
    FLD_BEEPER = 15,
    FLD_IP_ADDRESS = 16,
    FLD_SUBNET_MASK = 17,
    FLD_PASSWORD_LENGTH = 20,
    FLD_PASSWORD = 21,
    FLD_FIBRE_PORTS = 23,
    FLD_FIBRE_HOST_NAMES = 24,
    FLD_FIBRE_HOST_FILTERS = 25,
    FLD_GATEWAY = 29,
    FLD_DHCP = 32,
    FLD_BACKGROUND_PRIORITY = 34,
    FLD_HOST_MODE = 38,
    FLD_MAIL_EVENT_LEVEL = 39,
    FLD_MAIL_NO_EVENT_NOTICE = 40,
    FLD_DISK_WRITE_CACHE = 41,
    FLD_SMTP_SERVER = 42,
    FLD_SMTP_ACCOUNT = 43,
    FLD_HTTP_PORT = 44,
    FLD_SCSI_QAS = 45,
    FLD_SNMP_TRAP_ADDRESS1 = 46,
    FLD_SNMP_TRAP_PORT1 = 49,
    FLD_SNMP_EVENT_LEVEL = 52,
    FLD_SNMP_PATH = 53,
    FLD_TRUNCATION = 54,
    FLD_TELNET_PORT = 55,
    FLD_READ_AHEAD = 56,
    FLD_TLER = 57,
    FLD_BUFFER_THRESHOLD = 58,
    FLD_TIMEOUT = 59,
    FLD_RETRY_COUNT = 60,
    FLD_SMART_HDD_POLL = 61,
    FLD_CPU_FAN = 63,
    FLD_AV_STREAM = 64,
    FLD_MAIL_ADDRESS1 = 66,
    FLD_SMTP_PASSWORD = 71,
    FLD_SNMP_COMMUNITY = 72,
    FLD_SNMP_CONTACT = 73,
    FLD_SNMP_LOCATION = 74,
    FLD_SNMP_NAME = 75,
    FLD_UNIT_SERIAL = 76,
    FLD_STAGGER_POWER_ON = 77,
    FLD_AUTO_SPEED_DOWN = 78,
    FLD_HDD_READ_AHEAD = 79,
    FLD_SMTP_PORT = 80,
    FLD_2TB_MODE = 81,
    FLD_AUTO_ACTIVATE = 82,
    FLD_EMPTY_SLOT_LED = 83,
    FLD_SPIN_DOWN = 84,
    FLD_SATA_NCQ = 85,
    FLD_POWER_BUTTON = 86,
    FLD_OPT_AV_RECORDING = 87,
    FLD_OPT_AV_EDITION = 88,
    FLD_HDD_QUEUE_DEPTH = 89,
    FLD_VOL_READ_AHEAD = 90,
    FLD_LOW_POWER_IDLE = 91,
    FLD_LOW_RPM = 92,
    FLD_NTP_TIME_ZONE = 93,
    FLD_DAYLIGHT_SAVING = 94,
    FLD_NTP_SERVER1 = 95,
    FLD_NTP_SERVER2 = 96,
    FLD_SAS_MUX = 97,
    FLD_SES2_SUPPORT = 98,
    FLD_MAIL_EVENT_LEVELS = 99,
    FLD_MAIL_NO_EVENT_NOTICES = 100,
    FLD_BOOT_PHY = 101,
    FLD_SATA150 = 102,
    FLD_MAX_CMD_LEN = 103,
    FLD_READ_MARGIN = 104,
    FLD_WRITE_MARGIN = 105,
    FLD_READ_DISCARD_PARITY = 106,
    FLD_SMART_POLL_INTERVAL = 108,
    FLD_SMART_OPTION = 109,
    FLD_SATA_SPEED0 = 110,
    FLD_SATA_SPEED1 = 111,
    FLD_SATA_SPEED2 = 112,
    FLD_WRITE_SAME = 116,
    FLD_HOT_PLUG_REBUILD = 117,
};

// ---- records gathered from setup fields ------------------------------------

// Where a record takes each byte from: field `field` (read in table order)
// goes to record byte `byte`.
struct SetupRecordByte {
    uint32_t field;
    uint8_t byte;
};

// System configuration (KivGetSystemConfigInfo): each byte the first byte of
// its field, 0xFF when the field could not be read or the layout lacks it.
struct _SYS_CONFIG_INFO {
    uint8_t beeper;                  // 15
    uint8_t backgroundPriority;      // 34
    uint8_t hostMode;                // 38
    uint8_t hddReadAhead;            // 79
    uint8_t staggerPowerOn;          // 77
    uint8_t spinDown;                // 84
    uint8_t lowPowerIdle;            // 91
    uint8_t lowRpm;                  // 92
    uint8_t emptySlotLed;            // 83
    uint8_t cpuFanDetection;         // 63
    uint8_t smartStatusPolling;      // 61
    uint8_t sasMux;                  // 97
    uint8_t ses2Support;             // 98
    uint8_t autoActivate;            // 82
    uint8_t diskWriteCache;          // 41
    uint8_t truncation;              // 54
    uint8_t sataNcq;                 // 85
    uint8_t volumeReadAhead;         // 90
    uint8_t hddQueueDepth;           // 89
    uint8_t maxCommandLength;        // 103 (bit 0x80 kept by firmware)
    uint8_t writeSame;               // 116
    uint8_t hotPluggedRebuild;       // 117
    uint8_t smartOption;             // 109
    uint8_t smartPollingInterval;    // 108
};
static_assert(sizeof(_SYS_CONFIG_INFO) == 24, "_SYS_CONFIG_INFO size");
static_assert(offsetof(_SYS_CONFIG_INFO, staggerPowerOn) == 4, "staggerPowerOn");
static_assert(offsetof(_SYS_CONFIG_INFO, sataNcq) == 16, "sataNcq");
static_assert(offsetof(_SYS_CONFIG_INFO, smartPollingInterval) == 23, "smartPollingInterval");

constexpr SetupRecordByte kSysConfigFields[24] = {
    {15, 0},  {34, 1},  {38, 2},  {79, 3},  {84, 5},  {77, 4},  {91, 6},  {92, 7},
    {83, 8},  {63, 9},  {61, 10}, {97, 11}, {98, 12}, {82, 13}, {41, 14}, {54, 15},
    {85, 16}, {90, 17}, {89, 18}, {103, 19}, {116, 20}, {117, 21}, {109, 22}, {108, 23},
};

// Advanced features (KivGetAdvancedFeaturesInfo): each byte the first byte of
// its field when that field was read with a non-zero length, else 0.
struct _SYS_ADVANCED_FEATURES_INFO {
    uint8_t readAhead;               // 56
    uint8_t tler;                    // 57
    uint8_t bufferThreshold;         // 58
    uint8_t timeout;                 // 59
    uint8_t retryCount;              // 60
    uint8_t avStreams;               // 64
    uint8_t optimizeAvRecording;     // 87
    uint8_t optimizeAvEdition;       // 88
    uint8_t bootPhyStatus;           // 101
    uint8_t readMargin;              // 104
    uint8_t writeMargin;             // 105
    uint8_t readDiscardParity;       // 106
    uint8_t sataSpeedHitachi;        // 111 (setting 1)
    uint8_t sataSpeedWdc;            // 110 (setting 0)
    uint8_t sataSpeedSeagate;        // 112 (setting 2)
    uint8_t rsv15;
};
static_assert(sizeof(_SYS_ADVANCED_FEATURES_INFO) == 16, "_SYS_ADVANCED_FEATURES_INFO size");
static_assert(offsetof(_SYS_ADVANCED_FEATURES_INFO, readMargin) == 9, "readMargin");
static_assert(offsetof(_SYS_ADVANCED_FEATURES_INFO, sataSpeedSeagate) == 14, "sataSpeedSeagate");

constexpr SetupRecordByte kAdvancedFeatureFields[15] = {
    {56, 0}, {57, 1}, {58, 2}, {59, 3}, {60, 4}, {64, 5}, {87, 6}, {88, 7},
    {101, 8}, {104, 9}, {105, 10}, {106, 11}, {111, 12}, {110, 13}, {112, 14},
};

// ---- fibre channel, parallel SCSI, clock -------------------------------------

enum : uint32_t {
    kFibrePorts = 4,
    kFibrePortBytes = 4,            // per port in field 23: speed, topology, loop byte, 0
    kFibreLoopStatusBit = 0x80,     // in the loop byte; the loop identifier is its low nibble
    kFibreHostNameBytes = 32,       // one record of field 24
    kFibreMaxHostNames = 20,
    kFibreFilterBytes = 20,         // one record of field 25
    kFibreFiltersPerVolume = 8,
    kFibreVolumeFilterBytes = kFibreFilterBytes * kFibreFiltersPerVolume,
};

// One port's configuration (KivGetFibreConfig).
struct _FIBRE_CONFIG {
    uint8_t worldWideName[8];   // most significant byte first
    uint8_t speed;              // 0..3
    uint8_t topology;           // 0..3
    uint8_t loopId;             // 0..15
    uint8_t loopStatus;         // 0, 1
};
static_assert(sizeof(_FIBRE_CONFIG) == 12, "_FIBRE_CONFIG size");

// A host name in the caller's form: the name most significant byte first.
struct _FIBRE_HOST_WWNAME {
    uint8_t worldWideName[8];
    uint8_t flags;              // carried unchanged
    uint8_t nickname[23];
};
static_assert(sizeof(_FIBRE_HOST_WWNAME) == 32, "_FIBRE_HOST_WWNAME size");

struct _FIBRE_HOST_WWNAME_LIST {
    uint8_t count;
    _FIBRE_HOST_WWNAME entry[kFibreMaxHostNames];
};
static_assert(sizeof(_FIBRE_HOST_WWNAME_LIST) == 641, "_FIBRE_HOST_WWNAME_LIST size");
static_assert(offsetof(_FIBRE_HOST_WWNAME_LIST, entry) == 1, "entry");

// A host filter of one volume in the caller's form.
struct _FIBRE_VOL_HOST_FILTER {
    uint8_t worldWideName[8];   // most significant byte first
    uint8_t mask[8];            // most significant byte first
    uint8_t type;               // 0 include, 1 exclude
    uint8_t mode;               // 0 read/write, 1 read-only
    le16 marker;                // as stored: non-zero only in a volume's first record
};
static_assert(sizeof(_FIBRE_VOL_HOST_FILTER) == 20, "_FIBRE_VOL_HOST_FILTER size");

struct _FIBRE_VOL_HOST_FILTER_LIST {
    uint8_t count;
    uint8_t volume;             // the volume set's index
    _FIBRE_VOL_HOST_FILTER entry[kFibreFiltersPerVolume];
};
static_assert(sizeof(_FIBRE_VOL_HOST_FILTER_LIST) == 162, "_FIBRE_VOL_HOST_FILTER_LIST size");
static_assert(offsetof(_FIBRE_VOL_HOST_FILTER_LIST, entry) == 2, "entry");

// Parallel-SCSI target settings.
struct _U320_SCSI_TARGET_CONFIG {
    uint8_t qas[4];             // per SCSI channel, 0 or 1
    uint8_t autoSpeedDown;
    uint8_t twoTbMode;
};
static_assert(sizeof(_U320_SCSI_TARGET_CONFIG) == 6, "_U320_SCSI_TARGET_CONFIG size");

// Real-time clock registers (code 31 function 7), binary-coded decimal.
struct _RTC_INFO {
    uint8_t seconds;            // tens in bits 4..6
    uint8_t minutes;            // tens in bits 4..6
    uint8_t hours;              // bit 0x40: 12-hour mode, then bit 0x20 PM and tens in bit 4;
                                // else tens in bits 4..5
    uint8_t weekday;
    uint8_t day;
    uint8_t month;              // tens in bit 4
    uint8_t year;               // within the century
    uint8_t rsv7[3];
};
static_assert(sizeof(_RTC_INFO) == 10, "_RTC_INFO size");

}  // namespace zv
