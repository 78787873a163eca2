// disk smart and the drive tests (sttest, dctest, rwtest, abortrwtest,
// checkrwtest), with the SAS forms, run through the router against a
// simulated controller over UDP: their texts, their refusals, and what
// reaches the drives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cli_fixture.h"
#include "sim/sim_config.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::kOk;
using zvtest::Rule;
namespace sim = zv::sim;

namespace {

// Runs the disk test and S.M.A.R.T commands through CliOnSim against two scenario texts, one SATA
// and one SAS, which set up the simulated controller's state. Each test sends command lines with
// Expect, which checks the return code and the whole output. It then reads a drive's test state by
// slot through Tests, injects failures with Change by adding DriveOp entries to that drive's
// failing set, and moves running tests on with Advance, since SetUp puts the task clock on manual.
// Drive numbers on the command line are one more than the simulator slot, so drive 3 is Tests(2).
// NothingStarted confirms that refused commands left every drive untouched.
const char kTableHead[] = "  # Attribute Items               Flag Value Worst Thres          Raw    State\n";

// SATA: 8 slots; drives 1-2 in a RAID set, 3, 5 and 7 free, 8 a hot spare,
// 6 failed, 4 empty. Drive 3 has attributes of its own.
const char kSata[] = R"(
[controller]
interface = 2
slots = 8
max_raidsets = 4
max_volumes = 4
[drive 0]
capacity = 1000000
[drive 1]
capacity = 1000000
[drive 2]
capacity = 1000000
smart_attr = none
smart_attr = 1 100 100 16 0 0x0b
smart_attr = 184 100 100 99 0
smart_attr = 5 100 90 95 12 0x33
[drive 4]
capacity = 1000000
rwtest_ticks = 1
rwtest_read_rate = 321
rwtest_read_errors = 2
rwtest_write_rate = 4294967295
[drive 5]
capacity = 1000000
state = failed
[drive 6]
capacity = 1000000
[drive 7]
capacity = 1000000
hotspare = global
[raidset 0]
members = 0, 1
)";

// SAS: one enclosure of 6 slots; a SAS member, two SATA members (one
// solid-state), a free SATA drive, a failed SATA drive.
const char kSas[] = R"(
[controller]
interface = 3
max_raidsets = 4
max_volumes = 4
[enclosure 0]
type = 1
slots = 6
[drive 0:0]
capacity = 1000000
sata = 0
[drive 0:1]
capacity = 1000000
sata = 1
smart_attr = none
smart_attr = 197 10 10 20 8
smart_attr = 231 30 30 30 281474976710655
[drive 0:2]
capacity = 1000000
sata = 1
ssd = 1
smart_attr = none
smart_attr = 9 99 99 0 5120
smart_attr = 231 7 7 10 7 0x13
[drive 0:3]
capacity = 1000000
sata = 1
[drive 0:4]
capacity = 1000000
sata = 1
state = failed
[raidset 0]
members = 0:0, 0:1, 0:2
)";

// Builds the whole expected smart output for one drive: a heading with the number padded to two
// digits (drive 3 reads Drive[#03]), the column heading, then the rows between two Rule(79) lines.
// Callers append kOk.
std::string Table(int drive, const std::string& rows) {
    char head[64];
    std::snprintf(head, sizeof head, "S.M.A.R.T Information For Drive[#%02d]\n", drive);
    return head + std::string(kTableHead) + Rule(79) + rows + Rule(79);
}

