/*
 * Decodes SES diagnostic pages and REPORT LUNS buffers, and builds enclosure control and download
 * microcode pages. Each decoder first bounds its reads with SesPageBytes, which is the declared
 * length plus 4, cut to len. The type descriptor headers from SesParseConfiguration drive the
 * other walks. For each header, page 7 holds one overall descriptor and then count element
 * descriptors, and a status page holds one overall element and then count elements.
 * SesElementOffset finds an element's position in the status page, and SesBuildControlPage places
 * the 4 control bytes there.
 */
#include "saslib/ses_pages.h"

#include <cstring>

#include "proto/sas_protocol.h"

namespace zv {

namespace {

// The common 8-byte header of a status page: code, flags, 16-bit length, 32-bit generation code.
constexpr uint32_t kPageHeader = 8;
constexpr uint32_t kElementSize = 4;

// Big-endian reads; callers check that the bytes lie inside the page.
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
// Writes only the low 16 bits of v.
void PutBe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void PutBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The sensor kind of an element type (ENS_*), or -1.
int KindOfType(uint8_t type) {
    // Power supplies count as ENS_OTHER; any type not listed here has no sensor kind.
    switch (type) {
        case kSesTypeArraySlot: return ENS_SLOT;
        case kSesTypeVoltage: return ENS_VOLTAGE;
        case kSesTypeCooling: return ENS_FAN;
        case kSesTypePowerSupply: return ENS_OTHER;
        case kSesTypeTemperature: return ENS_TEMPERATURE;
        default: return -1;
    }
}

// The result is narrowed to one byte, so kSensorsPerKind must fit in uint8_t.
uint8_t Clamp32(uint32_t n) { return static_cast<uint8_t>(n < kSensorsPerKind ? n : kSensorsPerKind); }

}  // namespace

uint32_t SesPageBytes(const uint8_t* page, uint32_t len) {
    if (!page || len < 4) return 0;
    // Example: bytes 2..3 = 0x0010 give 20; with len 12 the result is 12, with len 100 it is 20.
    const uint32_t declared = Be16(page + 2) + 4u;
    return declared < len ? declared : len;
}

bool SesPageBusy(const uint8_t* page, uint32_t len) {
    // Bit 0 of byte 1 must be set as well as the busy page code.
    return page && len >= 2 && page[0] == kSesPageBusy && (page[1] & 0x01);
}

uint32_t SesParseConfiguration(const uint8_t* page, uint32_t len, uint32_t* generation, _TYPE_DESC_HDR* list,
                               uint32_t cap) {
    if (!page || SesPageBusy(page, len)) return 0;
    const uint32_t bytes = SesPageBytes(page, len);
    // The generation code is bytes 4..7 and is stored only when all 8 header bytes arrived.
    if (generation && bytes >= kPageHeader) *generation = Be32(page + 4);
    // The first enclosure descriptor: byte 2 the header count, byte 3 its
    // length; the headers follow it.
    if (bytes < kPageHeader + 4) return 0;
    // Byte 10 is the header count and byte 11 the enclosure descriptor length. Example: a length
    // of 36 puts the headers at 12 + 36 = 48.
    const uint32_t count = page[kPageHeader + 2];
    const uint32_t at = kPageHeader + 4 + page[kPageHeader + 3];
    if (at >= bytes) return 0;
    // Only whole headers count. Example: bytes 60 and at 48 give fit 3, so a count of 5 stores 3,
    // or fewer if cap is smaller.
    uint32_t fit = (bytes - at) / sizeof(_TYPE_DESC_HDR);
    uint32_t n = count < fit ? count : fit;
    if (n > cap) n = cap;
    if (list && n) std::memcpy(list, page + at, n * sizeof(_TYPE_DESC_HDR));
    // A null list returns 0 even when headers are present.
    return list ? n : 0;
}

bool SesDecodeEnclosureProperty(const uint8_t* page, uint32_t len, const _TYPE_DESC_HDR* headers, uint32_t n,
                                sGUI_ENC_PROPERTY* prop) {
    if (!page || !prop) return false;
    // The enclosure descriptor at byte 8: logical identifier (bytes 4..11),
    // vendor (12..19), product (20..35), revision (36..39).
    const uint32_t bytes = SesPageBytes(page, len);
    const uint8_t* d = page + kPageHeader;
    // All 48 bytes of the identification must have arrived before any field is copied.
    if (bytes < kPageHeader + 40) return false;
    std::memcpy(prop->vendor, d + 12, sizeof prop->vendor);
    std::memcpy(prop->product, d + 20, sizeof prop->product);
    std::memcpy(prop->revision, d + 36, sizeof prop->revision);
    for (uint32_t i = 0; i < n; ++i) {
        int kind = KindOfType(headers[i].type);
        // The headers array must hold n entries.
        if (kind >= 0) prop->sensorCount[kind] = headers[i].count;
    }
    return true;
}

int SesDecodeDescriptorTexts(const uint8_t* page, uint32_t len, const _TYPE_DESC_HDR* headers, uint32_t n,
                             uint8_t type, uint8_t* out, uint32_t size) {
    const uint32_t bytes = SesPageBytes(page, len);
    uint32_t at = kPageHeader;
    // Steps past one descriptor; false when its header did not arrive.
    auto step = [&](uint32_t* textAt, uint32_t* textLen) {
        // Each descriptor is 4 header bytes with the text length in bytes 2..3. at moves past the
        // text even when the text did not arrive, so the next step fails its check.
        if (at + 4 > bytes) return false;
        const uint32_t l = Be16(page + at + 2);
        *textAt = at + 4;
        *textLen = l;
        at += 4 + l;
        return true;
    };
    for (uint32_t t = 0; t < n; ++t) {
        uint32_t textAt = 0, textLen = 0;
        const bool selected = headers[t].type == type;
        // out is zeroed before anything is read, so a selected type that returns 0 leaves out
        // zeroed.
        if (selected && out) std::memset(out, 0, size);
        // Without the overall descriptor, the walk cannot reach this header's elements.
        if (!step(&textAt, &textLen)) return selected ? 0 : -1;   // the overall descriptor
        int stored = 0;
        for (uint32_t e = 0; e < headers[t].count; ++e) {
            if (!step(&textAt, &textLen)) break;
            if (!selected) continue;
            const uint32_t slot = static_cast<uint32_t>(stored) * kSensorNameLen;
            // Once the slots of size are full, later elements are still stepped over but not
            // stored.
            if (!out || slot + kSensorNameLen > size) continue;
            uint32_t copy = textLen < kSensorNameLen ? textLen : kSensorNameLen;
            // Only text bytes that arrived.
            if (textAt >= bytes) copy = 0;
            else if (copy > bytes - textAt) copy = bytes - textAt;
            std::memcpy(out + slot, page + textAt, copy);
            ++stored;
        }
        // Only the first header of the type is decoded.
        if (selected) return stored;
    }
    return -1;
}

int32_t SesElementOffset(const uint8_t* page, uint32_t len, const _TYPE_DESC_HDR* headers, uint32_t n,
                         uint8_t type, uint32_t index) {
    const uint32_t bytes = SesPageBytes(page, len);
    uint32_t at = kPageHeader;
    for (uint32_t t = 0; t < n; ++t) {
        // Example: headers {A, count 2}, {B, count 3}, with B index 1: at goes to 12, then past A
        // to 20, then to 24, so off = 28.
        at += kElementSize;   // the overall element
        if (headers[t].type == type) {
            if (index >= headers[t].count) return -1;
            const uint32_t off = at + index * kElementSize;
            return off + kElementSize <= bytes ? static_cast<int32_t>(off) : -1;
        }
        // count is a byte, so at grows by at most 1020 per header.
        at += headers[t].count * kElementSize;
    }
    return -1;
}

void SesDecodeSensors(const uint8_t* status, uint32_t len, const _TYPE_DESC_HDR* headers, uint32_t n,
                      const SesSensorNames& names, sSENSORS* out) {
    // Because the record is zeroed first, any group without names stays empty.
    std::memset(out, 0, sizeof *out);
    const uint32_t bytes = SesPageBytes(status, len);
    uint32_t at = kPageHeader;
    for (uint32_t t = 0; t < n; ++t) {
        at += kElementSize;   // the overall element
        const uint32_t count = headers[t].count;
        const int kind = KindOfType(headers[t].type);
        // Slots store only their count and names, no element values.
        if (kind == ENS_SLOT && names.present[ENS_SLOT]) {
            out->slots.count = Clamp32(count);
            std::memcpy(out->slots.name, names.text[ENS_SLOT], sizeof out->slots.name);
        } else if (kind > ENS_SLOT && names.present[kind]) {
            sSENSOR_GROUP* g = out->Group(static_cast<uint8_t>(kind));
            std::memcpy(g->name, names.text[kind], sizeof g->name);
            uint32_t stored = 0;
            for (uint32_t e = 0; e < count && stored < kSensorsPerKind; ++e) {
                const uint32_t off = at + e * kElementSize;
                if (off + kElementSize > bytes) break;   // the rest did not arrive
                const uint8_t* el = status + off;
                uint32_t value = 0;
                switch (kind) {
                    // Voltage: bytes 2..3 times 10, so 500 gives 5000. Fan: the low 3 bits of byte
                    // 1 and byte 2 times 10, so 0x02,0x58 gives 6000. Temperature: byte 2 minus
                    // 20, so 45 gives 25.
                    case ENS_VOLTAGE: value = Be16(el + 2) * 10u; break;
                    case ENS_FAN: value = ((static_cast<uint32_t>(el[1] & 0x07) << 8) | el[2]) * 10u; break;
                    case ENS_OTHER: value = 1; break;
                    case ENS_TEMPERATURE: value = static_cast<uint32_t>(static_cast<int32_t>(el[2]) - 20); break;
                    default: break;
                }
                g->valueA[stored] = value;
                // The raw element bytes are packed with byte 0 lowest.
                g->valueB[stored] = static_cast<uint32_t>(el[0]) | (static_cast<uint32_t>(el[1]) << 8) |
                                    (static_cast<uint32_t>(el[2]) << 16) | (static_cast<uint32_t>(el[3]) << 24);
                ++stored;
            }
            g->count = static_cast<uint8_t>(stored);
        }
        at += count * kElementSize;
    }
}

std::vector<uint8_t> SesBuildControlPage(const uint8_t* status, uint32_t len, int32_t elementOffset,
                                         const uint8_t control[4]) {
    if (!status || len < kPageHeader || elementOffset < static_cast<int32_t>(kPageHeader)) return {};
    const uint32_t pageLen = Be16(status + 2);
    const uint32_t total = pageLen + 4;
    // The whole declared page must have arrived, not only the bytes up to the element.
    if (total > len || static_cast<uint32_t>(elementOffset) + kElementSize > total) return {};
    std::vector<uint8_t> page(total, 0);
    std::memcpy(page.data(), status, kPageHeader);
    // Every element other than the target stays zero.
    page[1] = static_cast<uint8_t>(page[1] & ~0x08);
    std::memcpy(page.data() + elementOffset, control, kElementSize);
    return page;
}

bool SesSupportsPage(const uint8_t* page, uint32_t len, uint8_t code) {
    const uint32_t bytes = SesPageBytes(page, len);
    // The supported page codes start after the 4-byte header, one code per byte.
    for (uint32_t i = 4; i < bytes; ++i)
        if (page[i] == code) return true;
    return false;
}

SesMicrocodeStatus SesDecodeMicrocodeStatus(const uint8_t* page, uint32_t len) {
    SesMicrocodeStatus s;
    // len > 10 means byte 10 arrived.
    if (page && len > 10) s.status = page[10];
    if (page && len > 11) s.additional = page[11];
    return s;
}

std::vector<uint8_t> SesBuildDownloadMicrocode(uint8_t mode, uint8_t bufferId, uint32_t offset,
                                               uint32_t imageLength, const uint8_t* data, uint32_t length) {
    // fill is 4 when length is already a multiple of 4. Example: length 8 gives a 36-byte page,
    // and length 5 gives a 32-byte page.
    const uint32_t fill = 4 - (length % 4);
    std::vector<uint8_t> page(24 + length + fill, 0);
    page[0] = kSesPageMicrocode;
    // The page length excludes the 4-byte header.
    PutBe16(page.data() + 2, static_cast<uint32_t>(page.size() - 4));
    page[8] = mode;
    page[11] = bufferId;
    PutBe32(page.data() + 12, offset);
    PutBe32(page.data() + 16, imageLength);
    PutBe32(page.data() + 20, length);
    if (data && length) std::memcpy(page.data() + 24, data, length);
    return page;
}

uint32_t ScsiReportLunsBytes(const uint8_t* buf, uint32_t len) {
    if (!buf || len < 4) return 0;
    // The sum is taken in 64 bits so that a list length near 2^32 cannot wrap.
    const uint64_t want = static_cast<uint64_t>(Be32(buf)) + 8u;
    return want < len ? static_cast<uint32_t>(want) : len;
}

std::vector<uint8_t> ScsiReportLunsList(const uint8_t* buf, uint32_t len) {
    std::vector<uint8_t> luns;
    const uint32_t bytes = ScsiReportLunsBytes(buf, len);
    // Entries are 8 bytes each from byte 8, and a partial last entry is skipped.
    for (uint32_t at = 8; at + 8 <= bytes; at += 8) luns.push_back(buf[at + 1]);
    return luns;
}

}  // namespace zv
