// Run-time state of the simulated firmware that the records do not carry:
// the task clock, running background tasks, the check schedule, drive
// identification, the event ring position and the monitor extras.
#pragma once
#include <cstdint>
#include <map>

namespace zv {
namespace sim {

// What advances the task clock.
enum class TaskClock : uint8_t {
    kRequest,   // every request handled is one tick
    kSysInfo,   // every system-information read is one tick (about one per tool run)
    kManual,    // only AdvanceTasks
};

// Run-time state of the configuration model that the records do not carry.
struct SimRuntime {
    TaskClock clock = TaskClock::kRequest;
    uint32_t progressStep = 10;     // tenths of a percent per tick
    uint32_t tickSeconds = 1;       // simulated seconds per tick
    uint64_t ticks = 0;             // ticks since start
    uint32_t clockBase = 0;         // seconds since 2000-01-01 00:00:00 at tick 0
    std::map<uint8_t, uint64_t> taskStart;   // volume index -> tick its task started

    uint8_t schedule[4] = {0, 0, 1, 1};      // scheduler, idle, scrub, recompute
    uint32_t identifyBitmap = 0;             // slots blinking (interface types 1, 2)
    uint8_t identifyMode = 2;                // type 3: 0 drive, 1 enclosure, 2 none
    uint8_t identifyEnclosure = 0;
    uint8_t identifySlot = 0;

    uint32_t eventSerial = 0;                // events appended since the last clear

    // Hardware monitor extras: -1 = absent.
    int upsStatus = -1;                      // UPS status byte after the power area
    int batteryLevel = -1;                   // controller battery: 0..100, 254 failed, 255 not installed
    std::map<int, int> enclosureBattery;     // enclosure -> level (SAS)

    SimRuntime();
};

// Seconds since 2000-01-01 of a date (years 2000 to 2031); false for an
// impossible one.
bool DateToSeconds(int year, int month, int day, int hour, int minute, int second, uint32_t* out);
// The same for the real-time clock, which counts years 2000 to 2099.
bool RtcDateToSeconds(int year, int month, int day, int hour, int minute, int second, uint32_t* out);
// The clock registers of a time: binary-coded decimal seconds, minutes,
// hours (12-hour mode: bit 0x40, bit 0x20 PM, hours 1 to 12), day of the
// week (0 Sunday), day, month, year within the century, then three zeros.
void RtcRegisters(uint32_t secondsSince2000, bool twelveHour, uint8_t (&out)[10]);
// Packed event date (bit 31 set) of a time in seconds since 2000-01-01.
uint32_t PackEventTime(uint64_t secondsSince2000);

}  // namespace sim
}  // namespace zv
