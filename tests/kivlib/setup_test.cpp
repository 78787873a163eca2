// Setup data: the layout decision, page reads, field reads and writes (with
// the short-form fallback and the adjustment bits), the two settings
// records, the one-setting writers and the settings sent as commands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "setup_rig.h"

namespace zv {
namespace {

using test::Bytes;
using test::Letter;
using test::Prefix;
using test::ReplyFrame;
using test::Rig;

// ---- layout ---------------------------------------------------------------------

TEST(SetupLayout, ChosenByPlatformVolumesAndWhatWasRead) {
    // Rig(n) is expected to yield layout n. Models KIV-7310 and KIV-7320 have no layout (-1),
    // while KIV-7330 keeps layout 0.
    EXPECT_EQ(Rig(0).lib.DetermineTableNumber(), 0);
    EXPECT_EQ(Rig(1).lib.DetermineTableNumber(), 1);
    EXPECT_EQ(Rig(2).lib.DetermineTableNumber(), 2);
    EXPECT_EQ(Rig(3).lib.DetermineTableNumber(), 3);
    EXPECT_EQ(Rig(0, "KIV-7310").lib.DetermineTableNumber(), -1);
    EXPECT_EQ(Rig(0, "KIV-7320").lib.DetermineTableNumber(), -1);
    EXPECT_EQ(Rig(0, "KIV-7330").lib.DetermineTableNumber(), 0);
}

TEST(SetupLayout, ProbeReadsAllPagesOnceThenIsCached) {
    Rig r(3);
    EXPECT_EQ(r.lib.DetermineTableNumber(), 3);
    // 32768 bytes hold 64 pages: page 64 passes the probe buffer.
    EXPECT_EQ(r.fw->Ext(EXT_GET_SETUP_PAGE).size(), 65u);
    // Counts taken after Clear cover only the second DetermineTableNumber call.
    r.Clear();
    EXPECT_EQ(r.lib.DetermineTableNumber(), 3);
    EXPECT_EQ(r.fw->Count(CMD_EXTENDED), 0u);
    EXPECT_EQ(r.fw->Count(CMD_IDENTIFY), 1u);   // the model check runs every time
}

TEST(SetupLayout, AFailedProbeDecidesNothing) {
    Rig r(2);
    // A non-empty frame from pageFault replaces that page's reply. Here only page 3 fails, and an
    // empty Bytes leaves the normal reply for the other pages.
    r.fw->pageFault = [](uint8_t page) { return page == 3 ? Letter('O') : Bytes(); };
    EXPECT_EQ(r.lib.DetermineTableNumber(), -1);
    uint8_t b[16];
    uint32_t len = 7;
    // With no layout decided, a field read is refused with 72 and len is reset from 7 to 0.
    EXPECT_EQ(r.lib.KivReadSetupData(FLD_BEEPER, b, sizeof b, len), 72u);
    EXPECT_EQ(len, 0u);
    // Nothing was cached: once the pages read, the layout is decided.
    r.fw->pageFault = nullptr;
    EXPECT_EQ(r.lib.DetermineTableNumber(), 2);
}

TEST(SetupLayout, FailedIdentificationHasNoLayout) {
    Rig r(0);
    // When the model check fails, no layout is chosen, whatever the setup data holds.
    r.fw->failingIdentify = true;
    EXPECT_EQ(r.lib.DetermineTableNumber(), -1);
}

// ---- page reads -------------------------------------------------------------------

TEST(SetupPages, RequestLayoutAndEndOfData) {
    // The default setup holds 1024 bytes. Pages 0 and 1 carry data, and the request for page 2 is
    // answered as end of data.
    Rig r(0);
    std::vector<uint8_t> buf(4096, 0xEE);
    r.fw->setup[0] = 0x11;
    r.fw->setup[1023] = 0x22;
    EXPECT_EQ(r.lib.KivGetSetupPage(buf.data(), static_cast<uint32_t>(buf.size()), nullptr), 0u);
    auto pages = r.fw->Ext(EXT_GET_SETUP_PAGE);
    ASSERT_EQ(pages.size(), 3u);   // pages 0, 1, then "End Of Data."
    for (uint8_t i = 0; i < 3; ++i) {
        // Each page request is the extended prefix zero-padded to 31 bytes, with the page number
        // in byte 11.
        Bytes want = Prefix(EXT_GET_SETUP_PAGE);
        want.resize(31, 0);
        want[11] = i;
        EXPECT_EQ(pages[i], want);
    }
    EXPECT_EQ(buf[0], 0x11);
    EXPECT_EQ(buf[1023], 0x22);
    // Bytes past the 1024 bytes of data keep the 0xEE fill.
    EXPECT_EQ(buf[1024], 0xEE);   // nothing past the data
}

TEST(SetupPages, Refusals) {
    Rig r(0);
    uint8_t small[1023];
    // A null buffer, or a buffer under 1024 bytes, is refused with 6. More data than the buffer
    // holds gives 12. None of these sends an identify.
    EXPECT_EQ(r.lib.KivGetSetupPage(nullptr, 4096, nullptr), 6u);
    EXPECT_EQ(r.lib.KivGetSetupPage(small, sizeof small, nullptr), 6u);
    std::vector<uint8_t> buf(1024);
    // Four pages of data: the third passes 1024 bytes.
    r.fw->setup.resize(2048);
    // 2048 bytes of setup into a 1024-byte buffer gives 12.
    EXPECT_EQ(r.lib.KivGetSetupPage(buf.data(), 1024, nullptr), 12u);
    EXPECT_EQ(r.fw->Count(CMD_IDENTIFY), 0u);
}

// Only versions above 1.42 are read, and the leading letter may be upper or lower case. "V1.42"
// with a trailing date, "V1.41" and an empty string are refused with 72, and no extended request
// is sent.
TEST(SetupPages, FirmwareMustBeAboveV142) {
    const struct {
        const char* version;
        uint32_t rc;
    } cases[] = {{"V1.42 2009-01-01", 72}, {"V1.41", 72}, {"V1.43", 0}, {"v1.43", 0}, {"V2.00", 0}, {"", 72}};
    for (const auto& c : cases) {
        Rig r(0);
        // firmwareVersion is zeroed across all 16 bytes first, so a shorter version stays
        // terminated.
        std::memset(r.lib.Sys().firmwareVersion, 0, 16);
        std::memcpy(r.lib.Sys().firmwareVersion, c.version, std::strlen(c.version));
        std::vector<uint8_t> buf(2048);
        EXPECT_EQ(r.lib.KivGetSetupPage(buf.data(), 2048, nullptr), c.rc) << c.version;
        if (c.rc) {
            EXPECT_EQ(r.fw->Count(CMD_EXTENDED), 0u) << c.version;
        }
    }
}

TEST(SetupPages, PageNumbersDoNotWrap) {
    Rig r(0);
    // 300 pages of data: pages 0 to 255 are requested, 256 requests in all. The page number is one
    // byte, as the uint8_t fault hook shows, so the read stops with 12 rather than wrapping to
    // page 0.
    r.fw->setup.assign(300 * 512, 0);
    std::vector<uint8_t> buf(300 * 512);
    EXPECT_EQ(r.lib.KivGetSetupPage(buf.data(), static_cast<uint32_t>(buf.size()), nullptr), 12u);
    EXPECT_EQ(r.fw->Ext(EXT_GET_SETUP_PAGE).size(), 256u);
}

// The library's reply area outlives every exchange; once the page with the
// controller password has been read, it no longer holds it (nor the mail
// password on the same page).
TEST(SetupPages, TheReplyAreaKeepsNoPassword) {
    Rig r(0);
    // The controller password occupies 13 bytes from setup offset 73, inside page 0.
    std::memcpy(r.fw->setup.data() + 73, "Pw4Controller", 13);
    std::memcpy(r.fw->setup.data() + 606, "Pw4Mail", 7);
    uint8_t field[64] = {0};
    uint32_t len = 0;
    ASSERT_EQ(r.lib.KivReadSetupData(FLD_PASSWORD, field, sizeof field, len), 0u);
    ASSERT_EQ(0, std::memcmp(field, "Pw4Controller", 13)) << "the caller gets what it asked for";
    // lastReadBuffer and lastReadLength describe the buffer the library handed the transport for
    // the last reply. The searches check it no longer holds either text after the caller's copy.
    ASSERT_NE(r.fw->lastReadBuffer, nullptr);
    ASSERT_EQ(r.fw->Ext(EXT_GET_SETUP_PAGE).size(), 1u) << "the last exchange brought page 0";
    const std::string area(reinterpret_cast<const char*>(r.fw->lastReadBuffer), r.fw->lastReadLength);
    EXPECT_EQ(std::string::npos, area.find("Pw4Controller"));
    EXPECT_EQ(std::string::npos, area.find("Pw4Mail"));
}

TEST(SetupPages, AShortPageLeavesZerosNotStaleBytes) {
    Rig r(0);
    // Page 0 would normally be 0x5A. The fault replaces it with a 10-byte reply of 0x33, so bytes
    // 10 to 511 come out zero: neither the buffer's 0xEE nor the page's 0x5A.
    r.fw->setup.assign(512, 0x5A);
    r.fw->pageFault = [](uint8_t page) { return page == 0 ? ReplyFrame(Bytes(10, 0x33)) : Bytes(); };
    std::vector<uint8_t> buf(1024, 0xEE);
    EXPECT_EQ(r.lib.KivGetSetupPage(buf.data(), 1024, nullptr), 0u);
    EXPECT_EQ(buf[9], 0x33);
    EXPECT_EQ(buf[10], 0x00);
    EXPECT_EQ(buf[511], 0x00);
}

// ---- field reads ----------------------------------------------------------------------

TEST(SetupRead, ReadsTheFieldThroughItsPages) {
    Rig r(0);
    // Field 76 occupies 752 to 767, which lies entirely in page 1 (512 to 1023), so only page 1 is
    // requested.
    std::memcpy(r.fw->setup.data() + 752, "UNIT-SERIAL-0001", 16);   // field 76
    uint8_t b[64];
    uint32_t len = 0;
    ASSERT_EQ(r.lib.KivReadSetupData(FLD_UNIT_SERIAL, b, sizeof b, len), 0u);
    EXPECT_EQ(len, 16u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 16), "UNIT-SERIAL-0001");
    // One identify (layout check) and page 1 only: 752..767 lies in it.
    ASSERT_EQ(r.fw->Ext(EXT_GET_SETUP_PAGE).size(), 1u);
    EXPECT_EQ(r.fw->Ext(EXT_GET_SETUP_PAGE)[0][11], 1);
    EXPECT_EQ(r.fw->Count(CMD_IDENTIFY), 1u);
}

TEST(SetupRead, LayoutThreeReadsFarFields) {
    Rig r(3);
    // Field 117 sits at 86831 in layout 3. 86831 / 512 = 169, since 169 * 512 = 86528, so the last
    // page request carries 169 in byte 11.
    r.fw->setup[86831] = 2;   // field 117
    uint8_t b[8];
    uint32_t len = 0;
    ASSERT_EQ(r.lib.KivReadSetupData(FLD_HOT_PLUG_REBUILD, b, sizeof b, len), 0u);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(r.fw->Ext(EXT_GET_SETUP_PAGE).back()[11], 169);
}

TEST(SetupRead, Refusals) {
    const struct {
        int layout;
        const char* model;
        uint32_t field;
        uint32_t capacity;
        uint32_t rc;
    } cases[] = {
        {1, "KIV-1880", FLD_HDD_QUEUE_DEPTH, 16, 72},   // layout 1 lacks field 89
        {0, "KIV-1880", FLD_FIBRE_PORTS, 16, 72},       // layout 0 lacks field 23
        {0, "KIV-1880", 118, 16, 72},                   // no such field
        {0, "KIV-7310", FLD_BEEPER, 16, 72},            // no layout
        {0, "KIV-1880", FLD_UNIT_SERIAL, 15, 6},        // buffer too small for the field
        {0, "KIV-1880", FLD_UNIT_SERIAL, 0, 6},
    };
    // Every refusal happens before any extended request and resets len from 99 to 0. A capacity of
    // 15 is one short of the 16-byte serial field.
    for (const auto& c : cases) {
        Rig r(c.layout, c.model);
        uint8_t b[64];
        uint32_t len = 99;
        EXPECT_EQ(r.lib.KivReadSetupData(c.field, b, c.capacity, len), c.rc) << c.field;
        EXPECT_EQ(len, 0u);
        EXPECT_EQ(r.fw->Count(CMD_EXTENDED), 0u);
    }
}

// Field 23 in layout 1 is 16 bytes at 104 to 119, holding the values 0 to 15. Each flag makes the
// given offset or length add to, subtract from or replace the field's own. The result must be
// non-empty and inside 104 to 119. ADD 4 with SET 4 reads 108 to 111, first byte 4. SUB_LENGTH 6
// reads 10 bytes. All four flags with 3 and 2 cancel out to the whole 16. ADD 4 alone ends at 124
// and is refused with 6.
TEST(SetupRead, AdjustedRangesStayInsideTheField) {
    Rig r(1);
    for (size_t i = 0; i < 16; ++i) r.fw->setup[104 + i] = static_cast<uint8_t>(i);   // field 23
    const struct {
        uint32_t flags;
        int64_t offset, length;
        uint32_t rc;
        uint8_t first;
        uint32_t len;
    } cases[] = {
        {FI_ADD_OFFSET | FI_SET_LENGTH, 4, 4, 0, 4, 4},
        {FI_SET_OFFSET | FI_SET_LENGTH, 112, 8, 0, 8, 8},
        {FI_SUB_LENGTH, 0, 6, 0, 0, 10},
        {FI_ADD_OFFSET | FI_SUB_OFFSET | FI_ADD_LENGTH | FI_SUB_LENGTH, 3, 2, 0, 0, 16},
        {FI_ADD_OFFSET, 4, 0, 6, 0, 0},                   // ends past the field
        {FI_SUB_OFFSET | FI_SET_LENGTH, 1, 4, 6, 0, 0},   // starts before it
        {FI_SET_LENGTH, 0, 17, 6, 0, 0},
        {FI_SET_LENGTH, 0, 0, 6, 0, 0},                   // nothing to read
        {FI_SET_OFFSET | FI_SET_LENGTH, 120, 4, 6, 0, 0}, // another field
    };
    for (const auto& c : cases) {
        // Clear between cases so the no-request check sees only the current case.
        r.Clear();
        CFieldInfo adj(c.offset, c.length, c.flags);
        uint8_t b[64] = {0};
        uint32_t len = 0;
        // On a refusal, len stays 0 and nothing is sent.
        EXPECT_EQ(r.lib.KivReadSetupData(FLD_FIBRE_PORTS, b, sizeof b, len, &adj), c.rc) << c.flags;
        EXPECT_EQ(len, c.len);
        if (c.rc == 0) EXPECT_EQ(b[0], c.first);
        else EXPECT_EQ(r.fw->Count(CMD_EXTENDED), 0u);
    }
}

// ---- field writes -----------------------------------------------------------------------

TEST(SetupWrite, OneByteFieldIsOneLongRequest) {
    Rig r(0);
    const uint8_t v = 7;
    // Field 56 sits at 242. The long-form request is 1023 bytes: byte 10 is 1, the offset 242 is
    // at byte 11, the length 1 at byte 15 and the value at byte 17. The fake stores the value into
    // setup[242].
    ASSERT_EQ(r.lib.KivWriteSetupData(FLD_READ_AHEAD, &v, 1), 0u);
    auto w = r.fw->Ext(EXT_WRITE_SETUP_B);
    ASSERT_EQ(w.size(), 1u);
    Bytes want = Prefix(EXT_WRITE_SETUP_B);
    want.resize(1023, 0);
    want[10] = 1;
    want[11] = 242;   // field 56
    want[15] = 1;
    want[17] = 7;
    EXPECT_EQ(w[0], want);
    EXPECT_EQ(r.fw->setup[242], 7);
}

TEST(SetupWrite, LongWritesGoInChunksOf512) {
    Rig r(1);
    Bytes data(1200);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    // The 1200 bytes for the field at 1284 go as 512 + 512 + 176, with the offset advancing by
    // 512: 1284, 1796, 2308.
    ASSERT_EQ(r.lib.KivWriteSetupData(FLD_FIBRE_HOST_FILTERS, data.data(), 1200), 0u);
    auto w = r.fw->Ext(EXT_WRITE_SETUP_B);
    ASSERT_EQ(w.size(), 3u);
    const uint32_t offsets[3] = {1284, 1796, 2308}, lengths[3] = {512, 512, 176};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w[i].size(), 1023u);
        EXPECT_EQ(rd32(w[i].data() + 11), offsets[i]);
        EXPECT_EQ(rd16(w[i].data() + 15), lengths[i]);
    }
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r.fw->setup.begin() + 1284));
}

