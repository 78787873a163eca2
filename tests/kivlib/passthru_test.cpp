// Drive pass-through and SMART functions: request bytes, record adjustments,
// reply decoding and the bounds on what a SCSI command may send or receive.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "fake_transport.h"
#include "kivlib/passthru.h"

namespace zv {
namespace {

using test::Bytes;
using test::Letter;
using test::Lib;
using test::ReplyFrame;

// Tag bytes as they follow the function byte in each SMART request built below.
Bytes Tag() { return Bytes(kPassthroughTag, kPassthroughTag + kPassthroughTagLen); }

// The whole record is zeroed first, so registers and block bytes a test leaves unset are 0 in the
// expected request bytes.
_ATA_PASSTHROUGH_COMMAND Ata(uint8_t command, uint8_t features, uint8_t direction) {
    _ATA_PASSTHROUGH_COMMAND c;
    std::memset(&c, 0, sizeof c);
    c.command = command;
    c.features = features;
    c.direction = direction;
    return c;
}

// ATA request layout: sub-function at 0, tag at 1..4, slot at 5, seven registers at 6..12 ending
// with device and command, enclosure at 13, and the 512-byte block from 21, all zero here.
TEST(AtaPassthrough, IdentifyRequestAndReply) {
    Lib lib;
    Bytes reply(2 + 512, 0);
    reply[0] = 0x50;
    for (int i = 0; i < 512; ++i) reply[2 + i] = static_cast<uint8_t>(i * 7);
    lib.t->Push(ReplyFrame(reply));
    // Direction 1 is data in. It is why the sent count becomes 1 and lbaMid/lbaHigh become
    // 0x4F/0xC2: both were zero, as the adjustments table below shows.
    _ATA_PASSTHROUGH_COMMAND c = Ata(0xEC, 0, 1);
    c.device = 0xA0;
    ASSERT_EQ(lib.KivAtaPassthroughCmd(2, 9, &c), 0u);

    auto reqs = lib.Take();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].code, CMD_PASSTHRU);
    const Bytes& d = reqs[0].data;
    // The ATA request is padded to 639 bytes. Everything after the block (21..532) stays zero.
    ASSERT_EQ(d.size(), 639u);
    Bytes want(639, 0);
    want[0] = 19;
    std::memcpy(&want[1], kPassthroughTag, 4);
    want[5] = 9;                                      // slot
    const uint8_t regs[7] = {0, 1, 0, 0x4F, 0xC2, 0xA0, 0xEC};
    std::memcpy(&want[6], regs, 7);
    want[13] = 2;                                     // enclosure
    EXPECT_EQ(d, want);

    // Registers from reply bytes 0..5; the block from reply offset 2.
    EXPECT_EQ(c.status, 0x50);
    EXPECT_EQ(c.error, 0);
    // Reply byte 2 feeds both the sector count and data[0], because the block is copied from reply
    // offset 2 and so overlaps the register bytes 2..5.
    EXPECT_EQ(c.sectorCount, reply[2]);
    EXPECT_EQ(c.lbaHigh, reply[5]);
    EXPECT_EQ(0, std::memcmp(c.data, &reply[2], 512));
}

