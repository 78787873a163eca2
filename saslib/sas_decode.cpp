/*
 * Turns raw SAS adapter values into display text: SCSI device types, interface types and event
 * ring entries. DecodeSasEvent is the main entry point. It combines TimeText for the time word,
 * the location word for the device name, and either the error-info value or the kEventTypes table
 * for the event text. SasEventHolds lets a caller skip ring slots that hold no event before
 * decoding them. All texts are built through Printf, which formats into a fixed 128-byte buffer.
 */
#include "saslib/sas_decode.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <ctime>


namespace zv {

const char* ReturnDTString(uint8_t type) {
    switch (type) {
        case 0: return "H.D.D";
        case 1: return "Seq Access Device";
        case 2: return "Printer";
        case 3: return "Processor";
        case 4: return "Write Once Device";
        case 5: return "CD/DVD";
        case 7: return "Optical Memory";
        case 8: return "Media Changer";
        case 12: return "Storage Array Ctrl";
        case 13: return "Enclosure";
        case 32: return "Expander";
        case 33: return "Port Multiplier";
        case 34: return "SES Device";
        case 127: return "Logical Unit";
        // Any type not listed here, including the other SCSI peripheral type values, falls back to
        // this text.
        default: return "Unknown Device";
    }
}

const char* ReturnHDDType(uint8_t type) {
    switch (type) {
        case kSasIfSata: return "SATA";
        case kSasIfPata: return "PATA";
        case kSasIfSas: return "SAS";
        case kSasIfAtapi: return "ATAPI";
        case kSasIfTape: return "TAPE";
        case kSasIfSes: return "SES";
        case kSasIfChanger: return "Media Changer";
        default: return "Unknown";
    }
}

namespace {
// Firmware spells these as it does.
const char* const kEventTypes[] = {
    "NULL",
    "Device Added",
    "Device Removed",
    "sata error handle retrying request",
    "sata error handle retrying failed, aborting request",
    "sata error handle retrying failed, resetting port",
    "sata error handle retrying failed, set disk down",
    "sas error handle retrying failed, set disk down",
    "sas error handle previous task management timeout,reset Port",
    "sas error handle abort task management",
    "sas error handle abort request",
    "sas error handle scsi logical unit device reset",
    "sas error handle scsi device reset",
    "sas error handle scsi device reset",
    "sas error handle sas port reset",
    "port mutiplier error handle retry request",
    "port mutiplier error handle retrying failed, aborting request",
    "port mutiplier error handle retrying failed, resetting port",
    "core device ccb timeout",
    "core port mutiplier ccb timeout",
    "sas command done core handle task file error",
    "pm handle device unplug but port pPM got null",
    "core initialize, allocate core resource error",
    "core initialize, allocate dma resource error",
    "sata port mutiplier hotplug, hardware register is not correct",
    "sata port mutiplier hotplug, plug in status is not correct",
    "sata port mutiplier hotplug, get null from device pool",
    "sata port mutiplier hotplug, plug out status is not correct",
    "H.D.D S.M.A.R.T failed",
    "H.D.D write cache mode disabled",
    "H.D.D write cache mode enabled",
    "H.D.D S.M.A.R.T disabled",
    "H.D.D S.M.A.R.T enabled",
    "H.D.D S.M.A.R.T status monitor disabled",
    "H.D.D S.M.A.R.T status monitor enabled",
    "H.D.D S.M.A.R.T polling fail",
    "H.D.D S.M.A.R.T threshold over",
    "Run out of PRD entry, resource not enough",
    "Unknown send command",
    "Drain done queue, tag error need service but tag empty",
    "Drain done queue, pCmdTbl Status Buff Error Info occur",
    "Post queue, pCmdTbl Status Buff Error Info occur",
    "H.D.D S.M.A.R.T status monitor stopped",
    "H.D.D S.M.A.R.T status monitor started",
};
constexpr size_t kEventTypeCount = sizeof kEventTypes / sizeof kEventTypes[0];
// SasEventTypeText bounds its index by kEventTypeCount, so this check ties the table's length to
// the firmware's type numbers 0 to 43.
static_assert(kEventTypeCount == 44, "event types 0 to 43");

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* fmt, ...) {
    char buf[128];
    va_list ap;
    va_start(ap, fmt);
    // vsnprintf truncates output beyond 127 characters and always terminates, so no text built
    // here can overrun the buffer.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

std::string TimeText(uint32_t w) {
    int year, month, day, hour, minute, second;
    // With the top bit set, the low 31 bits are seconds since the epoch, shown in local time. For
    // example, 0x80000000 | 60 shows the local time one minute after the epoch.
    if (w & 0x80000000u) {
        std::time_t t = static_cast<std::time_t>(w & 0x7FFFFFFFu);
        std::tm tm{};
        localtime_r(&t, &tm);
        year = tm.tm_year + 1900;
        month = tm.tm_mon + 1;
        day = tm.tm_mday;
        hour = tm.tm_hour;
        minute = tm.tm_min;
        second = tm.tm_sec;
    } else {
        const uint8_t b1 = static_cast<uint8_t>(w >> 8), b2 = static_cast<uint8_t>(w >> 16),
                      b3 = static_cast<uint8_t>(w >> 24);
        const uint16_t lo = static_cast<uint16_t>(w), hi = static_cast<uint16_t>(w >> 16);
        year = 2000 + ((b3 >> 2) & 0x1F);
        month = b1 >> 4;
        day = (hi >> 5) & 0x1F;
        hour = b2 & 0x1F;
        minute = (lo >> 6) & 0x3F;
        second = lo & 0x3F;
    }
    return Printf("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
}
}  // namespace

const char* SasEventTypeText(uint16_t type) { return type < kEventTypeCount ? kEventTypes[type] : nullptr; }

bool SasEventHolds(const _EVENT_ELEMENT& e) {
    const uint32_t t = e.time.get();
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&e);
    // An entry is only treated as an event if its time word is neither 0 nor all ones, the 32-bit
    // word at byte 8 is not all ones, and its device kind is not 0xFF.
    return t != 0 && t != 0xFFFFFFFFu && rd32(raw + 8) != 0xFFFFFFFFu && e.deviceKind != 0xFF;
}

SasEventText DecodeSasEvent(const _EVENT_ELEMENT& e) {
    SasEventText out;
    out.time = TimeText(e.time.get());
    const uint16_t loc = e.location.get();
    // The location's high byte numbers the unit and its low byte the slot. Most texts show both
    // from 1: location 0x0102 on a port multiplier slot reads "PM#2 Slot#3".
    const int h = loc >> 8, l = loc & 0xFF;
    switch (e.deviceKind) {
        case kSasEvDevMessage: out.device = "Message"; break;
        case kSasEvDevPmSlot: out.device = Printf("PM#%d Slot#%d", h + 1, l + 1); break;
        case kSasEvDevExpSlot: out.device = Printf("Exp#%d Slot#%d", h + 1, l + 1); break;
        case kSasEvDevHbaSlot: out.device = Printf("HBA#%d Slot#%d", h + 1, l + 1); break;
        case kSasEvDevExpander: out.device = Printf("Exp#%d", h + 1); break;
        // Enclosure numbers start at low byte 128, so 128 shows as Enc#1. The HBA text above and
        // below uses the high byte as it stands, without adding 1.
        case kSasEvDevExpEnclosure: out.device = Printf("Exp#%d Enc#%d", h + 1, l - 127); break;
        case kSasEvDevHba: out.device = Printf("HBA#%d", h); break;
        default: break;   // kind 4 and unknown kinds show no device
    }
    // Flag bit 0 takes precedence over the type: the event is then the 64-bit error value as 16
    // hex digits, whatever the type word says.
    if (e.flags.get() & 0x01) {
        out.errorInfo = true;
        out.event = Printf("Error Info. 0x%016" PRIx64, e.errorInfo.get());
    } else if (const char* text = SasEventTypeText(e.type.get())) {
        out.event = text;
    } else {
        // A type beyond the table, for example 44, reads "Unknown Event(0x002C)".
        out.event = Printf("Unknown Event(0x%04X)", e.type.get());
    }
    return out;
}

}  // namespace zv