TEST(SetupWrite, FailedLongFormIsRetriedWholeInTheShortForm) {
    Rig r(1);
    r.fw->longWrites = false;
    Bytes data(1200, 0x3C);
    // With longWrites false, the first long request fails and all 1200 bytes are resent in the
    // short form. That form uses 255-byte pieces (four full pieces and 180 left over), a 16-bit
    // offset at byte 11, a length byte at 13 and data from 14.
    ASSERT_EQ(r.lib.KivWriteSetupData(FLD_FIBRE_HOST_FILTERS, data.data(), 1200), 0u);
    EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_B).size(), 1u);
    auto w = r.fw->Ext(EXT_WRITE_SETUP_A);
    ASSERT_EQ(w.size(), 5u);   // 255 x 4 + 180
    for (size_t i = 0; i < w.size(); ++i) {
        EXPECT_EQ(w[i].size(), 1023u);
        EXPECT_EQ(w[i][10], 1);
        EXPECT_EQ(rd16(w[i].data() + 11), 1284 + 255 * i);
        EXPECT_EQ(w[i][13], i < 4 ? 255 : 180);
        EXPECT_EQ(w[i][14], 0x3C);
    }
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r.fw->setup.begin() + 1284));
}

TEST(SetupWrite, ShortFormRefusesOffsetsBeyond16Bits) {
    Rig r(3);
    r.fw->longWrites = false;
    const uint8_t v[4] = {1, 2, 3, 4};
    // Offset 86660 does not fit the short form's 16-bit offset, whose maximum is 65535. After the
    // failed long attempt, no short request is sent and 6 is returned.
    EXPECT_EQ(r.lib.KivWriteSetupData(FLD_SNMP_CONTACT, v, 4), 6u);   // 86660
    EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_B).size(), 1u);
    EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_A).size(), 0u);
}

