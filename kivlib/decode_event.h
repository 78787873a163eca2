// Pure decoder of event-log entries: the texts of the event table's columns
// from one 32-byte entry, with the controller's event-type tables.
#pragma once
#include <cstdint>
#include <string>

#include "proto/hwmon_records.h"

namespace zv {

struct EventRow {
    const char* category = "";   // "RAIDSET", "VOLUMESET", "DEVICE", "HOST", "H/W MONITOR", "OTHER"
    std::string dateTime;        // "2014-03-09 08:30:05", or the seconds as "%u"
    bool packedDate = false;     // the time stamp holds a date
    uint32_t seconds = 0;        // without a date: the time stamp's seconds
    std::string device;          // the entry's name, "IDE Channel #03", "HOST", ...
    bool deviceIsName = false;   // the device text is the entry's name (a firmware text)
    const char* type = "";       // "Create RaidSet", ..., "Unknown Event"
    bool hasElapsed = false;     // complete, abort and stop events of volume sets
    uint32_t elapsedSeconds = 0;
    std::string elapsed;         // "%03d:%02d:%02d"
    bool hasErrors = false;      // "Complete Check"
    int32_t errors = 0;
};

// Decodes one entry; false for an empty entry or an unknown category,
// which the table does not show. sas: the controller has interface type 3
// (device events name their device).
bool DecodeEvent(const sEVENT_DATA& ev, bool sas, EventRow* row);

// The date column of a time stamp: bit 31 set packs a date, else the low 31
// bits are seconds.
std::string EventTimeText(uint32_t timeStamp);

}  // namespace zv
