// Hardware monitor: the controller's own sensors (fans, voltages,
// temperatures, power supplies, UPS and battery) and, on SAS controllers,
// the sensors of each enclosure.
#include <cstring>

#include "kivlib/kivlib.h"

namespace zv {

namespace {

// Appends a value when the record has room; false when full.
bool Put(_HWMON_INFO* r, uint16_t v) {
    // Returning false at kCapacity lets every caller's loop stop at the first value that does not
    // fit.
    const uint16_t n = r->count.get();
    if (n >= _HWMON_INFO::kCapacity) return false;
    r->value[n] = v;
    r->count = static_cast<uint16_t>(n + 1);
    return true;
}

// Past the end it returns 0, so a truncated header reads as zero counts and decodes nothing.
uint8_t At(const uint8_t* p, uint32_t len, uint64_t off) { return off < len ? p[off] : 0; }

constexpr char kBatteryName[] = "Battery Status";

}  // namespace

// The record is zeroed first, so a null or short reply leaves it empty. Offsets are 64-bit so
// large counts cannot wrap. For example, F=3, V=2, T=4, P=2 places fans at bytes 4-9, voltages at
// 10-17, temperatures at 18-21, power status at 22-23 and the tail at 24.
void DecodeHWMonReply(const uint8_t* reply, uint32_t len, uint8_t kind, _HWMON_INFO* record) {
    if (!record) return;
    std::memset(record, 0, sizeof(*record));
    if (!reply) return;
    // Reply: F, V, T, P, fans (2F), voltages (4V), temperatures (T), power
    // status (P), then an optional UPS byte or battery block.
    const uint32_t fans = At(reply, len, 0), volts = At(reply, len, 1);
    const uint32_t temps = At(reply, len, 2), psus = At(reply, len, 3);
    const uint64_t fanAt = 4;
    const uint64_t voltAt = fanAt + 2u * fans;
    const uint64_t tempAt = voltAt + 4u * volts;
    const uint64_t psuAt = tempAt + temps;
    const uint64_t tailAt = psuAt + psus;

    switch (kind) {
        case HWM_FANS:
            for (uint32_t i = 0; i < fans; ++i) {
                const uint64_t off = fanAt + 2u * i;
                if (off + 2 > len || !Put(record, rd16(reply + off))) break;
            }
            break;
        case HWM_VOLTAGES:
            for (uint32_t i = 0; i < volts; ++i) {
                const uint64_t off = voltAt + 4u * i;
                // Room for both values is checked first, so a nominal/measured pair is never
                // split.
                if (off + 4 > len || record->count.get() + 2u > _HWMON_INFO::kCapacity) break;
                Put(record, rd16(reply + off));       // nominal
                Put(record, rd16(reply + off + 2));   // measured
            }
            break;
        case HWM_TEMPERATURES:
            for (uint32_t i = 0; i < temps; ++i) {
                const uint64_t off = tempAt + i;
                if (off >= len) break;
                // A temperature byte with bit 7 set is stored as 0.
                const uint8_t t = reply[off];
                if (!Put(record, (t & 0x80) ? 0 : t)) break;
            }
            break;
        case HWM_POWER:
            // Supply i is bit i of the status area, kept in place.
            for (uint32_t i = 0; i < psus; ++i) {
                const uint64_t off = psuAt + i / 8;
                if (off >= len) break;
                // The stored value is the masked bit itself, not 0/1: supply 3 set gives 8. i/8
                // picks the byte and i%8 the bit.
                if (!Put(record, static_cast<uint16_t>(reply[off] & (1u << (i % 8))))) break;
            }
            break;
        case HWM_UPS:
            // The tail byte counts as a UPS value unless it is 0x55, which starts the battery
            // block.
            if (tailAt < len && reply[tailAt] != 0x55) Put(record, reply[tailAt]);
            break;
        case HWM_BATTERY:
            // A battery block needs four bytes with the 0x55, 0xAA, 0x01 signature; its fourth
            // byte is stored.
            if (tailAt + 4 <= len && reply[tailAt] == 0x55 && reply[tailAt + 1] == 0xAA && reply[tailAt + 2] == 0x01)
                Put(record, reply[tailAt + 3]);
            break;
        default:
            break;
    }
}

// A kind's area holds fwCount 4-byte A values followed by fwCount B values. At most
// kSensorsPerKind of each are stored, and unreadable positions give 0. The offset still advances
// past all 8*fwCount bytes, clamped to 32 bits. For example, base 0 and fwCount 3 reads A at 0, 4,
// 8 and B at 12, 16, 20, then moves the offset to 24.
void DecodeSensorReadings(const uint8_t* readings, uint32_t len, uint32_t* offset, uint8_t fwCount,
                          sSENSOR_GROUP* group) {
    if (!offset || !group) return;
    const uint64_t base = *offset;
    const unsigned stored = fwCount < kSensorsPerKind ? fwCount : kSensorsPerKind;
    for (unsigned i = 0; i < stored; ++i) {
        const uint64_t a = base + 4u * i;
        const uint64_t b = base + 4u * (fwCount + i);
        group->valueA[i] = (readings && a + 4 <= len) ? rd32(readings + a) : 0;
        group->valueB[i] = (readings && b + 4 <= len) ? rd32(readings + b) : 0;
    }
    const uint64_t next = base + 8u * fwCount;
    *offset = next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
}

// Only non-SAS controllers are served. The record is cleared before the exchange, so on failure it
// stays empty.
uint32_t CKivlib::KivGetHWMon(uint8_t kind, _HWMON_INFO* record) {
    if (IsSas(m_sysInfo)) return KIV_ERR_UNSUPPORTED;
    if (!record || kind < HWM_FANS || kind > HWM_RESERVED) return KIV_ERR_PARAM;
    std::memset(record, 0, sizeof(*record));
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_HWMON, nullptr, 0, reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    DecodeHWMonReply(reply, static_cast<uint32_t>(len), kind, record);
    return KIV_OK;
}

uint32_t CKivlib::KivGetHWMon7310(_HWMON_7310* record) {
    // Only accepted when driveSlotCount is 5. The raw reply is copied bounded by the record size.
    if (!record || m_sysInfo.driveSlotCount != 5) return KIV_ERR_PARAM;
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_HWMON, nullptr, 0, reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    BoundedCopy(record, sizeof(*record), reply, static_cast<size_t>(len));
    return KIV_OK;
}

uint32_t CKivlib::KivGetEnclosureDescriptor(uint8_t enclosure, uint8_t kind, uint8_t* buffer, uint32_t capacity) {
    if (!buffer || capacity == 0 || kind >= kEnclosureSensorKinds) return KIV_ERR_PARAM;
    if (!IsSas(m_sysInfo)) return KIV_ERR_UNSUPPORTED;
    // The check is ">", so an index equal to enclosureCount is accepted.
    if (enclosure > m_sysInfo.enclosureCount) return KIV_ERR_PARAM;
    std::memset(buffer, 0, capacity);
    const uint8_t data[3] = {enclosure, 1, kind};
    int32_t len = 0;
    // The exchange copies nothing and answers 12 when the reply does not fit.
    return KivCmdReadWrite(CMD_HWMON, data, sizeof(data), buffer, capacity, len);
}

// Readings for every kind come from one exchange ({enclosure, 2}) and are consumed in kind order
// through a shared offset. The order of the loop must therefore match the reply layout.
uint32_t CKivlib::KivGetEnclosureHwMonitor(uint8_t enclosure, sSENSORS* sensors) {
    if (!sensors) return KIV_ERR_PARAM;
    if (!IsSas(m_sysInfo)) return KIV_ERR_UNSUPPORTED;
    std::memset(sensors, 0, sizeof(*sensors));
    sGUI_ENC_PROPERTY prop;
    uint32_t rc = KivGetEnclosureProperty(enclosure, &prop);
    if (rc != KIV_OK) return rc;

    uint8_t readings[kKivReplyCap];
    int32_t readLen = 0;
    const uint8_t ask[2] = {enclosure, 2};
    rc = KivCmdReadWrite(CMD_HWMON, ask, sizeof(ask), readings, sizeof(readings), readLen);
    if (rc != KIV_OK) return rc;

    uint32_t offset = 0;
    uint8_t desc[kKivReplyCap];
    constexpr size_t kNamesLen = sizeof(sensors->slots.name);
    for (uint8_t k = 0; k < kEnclosureSensorKinds; ++k) {
        const uint8_t fwCount = prop.sensorCount[k];
        if (fwCount == 0) continue;
        rc = KivGetEnclosureDescriptor(enclosure, k, desc, sizeof(desc));
        if (rc != KIV_OK) continue;   // the kind stays empty, its readings are not consumed
        const uint8_t stored = fwCount < kSensorsPerKind ? fwCount : kSensorsPerKind;
        sSENSOR_GROUP* g = sensors->Group(k);
        // A kind with no Group slot gets only its count and names, and its readings do not advance
        // the offset.
        if (!g) {
            sensors->slots.count = stored;
            std::memcpy(sensors->slots.name, desc, kNamesLen);
            continue;
        }
        g->count = stored;
        std::memcpy(g->name, desc, kNamesLen);
        DecodeSensorReadings(readings, static_cast<uint32_t>(readLen), &offset, fwCount, g);
    }

    uint8_t battery[kKivReplyCap];
    int32_t batLen = 0;
    const uint8_t askBattery[2] = {enclosure, 3};
    // A battery query ({enclosure, 3}) that answers unsupported still yields KIV_OK. An empty
    // successful reply also returns KIV_OK with no battery entry, and other errors are returned.
    rc = KivCmdReadWrite(CMD_HWMON, askBattery, sizeof(askBattery), battery, sizeof(battery), batLen);
    if (rc == KIV_ERR_UNSUPPORTED) return KIV_OK;   // the enclosure has no battery
    if (rc == KIV_OK && batLen >= 1) {
        sensors->battery.count = 1;
        // No terminator is copied; the name relies on the earlier memset of sensors.
        std::memcpy(sensors->battery.name[0], kBatteryName, sizeof(kBatteryName) - 1);
        sensors->battery.valueA[0] = battery[0];
    }
    return rc;
}

}  // namespace zv
