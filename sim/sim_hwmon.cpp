// Hardware monitor of the simulated firmware (command 27).
//
// Without data: the controller's own monitor (interface types 1 and 2):
//   F, V, T, P, fan speeds (16-bit, 0xFFFF not available), per voltage
//   sensor nominal and measured millivolts (16-bit each), temperatures (one
//   byte, 0x80 not available), P bytes of power-supply bits, then either the
//   battery block 0x55 0xAA 0x01 level or a UPS status byte.
// With data (interface type 3), [enclosure, 0] the property record,
// [enclosure, 1, kind] the sensor names of a kind, [enclosure, 2] the
// readings (per kind with sensors: values A, then values B), [enclosure, 3]
// the battery level. Enclosure number enclosureCount is the controller
// itself: its sensors are those of no enclosure.
#include <algorithm>
#include <string>
#include <vector>

#include "proto/hwmon_records.h"
#include "proto/protocol.h"
#include "sim/firmware.h"
#include "sim/sim_config.h"

namespace zv {
namespace sim {

void InstallEventHandlers(SimController& c);

namespace {

constexpr size_t kMaxPerKind = 32;

// Sensors of one kind of an enclosure (-1: the controller's own).
std::vector<const SimSensor*> SensorsOf(const SimState& s, int enclosure, uint8_t kind) {
    std::vector<const SimSensor*> out;
    for (const SimSensor& x : s.sensors)
        if (x.enclosure == enclosure && x.kind == kind && out.size() < kMaxPerKind) out.push_back(&x);
    return out;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    wr32(b, static_cast<uint32_t>(v));
    out.insert(out.end(), b, b + 4);
}

std::vector<uint8_t> ControllerMonitor(const SimState& s, const SimRuntime& rt) {
    const auto fans = SensorsOf(s, -1, ENS_FAN);
    const auto volts = SensorsOf(s, -1, ENS_VOLTAGE);
    const auto temps = SensorsOf(s, -1, ENS_TEMPERATURE);
    const auto psus = SensorsOf(s, -1, ENS_OTHER);   // the controller's power supplies
    std::vector<uint8_t> out = {static_cast<uint8_t>(fans.size()), static_cast<uint8_t>(volts.size()),
                                static_cast<uint8_t>(temps.size()), static_cast<uint8_t>(psus.size())};
    for (const SimSensor* f : fans)
        Put16(out, f->value < 0 || f->value > 0xFFFF ? kFanNotAvailable : static_cast<uint16_t>(f->value));
    for (const SimSensor* v : volts) {
        Put16(out, static_cast<uint16_t>(v->value));
        Put16(out, static_cast<uint16_t>(v->valueB));
    }
    for (const SimSensor* t : temps)
        out.push_back(t->value < 0 || t->value > 127 ? 0x80 : static_cast<uint8_t>(t->value));
    std::vector<uint8_t> bits(psus.size(), 0);
    for (size_t i = 0; i < psus.size(); ++i)
        if (psus[i]->value) bits[i / 8] = static_cast<uint8_t>(bits[i / 8] | (1u << (i % 8)));
    out.insert(out.end(), bits.begin(), bits.end());
    if (rt.batteryLevel >= 0) {
        out.insert(out.end(), {0x55, 0xAA, 0x01, static_cast<uint8_t>(rt.batteryLevel)});
    } else if (rt.upsStatus >= 0 && rt.upsStatus != 0x55) {
        out.push_back(static_cast<uint8_t>(rt.upsStatus));
    }
    return out;
}

}  // namespace

void InstallMonitorHandlers(SimController& c) {
    using C = SimController;
    InstallEventHandlers(c);
    c.SetHandler(CMD_HWMON, [](C& ctl, const uint8_t* d, size_t n) {
        const SimState& s = ctl.State();
        const SimRuntime* rt = &s.runtime;
        if (n == 0) {
            if (s.IsSas()) return SimReply::Status('H');
            return SimReply::Data(ControllerMonitor(s, *rt));
        }
        if (!s.IsSas()) return SimReply::Status('H');
        if (n < 2 || d[0] > s.enclosures.size()) return SimReply::Status('G');
        const uint8_t enc = d[0];
        const bool self = enc == s.enclosures.size();
        const int owner = self ? -1 : enc;
        switch (d[1]) {
            case 0: {
                if (n != 2) return SimReply::Status('G');
                std::vector<uint8_t> rec = ctl.EnclosurePropertyRecord(enc);
                if (self) {
                    PutText(rec.data(), 8, "Movra");
                    PutText(rec.data() + 8, 16, "RAID Controller");
                    for (uint8_t k = ENS_VOLTAGE; k <= ENS_TEMPERATURE; ++k)
                        rec[30 + k] = static_cast<uint8_t>(SensorsOf(s, -1, k).size());
                }
                return SimReply::Data(rec);
            }
            case 1: {
                if (n != 3 || d[2] >= kEnclosureSensorKinds) return SimReply::Status('G');
                std::vector<uint8_t> out(kMaxPerKind * kSensorNameLen, 0);
                size_t i = 0;
                if (d[2] == ENS_SLOT && !self) {
                    for (; i < s.enclosures[enc].slotCount && i < kMaxPerKind; ++i)
                        PutText(out.data() + i * kSensorNameLen, kSensorNameLen, "Slot " + std::to_string(i + 1));
                } else {
                    for (const SimSensor* x : SensorsOf(s, owner, d[2]))
                        PutText(out.data() + kSensorNameLen * i++, kSensorNameLen, x->name);
                }
                return SimReply::Data(out);
            }
            case 2: {
                if (n != 2) return SimReply::Status('G');
                std::vector<uint8_t> out;
                for (uint8_t k = ENS_VOLTAGE; k <= ENS_TEMPERATURE; ++k) {
                    const auto list = SensorsOf(s, owner, k);
                    for (const SimSensor* x : list) Put32(out, x->value);
                    for (const SimSensor* x : list) Put32(out, x->valueB);
                }
                if (out.empty()) out.push_back(0);
                return SimReply::Data(out);
            }
            case 3: {
                if (n != 2) return SimReply::Status('G');
                int level = -1;
                if (self) level = rt->batteryLevel;
                auto it = rt->enclosureBattery.find(enc);
                if (!self && it != rt->enclosureBattery.end()) level = it->second;
                if (level < 0) return SimReply::Status('H');   // no battery
                // Four bytes, so that no level reads as a status letter.
                return SimReply::Data({static_cast<uint8_t>(level), 0, 0, 0});
            }
            default:
                return SimReply::Status('G');
        }
    });
}

}  // namespace sim
}  // namespace zv
