// Fibre-channel ports, host names and host filters, the parallel-SCSI
// target settings, the unit serial number, power button, password read and
// the requests of their own (LCD title, expander setting, LEDs).
#include <gtest/gtest.h>

#include <string>

#include "kivlib/fibre_records.h"
#include "setup_rig.h"

namespace zv {
namespace {

using test::Bytes;
using test::Letter;
using test::Prefix;
using test::Rig;

// ---- ports ---------------------------------------------------------------------

TEST(FibrePorts, NameFromSeedAndBytesOfThePort) {
    // Layout 1 keeps a 4-byte record per port from setup offset 104, so port 2 sits at 112: speed,
    // topology, then a byte whose top bit is the loop status and whose low bits are the loop id
    // (0x8E gives 1 and 14).
    Rig r(1);
    const uint8_t seed[6] = {0x00, 0x11, 0x22, 0x00, 0x00, 0xFF};
    std::memcpy(r.lib.Sys().fibreNameSeed, seed, 6);
    const uint8_t port2[4] = {2, 3, 0x8E, 0x55};
    std::memcpy(r.fw->setup.data() + 104 + 8, port2, 4);
    _FIBRE_CONFIG c;
    ASSERT_EQ(r.lib.KivGetFibreConfig(2, &c), 0u);
    // The name starts 21 00, takes seed bytes 0..3, and ends 01 02 for port 2 with a seed ending
    // 00 FF.
    const uint8_t name[8] = {0x21, 0x00, 0x00, 0x11, 0x22, 0x00, 0x01, 0x02};
    EXPECT_EQ(0, std::memcmp(c.worldWideName, name, 8));
    EXPECT_EQ(c.speed, 2);
    EXPECT_EQ(c.topology, 3);
    EXPECT_EQ(c.loopId, 14);
    EXPECT_EQ(c.loopStatus, 1);
    // Port 4 and a null output give 6; a layout 0 rig answers 72.
    EXPECT_EQ(r.lib.KivGetFibreConfig(4, &c), 6u);
    EXPECT_EQ(r.lib.KivGetFibreConfig(0, nullptr), 6u);
    EXPECT_EQ(Rig(0).lib.KivGetFibreConfig(0, &c), 72u);   // layout 0 has no ports
}

// Each case fills all four ports with 01 01 85 77, changes port 1 through one setter, and checks
// the single write.
TEST(FibrePorts, WritersRewriteOnlyThePortAndKeepTheLoopStatus) {
    using Set = uint32_t (CKivlibALL::*)(uint8_t, uint8_t);
    const struct {
        const char* name;
        Set set;
        uint8_t value;
        uint8_t bytes[4];   // port 1 afterwards
    } cases[] = {
        {"speed", &CKivlibALL::KivSetFibreConfigSpeed, 2, {2, 1, 0x85, 0}},
        {"topology", &CKivlibALL::KivSetFibreConfigTopology, 3, {1, 3, 0x85, 0}},
        {"loop id", &CKivlibALL::KivSetFibreConfigLoopId, 9, {1, 1, 0x89, 0}},
        {"loop status off", &CKivlibALL::KivSetFibreConfigLoopStatus, 0, {1, 1, 0x05, 0}},
    };
    for (const auto& c : cases) {
        Rig r(1);
        for (int p = 0; p < 4; ++p) {
            const uint8_t b[4] = {1, 1, 0x85, 0x77};
            std::memcpy(r.fw->setup.data() + 104 + 4 * p, b, 4);
        }
        ASSERT_EQ((r.lib.*c.set)(1, c.value), 0u) << c.name;
        // Write request layout as read here: a 32-bit setup offset at byte 11, a 16-bit length at
        // byte 15 and the data from byte 17.
        auto w = r.fw->Ext(EXT_WRITE_SETUP_B);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(rd32(w[0].data() + 11), 108u);
        EXPECT_EQ(rd16(w[0].data() + 15), 4u);
        // Loop id 9 replaces the low bits of 0x85 to give 0x89; loop status 0 clears the top bit
        // to give 0x05; speed and topology replace bytes 0 and 1.
        EXPECT_EQ(Bytes(r.fw->setup.begin() + 108, r.fw->setup.begin() + 112), Bytes(c.bytes, c.bytes + 4)) << c.name;
        // The other ports are untouched.
        EXPECT_EQ(r.fw->setup[104 + 3], 0x77);
        EXPECT_EQ(r.fw->setup[112 + 3], 0x77);
    }
    // On a zeroed port 0, loop status 1 alone sets byte 106 to 0x80.
    Rig r(1);
    EXPECT_EQ(r.lib.KivSetFibreConfigLoopStatus(0, 1), 0u);
    EXPECT_EQ(r.fw->setup[106], 0x80);
    r.Clear();
    // Loop id 15, speed 4, port 4 and loop status 2 are each refused with 6, and no request
    // reaches the firmware.
    EXPECT_EQ(r.lib.KivSetFibreConfigLoopId(0, 15), 6u);
    EXPECT_EQ(r.lib.KivSetFibreConfigSpeed(0, 4), 6u);
    EXPECT_EQ(r.lib.KivSetFibreConfigTopology(4, 0), 6u);
    EXPECT_EQ(r.lib.KivSetFibreConfigLoopStatus(0, 2), 6u);
    EXPECT_EQ(r.fw->requests.size(), 0u);
}

// ---- host names -------------------------------------------------------------------

_FIBRE_HOST_WWNAME Host(uint8_t last, const char* nick) {
    _FIBRE_HOST_WWNAME h;
    std::memset(&h, 0, sizeof h);
    const uint8_t name[8] = {0x20, 0x00, 0x00, 0xE0, 0x8B, 0x01, 0x02, last};
    std::memcpy(h.worldWideName, name, 8);
    h.flags = 0x5A;
    std::memcpy(h.nickname, nick, std::strlen(nick));
    return h;
}

// Layout 2 keeps 32-byte name records from setup offset 644.
TEST(FibreHostNames, AddStoresTwoWordsAndListReadsThemBack) {
    Rig r(2);
    const _FIBRE_HOST_WWNAME a = Host(1, "alpha"), b = Host(2, "beta");
    ASSERT_EQ(r.lib.KivAddFibreHostName(&a), 0u);
    ASSERT_EQ(r.lib.KivAddFibreHostName(&b), 0u);
    // Stored form: the name's first four bytes as a little-endian word.
    const uint8_t stored[9] = {0xE0, 0x00, 0x00, 0x20, 0x01, 0x02, 0x01, 0x8B, 0x5A};
    // Both 4-byte halves of the name are reversed: 8B 01 02 01 is stored as 01 02 01 8B, followed
    // by flags 0x5A and the nickname at byte 9.
    EXPECT_EQ(0, std::memcmp(r.fw->setup.data() + 644, stored, 9));
    EXPECT_EQ(0, std::memcmp(r.fw->setup.data() + 644 + 9, "alpha", 5));
    // Byte 4 of the second record is the last name byte, 2, after the reversal.
    EXPECT_EQ(r.fw->setup[644 + 32 + 4], 0x02);
    _FIBRE_HOST_WWNAME_LIST list;
    ASSERT_EQ(r.lib.KivGetFibreHostNameList(&list), 0u);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(0, std::memcmp(&list.entry[1], &b, sizeof b));
    // Twice the same name, or an empty one, is refused.
    r.Clear();
    // Refused before any write: a name already stored, and a name whose first word is 0.
    EXPECT_EQ(r.lib.KivAddFibreHostName(&a), 6u);
    _FIBRE_HOST_WWNAME empty = Host(3, "x");
    std::memset(empty.worldWideName, 0, 4);
    EXPECT_EQ(r.lib.KivAddFibreHostName(&empty), 6u);
    EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_B).size(), 0u);
}

