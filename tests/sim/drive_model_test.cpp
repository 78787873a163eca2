// The simulated drives behind code 28: IDENTIFY and SMART pages, off-line
// self-tests and the read/write test on the task clock, SCSI commands, and
// the failures a scenario asks for. Driven through the protocol library
// over UDP on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kivlib/passthru.h"
#include "sim/sim_drives.h"
#include "sim_session.h"
#include "sim_test_util.h"

namespace zv {
namespace {

using test::SimSession;

// Six slots, with drives in slots 0 to 3, so slots 4 and 5 are empty. Drive 0 is a disk whose
// self-tests and read/write test run on ticks. Drive 1 is solid-state; its two smart_attr rows
// replace default attributes and its self-tests end with result 7. Drive 2 fails each listed
// operation with status letter O. Drive 3 fails only SCSI commands.
const char kSata[] = R"(
[controller]
interface = 2
slots = 6
[drive 0]
model = SimDisk SD2000A
serial = Z1E0A1B2
firmware = CC27
capacity = 3907029168
rpm = 5400
temperature = 41
selftest_ticks = 4, 12
rwtest_ticks = 2
rwtest_read_rate = 12000
rwtest_read_errors = 20
rwtest_write_errors = 10
[drive 1]
capacity = 1000000
ssd = 1
smart_attr = 231 7 7 10 7 0x13
smart_attr = 177 90 80 5 33
selftest_result = 7
[drive 2]
capacity = 1000000
fail = identify, smart, thresholds, prepare, selftest, rwtest, rwstop, rwstatus
fail_status = O
[drive 3]
capacity = 1000000
fail = scsi
)";

// The SMART attribute page of the drive with `index`, or empty.
_SMART_ATTR_DATA Page(SimSession& s, uint8_t index) {
    // Zeroed first so a failed read returns an all-zero page. EXPECT rather than ASSERT lets the
    // caller go on and report its own checks.
    _SMART_ATTR_DATA page;
    std::memset(&page, 0, sizeof page);
    EXPECT_EQ(s.Lib().KivExeSMART(SMART_READ_DATA, index, 0, &page), 0u);
    return page;
}

_RWTEST_STATUS RwStatus(SimSession& s, uint8_t index) {
    // Same pattern as Page: zeroed, then filled by SMART_RWTEST_STATUS for the drive at index.
    _RWTEST_STATUS st;
    std::memset(&st, 0, sizeof st);
    EXPECT_EQ(s.Lib().KivExeSMART(SMART_RWTEST_STATUS, index, 0, &st), 0u);
    return st;
}

_ATA_PASSTHROUGH_COMMAND Ata(uint8_t command, uint8_t features, uint8_t direction, uint8_t lbaLow = 0) {
    // Every register not set here stays zero, so lbaMid and lbaHigh are 0 unless a test sets them.
    // Direction 1 is used for commands that return data; IDENTIFY sent with 0 is refused below.
    _ATA_PASSTHROUGH_COMMAND c;
    std::memset(&c, 0, sizeof c);
    c.command = command;
    c.features = features;
    c.direction = direction;
    c.lbaLow = lbaLow;
    return c;
}

// ATA strings hold two characters per 16-bit word with the bytes swapped, so byte i is read from i
// ^ 1: i = 0 reads p[1], i = 1 reads p[0]. Trailing padding spaces are trimmed.
std::string AtaString(const uint8_t* p, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(p[i ^ 1]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Byte sum modulo 256; for example, 0xF0 + 0x20 wraps to 0x10. The IDENTIFY and SMART pages
// checked below must sum to 0 over their 512 bytes.
uint8_t Sum(const uint8_t* p, size_t n) {
    uint8_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + p[i]);
    return sum;
}

TEST(SimDrives, IdentifyData) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    _ATA_PASSTHROUGH_COMMAND c = Ata(0xEC, 0, 1);
    ASSERT_EQ(s.Lib().KivAtaPassthroughCmd(0, 0, &c), 0u);
    EXPECT_EQ(c.status, 0x50);
    // Byte offsets of ATA words: model at word 27, serial at word 10, firmware at word 23,
    // rotation rate at word 217 and 48-bit capacity at word 100.
    EXPECT_EQ(AtaString(c.data + 54, 40), "SimDisk SD2000A");
    EXPECT_EQ(AtaString(c.data + 20, 20), "Z1E0A1B2");
    EXPECT_EQ(AtaString(c.data + 46, 8), "CC27");
    EXPECT_EQ(rd16(c.data + 434), 5400);
    EXPECT_EQ(rd64(c.data + 200), 3907029168ull);
    EXPECT_EQ(SolidStateFlag(c.data), 0);
    EXPECT_EQ(Sum(c.data, 512), 0);

    c = Ata(0xEC, 0, 1);
    ASSERT_EQ(s.Lib().KivAtaPassthroughCmd(0, 1, &c), 0u);
    EXPECT_EQ(SolidStateFlag(c.data), 1);
    // IDENTIFY without its data phase is refused by the drive.
    c = Ata(0xEC, 0, 0);
    ASSERT_EQ(s.Lib().KivAtaPassthroughCmd(0, 0, &c), 0u);
    // The call itself returns 0, but the status differs from the success value 0x50 by its low bit
    // and the error register holds 0x04.
    EXPECT_EQ(c.status, 0x51);
    EXPECT_EQ(c.error, 0x04);
    // No drive in the slot.
    c = Ata(0xEC, 0, 1);
    // Slot 5 has no drive section, so the library returns 70 instead of a drive status.
    EXPECT_EQ(s.Lib().KivAtaPassthroughCmd(0, 5, &c), 70u);
}

TEST(SimDrives, SmartPagesBothWays) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    _SMART_ATTR_DATA page = Page(s, 1);
    _SMART_ATTR_THRE_DATA thr;
    ASSERT_EQ(s.Lib().KivExeSMART(SMART_READ_THRESHOLDS, 1, 0, &thr), 0u);
    // Both pages read from drive 1 keep the zero checksum.
    EXPECT_EQ(Sum(reinterpret_cast<uint8_t*>(&page), 512), 0);
    EXPECT_EQ(Sum(reinterpret_cast<uint8_t*>(&thr), 512), 0);
    // The scenario's attributes replace the defaults with the same id.
    std::vector<SmartRow> rows = DecodeSmartTable(page, thr, true);
    bool life = false, wear = false;
    for (const SmartRow& r : rows) {
        // Attribute 231 has value 7 below its threshold of 10, so it decodes as Failure. Attribute
        // 177 has value 90 against threshold 5, so it stays OK with raw 33.
        if (r.id == 231) {
            life = true;
            EXPECT_STREQ(r.name, "SSD Life Left");
            EXPECT_EQ(r.value, 7);
            EXPECT_EQ(r.threshold, 10);
            EXPECT_EQ(r.flags, 0x13);
            EXPECT_STREQ(r.state, "Failure");
        }
        if (r.id == 177) {
            wear = true;
            EXPECT_EQ(r.raw, 33u);
            EXPECT_STREQ(r.state, "OK");
        }
    }
    EXPECT_TRUE(life && wear);