// Sub-function is 19 for direction 1, 20 for 2 and 21 for anything else (0 or 7). The count
// becomes 1 for data in and 0 otherwise. lbaMid/lbaHigh are replaced by 0x4F/0xC2 only when both
// are zero: mid 0 with high 1 is kept.
TEST(AtaPassthrough, RecordAdjustmentsTable) {
    struct Case {
        const char* what;
        uint8_t direction, sectorCount, lbaMid, lbaHigh;
        uint8_t sub, wantCount, wantMid, wantHigh;
    } cases[] = {
        {"no data, count reset", 0, 9, 0, 0, 21, 0, 0x4F, 0xC2},
        {"odd direction is no data", 7, 3, 0x11, 0x22, 21, 0, 0x11, 0x22},
        {"only mid zero: kept", 0, 0, 0, 1, 21, 0, 0, 1},
        {"data in", 1, 0, 0, 0, 19, 1, 0x4F, 0xC2},
        {"data out", 2, 5, 0x10, 0, 20, 0, 0x10, 0},
    };
    for (const Case& k : cases) {
        Lib lib;
        // Reply bytes 2 and 5 (0x77, 0x44) land in the count and lbaHigh. For data in, the bytes
        // from offset 2 also fill data[0..3].
        lib.t->Push(ReplyFrame(Bytes{0x50, 0, 0x77, 0x66, 0x55, 0x44}));
        _ATA_PASSTHROUGH_COMMAND c = Ata(0xB0, 0xD4, k.direction);
        c.sectorCount = k.sectorCount;
        c.lbaMid = k.lbaMid;
        c.lbaHigh = k.lbaHigh;
        // Pattern i+1, so data[0] is 1 and data[4] is 5 before the call; the checks below rely on
        // these two values.
        for (int i = 0; i < 512; ++i) c.data[i] = static_cast<uint8_t>(i + 1);
        uint8_t block[512];
        std::memcpy(block, c.data, sizeof block);
        ASSERT_EQ(lib.KivAtaPassthroughCmd(0, 3, &c), 0u) << k.what;
        const Bytes d = lib.Take().at(0).data;
        EXPECT_EQ(d[0], k.sub) << k.what;
        EXPECT_EQ(d[7], k.wantCount) << k.what;
        EXPECT_EQ(d[9], k.wantMid) << k.what;
        EXPECT_EQ(d[10], k.wantHigh) << k.what;
        // The block goes out whatever the direction.
        EXPECT_EQ(0, std::memcmp(&d[21], block, 512)) << k.what;
        // Byte 533 follows the block (21 + 512) and must stay zero.
        EXPECT_EQ(d[533], 0) << k.what;
        // Registers come back from the reply; the block only for data in.
        EXPECT_EQ(c.sectorCount, 0x77) << k.what;
        EXPECT_EQ(c.lbaHigh, 0x44) << k.what;
        // Data in takes reply byte 2 (0x77) into data[0]; other directions keep the outgoing value
        // 1.
        EXPECT_EQ(c.data[0], k.direction == 1 ? 0x77 : 1) << k.what;
        // The reply carries only four bytes past offset 2, so data[4] keeps its value 5 in every
        // case.
        EXPECT_EQ(c.data[4], 5) << k.what;   // beyond the reply: unchanged
    }
}

// Letter('F') makes the exchange fail with 70. The adjustments are written into the caller's
// record before sending, so they remain, while reply fields such as status are untouched.
TEST(AtaPassthrough, FailureKeepsTheAdjustedRecord) {
    Lib lib;
    lib.t->Push(Letter('F'));
    _ATA_PASSTHROUGH_COMMAND c = Ata(0xB0, 0xD0, 1);
    c.status = 0x99;
    EXPECT_EQ(lib.KivAtaPassthroughCmd(0, 0, &c), 70u);
    EXPECT_EQ(c.lbaMid, 0x4F);
    EXPECT_EQ(c.lbaHigh, 0xC2);
    EXPECT_EQ(c.sectorCount, 1);
    EXPECT_EQ(c.status, 0x99);   // nothing copied
}

// A 3-byte reply fills only status, error and count, plus data[0] from offset 2. Fields beyond
// what arrived keep their previous values.
TEST(AtaPassthrough, ShortReplyCopiesOnlyWhatArrived) {
    Lib lib;
    lib.t->Push(ReplyFrame(Bytes{0x51, 0x04, 0xAA}));
    _ATA_PASSTHROUGH_COMMAND c = Ata(0xEC, 0, 1);
    std::memset(c.data, 0xEE, sizeof c.data);
    c.lbaLow = 0x31;
    ASSERT_EQ(lib.KivAtaPassthroughCmd(0, 0, &c), 0u);
    EXPECT_EQ(c.status, 0x51);
    EXPECT_EQ(c.error, 0x04);
    EXPECT_EQ(c.sectorCount, 0xAA);
    EXPECT_EQ(c.lbaLow, 0x31);   // not in the reply: unchanged
    EXPECT_EQ(c.data[0], 0xAA);
    EXPECT_EQ(c.data[1], 0xEE);
}

// A SCSI record whose caller owns `dataRoom` data bytes: the call is told
// that size; the bytes after it are a zeroed margin that must stay zero.
struct ScsiRecord {
    // Value-initialized, so every byte starts zero; any nonzero byte past size afterwards means
    // the call wrote beyond what it was told.
    std::unique_ptr<_SCSI_PASSTHROUGH_COMMAND> owned;
    // Raw view of the same record. The data area starts at offset 24, after the header, and tests
    // fill and read it through this pointer.
    uint8_t* bytes;
    // Passed as the record size: 24 header bytes plus dataRoom.
    uint32_t size;
    explicit ScsiRecord(uint32_t dataRoom)
        : owned(new _SCSI_PASSTHROUGH_COMMAND()), bytes(reinterpret_cast<uint8_t*>(owned.get())), size(24 + dataRoom) {}
    _SCSI_PASSTHROUGH_COMMAND* rec() { return owned.get(); }
};

