// SMART attribute pages as both libraries show them: the attribute names,
// and the pure decoders of the attribute and threshold pages.
#pragma once
#include <cstdint>
#include <vector>

#include "proto/smart_records.h"

namespace zv {

// SMART attribute names: solidState 1 picks the solid-state table. nullptr
// when the identifier is not listed.
const char* FoundAttrString(uint8_t id, uint8_t solidState);
const char* FoundSSDAttrString(uint8_t id);

// One attribute of the SMART table, as the table shows it.
struct SmartRow {
    uint8_t id = 0;
    const char* name = nullptr;   // from the attribute-name table
    uint16_t flags = 0;
    uint8_t value = 0;
    uint8_t worst = 0;
    uint8_t threshold = 0;
    uint64_t raw = 0;             // 48 bits
    const char* state = "";       // "OK", "Warning", "Failure"
};

// The attributes of an attribute page and a threshold page (512 bytes each)
// that have a name in the table of the drive kind (solid-state or not), in
// page order. Each takes the threshold entry at its own position, or else
// the first entry with its identifier, or else the last entry. Failure:
// value below the threshold; Warning: worst below it.
std::vector<SmartRow> DecodeSmartTable(const uint8_t* data, const uint8_t* thresholds, bool solidState);
std::vector<SmartRow> DecodeSmartTable(const _SMART_ATTR_DATA& data, const _SMART_ATTR_THRE_DATA& thresholds,
                                       bool solidState);

// Whether an attribute page (512 bytes) says a self-test is running: the
// upper four bits of byte 363 all set.
bool SmartSelfTestRunning(const uint8_t* data);
bool SmartSelfTestRunning(const _SMART_ATTR_DATA& data);

// 1 when IDENTIFY DEVICE data (512 bytes) describe a solid-state drive, else 0.
uint8_t SolidStateFlag(const uint8_t* identify);

}  // namespace zv