// Deleting index 0 of three shifts names 2 and 3 down and ends the list with a zeroed record.
TEST(FibreHostNames, DeleteMovesTheRestDownAndEndsTheList) {
    Rig r(1);
    for (uint8_t i = 1; i <= 3; ++i) {
        const _FIBRE_HOST_WWNAME h = Host(i, "h");
        ASSERT_EQ(r.lib.KivAddFibreHostName(&h), 0u);
    }
    r.Clear();
    ASSERT_EQ(r.lib.KivDelFibreHostName(0), 0u);
    auto w = r.fw->Ext(EXT_WRITE_SETUP_B);
    // Offsets 644, 676 and 708, one 32-byte record each.
    ASSERT_EQ(w.size(), 3u);   // records 0 and 1 rewritten, an empty one at 2
    EXPECT_EQ(rd32(w[0].data() + 11), 644u);
    EXPECT_EQ(rd32(w[1].data() + 11), 676u);
    EXPECT_EQ(rd32(w[2].data() + 11), 708u);
    // The data of the last write begins with a zero word, which ends the list.
    EXPECT_EQ(rd32(w[2].data() + 17), 0u);
    _FIBRE_HOST_WWNAME_LIST list;
    ASSERT_EQ(r.lib.KivGetFibreHostNameList(&list), 0u);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entry[0].worldWideName[7], 2);
    EXPECT_EQ(list.entry[1].worldWideName[7], 3);
    // Only two names remain, so index 2 is refused.
    EXPECT_EQ(r.lib.KivDelFibreHostName(2), 6u);
}

