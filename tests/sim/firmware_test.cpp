/*
 * Tests a simulated RAID controller end to end: MakeController parses a text description into
 * controller state, Call wraps a command code and its data in a request frame, and HandleFrame
 * returns the reply frame that Payload or StatusOf take apart. Each reply is checked either as a
 * status letter or by copying its payload into a record struct and reading fields or raw byte
 * offsets. A controller keeps its state across calls, so in the password tests each answer depends
 * on the logins, logouts and password changes made before it. Some tests edit State() directly,
 * calling Derive afterwards where derived records must follow the edit.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kivlib/records.h"
#include "sim/firmware.h"
#include "sim_test_util.h"

namespace zv {
namespace {

using simtest::ExtData;
using simtest::PasswordData;
using simtest::Payload;
using simtest::Request;
using simtest::StatusOf;

// A controller with five drives in slots 0, 1, 2, 3 and 5, so slot 4 stays empty. RAID set 3 holds
// drives 0 to 2, and volumes 2 and 20 both sit on it. Volume 2's capacity 0x100000001 needs more
// than 32 bits, which exercises the high capacity word.
const char kSata[] = R"(
[controller]
identification = Movra RAID Subsystem
model = KIV-7310
vendor = "Movra Storage"
serial = SER0001
firmware = V1.56 2021-03-02
name_suffix = -X
interface = 2
slots = 8
max_raidsets = 16
max_volumes = 32
ethernet = 1
ip = 192.168.1.50
composite = 1
event_capacity = 256
cpu_mhz = 800

[drive 0]
model = DiskA
serial = SA
capacity = 3000
[drive 1]
model = DiskB
serial = SB
capacity = 2000
[drive 2]
capacity = 5000
[drive 3]
capacity = 5000
hotspare = global
[drive 5]
capacity = 5000
state = failed

[raidset 3]
name = Set3
members = 0, 1, 2
free_segments = 7, 9

[volume 2]
name = VolA
raidset = 3
capacity = 0x100000001
level = 3
channel = 0
id = 1
lun = 2
serial = SERIAL-A

[volume 20]
name = VolB
raidset = 3
capacity = 500
serial = SERIAL-B
serial_late = 1
word88 = 0xdeadbeef
flags = 0x100000

[event]
category = raidset
code = 1
name = first
[event]
category = device
code = 2
name = second
)";

// Builds the controller from the state of the parse result; the default argument gives the SATA
// description above.
sim::SimController MakeController(const std::string& text = kSata) {
    return sim::SimController(simtest::MustParse(text).state);
}

// Returns the whole reply frame, not just its payload, so tests can check either the status letter
// or the data.
std::vector<uint8_t> Call(sim::SimController& c, uint8_t code, const std::vector<uint8_t>& data = {}) {
    std::vector<uint8_t> f = Request(code, data);
    return c.HandleFrame(f.data(), f.size());
}

// The record starts zeroed and takes at most sizeof(T) bytes. A shorter payload leaves the tail
// zero, a longer one is cut off, and an empty one fails the expectation and yields an all-zero
// record.
template <typename T>
T Decode(const std::vector<uint8_t>& payload) {
    T rec{};
    EXPECT_FALSE(payload.empty());
    std::memcpy(&rec, payload.data(), std::min(payload.size(), sizeof(T)));
    return rec;
}

TEST(Firmware, IdentifyRecordHoldsTextAndModel) {
    auto c = MakeController();
    // The identification text fills bytes 0..19 and the model bytes 20..27, so "KIV-7310" from the
    // description ends in "7310" at byte 24.
    std::vector<uint8_t> p = Payload(Call(c, CMD_IDENTIFY));
    ASSERT_EQ(p.size(), kIdentifyRecordLen);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data()), 20), "Movra RAID Subsystem");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data() + 20), 8), "KIV-7310");
    // The model number starts at byte 24.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data() + 24), 4), "7310");
}

TEST(Firmware, SystemInformationRecord) {
    auto c = MakeController();
    std::vector<uint8_t> p = Payload(Call(c, CMD_GET_SYSINFO));
    ASSERT_EQ(p.size(), 256u);
    auto s = Decode<sSYSTEM_INFO>(p);
    EXPECT_STREQ(FwText<16>(s.serialNumber).c_str(), "SER0001");
    EXPECT_STREQ(FwText<16>(s.firmwareVersion).c_str(), "V1.56 2021-03-02");
    EXPECT_STREQ(FwText<8>(s.controllerName).c_str(), "KIV-7310");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.controllerNameSuffix)), "-X");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data())), "Movra Storage");
    EXPECT_EQ(s.interfaceType, 2);
    EXPECT_EQ(s.driveSlotCount, 8);
    EXPECT_EQ(s.maxRaidSets, 16);
    EXPECT_EQ(s.maxVolumeSets, 32);
    EXPECT_EQ(s.hasEthernet, 1);
    EXPECT_EQ(p[116], 192);
    EXPECT_EQ(p[119], 50);
    EXPECT_EQ(rd32(p.data() + 124), 800u);
    EXPECT_EQ(rd32(p.data() + 148), 256u);
    EXPECT_EQ(s.compositeVolumes, 1);
}

// Request data is the RAID set index; set 3 is the one defined in the description.
TEST(Firmware, RaidSetRecord) {
    auto c = MakeController();
    std::vector<uint8_t> p = Payload(Call(c, CMD_GET_RAIDSET, {3}));
    ASSERT_EQ(p.size(), 272u);
    auto r = Decode<sGUI_RAIDSET>(p);
    EXPECT_STREQ(FwText<16>(r.raidSetName).c_str(), "Set3");
    EXPECT_EQ(r.memberCount, 3);
    EXPECT_EQ(r.priorMemberCount, 3);
    EXPECT_EQ(r.memberSlot[0], 0);
    EXPECT_EQ(r.memberSlot[2], 2);
    // The smallest member decides the member size.
    EXPECT_EQ(JoinCapacity(r.memberSizeLow, r.memberSizeHigh), 2000u);
    // Both volumes name raidset 3, so both are listed, in index order 2 then 20.
    ASSERT_EQ(r.volumeCount, 2);
    EXPECT_EQ(r.VolumeIndexAt(0), 2);
    EXPECT_EQ(r.VolumeIndexAt(1), 20);
    // free_segments = 7, 9 gives a count of 2 and 9 in the second entry.
    EXPECT_EQ(r.freeSegmentCount, 2);
    EXPECT_EQ(r.freeSegment[1].get(), 9u);
    EXPECT_EQ(r.raidSetState & 0x04, 0x04);

    // An index without a RAID set: a full record whose member count is 0.
    std::vector<uint8_t> empty = Payload(Call(c, CMD_GET_RAIDSET, {0}));
    ASSERT_EQ(empty.size(), 272u);
    // Byte 61 is checked as the member count of the empty record.
    EXPECT_EQ(empty[61], 0);
}

// Twenty volumes on one RAID set show the split layout: indices 0..15 fill bytes 64..79, indices
// 16..19 continue at 128..131, and byte 80 stays zero.
TEST(Firmware, RaidSetVolumeListSplitsAtSixteen) {
    std::string text = "[controller]\n[drive 0]\ncapacity=10\n[raidset 0]\nmembers=0\n";
    for (int i = 0; i < 20; ++i)
        text += "[volume " + std::to_string(i) + "]\nraidset=0\ncapacity=1\n";
    auto c = MakeController(text);
    auto r = Decode<sGUI_RAIDSET>(Payload(Call(c, CMD_GET_RAIDSET, {0})));
    ASSERT_EQ(r.volumeCount, 20);
    // The same request is sent again to read raw offsets rather than struct fields.
    std::vector<uint8_t> p = Payload(Call(c, CMD_GET_RAIDSET, {0}));
    EXPECT_EQ(p[64 + 15], 15);
    EXPECT_EQ(p[128], 16);
    EXPECT_EQ(p[131], 19);
    EXPECT_EQ(p[80], 0);   // not spilled into the gap
}

TEST(Firmware, VolumeRecordExtendedLayoutAndSerialPositions) {
    auto c = MakeController();
    std::vector<uint8_t> p = Payload(Call(c, CMD_GET_VOLSET, {2}));
    ASSERT_EQ(p.size(), 120u);
    auto v = Decode<sGUI_VOLUMESET>(p);
    EXPECT_STREQ(FwText<16>(v.volumeName).c_str(), "VolA");
    // 0x100000001 comes back as low word 1 and high word 1. The member count 3 comes from RAID set
    // 3, not from the volume section.
    EXPECT_EQ(JoinCapacity(v.capacityLow, v.capacityHigh), 0x100000001ull);
    EXPECT_EQ(v.raidLevel, 3);
    EXPECT_EQ(v.scsiChannel, 0);
    EXPECT_EQ(v.scsiId, 1);
    EXPECT_EQ(v.scsiLun, 2);
    EXPECT_EQ(v.memberCount, 3);
    EXPECT_EQ(v.raidSetIndex, 3);
    // Bit 7 of byte 48 clear: serial at 94..109, word 88 zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data() + 94)), "SERIAL-A");
    EXPECT_EQ(rd32(p.data() + 88), 0u);

    // Volume 20 has serial_late set: bit 7 of byte 48 is on, the serial moves to byte 100, word 88
    // carries the word88 value, and the flags 0x100000 read back at offset 64 as VF_COMPOSITE.
    std::vector<uint8_t> q = Payload(Call(c, CMD_GET_VOLSET, {20}));
    ASSERT_EQ(q.size(), 120u);
    EXPECT_EQ(q[48] & 0x80, 0x80);
    EXPECT_EQ(q[48] & 0x7F, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(q.data() + 100)), "SERIAL-B");
    EXPECT_EQ(rd32(q.data() + 88), 0xDEADBEEFu);
    EXPECT_EQ(rd32(q.data() + 64), VF_COMPOSITE);

    // No such volume: capacity word 0.
    std::vector<uint8_t> none = Payload(Call(c, CMD_GET_VOLSET, {7}));
    ASSERT_EQ(none.size(), 120u);
    EXPECT_EQ(rd32(none.data() + 16), 0u);
}

TEST(Firmware, VolumeRecordBasicLayoutWithoutCompositeSupport) {
    auto c = MakeController(std::string(kSata) + "\n");
    // Clearing composite support after construction switches volume replies to the 64-byte layout.
    // The capacity word at 16 holds 1, the low half of 0x100000001.
    c.State().sys.compositeVolumes = 0;
    std::vector<uint8_t> p = Payload(Call(c, CMD_GET_VOLSET, {2}));
    ASSERT_EQ(p.size(), 64u);
    EXPECT_EQ(rd32(p.data() + 16), 1u);
}

TEST(Firmware, DriveRecords) {
    auto c = MakeController();
    // Request data is {slot, enclosure}. Slot 0 is a member of set 3; slot 3 is a global hot spare
    // and slot 5 failed, both reporting RAID set 255.
    struct Case { uint8_t slot; uint16_t state; uint8_t raidSet; };
    const Case cases[] = {
        {0, DS_MEMBER_A | DS_MEMBER_B, 3},
        {3, DS_HOTSPARE, 255},
        {5, DS_FAILED, 255},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> p = Payload(Call(c, CMD_GET_PHYDRV, {k.slot, 0}));
        ASSERT_EQ(p.size(), 274u);
        auto d = Decode<sGUI_PHY_DRV>(p);
        EXPECT_EQ(d.driveState.get(), k.state) << "slot " << int(k.slot);
        EXPECT_EQ(d.raidSetIndex, k.raidSet) << "slot " << int(k.slot);
    }
    auto d0 = Decode<sGUI_PHY_DRV>(Payload(Call(c, CMD_GET_PHYDRV, {0, 0})));
    EXPECT_STREQ(FwText<40>(d0.modelName).c_str(), "DiskA");
    EXPECT_EQ(JoinCapacity(d0.capacityLow, d0.capacityHigh), 3000u);
    // Drive 0's section sets no temperature, so 35 is the value the simulator supplies on its own.
    EXPECT_EQ(d0.health.ata.entry[6].value, 35);   // temperature

    // An empty slot: zero low byte of the state word.
    std::vector<uint8_t> empty = Payload(Call(c, CMD_GET_PHYDRV, {4, 0}));
    ASSERT_EQ(empty.size(), 274u);
    // Byte 76 is the low byte of the drive state word; zero marks the empty slot 4.
    EXPECT_EQ(empty[76], 0);
}

// A SAS controller with two enclosures. Drives are keyed as enclosure:slot, the RAID set takes
// both of its members from enclosure 1, and both sensors belong to enclosure 1.
const char kSas[] = R"(
[controller]
interface = 3
ethernet = 0
[enclosure 0]
product = Inner
slots = 4
[enclosure 1]
vendor = Vend
product = Outer Box
revision = 0210
type = 2
slots = 12
[drive 1:3]
capacity = 100
sata = 0
rpm = 10000
temperature = 41
[drive 1:4]
capacity = 100
sata = 1
[drive 0:3]
capacity = 200
[raidset 0]
members = 1:3, 1:4
[sensor]
enclosure = 1
kind = fan
name = Fan A
value = 4000
value_b = 1
[sensor]
enclosure = 1
kind = temperature
name = T
value = 30
value_b = 2
)";

TEST(Firmware, SasDrivesAreAddressedByEnclosureAndSlot) {
    auto c = MakeController(kSas);
    // {3, 1} is slot 3 of enclosure 1, the drive written "1:3". sata = 0 leaves DS_SATA clear and
    // fills the SAS health fields.
    auto sasDrive = Decode<sGUI_PHY_DRV>(Payload(Call(c, CMD_GET_PHYDRV, {3, 1})));
    EXPECT_EQ(JoinCapacity(sasDrive.capacityLow, sasDrive.capacityHigh), 100u);
    EXPECT_EQ(sasDrive.driveState.get() & DS_SATA, 0);
    EXPECT_EQ(sasDrive.health.sas.rotationSpeed.get(), 10000);
    EXPECT_EQ(sasDrive.health.sas.temperature.get(), 41);
    auto sataDrive = Decode<sGUI_PHY_DRV>(Payload(Call(c, CMD_GET_PHYDRV, {4, 1})));
    EXPECT_EQ(sataDrive.driveState.get() & DS_SATA, DS_SATA);
    // {3, 0} reaches drive 0:3 with capacity 200, so the same slot number in another enclosure is
    // a different drive.
    auto other = Decode<sGUI_PHY_DRV>(Payload(Call(c, CMD_GET_PHYDRV, {3, 0})));
    EXPECT_EQ(JoinCapacity(other.capacityLow, other.capacityHigh), 200u);

    auto r = Decode<sGUI_RAIDSET>(Payload(Call(c, CMD_GET_RAIDSET, {0})));
    // RAID set members carry enclosure and slot in separate arrays: member 0 is enclosure 1,
    // member 1 is slot 4.
    EXPECT_EQ(r.memberEnclosure[0], 1);
    EXPECT_EQ(r.memberSlot[1], 4);
}

TEST(Firmware, EnclosureProperty) {
    auto c = MakeController(kSas);
    // Request data is {enclosure, page}. Page 0 is the 64-byte property record, with sensor counts
    // per kind from byte 31 on.
    std::vector<uint8_t> p = Payload(Call(c, CMD_HWMON, {1, 0}));
    ASSERT_EQ(p.size(), 64u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data()), 4), "Vend");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data() + 8), 9), "Outer Box");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data() + 24), 4), "0210");
    EXPECT_EQ(p[28], 2);
    EXPECT_EQ(p[30], 12);   // slots
    EXPECT_EQ(p[31], 0);    // voltage sensors
    EXPECT_EQ(p[32], 1);    // fans
    EXPECT_EQ(p[34], 1);    // temperatures
    // Readings: per kind with sensors, values A then values B.
    std::vector<uint8_t> rd = Payload(Call(c, CMD_HWMON, {1, 2}));
    ASSERT_EQ(rd.size(), 16u);
    EXPECT_EQ(rd32(rd.data()), 4000u);
    EXPECT_EQ(rd32(rd.data() + 4), 1u);
    EXPECT_EQ(rd32(rd.data() + 8), 30u);
    // Beyond the enclosures (the controller itself is enclosureCount).
    EXPECT_EQ(StatusOf(Call(c, CMD_HWMON, {3, 0})), 'G');
}

// In each bitmap, index n sets bit n % 8 of byte n / 8: RAID set 3 gives 0x08 in byte 0, and
// volume 20 gives 0x10 in byte 2.
TEST(Firmware, ExtendedBitmaps) {
    auto c = MakeController();
    std::vector<uint8_t> raid = Payload(Call(c, CMD_EXTENDED, ExtData(EXT_RAIDSET_BITMAP)));
    ASSERT_GE(raid.size(), 16u);
    EXPECT_EQ(raid[0], 0x08);   // RAID set 3
    for (size_t i = 1; i < raid.size(); ++i) EXPECT_EQ(raid[i], 0) << i;

    std::vector<uint8_t> all = Payload(Call(c, CMD_EXTENDED, ExtData(EXT_VOLSET_BITMAP)));
    ASSERT_GE(all.size(), 16u);
    EXPECT_EQ(all[0], 0x04);    // volume 2
    EXPECT_EQ(all[2], 0x10);    // volume 20
    // Function 6 lists the composite volumes only.
    std::vector<uint8_t> first = Payload(Call(c, CMD_EXTENDED, ExtData(EXT_VOLSET_BITMAP_FIRST)));
    ASSERT_GE(first.size(), 16u);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[2], 0x10);

    // Wrong signature, wrong signature length, too short, unknown function.
    EXPECT_EQ(StatusOf(Call(c, CMD_EXTENDED, ExtData(EXT_RAIDSET_BITMAP, kIdentSignature))), 'G');
    std::vector<uint8_t> badLen = ExtData(EXT_RAIDSET_BITMAP);
    // Byte 0 holds the signature length; changing it to 7 is refused.
    badLen[0] = 7;
    EXPECT_EQ(StatusOf(Call(c, CMD_EXTENDED, badLen)), 'G');
    EXPECT_EQ(StatusOf(Call(c, CMD_EXTENDED, std::vector<uint8_t>(5, 8))), 'G');
    // A well-formed request for an unknown function gets 'H' rather than 'G'.
    EXPECT_EQ(StatusOf(Call(c, CMD_EXTENDED, ExtData(200))), 'H');
}

TEST(Firmware, PasswordFlow) {
    std::string text = kSata;
    // The password line is inserted before the first drive section, so it lands in the controller
    // section.
    text.replace(text.find("[drive 0]"), 0, "password = Secret9\n");
    auto p = MakeController(text);
    // Identification and system information work without a login.
    EXPECT_FALSE(Payload(Call(p, CMD_IDENTIFY)).empty());
    EXPECT_EQ(Payload(Call(p, CMD_GET_SYSINFO)).size(), 256u);
    EXPECT_EQ(StatusOf(Call(p, CMD_GET_RAIDSET, {3})), 'M');
    // A wrong password gets 'J' and leaves the controller locked.
    EXPECT_EQ(StatusOf(Call(p, CMD_CHK_PASSWORD, PasswordData("wrong"))), 'J');
    EXPECT_EQ(StatusOf(Call(p, CMD_GET_RAIDSET, {3})), 'M');
    EXPECT_EQ(StatusOf(Call(p, CMD_CHK_PASSWORD, PasswordData("Secret9"))), 'A');
    EXPECT_EQ(Payload(Call(p, CMD_GET_RAIDSET, {3})).size(), 272u);
    // Logout ends the login.
    EXPECT_EQ(StatusOf(Call(p, CMD_LOGOUT)), 'A');
    EXPECT_EQ(StatusOf(Call(p, CMD_GET_VOLSET, {2})), 'M');
    // Changing the password also needs a login.
    EXPECT_EQ(StatusOf(Call(p, CMD_SET_PASSWORD, PasswordData("x"))), 'M');
    // A new password replaces the old one; an empty one removes it.
    EXPECT_EQ(StatusOf(Call(p, CMD_CHK_PASSWORD, PasswordData("Secret9"))), 'A');
    EXPECT_EQ(StatusOf(Call(p, CMD_SET_PASSWORD, PasswordData("New1"))), 'A');
    EXPECT_EQ(StatusOf(Call(p, CMD_LOGOUT)), 'A');
    EXPECT_EQ(StatusOf(Call(p, CMD_CHK_PASSWORD, PasswordData("Secret9"))), 'J');
    EXPECT_EQ(StatusOf(Call(p, CMD_CHK_PASSWORD, PasswordData("New1"))), 'A');
    // After the password is emptied, a logout no longer locks the RAID set command.
    EXPECT_EQ(StatusOf(Call(p, CMD_SET_PASSWORD, PasswordData(""))), 'A');
    EXPECT_EQ(StatusOf(Call(p, CMD_LOGOUT)), 'A');
    EXPECT_EQ(Payload(Call(p, CMD_GET_RAIDSET, {3})).size(), 272u);
}

TEST(Firmware, PasswordRequestsAreChecked) {
    auto c = MakeController();
    // Byte 0 is the length; 16 is refused, while the 15-character password below is accepted and
    // stored as given.
    std::vector<uint8_t> tooLong = PasswordData("abc");
    tooLong[0] = 16;
    EXPECT_EQ(StatusOf(Call(c, CMD_CHK_PASSWORD, tooLong)), 'G');
    // Ten bytes of value 1 are refused, and so is a password containing a space.
    EXPECT_EQ(StatusOf(Call(c, CMD_SET_PASSWORD, std::vector<uint8_t>(10, 1))), 'G');
    EXPECT_EQ(StatusOf(Call(c, CMD_SET_PASSWORD, PasswordData("a b"))), 'G');
    EXPECT_EQ(StatusOf(Call(c, CMD_SET_PASSWORD, PasswordData("abcdefghij12345"))), 'A');
    EXPECT_EQ(c.State().password, "abcdefghij12345");
}

// Builds a guarded write: len space bytes, byte 0 the signature length, the signature from byte 1,
// and the field copied at fieldAt, cut to fit. The caller must keep fieldAt within len and give
// sigLen readable signature bytes.
std::vector<uint8_t> IdentityData(size_t len, uint8_t sigLen, const char* sig, size_t fieldAt, const std::string& field) {
    std::vector<uint8_t> d(len, ' ');
    d[0] = sigLen;
    std::memcpy(d.data() + 1, sig, sigLen);
    std::memcpy(d.data() + fieldAt, field.data(), std::min(field.size(), len - fieldAt));
    return d;
}

TEST(Firmware, GuardedIdentityWrites) {
    auto c = MakeController();
    // Model (18): shows in the identify record and the system information.
    EXPECT_EQ(StatusOf(Call(c, CMD_SET_MODEL, IdentityData(25, 8, kIdentSignature, 17, "KIV-9000"))), 'A');
    std::vector<uint8_t> id = Payload(Call(c, CMD_IDENTIFY));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(id.data() + 20), 8), "KIV-9000");
    auto s = Decode<sSYSTEM_INFO>(Payload(Call(c, CMD_GET_SYSINFO)));
    EXPECT_STREQ(FwText<8>(s.controllerName).c_str(), "KIV-9000");
    // Vendor (17), padded with spaces on the wire.
    EXPECT_EQ(StatusOf(Call(c, CMD_SET_VENDOR, IdentityData(57, 8, kIdentSignature, 17, "New Vendor"))), 'A');
    std::vector<uint8_t> si = Payload(Call(c, CMD_GET_SYSINFO));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(si.data())), "New Vendor");
    // Serial (16): 15-byte signature, the field NUL-padded.
    std::vector<uint8_t> ser = IdentityData(33, 15, kSerialSignature, 17, std::string("SN77\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(StatusOf(Call(c, CMD_SET_SERIAL, ser)), 'A');
    s = Decode<sSYSTEM_INFO>(Payload(Call(c, CMD_GET_SYSINFO)));
    EXPECT_STREQ(FwText<16>(s.serialNumber).c_str(), "SN77");

    // Wrong guards change nothing.
    struct Bad { uint8_t code; std::vector<uint8_t> data; };
    // Each entry has one bad guard: wrong signature, one byte too short, different signature text,
    // or an 8-byte signature on the serial command.
    const Bad bad[] = {
        {CMD_SET_MODEL, IdentityData(25, 8, kExtSignature, 17, "BAD")},
        {CMD_SET_MODEL, IdentityData(24, 8, kIdentSignature, 17, "BAD")},   // short
        {CMD_SET_VENDOR, IdentityData(57, 8, "ZVIDWRT2", 17, "BAD")},
        {CMD_SET_SERIAL, IdentityData(33, 15, "ZVSERIALGUARD02", 17, "BAD")},
        {CMD_SET_SERIAL, IdentityData(33, 8, kIdentSignature, 17, "BAD")},
    };
    for (const Bad& b : bad) EXPECT_EQ(StatusOf(Call(c, b.code, b.data)), 'G') << int(b.code);
    // Model and vendor still hold the values written above, so the refused writes changed nothing.
    EXPECT_EQ(c.State().model, "KIV-9000");
    EXPECT_EQ(c.State().vendor, "New Vendor");
}

TEST(Firmware, JbodAnswersOnlyTheEnclosureCommandSet) {
    auto c = MakeController("[controller]\nidentification = Movra JBOD Subsystem\ninterface = 3\n[enclosure 0]\n");
    // Every one of the 256 codes is sent with 64 zero bytes. Enclosure-set codes must answer
    // something other than 'H', and every other code must get 'H'.
    for (int code = 0; code < 256; ++code) {
        std::vector<uint8_t> reply = Call(c, static_cast<uint8_t>(code), std::vector<uint8_t>(64, 0));
        const bool allowed = sim::SimController::IsEnclosureCommand(static_cast<uint8_t>(code));
        if (allowed) {
            EXPECT_NE(StatusOf(reply), 'H') << code;
        } else {
            EXPECT_EQ(StatusOf(reply), 'H') << code;
        }
    }
    // The enclosure set has exactly these ten codes; the count check keeps any extra code from
    // passing unnoticed.
    const int expected[] = {16, 17, 18, 19, 21, 23, 35, 50, 239, 244};
    int count = 0;
    for (int code = 0; code < 256; ++code) count += sim::SimController::IsEnclosureCommand(static_cast<uint8_t>(code));
    EXPECT_EQ(count, 10);
    for (int code : expected) EXPECT_TRUE(sim::SimController::IsEnclosureCommand(static_cast<uint8_t>(code)));
    EXPECT_EQ(Payload(Call(c, CMD_GET_SYSINFO)).size(), 256u);
}

TEST(Firmware, UnknownCodesAndBadFrames) {
    auto c = MakeController();
    EXPECT_EQ(StatusOf(Call(c, 0xEE)), 'H');
    // A RAID set request with no index byte is refused as malformed.
    EXPECT_EQ(StatusOf(Call(c, CMD_GET_RAIDSET)), 'G');   // index missing

    std::vector<uint8_t> f = Request(CMD_GET_SYSINFO);
    std::vector<uint8_t> badSum = f;
    // Flipping bits in the last byte gives a checksum error, 'L'.
    badSum.back() ^= 0x55;
    EXPECT_EQ(StatusOf(c.HandleFrame(badSum.data(), badSum.size())), 'L');
    std::vector<uint8_t> badHeader = f;
    badHeader[2] = 'b';
    // A corrupted header or a truncated frame gets an empty reply, no frame at all.
    EXPECT_TRUE(c.HandleFrame(badHeader.data(), badHeader.size()).empty());
    EXPECT_TRUE(c.HandleFrame(f.data(), f.size() - 1).empty());   // incomplete
    const uint8_t noCode[] = {0x5E, 0x01, 0x61, 0x00, 0x00, 0x00};
    // A hand-built frame with no command code is answered with 'G'.
    EXPECT_EQ(StatusOf(c.HandleFrame(noCode, sizeof noCode)), 'G');
}

TEST(Firmware, EventPagesHoldNewestFirst) {
    auto c = MakeController();
    // The poll payload is one byte, 2, matching the two events in the description.
    std::vector<uint8_t> pos = Payload(Call(c, CMD_POLL_EVENT));
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_EQ(pos[0], 2);
    std::vector<uint8_t> page = Payload(Call(c, CMD_GET_EVENT, {0}));
    // A page is 16 entries of 32 bytes, filled from the end: the newest event is entry 15, with
    // its name at byte 16 of the entry. Entry 13, where no event was stored, reads byte 0 as zero.
    ASSERT_EQ(page.size(), 512u);
    // Entry 15 is the newest event, entry 14 the one before.
    EXPECT_EQ(page[15 * 32], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(page.data() + 15 * 32 + 16)), "second");
    EXPECT_EQ(page[14 * 32], 1);
    EXPECT_EQ(page[13 * 32], 0);
    EXPECT_EQ(StatusOf(Call(c, CMD_CLEAR_EVENT)), 'A');
    // After clearing, the newest slot reads zero as well.
    EXPECT_EQ(Payload(Call(c, CMD_GET_EVENT, {0}))[15 * 32], 0);
}

TEST(Firmware, HandlersCanBeAddedAndReplaced) {
    auto c = MakeController();
    // Adds an echo handler for code 0x70, which has no handler of its own.
    c.SetHandler(0x70, [](sim::SimController&, const uint8_t* d, size_t n) {
        return sim::SimReply::Data(std::vector<uint8_t>(d, d + n));
    });
    std::vector<uint8_t> echoed = Payload(Call(c, 0x70, {1, 2, 3}));
    EXPECT_EQ(echoed, (std::vector<uint8_t>{1, 2, 3}));
    // Replaces the handler for one extended function; 'N' shows that the new handler answered.
    c.SetExtHandler(EXT_GET_RTC, [](sim::SimController&, const uint8_t*, size_t) {
        return sim::SimReply::Status('N');
    });
    EXPECT_EQ(StatusOf(Call(c, CMD_EXTENDED, ExtData(EXT_GET_RTC))), 'N');
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST(FirmwareState, DroppingARaidSetFreesItsMembers) {
    auto c = MakeController();
    // Derive runs after the RAID set is erased so the drive records are rebuilt from the edited
    // state. Slot 1 becomes free with RAID set 255, the hot spare in slot 3 keeps its state, and
    // the RAID set bitmap loses bit 3.
    c.State().raidSets.erase(3);
    c.State().Derive();
    auto d = Decode<sGUI_PHY_DRV>(Payload(Call(c, CMD_GET_PHYDRV, {1, 0})));
    EXPECT_EQ(d.driveState.get(), DS_FREE);
    EXPECT_EQ(d.raidSetIndex, 255);
    auto spare = Decode<sGUI_PHY_DRV>(Payload(Call(c, CMD_GET_PHYDRV, {3, 0})));
    EXPECT_EQ(spare.driveState.get(), DS_HOTSPARE);
    std::vector<uint8_t> map = Payload(Call(c, CMD_EXTENDED, ExtData(EXT_RAIDSET_BITMAP)));
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map[0], 0);
}

}  // namespace
}  // namespace zv