TEST(SetupWrite, TheLastFailureIsReturned) {
    Rig r(0);
    r.fw->longWrites = false;
    r.fw->setup.resize(200);   // field 56 at 242 now lies outside: 'G' to both forms
    const uint8_t v = 1;
    // Both forms fail, and the short form's failure, 71, is what comes back.
    EXPECT_EQ(r.lib.KivWriteSetupData(FLD_READ_AHEAD, &v, 1), 71u);
}

TEST(SetupWrite, Refusals) {
    // Field 23 spans 104 to 119. 17 bytes are too many, +14 followed by 4 bytes ends at 122, and
    // -2 starts at 102. +12 gives 116 to 119, which fits and is sent at offset 116. A length of 0
    // is refused. A field the layout lacks (2TB mode in layout 1, field 23 in layout 0) gives 72.
    const uint8_t data[32] = {0};
    const CFieldInfo past(14, 0, FI_ADD_OFFSET);       // field 23 has 16 bytes
    const CFieldInfo before(2, 0, FI_SUB_OFFSET);
    const CFieldInfo inside(12, 0, FI_ADD_OFFSET | FI_SET_LENGTH);
    const struct {
        int layout;
        uint32_t field;
        uint32_t length;
        const CFieldInfo* adjust;
        uint32_t rc;
    } cases[] = {
        {1, FLD_FIBRE_PORTS, 17, nullptr, 6},
        {1, FLD_FIBRE_PORTS, 4, &past, 6},
        {1, FLD_FIBRE_PORTS, 4, &before, 6},
        {1, FLD_FIBRE_PORTS, 4, &inside, 0},
        {1, FLD_FIBRE_PORTS, 0, nullptr, 6},
        {1, FLD_2TB_MODE, 1, nullptr, 72},
        {0, FLD_FIBRE_PORTS, 1, nullptr, 72},
    };
    for (const auto& c : cases) {
        Rig r(c.layout);
        EXPECT_EQ(r.lib.KivWriteSetupData(c.field, data, c.length, c.adjust), c.rc) << c.field << " " << c.length;
        EXPECT_EQ(r.fw->Count(CMD_EXTENDED), c.rc == 0 ? 1u : 0u);
        if (c.rc == 0) {
            EXPECT_EQ(rd32(r.fw->Ext(EXT_WRITE_SETUP_B)[0].data() + 11), 116u);
        }
    }
    Rig r(0);
    // Null data is refused with 6.
    EXPECT_EQ(r.lib.KivWriteSetupData(FLD_BEEPER, nullptr, 1), 6u);
}

