// Display names of SMART attributes and the decoders of the attribute pages.
#include "proto/smart.h"

#include <cstddef>

#include "util/le.h"

namespace zv {

namespace {
// An attribute identifier paired with its display name; the tables below are searched row by row,
// and the first row with a matching identifier wins.
struct AttrName {
    uint8_t id;
    const char* name;
};

// An identifier not listed here gives nullptr from Lookup, and DecodeSmartTable drops that
// attribute, so a new row is what makes an attribute appear for a drive that is not solid-state.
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
// The row counts are pinned, so adding or removing a row means changing the count here too.
static_assert(sizeof(kGeneralAttrs) / sizeof(kGeneralAttrs[0]) == 36, "general table rows");
static_assert(sizeof(kSolidStateAttrs) / sizeof(kSolidStateAttrs[0]) == 30, "solid-state table rows");

// The array reference lets N be deduced, so callers pass only the table.
template <size_t N>
const char* Lookup(const AttrName (&table)[N], uint8_t id) {
    for (const AttrName& a : table)
        if (a.id == id) return a.name;
    return nullptr;
}
}  // namespace

const char* FoundSSDAttrString(uint8_t id) { return Lookup(kSolidStateAttrs, id); }

// Only the value 1 picks the solid-state table; 0, 2 or any other value takes the general one.
const char* FoundAttrString(uint8_t id, uint8_t solidState) {
    return solidState == 1 ? Lookup(kSolidStateAttrs, id) : Lookup(kGeneralAttrs, id);
}

std::vector<SmartRow> DecodeSmartTable(const uint8_t* data, const uint8_t* thresholds, bool solidState) {
    std::vector<SmartRow> rows;
    if (!data || !thresholds) return rows;
    // Entry i sits after the two-byte revision, at byte 2 + 12 * i in both pages, so entry 29
    // spans bytes 350 to 361.
    for (uint32_t i = 0; i < kSmartEntries; ++i) {
        const uint8_t* a = data + 2 + 12 * i;
        const uint8_t* t = thresholds + 2 + 12 * i;
        if (t[0] != a[0]) {
            // The threshold entry of the same identifier, else the last one.
            t = thresholds + 2 + 12 * (kSmartEntries - 1);
            for (uint32_t j = 0; j < kSmartEntries; ++j)
                if (thresholds[2 + 12 * j] == a[0]) {
                    t = thresholds + 2 + 12 * j;
                    break;
                }
        }
        SmartRow r;
        r.id = a[0];
        r.name = FoundAttrString(a[0], solidState ? 1 : 0);
        // Unlisted identifiers are skipped, including 0 in unused entries, so fewer than 30 rows
        // may come back, still in page order.
        if (!r.name) continue;
        r.flags = rd16(a + 1);
        r.value = a[3];
        r.worst = a[4];
        r.threshold = t[1];
        // The raw bytes are read from a[10] down to a[5], so a[5] ends as the least significant
        // byte: a[5] = 0x10 with the rest zero gives raw 16.
        for (int k = 5; k >= 0; --k) r.raw = (r.raw << 8) | a[5 + k];
        // Failure is tested first: value 50 with threshold 60 gives Failure, and value 100, worst
        // 40, threshold 50 gives Warning. A threshold of 0 never trips, because no byte is below
        // 0.
        r.state = r.value < r.threshold ? "Failure" : r.worst < r.threshold ? "Warning" : "OK";
        rows.push_back(r);
    }
    return rows;
}

// The records are 512-byte arrays of bytes with alignment 1, so viewing them as bytes gives the
// same offsets the pointer form reads.
std::vector<SmartRow> DecodeSmartTable(const _SMART_ATTR_DATA& data, const _SMART_ATTR_THRE_DATA& thresholds,
                                       bool solidState) {
    return DecodeSmartTable(reinterpret_cast<const uint8_t*>(&data), reinterpret_cast<const uint8_t*>(&thresholds),
                            solidState);
}

// A null page counts as not running; a status byte of 0xF3 means running, and 0x70 does not.
bool SmartSelfTestRunning(const uint8_t* data) {
    return data && (data[offsetof(_SMART_ATTR_DATA, selfTestStatus)] & 0xF0) == 0xF0;
}

bool SmartSelfTestRunning(const _SMART_ATTR_DATA& data) { return (data.selfTestStatus & 0xF0) == 0xF0; }

// Only the exact value 1 in the word at bytes 434 and 435 counts, and a null pointer gives 0,
// which is the form the solidState argument of FoundAttrString takes.
uint8_t SolidStateFlag(const uint8_t* identify) {
    return identify && rd16(identify + kIdentifyRotationOffset) == 1 ? 1 : 0;
}

}  // namespace zv