class DriveTests : public ::testing::Test {
protected:
    // The scenario text goes to the CliOnSim member. SasDriveTests passes kSas here, and every
    // other test uses the SATA default.
    explicit DriveTests(const std::string& scenario = kSata) : sim_(scenario, true) {}
    void SetUp() override {
        ASSERT_TRUE(sim_.ok()) << sim_.error();
        // With the clock on manual, Advance decides when running tests progress, so the tick
        // counts in the tests below are exact.
        sim_.server().Controller()->State().runtime.clock = sim::TaskClock::kManual;
    }
    // Compares the full output rather than a part of it, and tags each failure with the command
    // line so a table of cases shows which one broke.
    void Expect(const std::string& line, int rc, const std::string& out) {
        CliRun r = sim_.Run(line);
        EXPECT_EQ(r.rc, rc) << line;
        EXPECT_EQ(r.out, out) << line;
    }
    // Drive state of the slot (enclosure 0).
    sim::SimDriveTests Tests(int slot) {
        auto c = sim_.server().Controller();
        sim::DriveAddr a;
        // The slot is zero-based and one less than the drive number the CLI prints, so Tests(2) is
        // drive 3.
        a.slot = static_cast<uint8_t>(slot);
        // The return type is a value, so the caller holds a snapshot that later commands do not
        // update; call it again after each command.
        return c->State().drives[a].tests;
    }
    // Takes a plain function pointer, so only lambdas without captures fit. The change is made in
    // place on the live state: inserting into failing adds a failure, and assigning it replaces
    // the earlier ones.
    void Change(int slot, void (*f)(sim::SimDriveTests&)) {
        auto c = sim_.server().Controller();
        sim::DriveAddr a;
        a.slot = static_cast<uint8_t>(slot);
        f(c->State().drives[a].tests);
    }
    // Moves running tasks the given number of ticks forward; for example, Advance(20) ends a 20 %
    // read/write test on a drive set to one tick per percent.
    void Advance(uint32_t ticks) {
        auto c = sim_.server().Controller();
        sim::AdvanceTasks(c->State(), ticks);
    }
    // No test of any kind reached any drive.
    void NothingStarted() {
        auto c = sim_.server().Controller();
        // Walks every drive entry the simulator holds, including free, failed and spare ones, so a
        // list that was refused after a partial start is caught.
        for (const auto& kv : c->State().drives) {
            const sim::SimDriveTests& t = kv.second.tests;
            EXPECT_EQ(t.selfTestKind, -1) << int(kv.first.slot);
            EXPECT_FALSE(t.collecting) << int(kv.first.slot);
            EXPECT_EQ(t.rw, sim::SimDriveTests::Rw::kNone) << int(kv.first.slot);
        }
    }
    // gtest builds a new fixture for each test, so each test starts from the scenario text alone.
    CliOnSim sim_;
};

class SasDriveTests : public DriveTests {
protected:
    // Same helpers with the SAS scenario; slot numbers still count from zero, so Tests(1) is drive
    // 2, written 0:1 in kSas.
    SasDriveTests() : DriveTests(kSas) {}
};