// Layouts 1, 2 and 3 all take exactly 20 names; the 21st is refused with 6 and nothing is written.
TEST(FibreHostNames, TwentyAtMostOnEveryLayout) {
    for (int layout : {1, 2, 3}) {
        Rig r(layout);
        for (uint8_t i = 1; i <= 20; ++i) {
            const _FIBRE_HOST_WWNAME h = Host(i, "h");
            ASSERT_EQ(r.lib.KivAddFibreHostName(&h), 0u) << layout << " " << int(i);
        }
        r.Clear();
        const _FIBRE_HOST_WWNAME h = Host(21, "h");
        EXPECT_EQ(r.lib.KivAddFibreHostName(&h), 6u) << layout;
        EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_B).size(), 0u) << layout;
        _FIBRE_HOST_WWNAME_LIST list;
        ASSERT_EQ(r.lib.KivGetFibreHostNameList(&list), 0u) << layout;
        EXPECT_EQ(list.count, 20) << layout;
        EXPECT_EQ(list.entry[19].worldWideName[7], 20) << layout;
    }
}

// Layout 3 keeps the list in a field of 4096 bytes: it is read whole, and
// only the 20 names the list holds are listed.
TEST(FibreHostNames, LayoutThreeReadsItsWholeField) {
    // 22 encoded records are put straight into the setup to go beyond the 20 that the add path
    // allows.
    Rig r(3);
    for (uint8_t i = 1; i <= 22; ++i) {
        uint8_t record[kFibreHostNameBytes];
        const _FIBRE_HOST_WWNAME h = Host(i, "big");
        EncodeHostName(h, record);
        std::memcpy(r.fw->setup.data() + 644 + 32 * (i - 1), record, sizeof record);
    }
    _FIBRE_HOST_WWNAME_LIST list;
    ASSERT_EQ(r.lib.KivGetFibreHostNameList(&list), 0u);
    EXPECT_EQ(list.count, 20);
    EXPECT_EQ(list.entry[0].worldWideName[7], 1);
    // Deleting moves every stored name down, the two beyond the list too.
    r.Clear();
    ASSERT_EQ(r.lib.KivDelFibreHostName(0), 0u);
    // One write per stored record, 22 in all, because every later record moves down by one.
    EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_B).size(), 22u);
    ASSERT_EQ(r.lib.KivGetFibreHostNameList(&list), 0u);
    EXPECT_EQ(list.count, 20);
    EXPECT_EQ(list.entry[19].worldWideName[7], 21);
    EXPECT_EQ(r.fw->setup[644 + 32 * 20 + 4], 22);   // name 22 (last byte, stored form) one place down
    EXPECT_EQ(rd32(r.fw->setup.data() + 644 + 32 * 21), 0u);
    // A list of more than 20 takes no new name.
    const _FIBRE_HOST_WWNAME h = Host(40, "x");
    // The field still holds 21 names, more than 20, so the add is refused.
    EXPECT_EQ(r.lib.KivAddFibreHostName(&h), 6u);
}

