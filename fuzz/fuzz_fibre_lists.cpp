// Fuzz target: the stored host-name list (setup field 24) and host filter
// lists (field 25) as the controller may hold them, of any length. The
// decoders keep within the bytes they are given and within the records they
// fill, stop at the first empty record, and what they decode stores back as
// the same bytes; the displays built from them hold no terminal control byte
// and are valid JSON.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/views_net.h"
#include "console/json.h"
#include "kivlib/fibre_records.h"
#include "fuzz/json_strict.h"

namespace {

void Verify(const zv::View& v) {
    const std::string text = zv::RenderText(v);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\n') || c == 0x7F) std::abort();
    }
    zv::JsonWriter w;
    w.BeginObject();
    zv::RenderJsonMembers(v, w, nullptr);
    w.EndObject();
    zvtest::StrictJson strict;
    if (!strict.Check(w.str())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 8192) return 0;
    // The first two bytes: how much of the rest the decoders see, and the
    // port and LUN of the filter display. A copy of exactly that length, so
    // a read past it is caught.
    const size_t len = (static_cast<size_t>(data[0]) * 37) % (size - 1);
    std::unique_ptr<uint8_t[]> field(new uint8_t[len ? len : 1]);
    if (len) std::memcpy(field.get(), data + 2, len > size - 2 ? size - 2 : len);
    if (len > size - 2) std::memset(field.get() + (size - 2), 0, len - (size - 2));

    zv::_FIBRE_HOST_WWNAME_LIST names;
    const uint32_t stored = zv::DecodeHostNames(field.get(), len, &names);
    if (static_cast<size_t>(stored) * zv::kFibreHostNameBytes > len) std::abort();
    if (names.count > zv::kFibreMaxHostNames || names.count > stored) std::abort();
    if ((stored + 1u) * static_cast<size_t>(zv::kFibreHostNameBytes) <= len &&
        !zv::FibreRecordEmpty(field.get() + stored * zv::kFibreHostNameBytes))
        std::abort();   // the list ended before an empty record
    for (uint32_t i = 0; i < names.count; ++i) {
        uint8_t record[zv::kFibreHostNameBytes];
        zv::EncodeHostName(names.entry[i], record);
        if (std::memcmp(record, field.get() + i * zv::kFibreHostNameBytes, sizeof record) != 0) std::abort();
    }
    Verify(zv::DescribeHostNames(names));

    zv::HostFilterDisplay shown;
    shown.port = data[1] & 3;
    shown.scsiLun = data[1] >> 2;
    const uint8_t n = zv::DecodeFilters(field.get(), len, &shown.filters);
    if (n > zv::kFibreFiltersPerVolume || static_cast<size_t>(n) * zv::kFibreFilterBytes > len) std::abort();
    if (n < zv::kFibreFiltersPerVolume && (n + 1u) * static_cast<size_t>(zv::kFibreFilterBytes) <= len &&
        !zv::FibreRecordEmpty(field.get() + n * zv::kFibreFilterBytes))
        std::abort();
    for (uint8_t i = 0; i < n; ++i) {
        uint8_t record[zv::kFibreFilterBytes];
        zv::EncodeFilter(shown.filters.entry[i], shown.filters.entry[i].marker.get(), record);
        if (std::memcmp(record, field.get() + i * zv::kFibreFilterBytes, sizeof record) != 0) std::abort();
        shown.names.push_back(names);
    }
    Verify(zv::DescribeHostFilters(shown));
    return 0;
}