// ---- the two records -------------------------------------------------------------------

TEST(SetupRecords, SystemConfigurationTakesFirstBytesOr0xFF) {
    Rig r(1);
    // kFields lists the fields in record byte order. Each present field's first byte is set to its
    // index + 1, and absent fields come back 0xFF, so the 0xAB fill never survives in bytes 0 to
    // 23.
    const uint32_t kFields[24] = {15, 34, 38, 79, 77, 84, 91, 92, 83, 63, 61, 97,
                                  98, 82, 41, 54, 85, 90, 89, 103, 116, 117, 109, 108};
    for (int i = 0; i < 24; ++i) {
        CFieldInfo f;
        // gettablefieldinfo gives a field's offset in a layout and whether the layout has that
        // field.
        ASSERT_TRUE(gettablefieldinfo(1, kFields[i], &f));
        if (f.Exists()) r.fw->setup[static_cast<size_t>(f.offset)] = static_cast<uint8_t>(i + 1);
    }
    _SYS_CONFIG_INFO rec;
    std::memset(&rec, 0xAB, sizeof rec);
    ASSERT_EQ(r.lib.KivGetSystemConfigInfo(&rec), 0u);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&rec);
    for (int i = 0; i < 24; ++i) {
        CFieldInfo f;
        gettablefieldinfo(1, kFields[i], &f);
        // Byte 16 (field 85) and byte 17... share nothing; 37 and 85 do, but
        // 37 is not read.
        EXPECT_EQ(b[i], f.Exists() ? i + 1 : 0xFF) << "byte " << i;
    }
    // Layout 1 lacks 97, 98, 89 and 103.
    EXPECT_EQ(rec.hddQueueDepth, 0xFF);
    EXPECT_EQ(rec.sasMux, 0xFF);
    // Each field: one identify and one page.
    EXPECT_EQ(r.fw->Count(CMD_IDENTIFY), 24u);
}

