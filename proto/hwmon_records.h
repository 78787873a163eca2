// Event log entries and hardware monitor records.
//
// The controller keeps a ring of 32-byte event entries, 16 per 512-byte page,
// and a set of sensors. All fields have alignment 1 (same layout on x86-64
// and i386); numbers are little-endian.
#pragma once
#include <cstddef>
#include <cstdint>

#include "util/le.h"

namespace zv {

// Event categories (byte 0 of an entry).
enum : uint8_t {
    EVC_NONE = 0, EVC_RAIDSET = 1, EVC_VOLUME = 2, EVC_DEVICE = 3, EVC_HOST = 4,
    EVC_HWMON = 5, EVC_OTHER = 6,
};

// One event ring entry (32 bytes); once spelt sEVET_DATA.
struct sEVENT_DATA {
    uint8_t category;     // 0: empty entry
    uint8_t code;         // event code within the category
    uint8_t channel;      // device channel (category 3)
    uint8_t rsv3;
    le32 timeStamp;       // bit 31 set: packed date, else seconds
    le32 elapsed;         // tenths of a second
    le32 errors;
    uint8_t name[16];     // text, not necessarily terminated
};
static_assert(sizeof(sEVENT_DATA) == 32, "sEVENT_DATA size");
static_assert(offsetof(sEVENT_DATA, timeStamp) == 4, "timeStamp");
static_assert(offsetof(sEVENT_DATA, elapsed) == 8, "elapsed");
static_assert(offsetof(sEVENT_DATA, errors) == 12, "errors");
static_assert(offsetof(sEVENT_DATA, name) == 16, "name");

constexpr uint32_t kEventEntrySize = 32;
constexpr uint32_t kEventsPerPage = 16;

// Kinds of the controller hardware monitor read (KivGetHWMon).
enum : uint8_t {
    HWM_FANS = 1, HWM_VOLTAGES = 2, HWM_TEMPERATURES = 3, HWM_POWER = 4, HWM_UPS = 5,
    HWM_BATTERY = 6, HWM_RESERVED = 7,
};
// Battery levels with a meaning of their own.
constexpr uint16_t kBatteryNotInstalled = 255;
constexpr uint16_t kBatteryFailed = 254;
constexpr uint16_t kFanNotAvailable = 0xFFFF;

// Hardware monitor values of one kind (102 bytes): a count and up to 50
// values. Voltages alternate nominal and measured millivolts.
struct _HWMON_INFO {
    static constexpr unsigned kCapacity = 50;
    le16 count;
    le16 value[kCapacity];
};
static_assert(sizeof(_HWMON_INFO) == 102, "_HWMON_INFO size");

// Raw hardware monitor reply of the first external subsystem model: one fan,
// four rails (nominal, measured) and two temperatures.
struct _HWMON_7310 {
    uint8_t fanCount;            // 0
    uint8_t voltageCount;        // 1
    uint8_t temperatureCount;    // 2
    uint8_t powerCount;          // 3
    le16 fanRpm;                 // 4
    le16 nominal12V;             // 6
    le16 measured12V;            // 8
    le16 nominal5V;              // 10
    le16 measured5V;             // 12
    le16 nominal3V3;             // 14
    le16 measured3V3;            // 16
    le16 nominal1V5;             // 18
    le16 measured1V5;            // 20
    uint8_t controllerTemp;      // 22, degrees Celsius
    uint8_t backplaneTemp;       // 23
    uint8_t rest[40];
};
static_assert(sizeof(_HWMON_7310) == 64, "_HWMON_7310 size");
static_assert(offsetof(_HWMON_7310, fanRpm) == 4, "fanRpm");
static_assert(offsetof(_HWMON_7310, measured12V) == 8, "measured12V");
static_assert(offsetof(_HWMON_7310, measured1V5) == 20, "measured1V5");
static_assert(offsetof(_HWMON_7310, controllerTemp) == 22, "controllerTemp");

// Enclosure sensor kinds (descriptor kind, property bytes 30..34).
enum : uint8_t {
    ENS_SLOT = 0, ENS_VOLTAGE = 1, ENS_FAN = 2, ENS_OTHER = 3, ENS_TEMPERATURE = 4,
};
constexpr unsigned kEnclosureSensorKinds = 5;
constexpr unsigned kSensorNameLen = 24;
constexpr unsigned kSensorsPerKind = 32;
constexpr int32_t kTemperatureNotAvailable = -20;

// Names of one sensor kind: a count and 32 names of 24 bytes (769 bytes).
struct sSENSOR_NAMES {
    uint8_t count;
    uint8_t name[kSensorsPerKind][kSensorNameLen];
};
static_assert(sizeof(sSENSOR_NAMES) == 769, "sSENSOR_NAMES size");

// One sensor kind with readings (1025 bytes): count, names, values A and B.
struct sSENSOR_GROUP {
    uint8_t count;
    uint8_t name[kSensorsPerKind][kSensorNameLen];
    le32 valueA[kSensorsPerKind];
    le32 valueB[kSensorsPerKind];

