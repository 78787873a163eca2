// Layouts, rail names and special values of hardware monitor readings.
#include "kivlib/decode_hwmon.h"

#include <strings.h>

#include "util/le.h"

namespace zv {

// Returns an empty name and number 0 when the pointer is null or the record is shorter than 28
// bytes. The name is bytes 20 to 27, and the std::string ends at the first zero byte among them.
// The number then reads digits from byte 24 and stops at the first non-digit or after byte 27:
// "7514" gives 7514, and "75x4" gives 75.
IdentifyModel DecodeIdentifyModel(const uint8_t* id, size_t length) {
    IdentifyModel m;
    if (!id || length < 28) return m;
    char name[9];
    for (int i = 0; i < 8; ++i) name[i] = static_cast<char>(id[20 + i]);
    name[8] = 0;
    m.name = name;
    for (int i = 24; i < 28 && id[i] >= '0' && id[i] <= '9'; ++i) m.number = m.number * 10 + (id[i] - '0');
    return m;
}

// strcasecmp ignores case, so "kiv-7310" also counts as an external subsystem.
bool IsExternalSubsystem(const std::string& model) {
    return strcasecmp(model.c_str(), "KIV-7310") == 0 || strcasecmp(model.c_str(), "KIV-7320") == 0;
}

bool HasNamedRails(int n) { return n == 7514 || n == 7526 || n == 7538 || n == 7541; }

const char* PlatformRailName(unsigned i) {
    static const char* const voltageStr[] = {
        "Power +12V", "Power +5V", "Power +3.3V", "SATA PHY +2.5V", "DDR-II +1.8V",
        "PCI-E +1.8V", "CPU +1.8V", "CPU +1.2V", "DDR-II +0.9V",
    };
    // The table has nine entries, so index 9 and above yields null.
    return i < sizeof voltageStr / sizeof voltageStr[0] ? voltageStr[i] : nullptr;
}

BatteryState DecodeBattery(uint32_t level) {
    // Only these two exact levels are special; any other value is read as a charge.
    if (level == kBatteryNotInstalled) return BatteryState::NotInstalled;
    if (level == kBatteryFailed) return BatteryState::Failed;
    return BatteryState::Charge;
}

const char* BatteryStateText(BatteryState s) {
    switch (s) {
    case BatteryState::NotInstalled: return "Not Installed";
    case BatteryState::Failed: return "Failed";
    case BatteryState::Charge: return "";
    }
    // Reached only for a value outside the three enumerators, such as one cast from a raw byte.
    return "";
}

std::string SensorName(const sSENSOR_GROUP& g, unsigned i) {
    // An index at or past kSensorsPerKind gives an empty name instead of reading beyond g.name.
    if (i >= kSensorsPerKind) return std::string();
    return FwText<kSensorNameLen>(g.name[i]).c_str();
}

}  // namespace zv
