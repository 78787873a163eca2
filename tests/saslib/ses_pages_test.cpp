// The pure decoders of SES pages, REPORT LUNS lists, event entries and
// S.M.A.R.T. pages: what they take from well-formed pages, and that counts,
// lengths and offsets beyond the bytes that arrived are never followed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "proto/hwmon_records.h"
#include "proto/sas_protocol.h"
#include "saslib/sas_decode.h"
#include "saslib/ses_pages.h"
#include "sim/sas_machine.h"

namespace zv {
namespace test {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the page length into bytes 2 and 3, big-endian, as the page size less its 4-byte header,
// so a 64-byte page gets 0x00 0x3C. Each builder below calls it last, once all bytes are in place.
void SetLength(Bytes& p) {
    const size_t n = p.size() - 4;
    p[2] = static_cast<uint8_t>(n >> 8);
    p[3] = static_cast<uint8_t>(n);
}

// A configuration page with the given type headers (type, count).
Bytes ConfigPage(const std::vector<std::pair<uint8_t, uint8_t>>& types) {
    // Layout: an 8-byte page header, then a 40-byte enclosure descriptor at offset 8 whose byte 2
    // holds the header count and byte 3 its length (36), then one 4-byte header per type. With
    // kSample that is 8 + 40 + 16 = 64 bytes.
    Bytes p(8, 0);
    p[0] = kSesPageConfiguration;
    p[7] = 9;   // generation
    Bytes d(40, 0);
    d[2] = static_cast<uint8_t>(types.size());
    d[3] = 36;
    std::memcpy(&d[12], "VENDOR01", 8);
    std::memcpy(&d[20], "PRODUCT-NAME-016", 16);
    std::memcpy(&d[36], "R001", 4);
    p.insert(p.end(), d.begin(), d.end());
    for (auto t : types) p.insert(p.end(), {t.first, t.second, 0, 0});
    SetLength(p);
    return p;
}

// A status page: for each type an overall element and `count` elements
// made by `el`.
Bytes StatusPage(const std::vector<std::pair<uint8_t, uint8_t>>& types,
                 Bytes (*el)(uint8_t type, uint32_t i)) {
    // Each type gets a zeroed 4-byte overall element before its own elements, so with 4-byte
    // elements element i of a type lies 4 + 4 * i bytes past the end of the previous type.
    Bytes p(8, 0);
    p[0] = kSesPageStatus;
    for (auto t : types) {
        p.insert(p.end(), 4, 0);
        for (uint32_t i = 0; i < t.second; ++i) {
            Bytes e = el(t.first, i);
            p.insert(p.end(), e.begin(), e.end());
        }
    }
    SetLength(p);
    return p;
}

Bytes DescriptorPage(const std::vector<std::pair<uint8_t, uint8_t>>& types, const std::string& text) {
    // Each type gets a zeroed 4-byte overall descriptor, then per element a 4-byte header whose
    // bytes 2 and 3 carry the text length big-endian, followed by `text` plus the element's index,
    // e.g. "Slot0", "Slot1".
    Bytes p(8, 0);
    p[0] = kSesPageElementDescriptor;
    for (auto t : types) {
        p.insert(p.end(), 4, 0);
        for (uint32_t i = 0; i < t.second; ++i) {
            std::string name = text + std::to_string(i);
            p.insert(p.end(), {0, 0, static_cast<uint8_t>(name.size() >> 8), static_cast<uint8_t>(name.size())});
            p.insert(p.end(), name.begin(), name.end());
        }
    }
    SetLength(p);
    return p;
}

std::vector<_TYPE_DESC_HDR> Headers(const Bytes& cfg) {
    // Room for kSesMaxTypeHeaders entries, then shrunk to the count SesParseConfiguration returns,
    // so an empty vector means the page gave no headers.
    std::vector<_TYPE_DESC_HDR> h(kSesMaxTypeHeaders);
    h.resize(SesParseConfiguration(cfg.data(), static_cast<uint32_t>(cfg.size()), nullptr, h.data(),
                                   kSesMaxTypeHeaders));
    return h;
}

// Four types of 12, 3, 2 and 1 elements; their order fixes where each type's elements sit in the
// status and descriptor pages.
const std::vector<std::pair<uint8_t, uint8_t>> kSample = {
    {kSesTypeArraySlot, 12}, {kSesTypeVoltage, 3}, {kSesTypeCooling, 2}, {kSesTypeTemperature, 1}};

// Every element is 4 bytes with 0x01 in byte 0; the index is ignored, so all elements of one type
// are equal.
Bytes SampleElement(uint8_t type, uint32_t) {
    switch (type) {
        case kSesTypeVoltage: return {0x01, 0, 0x01, 0xF4};     // 500 units of 10 mV
        case kSesTypeCooling: return {0x01, 0x01, 0xF4, 0x03};  // speed field 0x1F4
        case kSesTypeTemperature: return {0x01, 0, 45, 0};
        default: return {0x01, 0, 0, 0};
    }
}

TEST(SesPages, SensorsOfAnEnclosureAsTheEnclosureReportsThem) {
    const Bytes cfg = ConfigPage(kSample);
    const auto h = Headers(cfg);
    ASSERT_EQ(4u, h.size());
    const Bytes status = StatusPage(kSample, SampleElement);
    SesSensorNames names;
    for (unsigned k = 0; k < kEnclosureSensorKinds; ++k) names.present[k] = true;
    sSENSORS s;
    // Filling the record with 0xAA lets any field the decoder fails to set show up in the
    // expectations.
    std::memset(&s, 0xAA, sizeof s);
    SesDecodeSensors(status.data(), static_cast<uint32_t>(status.size()), h.data(), static_cast<uint32_t>(h.size()),
                     names, &s);
    EXPECT_EQ(12, s.slots.count);
    ASSERT_EQ(3, s.voltage.count);
    // 0x01F4 in bytes 2 and 3 is 500, and at 10 mV per unit that is 5000.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(5000u, s.voltage.valueA[i].get());
    EXPECT_EQ(0xF4010001u, s.voltage.valueB[0].get());   // the status bytes, byte 0 lowest
    ASSERT_EQ(2, s.fan.count);
    // The fan's speed field 0x1F4 is 500, and the decoder is expected to give ten times that.
    EXPECT_EQ(5000u, s.fan.valueA[1].get());
    ASSERT_EQ(1, s.temperature.count);
    // Byte 2 holds 45 and the signed reading is expected to be 25, which is 20 less.
    EXPECT_EQ(25, s.temperature.SignedA(0));
    EXPECT_EQ(0, s.other.count);

    // A group whose names could not be read stays empty.
    names.present[ENS_FAN] = false;
    // The same record is reused, so the fan count must be reset to 0 rather than left over from
    // the first call.
    SesDecodeSensors(status.data(), static_cast<uint32_t>(status.size()), h.data(), static_cast<uint32_t>(h.size()),
                     names, &s);
    EXPECT_EQ(0, s.fan.count);
    EXPECT_EQ(1, s.temperature.count) << "the walk steps past the fans all the same";
}

TEST(SesPages, PropertyAndDescriptorTexts) {
    const Bytes cfg = ConfigPage(kSample);
    const auto h = Headers(cfg);
    sGUI_ENC_PROPERTY prop;
    std::memset(&prop, 0, sizeof prop);
    ASSERT_TRUE(SesDecodeEnclosureProperty(cfg.data(), static_cast<uint32_t>(cfg.size()), h.data(),
                                           static_cast<uint32_t>(h.size()), &prop));
    EXPECT_EQ(0, std::memcmp(prop.vendor, "VENDOR01", 8));
    EXPECT_EQ(0, std::memcmp(prop.product, "PRODUCT-NAME-016", 16));
    EXPECT_EQ(0, std::memcmp(prop.revision, "R001", 4));
    EXPECT_EQ(12, prop.sensorCount[ENS_SLOT]);
    EXPECT_EQ(3, prop.sensorCount[ENS_VOLTAGE]);
    EXPECT_EQ(2, prop.sensorCount[ENS_FAN]);
    EXPECT_EQ(1, prop.sensorCount[ENS_TEMPERATURE]);

    // A 30-character text keeps its first 24 characters, unterminated.
    const std::string longText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";   // + the index: 29..
    // Each cooling name is these 28 characters plus its index, 29 characters, which is longer than
    // the 24-byte slot each text gets.
    const Bytes desc = DescriptorPage(kSample, longText);
    // Four slots of 24 bytes, plus one sentinel byte past `size`.
    uint8_t out[4 * 24 + 1];
    std::memset(out, 0x55, sizeof out);
    // Two cooling elements give 2. To reach them, the walk must step over the variable-length
    // descriptors of the 12 slots and 3 voltages.
    EXPECT_EQ(2, SesDecodeDescriptorTexts(desc.data(), static_cast<uint32_t>(desc.size()), h.data(),
                                          static_cast<uint32_t>(h.size()), kSesTypeCooling, out, 4 * 24));
    EXPECT_EQ(std::string(longText.substr(0, 24)), std::string(reinterpret_cast<char*>(out), 24));
    // out[48] is the first byte after the two 24-byte texts, so the zeroing runs from there to
    // byte 95.
    EXPECT_EQ(0, out[48]) << "the rest of `size` is zeroed";
    EXPECT_EQ(0x55, out[4 * 24]) << "nothing beyond `size`";
    // No such type: the buffer is left as it was.
    std::memset(out, 0x55, sizeof out);
    // kSesTypePowerSupply has no header in kSample, so -1 comes back before anything is written.
    EXPECT_EQ(-1, SesDecodeDescriptorTexts(desc.data(), static_cast<uint32_t>(desc.size()), h.data(),
                                           static_cast<uint32_t>(h.size()), kSesTypePowerSupply, out, 4 * 24));
    EXPECT_EQ(0x55, out[0]);
}

TEST(SesPages, CountsLengthsAndOffsetsStayInsideTheBytesThatArrived) {
    // A header count of 200 on a page that carries four headers.
    Bytes cfg = ConfigPage(kSample);
    // Byte 2 of the enclosure descriptor at offset 8 is the header count; 200 is far beyond the
    // four headers present, and the parser is expected to stop at those four.
    cfg[8 + 2] = 200;
    auto h = Headers(cfg);
    EXPECT_EQ(4u, h.size());
    // The page length claims more than arrived; the descriptor length points
    // beyond the end.
    Bytes cut(cfg.begin(), cfg.begin() + 50);
    EXPECT_TRUE(Headers(cut).empty());
    // Byte 3 of the descriptor is its length, 36 in the builder; 250 puts the type headers past
    // the end of the page.
    cfg[8 + 3] = 250;
    EXPECT_TRUE(Headers(cfg).empty());
    // Busy enclosure: no headers.
    const Bytes busy = {kSesPageBusy, 0x01, 0, 0};
    // A page with code kSesPageBusy reports a busy enclosure, and the configuration parser takes
    // no headers from it.
    EXPECT_TRUE(SesPageBusy(busy.data(), 4));
    EXPECT_TRUE(Headers(busy).empty());

    // A status page cut short: elements that did not arrive are not read.
    const Bytes cfgOk = ConfigPage(kSample);
    h = Headers(cfgOk);
    Bytes status = StatusPage(kSample, SampleElement);
    // 8 for the page header, 4 + 12 * 4 for the slots, 4 + 3 * 4 for the voltages, and 4 + 4 for
    // the fan overall element and the first fan: 84 bytes, so the second fan and the temperature
    // element are not there.
    const uint32_t upToTemps = 8 + 4 + 12 * 4 + 4 + 3 * 4 + 4 + 4;   // the fans' first element only
    SesSensorNames names;
    for (unsigned k = 0; k < kEnclosureSensorKinds; ++k) names.present[k] = true;
    sSENSORS s;
    SesDecodeSensors(status.data(), upToTemps, h.data(), static_cast<uint32_t>(h.size()), names, &s);
    EXPECT_EQ(3, s.voltage.count);
    EXPECT_EQ(1, s.fan.count);
    EXPECT_EQ(0, s.temperature.count);

    // More elements than the record holds: 32 are kept.
    const std::vector<std::pair<uint8_t, uint8_t>> many = {{kSesTypeVoltage, 255}};
    const Bytes cfgMany = ConfigPage(many);
    h = Headers(cfgMany);
    const Bytes statusMany = StatusPage(many, SampleElement);
    SesDecodeSensors(statusMany.data(), static_cast<uint32_t>(statusMany.size()), h.data(),
                     static_cast<uint32_t>(h.size()), names, &s);
    EXPECT_EQ(32, s.voltage.count);

    // Element offsets: beyond the count or the bytes give -1.
    h = Headers(cfgOk);
    // 8 bytes of page header, the 4-byte overall element, then five 4-byte slot elements before
    // index 5: 32.
    EXPECT_EQ(8 + 4 + 4 * 5, SesElementOffset(status.data(), static_cast<uint32_t>(status.size()), h.data(),
                                              static_cast<uint32_t>(h.size()), kSesTypeArraySlot, 5));
    // Index 12 is one past the last of the 12 slots.
    EXPECT_EQ(-1, SesElementOffset(status.data(), static_cast<uint32_t>(status.size()), h.data(),
                                   static_cast<uint32_t>(h.size()), kSesTypeArraySlot, 12));
    // With only 20 bytes, the element at offset 32 did not arrive.
    EXPECT_EQ(-1, SesElementOffset(status.data(), 20, h.data(), static_cast<uint32_t>(h.size()),
                                   kSesTypeArraySlot, 5));
    // kSesTypeEnclosure has no header in kSample.
    EXPECT_EQ(-1, SesElementOffset(status.data(), static_cast<uint32_t>(status.size()), h.data(),
                                   static_cast<uint32_t>(h.size()), kSesTypeEnclosure, 0));

    // Descriptor lengths that run past the end stop the walk.
    Bytes desc = DescriptorPage(kSample, "Slot");
    // Offset 8 + 4 passes the page header and the overall descriptor; byte 2 is the high byte of
    // the first slot text's length, which makes it at least 0xFF00, far beyond the page.
    desc[8 + 4 + 2] = 0xFF;   // the first slot's text length
    uint8_t out[32 * 24];
    // The corrupt length sits on the first slot, so at most one text can be counted before the
    // walk stops.
    EXPECT_LE(SesDecodeDescriptorTexts(desc.data(), static_cast<uint32_t>(desc.size()), h.data(),
                                       static_cast<uint32_t>(h.size()), kSesTypeArraySlot, out, sizeof out),
              1);
}

TEST(SesPages, ControlAndMicrocodePages) {
    const Bytes cfg = ConfigPage(kSample);
    const auto h = Headers(cfg);
    Bytes status = StatusPage(kSample, SampleElement);
    // Four low bits are set in byte 1 so the check can see which one the builder clears.
    status[1] = 0x0F;
    status[7] = 0x42;
    // The fourth slot, index 3, sits at 8 + 4 + 3 * 4 = 24.
    const int32_t at = SesElementOffset(status.data(), static_cast<uint32_t>(status.size()), h.data(),
                                        static_cast<uint32_t>(h.size()), kSesTypeArraySlot, 3);
    const uint8_t ctl[4] = {0x80, 0x80, 0x02, 0};
    Bytes page = SesBuildControlPage(status.data(), static_cast<uint32_t>(status.size()), at, ctl);
    ASSERT_EQ(status.size(), page.size());
    EXPECT_EQ(0x07, page[1]) << "bit 0x08 of byte 1 cleared";
    EXPECT_EQ(0x42, page[7]) << "the generation code kept";
    // From byte 8 on, the four bytes at `at` equal ctl and every other byte is zero, whatever the
    // status page held there.
    for (size_t i = 8; i < page.size(); ++i)
        EXPECT_EQ(i >= static_cast<size_t>(at) && i < static_cast<size_t>(at) + 4 ? ctl[i - at] : 0, page[i]) << i;
    // A page length beyond the bytes that arrived builds nothing.
    EXPECT_TRUE(SesBuildControlPage(status.data(), static_cast<uint32_t>(status.size()) - 1, at, ctl).empty());

    Bytes data(512, 0x5A);
    // The arguments appear big-endian in the 24-byte header: 6 at byte 8, 0x8B at byte 11, 0x400
    // in bytes 14-15, 2500 as 0x09C4 in bytes 18-19 and the data length 512 as 0x0200 in bytes
    // 22-23. Bytes 2-3 hold 0x0218 = 536, the page size 540 less 4.
    Bytes mc = SesBuildDownloadMicrocode(6, 0x8B, 0x400, 2500, data.data(), 512);
    ASSERT_EQ(540u, mc.size());
    EXPECT_EQ(Bytes({0x0E, 0, 0x02, 0x18, 0, 0, 0, 0, 6, 0, 0, 0x8B, 0, 0, 0x04, 0, 0, 0, 0x09, 0xC4, 0, 0, 0x02, 0}),
              Bytes(mc.begin(), mc.begin() + 24));
    // The data is followed by 4 - length % 4 zero bytes, which is a full four for 512, a multiple
    // of 4.
    EXPECT_EQ(Bytes(4, 0), Bytes(mc.end() - 4, mc.end()));
    // 452 is also a multiple of 4: 24 + 452 + 4 = 480.
    EXPECT_EQ(24u + 452 + 4 - 452 % 4, SesBuildDownloadMicrocode(6, 2, 0, 452, data.data(), 452).size());
    // Three data bytes get one pad byte: 28 in all.
    EXPECT_EQ(24u + 3 + 1, SesBuildDownloadMicrocode(6, 2, 0, 3, data.data(), 3).size());

    // Byte 3 gives a list of 5 codes in bytes 4 to 8; the second 0x0E, at byte 9, lies past the
    // list.
    const Bytes supported = {0, 0, 0, 5, 0x00, 0x01, 0x02, 0x07, 0x0E, 0x0E};
    EXPECT_TRUE(SesSupportsPage(supported.data(), 10, 0x0E));
    // With 8 bytes only the first four codes arrived, and the 0x0E at byte 8 is not among them.
    EXPECT_FALSE(SesSupportsPage(supported.data(), 8, 0x0E)) << "only bytes that arrived";
    Bytes lying = supported;
    lying[3] = 3;   // the list holds three codes
    // The list is now 0x00, 0x01, 0x02; the 0x0E bytes at 8 and 9 arrived but lie outside it.
    EXPECT_FALSE(SesSupportsPage(lying.data(), 10, 0x0E));

    const Bytes st = {0x0E, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0x81, 0x07};
    // The status is read from byte 10 and the additional status from byte 11.
    EXPECT_EQ(0x81, SesDecodeMicrocodeStatus(st.data(), 12).status);
    EXPECT_EQ(0x07, SesDecodeMicrocodeStatus(st.data(), 12).additional);
    // Ten bytes stop before byte 10, so the status reads 0.
    EXPECT_EQ(0, SesDecodeMicrocodeStatus(st.data(), 10).status);
}

TEST(SesPages, ReportLunsListBoundedByItsLengthAndTheBytes) {
    // An 8-byte header and three 8-byte LUN entries; byte 3 gives the list length, 24.
    Bytes r(8 + 3 * 8, 0);
    r[3] = 24;
    // The LUN is taken from byte 1 of each entry: 0, 1 and 4.
    r[8 + 8 + 1] = 1;
    r[8 + 16 + 1] = 4;
    EXPECT_EQ(Bytes({0, 1, 4}), ScsiReportLunsList(r.data(), static_cast<uint32_t>(r.size())));
    // Byte 0 is the top byte of the list length; the list still stops at the three entries that
    // arrived.
    r[0] = 0x7F;   // a length far beyond the bytes
    EXPECT_EQ(3u, ScsiReportLunsList(r.data(), static_cast<uint32_t>(r.size())).size());
    // The byte count is bounded the same way: 32, the bytes that arrived.
    EXPECT_EQ(r.size(), ScsiReportLunsBytes(r.data(), static_cast<uint32_t>(r.size())));
    // Three bytes cannot hold the 8-byte header.
    EXPECT_TRUE(ScsiReportLunsList(r.data(), 3).empty());
}

_EVENT_ELEMENT Event(uint32_t time, uint8_t kind, uint16_t location, uint16_t type) {
    _EVENT_ELEMENT e;
    // Zeroed first, so the fields the helper does not set, flags and errorInfo among them, start
    // at 0.
    std::memset(&e, 0, sizeof e);
    e.time = time;
    e.deviceKind = kind;
    e.location = location;
    e.type = type;
    return e;
}

TEST(SasEvents, DeviceTimeAndTypeTexts) {
    const uint32_t t = sim::SasPackedTime(2024, 1, 31, 12, 34, 56);
    // Location 0x0102 shows as "#2 Slot#3" for kinds 1 to 3, with high byte 1 and low byte 2 each
    // shown plus one. Kind 5 shows no slot, kind 7 ignores the location, and kinds 4 and 9 give no
    // device text.
    struct {
        uint8_t kind;
        uint16_t location;
        const char* device;
    } devices[] = {
        {0, 0x0102, "Message"},       {1, 0x0102, "PM#2 Slot#3"},  {2, 0x0102, "Exp#2 Slot#3"},
        {3, 0x0102, "HBA#2 Slot#3"},  {4, 0x0102, ""},             {5, 0x0102, "Exp#2"},
        {6, 0x0181, "Exp#2 Enc#2"},   {7, 0x0102, "HBA#1"},        {9, 0x0102, ""},
    };
    for (const auto& d : devices) {
        // Type 30 for every device, so only the device text varies.
        SasEventText x = DecodeSasEvent(Event(t, d.kind, d.location, 30));
        EXPECT_EQ(d.device, x.device) << int(d.kind);
        EXPECT_EQ("2024-01-31 12:34:56", x.time);
        EXPECT_EQ("H.D.D write cache mode enabled", x.event);
    }
    EXPECT_STREQ("sas error handle scsi device reset", SasEventTypeText(13));
    EXPECT_STREQ("H.D.D S.M.A.R.T status monitor started", SasEventTypeText(43));
    // Type 44 has no text and gives nullptr, not an empty string.
    EXPECT_EQ(nullptr, SasEventTypeText(44));
    _EVENT_ELEMENT err = Event(t, 7, 0, 1);
    // With flags set to 1, the event text is the 64-bit errorInfo in 16 hex digits instead of the
    // type's text.
    err.flags = 1;
    err.errorInfo = 0x1122334455667788ull;
    EXPECT_EQ("Error Info. 0x1122334455667788", DecodeSasEvent(err).event);

    // A time of 0 or 0xFFFFFFFF, a device kind of 0xFF, or a type of 0xFFFF with reserved10 bytes
    // of 0xFF each make an entry that holds no event.
    EXPECT_FALSE(SasEventHolds(Event(0, 7, 0, 1)));
    EXPECT_FALSE(SasEventHolds(Event(0xFFFFFFFF, 7, 0, 1)));
    EXPECT_FALSE(SasEventHolds(Event(t, 0xFF, 0, 1)));
    _EVENT_ELEMENT noType = Event(t, 7, 0, 0xFFFF);
    noType.reserved10[0] = noType.reserved10[1] = 0xFF;
    EXPECT_FALSE(SasEventHolds(noType));
    // The same entry with a real time, kind and type does hold one.
    EXPECT_TRUE(SasEventHolds(Event(t, 7, 0, 1)));
}

TEST(SasSmart, TableRowsStatesAndThresholdLookup) {
    Bytes data(512, 0), thr(512, 0);
    // Attribute i is the 12-byte entry at 2 + 12 * i: identifier in byte 0, flags 0x33 in byte 1,
    // value in byte 3, worst in byte 4, and the raw count in bytes 5 to 10, lowest byte first.
    auto attr = [&](int i, uint8_t id, uint8_t value, uint8_t worst, uint64_t raw) {
        uint8_t* e = &data[2 + 12 * i];
        e[0] = id;
        e[1] = 0x33;
        e[3] = value;
        e[4] = worst;
        for (int k = 0; k < 6; ++k) e[5 + k] = static_cast<uint8_t>(raw >> (8 * k));
    };
    attr(0, 1, 100, 100, 0);
    attr(1, 5, 30, 30, 0x010203040506ull);   // below its threshold: Failure
    attr(2, 9, 50, 20, 7);                    // worst below: Warning
    attr(3, 6, 1, 1, 0);                      // no name: not shown
    // Threshold entries share the layout, with the identifier in byte 0 and the threshold in byte
    // 1. Id 1 finds 6 here, and its value of 100 is above it.
    thr[2 + 0] = 1;  thr[2 + 1] = 6;
    thr[2 + 12 * 5] = 5;  thr[2 + 12 * 5 + 1] = 36;   // found by its identifier
    // Id 9 has threshold 40; its value 50 is above it, but its worst 20 is below.
    thr[2 + 12 * 2] = 9;  thr[2 + 12 * 2 + 1] = 40;
    // Id 6 has no name, so four attributes give three rows. Id 5 fails because its value 30 is
    // below its threshold of 36.
    const auto rows = DecodeSmartTable(data.data(), thr.data(), false);
    ASSERT_EQ(3u, rows.size());
    EXPECT_STREQ("OK", rows[0].state);
    EXPECT_EQ(6, rows[0].threshold);
    EXPECT_STREQ("Failure", rows[1].state);
    EXPECT_EQ(36, rows[1].threshold);
    EXPECT_EQ(0x010203040506ull, rows[1].raw);
    EXPECT_STREQ("Warning", rows[2].state);
    EXPECT_EQ(0x33, rows[0].flags);
    // 0xF3 and 0x73 differ only in bit 0x80 of byte 363, and that flips the answer from true to
    // false here.
    data[363] = 0xF3;
    EXPECT_TRUE(SmartSelfTestRunning(data.data()));
    data[363] = 0x73;
    EXPECT_FALSE(SmartSelfTestRunning(data.data()));
}

}  // namespace
}  // namespace test
}  // namespace zv