// ---- host filters ---------------------------------------------------------------------

_FIBRE_VOL_HOST_FILTER Filter(uint8_t last) {
    _FIBRE_VOL_HOST_FILTER f;
    std::memset(&f, 0, sizeof f);
    const uint8_t name[8] = {0x21, 0x00, 0x00, 0xE0, 0x8B, 0x00, 0x00, last};
    std::memcpy(f.worldWideName, name, 8);
    std::memset(f.mask, 0xFF, 8);
    f.type = 1;
    f.mode = 1;
    return f;
}

// Maps volume set 5 of a fibre controller on port 1, SCSI ID 1, LUN 1
// (LUN address 9).
void MapVolumeFive(Rig& r) {
    // Volume sets are listed by a 32-byte bit map; bit 0x20 of byte 0 marks volume 5.
    r.lib.Sys().interfaceType = 3;   // volume sets listed by bit map
    r.fw->volBitmap = Bytes(32, 0);
    r.fw->volBitmap[0] = 0x20;
    r.fw->volBitmapFirst = Bytes(32, 0);
    sGUI_VOLUMESET v;
    std::memset(&v, 0, sizeof v);
    std::memcpy(v.volumeName, "Fibre", 5);
    v.capacityLow = 1000;
    v.scsiChannel = 1;
    v.scsiId = 1;
    v.scsiLun = 1;
    r.fw->volumes[5] = test::RecordBytes(v);
}

// Each volume's filter list starts at setup offset 1284 + 160 × volume, in 20-byte records.
TEST(FibreHostFilters, FirstFilterCarriesTheVolumeMarker) {
    Rig r(2);
    MapVolumeFive(r);
    const _FIBRE_VOL_HOST_FILTER a = Filter(1), b = Filter(2);
    ASSERT_EQ(r.lib.KivAddFibreHostFilter(1, 9, &a), 0u);
    ASSERT_EQ(r.lib.KivAddFibreHostFilter(1, 9, &b), 0u);
    const size_t at = 1284 + 160 * 5;
    // Only the first record carries the 16-bit marker at byte 18: 0xC009 when added on port 1,
    // 0x8009 on port 0 (next test).
    EXPECT_EQ(rd16(r.fw->setup.data() + at + 18), 0xC009);
    EXPECT_EQ(rd16(r.fw->setup.data() + at + 20 + 18), 0u);
    EXPECT_EQ(r.fw->setup[at + 3], 0x21);   // name as two little-endian words
    _FIBRE_VOL_HOST_FILTER_LIST list;
    ASSERT_EQ(r.lib.KivGetFibreHostFilterList(1, 9, &list), 0u);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.volume, 5);
    EXPECT_EQ(list.entry[1].worldWideName[7], 2);
    EXPECT_EQ(list.entry[0].marker.get(), 0xC009);
    // No volume set at that address: an empty list, and nothing to add to
    // or delete from (no such device).
    ASSERT_EQ(r.lib.KivGetFibreHostFilterList(0, 9, &list), 0u);
    EXPECT_EQ(list.count, 0);
    r.Clear();
    // With no volume set at port 0, address 9, or at port 1, address 10, add and delete return 18
    // and write nothing.
    EXPECT_EQ(r.lib.KivAddFibreHostFilter(0, 9, &a), 18u);
    EXPECT_EQ(r.lib.KivDelFibreHostFilter(1, 10, 0), 18u);
    EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_B).size(), 0u);
}

