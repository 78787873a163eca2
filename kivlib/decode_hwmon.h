// Pure decoders of hardware monitor readings: which layout a controller's
// readings take, the names of its voltage rails, and the meaning of the
// special fan, battery and temperature values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "proto/hwmon_records.h"

namespace zv {

// The model name (identify bytes 20 to 27) and model number (decimal digits
// from byte 24) of an identify record.
struct IdentifyModel {
    std::string name;
    int number = 0;
};
IdentifyModel DecodeIdentifyModel(const uint8_t* identify, size_t length);

// The external subsystems read their monitor in one raw record.
bool IsExternalSubsystem(const std::string& modelName);
// Models of the platform layout that also show CPU and controller
// temperatures and named voltage rails.
bool HasNamedRails(int modelNumber);
// The name of voltage rail i of those models; null past the ninth.
const char* PlatformRailName(unsigned i);

// Entries of a reading of one kind, bounded by the record.
inline unsigned HwMonCount(const _HWMON_INFO& r) {
    const unsigned n = r.count.get();
    return n < _HWMON_INFO::kCapacity ? n : _HWMON_INFO::kCapacity;
}

// A battery level: its state and, when it reports one, the charge.
enum class BatteryState : uint8_t { NotInstalled, Failed, Charge };
BatteryState DecodeBattery(uint32_t level);
const char* BatteryStateText(BatteryState s);   // "Not Installed", "Failed", ""

// Readings of an enclosure sensor group, bounded by the record.
inline unsigned SensorCount(const sSENSOR_GROUP& g) { return g.count < kSensorsPerKind ? g.count : kSensorsPerKind; }
std::string SensorName(const sSENSOR_GROUP& g, unsigned i);

}  // namespace zv
