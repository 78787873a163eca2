/*
 * Maps the adapter's PCI device identifier to a model name, with a generic name for any other
 * identifier.
 */
#include "saslib/decode_adapter.h"

#include "saslib/sas_records.h"

namespace zv {

const char* SasAdapterModelName(uint16_t id) {
    if (id == kSasDevice6300) return "KIV-6300";
    if (id == kSasDevice6320) return "KIV-6320";
    return "KIV-63XX";
}

}  // namespace zv