// drv=1,2,10 shows only the range error even though drives 1 and 2 would qualify for smart, so the
// whole list is checked before any drive is acted on.
TEST_F(DriveTests, RefusalsOfTheListForms) {
    const std::string usage = "ErrMsg: Invalid Parameter. Use \"disk -h\" For Details.\n";
    const std::string notFree = "ErrMsg: Drive# Is Not Available Or Not Free\n";
    const struct {
        const char* line;
        const std::string out;
    } cases[] = {
        {"disk sttest", "ErrMsg: Drive# Is Missing\n"},
        {"disk sttest mode=short", "ErrMsg: Drive# Is Missing\n"},
        {"disk sttest drv=x", "ErrMsg: Invalid Parameter\n"},
        {"disk sttest drv=3 mode=abort", "ErrMsg: Invalid Parameter\n"},
        {"disk sttest drv=3 mode=full", "ErrMsg: Invalid Parameter\n"},
        {"disk sttest drv=3 mode=short p=1", usage},
        {"disk sttest drv=9", "ErrMsg: Drive# Exceeds The Supported Channels\n"},
        {"disk sttest drv=3,9", "ErrMsg: Drive# Exceeds The Supported Channels\n"},
        {"disk sttest drv=0", notFree},
        {"disk sttest drv=1", notFree},      // RAID member
        {"disk sttest drv=4", notFree},      // empty slot
        {"disk sttest drv=6", notFree},      // failed
        {"disk sttest drv=8", notFree},      // hot spare
        {"disk sttest drv=3,1", notFree},    // nothing starts on 3 either
        {"disk dctest", usage},
        {"disk dctest drv=3 x=1", usage},
        {"disk dctest drv=2", notFree},
        {"disk rwtest drv=3 p=0", "ErrMsg: Invalid Parameter\n"},
        {"disk rwtest drv=3 p=101", "ErrMsg: Invalid Parameter\n"},
        {"disk rwtest drv=3 p=4294967297", "ErrMsg: Invalid Parameter\n"},   // never read as 1
        {"disk rwtest drv=3 p=-5", "ErrMsg: Invalid Parameter\n"},
        {"disk rwtest drv=3 p=5 x", usage},
        {"disk rwtest drv=7,9", "ErrMsg: Drive# Exceeds The Supported Channels\n"},
        {"disk rwtest drv=7~9", notFree},   // 8, a hot spare, is met before 9
        {"disk abortrwtest", usage},
        {"disk abortrwtest drv=3 p=1", usage},
        {"disk abortrwtest drv=2", notFree},
        {"disk checkrwtest", usage},
        {"disk checkrwtest drv=1", notFree},
        {"disk smart", "ErrMsg: Drive# Is Missing\n"},
        {"disk smart drv=3", "ErrMsg: Drive# Is Not Available\n"},   // free: no 0x08
        {"disk smart drv=6", "ErrMsg: Drive# Is Not Available\n"},
        {"disk smart drv=0", "ErrMsg: Drive# Is Not Available\n"},
        {"disk smart drv=1,2,10", "ErrMsg: Drive# Exceeds The Supported Channels\n"},
    };
    for (const auto& c : cases) Expect(c.line, 1, c.out);
    // Checked once after all cases, so any single case that started something fails the test.
    NothingStarted();
}

// drv=all picks only the free drives 3, 5 and 7, in map order, while an explicit list is served in
// the order given, as 7,3 shows.
TEST_F(DriveTests, SelfTestOnTheFreeDrivesInMapOrder) {
    Expect("disk sttest drv=all", 0,
           "Message: Drive#03 ==> Starting execute offline operation ( Short self-test )\n"
           "Message: Drive#05 ==> Starting execute offline operation ( Short self-test )\n"
           "Message: Drive#07 ==> Starting execute offline operation ( Short self-test )\n" +
               std::string(kOk));
    // Kind 1 is what a short self-test leaves; slots 2, 4 and 6 are drives 3, 5 and 7.
    for (int slot : {2, 4, 6}) EXPECT_EQ(Tests(slot).selfTestKind, 1) << slot;
    for (int slot : {0, 1, 7}) EXPECT_EQ(Tests(slot).selfTestKind, -1) << slot;

    Expect("disk sttest drv=7,3 mode=extended", 0,
           "Message: Drive#07 ==> Starting execute offline operation ( Extended self-test )\n"
           "Message: Drive#03 ==> Starting execute offline operation ( Extended self-test )\n" +
               std::string(kOk));
    // Extended gives kind 2 on drives 7 and 3, while drive 5 keeps its short kind from the first
    // command.
    EXPECT_EQ(Tests(6).selfTestKind, 2);
    EXPECT_EQ(Tests(2).selfTestKind, 2);
    EXPECT_EQ(Tests(4).selfTestKind, 1);

    Expect("disk dctest drv=5", 0,
           "Message: Drive#05 ==> Starting execute offline operation ( data collection )\n" + std::string(kOk));
    // Data collection is started with the kind of the short self-test.
    EXPECT_EQ(Tests(4).selfTestKind, 1);
    // Collecting stays false on SATA, unlike the SAS full scan below, which sets it.
    EXPECT_FALSE(Tests(4).collecting);
}

