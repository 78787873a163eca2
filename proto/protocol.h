// Constants of the RAID controller frame protocol shared by the library and
// the simulated firmware.
#pragma once
#include <cstdint>

namespace zv {

constexpr uint8_t kFrameHeader0 = 0x5E;
constexpr uint8_t kFrameHeader1 = 0x01;
constexpr uint8_t kFrameHeader2 = 0x61;
constexpr uint32_t kFrameOverhead = 6;        // header, length, checksum
constexpr uint32_t kExchangeBufferSize = 196608;

// Guard signatures agreed with the firmware. Code 31 carries kExtSignature;
// code 29 and the vendor/model writes (17, 18) carry kIdentSignature; the
// serial write (16) carries the 15-byte kSerialSignature.
constexpr char kExtSignature[9] = "ZVEXTFN1";
constexpr char kIdentSignature[9] = "ZVIDWRT1";
constexpr char kSerialSignature[16] = "ZVSERIALGUARD01";
// The hardware-address write (23) carries kMacSignature.
constexpr char kMacSignature[9] = "ZVMACWR1";

// Command codes.
enum KivCmd : uint8_t {
    CMD_SET_SERIAL = 16, CMD_SET_VENDOR = 17, CMD_SET_MODEL = 18, CMD_IDENTIFY = 19,
    CMD_CHK_PASSWORD = 20, CMD_LOGOUT = 21, CMD_SET_MAC = 23, CMD_POLL_EVENT = 25,
    CMD_GET_EVENT = 26, CMD_HWMON = 27, CMD_PASSTHRU = 28, CMD_SET_TIME = 29,
    CMD_EXTENDED = 31, CMD_GET_RAIDSET = 32, CMD_GET_VOLSET = 33, CMD_GET_PHYDRV = 34,
    CMD_GET_SYSINFO = 35, CMD_CLEAR_EVENT = 36, CMD_MUTE_BEEPER = 48, CMD_SET_BEEPER = 49,
    CMD_SET_PASSWORD = 50, CMD_SET_HOSTMODE = 51, CMD_SET_REBUILD_PRIO = 52,
    CMD_SET_MAX_ATA = 53, CMD_RESET = 54, CMD_SET_TERMPORT = 55, CMD_SET_DHCP = 57,
    CMD_CREATE_PT = 64, CMD_MODIFY_PT = 65, CMD_DEL_PT = 66, CMD_IDENTIFY_DISK = 67,
    CMD_CREATE_RAID = 80, CMD_DEL_RAID = 81, CMD_EXPAND_RAID = 82, CMD_ACTIVATE_RAID = 83,
    CMD_CREATE_HS = 84, CMD_DEL_HS = 85, CMD_OFFLINE_RAID = 86, CMD_CREATE_VOL = 96,
    CMD_MODIFY_VOL = 97, CMD_DEL_VOL = 98, CMD_START_CHECK = 99, CMD_STOP_CHECK = 100,
    CMD_CREATE_VOL_R5060 = 101, CMD_LOCK_VOL = 102, CMD_SET_UNIT_SERIAL = 239,
    CMD_SET_EXPANDER_DHPM = 244,
};

// The commands a JBOD enclosure answers; it refuses every other code.
constexpr uint8_t kEnclosureCommands[] = {
    CMD_SET_SERIAL, CMD_SET_VENDOR, CMD_SET_MODEL, CMD_IDENTIFY, CMD_LOGOUT,
    CMD_SET_MAC, CMD_GET_SYSINFO, CMD_SET_PASSWORD, CMD_SET_UNIT_SERIAL, CMD_SET_EXPANDER_DHPM,
};
inline bool IsEnclosureCommand(uint8_t code) {
    for (uint8_t c : kEnclosureCommands)
        if (c == code) return true;
    return false;
}

// Functions of the extended request (code 31), data byte 9.
enum KivExtFn : uint8_t {
    EXT_UPDATE_FW = 0, EXT_LCD_TITLE = 1, EXT_LED_CTRL = 2, EXT_TEST_LED = 3,
    EXT_RAIDSET_BITMAP = 4, EXT_VOLSET_BITMAP = 5, EXT_VOLSET_BITMAP_FIRST = 6,
    EXT_GET_RTC = 7, EXT_FAIL_DISK = 8, EXT_SCHEDULE_CHECK = 10,
    EXT_GET_SETUP_PAGE = 64, EXT_WRITE_SETUP_A = 65, EXT_WRITE_SETUP_B = 66,
};
constexpr uint32_t kExtRequestDataLen = 525;
constexpr uint8_t kExtSignatureLen = 8;      // data byte 0; the signature follows
constexpr uint32_t kExtFunctionAt = 9;       // data byte of the function
constexpr uint32_t kExtParamsAt = 10;        // where the function's parameters start

// Drive pass-through and SMART requests (code 28). Data byte 0 is the
// sub-function; bytes 1..4 carry kPassthroughTag, without which the firmware
// refuses the request. The tag is a fixed value of four ASCII characters
// agreed with the firmware; it is the same in every code-28 request.
constexpr char kPassthroughTag[5] = "ZVPT";
constexpr uint32_t kPassthroughTagLen = 4;
enum KivPassFn : uint8_t {
    // KivExeSMART functions (drive index at data byte 5, parameter at 6).
    SMART_READ_DATA = 0,         // SMART attribute data, 512 bytes from reply offset 2
    SMART_READ_THRESHOLDS = 1,   // SMART thresholds, likewise
    SMART_OFFLINE = 4,           // start an off-line test; parameter: test kind
    SMART_PREPARE = 8,           // sent before each test is started
    SMART_RWTEST_START = 16,     // start a read/write test; parameter: percent
    SMART_RWTEST_STOP = 17,
    SMART_RWTEST_STATUS = 18,    // the 18-byte read/write test status
    // Register-level ATA commands (slot at data byte 5, enclosure at 13).
    PT_ATA_DATA_IN = 19,         // one 512-byte block from the drive
    PT_ATA_DATA_OUT = 20,        // one 512-byte block to the drive
    PT_ATA_NO_DATA = 21,
    PT_SCSI = 22,                // one SCSI command descriptor block
};
constexpr uint32_t kPassthroughRequestBytes = 639;   // ATA and SCSI forms, after the code
constexpr uint32_t kExeSmartRequestBytes = 7;
constexpr uint32_t kPassthroughReplyCap = 4096;
// Firmware download (code 31, function 0): one block of at most 512 image
// bytes per request. Data bytes after the code: the extended prefix, byte
// 10 zero, the block number (low 8 bits at 11, bits 8..14 at 12, bit 0x80
// of byte 12 set on the last block), the block's bytes from 13, and one
// byte more (what the request area holds there).
constexpr uint32_t kFwBlockBytes = 512;
constexpr uint32_t kFwBlockNumberAt = 11;
constexpr uint32_t kFwBlockDataAt = 13;
constexpr uint8_t kFwLastBlockFlag = 0x80;
constexpr uint32_t kFwMaxBlocks = 0x8000;                        // 15-bit block numbers
constexpr uint32_t kFwMaxImageBytes = kFwMaxBlocks * kFwBlockBytes;   // 16 MiB
// Data bytes of a block request carrying n image bytes.
constexpr uint32_t FwBlockRequestLen(uint32_t n) { return n + kFwBlockDataAt + 1; }

// Identification texts recognised in the identify record (bytes 0..19).
constexpr char kIdRaidSubsystem[] = "Movra RAID Subsystem";
constexpr char kIdJbodSubsystem[] = "Movra JBOD Subsystem";
constexpr char kIdJbod6GSubsystem[] = "Movra JBOD 6G Subsystem";   // recognised by KivIdentify
constexpr char kId6GJbodSubsystem[] = "Movra 6G JBOD Subsystem";   // recognised by IsEnclosure
constexpr uint32_t kIdentifyRecordLen = 44;

}  // namespace zv
