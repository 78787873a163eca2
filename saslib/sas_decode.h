// Pure decoders of SAS adapter records into values and texts: device and
// interface type names and event ring entries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "proto/smart.h"
#include "saslib/sas_records.h"

namespace zv {

// Text of the SCSI peripheral device type of a device record (byte 71).
const char* ReturnDTString(uint8_t type);
// Text of the interface type of a device record (byte 66).
const char* ReturnHDDType(uint8_t type);
// Text of an event type; null for a type outside the table.
const char* SasEventTypeText(uint16_t type);

// One event of the ring, as the event list shows it.
struct SasEventText {
    std::string time;     // "2024-01-31 12:00:05"
    std::string device;   // "Exp#1 Slot#3"
    std::string event;    // the event text or "Error Info. 0x..."
    bool errorInfo = false;
};
// False for an entry that holds no event (time word 0 or all ones, type
// word all ones, device kind 0xFF).
bool SasEventHolds(const _EVENT_ELEMENT& e);
SasEventText DecodeSasEvent(const _EVENT_ELEMENT& e);

// The S.M.A.R.T. table of a SATA disk is decoded as the RAID controllers'
// (DecodeSmartTable, proto/smart.h).

// IDENTIFY DEVICE word `word` (little-endian) of a 512-byte page.
inline uint16_t IdentifyWord(const uint8_t* page, uint32_t word) {
    return word < 256 ? static_cast<uint16_t>(page[2 * word] | (page[2 * word + 1] << 8)) : 0;
}
constexpr uint32_t kIdentifyWordCommandSet = 83;   // bit 0: DOWNLOAD MICROCODE
constexpr uint32_t kIdentifyWordRotation = 217;    // 1: non-rotating medium

}  // namespace zv