// A volume set presented on both channels (2) is found on port 0 and on
// port 1, and its filters go to its own list.
TEST(FibreHostFilters, BothChannelsMatchPortZeroAndOne) {
    // Channel 2 makes volume 5 match on ports 0 and 1; both filters land in volume 5's list.
    Rig r(2);
    MapVolumeFive(r);
    sGUI_VOLUMESET v;
    std::memcpy(&v, r.fw->volumes[5].data(), sizeof v);
    v.scsiChannel = 2;
    r.fw->volumes[5] = test::RecordBytes(v);
    const _FIBRE_VOL_HOST_FILTER a = Filter(1), b = Filter(2);
    ASSERT_EQ(r.lib.KivAddFibreHostFilter(0, 9, &a), 0u);
    ASSERT_EQ(r.lib.KivAddFibreHostFilter(1, 9, &b), 0u);
    const size_t at = 1284 + 160 * 5;
    // The first add came through port 0, so the marker is 0x8009 rather than 0xC009.
    EXPECT_EQ(rd16(r.fw->setup.data() + at + 18), 0x8009);   // added through port 0
    EXPECT_EQ(r.fw->setup[at + 20 + 4], 0x02);               // the second in the same list
    for (uint8_t port : {0, 1}) {
        _FIBRE_VOL_HOST_FILTER_LIST list;
        ASSERT_EQ(r.lib.KivGetFibreHostFilterList(port, 9, &list), 0u);
        EXPECT_EQ(list.count, 2) << int(port);
        EXPECT_EQ(list.volume, 5) << int(port);
    }
    // Volume 0's list stays empty.
    EXPECT_EQ(rd32(r.fw->setup.data() + 1284), 0u);
}

// A volume index whose records would end past field 25 of the layout (16
// volume sets on layout 1) is refused; nothing is written.
TEST(FibreHostFilters, VolumeBeyondTheFieldIsRefused) {
    // Volume 16 is marked by bit 0 of bitmap byte 2; its list at 1284 + 160 × 16 would pass the
    // end of the field on layout 1.
    Rig r(1);
    MapVolumeFive(r);
    r.lib.Sys().maxVolumeSets = 32;   // a firmware that offers more than its layout keeps
    r.fw->volumes[16] = r.fw->volumes[5];
    r.fw->volumes.erase(5);
    r.fw->volBitmap[0] = 0;
    r.fw->volBitmap[2] = 0x01;
    r.Clear();
    const _FIBRE_VOL_HOST_FILTER a = Filter(1);
    // Add, delete and list all return 6, and neither setup write path is used.
    EXPECT_EQ(r.lib.KivAddFibreHostFilter(1, 9, &a), 6u);
    EXPECT_EQ(r.lib.KivDelFibreHostFilter(1, 9, 0), 6u);
    _FIBRE_VOL_HOST_FILTER_LIST list;
    EXPECT_EQ(r.lib.KivGetFibreHostFilterList(1, 9, &list), 6u);
    EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_B).size(), 0u);
    EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_A).size(), 0u);
}

// Deleting filter 0 of three rewrites all three records.
TEST(FibreHostFilters, DeleteKeepsTheMarkerOnRecordZero) {
    Rig r(2);
    MapVolumeFive(r);
    for (uint8_t i = 1; i <= 3; ++i) {
        const _FIBRE_VOL_HOST_FILTER f = Filter(i);
        ASSERT_EQ(r.lib.KivAddFibreHostFilter(1, 9, &f), 0u);
    }
    r.Clear();
    ASSERT_EQ(r.lib.KivDelFibreHostFilter(1, 9, 0), 0u);
    EXPECT_EQ(r.fw->Ext(EXT_WRITE_SETUP_B).size(), 3u);
    _FIBRE_VOL_HOST_FILTER_LIST list;
    ASSERT_EQ(r.lib.KivGetFibreHostFilterList(1, 9, &list), 0u);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entry[0].worldWideName[7], 2);
    // The new first record takes over marker 0xC009; record 1 keeps 0.
    EXPECT_EQ(list.entry[0].marker.get(), 0xC009);
    EXPECT_EQ(list.entry[1].marker.get(), 0u);
    // Index 2 is past the two that remain, and port 4 is out of range: both give 6.
    EXPECT_EQ(r.lib.KivDelFibreHostFilter(1, 9, 2), 6u);
    EXPECT_EQ(r.lib.KivDelFibreHostFilter(4, 9, 0), 6u);
}

// ---- parallel SCSI, serial numbers, power button, password ---------------------------------

