// Pure decoders of RAID-set, volume-set and drive records: record -> values
// -> texts, with the controller's value tables. They talk to no controller
// and print nothing; the displays and the command checks share them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kivlib/records.h"

namespace zv {

// Stripe tables: code n is 4 KB << n, that is 8 << n blocks.
// -1 when the size is not in the table.
int StripeCodeOfKB(int kb);
int StripeCodeOfBlocks(uint32_t blocks);

// RAID level typed by the user (0, 1, 3, 5, 6) to its level code; -1 else.
int LevelCodeOfTyped(int level);

// ---------------------------------------------------------------- RAID sets

// Largest free area of a RAID set in units of 512 blocks: the largest of the
// first freeSegmentCount entries, the first entry when the count is 0 or 1.
uint32_t LargestFreeSegment(const sGUI_RAIDSET& set);

// Capacities of a RAID set in decimal gigabytes.
struct RaidSetCapacity {
    double minMemberGB;   // the smallest member
    double totalGB;       // members x the smallest member
    double freeGB;        // the largest free area over all members
};
RaidSetCapacity RaidSetCapacities(const sGUI_RAIDSET& set);

// Volume sets a RAID set can hold: 128 or 16.
int RaidSetSupportedVolumes(const sGUI_RAIDSET& set);

// Member channel text of a RAID set ("12Ax." / "E1S4.E2S1.").
std::string MemberChannelText(const sGUI_RAIDSET& set, bool sas);

// State text of a RAID set from its record and the records of its volumes.
const char* RaidSetStateText(const sGUI_RAIDSET& set, const std::vector<sGUI_VOLUMESET>& volumes);

// ---------------------------------------------------------------- volume sets

inline bool IsCompositeVolume(const sGUI_VOLUMESET& v) { return (v.volumeFlags.get() & VF_COMPOSITE) != 0; }
// One RAID set's share of a composite volume.
inline bool IsCompositePart(const sGUI_VOLUMESET& v) {
    const uint32_t f = v.volumeFlags.get();
    return (f & VF_COMPOSITE_PART) && !(f & VF_COMPOSITE);
}

// State text of a volume set ("Normal", "Rebuilding(52.3%)", ...).
std::string VolumeStateText(const sGUI_VOLUMESET& vol);
// Level text of a volume set; jbod: the controller runs in JBOD host mode.
const char* VolumeLevelText(const sGUI_VOLUMESET& vol, bool jbod);
// Stripe text: "N.A." for RAID 3 and pass-through, else "<n>K".
std::string VolumeStripeText(const sGUI_VOLUMESET& vol);
// Stripe size in KB; -1 where the level has none ("N.A.").
int VolumeStripeKB(const sGUI_VOLUMESET& vol);
double VolumeCapacityGB(const sGUI_VOLUMESET& vol);
const char* VolumeCacheModeText(const sGUI_VOLUMESET& vol);        // "Write Back" / "Write Through"
const char* VolumeEncryptionText(const sGUI_VOLUMESET& vol);       // "Non-Encrypted", ...
bool VolumeWriteProtected(const sGUI_VOLUMESET& vol);
inline const char* EnabledText(bool on) { return on ? "Enabled" : "Disabled"; }

// ---------------------------------------------------------------- drives

// A slot that holds a drive (the low byte of its state is not zero).
inline bool DriveHoldsDisk(const sGUI_PHY_DRV& d) { return (d.driveState.get() & 0xFF) != 0; }
// A member of a RAID set whose record the usage text names.
inline bool DriveInRaidSet(const sGUI_PHY_DRV& d) {
    const uint16_t st = d.driveState.get();
    return (st & DS_MEMBER_A) && (st & DS_MEMBER_B) && d.raidSetIndex != 255;
}
inline bool DriveIsPassThrough(const sGUI_PHY_DRV& d) { return (d.driveState.get() & DS_PASSTHROUGH) != 0; }
inline bool DriveIsSata(const sGUI_PHY_DRV& d) { return (d.driveState.get() & DS_SATA) != 0; }
double DriveCapacityGB(const sGUI_PHY_DRV& d);   // 0 for an empty slot

// Usage and device-state texts of one drive. `set` is the record of its RAID
// set (null when the drive is in none or the read failed) and `volumes` the
// volume sets of that set that could be read, in the set's order.
struct DriveUsage {
    std::string usage;         // "Free", "HotSpare[Global]", "Alpha <<", ...
    const char* deviceState;   // "NORMAL", "N.A.", "Offlined", "FAILED"
};
DriveUsage DecodeDriveUsage(const sGUI_PHY_DRV& d, uint8_t enclosure, uint8_t slot, const sGUI_RAIDSET* set,
                            const std::vector<sGUI_VOLUMESET>& volumes, bool jbod);

// Names of the six ATA health entries shown (read error rate ... calibration
// retries) and of the twenty SAS error counters, as the drive page prints
// them (padded to their column).
extern const char* const kAtaHealthLabels[6];
extern const char* const kSasCounterLabels[20];

}  // namespace zv