TEST(SetupRecords, SystemConfigurationReportsTheFirstFailedRead) {
    // Every field is still read; a field that fails is 0xFF, and the record
    // fails with the first read that failed. Field order: 15, 34, ..., 108.
    struct Case {
        int failsFirst, failsLater;   // page reads (1 to 24) that fail, 0 none
        uint32_t result;
    } cases[] = {{1, 0, 79u}, {24, 0, 79u}, {2, 24, 79u}, {0, 0, 0u}};
    for (const Case& c : cases) {
        Rig r(0);
        int calls = 0;
        // Each field costs one page request, so call n is the read of the n-th field in kFields
        // order.
        r.fw->pageFault = [&calls, &c](uint8_t) {
            ++calls;
            // The later failure uses a different reply, yet the result stays 79, the first
            // failure, even when read 24 fails too.
            if (calls == c.failsFirst) return Letter('O');
            if (calls == c.failsLater) return Letter('N');
            return Bytes();
        };
        _SYS_CONFIG_INFO rec;
        std::memset(&rec, 0xAB, sizeof rec);
        EXPECT_EQ(r.lib.KivGetSystemConfigInfo(&rec), c.result) << c.failsFirst;
        EXPECT_EQ(calls, 24) << c.failsFirst;
        // beeper is byte 0, backgroundPriority byte 1 and smartPollingInterval byte 23. A
        // successful read gives 0 from the zeroed setup.
        EXPECT_EQ(rec.beeper, c.failsFirst == 1 ? 0xFF : 0) << c.failsFirst;
        EXPECT_EQ(rec.backgroundPriority, c.failsFirst == 2 ? 0xFF : 0) << c.failsFirst;
        EXPECT_EQ(rec.smartPollingInterval, c.failsFirst == 24 || c.failsLater == 24 ? 0xFF : 0) << c.failsFirst;
    }
    Rig r(0);
    // A null record is refused with 6.
    EXPECT_EQ(r.lib.KivGetSystemConfigInfo(nullptr), 6u);
}

TEST(SetupRecords, FieldTheLayoutLacksFailsNoRecord) {
    // Layout 1 lacks field 89 (HDD queue depth) and field 101 (boot PHY).
    Rig r(1);
    _SYS_CONFIG_INFO rec;
    EXPECT_EQ(r.lib.KivGetSystemConfigInfo(&rec), 0u);
    EXPECT_EQ(rec.hddQueueDepth, 0xFF);
    _SYS_ADVANCED_FEATURES_INFO adv;
    EXPECT_EQ(r.lib.KivGetAdvancedFeaturesInfo(&adv), 0u);
    // A failed read of a field the layout has is a failure.
    int calls = 0;
    r.fw->pageFault = [&calls](uint8_t) { return ++calls == 3 ? Letter('O') : Bytes(); };
    // The third page read of the advanced record fails and returns 79, unlike the lacking fields
    // above, which did not fail.
    EXPECT_EQ(r.lib.KivGetAdvancedFeaturesInfo(&adv), 79u);
}

// Each field's byte holds its own field number, so each member shows which field filled it:
// Hitachi is field 111, WDC 110 and Seagate 112. The lacking boot PHY reads 0 here, unlike 0xFF in
// the system configuration record, and rsv15 is zeroed over the fill.
TEST(SetupRecords, AdvancedFeaturesZeroWhatCannotBeRead) {
    Rig r(1);   // layout 1 lacks field 101 (boot PHY)
    for (uint32_t f : {56u, 57u, 58u, 59u, 60u, 64u, 87u, 88u, 104u, 105u, 106u, 110u, 111u, 112u}) {
        CFieldInfo i;
        gettablefieldinfo(1, f, &i);
        r.fw->setup[static_cast<size_t>(i.offset)] = static_cast<uint8_t>(f);
    }
    _SYS_ADVANCED_FEATURES_INFO rec;
    std::memset(&rec, 0xAB, sizeof rec);
    ASSERT_EQ(r.lib.KivGetAdvancedFeaturesInfo(&rec), 0u);
    EXPECT_EQ(rec.readAhead, 56);
    EXPECT_EQ(rec.bootPhyStatus, 0);
    EXPECT_EQ(rec.readMargin, 104);
    EXPECT_EQ(rec.sataSpeedHitachi, 111);
    EXPECT_EQ(rec.sataSpeedWdc, 110);
    EXPECT_EQ(rec.sataSpeedSeagate, 112);
    EXPECT_EQ(rec.rsv15, 0);
}

// ---- one-setting writers ---------------------------------------------------------------

using Writer = uint32_t (CKivlib::*)(uint8_t);

