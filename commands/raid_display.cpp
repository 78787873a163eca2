// Value tables and record texts shared by the rsf, vsf and disk command sets.
#include "commands/raid_display.h"

#include <cstdio>
#include <strings.h>

#include "kivlib/kivlib.h"

namespace zv {

int StripeCodeOfKB(int kb) {
    for (int code = 0; code <= 8; ++code)
        if (kb == (4 << code)) return code;
    return -1;
}

int StripeCodeOfBlocks(uint32_t blocks) {
    for (int code = 0; code <= 8; ++code)
        if (blocks == (8u << code)) return code;
    return -1;
}

int LevelCodeOfTyped(int level) {
    switch (level) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return -1;
    }
}

uint32_t LargestFreeSegment(const sGUI_RAIDSET& set) {
    const unsigned n = RaidSetFreeSegmentCount(set);
    uint32_t best = set.freeSegment[0].get();
    for (unsigned i = 1; i < n; ++i)
        if (set.freeSegment[i].get() > best) best = set.freeSegment[i].get();
    return best;
}

std::string MemberChannelText(const sGUI_RAIDSET& set, bool sas) {
    std::string text;
    const unsigned members = set.memberCount < 32 ? set.memberCount : 32;
    for (unsigned i = 0; i < members; ++i) {
        const uint8_t slot = set.memberSlot[i];
        if (slot == 255) {
            text += "x.";
        } else if (sas) {
            char item[32];
            std::snprintf(item, sizeof item, "E%dS%d.", set.memberEnclosure[i] + 1, slot + 1);
            text += item;
        } else if (slot <= 8) {
            text += static_cast<char>('1' + slot);
        } else {
            text += static_cast<char>('A' + (slot - 9));
        }
    }
    return text;
}

const char* RaidSetStateText(const sGUI_RAIDSET& set, const std::vector<sGUI_VOLUMESET>& volumes) {
    const uint8_t st = set.raidSetState;
    if (!(st & 0x04)) return "Incompleted";
    if (!(st & 0x01)) return "Unkonwn";
    uint32_t any = 0;
    bool allFailed = !volumes.empty();
    for (const sGUI_VOLUMESET& v : volumes) {
        any |= v.volumeStatus.get();
        if (!(v.volumeStatus.get() & VS_FAILED)) allFailed = false;
    }
    if (set.degradedMark.get() != 0 || allFailed) return "Degraded";
    if (any & (VS_INITIALIZING | VS_NEED_INIT)) return "Initializing";
    if (any & (VS_MIGRATING | VS_NEED_MIGRATE)) return "Migrating";
    if (any & VS_REBUILDING) return "Rebuilding";
    if (any & VS_CHECKING) return "Checking";
    if (any & VS_NEED_REBUILD) return "Degraded";
    return "Normal";
}

namespace {
std::string WithProgress(const char* word, const sGUI_VOLUMESET& vol) {
    char text[64];
    std::snprintf(text, sizeof text, "%s(%3.1f%%)", word, vol.progress.get() / 10.0);
    return text;
}
}  // namespace

std::string VolumeStateText(const sGUI_VOLUMESET& vol) {
    const uint32_t s = vol.volumeStatus.get();
    const uint32_t f = vol.volumeFlags.get();
    if (s == 0 && vol.rebuildMembers.get() != 0) return "Degraded";
    if (s == 0) return ((f & VF_ENCRYPTED) && !(f & VF_KEY_LOADED)) ? "Locked" : "Normal";
    if (s & VS_INITIALIZING) return WithProgress("Initializing", vol);
    if (s & VS_FAILED) return "Failed";
    if (s & VS_MIGRATING) return WithProgress("Migrating", vol);
    if (s & VS_REBUILDING) return WithProgress("Rebuilding", vol);
    if (s & VS_NEED_INIT) return "Need Init";
    if (s & VS_NEED_MIGRATE) return "Need Migrate";
    if (s & VS_NEED_REBUILD) return "Need Rebuild";
    if (s & VS_CHECKING) return WithProgress("Checking", vol);
    if (s & VS_NEED_CHECK) return "Need Check";
    return vol.rebuildMembers.get() != 0 ? "Degraded" : "Unknown";
}

const char* VolumeLevelText(const sGUI_VOLUMESET& vol, bool jbod) {
    static const char* const kPlain[] = {"Raid0", "Raid1+0", "Raid3", "Raid5", "Raid6", "PassThr"};
    static const char* const kComposite[] = {"Unknown", "Unknown", "Raid30", "Raid50", "Raid60", "Unknown"};
    if (jbod) return "JBOD";
    // Level codes above 5 have no name.
    if (vol.raidLevel > 5) return "Unknown";
    return IsCompositeVolume(vol) ? kComposite[vol.raidLevel] : kPlain[vol.raidLevel];
}

std::string VolumeStripeText(const sGUI_VOLUMESET& vol) {
    if (vol.raidLevel == 2 || vol.raidLevel == 5) return "N.A.";
    char text[32];
    std::snprintf(text, sizeof text, "%dK", static_cast<int>(vol.stripeBlocks.get() / 2));
    return text;
}

int YesNoValue(const char* text) {
    if (strcasecmp(text, "Y") == 0) return 1;
    if (strcasecmp(text, "N") == 0) return 0;
    return -1;
}

}  // namespace zv