// Data-out request layout: sub-function 22 at 0, tag, slot 4 at 5, CDB length at 6, 0x01 at 7 for
// data to the drive, 2 at 10 for a data phase, enclosure 1 at 13, CDB at 29, data at 61. 578 data
// bytes fill the frame exactly to 639.
TEST(ScsiPassthrough, RequestBytes) {
    Lib lib;
    lib.t->Push(ReplyFrame(Bytes(10, 0)));
    ScsiRecord r(600);
    _SCSI_PASSTHROUGH_COMMAND* c = r.rec();
    const uint8_t cdb[10] = {0x3B, 0x02, 0, 0, 0, 0, 0, 0x02, 0x42, 0};
    std::memcpy(c->cdb, cdb, sizeof cdb);
    c->cdbLength = 10;
    c->direction = 2;
    c->dataLength = 578;
    for (int i = 0; i < 578; ++i) r.bytes[24 + i] = static_cast<uint8_t>(i + 1);
    ASSERT_EQ(lib.KivScsiPassthroughCmd(1, 4, c, r.size), 0u);
    const Bytes d = lib.Take().at(0).data;
    ASSERT_EQ(d.size(), 639u);
    Bytes want(639, 0);
    want[0] = 22;
    std::memcpy(&want[1], kPassthroughTag, 4);
    want[5] = 4;
    want[6] = 10;
    want[7] = 0x01;
    want[10] = 2;
    want[13] = 1;
    std::memcpy(&want[29], cdb, 10);
    std::memcpy(&want[61], &r.bytes[24], 578);
    EXPECT_EQ(d, want);

    // No data: neither flag; data from the drive: only the data byte.
    for (uint8_t dir : {0, 1, 3}) {
        // Directions 1 and 3 both count as data from the drive: byte 10 is 2 and byte 7 stays 0.
        // Direction 0 sets neither. Byte 61 stays 0 because no data is copied when none goes out.
        lib.t->Push(ReplyFrame(Bytes(10, 0)));
        c->direction = dir;
        ASSERT_EQ(lib.KivScsiPassthroughCmd(1, 4, c, r.size), 0u);
        const Bytes e = lib.Take().at(0).data;
        EXPECT_EQ(e[7], 0) << int(dir);
        EXPECT_EQ(e[10], dir == 0 ? 0 : 2) << int(dir);
        EXPECT_EQ(e[61], 0) << int(dir);
    }
}

// Each case returns 6 with no request sent: a CDB over 16 bytes, over 578 bytes to send, a size
// below 24 + dataLength, or a size below the 24-byte header.
TEST(ScsiPassthrough, RefusedBeforeSendingTable) {
    struct Case {
        const char* what;
        uint32_t room;      // data bytes the caller owns
        uint8_t cdbLength;
        uint8_t direction;
        uint32_t dataLength;
        uint32_t recordSize;   // 0: 24 + room
    } cases[] = {
        {"cdb of 17 bytes", 100, 17, 0, 0, 0},
        {"579 bytes to send", 1000, 6, 2, 579, 0},
        {"record shorter than its data", 10, 6, 2, 11, 0},
        {"record shorter than its head", 0, 6, 0, 0, 23},
    };
    for (const Case& k : cases) {
        Lib lib;
        ScsiRecord r(k.room);
        r.rec()->cdbLength = k.cdbLength;
        r.rec()->direction = k.direction;
        r.rec()->dataLength = k.dataLength;
        // recordSize 0 means 24 + room. The 23-byte case needs an explicit size, since room 0
        // alone would give 24.
        const uint32_t size = k.recordSize ? k.recordSize : 24 + k.room;
        EXPECT_EQ(lib.KivScsiPassthroughCmd(0, 0, r.rec(), size), 6u) << k.what;
        EXPECT_TRUE(lib.Take().empty()) << k.what;
    }
    Lib lib;
    // A null record is refused the same way, using the call's default size argument.
    EXPECT_EQ(lib.KivScsiPassthroughCmd(0, 0, nullptr), 6u);
    // The limits themselves are sent.
    ScsiRecord r(578);
    // The exact bounds are accepted and produce one request: a 16-byte CDB and 578 bytes out in a
    // 602-byte record.
    r.rec()->cdbLength = 16;
    r.rec()->direction = 2;
    r.rec()->dataLength = 578;
    lib.t->Push(ReplyFrame(Bytes(10, 0)));
    EXPECT_EQ(lib.KivScsiPassthroughCmd(0, 0, r.rec(), r.size), 0u);
    EXPECT_EQ(lib.Take().size(), 1u);
}

