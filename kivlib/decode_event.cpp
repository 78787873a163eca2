// Event-type tables and the texts of one event-log entry.
#include "kivlib/decode_event.h"

#include <cstdio>

#include "util/le.h"

namespace zv {

namespace {

// Indexed by the event code of a RAIDSET-category entry, as are the tables below for their
// categories; a code past a table's end reads as "Unknown Event".
const char* const htmRaidEvent[] = {
    "Create RaidSet", "Delete RaidSet", "Expand RaidSet", "Rebuild RaidSet", "RaidSet Degraded",
};
// Codes 4 to 7 (complete) and 14 to 21 (abort, stop) are the ones DecodeEvent gives an elapsed
// time.
const char* const htmVolEvent[] = {
    "Start Initialize", "Start Rebuilding", "Start Migrating", "Start Checking", "Complete Init",
    "Complete Rebuild", "Complete Migrate", "Complete Check", "Create Volume", "Delete Volume",
    "Modify Volume", "Volume Degraded", "Volume Failed", "Failed Volume Revived", "Abort Initialization",
    "Abort Rebuilding", "Abort Migration", "Abort Checking", "Stop Initialization", "Stop Rebuilding",
    "Stop Migration", "Stop Checking", "Unsupported Stripe Size", "Start Cloning", "Complete Clone",
    "Abort Cloning", "Stop Cloning",
};
const char* const htmDevEvent[] = {
    "Device Inserted", "Device Removed", "Reading Error", "Writing Error", "ATA Ecc Error",
    "Change ATA Mode", "Time Out Error", "Device Failed", "PCI Parity Error", "Dev Fail (SMART)",
    "PassThrough Disk Created", "PassThrough Disk Modified", "PassThrough Disk Deleted",
};
const char* const htmScsiHostEvent[] = {"SCSI Bus Reset", "SCSI Bus Parity", "SCSI Bus SE<>LVD"};
// Some texts carry trailing spaces. They are returned as they stand.
const char* const htmHwMonEvent[] = {
    "DRAM 1-Bit ECC", "DRAM Fatal Error", "Controller Over Temperature", "Backplane Over Temperature",
    "1.5V Abnormal", "3.3V Abnormal", "5V Abnormal", "12V Abnormal", "1.3V Abnormal", "2.5V Abnormal",
    "1.2V or 1.8V or 1.25V Abnormal", "Power#1 Failed  ", "Fan#1 Failed    ", "Power#2 Failed  ",
    "Fan#2 Failed    ", "Power#3 Failed  ", "Fan#3 Failed    ", "Power#4 Failed  ", "Fan#4 Failed    ",
    "UPS ACPower Loss", "Controller Over Temperature Recovered", "Backplane Over Temperature Recovered",
    "1.5V Abnormal Recovered", "3.3V Abnormal Recovered", "5V Abnormal Recovered", "12V Abnormal Recovered",
    "1.3V Abnormal Recovered", "2.5V Abnormal Recovered", "1.2V or 1.8V or 1.25V Abnormal Recovered",
    "Power#1 Failed Recovered", "Fan#1 Failed Recovered", "Power#2 Failed Recovered", "Fan#2 Failed Recovered",
    "Power#3 Failed Recovered", "Fan#3 Failed Recovered", "Power#4 Failed Recovered", "Fan#4 Failed Recovered",
    "UPS ACPower Loss Recovered", "Raid Powered On", "Test Event", "Power On With Battery Backup",
};
// The texts of EVC_OTHER entries.
const char* const htmNewEventStr[] = {
    "Recovered", "Over Temp.", "Failed", "Under Voltage", "Over Voltage", "Discovered",
    "Lost Rebuilding/Migration LBA", "Offlined", "HTTP Log In", "Telnet Log In", "VT100 Log In", "API Log In",
    "FC Link Up", "FC Link Down", "In U160 Mode", "Restart Init LBA Point", "Restart Rebuild LBA Point",
    "Restart Migration LBA Point", "One BIT ECC Error", "Multi BIT ECC Error", "Off", "Unknown Error", "Added",
    "Removed", "Mismatch", "Ready", "Restart", "Halted", "Restart Cloning LBA Point", "Renamed",
    "HotSpare Created", "HotSpare Deleted", "HotSpare Used",
};
// Indexed by category number. DecodeEvent checks the bound before using an entry.
const char* const eventCat[] = {"NO_EVENT", "RAIDSET", "VOLUMESET", "DEVICE", "HOST", "H/W MONITOR"};

template <size_t N>
const char* EventText(const char* const (&table)[N], uint8_t code) {
    // Guards each table lookup: with the three host texts, code 3 gives "Unknown Event".
    return code < N ? table[code] : "Unknown Event";
}

}  // namespace

std::string EventTimeText(uint32_t t) {
    char out[32];
    // Bit 31 set means a packed date: year since 2000 in bits 22-26, month in 27-30, day in 17-21,
    // hour in 12-16, minute in 6-11, second in 0-5. Otherwise the low 31 bits print as a plain
    // number.
    if (t & 0x80000000u) {
        // The widest result, "2031-15-31 31:63:63", is 19 characters, so 32 bytes always hold it.
        std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + static_cast<int>((t >> 22) & 0x1F),
                      static_cast<int>((t >> 27) & 0x0F), static_cast<int>((t >> 17) & 0x1F),
                      static_cast<int>((t >> 12) & 0x1F), static_cast<int>((t >> 6) & 0x3F),
                      static_cast<int>(t & 0x3F));
    } else {
        std::snprintf(out, sizeof out, "%u", t & 0x7FFFFFFFu);
    }
    return out;
}

