// The debug command set against a simulated controller over UDP: the raw
// dumps, the test actions, the missing-parameter and unknown-word paths and
// the help page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "console/output.h"
#include "golden.h"
#include "sim/sim_drives.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::kFailure;
using zvtest::kOk;
using zvtest::Rule;
namespace sim = zv::sim;

namespace {

// Raid set 1, volume 3 and drive 0 (the only drive given a model and serial) give each record dump
// something to read. Raid set 0, volume 0 and the drive in slot 3 are left out, and the failure
// cases below depend on that.
const char kScenario[] = R"(
[controller]
interface = 2
slots = 4
max_raidsets = 4
max_volumes = 8
[drive 0]
model = DumpDisk
serial = SER-0
capacity = 40000000
[drive 1]
capacity = 40000000
[drive 2]
capacity = 40000000
[raidset 1]
name = Set1
members = 1, 2
free_segments = 70000
[volume 3]
name = Vol3
raidset = 1
capacity_gb = 0.5
channel = 1
)";

// Each test gets a fresh simulated controller built from kScenario, so state changed by one test
// (a created volume, a held lock) never reaches another.
class Debug : public ::testing::Test {
protected:
    Debug() : sim_(kScenario, true) {}
    // Stops the test when the simulator did not start and prints its error, so no later
    // expectation runs against a missing controller.
    void SetUp() override { ASSERT_TRUE(sim_.ok()) << sim_.error(); }
    // Compares both the return code and the whole output text, not a substring, and tags any
    // mismatch with the command line.
    void Expect(const std::string& line, int rc, const std::string& out) {
        CliRun r = sim_.Run(line);
        EXPECT_EQ(r.rc, rc) << line;
        EXPECT_EQ(r.out, out) << line;
    }
    // Renders a record with the same DumpText the CLI uses, so the expected text follows the
    // record's real layout. len defaults to the whole struct; pass a smaller length to dump only a
    // prefix.
    template <typename T>
    std::string Dump(const T& rec, size_t len = sizeof(T)) {
        return zv::DumpText(&rec, static_cast<uint32_t>(len));
    }
    CliOnSim sim_;
};

// Each expected dump is made from the same record read straight through the library, followed by
// the success line.
TEST_F(Debug, RecordDumps) {
    zv::CKivlibCLI& lib = sim_.cli();
    zv::sGUI_RAIDSET set;
    ASSERT_EQ(lib.KivGetRaidSetInfo(1, &set), 0u);
    Expect("debug dump raidinfo p=1", 0, Dump(set) + kOk);
    zv::sGUI_VOLUMESET vol;
    ASSERT_EQ(lib.KivGetVolSetInfo(3, &vol), 0u);
    // The action word is compared without regard to case.
    Expect("debug dump VOLINFO p=3", 0, Dump(vol) + kOk);
    zv::sGUI_PHY_DRV drv;
    ASSERT_EQ(lib.KivGetPhysicalDriveInfo(0, 0, &drv), 0u);
    // The diskinfo command dumps only the first 272 bytes of the drive record, not
    // sizeof(sGUI_PHY_DRV), hence the explicit length.
    Expect("debug dump diskinfo enc=0 drv=0", 0, Dump(drv, 272) + kOk);
    // classinfo prints an m_iIsEnc line and a [SYSINFO] header before the cached system-info
    // record.
    Expect("debug dump classinfo", 0, "m_iIsEnc = 0\n[SYSINFO]\n" + Dump(lib.CachedSysInfo()) + kOk);

    // The dumps are what the tool has always printed.
    const std::string dump = Dump(drv, 272);
    // The layout is a hex column header, a 71-wide rule, then rows of 16 bytes giving the offset,
    // hex bytes and an ASCII column in which zero bytes show as '.'.
    EXPECT_EQ(dump.find("        0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F      ASCII      \n" + Rule(71) +
                        "0000 | 44 75 6D 70 44 69 73 6B 00 00 00 00 00 00 00 00 DumpDisk........\n"),
              0u)
        << dump;
    // 272 bytes is 0x110, so the last row starts at offset 0x100.
    EXPECT_NE(dump.find("\n0100 | "), std::string::npos);
    EXPECT_EQ(dump.find("\n0110 | "), std::string::npos);   // 272 bytes: 17 rows
}