    // The ATA form answers the same pages; SMART needs its LBA signature.
    _ATA_PASSTHROUGH_COMMAND c = Ata(0xB0, 0xD0, 1);
    ASSERT_EQ(s.Lib().KivAtaPassthroughCmd(0, 1, &c), 0u);
    EXPECT_EQ(0, std::memcmp(c.data, &page, 512));
    c = Ata(0xB0, 0xD1, 1);
    ASSERT_EQ(s.Lib().KivAtaPassthroughCmd(0, 1, &c), 0u);
    EXPECT_EQ(0, std::memcmp(c.data, &thr, 512));
    c = Ata(0xB0, 0xD0, 1);
    // With these signature bytes the drive answers with the error status, even though the call
    // returns 0.
    c.lbaMid = 0x4E;
    c.lbaHigh = 0xC2;
    ASSERT_EQ(s.Lib().KivAtaPassthroughCmd(0, 1, &c), 0u);
    EXPECT_EQ(c.status, 0x51);

    // The temperature attribute carries the drive's temperature.
    page = Page(s, 0);
    bool temperature = false;
    for (const _SMART_ATTR_ENTRY& a : page.attr)
        if (a.id == 194) {
            temperature = true;
            EXPECT_EQ(a.raw[0], 41);
        }
    EXPECT_TRUE(temperature);
}