TEST(ScsiPassthrough, ReplyStatusAndData) {
    // Good status (0 or 0xE1): the data after offset 10.
    for (uint8_t status : {0x00, 0xE1}) {
        // Status 0 and 0xE1 both succeed. The 32-bit length at reply offset 6 (36) becomes
        // dataLength, and that many bytes from offset 10 land at record offset 24.
        Lib lib;
        Bytes reply(10 + 36, 0);
        reply[0] = status;
        wr32(&reply[6], 36);
        for (int i = 0; i < 36; ++i) reply[10 + i] = static_cast<uint8_t>('A' + i % 26);
        lib.t->Push(ReplyFrame(reply));
        ScsiRecord r(64);
        r.rec()->cdb[0] = 0x12;
        r.rec()->cdbLength = 6;
        r.rec()->direction = 1;
        EXPECT_EQ(lib.KivScsiPassthroughCmd(0, 0, r.rec(), r.size), 0u) << int(status);
        EXPECT_EQ(0, std::memcmp(&r.bytes[24], &reply[10], 36));
        EXPECT_EQ(r.rec()->dataLength.get(), 36u);
        EXPECT_EQ(r.rec()->cdb[0], 0x12);   // untouched on success
    }
    // Bad status: the first six reply bytes in the CDB, the rest zero.
    Lib lib;
    // Status 0x02 fails with 1. The first six reply bytes replace the CDB, and its other ten
    // bytes, filled with 0xFF before, are zeroed.
    lib.t->Push(ReplyFrame(Bytes{0x02, 0x05, 0x20, 0x00, 0x07, 0x08, 0x09, 0x0A}));
    ScsiRecord r(16);
    std::memset(r.rec()->cdb, 0xFF, 16);
    r.rec()->cdbLength = 6;
    EXPECT_EQ(lib.KivScsiPassthroughCmd(0, 0, r.rec(), r.size), 1u);
    const uint8_t want[16] = {0x02, 0x05, 0x20, 0x00, 0x07, 0x08};
    EXPECT_EQ(0, std::memcmp(r.rec()->cdb, want, 16));
}

// dataLength ends as the smallest of three values: the claimed length, the bytes carried after the
// 10-byte head, and the room past the 24-byte header. For example, claimed 300, carried 300, room
// 100 gives 100.
TEST(ScsiPassthrough, ReceivedLengthIsBounded) {
    struct Case {
        const char* what;
        uint32_t claimed, carried, room, want;
    } cases[] = {
        {"claims more than the reply carries", 4000, 20, 4086, 20},
        {"more than the record holds", 300, 300, 100, 100},
        {"record without a data area", 300, 300, 0, 0},
        {"as claimed", 12, 40, 4086, 12},
    };
    for (const Case& k : cases) {
        // The 0x5A fill marks received bytes, so a zero just past the room shows nothing was
        // written there.
        Bytes reply(10 + k.carried, 0x5A);
        reply[0] = 0;
        wr32(&reply[6], k.claimed);
        ScsiRecord r(k.room);
        EXPECT_EQ(DecodeScsiPassthroughReply(reply.data(), static_cast<uint32_t>(reply.size()), r.rec(), 24 + k.room),
                  0u)
            << k.what;
        EXPECT_EQ(r.rec()->dataLength.get(), k.want) << k.what;
        // Nothing is written past what the caller owns.
        if (24 + k.room < sizeof(_SCSI_PASSTHROUGH_COMMAND)) {
            // Checked only where that margin byte lies inside the allocated record.
            EXPECT_EQ(r.bytes[24 + k.room], 0) << k.what;
        }
        if (k.want) {
            // The last byte the caller should get carries the 0x5A fill, so exactly want bytes
            // were copied.
            EXPECT_EQ(r.bytes[24 + k.want - 1], 0x5A) << k.what;
        }
    }
    // A reply too short for its length field receives nothing.
    ScsiRecord r(16);
    // Seven bytes cannot hold the 10-byte head with its length field, so dataLength stays 0 though
    // the call still returns 0.
    const uint8_t shortReply[7] = {0, 0, 0, 0, 0, 0, 9};
    EXPECT_EQ(DecodeScsiPassthroughReply(shortReply, sizeof shortReply, r.rec(), r.size), 0u);
    EXPECT_EQ(r.rec()->dataLength.get(), 0u);
}

