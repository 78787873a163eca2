// The SAS adapter library: the exchange with adapter firmware and the
// operations on the adapter and the devices behind it.
#pragma once
#include <cstdint>

#include "kivlib/kivlib.h"

namespace zv {

class CKivlibSAS : public CKivlibBase {
public:
    CKivlibSAS() = default;
    ~CKivlibSAS() override = default;

    // The adapter's 16-bit PCI device identifier, from its information
    // record. 72 until the adapter exchange is available.
    virtual uint32_t SASGetHBADeviceId(uint16_t* id) {
        if (id) *id = 0;
        return 72;
    }
};

}  // namespace zv