// Each writer refuses max + 1 with 6 before any request. max itself goes as one long-form write of
// length 1 at the field's layout-0 offset, with the value at byte 17.
TEST(SetupWriters, EachWritesItsFieldAndRefusesPastItsRange) {
    const struct {
        Writer writer;
        uint32_t field;
        uint8_t max;
    } cases[] = {
        {&CKivlib::KivSetReadAhead, 56, 10},
        {&CKivlib::KivSetTLER, 57, 4},
        {&CKivlib::KivSetBufferThreshold, 58, 3},
        {&CKivlib::KivSetTimeout, 59, 10},
        {&CKivlib::KivSetRetryCount, 60, 1},
        {&CKivlib::KivSetSMARTHddPoll, 61, 1},
        {&CKivlib::KivSetCpuFanDetection, 63, 1},
        {&CKivlib::KivSetAVStream, 64, 17},
        {&CKivlib::KivSetDiskCache, 41, 2},
        {&CKivlib::KivSetTruncateMode, 54, 2},
        {&CKivlib::KivSetStaggerPowerOn, 77, 12},
        {&CKivlib::KivSetHddReadAhead, 79, 2},
        {&CKivlib::KivSetAutoActivate, 82, 1},
        {&CKivlib::KivSetEmptyHddSlotLed, 83, 1},
        {&CKivlib::KivSetHddSpinDownMode, 84, 9},
        {&CKivlib::KivSetSataNCQ, 85, 1},
        {&CKivlib::KivSetOptimizeAVRecording, 87, 3},
        {&CKivlib::KivSetOptimizeAVEdition, 88, 4},
        {&CKivlib::KivSetHddQueueDepth, 89, 5},
        {&CKivlib::KivSetVolumeDataReadAhead, 90, 3},
        {&CKivlib::KivSetHddLowPowerIdleMode, 91, 6},
        {&CKivlib::KivSetHddLowRPMMode, 92, 6},
        {&CKivlib::KivSetSASMux, 97, 2},
        {&CKivlib::KivSetSES2Support, 98, 1},
        {&CKivlib::KivSetSATA150Support, 102, 1},
        {&CKivlib::KivSetReadPerformanceMargin, 104, 30},
        {&CKivlib::KivSetWritePerformanceMargin, 105, 30},
        {&CKivlib::KivSetReadAndDiscardParityData, 106, 1},
        {&CKivlib::KivSetSMARTPollingInterval, 108, 11},
        {&CKivlib::KivSetSMARTOptionForHdd, 109, 2},
        {&CKivlib::KivSetWriteSameForInit, 116, 2},
        {&CKivlib::KivSetHotPluggedDiskForRebuilding, 117, 2},
    };
    for (const auto& c : cases) {
        Rig r(0);
        CFieldInfo f;
        gettablefieldinfo(0, c.field, &f);
        EXPECT_EQ((r.lib.*c.writer)(static_cast<uint8_t>(c.max + 1)), 6u) << c.field;
        EXPECT_EQ(r.fw->requests.size(), 0u) << c.field;
        ASSERT_EQ((r.lib.*c.writer)(c.max), 0u) << c.field;
        auto w = r.fw->Ext(EXT_WRITE_SETUP_B);
        ASSERT_EQ(w.size(), 1u) << c.field;
        EXPECT_EQ(rd32(w[0].data() + 11), static_cast<uint32_t>(f.offset)) << c.field;
        EXPECT_EQ(rd16(w[0].data() + 15), 1u);
        EXPECT_EQ(w[0][17], c.max) << c.field;
    }
}

// The first argument, 0 to 2, picks field 110, 111 or 112 at offsets 814 to 816. The second
// argument is the value, 0 to 3.
TEST(SetupWriters, SataHddSpeedPicksTheFieldBySetting) {
    Rig r(0);
    EXPECT_EQ(r.lib.KivSetSataHddSpeed(3, 0), 6u);
    EXPECT_EQ(r.lib.KivSetSataHddSpeed(0, 4), 6u);
    EXPECT_EQ(r.fw->requests.size(), 0u);
    ASSERT_EQ(r.lib.KivSetSataHddSpeed(0, 1), 0u);
    ASSERT_EQ(r.lib.KivSetSataHddSpeed(1, 3), 0u);
    ASSERT_EQ(r.lib.KivSetSataHddSpeed(2, 2), 0u);
    EXPECT_EQ(r.fw->setup[814], 1);   // field 110
    EXPECT_EQ(r.fw->setup[815], 3);   // 111
    EXPECT_EQ(r.fw->setup[816], 2);   // 112
}

// Field 103 sits at 807. Bit 7 is read from the firmware and kept, and the setting fills the low
// bits: 0x82 with 3 gives 0x83, 0x02 with 5 gives 0x05, and 6 is out of range. So every write is
// preceded by a page read.
TEST(SetupWriters, MaxCommandLengthKeepsTheFirmwareBit) {
    Rig r(0);
    r.fw->setup[807] = 0x82;   // field 103
    ASSERT_EQ(r.lib.KivSetMaxCmdLen(3), 0u);
    EXPECT_EQ(r.fw->setup[807], 0x83);
    r.fw->setup[807] = 0x02;
    ASSERT_EQ(r.lib.KivSetMaxCmdLen(5), 0u);
    EXPECT_EQ(r.fw->setup[807], 0x05);
    EXPECT_EQ(r.lib.KivSetMaxCmdLen(6), 6u);
    // A failed read is returned and nothing is written.
    r.fw->pageFault = [](uint8_t) { return Letter('O'); };
    r.Clear();
    // The failed read is returned as 79, and nothing is written.
    EXPECT_EQ(r.lib.KivSetMaxCmdLen(1), 79u);
    EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_B).size(), 0u);
    // Layout 1 lacks the field.
    EXPECT_EQ(Rig(1).lib.KivSetMaxCmdLen(1), 72u);
}

// Ports 1 to 7167 and 8192 to 65535 are accepted. 0 and 7168 to 8191 are refused with 6 and not
// sent. Each writer stores the port as 16 bits at 214, 240 or 770.
TEST(SetupWriters, PortsSkipTheFirmwaresOwnRange) {
    const struct {
        uint32_t port;
        uint32_t rc;
    } cases[] = {{0, 6}, {1, 0}, {7167, 0}, {7168, 6}, {8000, 6}, {8191, 6}, {8192, 0}, {65535, 0}};
    using PortWriter = uint32_t (CKivlib::*)(uint16_t);
    const struct {
        PortWriter w;
        size_t offset;
    } writers[] = {{&CKivlib::KivSetHTTPPort, 214}, {&CKivlib::KivSetTelnetPort, 240}, {&CKivlib::KivSetSMTPPort, 770}};
    for (const auto& w : writers) {
        for (const auto& c : cases) {
            Rig r(0);
            EXPECT_EQ((r.lib.*w.w)(static_cast<uint16_t>(c.port)), c.rc) << c.port;
            if (c.rc == 0) EXPECT_EQ(rd16(r.fw->setup.data() + w.offset), c.port);
            else EXPECT_EQ(r.fw->requests.size(), 0u);
        }
    }
    Rig r(0);
    r.lib.Sys().hasEthernet = 0;
    // Without Ethernet a valid port is refused with 72, while 8000 still gives 6, so the range
    // check runs first.
    EXPECT_EQ(r.lib.KivSetHTTPPort(8192), 72u);
    EXPECT_EQ(r.lib.KivSetHTTPPort(8000), 6u);
}