// Each request holds the function byte, the tag, the second argument (7) and the parameter. The
// parameter is sent for functions 4, 16 and 0x104 and replaced by 0 for the others here. 0x104
// goes out as its low byte.
TEST(ExeSmart, RequestBytesTable) {
    struct Case {
        int function;
        uint8_t parameter, sentParameter;
    } cases[] = {{0, 9, 0}, {1, 9, 0}, {4, 2, 2}, {8, 5, 0}, {16, 20, 20}, {17, 3, 0}, {18, 1, 0}, {0x104, 1, 1}};
    for (const Case& k : cases) {
        Lib lib;
        lib.t->Push(ReplyFrame(Bytes(20, 0)));
        lib.KivExeSMART(k.function, 7, k.parameter, nullptr);
        auto reqs = lib.Take();
        ASSERT_EQ(reqs.size(), 1u);
        Bytes want = {static_cast<uint8_t>(k.function)};
        Bytes tag = Tag();
        want.insert(want.end(), tag.begin(), tag.end());
        want.push_back(7);
        want.push_back(k.sentParameter);
        EXPECT_EQ(reqs[0].code, CMD_PASSTHRU);
        EXPECT_EQ(reqs[0].data, want) << k.function;
    }
}

TEST(ExeSmart, RepliesByFunction) {
    Bytes page(2 + 512);
    // Values i+3 make each offset distinguishable when the copied range is compared.
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i + 3);
    {
        Lib lib;
        lib.t->Push(ReplyFrame(page));
        uint8_t out[512] = {0};
        // Function 0 copies the 512 bytes after the reply's two leading bytes.
        EXPECT_EQ(lib.KivExeSMART(0, 0, 0, out), 0u);
        EXPECT_EQ(0, std::memcmp(out, &page[2], 512));
    }
    {
        // Functions 4 and 8 fail on either status byte.
        for (Bytes status : {Bytes{0, 0}, Bytes{1, 0}, Bytes{0, 1}}) {
            // Each status is pushed twice, one reply per call. A two-byte reply fails both
            // functions with 1 when either byte is nonzero.
            Lib lib;
            lib.t->Push(ReplyFrame(status));
            lib.t->Push(ReplyFrame(status));
            const uint32_t want = status[0] || status[1] ? 1u : 0u;
            EXPECT_EQ(lib.KivExeSMART(4, 0, 1, nullptr), want);
            EXPECT_EQ(lib.KivExeSMART(8, 0, 0, nullptr), want);
        }
    }
    {
        Lib lib;
        Bytes rec = {0, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 99};
        lib.t->Push(ReplyFrame(rec));
        uint8_t out[20];
        std::memset(out, 0xCC, sizeof out);
        // Function 18 copies the first 18 reply bytes as they are, leaving out[18] untouched
        // though the reply has 19.
        EXPECT_EQ(lib.KivExeSMART(18, 0, 0, out), 0u);
        EXPECT_EQ(0, std::memcmp(out, rec.data(), 18));
        EXPECT_EQ(out[18], 0xCC);
        lib.t->Push(ReplyFrame(Bytes{7, 8, 9}));
        // Function 16 copies only two bytes, so out[2] keeps what function 18 left there.
        EXPECT_EQ(lib.KivExeSMART(16, 0, 10, out), 0u);
        EXPECT_EQ(out[0], 7);
        EXPECT_EQ(out[1], 8);
        EXPECT_EQ(out[2], rec[2]);   // two bytes only
    }
    {
        // A failed exchange writes nothing.
        Lib lib;
        // A failed exchange returns 70 and leaves the output buffer as it was.
        lib.t->Push(Letter('F'));
        uint8_t out[512];
        std::memset(out, 0xAB, sizeof out);
        EXPECT_EQ(lib.KivExeSMART(0, 0, 0, out), 70u);
        EXPECT_EQ(out[0], 0xAB);
        EXPECT_EQ(out[511], 0xAB);
    }
}

// ---- SMART table decoding --------------------------------------------------