TEST_F(DriveTests, OfflineTestFailures) {
    Change(4, [](sim::SimDriveTests& t) { t.failing.insert(sim::DriveOp::kSelfTest); });
    // Drive 3 starts, drive 5 cannot: no result line, the drive's result.
    Expect("disk sttest drv=3,5,7", 79,
           "Message: Drive#03 ==> Starting execute offline operation ( Short self-test )\n"
           "Message: Drive#05 ==> An error occurred while starting offline operation ( self-test )\n");
    // Drive 7 comes after the failing drive and is never started. The rc 79 equals the 0x4F shown
    // in the internal-error lines of other failures.
    EXPECT_EQ(Tests(2).selfTestKind, 1);
    EXPECT_EQ(Tests(6).selfTestKind, -1);
    // dctest uses its own wording when the same self-test failure hits it.
    Expect("disk dctest drv=5", 79,
           "Message: Drive#05 ==> An error occurred while starting offline operation ( data collection )\n");
    // The attribute read before the start fails: the result line only.
    Change(6, [](sim::SimDriveTests& t) { t.failing.insert(sim::DriveOp::kSmartData); });
    Expect("disk sttest drv=7", 79, "GuiErrMsg<0x4F>: Internal Error.\n");
    // The failed attribute read keeps drive 7 from starting.
    EXPECT_EQ(Tests(6).selfTestKind, -1);
    // The step sent before each start is not looked at.
    Change(2, [](sim::SimDriveTests& t) { t.failing.insert(sim::DriveOp::kPrepare); });
    Expect("disk sttest drv=3", 0,
           "Message: Drive#03 ==> Starting execute offline operation ( Short self-test )\n" + std::string(kOk));
}

TEST_F(DriveTests, ReadWriteTestStartedCheckedAndAborted) {
    Expect("disk rwtest drv=3,5 p=20", 0,
           "Message: Drive#03 ==> Starting Read/Write Test...(20%)\n"
           "Message: Drive#05 ==> Starting Read/Write Test...(20%)\n" +
               std::string(kOk));
    // The given percent is stored as is.
    EXPECT_EQ(Tests(2).rwPercent, 20);
    // A percent that is not a number falls back to 10, while 0, 101 and negative values are
    // refused in the list-forms test.
    Expect("disk rwtest drv=7 p=x", 0, "Message: Drive#07 ==> Starting Read/Write Test...(10%)\n" + std::string(kOk));
    EXPECT_EQ(Tests(6).rwPercent, 10);

    Expect("disk checkrwtest drv=3,5", 0,
           "Message: Drive #03 ==> Read/Write Is In The Progress...\n"
           "Message: Drive #05 ==> Read/Write Is In The Progress...\n" +
               std::string(kOk));
    // Drive 3, at the default two ticks per percent, needs 40 ticks for 20 % and still runs. For
    // drive 5, read rate 321 and 2 errors become 3210 and 20, and write rate 4294967295 times ten
    // is 42949672950, which wraps modulo 2^32 to 4294967286.
    Advance(20);   // drive 5: 1 tick per percent
    // Figures are shown times ten, in 32-bit arithmetic.
    Expect("disk checkrwtest drv=5,3", 0,
           "Message: Drive #05 ==> Read/Write Testing OK!!\n"
           "Message:              Read xfer rate = 3210 KBytes/sec\n"
           "Message:              Read error count = 20\n"
           "Message:              Write xfer rate = 4294967286 KBytes/sec\n"
           "Message:              Write error count = 0\n"
           "Message: Drive #03 ==> Read/Write Is In The Progress...\n" +
               std::string(kOk));

    // Abort leaves drive 3 marked kStopped rather than cleared.
    Expect("disk abortrwtest drv=3", 0, "Message: Drive#03 ==> Read/Write Test Stopped.\n" + std::string(kOk));
    EXPECT_EQ(Tests(2).rw, sim::SimDriveTests::Rw::kStopped);
    // A stopped test shows nothing; drive 7 (10 % at 2 ticks each) is done.
    Expect("disk checkrwtest drv=all", 0,
           "Message: Drive #05 ==> Read/Write Testing OK!!\n"
           "Message:              Read xfer rate = 3210 KBytes/sec\n"
           "Message:              Read error count = 20\n"
           "Message:              Write xfer rate = 4294967286 KBytes/sec\n"
           "Message:              Write error count = 0\n"
           "Message: Drive #07 ==> Read/Write Testing OK!!\n"
           "Message:              Read xfer rate = 150000 KBytes/sec\n"
           "Message:              Read error count = 0\n"
           "Message:              Write xfer rate = 140000 KBytes/sec\n"
           "Message:              Write error count = 0\n" +
               std::string(kOk));
}

