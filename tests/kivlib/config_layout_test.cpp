// Request layouts of the RAID configuration operations and the refusals
// made before any exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fake_transport.h"

namespace zv {
namespace test {
namespace {

// Builds a 16-byte name field: copies characters of s until its terminator or the 16th byte, then
// leaves the rest as fill. For example, Name16("Data", ' ') gives D, a, t, a followed by 12
// spaces.
Bytes Name16(const char* s, uint8_t fill) {
    Bytes b(16, fill);
    for (size_t i = 0; s[i] && i < 16; ++i) b[i] = static_cast<uint8_t>(s[i]);
    return b;
}

// Joins the parts in the order given, so each expected request can be written as a row of fields.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Returns the bytes from index from to the end; from must not exceed b.size().
Bytes Tail(const Bytes& b, size_t from) { return Bytes(b.begin() + static_cast<long>(from), b.end()); }

// Builds a complete volume request with capacity gb. The memset zeroes every byte first, so fields
// and padding that are not set here compare as zero in the byte-level checks. The name "MyVol" is
// already space-padded to 16 characters.
_VOLUMESET_CAP VolCap(double gb) {
    _VOLUMESET_CAP c;
    std::memset(&c, 0, sizeof c);
    c.tag = _VOLUMESET_CAP::kTag;
    c.raidSet = 3;
    std::memcpy(c.name, "MyVol           ", 16);
    c.capacity = gb;
    c.level = 3;
    c.stripe = 4;
    c.channel = 0;
    c.id = 1;
    c.lun = 2;
    c.taggedQueuing = 1;
    c.cacheMode = 1;
    c.transferMode = 4;
    c.foregroundInit = 1;
    c.encryption = 2;
    return c;
}

// ---- RAID sets ----------------------------------------------------------------

TEST(RaidSetLayout, BitmapCreateCarriesSpacePaddedName) {
    Lib lib(2);
    // Bitmap 0x15 selects drives 0, 2 and 4. It travels as four bytes, low byte first, followed by
    // the 16-byte space-padded name.
    ASSERT_EQ(lib.KivCreateRaidSet(0x15u, "Data"), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, CMD_CREATE_RAID);
    EXPECT_EQ(r[0].data, Cat({{0x15, 0, 0, 0}, Name16("Data", ' ')}));
}

// In the SATA create form, a missing name and a 17-character name both give the same field: a zero
// first byte followed by 15 spaces. Exactly 16 characters fit without padding.
TEST(RaidSetLayout, NameOfSixteenFitsAndLongerOrMissingIsEmpty) {
    Lib lib(2);
    // The expected empty field is built as all spaces with only byte 0 cleared.
    Bytes empty = Name16("", ' ');
    empty[0] = 0;
    struct Case {
        const char* name;
        Bytes field;
    } cases[] = {
        {nullptr, empty},
        {"ABCDEFGHIJKLMNOPQ", empty},
        {"ABCDEFGHIJKLMNOP", Name16("ABCDEFGHIJKLMNOP", ' ')},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(lib.KivCreateRaidSet(1u, c.name), 0u);
        auto r = lib.Take();
        ASSERT_EQ(r.size(), 1u);
        // Skips the four bitmap bytes, so only the name field is compared.
        EXPECT_EQ(Tail(r[0].data, 4), c.field) << (c.name ? c.name : "(none)");
    }
}

TEST(RaidSetLayout, ListOnSataBecomesSlotBitmapWithoutMode) {
    Lib lib(2);
    // Pairs are enclosure then slot. The SATA form keeps only the slot number as a bit, so {1,0}
    // sets bit 0, the repeated {0,2} sets bit 2 once, and {0,31} sets the top bit.
    _DEVICE_LIST l = List({{1, 0}, {0, 2}, {0, 31}, {0, 2}});
    ASSERT_EQ(lib.KivCreateRaidSet(&l, "R", 0), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 1u);
    // 20 bytes is 4 bitmap bytes plus 16 name bytes; the mode argument is not sent.
    ASSERT_EQ(r[0].data.size(), 20u);
    EXPECT_EQ(rd32(r[0].data.data()), 0x80000005u);   // enclosure ignored, duplicate once
}

TEST(RaidSetLayout, SasCreateSendsCountNameModeAndPairs) {
    Lib lib(3);
    _DEVICE_LIST l = List({{0, 0}, {0, 1}, {1, 3}, {1, 7}});
    ASSERT_EQ(lib.KivCreateRaidSet(&l, "Data            ", 1), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 1u);
    // The SAS layout is a drive count of 4 as four bytes, the name, the mode byte, then one
    // enclosure/slot pair per drive: 4 + 16 + 1 + 4×2 = 29 bytes.
    EXPECT_EQ(r[0].data, Cat({{4, 0, 0, 0}, Name16("Data", ' '), {1}, {0, 0, 0, 1, 1, 3, 1, 7}}));
    ASSERT_EQ(r[0].data.size(), 29u);

    // A name that does not fit is sent as zeros.
    ASSERT_EQ(lib.KivCreateRaidSet(&l, "ABCDEFGHIJKLMNOPQ", 0), 0u);
    // Bytes 4 to 19 hold the name. On SAS an overlong name becomes 16 zero bytes, unlike the SATA
    // field, which keeps the spaces after a zero first byte.
    EXPECT_EQ(Bytes(lib.t->requests[0].data.begin() + 4, lib.t->requests[0].data.begin() + 20), Bytes(16, 0));
}

// Each of these operations takes one index and sends exactly that byte as its whole payload.
TEST(RaidSetLayout, IndexOperationsSendOneByte) {
    Lib lib(2);
    struct Case {
        uint32_t (CKivlib::*op)(uint8_t);
        uint8_t code;
    } cases[] = {
        {&CKivlib::KivDelRaidSet, CMD_DEL_RAID},         {&CKivlib::KivActiveRaidSet, CMD_ACTIVATE_RAID},
        {&CKivlib::KivOfflineRaidSet, CMD_OFFLINE_RAID}, {&CKivlib::KivDelVolSet, CMD_DEL_VOL},
        {&CKivlib::KivStartCheckVolume, CMD_START_CHECK}, {&CKivlib::KivLockEncryptedVolSet, CMD_LOCK_VOL},
        {&CKivlib::KivDelPassthroughDisk, CMD_DEL_PT},
    };
    for (const Case& c : cases) {
        // Calls the member through the pointer so one loop covers every operation in the table.
        ASSERT_EQ((lib.*c.op)(7), 0u);
        auto r = lib.Take();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].code, c.code);
        EXPECT_EQ(r[0].data, Bytes{7});
    }
    // Stopping a check takes no index and sends an empty payload.
    ASSERT_EQ(lib.KivStopCheckVolume(), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, CMD_STOP_CHECK);
    EXPECT_TRUE(r[0].data.empty());
}

// The SATA expand payload is 57 bytes: the RAID set index, a four-byte drive bitmap, then one
// 3-byte slot per volume, each holding a 1 marker and the two values given to Add.
TEST(RaidSetLayout, ExpandBitmapPlacesTriplesByVolumeIndex) {
    Lib lib(2);
    _VOL_MOD_LIST ch;
    std::memset(&ch, 0, sizeof ch);
    ch.Add(1, 3, 4);
    ch.Add(0, 4, 5);
    ch.Add(1, 2, 6);   // a later entry for the same volume wins
    ASSERT_EQ(lib.KivExpandRaidSet(2, 0x30u, &ch), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 1u);
    // Volume v occupies bytes 5+3v to 7+3v. Volume 0 is at 5..7 and volume 1 at 8..10, so
    // insertion order does not decide position.
    Bytes want(57, 0);
    want[0] = 2;
    want[1] = 0x30;
    // Volume 0's entry is Add(0,4,5), giving marker 1, then 4 and 5.
    want[5] = 1, want[6] = 4, want[7] = 5;
    want[8] = 1, want[9] = 2, want[10] = 6;
    EXPECT_EQ(r[0].data, want);

    // Volume 16 is the last that fits; 17 is refused without I/O.
    ch.count = 0;
    // Volume 16 lands at 5+3×16 = 53..55. Byte 56 is the last byte of the payload and stays zero.
    ch.Add(16, 1, 1);
    ASSERT_EQ(lib.KivExpandRaidSet(2, 1u, &ch), 0u);
    EXPECT_EQ(Tail(lib.Take()[0].data, 53), (Bytes{1, 1, 1, 0}));
    ch.Add(17, 1, 1);
    // Volume 17 would need bytes 56..58, past the 57-byte payload, so the call returns 6 and
    // records no request.
    EXPECT_EQ(lib.KivExpandRaidSet(2, 1u, &ch), 6u);
    EXPECT_TRUE(lib.Take().empty());
}

// The SAS expand payload is 1023 bytes: set index, a drive count as four bytes, enclosure/slot
// pairs from byte 5, and change triples from byte 69.
TEST(RaidSetLayout, ExpandSasSendsPairsAndTriplesAt69) {
    Lib lib(3);
    _DEVICE_LIST l = List({{1, 4}, {1, 5}});
    _VOL_MOD_LIST ch;
    std::memset(&ch, 0, sizeof ch);
    ch.Add(1, 3, 4);
    ch.Add(0, 1, 2);
    ASSERT_EQ(lib.KivExpandRaidSet(9, &l, &ch), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 1u);
    // The pair area is 5 + 32×2 = 69 bytes long, which fits 32 drives. This is why 33 drives are
    // refused among the cases below.
    Bytes want(1023, 0);
    want[0] = 9;
    want[1] = 2;
    want[5] = 1, want[6] = 4, want[7] = 1, want[8] = 5;
    // Triples are again placed by volume index: volume 0 (Add(0,1,2)) at 69..71, then volume 1 at
    // 72..74.
    want[69] = 1, want[70] = 1, want[71] = 2;
    want[72] = 1, want[73] = 3, want[74] = 4;
    EXPECT_EQ(r[0].data, want);
    // Without changes no triple is set.
    ASSERT_EQ(lib.KivExpandRaidSet(9, &l, nullptr), 0u);
    // A null change list leaves every byte from 69 to the end zero.
    EXPECT_EQ(Tail(lib.Take()[0].data, 69), Bytes(1023 - 69, 0));
}

// ---- refusals before any exchange -----------------------------------------------

TEST(ConfigRefusals, ArgumentsAreCheckedBeforeAnyExchange) {
    _DEVICE_LIST empty = List({});
    _DEVICE_LIST slot32 = List({{0, 1}, {0, 32}});
    _DEVICE_LIST overfull = List({});
    // A count one past the list's capacity is refused before any entry is read.
    overfull.count = _DEVICE_LIST::kCapacity + 1;
    _DEVICE_LIST many = List({});
    // 256 entries cycling through slots 0 to 7, so duplicates are present as well as a large
    // count.
    for (int i = 0; i < 256; ++i) many.Add(0, static_cast<uint8_t>(i % 8));
    _DEVICE_LIST thirtyThree = List({});
    // 33 distinct slots, 0 to 32, one more than the SAS expand pair area holds.
    for (int i = 0; i < 33; ++i) thirtyThree.Add(0, static_cast<uint8_t>(i));
    _VOLUMESET_CAP badTag = VolCap(1);
    badTag.tag = 38;
    _VOLUMESET_CAP nan = VolCap(std::nan(""));
    _VOLUMESET_CAP inf = VolCap(std::numeric_limits<double>::infinity());
    _VOLUMESET_CAP neg = VolCap(-1);
    _VOLUMESET_CAP huge = VolCap(1e300);
    _NEW_VOLUMESET_CAP badMod;
    std::memset(&badMod, 0, sizeof badMod);
    badMod.tag = 39;
    _NEW_VOLUMESET_CAP infMod;
    // Filling with 0xFF marks every modify field as keep-current, so only the infinite capacity
    // can cause the refusal.
    std::memset(&infMod, 0xFF, sizeof infMod);
    infMod.tag = 37;
    infMod.capacity = std::numeric_limits<double>::infinity();
    _PASS_DISK_CAP badPass;
    std::memset(&badPass, 0, sizeof badPass);
    badPass.tag = 12;
    // Nine indices, one more than the eight index bytes in the composite request layout checked
    // further down.
    const uint8_t sets[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

    struct Case {
        const char* what;
        uint8_t type;
        std::function<uint32_t(Lib&)> call;
    } cases[] = {
        {"create absent list", 3, [&](Lib& l) { return l.KivCreateRaidSet(nullptr, "x", 0); }},
        {"create empty list", 3, [&](Lib& l) { return l.KivCreateRaidSet(&empty, "x", 0); }},
        {"create empty list sata", 2, [&](Lib& l) { return l.KivCreateRaidSet(&empty, "x", 0); }},
        {"create slot 32 sata", 2, [&](Lib& l) { return l.KivCreateRaidSet(&slot32, "x", 0); }},
        {"create count above capacity", 3, [&](Lib& l) { return l.KivCreateRaidSet(&overfull, "x", 0); }},
        {"create 256 drives sas", 3, [&](Lib& l) { return l.KivCreateRaidSet(&many, "x", 0); }},
        {"expand 33 drives sas", 3, [&](Lib& l) { return l.KivExpandRaidSet(0, &thirtyThree, nullptr); }},
        {"expand slot 32 sata", 2, [&](Lib& l) { return l.KivExpandRaidSet(0, &slot32, nullptr); }},
        {"expand empty", 3, [&](Lib& l) { return l.KivExpandRaidSet(0, &empty, nullptr); }},
        {"hot spare slot 32", 2, [&](Lib& l) { return l.KivCreateHotSpare(&slot32, 0, 0); }},
        {"hot spare empty sas", 3, [&](Lib& l) { return l.KivCreateHotSpare(&empty, 0, 0); }},
        {"delete spare slot 32", 1, [&](Lib& l) { return l.KivDeleteHotSpare(&slot32); }},
        {"delete spare absent", 3, [&](Lib& l) { return l.KivDeleteHotSpare(nullptr); }},
        {"volume tag", 2, [&](Lib& l) { return l.KivCreateVolSet(&badTag, 0); }},
        {"volume absent", 2, [&](Lib& l) { return l.KivCreateVolSet(nullptr, 0); }},
        {"volume NaN", 2, [&](Lib& l) { return l.KivCreateVolSet(&nan, 0); }},
        {"volume infinite", 2, [&](Lib& l) { return l.KivCreateVolSet(&inf, 0); }},
        {"volume negative", 2, [&](Lib& l) { return l.KivCreateVolSet(&neg, 0); }},
        {"volume absurd", 2, [&](Lib& l) { return l.KivCreateVolSet(&huge, 0); }},
        {"composite nine sets", 2, [&](Lib& l) { return l.KivCreateVolSetR5060(9, sets, &nan, 0); }},
        {"composite no sets", 2, [&](Lib& l) { return l.KivCreateVolSetR5060(0, sets, &neg, 0); }},
        {"composite tag", 2, [&](Lib& l) { return l.KivCreateVolSetR5060(2, sets, &badTag, 0); }},
        {"composite unsupported", 2,
         [&](Lib& l) {
             // The capability is cleared on this test's own Lib before the call, so the refusal
             // comes from the controller info and not from the valid arguments built next.
             l.Sys().compositeVolumes = 0;
             _VOLUMESET_CAP ok = VolCap(1);
             return l.KivCreateVolSetR5060(2, sets, &ok, 0);
         }},
        {"modify tag", 2, [&](Lib& l) { return l.KivModifyVolSet(&badMod); }},
        {"modify infinite capacity", 2, [&](Lib& l) { return l.KivModifyVolSet(&infMod); }},
        {"schedule 11", 2, [&](Lib& l) { return l.KivSetScheduleVolumeCheck(11, 0, 0, 0); }},
        {"schedule idle 10", 2, [&](Lib& l) { return l.KivSetScheduleVolumeCheck(0, 10, 0, 0); }},
        {"schedule scrub 2", 2, [&](Lib& l) { return l.KivSetScheduleVolumeCheck(0, 0, 2, 0); }},
        {"schedule parity 2", 2, [&](Lib& l) { return l.KivSetScheduleVolumeCheck(0, 0, 0, 2); }},
        {"pass tag", 2, [&](Lib& l) { return l.KivCreatePassthroughDisk(&badPass); }},
        {"pass tag sas", 3, [&](Lib& l) { return l.KivCreatePassthroughDisk(0, 1, &badPass); }},
        {"pass modify tag", 3, [&](Lib& l) { return l.KivModifyPassthroughDisk(0, 1, &badPass); }},
        {"identify on sata", 2, [&](Lib& l) { return l.DuvARAIdentifyDisk(0, 0, 0); }},
        {"identify mode 3", 3, [&](Lib& l) { return l.DuvARAIdentifyDisk(3, 0, 0); }},
        {"identify drive without slot", 3, [&](Lib& l) { return l.DuvARAIdentifyDisk(0, 0, 255); }},
        {"identify enclosure missing", 3, [&](Lib& l) { return l.DuvARAIdentifyDisk(1, 255, 0); }},
    };
    // Each case gets a fresh Lib of its interface type, so state from one refusal cannot affect
    // the next.
    for (const Case& c : cases) {
        Lib lib(c.type);
        // 6 is the refusal code. An empty request list shows the arguments were rejected before
        // any exchange took place.
        EXPECT_EQ(c.call(lib), 6u) << c.what;
        EXPECT_TRUE(lib.t->requests.empty()) << c.what;
    }
}

// ---- hot spares ------------------------------------------------------------------

TEST(HotSpareLayout, SasCreatesOneRequestPerDriveAndStopsAtFirstFailure) {
    // On SAS each drive gets its own request, sent in list order.
    Lib lib(3);
    _DEVICE_LIST l = List({{0, 2}, {1, 3}, {1, 4}});
    ASSERT_EQ(lib.KivCreateHotSpare(&l, HS_RAIDSET, 0x0102), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 3u);
    // Four 0xFF bytes, enclosure, slot, a spare-kind byte (1 for HS_RAIDSET), then the 0x0102
    // argument low byte first.
    EXPECT_EQ(r[0].data, (Bytes{255, 255, 255, 255, 0, 2, 1, 0x02, 0x01}));
    EXPECT_EQ(r[2].data, (Bytes{255, 255, 255, 255, 1, 4, 1, 0x02, 0x01}));

    // The second queued reply refuses. The call returns 71, the character code of 'G', and the
    // third drive is never sent.
    lib.t->queued[CMD_CREATE_HS] = {Letter('A'), Letter('G'), Letter('A')};
    EXPECT_EQ(lib.KivCreateHotSpare(&l, HS_GLOBAL, 0), 71u);
    EXPECT_EQ(lib.Take().size(), 2u);
}

TEST(HotSpareLayout, SataSendsBitmapOnly) {
    Lib lib(2);
    _DEVICE_LIST l = List({{0, 3}, {0, 9}});
    ASSERT_EQ(lib.KivCreateHotSpare(&l, HS_RAIDSET, 4), 0u);
    ASSERT_EQ(lib.KivDeleteHotSpare(&l), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].code, CMD_CREATE_HS);
    // Slots 3 and 9 set bits 3 and 9, giving 0x208, which is sent as 08 02 00 00. Neither the kind
    // nor the 4 argument is sent on SATA.
    EXPECT_EQ(r[0].data, (Bytes{0x08, 0x02, 0, 0}));
    EXPECT_EQ(r[1].code, CMD_DEL_HS);
    EXPECT_EQ(r[1].data, (Bytes{0x08, 0x02, 0, 0}));
}

TEST(HotSpareLayout, SasDeleteSendsTenBytesPerDriveForThree) {
    Lib lib(3);
    _DEVICE_LIST l = List({{0, 1}, {0, 2}, {1, 0}});
    ASSERT_EQ(lib.KivDeleteHotSpare(&l), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 3u);
    // Each drive request is 10 bytes: four 0xFF bytes, enclosure, slot, and four zero bytes.
    EXPECT_EQ(r[0].data, (Bytes{255, 255, 255, 255, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(r[2].data, (Bytes{255, 255, 255, 255, 1, 0, 0, 0, 0, 0}));
    // A refusal on the first drive returns 70 (the character code of 'F') and stops after one
    // request.
    lib.t->queued[CMD_DEL_HS] = {Letter('F')};
    EXPECT_EQ(lib.KivDeleteHotSpare(&l), 70u);
    EXPECT_EQ(lib.Take().size(), 1u);
}

// ---- volume sets -----------------------------------------------------------------

TEST(VolumeLayout, CreateConvertsGigabytesAndPacksFlags) {
    Lib lib(2);
    _VOLUMESET_CAP c = VolCap(10.5);
    ASSERT_EQ(lib.KivCreateVolSet(&c, 1), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].data.size(), 41u);
    const Bytes& d = r[0].data;
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(Bytes(d.begin() + 1, d.begin() + 17), Name16("MyVol", ' '));
    // Capacity is converted from decimal gigabytes to 512-byte blocks and truncated: 10.5×10^9 /
    // 512 = 20507812.5, which is sent as 20507812 in 8 bytes at offset 17.
    EXPECT_EQ(rd64(d.data() + 17), 20507812u);
    // Level, stripe, channel, id, lun, tagged queuing, cache mode and transfer mode come first.
    // They are followed by the flag byte (0x03 for these inputs), encryption 2, and six zero
    // bytes, for 41 bytes in all.
    EXPECT_EQ(Bytes(d.begin() + 25, d.end()), (Bytes{3, 4, 0, 1, 2, 1, 1, 4, 0x03, 2, 0, 0, 0, 0, 0, 0}));
}

TEST(VolumeLayout, CompositeFlagsAndRaidSetList) {
    // In the composite flag byte, bit 1 is always set, bit 0 follows foregroundInit and bit 2
    // follows the gt2tb argument. For example, fginit 0 with gt2tb 1 gives 0x06.
    struct Case {
        uint8_t fginit, gt2tb, flags;
    } cases[] = {{1, 0, 0x03}, {0, 1, 0x06}, {1, 1, 0x07}, {0, 0, 0x02}};
    for (const Case& k : cases) {
        Lib lib(2);
        _VOLUMESET_CAP c = VolCap(100);
        c.foregroundInit = k.fginit;
        const uint8_t sets[3] = {4, 1, 2};
        ASSERT_EQ(lib.KivCreateVolSetR5060(3, sets, &c, k.gt2tb), 0u);
        auto r = lib.Take();
        ASSERT_EQ(r.size(), 1u);
        const Bytes& d = r[0].data;
        ASSERT_EQ(d.size(), 43u);
        // The set count is followed by eight index bytes; unused ones stay zero.
        EXPECT_EQ(Bytes(d.begin(), d.begin() + 9), (Bytes{3, 4, 1, 2, 0, 0, 0, 0, 0}));
        EXPECT_EQ(Bytes(d.begin() + 9, d.begin() + 25), Name16("MyVol", ' '));
        // 100 GB gives 10^11 / 512 = 195312500 blocks, starting right after the 16-byte name at
        // offset 25.
        EXPECT_EQ(rd64(d.data() + 25), 195312500u);
        EXPECT_EQ(d[41], k.flags);
        EXPECT_EQ(d[42], 2);
    }
}

// A volume record as firmware reports it.
Bytes VolumeReply(uint8_t channelByte) {
    // Only the fields used by the modify tests are set. The zero-initialised rest reads as zero.
    sGUI_VOLUMESET v{};
    std::memcpy(v.volumeName, "OldName", 7);
    v.capacityLow = 1000000;
    v.stripeBlocks = 128;
    v.scsiChannel = channelByte;
    v.scsiId = 5;
    v.scsiLun = 6;
    v.taggedQueuing = 1;
    v.cacheMode = 0;
    v.transferMode = 4;
    v.raidLevel = 3;
    return RecordBytes(v);
}

TEST(VolumeLayout, ModifyKeepsCurrentValuesOfUnsetFields) {
    Lib lib(2);
    lib.Sys().compositeVolumes = 0;
    // Bit 7 of the channel byte selects the serial position; it is not sent.
    lib.t->fixed[CMD_GET_VOLSET] = ReplyFrame(VolumeReply(0x81));
    // Filling with 0xFF marks every field as keep-current. Then volume 9, an empty name, zero
    // capacity and level 4 are set explicitly.
    _NEW_VOLUMESET_CAP m;
    std::memset(&m, 0xFF, sizeof m);
    m.tag = 37;
    m.volume = 9;
    m.name[0] = 0;
    m.capacity = 0.0;
    m.level = 4;
    ASSERT_EQ(lib.KivModifyVolSet(&m), 0u);
    auto mods = lib.t->Sent(CMD_MODIFY_VOL);
    ASSERT_EQ(mods.size(), 1u);
    Bytes want(37, 0);
    want[0] = 9;
    // This tail holds level 4 from the request. Stripe, channel, id, lun, queuing, cache and
    // transfer come from the current record, with channel 0x81 sent as 1. The empty name and zero
    // capacity leave bytes 1 to 24 zero.
    const Bytes tail = {4, 4, 1, 5, 6, 1, 0, 4};
    std::copy(tail.begin(), tail.end(), want.begin() + 25);
    EXPECT_EQ(mods[0], want);
    // The current record is read by sending just the volume index.
    EXPECT_EQ(lib.t->Sent(CMD_GET_VOLSET)[0], Bytes{9});

    // Given name and capacity travel; a failing read is returned unsent.
    std::memcpy(m.name, "NewName         ", 16);
    m.capacity = 2.0;
    ASSERT_EQ(lib.KivModifyVolSet(&m), 0u);
    auto mods2 = lib.t->Sent(CMD_MODIFY_VOL);
    EXPECT_EQ(Bytes(mods2[1].begin() + 1, mods2[1].begin() + 17), Name16("NewName", ' '));
    // 2 GB gives 2×10^9 / 512 = 3906250 blocks.
    EXPECT_EQ(rd64(mods2[1].data() + 17), 3906250u);
    // A refused read makes the modify return 69 ('E'). No modify request follows, so the count
    // stays at 2.
    lib.t->fixed[CMD_GET_VOLSET] = Letter('E');
    EXPECT_EQ(lib.KivModifyVolSet(&m), 69u);
    EXPECT_EQ(lib.t->Sent(CMD_MODIFY_VOL).size(), 2u);
}

TEST(VolumeLayout, ScheduleCheckIsExtendedFunctionTen) {
    Lib lib(2);
    // A first argument of 10 is accepted; 11 is among the refusals.
    ASSERT_EQ(lib.KivSetScheduleVolumeCheck(10, 9, 1, 0), 0u);
    auto r = lib.Take();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, CMD_EXTENDED);
    ASSERT_EQ(r[0].data.size(), 525u);
    // The extended request is 525 bytes: byte 0 is 8, then the 8-byte signature, function 10 at
    // byte 9, the four arguments at 10 to 13, and zeros after them.
    EXPECT_EQ(r[0].data[0], 8);
    EXPECT_EQ(std::string(r[0].data.begin() + 1, r[0].data.begin() + 9), std::string(kExtSignature, 8));
    EXPECT_EQ(Bytes(r[0].data.begin() + 9, r[0].data.begin() + 14), (Bytes{10, 10, 9, 1, 0}));
    EXPECT_EQ(Tail(r[0].data, 14), Bytes(525 - 14, 0));
}

// ---- pass-through disks and drives ---------------------------------------------------

_PASS_DISK_CAP PassCap(uint8_t slot) {
    // Tag 11 is the accepted pass-through tag; 12 is refused.
    _PASS_DISK_CAP p;
    p.tag = 11;
    p.slot = slot;
    p.channel = 0;
    p.id = 3;
    p.lun = 1;
    p.taggedQueuing = 1;
    p.cacheMode = 0;
    p.transferMode = 6;
    return p;
}

TEST(PassThroughLayout, CreateFormsByInterfaceType) {
    _PASS_DISK_CAP p = PassCap(5);
    Lib sata(2);
    ASSERT_EQ(sata.KivCreatePassthroughDisk(&p), 0u);
    ASSERT_EQ(sata.KivCreatePassthroughDisk(1, 7, &p), 0u);
    auto r = sata.Take();
    ASSERT_EQ(r.size(), 2u);
    // The slot form sends p.slot, then channel, id, lun, tagged queuing, cache mode and transfer
    // mode: 7 bytes.
    EXPECT_EQ(r[0].data, (Bytes{5, 0, 3, 1, 1, 0, 6}));
    // The enclosure/slot form on SATA uses the slot argument 7 in place of p.slot, drops the
    // enclosure and adds a trailing zero byte.
    EXPECT_EQ(r[1].data, (Bytes{7, 0, 3, 1, 1, 0, 6, 0}));
    Lib sas(3);
    ASSERT_EQ(sas.KivCreatePassthroughDisk(1, 7, &p), 0u);
    ASSERT_EQ(sas.KivDelPassthroughDisk(1, 7), 0u);
    ASSERT_EQ(sata.KivDelPassthroughDisk(1, 7), 0u);
    r = sas.Take();
    // SAS sends enclosure and slot, then the same six settings.
    EXPECT_EQ(r[0].data, (Bytes{1, 7, 0, 3, 1, 1, 0, 6}));
    EXPECT_EQ(r[1].data, (Bytes{1, 7}));
    EXPECT_EQ(sata.Take()[0].data, Bytes{7});
}

// Drive, RAID-set and volume replies of a pass-through disk in slot 5.
void AnswerPassDisk(FakeTransport& t, uint16_t driveState) {
    // The replies chain drive to RAID set 6, whose only volume has index 11. The volume record
    // then supplies the kept settings.
    sGUI_PHY_DRV d{};
    d.driveState = driveState;
    d.raidSetIndex = 6;
    t.fixed[CMD_GET_PHYDRV] = ReplyFrame(RecordBytes(d));
    sGUI_RAIDSET s{};
    s.memberCount = 1;
    s.volumeCount = 1;
    s.volumeIndexLow[0] = 11;
    t.fixed[CMD_GET_RAIDSET] = ReplyFrame(RecordBytes(s));
    t.fixed[CMD_GET_VOLSET] = ReplyFrame(VolumeReply(1));
}

TEST(PassThroughLayout, ModifyTakesKeptBytesFromTheDisksVolume) {
    Lib lib(2);
    AnswerPassDisk(*lib.t, DS_PASSTHROUGH | DS_FREE);
    _PASS_DISK_CAP p = PassCap(5);
    p.channel = 255;
    p.lun = 255;
    p.cacheMode = 255;
    ASSERT_EQ(lib.KivModifyPassthroughDisk(0, 5, &p), 0u);
    // A drive is read as slot then enclosure.
    EXPECT_EQ(lib.t->Sent(CMD_GET_PHYDRV)[0], (Bytes{5, 0}));
    EXPECT_EQ(lib.t->Sent(CMD_GET_RAIDSET)[0], Bytes{6});
    EXPECT_EQ(lib.t->Sent(CMD_GET_VOLSET)[0], Bytes{11});
    auto mods = lib.t->Sent(CMD_MODIFY_PT);
    ASSERT_EQ(mods.size(), 1u);
    // The 255 fields are filled from the volume record: channel 1, lun 6, cache 0. The given id 3,
    // queuing 1 and transfer 6 are sent as they are.
    EXPECT_EQ(mods[0], (Bytes{5, 1, 3, 6, 1, 0, 6}));
}

TEST(PassThroughLayout, SasModifyAddressesEnclosureAndSlot) {
    Lib lib(3);
    AnswerPassDisk(*lib.t, DS_PASSTHROUGH);
    _PASS_DISK_CAP p = PassCap(0);
    // On SAS, id and transfer are kept instead, giving id 5 and transfer 4 from the volume record.
    p.id = 255;
    p.transferMode = 255;
    ASSERT_EQ(lib.KivModifyPassthroughDisk(1, 5, &p), 0u);
    EXPECT_EQ(lib.t->Sent(CMD_GET_PHYDRV)[0], (Bytes{5, 1}));
    auto mods = lib.t->Sent(CMD_MODIFY_PT);
    ASSERT_EQ(mods.size(), 1u);
    // Enclosure 1 and slot 5 come first, then channel 0, id 5, lun 1, queuing 1, cache 0 and
    // transfer 4.
    EXPECT_EQ(mods[0], (Bytes{1, 5, 0, 5, 1, 1, 0, 4}));
    // The slot form does not exist on SAS controllers.
    EXPECT_EQ(lib.KivModifyPassthroughDisk(&p), 72u);
}

TEST(PassThroughLayout, ModifyOfANonPassThroughDriveIsRefused) {
    Lib lib(2);
    // The drive state lacks DS_PASSTHROUGH, so the modify returns 6 after the reads and sends
    // nothing.
    AnswerPassDisk(*lib.t, DS_FREE);
    _PASS_DISK_CAP p = PassCap(5);
    EXPECT_EQ(lib.KivModifyPassthroughDisk(&p), 6u);
    EXPECT_TRUE(lib.t->Sent(CMD_MODIFY_PT).empty());
}

TEST(DriveLayout, IdentifyAndFail) {
    Lib sata(2);
    ASSERT_EQ(sata.KivIdentifyDisk(0x80000001u), 0u);
    ASSERT_EQ(sata.KivFailDisk(3, 9), 0u);
    auto r = sata.Take();
    ASSERT_EQ(r.size(), 2u);
    // A zero byte precedes the drive bitmap, which is sent low byte first, so 0x80000001 gives 01
    // 00 00 80.
    EXPECT_EQ(r[0].data, (Bytes{0, 1, 0, 0, 0x80}));
    ASSERT_EQ(r[1].data.size(), 525u);
    // On SATA the enclosure argument 3 is not sent: byte 10 is zero and the slot 9 follows.
    EXPECT_EQ(Bytes(r[1].data.begin() + 9, r[1].data.begin() + 13), (Bytes{EXT_FAIL_DISK, 0, 9, 0}));

    Lib sas(3);
    ASSERT_EQ(sas.KivFailDisk(3, 9), 0u);
    auto s = sas.Take();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Bytes(s[0].data.begin() + 9, s[0].data.begin() + 12), (Bytes{EXT_FAIL_DISK, 3, 9}));
}

TEST(DriveLayout, SasIdentificationEndsThePreviousOneFirst) {
    // Every SAS identification first sends {0,2,0,0} to end any running one. Mode 2 then repeats
    // it, mode 1 sends the enclosure, and mode 0 sends enclosure and slot.
    struct Case {
        uint8_t mode, enclosure, slot;
        std::vector<Bytes> sent;
    } cases[] = {
        {2, 255, 255, {{0, 2, 0, 0}, {0, 2, 0, 0}}},
        {1, 0, 255, {{0, 2, 0, 0}, {0, 1, 0, 0}}},
        {0, 1, 4, {{0, 2, 0, 0}, {0, 0, 1, 4}}},
    };
    for (const Case& c : cases) {
        Lib lib(3);
        ASSERT_EQ(lib.DuvARAIdentifyDisk(c.mode, c.enclosure, c.slot), 0u);
        EXPECT_EQ(lib.t->Sent(CMD_IDENTIFY_DISK), c.sent) << int(c.mode);
    }
    // When ending fails, the second request ends it again and decides.
    Lib lib(3);
    // Ending fails with 'O'. The second request is again an end, and its 'F' reply gives the
    // returned 70.
    lib.t->queued[CMD_IDENTIFY_DISK] = {Letter('O'), Letter('F')};
    EXPECT_EQ(lib.DuvARAIdentifyDisk(0, 1, 4), 70u);
    EXPECT_EQ(lib.t->Sent(CMD_IDENTIFY_DISK), (std::vector<Bytes>{{0, 2, 0, 0}, {0, 2, 0, 0}}));
}

}  // namespace
}  // namespace test
}  // namespace zv