struct Pages {
    _SMART_ATTR_DATA data;
    _SMART_ATTR_THRE_DATA thr;
    // Both pages start zeroed, so every position not set below has id 0.
    Pages() {
        std::memset(&data, 0, sizeof data);
        std::memset(&thr, 0, sizeof thr);
    }
    void Attr(unsigned pos, uint8_t id, uint8_t value, uint8_t worst, uint64_t raw = 0) {
        data.attr[pos].id = id;
        data.attr[pos].value = value;
        data.attr[pos].worst = worst;
        // raw is stored as six bytes, lowest first, so a 48-bit value comes back whole in
        // SmartRow::raw.
        for (int b = 0; b < 6; ++b) data.attr[pos].raw[b] = static_cast<uint8_t>(raw >> (8 * b));
    }
    void Thr(unsigned pos, uint8_t id, uint8_t t) {
        thr.entry[pos].id = id;
        thr.entry[pos].threshold = t;
    }
};

// Value below the threshold gives Failure; otherwise worst below gives Warning; otherwise OK,
// including equality. The threshold is matched by id at any position; with no match, entry 29 is
// used. The unnamed id 184 and the zeroed id-0 positions give no row, leaving six.
TEST(SmartDecode, StatesAndThresholdMatching) {
    Pages p;
    p.Attr(0, 1, 50, 60);      // value equals threshold: OK
    p.Thr(0, 1, 50);
    p.Attr(1, 5, 60, 40);      // worst below: Warning
    p.Thr(1, 5, 50);
    p.Attr(2, 9, 49, 60);      // value below: Failure
    p.Thr(2, 9, 50);
    p.Attr(3, 194, 30, 30);    // its threshold sits at another position
    p.Thr(3, 12, 1);
    p.Thr(7, 194, 31);
    p.Attr(4, 197, 10, 10);    // no threshold with its id: the last entry
    p.Thr(29, 42, 11);
    p.Attr(5, 184, 1, 1);      // no name: not shown
    p.Attr(6, 242, 100, 100, 0xFFFFFFFFFFFFull);
    p.Thr(6, 242, 0);
    std::vector<SmartRow> rows = DecodeSmartTable(p.data, p.thr, false);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_STREQ(rows[0].state, "OK");
    EXPECT_STREQ(rows[1].state, "Warning");
    EXPECT_STREQ(rows[2].state, "Failure");
    EXPECT_EQ(rows[3].threshold, 31);
    EXPECT_STREQ(rows[3].state, "Failure");
    EXPECT_EQ(rows[4].threshold, 11);
    EXPECT_STREQ(rows[4].state, "Failure");
    EXPECT_EQ(rows[5].id, 242);
    EXPECT_EQ(rows[5].raw, 0xFFFFFFFFFFFFull);
}

// The disk table names ids 3, 231 and 253; the solid-state table names only one of them, shown as
// "SSD Life Left".
TEST(SmartDecode, NameTableFollowsTheDriveKind) {
    Pages p;
    p.Attr(0, 3, 100, 100);
    p.Attr(1, 231, 100, 100);
    p.Attr(2, 253, 100, 100);
    std::vector<SmartRow> disk = DecodeSmartTable(p.data, p.thr, false);
    ASSERT_EQ(disk.size(), 3u);
    EXPECT_STREQ(disk[1].name, "231 Temperature");
    std::vector<SmartRow> ssd = DecodeSmartTable(p.data, p.thr, true);
    ASSERT_EQ(ssd.size(), 1u);
    EXPECT_STREQ(ssd[0].name, "SSD Life Left");

    uint8_t identify[512] = {0};
    EXPECT_EQ(SolidStateFlag(identify), 0);
    // SolidStateFlag gives 1 only when identify word 217 (bytes 434..435, low byte first) equals
    // 1. Zero and 0x0101 both give 0.
    identify[434] = 1;
    EXPECT_EQ(SolidStateFlag(identify), 1);
    identify[435] = 1;   // word 217 = 0x0101: a rotation rate
    EXPECT_EQ(SolidStateFlag(identify), 0);

    // 0xF3 reads as a self-test in progress; 0x70 does not.
    p.data.selfTestStatus = 0xF3;
    EXPECT_TRUE(SmartSelfTestRunning(p.data));
    p.data.selfTestStatus = 0x70;
    EXPECT_FALSE(SmartSelfTestRunning(p.data));
}

}  // namespace
}  // namespace zv
