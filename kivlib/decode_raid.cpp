// Value tables and texts of RAID-set, volume-set and drive records.
#include "kivlib/decode_raid.h"

#include <cstdio>

#include "kivlib/kivlib.h"

namespace zv {

// Tries codes 0 to 8, which cover 4 KB to 1024 KB. For example, 64 KB is 4 << 4, so it gives code
// 4, and 48 KB gives -1.
int StripeCodeOfKB(int kb) {
    for (int code = 0; code <= 8; ++code)
        if (kb == (4 << code)) return code;
    return -1;
}

// Uses the same table counted in blocks, where one KB is two blocks. For example, 128 blocks is 8
// << 4, so it gives code 4.
int StripeCodeOfBlocks(uint32_t blocks) {
    for (int code = 0; code <= 8; ++code)
        if (blocks == (8u << code)) return code;
    return -1;
}

// Level codes are dense in typed order: 0, 1, 3, 5 and 6 become codes 0 to 4, so typed 5 gives
// code 3. Typed 2 and 4 give -1.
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
    // Entry 0 is read before the loop, so it is the result when the count is 0 or 1.
    uint32_t best = set.freeSegment[0].get();
    for (unsigned i = 1; i < n; ++i)
        if (set.freeSegment[i].get() > best) best = set.freeSegment[i].get();
    return best;
}

RaidSetCapacity RaidSetCapacities(const sGUI_RAIDSET& set) {
    // The member size is in blocks and is split into low and high words.
    const uint64_t memberBlocks = JoinCapacity(set.memberSizeLow.get(), set.memberSizeHigh.get());
    RaidSetCapacity c;
    c.minMemberGB = BlocksToGB(memberBlocks);
    c.totalGB = BlocksToGB(static_cast<uint64_t>(set.memberCount) * memberBlocks);
    // The free segment is in units of 512 blocks. It is multiplied by 512 and by the member count
    // to give blocks over all members. For example, a segment of 1000 with 4 members gives
    // 2,048,000 blocks.
    c.freeGB = BlocksToGB(static_cast<uint64_t>(LargestFreeSegment(set)) * set.memberCount * 512u);
    return c;
}

// The result is 128 only when bit 0x80 is set and the low two bits equal 1. For example, 0x81
// gives 128, while 0x82 and 0x01 give 16.
int RaidSetSupportedVolumes(const sGUI_RAIDSET& set) {
    const uint8_t code = set.volumeLimitCode;
    return ((code & 0x80) && (code & 0x03) == 1) ? 128 : 16;
}

std::string MemberChannelText(const sGUI_RAIDSET& set, bool sas) {
    std::string text;
    // At most 32 members are listed, however large memberCount is.
    const unsigned members = set.memberCount < 32 ? set.memberCount : 32;
    for (unsigned i = 0; i < members; ++i) {
        const uint8_t slot = set.memberSlot[i];
        // Slot 255 marks a missing member.
        if (slot == 255) {
            text += "x.";
        } else if (sas) {
            char item[32];
            // Enclosure and slot print one-based: enclosure 0 with slot 3 gives "E1S4.".
            std::snprintf(item, sizeof item, "E%dS%d.", set.memberEnclosure[i] + 1, slot + 1);
            text += item;
        } else if (slot <= 8) {
            text += static_cast<char>('1' + slot);
        } else {
            // Slots from 9 upward become letters, so slot 9 is 'A' and slot 10 is 'B'. Slots 0 to
            // 8 print as '1' to '9'.
            text += static_cast<char>('A' + (slot - 9));
        }
    }
    return text;
}

const char* RaidSetStateText(const sGUI_RAIDSET& set, const std::vector<sGUI_VOLUMESET>& volumes) {
    const uint8_t st = set.raidSetState;
    // The tests run in priority order: bit 0x04, then bit 0x01, then degradation, then the tasks
    // of any volume.
    if (!(st & 0x04)) return "Incompleted";
    if (!(st & 0x01)) return "Unkonwn";
    uint32_t any = 0;
    // Starts false for an empty list, so a set with no volumes is never Degraded by the all-failed
    // rule.
    bool allFailed = !volumes.empty();
    for (const sGUI_VOLUMESET& v : volumes) {
        // The statuses are ORed together, so one initializing volume makes the whole set read
        // "Initializing".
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
    // Progress is in tenths of a percent: 523 prints as "Rebuilding(52.3%)".
    std::snprintf(text, sizeof text, "%s(%3.1f%%)", word, vol.progress.get() / 10.0);
    return text;
}
}  // namespace