// These settings are separate commands rather than setup writes, each carrying its value as one
// data byte. Beeper and host mode accept 1 but refuse 2, rebuild priority goes up to 3, and a
// refused value sends nothing.
TEST(SetupWriters, CommandsOfTheirOwn) {
    const struct {
        const char* name;
        std::function<uint32_t(CKivlib&)> call;
        uint8_t code;
        Bytes data;
        uint32_t rc;
    } cases[] = {
        {"mute", [](CKivlib& l) { return l.KivMuteBeeper(); }, CMD_MUTE_BEEPER, {}, 0},
        {"beeper 1", [](CKivlib& l) { return l.KivSetBeeper(1); }, CMD_SET_BEEPER, {1}, 0},
        {"beeper 2", [](CKivlib& l) { return l.KivSetBeeper(2); }, 0, {}, 6},
        {"host 1", [](CKivlib& l) { return l.KivSetHostMode(1); }, CMD_SET_HOSTMODE, {1}, 0},
        {"host 2", [](CKivlib& l) { return l.KivSetHostMode(2); }, 0, {}, 6},
        {"prio 3", [](CKivlib& l) { return l.KivSetRebuildPriority(3); }, CMD_SET_REBUILD_PRIO, {3}, 0},
        {"prio 4", [](CKivlib& l) { return l.KivSetRebuildPriority(4); }, 0, {}, 6},
        {"sata 0", [](CKivlib& l) { return l.KivSetMaxAtaMode(0); }, CMD_SET_MAX_ATA, {0}, 0},
        {"sata 9", [](CKivlib& l) { return l.KivSetMaxAtaMode(9); }, CMD_SET_MAX_ATA, {9}, 0},
    };
    for (const auto& c : cases) {
        Rig r(0);
        EXPECT_EQ(c.call(r.lib), c.rc) << c.name;
        if (c.rc != 0) {
            EXPECT_EQ(r.fw->requests.size(), 0u) << c.name;
            continue;
        }
        ASSERT_EQ(r.fw->requests.size(), 1u) << c.name;
        EXPECT_EQ(r.fw->requests[0].code, c.code);
        EXPECT_EQ(r.fw->requests[0].data, c.data) << c.name;
    }
    // ATA controllers count the modes the other way round.
    Rig ata(0);
    ata.lib.Sys().interfaceType = 1;
    // With interfaceType 1, modes 0 to 3 are accepted and sent as 3 - mode, so 0 goes as 3 and 3
    // as 0; 4 is refused.
    EXPECT_EQ(ata.lib.KivSetMaxAtaMode(0), 0u);
    EXPECT_EQ(ata.lib.KivSetMaxAtaMode(3), 0u);
    EXPECT_EQ(ata.lib.KivSetMaxAtaMode(4), 6u);
    auto sent = ata.fw->Sent(CMD_SET_MAX_ATA);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Bytes{3});
    EXPECT_EQ(sent[1], Bytes{0});
}

// ---- reset and clock ----------------------------------------------------------------------

TEST(SetupClock, ResetWithoutReplyIsSuccess) {
    // A receive timeout, an 'A' reply or a damaged reply all count as success; a send timeout
    // gives 19 and an 'O' reply 79. Every case sends one CMD_RESET with no data and a timeOut of
    // 0.
    const struct {
        test::FakeTransport::Step reply;
        uint32_t rc;
    } cases[] = {
        {{IF_ERR_RECV_TIMEOUT, {}}, 0},
        {{IF_ERR_SEND_TIMEOUT, {}}, 19},
        {{0, Letter('A')}, 0},
        {{0, Letter('O')}, 79},
        {{0, Bytes{0x5E, 0x01, 0x61, 0x05, 0x00, 1, 2}}, 0},   // a damaged reply: restarting
    };
    for (const auto& c : cases) {
        Rig r(0);
        r.fw->steps.push_back(c.reply);
        EXPECT_EQ(r.lib.KivResetController(), c.rc);
        ASSERT_EQ(r.fw->requests.size(), 1u);
        EXPECT_EQ(r.fw->requests[0].code, CMD_RESET);
        EXPECT_TRUE(r.fw->requests[0].data.empty());
        EXPECT_EQ(r.fw->requests[0].timeOut, 0u);
    }
}

// A host whose clock stands at one moment.
class FixedClock : public Platform {
public:
    std::tm when{};
    // The wall clock is fixed, so every call converts the same instant.
    int64_t WallClockSeconds() override { return 1401282429; }
    // The seconds argument is ignored and `when` is returned; utc is recorded so the test can tell
    // which conversion was requested.
    bool CalendarTime(int64_t, bool utc, std::tm* out) override {
        lastUtc = utc;
        *out = when;
        return true;
    }
    bool lastUtc = false;
};

// Time data is 8, the 8-byte kIdentSignature, then year - 100, month + 1, day, hour, minute and
// second: tm_year 114 becomes 14 and tm_mon 4 becomes 5. The UTC form appends 0x55 0xAA.
TEST(SetupClock, SetTimeSendsLocalOrUtc) {
    FixedClock host;
    host.when.tm_year = 114;   // 2014-05-28 13:07:09
    host.when.tm_mon = 4;
    host.when.tm_mday = 28;
    host.when.tm_hour = 13;
    host.when.tm_min = 7;
    host.when.tm_sec = 9;
    Rig r(0);
    // Clock calls go to host instead of the real platform.
    r.lib.SetHostPlatform(&host);
    ASSERT_EQ(r.lib.KivSetTime(0), 0u);
    EXPECT_FALSE(host.lastUtc);
    ASSERT_EQ(r.lib.KivSetTime(1), 0u);
    EXPECT_TRUE(host.lastUtc);
    auto sent = r.fw->Sent(CMD_SET_TIME);
    ASSERT_EQ(sent.size(), 2u);
    Bytes local{8};
    local.insert(local.end(), kIdentSignature, kIdentSignature + 8);
    for (uint8_t b : {14, 5, 28, 13, 7, 9}) local.push_back(b);
    EXPECT_EQ(sent[0], local);
    Bytes utc = local;
    utc.push_back(0x55);
    utc.push_back(0xAA);
    EXPECT_EQ(sent[1], utc);

    // No UTC clock: refused before any exchange.
    r.lib.Sys().utcClock = 0;
    r.Clear();
    EXPECT_EQ(r.lib.KivSetTime(1), 6u);
    EXPECT_EQ(r.fw->requests.size(), 0u);
    // A year the request cannot carry.
    host.when.tm_year = 99;
    // tm_year 99 minus 100 gives -1, which is refused with 6 before sending.
    EXPECT_EQ(r.lib.KivSetTime(0), 6u);
    EXPECT_EQ(r.fw->requests.size(), 0u);
}

