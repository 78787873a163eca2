// CKivlibSMART: the firmware's SMART and drive-test functions (code 28), and
// the pure decoders of what they return.
#pragma once
#include <cstdint>
#include <vector>

#include "kivlib/kivlib.h"
#include "kivlib/smart_records.h"

namespace zv {

class CKivlibSMART : public CKivlib {
public:
    ~CKivlibSMART() override;

    // Runs SMART function `function` (its low byte is sent; SMART_* in
    // proto/protocol.h) on the drive with zero-based index `drive`.
    // `parameter` is sent for functions 4 and 16, else 0. `output` (may be
    // null) receives, after a successful exchange: 512 bytes for functions 0
    // and 1, 2 bytes for 16 and 17, the 18-byte status for 18; nothing is
    // written on a failure. Functions 4 and 8 give 1 when the firmware's
    // two status bytes are not both 0.
    uint32_t KivExeSMART(int function, uint8_t drive, uint8_t parameter, void* output);
};

// ---- decoders (shared by the RAID and the SAS command sets) ---------------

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