std::string VolumeStateText(const sGUI_VOLUMESET& vol) {
    const uint32_t s = vol.volumeStatus.get();
    const uint32_t f = vol.volumeFlags.get();
    // A status of 0 with rebuild members set reads "Degraded". Otherwise a status of 0 reads
    // "Locked" only for an encrypted volume whose key is not loaded.
    if (s == 0 && vol.rebuildMembers.get() != 0) return "Degraded";
    if (s == 0) return ((f & VF_ENCRYPTED) && !(f & VF_KEY_LOADED)) ? "Locked" : "Normal";
    // The order of these tests decides the text when several bits are set. For example,
    // initializing wins over failed, and failed wins over migrating.
    if (s & VS_INITIALIZING) return WithProgress("Initializing", vol);
    if (s & VS_FAILED) return "Failed";
    if (s & VS_MIGRATING) return WithProgress("Migrating", vol);
    if (s & VS_REBUILDING) return WithProgress("Rebuilding", vol);
    if (s & VS_NEED_INIT) return "Need Init";
    if (s & VS_NEED_MIGRATE) return "Need Migrate";
    if (s & VS_NEED_REBUILD) return "Need Rebuild";
    if (s & VS_CHECKING) return WithProgress("Checking", vol);
    if (s & VS_NEED_CHECK) return "Need Check";
    // Only status bits outside all the tested flags reach this line.
    return vol.rebuildMembers.get() != 0 ? "Degraded" : "Unknown";
}

const char* VolumeLevelText(const sGUI_VOLUMESET& vol, bool jbod) {
    static const char* const kPlain[] = {"Raid0", "Raid1+0", "Raid3", "Raid5", "Raid6", "PassThr"};
    static const char* const kComposite[] = {"Unknown", "Unknown", "Raid30", "Raid50", "Raid60", "Unknown"};
    if (jbod) return "JBOD";
    // Level codes above 5 have no name.
    if (vol.raidLevel > 5) return "Unknown";
    // The VF_COMPOSITE flag picks the table. Level 3 reads "Raid50" when composite and "Raid5"
    // when plain. Codes 0, 1 and 5 have no composite name.
    return IsCompositeVolume(vol) ? kComposite[vol.raidLevel] : kPlain[vol.raidLevel];
}

int VolumeStripeKB(const sGUI_VOLUMESET& vol) {
    // Codes 2 and 5 are Raid3 and PassThr in the level tables and have no stripe. Otherwise blocks
    // are halved into KB, so 128 blocks give 64.
    if (vol.raidLevel == 2 || vol.raidLevel == 5) return -1;
    return static_cast<int>(vol.stripeBlocks.get() / 2);
}

std::string VolumeStripeText(const sGUI_VOLUMESET& vol) {
    const int kb = VolumeStripeKB(vol);
    if (kb < 0) return "N.A.";
    char text[32];
    std::snprintf(text, sizeof text, "%dK", kb);
    return text;
}

double VolumeCapacityGB(const sGUI_VOLUMESET& vol) {
    return BlocksToGB(JoinCapacity(vol.capacityLow.get(), vol.capacityHigh.get()));
}

const char* VolumeCacheModeText(const sGUI_VOLUMESET& vol) {
    // Any non-zero cacheMode reads as Write Back.
    return vol.cacheMode ? "Write Back" : "Write Through";
}

const char* VolumeEncryptionText(const sGUI_VOLUMESET& vol) {
    const uint32_t flags = vol.volumeFlags.get();
    if (!(flags & VF_ENCRYPTED)) return "Non-Encrypted";
    return (flags & VF_KEY_LOADED) ? "Encrypted, Unlocked" : "Encrypted, Locked";
}

bool VolumeWriteProtected(const sGUI_VOLUMESET& vol) { return (vol.volumeFlags.get() & VF_WRITE_PROTECT) != 0; }

double DriveCapacityGB(const sGUI_PHY_DRV& d) {
    // An empty slot reports 0 without reading its capacity fields.
    return DriveHoldsDisk(d) ? BlocksToGB(JoinCapacity(d.capacityLow.get(), d.capacityHigh.get())) : 0.0;
}