// Missing or unparsable values ("p=x") are reported as missing, and out-of-range values (p=256,
// drv=-1) as invalid, both with rc 1. A library failure returns its own code, shown in hex in the
// message (0x12 = 18, 0x46 = 70). "debug test" with no action or an unknown one still succeeds,
// while "debug dump" without a known word fails.
TEST_F(Debug, MissingAndWrongParameters) {
    const struct {
        const char* line;
        int rc;
        std::string out;
    } cases[] = {
        {"debug dump raidinfo", 1, "ErrMsg: RaidSet# Is Missing.\n" + std::string(kFailure)},
        {"debug dump raidinfo p=x", 1, "ErrMsg: RaidSet# Is Missing.\n" + std::string(kFailure)},
        {"debug dump raidinfo p=256", 1, "ErrMsg: Invalid Parameter.\n" + std::string(kFailure)},
        {"debug dump volinfo", 1, "ErrMsg: VolumeSet# Is Missing.\n" + std::string(kFailure)},
        {"debug dump diskinfo drv=1", 1, "ErrMsg: Enclosure# Is Missing.\n" + std::string(kFailure)},
        {"debug dump diskinfo enc=0", 1, "ErrMsg: Slot# Is Missing.\n" + std::string(kFailure)},
        {"debug dump diskinfo enc=0 drv=-1", 1, "ErrMsg: Invalid Parameter.\n" + std::string(kFailure)},
        {"debug test atapassthr drv=0", 1, "ErrMsg: Enclosure# Is Missing.\n" + std::string(kFailure)},
        {"debug test atapassthr enc=0", 1, "ErrMsg: Slot# Is Missing.\n" + std::string(kFailure)},
        // Library failures: nothing dumped, the library's result line.
        {"debug dump raidinfo p=0", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"debug dump volinfo p=0", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"debug dump diskinfo enc=0 drv=3", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"debug test atapassthr enc=0 drv=3", 70, "GuiErrMsg<0x46>: No Physical Drive.\n"},
        // Unknown words, the two the help page names among them, and none.
        {"debug dump drvinfo p=1", 1, kFailure},
        {"debug dump smartdata p=1", 1, kFailure},
        {"debug dump", 1, kFailure},
        {"debug test", 0, kOk},
        {"debug test nothing", 0, kOk},
    };
    for (const auto& c : cases) Expect(c.line, c.rc, c.out);
}

// The expected text is the simulator's own 512-byte IDENTIFY data for the default drive address,
// after an "enc = 0, slot = 0" line.
TEST_F(Debug, AtaPassthroughDumpsIdentifyData) {
    std::vector<uint8_t> identify;
    {
        auto c = sim_.server().Controller();
        sim::DriveAddr a;
        identify = sim::DriveIdentifyData(c->State().drives[a]);
    }
    Expect("debug test atapassthr enc=0 drv=0", 0,
           "enc = 0, slot = 0\n" + zv::DumpText(identify.data(), 512) + kOk);
}

// vsfcreate must add a volume whose name starts with "vol#1" on raid set 1, with level 0 and cache
// 0. The capacity is 19531250 blocks of 512 bytes, which is 10,000,000,000 bytes.
TEST_F(Debug, CreateTestVolume) {
    Expect("debug test vsfcreate", 0, kOk);
    auto c = sim_.server().Controller();
    const sim::SimState& st = c->State();
    bool found = false;
    for (const auto& kv : st.volumes) {
        // Names are matched only by their first five characters, so any suffix passes, but every
        // match must carry all the settings checked below.
        if (kv.second.name.compare(0, 5, "vol#1") != 0) continue;
        found = true;
        EXPECT_EQ(kv.second.raidSet, 1);
        EXPECT_EQ(kv.second.level, 0);
        EXPECT_EQ(kv.second.cache, 0);
        EXPECT_EQ(kv.second.capacity, 19531250u);   // 10 GB in blocks
    }
    // Fails when no volume at all was created, which the loop alone would not catch.
    EXPECT_TRUE(found);
}

// The lock is taken by this same process, so its own commands must keep working while the lock is
// held.
TEST_F(Debug, LockKeepsServingThisProcess) {
    Expect("debug test lock", 0, kOk);
    EXPECT_TRUE(sim_.cli().KivGetInterface()->LockHeld());
    // Held twice is held once; the holder's own commands go on.
    Expect("debug test LOCK", 0, kOk);
    // A read command from the lock holder still succeeds.
    CliRun r = sim_.Run("debug dump classinfo");
    EXPECT_EQ(r.rc, 0);
    Expect("debug test unlock", 0, kOk);
    EXPECT_FALSE(sim_.cli().KivGetInterface()->LockHeld());
    // Unlocking when the lock is not held is not an error.
    Expect("debug test unlock", 0, kOk);
}