    int32_t SignedA(unsigned i) const { return i < kSensorsPerKind ? static_cast<int32_t>(valueA[i].get()) : 0; }
    int32_t SignedB(unsigned i) const { return i < kSensorsPerKind ? static_cast<int32_t>(valueB[i].get()) : 0; }
};
static_assert(sizeof(sSENSOR_GROUP) == 1025, "sSENSOR_GROUP size");
static_assert(offsetof(sSENSOR_GROUP, valueA) == 769, "valueA");
static_assert(offsetof(sSENSOR_GROUP, valueB) == 897, "valueB");

// Sensor record of one enclosure (5894 bytes): slot names, then voltages,
// fans, other sensors, temperatures and the battery.
struct sSENSORS {
    sSENSOR_NAMES slots;         // kind 0 (names only), offset 0
    sSENSOR_GROUP voltage;       // kind 1, offset 769 (millivolts)
    sSENSOR_GROUP fan;           // kind 2, offset 1794 (RPM)
    sSENSOR_GROUP other;         // kind 3, offset 2819
    sSENSOR_GROUP temperature;   // kind 4, offset 3844 (degrees Celsius, -20 N.A.)
    sSENSOR_GROUP battery;       // offset 4869: count 1, "Battery Status", value A = level

    // The group of kinds 1..4; nullptr for others.
    sSENSOR_GROUP* Group(uint8_t kind) {
        switch (kind) {
            case ENS_VOLTAGE: return &voltage;
            case ENS_FAN: return &fan;
            case ENS_OTHER: return &other;
            case ENS_TEMPERATURE: return &temperature;
            default: return nullptr;
        }
    }
    const sSENSOR_GROUP* Group(uint8_t kind) const { return const_cast<sSENSORS*>(this)->Group(kind); }
};
static_assert(sizeof(sSENSORS) == 5894, "sSENSORS size");
static_assert(offsetof(sSENSORS, voltage) == 769, "voltage");
static_assert(offsetof(sSENSORS, voltage) + offsetof(sSENSOR_GROUP, valueA) == 1538, "voltage values");
static_assert(offsetof(sSENSORS, fan) == 1794, "fan");
static_assert(offsetof(sSENSORS, other) == 2819, "other");
static_assert(offsetof(sSENSORS, temperature) == 3844, "temperature");
static_assert(offsetof(sSENSORS, temperature) + offsetof(sSENSOR_GROUP, valueB) == 4741, "temperature B");
static_assert(offsetof(sSENSORS, battery) == 4869, "battery");
static_assert(offsetof(sSENSORS, battery) + offsetof(sSENSOR_GROUP, valueA) == 5638, "battery value");

// Decoders of the hardware monitor replies. Counts from firmware are clamped
// to what the records hold and every offset is checked against the reply
// length; nothing is read beyond `len`.

// Fills record (zeroed first) with the values of one kind (HWM_*) from the
// reply of command 27 without data.
void DecodeHWMonReply(const uint8_t* reply, uint32_t len, uint8_t kind, _HWMON_INFO* record);
// Takes one sensor kind's readings at *offset: fwCount values A (4 bytes
// each), then fwCount values B. At most 32 of each are stored (values beyond
// the reply read 0); *offset advances by the firmware's count, so the next
// kind's readings stay aligned.
void DecodeSensorReadings(const uint8_t* readings, uint32_t len, uint32_t* offset, uint8_t fwCount,
                          sSENSOR_GROUP* group);

}  // namespace zv