TEST_F(DriveTests, ReadWriteTestFailures) {
    Change(4, [](sim::SimDriveTests& t) { t.failing.insert(sim::DriveOp::kRwStart); });
    // A failed read/write start, unlike a failed self-test start, still closes with the
    // internal-error result line, and drive 7 after it is not started.
    Expect("disk rwtest drv=3,5,7", 79,
           "Message: Drive#03 ==> Starting Read/Write Test...(10%)\n"
           "Message: Drive#05 ==> An error occurred while starting Read/Write Test...\n"
           "GuiErrMsg<0x4F>: Internal Error.\n");
    EXPECT_EQ(Tests(6).rw, sim::SimDriveTests::Rw::kNone);

    // A status that cannot be read shows nothing; the next drive follows and
    // the last drive's result closes.
    Change(2, [](sim::SimDriveTests& t) { t.failing.insert(sim::DriveOp::kRwStatus); });
    // Drive 5's test never started, so its status shows nothing. Because drive 5 comes last, the
    // command succeeds even though drive 3's status read failed.
    Expect("disk checkrwtest drv=3,5", 0, std::string(kOk));
    // In reverse order drive 3 is last, and its failed status gives rc 79.
    Expect("disk checkrwtest drv=5,3", 79, "GuiErrMsg<0x4F>: Internal Error.\n");

    Change(4, [](sim::SimDriveTests& t) { t.failing.insert(sim::DriveOp::kRwStop); });
    // A failed stop ends the command at drive 5 with no result line, as a failed self-test start
    // does, and drive 7 is not reached.
    Expect("disk abortrwtest drv=3,5,7", 79,
           "Message: Drive#03 ==> Read/Write Test Stopped.\n"
           "Message: Drive#05 ==> An error occurred while stopping Read/Write Test...\n");
}

TEST_F(DriveTests, SmartTable) {
    // With the ready bit, free drives carry 0x08 and qualify.
    {
        auto c = sim_.server().Controller();
        c->State().driveReadyBit = true;
        c->State().Derive();
    }
    // Row 1 has value 100 over threshold 16 and is OK. Row 5 has value 100 over 95 but worst 90
    // under it, which gives Warning. The flags 0x0b and 0x33 come from the sixth field of each
    // smart_attr line, and the configured attribute 184 is not expected here.
    Expect("disk smart drv=3", 0,
           Table(3,
                 "  1 Raw Read Error Rate           0x0b   100   100    16            0       OK\n"
                 "  5 Reallocated Sector Count      0x33   100    90    95           12  Warning\n") +
               kOk);
    // Every qualifying drive in map order: failed and empty slots are skipped.
    CliRun all = sim_.Run("disk smart drv=all");
    EXPECT_EQ(all.rc, 0);
    // Each heading is searched from where the last one was found, so the drives must appear in
    // this order; empty drive 4 and failed drive 6 are left out.
    size_t at = 0;
    for (int d : {1, 2, 3, 5, 7, 8}) {
        char head[64];
        std::snprintf(head, sizeof head, "S.M.A.R.T Information For Drive[#%02d]\n", d);
        size_t p = all.out.find(head, at);
        ASSERT_NE(p, std::string::npos) << d << all.out;
        at = p;
    }
    EXPECT_EQ(all.out.find("Drive[#06]"), std::string::npos);
    // The whole run closes with one kOk after the last table.
    EXPECT_EQ(all.out.substr(all.out.size() - std::strlen(kOk)), kOk);

    // A running self-test takes the place of the table.
    Expect("disk sttest drv=3", 0,
           "Message: Drive#03 ==> Starting execute offline operation ( Short self-test )\n" + std::string(kOk));
    // The progress line replaces the table while the short self-test runs; 20 ticks later the
    // table is back at the start of the output.
    Expect("disk smart drv=3", 0, "Message: Drive #03 == >Off-Line Self-Test Is In The Progress...\n" + std::string(kOk));
    Advance(20);
    CliRun after = sim_.Run("disk smart drv=3");
    EXPECT_EQ(after.out.find("S.M.A.R.T Information For Drive[#03]\n"), 0u) << after.out;
}

