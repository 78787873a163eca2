// Pure decoders of the SAS adapter's own records.
#pragma once
#include <cstdint>

namespace zv {

// The adapter's model name from its PCI device identifier: "KIV-6300",
// "KIV-6320", or "KIV-63XX" for any other.
const char* SasAdapterModelName(uint16_t deviceId);

}  // namespace zv
