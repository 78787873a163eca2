// Decoders of the SES diagnostic pages an enclosure sends back (SES-2
// configuration, enclosure status, element descriptor, download microcode
// status, supported pages) and of the REPORT LUNS list. They are pure: bytes
// in, records out. Every count, length and offset the enclosure reports is
// checked against the bytes that actually arrived and the record it fills;
// whatever lies beyond is skipped, never read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "proto/enclosure.h"
#include "proto/hwmon_records.h"

namespace zv {

// One type descriptor header of the configuration page: element type,
// number of possible elements, subenclosure identifier, text length.
struct _TYPE_DESC_HDR {
    uint8_t type;
    uint8_t count;
    uint8_t subenclosure;
    uint8_t textLength;
};
static_assert(sizeof(_TYPE_DESC_HDR) == 4, "type descriptor header size");
// The header count is one byte.
constexpr uint32_t kSesMaxTypeHeaders = 255;

// The bytes of a page that hold page data: the page header's length plus 4,
// cut to the bytes that arrived.
uint32_t SesPageBytes(const uint8_t* page, uint32_t len);

// An enclosure that answers with the busy page (code 9, bit 0 of byte 1).
bool SesPageBusy(const uint8_t* page, uint32_t len);

// The type descriptor headers of the first enclosure descriptor of a
// configuration page, copied into `list` (room for `cap`); the generation
// code goes to *generation when given. Headers that did not arrive whole
// are dropped. Returns the number stored (0 for a busy page).
uint32_t SesParseConfiguration(const uint8_t* page, uint32_t len, uint32_t* generation, _TYPE_DESC_HDR* list,
                               uint32_t cap);

// Vendor, product and revision of the first enclosure descriptor, and the
// element counts of slots, voltage sensors, cooling elements, power supplies
// and temperature sensors (a later header of a type overwrites an earlier
// one). `prop` is filled from its current contents; false when the page is
// too short to hold the enclosure descriptor's identification.
bool SesDecodeEnclosureProperty(const uint8_t* page, uint32_t len, const _TYPE_DESC_HDR* headers, uint32_t n,
                                sGUI_ENC_PROPERTY* prop);

// Element descriptor texts (page 7) of the first type `type`: `size` bytes
// of `out` are zeroed and each element's text goes into the next 24-byte
// slot (at most 24 characters, not terminated when 24 long). Returns the
// number of texts stored; -1 when no header has that type (out untouched).
int SesDecodeDescriptorTexts(const uint8_t* page, uint32_t len, const _TYPE_DESC_HDR* headers, uint32_t n,
                             uint8_t type, uint8_t* out, uint32_t size);

// The byte offset in a status or control page of individual element `index`
// of the first header of type `type`; -1 when there is no such type, the
// index is beyond its count or the element did not arrive.
int32_t SesElementOffset(const uint8_t* page, uint32_t len, const _TYPE_DESC_HDR* headers, uint32_t n,
                         uint8_t type, uint32_t index);

// Descriptor texts of the five sensor kinds, as read from page 7 (kind 0
// slots .. 4 temperatures); a kind whose texts could not be read is absent.
struct SesSensorNames {
    bool present[kEnclosureSensorKinds] = {};
    uint8_t text[kEnclosureSensorKinds][kSensorsPerKind * kSensorNameLen] = {};
};

// Fills the sensor record (zeroed first) from the enclosure status page:
// slots (count and names), voltages (mV), fans (rpm), power supplies
// (present = 1) and temperatures (degrees C); a group whose names are absent
// stays empty. At most 32 elements of a group are stored.
void SesDecodeSensors(const uint8_t* status, uint32_t len, const _TYPE_DESC_HDR* headers, uint32_t n,
                      const SesSensorNames& names, sSENSORS* out);

// The enclosure control page for one element, built from the status page
// just read: its header (generation code, length; bit 0x08 of byte 1
// cleared), every element zeroed, the 4 control bytes at `elementOffset`.
// Empty when the page length or the offset lies beyond the bytes that
// arrived.
std::vector<uint8_t> SesBuildControlPage(const uint8_t* status, uint32_t len, int32_t elementOffset,
                                         const uint8_t control[4]);

// Whether a supported-pages list (page 0) names `code`.
bool SesSupportsPage(const uint8_t* page, uint32_t len, uint8_t code);

// Download microcode status (page 0x0E): status byte 10 and additional
// status byte 11; zeros for bytes that did not arrive.
struct SesMicrocodeStatus {
    uint8_t status = 0;
    uint8_t additional = 0;
};
SesMicrocodeStatus SesDecodeMicrocodeStatus(const uint8_t* page, uint32_t len);

// The Download Microcode Control page (0x0E) carrying `length` data bytes
// at `offset` of an image of `imageLength` bytes, padded with 4 - length%4
// zero bytes.
std::vector<uint8_t> SesBuildDownloadMicrocode(uint8_t mode, uint8_t bufferId, uint32_t offset,
                                               uint32_t imageLength, const uint8_t* data, uint32_t length);

// Byte 1 of every entry of a REPORT LUNS list (the LUN of the simple
// addressing form), as far as the list length and the bytes allow.
std::vector<uint8_t> ScsiReportLunsList(const uint8_t* buf, uint32_t len);
// The list length + 8, cut to len.
uint32_t ScsiReportLunsBytes(const uint8_t* buf, uint32_t len);

}  // namespace zv
