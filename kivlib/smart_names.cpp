// Display names of SMART attributes.
#include "kivlib/kivlib.h"

namespace zv {

namespace {
// Each row pairs an attribute id with a string literal. The returned name pointers therefore stay
// valid for the whole program.
struct AttrName {
    uint8_t id;
    const char* name;
};

// The rows are not sorted by id (254 comes before 253). Because lookup is a linear scan, order
// matters only if an id repeats; then the first row wins. Ids with no row, such as 6 or 14, give
// nullptr.
constexpr AttrName kGeneralAttrs[] = {
    {1, "Raw Read Error Rate"}, {2, "Throughput Performance"}, {3, "Spin Up Time"},
    {4, "Start/Stop Count"}, {5, "Reallocated Sector Count"}, {7, "Seek Error Rate"},
    {8, "Seek Time Performance"}, {9, "Power-on Hours Count"}, {10, "Spin Retry Count"},
    {11, "Calibration Retry Count"}, {12, "Device Power Cycle Count"},
    {13, "Soft Read Error Rate"}, {177, "Wear Leveling Count"},
    {181, "Program Fail Count Total"}, {182, "Erase Fail Count Total"},
    {187, "Reported Uncorrect"}, {188, "Command Timeout"}, {190, "190 Temperature"},
    {192, "Power-off Retract Count"}, {193, "Load Cycle Count"}, {194, "Temperature"},
    {195, "Hardware ECC Recovered"}, {196, "Reallocation Event Count"},
    {197, "Current Pending Sector Count"}, {198, "Off-line Scan Uncorrectable"},
    {199, "Ultra DMA CRC Error Count"}, {200, "Write Error Rate"},
    {201, "Soft Read Error Rate"}, {204, "Soft ECC Correction"}, {230, "Head Amplitude"},
    {231, "231 Temperature"}, {233, "Media Wearout Indicator"}, {241, "Total LBAs Written"},
    {242, "Total LBAs Read"}, {254, "Timeout Count"}, {253, "Media Error Count"},
};

// Solid-state drives: no spin-up, seek or calibration rows, no 253/254, and
// 231 is the life left.
constexpr AttrName kSolidStateAttrs[] = {
    {1, "Raw Read Error Rate"}, {2, "Throughput Performance"}, {4, "Start/Stop Count"},
    {5, "Reallocated Sector Count"}, {9, "Power-on Hours Count"}, {10, "Spin Retry Count"},
    {12, "Device Power Cycle Count"}, {13, "Soft Read Error Rate"},
    {177, "Wear Leveling Count"}, {181, "Program Fail Count Total"},
    {182, "Erase Fail Count Total"}, {187, "Reported Uncorrect"}, {188, "Command Timeout"},
    {190, "190 Temperature"}, {192, "Power-off Retract Count"}, {193, "Load Cycle Count"},
    {194, "Temperature"}, {195, "Hardware ECC Recovered"}, {196, "Reallocation Event Count"},
    {197, "Current Pending Sector Count"}, {198, "Off-line Scan Uncorrectable"},
    {199, "Ultra DMA CRC Error Count"}, {200, "Write Error Rate"},
    {201, "Soft Read Error Rate"}, {204, "Soft ECC Correction"}, {230, "Head Amplitude"},
    {231, "SSD Life Left"}, {233, "Media Wearout Indicator"}, {241, "Total LBAs Written"},
    {242, "Total LBAs Read"},
};
// These asserts pin the row counts, so adding or removing a row also means updating the matching
// count.
static_assert(sizeof(kGeneralAttrs) / sizeof(kGeneralAttrs[0]) == 36, "general table rows");
static_assert(sizeof(kSolidStateAttrs) / sizeof(kSolidStateAttrs[0]) == 30, "solid-state table rows");

// Scans every row in order and returns the first name whose id matches, or nullptr when none does.
// That is at most 36 comparisons.
template <size_t N>
const char* Lookup(const AttrName (&table)[N], uint8_t id) {
    for (const AttrName& a : table)
        if (a.id == id) return a.name;
    return nullptr;
}
}  // namespace

// Always uses the solid-state table. For example, 231 gives "SSD Life Left" and 3 gives nullptr,
// because that table has no spin-up row.
const char* FoundSSDAttrString(uint8_t id) { return Lookup(kSolidStateAttrs, id); }

// Only solidState == 1 selects the solid-state table; 0, 2 or any other value uses the general
// one. For example, id 231 gives "231 Temperature" with 0 and "SSD Life Left" with 1. Id 254 gives
// a name with 0 and nullptr with 1.
const char* FoundAttrString(uint8_t id, uint8_t solidState) {
    return solidState == 1 ? Lookup(kSolidStateAttrs, id) : Lookup(kGeneralAttrs, id);
}

}  // namespace zv