TEST(SetupClock, ClockRegistersAreCopiedUpToTheirLength) {
    Rig r(0);
    // hours is byte 2 (0x72) and year is byte 6 (0x14); the trailing 0xEE bytes are never checked.
    const Bytes regs{0x09, 0x07, 0x72, 3, 0x28, 0x05, 0x14, 0, 0, 0, 0xEE, 0xEE};
    r.fw->answer = [&regs](const test::FakeTransport::Request& q) {
        // Data byte 9 of an extended request holds the extended code, so only the RTC query gets
        // regs.
        return q.code == CMD_EXTENDED && q.data[9] == EXT_GET_RTC ? ReplyFrame(regs) : Bytes();
    };
    _RTC_INFO rtc;
    ASSERT_EQ(r.lib.KivGetRTCInfo(reinterpret_cast<uint8_t*>(&rtc), sizeof rtc), 0u);
    EXPECT_EQ(rtc.hours, 0x72);
    EXPECT_EQ(rtc.year, 0x14);
    auto sent = r.fw->Sent(CMD_EXTENDED);
    ASSERT_EQ(sent.size(), 1u);
    Bytes want = Prefix(EXT_GET_RTC);
    // The RTC request is the prefix zero-padded to 525 bytes.
    want.resize(525, 0);
    EXPECT_EQ(sent[0], want);
    // A short reply fills what it has and zeros the rest.
    const Bytes shortRegs{0x01, 0x02};
    r.fw->answer = [&shortRegs](const test::FakeTransport::Request&) { return ReplyFrame(shortRegs); };
    // A 2-byte reply sets minutes (byte 1) to 2 and leaves hours zeroed.
    ASSERT_EQ(r.lib.KivGetRTCInfo(reinterpret_cast<uint8_t*>(&rtc), sizeof rtc), 0u);
    EXPECT_EQ(rtc.minutes, 0x02);
    EXPECT_EQ(rtc.hours, 0x00);
}

// ---- secrets in debug dumps -----------------------------------------------------------------

TEST(SetupSecrets, PasswordBytesOfWritesAndPagesAreFound) {
    uint8_t req[kSetupWriteRequestLen];
    const uint8_t pw[15] = {'s', 'e', 'c', 'r', 'e', 't'};
    // A long write of 15 bytes at 73 covers the controller password. Data starts at request byte
    // 17 after the 6-byte frame header, so the range is 23 to 38.
    ASSERT_TRUE(BuildSetupWriteLong(73, pw, 15, req));
    Bytes frame(sizeof req + 7);
    ASSERT_EQ(BuildRequestFrame(CMD_EXTENDED, req, sizeof req, frame.data(), static_cast<uint32_t>(frame.size())),
              frame.size());
    FrameRange r[2];
    ASSERT_EQ(SetupSecretsInRequest(frame.data(), static_cast<uint32_t>(frame.size()), r), 1u);
    EXPECT_EQ(r[0].from, 6u + 17u);
    EXPECT_EQ(r[0].to, 6u + 17u + 15u);

    // A short-form write across both password fields' neighbours.
    Bytes big(255, 0);
    // A short write of 255 bytes at 600 covers 600 to 854. The SMTP password at 606 to 625 lies 6
    // to 26 past the data start at 14, plus the 6-byte header.
    ASSERT_TRUE(BuildSetupWriteShort(600, big.data(), 255, req));
    ASSERT_EQ(BuildRequestFrame(CMD_EXTENDED, req, sizeof req, frame.data(), static_cast<uint32_t>(frame.size())),
              frame.size());
    ASSERT_EQ(SetupSecretsInRequest(frame.data(), static_cast<uint32_t>(frame.size()), r), 1u);
    EXPECT_EQ(r[0].from, 6u + 14u + 6u);   // SMTP password at 606
    EXPECT_EQ(r[0].to, 6u + 14u + 26u);

    // The reply to page 0 holds the controller password, page 1 the SMTP one.
    uint8_t page[kSetupPageRequestLen];
    Bytes pframe(sizeof page + 7), reply(517, 0);
    // Replies have a 5-byte header. Page 0 shows 73 to 88, page 1 shows 94 to 114 (setup 606
    // onward), and page 2 shows nothing.
    for (uint8_t p : {0, 1, 2}) {
        BuildSetupPageRequest(p, page);
        BuildRequestFrame(CMD_EXTENDED, page, sizeof page, pframe.data(), static_cast<uint32_t>(pframe.size()));
        const size_t n = SetupSecretsInReply(pframe.data(), static_cast<uint32_t>(pframe.size()), reply.data(),
                                             static_cast<uint32_t>(reply.size()), r);
        if (p == 2) {
            EXPECT_EQ(n, 0u);
            continue;
        }
        ASSERT_EQ(n, 1u);
        EXPECT_EQ(r[0].from, p == 0 ? 5u + 73u : 5u + 94u);
        EXPECT_EQ(r[0].to, p == 0 ? 5u + 88u : 5u + 114u);
    }
    // Other requests carry none.
    Bytes other{0x5E, 0x01, 0x61, 0x01, 0x00, 0x23, 0x24};
    EXPECT_EQ(SetupSecretsInRequest(other.data(), static_cast<uint32_t>(other.size()), r), 0u);
}

}  // namespace
}  // namespace zv