TEST(SimDrives, SelfTestRunsOnTheTaskClock) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_EQ(Page(s, 0).selfTestStatus, 0x00);
    // The short test of drive 0 lasts 4 ticks. While it runs, the high nibble is F and the low
    // nibble falls from 9 to 5 after 2 ticks; the status is back to 0x00 when the test is done.
    ASSERT_EQ(s.Lib().KivExeSMART(SMART_OFFLINE, 0, 1, nullptr), 0u);   // short: 4 ticks
    EXPECT_EQ(Page(s, 0).selfTestStatus, 0xF9);
    s.Advance(2);
    EXPECT_EQ(Page(s, 0).selfTestStatus, 0xF5);
    s.Advance(2);
    EXPECT_EQ(Page(s, 0).selfTestStatus, 0x00);

    // Extended, aborted half-way through the ATA form.
    ASSERT_EQ(s.Lib().KivExeSMART(SMART_OFFLINE, 0, 2, nullptr), 0u);
    s.Advance(6);
    // After 6 ticks the extended test is still running; only the high nibble is checked.
    EXPECT_EQ(Page(s, 0).selfTestStatus & 0xF0, 0xF0);
    // SMART off-line with lbaLow 127, sent through ATA passthrough, aborts the running test.
    _ATA_PASSTHROUGH_COMMAND abort = Ata(0xB0, 0xD4, 0, 127);
    ASSERT_EQ(s.Lib().KivAtaPassthroughCmd(0, 0, &abort), 0u);
    EXPECT_EQ(abort.status, 0x50);
    EXPECT_EQ(Page(s, 0).selfTestStatus, 0x10);
    // The aborted status 0x10 stays after 20 more ticks, so the stopped test neither resumes nor
    // finishes.
    s.Advance(20);
    EXPECT_EQ(Page(s, 0).selfTestStatus, 0x10);

    // A drive whose tests end with a read failure.
    ASSERT_EQ(s.Lib().KivExeSMART(SMART_OFFLINE, 1, 1, nullptr), 0u);
    s.Advance(100);
    // selftest_result 7 lands in the high nibble as 0x70; 100 ticks outlasts any length set here.
    EXPECT_EQ(Page(s, 1).selfTestStatus, 0x70);
    // A test kind the drive does not know: its own refusal in the status bytes.
    EXPECT_EQ(s.Lib().KivExeSMART(SMART_OFFLINE, 0, 9, nullptr), 1u);
}

TEST(SimDrives, ReadWriteTest) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    EXPECT_EQ(RwStatus(s, 0).state, 0);
    // 10 percent at 2 ticks per percent takes 20 ticks. After 10 ticks the test is running and the
    // error counts are half the configured 20 and 10; after 20 it has finished with the full
    // counts.
    ASSERT_EQ(s.Lib().KivExeSMART(SMART_RWTEST_START, 0, 10, nullptr), 0u);   // 10 % at 2 ticks each
    s.Advance(10);
    _RWTEST_STATUS st = RwStatus(s, 0);
    EXPECT_EQ(st.state, RWTEST_RUNNING);
    EXPECT_EQ(st.readRate.get(), 12000u);
    EXPECT_EQ(st.writeRate.get(), 14000u);   // the default of a disk
    EXPECT_EQ(st.readErrors.get(), 10u);      // half-way
    EXPECT_EQ(st.writeErrors.get(), 5u);
    s.Advance(10);
    st = RwStatus(s, 0);
    EXPECT_EQ(st.state, RWTEST_FINISHED);
    EXPECT_EQ(st.readErrors.get(), 20u);
    EXPECT_EQ(st.writeErrors.get(), 10u);

    // Stopped while running: no result.
    ASSERT_EQ(s.Lib().KivExeSMART(SMART_RWTEST_START, 0, 100, nullptr), 0u);
    s.Advance(3);
    ASSERT_EQ(s.Lib().KivExeSMART(SMART_RWTEST_STOP, 0, 0, nullptr), 0u);
    EXPECT_EQ(RwStatus(s, 0).state, 0);
    // Stopping again changes nothing; a percentage outside 1..100 is refused.
    EXPECT_EQ(s.Lib().KivExeSMART(SMART_RWTEST_STOP, 0, 0, nullptr), 0u);
    // Percentages must lie in 1..100; both 0 and 101 give 71 without starting a test.
    EXPECT_EQ(s.Lib().KivExeSMART(SMART_RWTEST_START, 0, 0, nullptr), 71u);
    EXPECT_EQ(s.Lib().KivExeSMART(SMART_RWTEST_START, 0, 101, nullptr), 71u);
    // The solid-state default rates.
    ASSERT_EQ(s.Lib().KivExeSMART(SMART_RWTEST_START, 1, 1, nullptr), 0u);
    // Drive 1 sets no rate keys, so its read rate is the solid-state default.
    EXPECT_EQ(RwStatus(s, 1).readRate.get(), 50000u);
}

