// Record reads and maps against a small fake firmware.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_transport.h"

namespace zv {
namespace {

using test::Bytes;
using test::FakeFirmware;
using test::TestLib;

// Current and prior member counts are equal; indices are stored in the order given, and
// volumeCount is their number.
Bytes RaidSet(uint8_t members, std::initializer_list<uint8_t> volumes) {
    sGUI_RAIDSET s{};
    s.memberCount = members;
    s.priorMemberCount = members;
    unsigned i = 0;
    for (uint8_t v : volumes) s.SetVolumeIndexAt(i++, v);
    s.volumeCount = static_cast<uint8_t>(i);
    return FakeFirmware::Record(&s, sizeof(s));
}

// Raw 128-byte volume record: capacity low word at 16, channel/id/lun at 48..50, mapping at 56. A
// zero capacity low word reads as no volume.
Bytes Volume(uint32_t capLow, uint8_t ch, uint8_t id, uint8_t lun, uint8_t mapping = 1) {
    Bytes v(128, 0);
    wr32(v.data() + 16, capLow);
    v[48] = ch;
    v[49] = id;
    v[50] = lun;
    v[56] = mapping;
    return v;
}

// Only state and model are set; the rest stays zero, so the model field is zero-padded.
Bytes Drive(uint16_t state, const char* model = "DISK") {
    sGUI_PHY_DRV d{};
    d.driveState = state;
    std::memcpy(d.modelName, model, std::strlen(model));
    return FakeFirmware::Record(&d, sizeof(d));
}

struct RecordsFixture : ::testing::Test {
    TestLib lib;
    FakeFirmware* fw = new FakeFirmware;
    void SetUp() override { lib.Bind(fw); }
    // Makes the library see fw->sys as the controller's system information.
    void Sync() {
        sSYSTEM_INFO info;
        ASSERT_EQ(lib.KivGetSysInfo(&info), 0u);
    }
};
using Records = RecordsFixture;

TEST_F(Records, SysInfoCopiesReplyAndCaches) {
    // A null record is refused with 6.
    EXPECT_EQ(lib.KivGetSysInfo(nullptr), 6u);
    fw->sys.maxVolumeSets = 77;
    fw->sys.eventCapacity = 0x01020304;
    Sync();
    EXPECT_EQ(lib.CachedSysInfo().maxVolumeSets, 77);
    EXPECT_EQ(lib.CachedSysInfo().eventCapacity.get(), 0x01020304u);

    // A short reply fills what it has; the rest is zero.
    auto* t = new test::FakeTransport;
    // Binding a bare transport lets the test feed a hand-made 160-byte reply.
    lib.Bind(t);
    Bytes shortReply(160, 0x11);
    t->Push(test::ReplyFrame(shortReply));
    sSYSTEM_INFO info;
    std::memset(&info, 0xEE, sizeof(info));
    ASSERT_EQ(lib.KivGetSysInfo(&info), 0u);
    // eventCapacity lies inside the first 160 bytes. maxVolumeSets and the name suffix lie past
    // them and come back zero, not the 0xEE fill.
    EXPECT_EQ(info.eventCapacity.get(), 0x11111111u);
    EXPECT_EQ(info.maxVolumeSets, 0);
    EXPECT_EQ(info.controllerNameSuffix[47], 0);

    // A failed read zeroes the record and keeps the cache.
    t->Push(test::Letter('O'));
    // 'O' fails the read with 79. The record is zeroed while the cache keeps the earlier reply.
    EXPECT_EQ(lib.KivGetSysInfo(&info), 79u);
    EXPECT_EQ(info.eventCapacity.get(), 0u);
    EXPECT_EQ(lib.CachedSysInfo().eventCapacity.get(), 0x11111111u);
}

TEST_F(Records, RaidSetRead) {
    fw->raidSets[2] = RaidSet(3, {5, 6});
    sGUI_RAIDSET s;
    ASSERT_EQ(lib.KivGetRaidSetInfo(2, &s), 0u);
    EXPECT_EQ(s.memberCount, 3);
    EXPECT_EQ(s.VolumeIndexAt(1), 6);
    // The frame is compared byte for byte, so any change to how RAID set reads are framed shows
    // here.
    EXPECT_EQ(fw->requests.back().frame, (Bytes{0x5E, 0x01, 0x61, 2, 0, 32, 2, 36}));
    // A set the firmware does not hold gives 18 and a zeroed record.
    EXPECT_EQ(lib.KivGetRaidSetInfo(1, &s), 18u);
    EXPECT_EQ(s.memberCount, 0);
}

TEST_F(Records, VolumeSetLayouts) {
    Bytes v = Volume(0x1000, 1, 3, 4);
    // Bytes 64..127 hold their own offset, so each extended field shows which reply offset it came
    // from.
    for (unsigned i = 64; i < 128; ++i) v[i] = static_cast<uint8_t>(i);
    const struct {
        const char* name;
        uint8_t composite;
        bool bit7;
        uint8_t serialFrom;
        uint32_t word88;
    } cases[] = {
        {"basic layout", 0, false, 0, 0},
        {"extended, serial at 94", 1, false, 94, 0},
        {"extended, serial at 100", 1, true, 100, 0x5B5A5958},
    };
    // Without composite volumes, bytes 0..63 are copied and 64..119 zeroed. With them, volumeFlags
    // comes from 64 and keyAssigned from 86, and bit 7 of byte 48 picks the serial source: 94
    // without it, 100 with it. With bit 7, rsv88 also takes bytes 88..91. Bytes 108..119 stay
    // zero.
    for (const auto& c : cases) {
        fw->sys.compositeVolumes = c.composite;
        Sync();
        Bytes reply = v;
        if (c.bit7) reply[48] |= 0x80;
        fw->volumes[0] = reply;
        sGUI_VOLUMESET vol;
        ASSERT_EQ(lib.KivGetVolSetInfo(0, &vol), 0u) << c.name;
        const uint8_t* r = reinterpret_cast<const uint8_t*>(&vol);
        EXPECT_EQ(Bytes(r, r + 64), Bytes(reply.begin(), reply.begin() + 64)) << c.name;
        if (!c.composite) {
            EXPECT_EQ(Bytes(r + 64, r + 120), Bytes(56, 0)) << c.name;
            continue;
        }
        EXPECT_EQ(vol.volumeFlags.get(), rd32(reply.data() + 64)) << c.name;
        EXPECT_EQ(vol.keyAssigned, 86) << c.name;
        EXPECT_EQ(vol.rsv87, 0) << c.name;
        EXPECT_EQ(vol.rsv88.get(), c.word88) << c.name;
        EXPECT_EQ(Bytes(vol.volumeSerial, vol.volumeSerial + 16),
                  Bytes(reply.begin() + c.serialFrom, reply.begin() + c.serialFrom + 16)) << c.name;
        EXPECT_EQ(Bytes(r + 108, r + 120), Bytes(12, 0)) << c.name;
    }
    // Capacity low word 0: no such volume, even with a high word.
    Bytes none = Volume(0, 0, 0, 0);
    // High word 7 at offset 20 does not make a volume; with low word 0 the read gives 18 and a
    // zeroed record.
    wr32(none.data() + 20, 7);
    fw->volumes[1] = none;
    sGUI_VOLUMESET vol;
    EXPECT_EQ(lib.KivGetVolSetInfo(1, &vol), 18u);
    EXPECT_EQ(vol.capacityHigh.get(), 0u);
}

TEST_F(Records, DriveReads) {
    fw->drives[{0, 4}] = Drive(DS_FREE);
    sGUI_PHY_DRV d;
    ASSERT_EQ(lib.KivGetPhysicalDriveInfo(4, &d), 0u);
    EXPECT_EQ(std::string(FwText<40>(d.modelName).c_str()), "DISK");
    EXPECT_EQ(lib.KivGetPhysicalDriveInfo(5, &d), 18u);
    // The enclosure byte is sent as 0 unless the controller is SAS.
    ASSERT_EQ(lib.KivGetPhysicalDriveInfo(3, 4, &d), 0u);
    // Without SAS, the enclosure argument 3 is not sent: frame byte 7 is 0.
    EXPECT_EQ(fw->requests.back().frame[7], 0);

    // interfaceType 3 makes the library treat the controller as SAS. The one-argument read then
    // returns 72 without sending or touching the record.
    fw->sys.interfaceType = 3;
    Sync();
    std::memset(&d, 0x5A, sizeof(d));
    size_t before = fw->requests.size();
    EXPECT_EQ(lib.KivGetPhysicalDriveInfo(4, &d), 72u);
    EXPECT_EQ(fw->requests.size(), before);
    EXPECT_EQ(d.modelName[0], 0x5A) << "record untouched";
    fw->drives[{2, 4}] = Drive(DS_SATA | DS_FREE);
    ASSERT_EQ(lib.KivGetPhysicalDriveInfo(2, 4, &d), 0u);
    // For SAS, frame bytes 6 and 7 carry slot 4 and enclosure 2.
    EXPECT_EQ(Bytes(fw->requests.back().frame.begin() + 6, fw->requests.back().frame.begin() + 8), (Bytes{4, 2}));
    // State with a zero low byte: empty slot.
    fw->drives[{2, 5}] = Drive(DS_SATA);
    // DS_SATA alone leaves the state's low byte zero, which reads as an empty slot: 18.
    EXPECT_EQ(lib.KivGetPhysicalDriveInfo(2, 5, &d), 18u);
}

TEST_F(Records, EnclosureProperty) {
    sGUI_ENC_PROPERTY p;
    // Enclosure reads need SAS and otherwise return 72. A null record or an index above
    // enclosureCount gives 6.
    EXPECT_EQ(lib.KivGetEnclosureProperty(0, &p), 72u) << "not SAS";
    fw->sys.interfaceType = 3;
    fw->sys.enclosureCount = 2;
    Sync();
    EXPECT_EQ(lib.KivGetEnclosureProperty(0, nullptr), 6u);
    EXPECT_EQ(lib.KivGetEnclosureProperty(3, &p), 6u);
    Bytes e(64, 0);
    std::memcpy(e.data(), "VENDORXX", 8);
    e[28] = 1;
    e[30] = 12;
    fw->enclosures[2] = e;
    ASSERT_EQ(lib.KivGetEnclosureProperty(2, &p), 0u) << "the count itself addresses the controller";
    // SlotCount comes from byte 30 of the raw enclosure record.
    EXPECT_EQ(p.SlotCount(), 12);
    // Compared from byte 5 up to, but not including, the last byte; the index 2 sits between 27
    // and 0.
    EXPECT_EQ(Bytes(fw->requests.back().frame.begin() + 5, fw->requests.back().frame.end() - 1), (Bytes{27, 2, 0}));
}

// Without SAS, every index below maxRaidSets is probed; those the firmware lacks are skipped.
TEST_F(Records, RaidSetMapByIndex) {
    fw->sys.maxRaidSets = 8;
    Sync();
    fw->raidSets[1] = RaidSet(2, {});
    fw->raidSets[4] = RaidSet(3, {});
    auto map = std::make_unique<_RAID_MAP>();
    ASSERT_EQ(lib.KivHelpBuildRaidSetMap(map.get()), 0u);
    ASSERT_EQ(map->count.get(), 2u);
    EXPECT_EQ(map->entry[0].index.get(), 1u);
    EXPECT_EQ(map->entry[1].index.get(), 4u);
    EXPECT_EQ(map->entry[1].set.memberCount, 3);
    // A failing read stops the scan and is returned.
    fw->failingRaidSets = {3};
    // Set 3 fails, so the scan stops after listing set 1 and returns the read's 79.
    ASSERT_EQ(lib.KivHelpBuildRaidSetMap(map.get()), 79u);
    EXPECT_EQ(map->count.get(), 1u);
}

// With SAS, bit b of byte n names set 8n+b, and only named sets below maxRaidSets are read. 0x01,
// 0x12 name 0, 9 and 12; 12 is dropped, and set 5 is never read although present.
TEST_F(Records, RaidSetMapByBitmap) {
    fw->sys.interfaceType = 3;
    fw->sys.maxRaidSets = 12;
    Sync();
    fw->raidSets[0] = RaidSet(2, {});
    fw->raidSets[9] = RaidSet(4, {});
    fw->raidSets[5] = RaidSet(4, {});   // exists but not in the bit map
    fw->raidBitmap = {0x01, 0x02 | 0x10};   // sets 0, 9 and 12 (beyond maxRaidSets)
    auto map = std::make_unique<_RAID_MAP>();
    ASSERT_EQ(lib.KivHelpBuildRaidSetMap(map.get()), 0u);
    ASSERT_EQ(map->count.get(), 2u);
    EXPECT_EQ(map->entry[1].index.get(), 9u);
    EXPECT_EQ(fw->Count(CMD_GET_RAIDSET), 2u);
    const Bytes& ext = fw->requests[1].frame;
    // The second recorded request has a 7-byte head and 525 bytes: 8 at byte 6, the extension
    // signature at 7..14, and 4 at 15.
    ASSERT_EQ(ext.size(), 525u + 7u);
    EXPECT_EQ(ext[6], 8);
    EXPECT_EQ(std::string(ext.begin() + 7, ext.begin() + 15), kExtSignature);
    EXPECT_EQ(ext[15], 4);
}

TEST_F(Records, VolumeMapByRaidSetsWithSplitList) {
    fw->sys.maxRaidSets = 3;
    fw->sys.maxVolumeSets = 128;
    Sync();
    // RAID set 0 holds 20 volumes: positions 16.. come from offset 128.
    sGUI_RAIDSET big{};
    // Volumes are listed set by set in list order: set 0's twenty (100 down to 81), then set 2's 7
    // and 8, 22 in all.
    big.memberCount = 4;
    big.volumeCount = 20;
    for (unsigned i = 0; i < 20; ++i) big.SetVolumeIndexAt(i, static_cast<uint8_t>(100 - i));
    fw->raidSets[0] = FakeFirmware::Record(&big, sizeof(big));
    fw->raidSets[2] = RaidSet(2, {7, 8});
    for (unsigned i = 0; i < 20; ++i) fw->volumes[static_cast<uint8_t>(100 - i)] = Volume(1 + i, 0, 0, 0);
    fw->volumes[7] = Volume(9, 0, 1, 0);
    fw->volumes[8] = Volume(9, 0, 2, 0);
    auto map = std::make_unique<_VOL_MAP>();
    ASSERT_EQ(lib.KivHelpBuildVolumeSetMap(map.get()), 0u);
    ASSERT_EQ(map->count.get(), 22u);
    EXPECT_EQ(map->entry[0].index.get(), 100u);
    EXPECT_EQ(map->entry[16].index.get(), 84u);
    EXPECT_EQ(map->entry[19].index.get(), 81u);
    EXPECT_EQ(map->entry[20].index.get(), 7u);
    // Positions are 1-based: 17 gives entry[16] (84) and 21 gives entry[20] (7). Position 0, and
    // anything past the count (23 > 22), gives -1.
    EXPECT_EQ(lib.GetVolumeSetPhysicalLocation(17), 84);
    EXPECT_EQ(lib.GetVolumeSetPhysicalLocation(21), 7);
    EXPECT_EQ(lib.GetVolumeSetPhysicalLocation(23), -1);
    EXPECT_EQ(lib.GetVolumeSetPhysicalLocation(0), -1);

    // A failing volume ends the scan of its RAID set only.
    fw->failingVolumes = {98};
    // 98 is set 0's third volume, so set 0 contributes 100 and 99 before set 2 adds 7 and 8: four
    // entries.
    ASSERT_EQ(lib.KivHelpBuildVolumeSetMap(map.get()), 0u);
    EXPECT_EQ(map->count.get(), 4u);
    EXPECT_EQ(map->entry[2].index.get(), 7u);
    // A failing RAID set ends the whole scan.
    fw->failingRaidSets = {1};
    // failingVolumes still holds 98, so set 0 again gives two entries before set 1 fails and 79 is
    // returned.
    EXPECT_EQ(lib.KivHelpBuildVolumeSetMap(map.get()), 79u);
    EXPECT_EQ(map->count.get(), 2u);
}

TEST_F(Records, VolumeCountBeyondTheListIsClamped) {
    fw->sys.maxRaidSets = 1;
    fw->sys.maxVolumeSets = 255;
    Sync();
    sGUI_RAIDSET s{};
    s.memberCount = 2;
    // A claimed count of 250 is read for only 128 positions: 128 volume reads and 128 entries, so
    // position 129 gives -1.
    s.volumeCount = 250;
    for (unsigned i = 0; i < 128; ++i) s.SetVolumeIndexAt(i, static_cast<uint8_t>(i));
    fw->raidSets[0] = FakeFirmware::Record(&s, sizeof(s));
    for (unsigned i = 0; i < 130; ++i) fw->volumes[static_cast<uint8_t>(i)] = Volume(5, 0, 0, 0);
    auto map = std::make_unique<_VOL_MAP>();
    ASSERT_EQ(lib.KivHelpBuildVolumeSetMap(map.get()), 0u);
    EXPECT_EQ(map->count.get(), 128u);
    EXPECT_EQ(fw->Count(CMD_GET_VOLSET), 128u);
    EXPECT_EQ(lib.GetVolumeSetPhysicalLocation(129), -1);
}

TEST_F(Records, VolumeMapByBitmaps) {
    fw->sys.interfaceType = 3;
    fw->sys.maxVolumeSets = 16;
    Sync();
    // Bit b of byte n names volume 8n+b. The first map names 1 and 3; the second names 2, 3, 4 and
    // 9. Volume 2 is requested but missing, and 3 is not read again, so five reads yield 1, 3, 4,
    // 9.
    for (uint8_t i : {1, 3, 4, 9}) fw->volumes[i] = Volume(10 + i, 0, i, 0);
    fw->volBitmapFirst = {0x08 | 0x02};          // 1, 3
    fw->volBitmap = {0x10 | 0x08 | 0x04, 0x02};   // 2 (missing), 3 (dup), 4, 9
    auto map = std::make_unique<_VOL_MAP>();
    ASSERT_EQ(lib.KivHelpBuildVolumeSetMap(map.get()), 0u);
    ASSERT_EQ(map->count.get(), 4u);
    const uint32_t want[] = {1, 3, 4, 9};
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(map->entry[i].index.get(), want[i]);
    EXPECT_EQ(fw->Count(CMD_GET_VOLSET), 5u) << "3 is read once";

    // The failed first map loses volume 1, but the second still lists 3, 4 and 9.
    fw->failVolBitmapFirst = true;   // the second request is made anyway
    ASSERT_EQ(lib.KivHelpBuildVolumeSetMap(map.get()), 0u);
    ASSERT_EQ(map->count.get(), 3u);
    EXPECT_EQ(map->entry[0].index.get(), 3u);
}

TEST_F(Records, DeviceMapBySlot) {
    // Without SAS, slots 0..driveSlotCount-1 are each read and listed; empty ones come back with
    // state 0.
    fw->sys.driveSlotCount = 5;
    Sync();
    fw->drives[{0, 1}] = Drive(DS_FREE);
    fw->drives[{0, 3}] = Drive(DS_HOTSPARE);
    auto map = std::make_unique<_DRV_MAP>();
    ASSERT_EQ(lib.KivHelpBuildDeviceMap(map.get()), 0u);
    ASSERT_EQ(map->count.get(), 5u) << "empty slots listed too";
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(map->entry[i].slot, i);
    EXPECT_EQ(map->entry[1].drv.driveState.get(), DS_FREE);
    EXPECT_EQ(map->entry[2].drv.driveState.get(), 0);
    // A failed read of slot 2 ends the map with 79 after slots 0 and 1.
    fw->failingDrives = {{0, 2}};
    EXPECT_EQ(lib.KivHelpBuildDeviceMap(map.get()), 79u);
    EXPECT_EQ(map->count.get(), 2u);
}

TEST_F(Records, DeviceMapByEnclosure) {
    fw->sys.interfaceType = 3;
    fw->sys.enclosureCount = 3;
    Sync();
    // Byte 28 is the enclosure type and byte 30 its slot count. Type 4 is passed over while types
    // 1 and 3 are walked.
    auto enc = [](uint8_t type, uint8_t slots) {
        Bytes e(64, 0);
        e[28] = type;
        e[30] = slots;
        return e;
    };
    fw->enclosures[0] = enc(1, 3);
    fw->enclosures[1] = enc(4, 8);   // not a drive enclosure
    fw->enclosures[2] = enc(3, 2);
    fw->drives[{0, 0}] = Drive(DS_FREE);
    fw->drives[{2, 1}] = Drive(DS_SATA | DS_FREE);
    // A firmware failure on slot (0, 1) drops only that slot. Empty slots (0, 2) and (2, 0) are
    // still listed.
    fw->failingDrives = {{0, 1}};
    auto map = std::make_unique<_DRV_MAP>();
    ASSERT_EQ(lib.KivHelpBuildDeviceMap(map.get()), 0u);
    ASSERT_EQ(map->count.get(), 4u) << "failed slot skipped, the scan goes on";
    const std::pair<uint8_t, uint8_t> want[] = {{0, 0}, {0, 2}, {2, 0}, {2, 1}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(map->entry[i].enclosure, want[i].first);
        EXPECT_EQ(map->entry[i].slot, want[i].second);
    }
    // A failed enclosure read ends the map with its result.
    fw->failingEnclosures = {2};
    // Enclosure 2 fails, so the two entries from enclosure 0 stay and 79 is returned.
    EXPECT_EQ(lib.KivHelpBuildDeviceMap(map.get()), 79u);
    EXPECT_EQ(map->count.get(), 2u);
}

TEST_F(Records, DeviceMapEndsWhenTheLinkFails) {
    fw->sys.interfaceType = 3;
    fw->sys.enclosureCount = 2;
    Sync();
    Bytes e(64, 0);
    e[28] = 1;
    e[30] = 4;
    fw->enclosures[0] = e;
    fw->enclosures[1] = e;
    // A firmware refusal only skips a slot, but a transport failure ends the walk with its own
    // code: receive time-out 20, send time-out 19, controller failure 21.
    fw->failingDrives = {{0, 0}};   // the firmware's answer about one slot: skipped
    auto map = std::make_unique<_DRV_MAP>();
    // Slot (0, 2) gets no answer at all: the walk ends there with the
    // transport's result, even though slot (0, 3) would answer.
    const struct {
        int32_t transport;
        uint32_t rc;
    } cases[] = {{IF_ERR_RECV_TIMEOUT, 20}, {IF_ERR_SEND_TIMEOUT, 19}, {IF_ERR_CTRL_FAILED, 21}};
    for (const auto& c : cases) {
        fw->requests.clear();
        fw->transportResult = [&c](const test::FakeTransport::Request& r) -> int32_t {
            // Request data holds the slot at 0 and the enclosure at 1, so only enclosure 0, slot 2
            // fails at the transport.
            return r.code == CMD_GET_PHYDRV && r.data.size() >= 2 && r.data[1] == 0 && r.data[0] == 2 ? c.transport
                                                                                                       : 0;
        };
        EXPECT_EQ(lib.KivHelpBuildDeviceMap(map.get()), c.rc) << c.transport;
        // Slot 1 has no drive but is listed as an empty slot.
        EXPECT_EQ(map->count.get(), 1u) << "slot 1 listed, slot 0 skipped";
        EXPECT_EQ(map->entry[0].slot, 1);
        EXPECT_EQ(fw->Count(CMD_GET_PHYDRV), 3u) << "no request after the failure";
    }
    // A dead link costs one time-out, not one per slot.
    fw->requests.clear();
    // Every drive read times out: the walk stops after the first request, with 20 and an empty
    // map.
    fw->transportResult = [](const test::FakeTransport::Request& r) -> int32_t {
        return r.code == CMD_GET_PHYDRV ? IF_ERR_RECV_TIMEOUT : 0;
    };
    EXPECT_EQ(lib.KivHelpBuildDeviceMap(map.get()), 20u);
    EXPECT_EQ(fw->Count(CMD_GET_PHYDRV), 1u);
    EXPECT_EQ(map->count.get(), 0u);
}

TEST_F(Records, DeviceMapStopsAtCapacity) {
    fw->sys.interfaceType = 3;
    fw->sys.enclosureCount = 2;
    Sync();
    Bytes e(64, 0);
    e[28] = 1;
    // Two enclosures of 255 slots would give 510 entries, but the map stops at 320, and no slot
    // after that is read.
    e[30] = 255;
    fw->enclosures[0] = e;
    fw->enclosures[1] = e;
    auto map = std::make_unique<_DRV_MAP>();
    ASSERT_EQ(lib.KivHelpBuildDeviceMap(map.get()), 0u);
    EXPECT_EQ(map->count.get(), 320u);
    EXPECT_EQ(fw->Count(CMD_GET_PHYDRV), 320u);
}

}  // namespace
}  // namespace zv