// Clears the row first, so an entry that returns false leaves a default row behind.
bool DecodeEvent(const sEVENT_DATA& ev, bool sas, EventRow* row) {
    *row = EventRow();
    const std::string name = FwText<16>(ev.name).c_str();
    switch (ev.category) {
    case EVC_RAIDSET:
        row->device = name;
        row->deviceIsName = true;
        row->type = EventText(htmRaidEvent, ev.code);
        break;
    case EVC_VOLUME:
        row->device = name;
        row->deviceIsName = true;
        row->type = EventText(htmVolEvent, ev.code);
        // The complete, abort and stop events tell how long the task ran.
        if ((ev.code >= 4 && ev.code <= 7) || (ev.code >= 14 && ev.code <= 21)) {
            // The elapsed counter is in tenths of a second. For example, 37250 gives s = 3725 and
            // the text "001:02:05". Hours take at least three digits.
            const uint32_t s = ev.elapsed.get() / 10;
            char text[32];
            std::snprintf(text, sizeof text, "%03d:%02d:%02d", static_cast<int>(s / 3600),
                          static_cast<int>(s % 3600 / 60), static_cast<int>(s % 60));
            row->hasElapsed = true;
            row->elapsedSeconds = s;
            row->elapsed = text;
        }
        // Only Complete Check (code 7) reports an error count.
        if (ev.code == 7) {
            row->hasErrors = true;
            row->errors = static_cast<int32_t>(ev.errors.get());
        }
        break;
    case EVC_DEVICE:
        if (sas) {
            row->device = name;
            row->deviceIsName = true;
        } else {
            char text[32];
            // The channel is shown counting from 1, so channel 0 prints as "IDE Channel #01".
            std::snprintf(text, sizeof text, "IDE Channel #%02d", ev.channel + 1);
            row->device = text;
        }
        row->type = EventText(htmDevEvent, ev.code);
        break;
    case EVC_HOST:
        // Host and hardware-monitor events name no device, so the category text stands in the
        // device column.
        row->device = eventCat[EVC_HOST];
        row->type = EventText(htmScsiHostEvent, ev.code);
        break;
    case EVC_HWMON:
        row->device = eventCat[EVC_HWMON];
        row->type = EventText(htmHwMonEvent, ev.code);
        break;
    case EVC_OTHER:
        row->device = name;
        row->deviceIsName = true;
        row->type = EventText(htmNewEventStr, ev.code);
        break;
    default:
        return false;   // empty entries and unknown categories print nothing
    }
    // A category past the table's end prints as "OTHER". In practice only the handled cases reach
    // this line.
    row->category = ev.category < sizeof eventCat / sizeof eventCat[0] ? eventCat[ev.category] : "OTHER";
    const uint32_t t = ev.timeStamp.get();
    row->packedDate = (t & 0x80000000u) != 0;
    // The low 31 bits are kept even for a packed date, where they hold the packed fields rather
    // than a count.
    row->seconds = t & 0x7FFFFFFFu;
    row->dateTime = EventTimeText(t);
    return true;
}

}  // namespace zv
