/*
 * Checks the scenario loader for the simulated controller. Shipped files must load with the
 * expected controller shape. A sample text with every section kind must land in the expected
 * `SimState` and fault fields. Malformed texts must be refused with a message that starts with the
 * file name and line. Errors found while reading name the line being read, and cross-checks after
 * reading name the line of the offending section header. A text with no `[controller]` carries no
 * line at all. Loading from a file adds refusals for a missing file and for content that is not
 * text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "sim/scenario.h"
#include "sim_test_util.h"

namespace zv {
namespace {

using sim::DriveAddr;
using sim::Scenario;

// One row per shipped file: the interface type and ethernet flag expected in `sys`, whether the
// state counts as JBOD, a lower bound on drives and an exact enclosure count.
struct ShippedCase {
    const char* file;
    uint8_t interfaceType;
    uint8_t hasEthernet;
    bool jbod;
    size_t minDrives;
    size_t enclosures;
};

class ShippedScenario : public ::testing::TestWithParam<ShippedCase> {};

TEST_P(ShippedScenario, LoadsWithItsShape) {
    const ShippedCase& c = GetParam();
    Scenario sc;
    std::string err;
    ASSERT_TRUE(sim::LoadScenarioFile(simtest::SourcePath(std::string("sim/scenarios/") + c.file), &sc, &err)) << err;
    EXPECT_EQ(sc.state.sys.interfaceType, c.interfaceType);
    EXPECT_EQ(sc.state.sys.hasEthernet, c.hasEthernet);
    EXPECT_EQ(sc.state.IsJbod(), c.jbod);
    EXPECT_GE(sc.state.drives.size(), c.minDrives);
    EXPECT_EQ(sc.state.enclosures.size(), c.enclosures);
    // Only interface type 3 requires `sys.enclosureCount` to agree with the enclosure list; the
    // type 2 rows expect no enclosures at all.
    if (c.interfaceType == 3) {
        EXPECT_EQ(sc.state.sys.enclosureCount, c.enclosures);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedScenario,
                         ::testing::Values(ShippedCase{"sata.scn", 2, 1, false, 6, 0},
                                           ShippedCase{"sas.scn", 3, 0, false, 4, 2},
                                           ShippedCase{"jbod.scn", 3, 1, true, 1, 1},
                                           ShippedCase{"fibre.scn", 2, 1, false, 4, 0}));

// sata.scn must keep 8 to 16 slots, one RAID set, two volumes, some events and exactly one drive
// flagged as hot spare.
TEST(ScenarioFiles, SataScenarioHasTheAdvertisedConfiguration) {
    Scenario sc;
    std::string err;
    ASSERT_TRUE(sim::LoadScenarioFile(simtest::SourcePath("sim/scenarios/sata.scn"), &sc, &err)) << err;
    const sim::SimState& s = sc.state;
    EXPECT_GE(s.sys.driveSlotCount, 8);
    EXPECT_LE(s.sys.driveSlotCount, 16);
    EXPECT_EQ(s.raidSets.size(), 1u);
    EXPECT_EQ(s.volumes.size(), 2u);
    EXPECT_FALSE(s.events.empty());
    int spares = 0;
    // Counted by bit test, so a spare that also has other state bits set still counts.
    for (const auto& kv : s.drives)
        if (kv.second.state & DS_HOTSPARE) ++spares;
    EXPECT_EQ(spares, 1);
    // '#' inside quotes is text, not a comment.
    EXPECT_EQ(s.raidSets.at(0).name, "Raid Set # 000");
}

// Uses each section kind once, with quoted values, a trailing comment, a hex number, a negative
// sensor value, raw setup bytes and a fault rule.
const char kGood[] = R"(# a small controller
[controller]
name = unit
identification = "Movra RAID Subsystem"
model = KIV-7310   # trailing comment
interface = 2
slots = 4
ip = 10.1.2.3
event_capacity = 0x40
ethernet = yes
password = abc123

[drive 0]
model = D
capacity = 1000
[drive 1]
model = D
capacity = 2000
[drive 2]
capacity_gb = 1
hotspare = raidset
hotspare_raidset = 1

[raidset 2]
name = R2
members = 1, 0

[volume 5]
raidset = 2
capacity = 900
serial = "S N"
serial_late = 1

[event]
category = volume
code = 7
name = "Vol #5"

[sensor]
kind = fan
value = -1

[setup]
size = 64
16 = 01 0xff A0
32 = "pw"

[fault]
rule = delay=5,code=35,count=2
)";

TEST(ScenarioParse, ReadsEverySectionKind) {
    Scenario sc = simtest::MustParse(kGood);
    const sim::SimState& s = sc.state;
    EXPECT_EQ(s.scenarioName, "unit");
    EXPECT_EQ(s.model, "KIV-7310");
    // The model is exactly eight characters, the longest the controller name takes; the bad-case
    // table refuses a longer one.
    EXPECT_EQ(std::string(FwText<8>(s.sys.controllerName).c_str()), "KIV-7310");
    EXPECT_EQ(s.sys.ipAddress[0], 10);
    EXPECT_EQ(s.sys.ipAddress[3], 3);
    EXPECT_EQ(s.sys.eventCapacity.get(), 0x40u);
    EXPECT_EQ(s.password, "abc123");
    // Members get the membership bits and their RAID set; others keep theirs.
    DriveAddr d0, d2;
    d2.slot = 2;
    // Drives 0 and 1 are listed in raidset 2, so both membership bits are set and `raidSet` is 2.
    // Drive 2 is not a member and keeps exactly its hot-spare bit.
    EXPECT_EQ(s.drives.at(d0).state & (DS_MEMBER_A | DS_MEMBER_B), DS_MEMBER_A | DS_MEMBER_B);
    EXPECT_EQ(s.drives.at(d0).raidSet, 2);
    EXPECT_EQ(s.drives.at(d2).state, DS_HOTSPARE);
    EXPECT_EQ(s.drives.at(d2).hotSpareScope, 1);
    // `capacity_gb = 1` becomes blocks: 1,000,000,000 bytes / 512 = 1953125.
    EXPECT_EQ(s.drives.at(d2).capacity, 1953125u);   // 1 GB in blocks
    ASSERT_EQ(s.raidSets.at(2).members.size(), 2u);
    // `members = 1, 0` keeps the order given, so the first member is slot 1.
    EXPECT_EQ(s.raidSets.at(2).members[0].slot, 1);
    EXPECT_EQ(s.volumes.at(5).serial, "S N");
    EXPECT_TRUE(s.volumes.at(5).serialLate);
    ASSERT_EQ(s.events.size(), 1u);
    // `category = volume` is stored as 2.
    EXPECT_EQ(s.events[0].category, 2);
    EXPECT_EQ(s.events[0].name, "Vol #5");
    ASSERT_EQ(s.sensors.size(), 1u);
    EXPECT_EQ(s.sensors[0].value, -1);
    // `size = 64` gives a 64-byte block. Key 16 writes three bytes from offset 16, hex with or
    // without `0x`. Key 32 writes the text from offset 32, so 'w' lands at 33.
    ASSERT_EQ(s.setup.size(), 64u);
    EXPECT_EQ(s.setup[16], 0x01);
    EXPECT_EQ(s.setup[17], 0xFF);
    EXPECT_EQ(s.setup[18], 0xA0);
    EXPECT_EQ(s.setup[33], 'w');
    ASSERT_EQ(sc.faults.size(), 1u);
    // The rule "delay=5,code=35,count=2" becomes kind `kDelay`, code 35 and 2 remaining uses.
    EXPECT_EQ(sc.faults[0].kind, sim::FaultKind::kDelay);
    EXPECT_EQ(sc.faults[0].code, 35);
    EXPECT_EQ(sc.faults[0].remaining, 2);
}

struct BadCase {
    const char* text;
    int line;              // 0: no line number in the message
    const char* fragment;
};

class BadScenario : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadScenario, IsRefusedWithLineNumber) {
    const BadCase& c = GetParam();
    Scenario sc;
    std::string err;
    ASSERT_FALSE(sim::ParseScenario(c.text, "bad.scn", &sc, &err));
    std::string where = c.line ? "bad.scn:" + std::to_string(c.line) + ": " : "bad.scn: ";
    EXPECT_EQ(err.rfind(where, 0), 0u) << err;
    EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadScenario,
    ::testing::Values(
        BadCase{"model = X\n", 1, "outside any section"},
        BadCase{"[controller]\n\n[bogus]\n", 3, "unknown section"},
        BadCase{"[controller\n", 1, "must end with"},
        BadCase{"[controller]\nslots\n", 2, "key = value"},
        BadCase{"[controller]\ncolour = red\n", 2, "unknown key 'colour'"},
        BadCase{"[controller]\nslots = 300\n", 2, "0 to 255"},
        BadCase{"[controller]\nslots = -1\n", 2, "number"},
        BadCase{"[controller]\nmodel = TOOLONGNAME\n", 2, "longer than 8"},
        BadCase{"[controller]\nip = 10.0.0\n", 2, "IPv4"},
        BadCase{"[controller]\nethernet = maybe\n", 2, "0 or 1"},
        BadCase{"[controller]\npassword = a-b\n", 2, "password"},
        BadCase{"[controller]\nname = \"open\n", 2, "unterminated"},
        BadCase{"[controller]\n[controller]\n", 2, "second [controller]"},
        BadCase{"[controller]\n[drive]\n", 2, "needs an index"},
        BadCase{"[controller]\n[drive x]\n", 2, "bad drive address"},
        BadCase{"[controller]\n[drive 1]\ncapacity=1\n[drive 1]\n", 4, "defined twice"},
        BadCase{"[controller]\n[enclosure 1]\n", 2, "in order"},
        BadCase{"[controller]\n[drive 0]\nstate = sleepy\n", 3, "state must be"},
        BadCase{"[controller]\n[setup]\nsize = 8\n9 = 01\n", 4, "beyond its size"},
        BadCase{"[controller]\n[fault]\nrule = explode\n", 3, "unknown fault kind"},
        // Cross-checks after reading: the line of the offending section.
        BadCase{"[controller]\nslots = 4\n\n[drive 7]\ncapacity = 1\n", 4, "beyond the controller's slots"},
        BadCase{"[controller]\n[drive 0]\nmodel = D\n", 2, "needs a capacity"},
        BadCase{"[controller]\n[drive 0:1]\ncapacity = 1\n", 2, "need interface 3"},
        BadCase{"[controller]\n[drive 0]\ncapacity=1\n[raidset 0]\nmembers = 0, 3\n", 4, "not a defined drive"},
        BadCase{"[controller]\n[drive 0]\ncapacity=1\n[raidset 0]\nmembers=0\n[raidset 1]\nmembers=0\n", 6,
                "already belongs"},
        BadCase{"[controller]\n[volume 0]\ncapacity = 5\nraidset = 3\n", 2, "not defined"},
        BadCase{"[controller]\ninterface = 3\n[enclosure 0]\nslots = 2\n[drive 0:5]\ncapacity = 1\n", 5,
                "beyond the enclosure"},
        BadCase{"# nothing but a comment\n", 0, "no [controller]"}));

// `LoadScenarioFile` refuses both cases before any parsing: a path that cannot be opened, and
// content that is not text.
TEST(ScenarioFiles, MissingFileAndBinaryFileAreRefused) {
    simtest::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    Scenario sc;
    std::string err;
    EXPECT_FALSE(sim::LoadScenarioFile(dir.Path() + "/absent.scn", &sc, &err));
    EXPECT_NE(err.find("cannot open"), std::string::npos) << err;

    const std::string bin = dir.Path() + "/bin.scn";
    {
        std::ofstream out(bin, std::ios::binary);
        // Writes 16 bytes: the 13 characters of the header line and three zero bytes. The file is
        // refused even though it starts with a valid section.
        out.write("[controller]\n\0\0\0", 16);
    }
    EXPECT_FALSE(sim::LoadScenarioFile(bin, &sc, &err));
    EXPECT_NE(err.find("not a text file"), std::string::npos) << err;
}

TEST(ScenarioFiles, FileErrorsNameTheFile) {
    simtest::TempDir dir;
    const std::string path = dir.Path() + "/x.scn";
    {
        std::ofstream out(path);
        out << "[controller]\n# fine\ninterface = 9\n";
    }
    Scenario sc;
    std::string err;
    EXPECT_FALSE(sim::LoadScenarioFile(path, &sc, &err));
    EXPECT_EQ(err.rfind(path + ":3: ", 0), 0u) << err;
}

}  // namespace
}  // namespace zv