TEST(SimDrives, FailuresAScenarioAsksFor) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    uint8_t out[512];
    // Each of these function numbers, passed to KivExeSMART for drive 2, returns 79. The ATA forms
    // of IDENTIFY, the two SMART reads and off-line execution fail the same way below.
    const int functions[] = {0, 1, 4, 8, 16, 17, 18};
    for (int fn : functions) EXPECT_EQ(s.Lib().KivExeSMART(fn, 2, 1, out), 79u) << fn;
    _ATA_PASSTHROUGH_COMMAND c = Ata(0xEC, 0, 1);
    EXPECT_EQ(s.Lib().KivAtaPassthroughCmd(0, 2, &c), 79u);
    for (uint8_t features : {0xD0, 0xD1}) {
        c = Ata(0xB0, features, 1);
        EXPECT_EQ(s.Lib().KivAtaPassthroughCmd(0, 2, &c), 79u) << int(features);
    }
    c = Ata(0xB0, 0xD4, 0, 1);
    EXPECT_EQ(s.Lib().KivAtaPassthroughCmd(0, 2, &c), 79u);

    // SCSI commands of drive 3 end with CHECK CONDITION.
    _SCSI_PASSTHROUGH_COMMAND cmd{};
    // On failure the CDB bytes come back holding the status in byte 0 and the sense key in byte 1.
    cmd.cdb[0] = 0x00;
    cmd.cdbLength = 6;
    EXPECT_EQ(s.Lib().KivScsiPassthroughCmd(0, 3, &cmd), 1u);
    EXPECT_EQ(cmd.cdb[0], 0x02);
    EXPECT_EQ(cmd.cdb[1], 0x04);   // hardware error
    // Drive index past the slots, or an empty slot: no drive.
    EXPECT_EQ(s.Lib().KivExeSMART(SMART_READ_DATA, 6, 0, out), 70u);
    EXPECT_EQ(s.Lib().KivExeSMART(SMART_READ_DATA, 5, 0, out), 70u);
}

TEST(SimDrives, ScsiCommands) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    // The request is cleared with memset between commands so no field of the previous command
    // carries over.
    std::unique_ptr<_SCSI_PASSTHROUGH_COMMAND> cmd(new _SCSI_PASSTHROUGH_COMMAND());
    // INQUIRY with an allocation length of 36. The product field starts at byte 16, and the model
    // fills its first 15 bytes.
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    std::memcpy(cmd->cdb, inquiry, 6);
    cmd->cdbLength = 6;
    cmd->direction = 1;
    ASSERT_EQ(s.Lib().KivScsiPassthroughCmd(0, 0, cmd.get()), 0u);
    EXPECT_EQ(cmd->dataLength.get(), 36u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cmd->data + 16), 15), "SimDisk SD2000A");

    std::memset(cmd.get(), 0, sizeof *cmd);
    // READ CAPACITY(10) returns 8 bytes whose first four hold the last LBA. For drive 1 that is
    // capacity - 1: 1000000 - 1 = 999999.
    cmd->cdb[0] = 0x25;
    cmd->cdbLength = 10;
    cmd->direction = 1;
    ASSERT_EQ(s.Lib().KivScsiPassthroughCmd(0, 1, cmd.get()), 0u);
    ASSERT_EQ(cmd->dataLength.get(), 8u);
    EXPECT_EQ(cmd->data[0] << 24 | cmd->data[1] << 16 | cmd->data[2] << 8 | cmd->data[3], 999999);

    std::memset(cmd.get(), 0, sizeof *cmd);
    cmd->cdb[0] = 0xC5;   // not a command the drive knows
    cmd->cdbLength = 6;
    EXPECT_EQ(s.Lib().KivScsiPassthroughCmd(0, 0, cmd.get()), 1u);
    EXPECT_EQ(cmd->cdb[1], 0x05);   // illegal request
    // Byte 1 holds the sense key and byte 2 the additional sense code.
    EXPECT_EQ(cmd->cdb[2], 0x20);
}

TEST(SimDrives, RequestsWithoutTheTagOrUnknown) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    uint8_t reply[64];
    int32_t len = 0;
    // Byte 0 selects the operation and bytes 1 to 4 must hold kPassthroughTag. A wrong tag gives
    // 71, a tagged but unknown operation gives 72, and operation 19 in a 40-byte request too short
    // for it gives 71.
    uint8_t bad[7] = {0, 'X', 'X', 'X', 'X', 0, 0};
    EXPECT_EQ(s.Lib().KivCmdReadWrite(CMD_PASSTHRU, bad, sizeof bad, reply, sizeof reply, len), 71u);
    uint8_t unknown[7] = {30, 0, 0, 0, 0, 0, 0};
    std::memcpy(unknown + 1, kPassthroughTag, 4);
    EXPECT_EQ(s.Lib().KivCmdReadWrite(CMD_PASSTHRU, unknown, sizeof unknown, reply, sizeof reply, len), 72u);
    uint8_t shortAta[40] = {19};
    std::memcpy(shortAta + 1, kPassthroughTag, 4);
    EXPECT_EQ(s.Lib().KivCmdReadWrite(CMD_PASSTHRU, shortAta, sizeof shortAta, reply, sizeof reply, len), 71u);
}

