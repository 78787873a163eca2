// Channel/id/lun and capacity utilities of CKivlibEx.
#include <cstring>

#include "kivlib/kivlib_ex.h"

namespace zv {

namespace {
constexpr unsigned kChannels = 2;
constexpr unsigned kIds = 16;
constexpr unsigned kLuns = 8;
constexpr uint8_t kBothChannels = 2;
constexpr uint8_t kNotGiven = 255;

// The channel a volume is presented on; bit 7 of the byte is a layout flag.
uint8_t VolumeChannel(const sGUI_VOLUMESET& v) { return v.scsiChannel & 0x7F; }
}  // namespace

// Walks the RAID sets in firmware order and subtracts each set's volume count until number falls
// inside one set. For example, with sets holding 2 and 3 volumes, number 4 gives n = 2 after the
// first set, and the second set answers VolumeIndexAt(1). A missing set is skipped, but any other
// read error ends the search with -1.
int CKivlibEx::GetVolumeSetPhysicalLocation(int number) {
    if (number < 1 || number > static_cast<int>(m_sysInfo.maxVolumeSets)) return -1;
    unsigned n = static_cast<unsigned>(number);
    for (unsigned r = 0; r < m_sysInfo.maxRaidSets; ++r) {
        sGUI_RAIDSET set;
        uint32_t rc = KivGetRaidSetInfo(static_cast<uint8_t>(r), &set);
        if (rc == KIV_ERR_NO_SUCH_DEVICE) continue;
        if (rc != KIV_OK) return -1;
        const unsigned vc = RaidSetVolumeCount(set);
        if (n <= vc) return set.VolumeIndexAt(n - 1);
        n -= vc;
    }
    return -1;
}

// Only mapped volumes (mappingFlag non-zero) whose info reads successfully are compared.
// Unreadable indices are skipped, not treated as conflicts.
int CKivlibEx::CheckDuplicateOfChIdLun(uint8_t channel, uint8_t id, uint8_t lun) {
    for (unsigned v = 0; v < m_sysInfo.maxVolumeSets; ++v) {
        sGUI_VOLUMESET vol;
        if (KivGetVolSetInfo(static_cast<uint8_t>(v), &vol) != KIV_OK) continue;
        if (vol.mappingFlag == 0) continue;
        if (vol.scsiId != id || vol.scsiLun != lun) continue;
        const uint8_t vc = VolumeChannel(vol);
        // "Both channels" overlaps every channel, in either direction.
        if (vc == kBothChannels || channel == kBothChannels || vc == channel) return 1;
    }
    return 0;
}

void CKivlibEx::GetFreeChIdLun(uint8_t* channel, uint8_t* id, uint8_t* lun) {
    if (!channel || !id || !lun) return;
    // Every volume whose info reads marks its slot here, without a mappingFlag check. Channel
    // values above 2 mark nothing, and ids or luns beyond the table are ignored.
    bool used[kChannels][kIds][kLuns];
    std::memset(used, 0, sizeof(used));
    for (unsigned v = 0; v < m_sysInfo.maxVolumeSets; ++v) {
        sGUI_VOLUMESET vol;
        if (KivGetVolSetInfo(static_cast<uint8_t>(v), &vol) != KIV_OK) continue;
        const uint8_t c = VolumeChannel(vol);
        if (vol.scsiId >= kIds || vol.scsiLun >= kLuns) continue;   // outside the table
        if (c == kBothChannels) {
            used[0][vol.scsiId][vol.scsiLun] = true;
            used[1][vol.scsiId][vol.scsiLun] = true;
        } else if (c < kChannels) {
            used[c][vol.scsiId][vol.scsiLun] = true;
        }
    }
    // 255 means "search from zero" for that coordinate.
    if (*channel == kNotGiven) *channel = 0;
    if (*id == kNotGiven) *id = 0;
    if (*lun == kNotGiven) *lun = 0;

    // For channel 2 the channel stays 2, and a slot counts as free only if both channel rows are
    // free. The lun loop restarts at *lun for each id, so starting at id 3, lun 5 tries (3,5..7),
    // then (4,5..7), and so on. If nothing is free, *id and *lun keep their starting values.
    if (*channel == kBothChannels) {
        for (unsigned d = *id; d < kIds; ++d)
            for (unsigned l = *lun; l < kLuns; ++l)
                if (!used[0][d][l] && !used[1][d][l]) {
                    *id = static_cast<uint8_t>(d);
                    *lun = static_cast<uint8_t>(l);
                    return;
                }
        return;
    }
    // The id and lun lower bounds apply again in every later channel. If no slot is free, all
    // three outputs keep their starting values.
    for (unsigned c = *channel; c < kChannels; ++c)
        for (unsigned d = *id; d < kIds; ++d)
            for (unsigned l = *lun; l < kLuns; ++l)
                if (!used[c][d][l]) {
                    *channel = static_cast<uint8_t>(c);
                    *id = static_cast<uint8_t>(d);
                    *lun = static_cast<uint8_t>(l);
                    return;
                }
}

// Computes in double. Level 1 doubles the capacity. Levels 2 and 3 scale by disks/(disks-1), so
// 300 on 4 disks gives 400. Level 4 scales by disks/(disks-2), so 300 on 5 disks gives 500. Too
// few disks, or any other level, gives 0.
uint64_t CKivlibEx::CalculateRawCapacity(uint64_t capacity, int raidLevel, int disks) {
    const double cap = static_cast<double>(capacity);
    switch (raidLevel) {
        case 1:
            return DoubleToU64(2.0 * cap);
        case 2:
        case 3:
            if (disks < 2) return 0;
            return DoubleToU64(cap * disks / (disks - 1));
        case 4:
            if (disks < 3) return 0;
            return DoubleToU64(cap * disks / (disks - 2));
        default:
            return 0;
    }
}

CKivlibEx::~CKivlibEx() = default;

}  // namespace zv