TEST_F(DriveTests, SmartFailures) {
    {
        auto c = sim_.server().Controller();
        c->State().driveReadyBit = true;
        c->State().Derive();
    }
    Change(4, [](sim::SimDriveTests& t) { t.failing.insert(sim::DriveOp::kSmartData); });
    // The table of drive 3 is shown, then drive 5 stops the command.
    CliRun r = sim_.Run("disk smart drv=3,5,7");
    // A failed attribute data read is an ErrMsg with rc 1, not the internal error with 79.
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out.find("S.M.A.R.T Information For Drive[#03]"), 0u);
    const std::string dataFailed = "ErrMsg: Drive #05 == >Failed To Read S.M.A.R.T Attribute Data.\n";
    ASSERT_GE(r.out.size(), dataFailed.size());
    EXPECT_EQ(r.out.substr(r.out.size() - dataFailed.size()), dataFailed);
    // Drive 7 after the failure gets no table.
    EXPECT_EQ(r.out.find("Drive[#07]"), std::string::npos);

    // Assigning the set clears the data failure, so only the threshold read fails now.
    Change(4, [](sim::SimDriveTests& t) { t.failing = {sim::DriveOp::kThresholds}; });
    Expect("disk smart drv=5", 1, "ErrMsg: Drive #05 == >Failed To Read S.M.A.R.T Attribute Threshold Data.\n");
    Change(4, [](sim::SimDriveTests& t) { t.failing = {sim::DriveOp::kIdentify}; });
    // A failed identify read, unlike the two attribute reads, gives the internal error with rc 79.
    Expect("disk smart drv=5", 79, "GuiErrMsg<0x4F>: Internal Error.\n");
}

// On SAS, drv=all and out-of-range numbers are refused as missing or not available rather than as
// exceeding channels. Drive 1 is the SAS-interface member, refused as not SATA. mode=abort is a
// valid mode here, so drv=9 reaches the drive check.
TEST_F(SasDriveTests, RefusalsOfTheSasForms) {
    const std::string usage = "ErrMsg: Invalid Parameter. Use \"disk -h\" For Details.\n";
    const struct {
        const char* line;
        const std::string out;
    } cases[] = {
        {"disk smart", "ErrMsg: Drive# Is Missing\n"},
        {"disk smart drv=all", "ErrMsg: Drive# Is Missing\n"},
        {"disk smart drv=0", "ErrMsg: Drive# Is Not Available\n"},
        {"disk smart drv=-1", "ErrMsg: Drive# Is Not Available\n"},
        {"disk smart drv=7", "ErrMsg: Drive# Is Not Available\n"},             // past the map
        {"disk smart drv=4294967298", "ErrMsg: Drive# Is Not Available\n"},    // never read as 2
        {"disk smart drv=1", "ErrMsg: Drive# Is Not SATA H.D.D\n"},
        {"disk smart drv=4", "ErrMsg: Drive# Is Not Available\n"},             // free: no 0x08
        {"disk smart drv=5", "ErrMsg: Drive# Is Not Available\n"},             // failed
        {"disk smart drv=6", "ErrMsg: Drive# Is Not Available\n"},             // empty
        {"disk sttest", "ErrMsg: Drive# Is Missing\n"},
        {"disk sttest drv=2 mode=short x=1", usage},
        {"disk sttest drv=2 mode=long", "ErrMsg: Invalid Parameter\n"},
        {"disk sttest drv=9 mode=abort", "ErrMsg: Drive# Is Not Available\n"},
        {"disk sttest drv=1", "ErrMsg: Drive# Is Not SATA H.D.D\n"},
    };
    for (const auto& c : cases) Expect(c.line, 1, c.out);
    NothingStarted();
}