TEST(SubsystemExtras, ScsiTargetConfigKeepsDefaultsOfMissingFields) {
    // Layout 0 keeps four QAS bytes at setup offset 216, auto speed down at 768 and 2TB mode at
    // 772.
    Rig r(0);
    const uint8_t qas[4] = {0, 1, 0, 1};
    std::memcpy(r.fw->setup.data() + 216, qas, 4);
    r.fw->setup[768] = 1;   // auto speed down
    r.fw->setup[772] = 0;   // 2TB mode
    _U320_SCSI_TARGET_CONFIG c;
    ASSERT_EQ(r.lib.KivGetU320ScsiTargetConfig(&c), 0u);
    EXPECT_EQ(c.qas[1], 1);
    EXPECT_EQ(c.qas[2], 0);
    EXPECT_EQ(c.autoSpeedDown, 1);
    EXPECT_EQ(c.twoTbMode, 0);
    // Only byte 218 changes; index 4 is refused with 6.
    ASSERT_EQ(r.lib.KivSetQas(2, 1), 0u);
    EXPECT_EQ(Bytes(r.fw->setup.begin() + 216, r.fw->setup.begin() + 220), (Bytes{0, 1, 1, 1}));
    EXPECT_EQ(r.lib.KivSetQas(4, 1), 6u);
    Rig fibre(1);   // no fields 78 and 81: defaults stay, the last read's 72 is the result
    // The layout 1 rig lacks both fields, so c keeps autoSpeedDown 0 and twoTbMode 1, and the
    // result is the 72 of the last read.
    ASSERT_EQ(fibre.lib.KivGetU320ScsiTargetConfig(&c), 72u);
    EXPECT_EQ(c.autoSpeedDown, 0);
    EXPECT_EQ(c.twoTbMode, 1);
}

TEST(SubsystemExtras, UnitSerialGoesToTheFieldOrToAnEnclosure) {
    Rig r(0);
    // Stored at setup offset 752, 16 bytes, padded with spaces.
    ASSERT_EQ(r.lib.KivSetUnitSerial("ABC123", 6), 0u);
    EXPECT_EQ(std::string(r.fw->setup.begin() + 752, r.fw->setup.begin() + 768), "ABC123          ");
    uint8_t out[16];
    ASSERT_EQ(r.lib.KivGetUnitSerial(out, sizeof out), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 16), "ABC123          ");
    // A 15-byte buffer cannot take the 16-byte serial; 17 characters or none are refused on set.
    EXPECT_EQ(r.lib.KivGetUnitSerial(out, 15), 6u);
    EXPECT_EQ(r.lib.KivSetUnitSerial("12345678901234567", 17), 6u);
    EXPECT_EQ(r.lib.KivSetUnitSerial("", 0), 6u);

    // With enclosure 1 set, both setters send CMD_SET_UNIT_SERIAL instead of writing the setup.
    r.lib.SetEnc(1);
    r.Clear();
    ASSERT_EQ(r.lib.KivSetUnitSerial("JB1", 3), 0u);
    ASSERT_EQ(r.lib.KivSetEnclosureUnitSerialNumber("JB2", 99), 0u);
    auto sent = r.fw->Sent(CMD_SET_UNIT_SERIAL);
    ASSERT_EQ(sent.size(), 2u);
    Bytes head{15};
    head.insert(head.end(), kSerialSignature, kSerialSignature + 15);
    head.push_back(' ');
    Bytes spaced = head, zeroed = head;
    for (char ch : std::string("JB1             ")) spaced.push_back(static_cast<uint8_t>(ch));
    for (char ch : std::string("JB2")) zeroed.push_back(static_cast<uint8_t>(ch));
    // The 33-byte request: 15, the 15-byte signature, a space, then 16 serial bytes, padded with
    // spaces by KivSetUnitSerial and with zeros by KivSetEnclosureUnitSerialNumber.
    zeroed.resize(33, 0);
    EXPECT_EQ(sent[0], spaced);
    EXPECT_EQ(sent[1], zeroed);
    EXPECT_EQ(r.lib.KivSetEnclosureUnitSerialNumber("", 0), 6u);
    EXPECT_EQ(r.lib.KivSetEnclosureUnitSerialNumber("12345678901234567", 17), 6u);
}

