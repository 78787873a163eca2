// The stored forms of the fibre-channel host name list (setup field 24) and
// host filter lists (field 25), and their conversion to and from the
// caller's records (setup_records.h). Header-only, so the simulated firmware
// stores what the library reads.
//
// Host name record, 32 bytes: the world-wide name as two 32-bit
// little-endian words (the name's first four bytes are the most significant
// bytes of the first word), a flag byte carried unchanged, a 23-byte
// nickname. The list ends at the first record whose first word is 0.
//
// Host filter record, 20 bytes: the host's name and the range mask, each as
// two such words; type (0 include, 1 exclude); mode (0 read/write, 1
// read-only); a 16-bit little-endian marker, non-zero only in the first
// record of a volume. 8 records per volume set, 160 bytes each, in volume
// index order; a volume's list ends at the first record whose first word is
// 0, or after 8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kivlib/setup_records.h"
#include "util/le.h"

namespace zv {

namespace fibre_detail {
inline void NameToStored(const uint8_t* name, uint8_t* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = name[3 - i];
        out[4 + i] = name[7 - i];
    }
}
inline void StoredToName(const uint8_t* stored, uint8_t* name) {
    for (int i = 0; i < 4; ++i) {
        name[3 - i] = stored[i];
        name[7 - i] = stored[4 + i];
    }
}
}  // namespace fibre_detail

// Whether a stored record ends its list (its first word is 0).
inline bool FibreRecordEmpty(const uint8_t* record) { return rd32(record) == 0; }

inline void EncodeHostName(const _FIBRE_HOST_WWNAME& e, uint8_t (&out)[kFibreHostNameBytes]) {
    fibre_detail::NameToStored(e.worldWideName, out);
    out[8] = e.flags;
    std::memcpy(out + 9, e.nickname, sizeof e.nickname);
}

inline void DecodeHostName(const uint8_t* record, _FIBRE_HOST_WWNAME* e) {
    fibre_detail::StoredToName(record, e->worldWideName);
    e->flags = record[8];
    std::memcpy(e->nickname, record + 9, sizeof e->nickname);
}

// The stored host names among `len` bytes of field 24: their number up to
// the first empty record (whole records only). The list receives the first
// 20 of them, all it holds.
inline uint32_t DecodeHostNames(const uint8_t* field, size_t len, _FIBRE_HOST_WWNAME_LIST* list) {
    std::memset(list, 0, sizeof *list);
    uint32_t n = 0;
    for (; field && (n + 1u) * static_cast<size_t>(kFibreHostNameBytes) <= len; ++n) {
        const uint8_t* r = field + n * kFibreHostNameBytes;
        if (FibreRecordEmpty(r)) break;
        if (n < kFibreMaxHostNames) DecodeHostName(r, &list->entry[n]);
    }
    list->count = static_cast<uint8_t>(n < kFibreMaxHostNames ? n : kFibreMaxHostNames);
    return n;
}

// The marker word of a volume's first filter.
inline uint16_t FibreFilterMarker(uint8_t port, uint8_t lunAddress) {
    return static_cast<uint16_t>(0x8000u | ((port * 16384u) & 0x7000u) | lunAddress);
}

inline void EncodeFilter(const _FIBRE_VOL_HOST_FILTER& f, uint16_t marker, uint8_t (&out)[kFibreFilterBytes]) {
    fibre_detail::NameToStored(f.worldWideName, out);
    fibre_detail::NameToStored(f.mask, out + 8);
    out[16] = f.type;
    out[17] = f.mode;
    wr16(out + 18, marker);
}

inline void DecodeFilter(const uint8_t* record, _FIBRE_VOL_HOST_FILTER* f) {
    fibre_detail::StoredToName(record, f->worldWideName);
    fibre_detail::StoredToName(record + 8, f->mask);
    f->type = record[16];
    f->mode = record[17];
    f->marker = rd16(record + 18);
}

// The filters of one volume among `len` bytes (its 160 bytes of field 25,
// or fewer): at most 8, up to the first empty record. The volume index is
// the caller's to set.
inline uint8_t DecodeFilters(const uint8_t* bytes, size_t len, _FIBRE_VOL_HOST_FILTER_LIST* list) {
    std::memset(list, 0, sizeof *list);
    uint8_t n = 0;
    for (; bytes && n < kFibreFiltersPerVolume && (n + 1u) * static_cast<size_t>(kFibreFilterBytes) <= len; ++n) {
        const uint8_t* r = bytes + n * kFibreFilterBytes;
        if (FibreRecordEmpty(r)) break;
        DecodeFilter(r, &list->entry[n]);
    }
    list->count = n;
    return n;
}

}  // namespace zv
