/*
 * Sets up the simulated controller's default state and derives values from it. ModelNumber parses
 * the model text, and DefaultSetupLayout uses that number to pick the setup layout. IsJbod matches
 * the identification text against known prefixes. Derive recomputes each drive's role flags and
 * RAID set index from the RAID sets. Call it after any change to sets or drives, because the drive
 * flags are never kept in step any other way.
 */
#include "sim/state.h"

#include <cstring>

#include "kivlib/setup_records.h"
#include "proto/protocol.h"

namespace zv {
namespace sim {

void PutText(uint8_t* dst, size_t width, const std::string& text) {
    BoundedCopy(dst, width, text.data(), text.size());
}

// The setup data starts as kSetupDataBytes[0] zero bytes, and the clock starts at a fixed time
// converted to seconds.
SimState::SimState() {
    PutText(sys.firmwareVersion, sizeof sys.firmwareVersion, "V1.56 2021-03-02");
    PutText(sys.bootRomVersion, sizeof sys.bootRomVersion, "V1.56 2021-03-02");
    PutText(sys.serialNumber, sizeof sys.serialNumber, "Y000000000000001");
    PutText(sys.controllerName, sizeof sys.controllerName, "KIV-1880");
    sys.cpuClockMHz = 1200;
    sys.iCacheSize = 32768;
    sys.dCacheSize = 32768;
    sys.sCacheSize = 1048576;
    sys.memorySizeMB = 1024;
    sys.memoryClockMHz = 800;
    sys.eventCapacity = 256;
    sys.eccMemory = 1;
    sys.maxSataMode = 3;
    sys.driveSlotCount = 8;
    sys.maxVolumeSets = 128;
    sys.maxRaidSets = 128;
    sys.hasEthernet = 1;
    sys.raid6Support = 1;
    sys.interfaceType = 2;
    sys.compositeVolumes = 1;
    sys.utcClock = 1;
    sys.ipAddress[0] = 192;
    sys.ipAddress[1] = 168;
    sys.ipAddress[2] = 0;
    sys.ipAddress[3] = 100;
    setup.assign(kSetupDataBytes[0], 0);
    DateToSeconds(2021, 3, 2, 10, 0, 0, &rtcSeconds);
}

// Skips the first four characters and any spaces, then reads digits; for example "ABCD 7320X"
// gives 7320. A short or digitless model gives 0.
uint32_t SimState::ModelNumber() const {
    size_t i = 4;
    while (i < model.size() && model[i] == ' ') ++i;
    uint32_t n = 0;
    // The loop stops once n reaches 100000000, so at most nine digits are read and n*10+9 stays
    // within 32 bits.
    for (; i < model.size() && model[i] >= '0' && model[i] <= '9' && n < 100000000u; ++i)
        n = n * 10 + static_cast<uint32_t>(model[i] - '0');
    return n;
}

// Returns -1 (no layout) for models 7310 and 7320, so field writes that check setupLayout < 0 are
// skipped. Platform codes other than 8 and 9 get layout 0. Otherwise a volume limit of 128 gives
// layout 3, and any other limit gives layout 1.
int SimState::DefaultSetupLayout() const {
    const uint32_t m = ModelNumber();
    if (m == 7310 || m == 7320) return -1;
    if (sys.platformCode != 8 && sys.platformCode != 9) return 0;
    return sys.maxVolumeSets == 0x80 ? 3 : 1;
}

static bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool SimState::IsJbod() const {
    return StartsWith(identification, kIdJbodSubsystem) ||
           StartsWith(identification, kIdJbod6GSubsystem) ||
           StartsWith(identification, kId6GJbodSubsystem);
}

// The order of steps matters. Membership is cleared first, so members of deleted sets become free
// again. Then current members are marked. Pass-through sets then replace membership with the
// pass-through role, and the ready bit is applied last so it sees the final roles.
void SimState::Derive() {
    for (auto& kv : drives) {
        SimDrive& d = kv.second;
        d.state = static_cast<uint16_t>(d.state & ~(DS_MEMBER_A | DS_MEMBER_B));
        // A former member with no other role is free again.
        if ((d.state & 0xFF) == 0) d.state = static_cast<uint16_t>(d.state | DS_FREE);
        d.raidSet = 255;
        if (IsSas()) {
            d.state = static_cast<uint16_t>(d.sata ? (d.state | DS_SATA) : (d.state & ~DS_SATA));
        } else {
            d.state = static_cast<uint16_t>(d.state & ~DS_SATA);
        }
    }
    for (const auto& rs : raidSets) {
        for (const DriveAddr& a : rs.second.members) {
            auto it = drives.find(a);
            if (it == drives.end()) continue;
            SimDrive& d = it->second;
            d.state = static_cast<uint16_t>((d.state & ~(DS_FREE | DS_HOTSPARE | DS_PASSTHROUGH)) |
                                            DS_MEMBER_A | DS_MEMBER_B);
            d.raidSet = rs.first;
        }
    }
    // A pass-through disk is the one member of a RAID set with state 0x80.
    for (const auto& rs : raidSets) {
        if (!(rs.second.state & 0x80)) continue;
        for (const DriveAddr& a : rs.second.members) {
            auto it = drives.find(a);
            if (it == drives.end()) continue;
            SimDrive& d = it->second;
            d.state = static_cast<uint16_t>(d.state & ~(DS_MEMBER_A | DS_MEMBER_B | DS_FREE | DS_HOTSPARE));
            // A failed pass-through drive loses the member, free and spare bits and gains no
            // pass-through bit.
            if (!(d.state & DS_FAILED)) d.state = static_cast<uint16_t>(d.state | DS_PASSTHROUGH);
        }
    }
    if (driveReadyBit)
        for (auto& kv : drives) {
            SimDrive& d = kv.second;
            if ((d.state & 0xFF) && !(d.state & DS_FAILED)) d.state = static_cast<uint16_t>(d.state | DS_MEMBER_A);
        }
    // The enclosure count is refreshed only on SAS controllers; other types keep their stored
    // value.
    if (IsSas()) {
        sys.enclosureCount = static_cast<uint8_t>(enclosures.size());
    }
}

}  // namespace sim
}  // namespace zv
