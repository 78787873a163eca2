// Shared pieces of the rsf, vsf and disk command sets: value tables, the
// texts derived from RAID-set and volume-set records, and small readers of
// the words every handler takes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kivlib/records.h"

#include "console/args.h"
#include "console/output.h"

namespace zv {

// Stripe tables: code n is 4 KB << n, that is 8 << n blocks.
// -1 when the size is not in the table.
int StripeCodeOfKB(int kb);
int StripeCodeOfBlocks(uint32_t blocks);

// RAID level typed by the user (0, 1, 3, 5, 6) to its level code; -1 else.
int LevelCodeOfTyped(int level);

// Largest free area of a RAID set in units of 512 blocks: the largest of the
// first freeSegmentCount entries, the first entry when the count is 0 or 1.
uint32_t LargestFreeSegment(const sGUI_RAIDSET& set);

// Member channel text of a RAID set ("12Ax." / "E1S4.E2S1.").
std::string MemberChannelText(const sGUI_RAIDSET& set, bool sas);

// State text of a RAID set from its record and the records of its volumes.
const char* RaidSetStateText(const sGUI_RAIDSET& set, const std::vector<sGUI_VOLUMESET>& volumes);

// State text of a volume set ("Normal", "Rebuilding(52.3%)", ...).
std::string VolumeStateText(const sGUI_VOLUMESET& vol);
// Level text of a volume set; jbod: the controller runs in JBOD host mode.
const char* VolumeLevelText(const sGUI_VOLUMESET& vol, bool jbod);
// Stripe text: "N.A." for RAID 3 and pass-through, else "<n>K".
std::string VolumeStripeText(const sGUI_VOLUMESET& vol);

inline bool IsCompositeVolume(const sGUI_VOLUMESET& v) { return (v.volumeFlags.get() & VF_COMPOSITE) != 0; }
// One RAID set's share of a composite volume.
inline bool IsCompositePart(const sGUI_VOLUMESET& v) {
    const uint32_t f = v.volumeFlags.get();
    return (f & VF_COMPOSITE_PART) && !(f & VF_COMPOSITE);
}

// "Y"/"N" without regard to case: 1 / 0; -1 for anything else.
int YesNoValue(const char* text);

// Maps are large; they live on the heap for the length of one command.
template <class T>
std::unique_ptr<T> NewZeroed() {
    return std::unique_ptr<T>(new T());
}

// A handler's own refusal: one error line, result 1.
inline int Fail(const char* text) {
    ErrMsg("%s", text);
    return 1;
}

// A library result: its result line, and the code returned as is.
inline int Result(uint32_t rc) {
    GuiErrMsg(rc);
    return static_cast<int>(rc);
}

// Whether any word carries "key=".
inline bool Present(int count, char** words, const char* key) {
    std::string pattern = std::string(key) + "=";
    return FoundTargetArg(count, words, pattern.c_str()) >= 0;
}

}  // namespace zv