TEST_F(SasDriveTests, SmartTablesWithBothNameTables) {
    // Rows with no flag in the scenario show 0x32. Value 10 under threshold 20 is Failure, while
    // value 30 equal to threshold 30 is OK. The long raw value overflows the usual column width
    // instead of being cut.
    Expect("disk smart drv=2", 0,
           Table(2,
                 "197 Current Pending Sector Count  0x32    10    10    20            8  Failure\n"
                 "231 231 Temperature               0x32    30    30    30 281474976710655       OK\n") +
               kOk);
    // Attribute 231 gets a different name on this solid-state drive than on drive 2, and value 7
    // under threshold 10 is Failure.
    Expect("disk smart drv=3", 0,
           Table(3,
                 "  9 Power-on Hours Count          0x32    99    99     0         5120       OK\n"
                 "231 SSD Life Left                 0x13     7     7    10            7  Failure\n") +
               kOk);
}

TEST_F(SasDriveTests, SelfTestStartedPolledAndFinished) {
    const std::string head = "Message: Drive#02 ==> Starting execute offline operation ";
    // With no mode, the SAS form runs a full scan, which sets collecting and leaves no self-test
    // kind.
    Expect("disk sttest drv=2", 0, head + "( Full scan )\n" + kOk);
    EXPECT_TRUE(Tests(1).collecting);
    EXPECT_EQ(Tests(1).selfTestKind, -1);
    Expect("disk sttest drv=2 mode=short", 0, head + "( Short self-test )\n" + kOk);
    EXPECT_EQ(Tests(1).selfTestKind, 1);
    Expect("disk smart drv=2", 0, "Message: Drive #02 == >Off-Line Self-Test Is In The Progress...\n" + std::string(kOk));
    Expect("disk sttest drv=2 mode=abort", 0, head + "( Abort self-test )\n" + kOk);
    EXPECT_EQ(Tests(1).selfTestLast, 0x10);
    Expect("disk sttest drv=2 mode=extended", 0, head + "( Extended self-test )\n" + kOk);
    EXPECT_EQ(Tests(1).selfTestKind, 2);
    // The extended test started just before lasts 100 ticks: it is still running after 99 and done
    // after one more.
    Advance(99);
    Expect("disk smart drv=2", 0, "Message: Drive #02 == >Off-Line Self-Test Is In The Progress...\n" + std::string(kOk));
    Advance(1);
    CliRun done = sim_.Run("disk smart drv=2");
    EXPECT_EQ(done.rc, 0);
    EXPECT_EQ(done.out.find("S.M.A.R.T Information For Drive[#02]\n"), 0u) << done.out;

    // A drive that fails the command: only the result line.
    Change(1, [](sim::SimDriveTests& t) { t.failing = {sim::DriveOp::kSelfTest}; });
    // A failed start on SAS prints only the internal-error line, without the per-drive error
    // message the SATA form prints.
    Expect("disk sttest drv=2 mode=short", 79, "GuiErrMsg<0x4F>: Internal Error.\n");
    Change(1, [](sim::SimDriveTests& t) { t.failing = {sim::DriveOp::kThresholds}; });
    // On SAS a failed threshold read is the internal error with rc 79, where SATA gives an ErrMsg
    // with rc 1.
    Expect("disk smart drv=2", 79, "GuiErrMsg<0x4F>: Internal Error.\n");
}

}  // namespace