// The start of the setup data, as every page the dump's buffer holds was
// read; the controller password (setup offset 73, 15 bytes) and the mail
// password (606, 20 bytes) show as '*', nothing else is changed.
TEST(DebugRomInfo, DumpsTheSetupDataWithPasswordsMasked) {
    // The setup area is 4096 bytes. Byte 72 and the text at 88 sit directly beside the 15-byte
    // password at offset 73. Byte 2047 is the last byte dumped, and "UNSHOWN" at 2048 lies just
    // past the dump.
    CliOnSim sim(R"(
[controller]
interface = 2
firmware = V1.56 2021-03-02
[setup]
size = 4096
0 = "HEAD"
field.21 = "Secret1"
field.71 = "MailPass42"
72 = 07
88 = "AFTER"
2047 = 5a
2048 = "UNSHOWN"
)",
                 true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::vector<uint8_t> expect;
    {
        auto c = sim.server().Controller();
        const std::vector<uint8_t>& setup = c->State().setup;
        ASSERT_GE(setup.size(), 2048u);
        // The expected image is the first 2048 setup bytes, with the same masking applied below.
        expect.assign(setup.begin(), setup.begin() + 2048);
    }
    // Confirms that field.21 lands at offset 73, so the masking offsets match the scenario.
    ASSERT_EQ(std::string(expect.begin() + 73, expect.begin() + 80), "Secret1");
    // The whole field is masked, bytes 73 through 87, including the padding after the
    // seven-character password.
    std::fill(expect.begin() + 73, expect.begin() + 88, '*');
    // Bytes 606 through 625 make up the 20-byte mail password field.
    std::fill(expect.begin() + 606, expect.begin() + 626, '*');
    CliRun r = sim.Run("debug dump rominfo");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, zv::DumpText(expect.data(), 2048) + kOk);
    // The bytes beside the passwords are shown as they are.
    EXPECT_NE(r.out.find("0040 | 00 00 00 00 00 00 00 00 07 2A 2A 2A 2A 2A 2A 2A .........*******\n"),
              std::string::npos)
        << r.out;
    // Row 0x50 covers bytes 80 to 95. Bytes 80 to 87 are still masked, and byte 88 begins the
    // scenario's unmasked text.
    EXPECT_NE(r.out.find("0050 | 2A 2A 2A 2A 2A 2A 2A 2A 41 46 54 45 52 "), std::string::npos) << r.out;
    // Nothing from offset 2048 onward appears in the dump.
    EXPECT_EQ(r.out.find("UNSHOWN"), std::string::npos);
}

TEST(DebugRomInfo, FailedSetupReadDumpsNothing) {
    const struct {
        const char* scenario;
        int rc;
        std::string out;
    } cases[] = {
        // Firmware too old for setup pages.
        {"[controller]\ninterface = 2\nfirmware = V1.40 2019-01-01\n", 72, "GuiErrMsg<0x48>: Unsupported Command.\n"},
        // More pages than the dump's buffer holds.
        {"[controller]\ninterface = 2\nfirmware = V1.56 2021-03-02\n[setup]\nsize = 32768\n", 12,
         "GuiErrMsg<0x0C>: Buffer Too Small.\n"},
    };
    // Each case gets its own simulator. The output holds only the library's result line, and rc
    // equals its hex code (0x48 = 72, 0x0C = 12).
    for (const auto& c : cases) {
        CliOnSim sim(c.scenario, true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        CliRun r = sim.Run("debug dump rominfo");
        EXPECT_EQ(r.rc, c.rc) << c.scenario;
        EXPECT_EQ(r.out, c.out);
    }
}

// All three forms must print the same golden page. The page must be non-empty so that a missing
// golden file cannot pass as an empty help page.
TEST_F(Debug, HelpPage) {
    const std::string page = zvtest::Golden("help/sata/debug.txt");   // the whole page
    ASSERT_FALSE(page.empty());
    Expect("debug -help", 0, page);
    Expect("debug ?", 0, page);
    Expect("debug", 0, page);
}

}  // namespace