TEST(SubsystemExtras, PowerButtonBootPhyAndPassword) {
    Rig r(0);
    // 0 and 1 are accepted, 2 is refused; boot PHY status goes to byte 805, and 3 is refused.
    ASSERT_EQ(r.lib.KivSetNumberOfPower(1), 0u);
    uint8_t v = 9;
    ASSERT_EQ(r.lib.KivGetNumberOfPower(&v), 0u);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(r.lib.KivSetNumberOfPower(2), 6u);
    ASSERT_EQ(r.lib.KivSetBootPhyStatus(2), 0u);
    EXPECT_EQ(r.fw->setup[805], 2);
    EXPECT_EQ(r.lib.KivSetBootPhyStatus(3), 6u);
    // CKivlibDov is built over the same library and reads back the power button value it set.
    CKivlibDov dov(r.lib);
    ASSERT_EQ(dov.DovSetPwrBtCtrl(0), 0u);
    ASSERT_EQ(dov.DovReadPwrBtCtrl(&v), 0u);
    EXPECT_EQ(v, 0);

    r.fw->setup[72] = 6;
    std::memcpy(r.fw->setup.data() + 73, "s3cret", 6);
    uint8_t pw[16] = {0};
    // Password length at setup byte 72 and text from 73; a 5-byte buffer is too small for the 6
    // characters.
    ASSERT_EQ(r.lib.KivGetPassword(pw, sizeof pw), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pw)), "s3cret");
    EXPECT_EQ(r.lib.KivGetPassword(pw, 5), 6u);
    // A stored length beyond the field reads no further than the field.
    r.fw->setup[72] = 40;
    uint8_t big[64];
    std::memset(big, 0xEE, sizeof big);
    ASSERT_EQ(r.lib.KivGetPassword(big, sizeof big), 0u);
    // A stored length of 40 still leaves big[15] untouched, so the copy stops inside the field.
    EXPECT_EQ(big[15], 0xEE);
}

TEST(SubsystemExtras, RequestsOfTheirOwn) {
    Rig r(0);
    // Sent as an extended request: prefix, 0, the address bytes C0 A8 01 64 in that order,
    // zero-padded to 525 bytes.
    ASSERT_EQ(r.lib.KivSetLCDTitleToIPAddress(0xC0A80164), 0u);
    CKivlibDov dov(r.lib);
    ASSERT_EQ(dov.DovTestLED(3), 0u);
    ASSERT_EQ(dov.DovSetLEDCtrl(7), 0u);
    auto ext = r.fw->Sent(CMD_EXTENDED);
    ASSERT_EQ(ext.size(), 3u);
    Bytes lcd = Prefix(EXT_LCD_TITLE);
    for (uint8_t b : {0, 0xC0, 0xA8, 0x01, 0x64}) lcd.push_back(b);
    lcd.resize(525, 0);
    EXPECT_EQ(ext[0], lcd);
    Bytes led = Prefix(EXT_TEST_LED);
    led.push_back(3);
    led.resize(525, 0);
    EXPECT_EQ(ext[1], led);
    // The LED control request carries its sub-code at byte 9 and the value at byte 10.
    EXPECT_EQ(ext[2][9], EXT_LED_CTRL);
    EXPECT_EQ(ext[2][10], 7);

    const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The request is 0x44 followed by the first 3 data bytes, zero-padded to 17; a count of 17 is
    // refused with 6.
    ASSERT_EQ(r.lib.KivSetExpanderDhpm(data, 0x44, 3), 0u);
    EXPECT_EQ(r.lib.KivSetExpanderDhpm(data, 0x44, 17), 6u);
    auto dhpm = r.fw->Sent(CMD_SET_EXPANDER_DHPM);
    ASSERT_EQ(dhpm.size(), 1u);
    Bytes want{0x44, 1, 2, 3};
    want.resize(17, 0);
    EXPECT_EQ(dhpm[0], want);
    // DebugTest returns 0 on this rig.
    EXPECT_EQ(r.lib.DebugTest(), 0u);
}

}  // namespace
}  // namespace zv
