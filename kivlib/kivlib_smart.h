// CKivlibSMART: the firmware's SMART and drive-test functions (code 28). The
// pure decoders of what they return are in proto/smart.h.
#pragma once
#include <cstdint>
#include <vector>

#include "kivlib/kivlib.h"
#include "proto/smart.h"
#include "proto/smart_records.h"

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

}  // namespace zv