TEST(SimDrives, SasDriveIndexesFollowTheDriveMap) {
    const char kSas[] = R"(
[controller]
interface = 3
drive_ready_bit = 1
[enclosure 0]
type = 1
slots = 2
[enclosure 1]
type = 9
slots = 4
[enclosure 2]
type = 2
slots = 3
[drive 0:1]
capacity = 1000
sata = 0
[drive 2:2]
capacity = 1000
sata = 1
)";
    sim::Scenario sc = simtest::MustParse(kSas);
    sim::DriveAddr a;
    // Enclosure 1 holds no drives, so enclosure 2 slot 2 is index 4.
    ASSERT_TRUE(sim::DriveOfIndex(sc.state, 4, &a));
    EXPECT_EQ(a.enclosure, 2);
    EXPECT_EQ(a.slot, 2);
    EXPECT_FALSE(sim::DriveOfIndex(sc.state, 5, &a));
    // Present drives carry the ready bit; members would carry 0x88.
    EXPECT_EQ(sc.state.drives[a].state, DS_FREE | DS_MEMBER_A | DS_SATA);

    SimSession s(kSas);
    ASSERT_TRUE(s.Ok()) << s.Error();
    _RWTEST_STATUS st;
    EXPECT_EQ(s.Lib().KivExeSMART(SMART_RWTEST_STATUS, 4, 0, &st), 0u);
    // Index 3 is slot 2:1, which has no drive, so the call returns 70.
    EXPECT_EQ(s.Lib().KivExeSMART(SMART_RWTEST_STATUS, 3, 0, &st), 70u);
    // ATA commands reach SATA drives only.
    _ATA_PASSTHROUGH_COMMAND c = Ata(0xEC, 0, 1);
    // Here the first argument is the enclosure. Drive 2:2 is SATA and answers; drive 0:1 has sata
    // = 0 and is refused with 72.
    EXPECT_EQ(s.Lib().KivAtaPassthroughCmd(2, 2, &c), 0u);
    EXPECT_EQ(s.Lib().KivAtaPassthroughCmd(0, 1, &c), 72u);
}

TEST(SimDrives, ScenarioKeyRefusals) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"smart_attr = 0 1 1 1 1", "smart_attr needs"},
        {"smart_attr = 5 1 1 1", "smart_attr needs"},
        {"smart_attr = 5 1 1 1 281474976710656", "smart_attr needs"},
        {"fail = identify, spin", "unknown operation 'spin'"},
        {"fail_status = A", "fail_status needs a status letter"},
        {"selftest_ticks = 5", "selftest_ticks needs"},
        {"selftest_ticks = 0, 5", "selftest_ticks needs"},
        {"selftest_result = 16", "'selftest_result' needs"},
        {"rwtest_ticks = 0", "rwtest_ticks needs"},
        {"ssd = maybe", "'ssd' needs"},
    };
    for (const auto& c : cases) {
        // Each bad line is the fifth line of its scenario, so the error must begin "t.scn:5: ".
        // Attribute id 0, a row of only four numbers and a raw value of 2^48 are refused.
        // selftest_ticks needs two non-zero values, and selftest_result 16 is refused while 7
        // above is accepted.
        const std::string text = std::string("[controller]\nslots = 2\n[drive 0]\ncapacity = 10\n") + c.line + "\n";
        sim::Scenario sc;
        std::string err;
        EXPECT_FALSE(sim::ParseScenario(text, "t.scn", &sc, &err)) << c.line;
        EXPECT_EQ(err.find("t.scn:5: " + std::string(c.message)), 0u) << c.line << ": " << err;
    }
    std::string text = "[controller]\nslots = 2\n[drive 0]\ncapacity = 10\n";
    // Ids 1 to 31 give 31 attributes, one more than the limit of 30.
    for (int id = 1; id <= 31; ++id) text += "smart_attr = " + std::to_string(id) + " 1 1 1 1\n";
    sim::Scenario sc;
    std::string err;
    EXPECT_FALSE(sim::ParseScenario(text, "t.scn", &sc, &err));
    EXPECT_NE(err.find("at most 30 SMART attributes"), std::string::npos) << err;
}

}  // namespace
}  // namespace zv