namespace {

std::string HotSpareText(const sGUI_PHY_DRV& d) {
    char text[40];
    switch (d.hotSpareScope) {
    case 0: return "HotSpare[Global]";
    case 1:
        // Scope 1 names its RAID set with two digits: set 3 gives "HotSpare[RaidSet#03]".
        std::snprintf(text, sizeof text, "HotSpare[RaidSet#%02d]", d.hotSpareRaidSet.get());
        return text;
    case 2: return "HotSpare[Enclosure]";
    default: return "HotSpare[Unknown]";
    }
}

// Whether the drive is the target of the volume's rebuild or migration.
bool IsTaskTarget(const sGUI_RAIDSET& set, const sGUI_VOLUMESET& vol, uint8_t enclosure, uint8_t slot) {
    const uint32_t vs = vol.volumeStatus.get();
    // In a rebuild, bit p of the masks stands for member position p. The drive is a target when
    // that bit is set in rebuildMembers and not yet set in rebuiltMembers. Only the prior members
    // are searched.
    if (vs & VS_REBUILDING) {
        const unsigned prior = RaidSetPriorMemberCount(set);
        for (unsigned p = 0; p < prior; ++p) {
            if (set.memberSlot[p] != slot || set.memberEnclosure[p] != enclosure) continue;
            const uint32_t bit = 1u << p;
            return (vol.rebuildMembers.get() & bit) && !(vol.rebuiltMembers.get() & bit);
        }
        return false;
    }
    if (vs & VS_MIGRATING) {
        const unsigned members = RaidSetMemberCount(set);
        // In a migration, the positions from the prior member count up to the member count are the
        // added members, and each of them is a target.
        for (unsigned p = RaidSetPriorMemberCount(set); p < members; ++p)
            if (set.memberSlot[p] == slot && set.memberEnclosure[p] == enclosure) return true;
    }
    return false;
}

}  // namespace

DriveUsage DecodeDriveUsage(const sGUI_PHY_DRV& d, uint8_t enclosure, uint8_t slot, const sGUI_RAIDSET* set,
                            const std::vector<sGUI_VOLUMESET>& volumes, bool jbod) {
    DriveUsage u;
    // Only the offline and failed branches override this default device state.
    u.deviceState = DriveHoldsDisk(d) ? "NORMAL" : "N.A.";
    const uint16_t st = d.driveState.get();
    // Membership is tested before the pass-through, hot-spare and free bits, so the first match in
    // this order sets the usage.
    if (DriveInRaidSet(d)) {
        if (st & DS_PASSTHROUGH) {
            u.usage = jbod ? "JBOD" : "Pass Through";
        } else if (set) {
            u.usage = FwText<16>(set->raidSetName).c_str();
            for (const sGUI_VOLUMESET& vol : volumes)
                if (IsTaskTarget(*set, vol, enclosure, slot)) u.usage += " <<";
        }
    } else if (st & DS_PASSTHROUGH) {
        u.usage = "PassThr";
    } else if (st & DS_HOTSPARE) {
        u.usage = HotSpareText(d);
    } else if (st & DS_FREE) {
        u.usage = "Free";
    } else if (st & DS_OFFLINE) {
        u.usage = "Offlined";
        u.deviceState = "Offlined";
    } else if (st & DS_FAILED) {
        u.usage = "Failed";
        u.deviceState = "FAILED";
    } else {
        u.usage = "N.A.";
    }
    return u;
}

// Each label is padded with spaces to one width so the values line up; an edited label must keep
// that length.
const char* const kAtaHealthLabels[6] = {
    "SMART Read Error Rate              ", "SMART Spinup Time                  ",
    "SMART Reallocation Count           ", "SMART Seek Error Rate              ",
    "SMART Spinup Retries               ", "SMART Calibration Retries          ",
};

const char* const kSasCounterLabels[20] = {
    "Read Errors Receovered W/O Delay   ", "Read Errors Receovered W Delay     ",
    "Read Errors Receovered W Retry     ", "Read Errors Receovered             ",
    "Read Total Bytes                   ", "Read Errors Unrecovered            ",
    "Write Errors Receovered W/O Delay  ", "Write Errors Receovered W Delay    ",
    "Write Errors Receovered W Retry    ", "Write Errors Receovered            ",
    "Write Total Bytes                  ", "Write Errors Unrecovered           ",
    "Verify Errors Receovered W/O Delay ", "Verify Errors Receovered W Delay   ",
    "Verify Errors Receovered W Retry   ", "Verify Errors Receovered           ",
    "Verify Errors Unrecovered          ", "Non-Medium Errors                  ",
    "P-LIST Count                       ", "G-LIST Count                       ",
};

}  // namespace zv
