// One-setting handlers: a handler that writes one setting is one row of a
// table (its library writer, the key it reads with the values that fit,
// the usage word of its count-0 refusal and its help page) run by one
// shared body:
//
//   "" (no word)       ErrMsg("Invalid Parameter. Use \"<usage> -h\" For Details"), 1
//   -h / -help         the row's help page, 0
//   p=<value>          the writer's result line and result
//   anything else      ErrMsg("Invalid Parameter."), 1 (nothing is sent)
//
// A value that does not fit the writer's byte is refused as "anything
// else"; one that fits reaches the writer, which answers 6 for what it does
// not accept.
#pragma once
#include <cstdint>

#include "console/argtable.h"

namespace zv {

enum OneSettingId : uint8_t {
    // sys
    SET_DISK_CACHE, SET_HDD_READ_AHEAD, SET_TRUNCATION, SET_SMART_POLL, SET_AUTO_ACTIVATE, SET_EMPTY_SLOT_LED,
    SET_CPU_FAN, SET_SATA_NCQ, SET_VOL_READ_AHEAD, SET_HDD_QUEUE_DEPTH, SET_SYNC_TIME, SET_POWER_BUTTON,
    SET_SES2_SUPPORT, SET_MAX_CMD_LEN, SET_WRITE_SAME, SET_HOT_PLUG_REBUILD, SET_SMART_OPTION,
    SET_SMART_INTERVAL,
    // sys and adsys
    SET_TLER, SET_TIMEOUT, SET_RETRY_COUNT, SET_BUFFER_THRESHOLD, SET_READ_AHEAD, SET_AV_STREAMS,
    SET_OPT_AV_RECORDING, SET_OPT_AV_EDITION, SET_SAS_MUX, SET_BOOT_PHY,
    // adsys
    SET_READ_MARGIN, SET_WRITE_MARGIN, SET_READ_DISCARD,
    // hddpwr
    SET_STAGGER_POWER_ON, SET_LOW_POWER_IDLE, SET_LOW_RPM, SET_SPIN_DOWN,
    kOneSettingCount
};

// Whether a word asks for help: "-h" or "-help" in any case.
bool IsHelpWord(const char* word);

// The key of every one-setting handler: p, one byte.
inline constexpr ArgSpec kSettingByteArgs[] = {{"p", ArgKind::Int, 0, 255, "Invalid Parameter."}};

}  // namespace zv
