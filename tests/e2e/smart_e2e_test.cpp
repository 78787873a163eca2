// SMART, drive tests and the debug commands end to end: the shipped binary
// of this build, one run per command, against a simulated SATA or SAS
// controller on 127.0.0.1. Tests on the drives advance only when a test
// says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "json_check.h"
#include "sim/sim_config.h"
#include "tool_against_sim.h"
#include "tool_texts.h"

namespace sim = zv::sim;
using zvtest::kOk;
using zvtest::Rule;

namespace {

// Six slots: drives 1-2 a RAID 0 set, 3 and 4 free (4 solid-state), 5
// failed, 6 empty. Every drive carries the ready bit. On SAS all sit in one
// enclosure and are SATA drives.
std::string Scenario(bool sas) {
    // Scenario text is built section by section. The SAS form moves the six slots into enclosure 0
    // and names each drive by enclosure:slot.
    std::string s = "[controller]\nmodel = KIV-1882\nmax_raidsets = 4\nmax_volumes = 4\ndrive_ready_bit = 1\n";
    s += sas ? "interface = 3\n[enclosure 0]\ntype = 1\nslots = 6\n" : "interface = 2\nslots = 6\n";
    // One entry per drive index 0..4, which are drives 1..5 in the tool's one-based numbering. No
    // section is written for index 5, so drive 6 stays an empty slot.
    const char* extra[] = {
        "smart_attr = none\nsmart_attr = 194 35 45 0 35 0x22\n",
        "smart_attr = none\nsmart_attr = 194 36 45 0 36 0x22\n",
        "smart_attr = none\nsmart_attr = 1 100 100 16 0 0x0b\nsmart_attr = 184 100 100 99 0\n"
        "smart_attr = 5 100 90 95 12 0x33\nselftest_ticks = 3, 9\nrwtest_ticks = 1\nrwtest_read_rate = 321\n"
        "rwtest_write_errors = 4\n",
        "ssd = 1\nsmart_attr = none\nsmart_attr = 9 99 99 0 5120\nsmart_attr = 231 7 7 10 7 0x13\n",
        "state = failed\n",
    };
    for (int i = 0; i < 5; ++i) {
        s += sas ? "[drive 0:" + std::to_string(i) + "]\n" : "[drive " + std::to_string(i) + "]\n";
        s += "model = Disk" + std::to_string(i) + "\ncapacity = 976562500\nsata = 1\n" + extra[i];
    }
    // Members 0 and 1 are drives 1 and 2. That is why sttest, dctest and rwtest refuse those
    // drives as not free on SATA.
    s += sas ? "[raidset 0]\nname = Set0\nmembers = 0:0, 0:1\n" : "[raidset 0]\nname = Set0\nmembers = 0, 1\n";
    // Passwords in the setup data, for the setup dump.
    s += "[setup]\nfield.21 = \"Pw4Setup\"\nfield.71 = \"Pw4Mail\"\n";
    return s;
}

// The expected text output for one drive: a header with the drive number zero-padded to two digits
// (drive 3 gives "Drive[#03]"), a column line, and the rows between two 79-character rules.
std::string Table(int drive, const std::string& rows) {
    char head[64];
    std::snprintf(head, sizeof head, "S.M.A.R.T Information For Drive[#%02d]\n", drive);
    return head + std::string("  # Attribute Items               Flag Value Worst Thres          Raw    State\n") +
           Rule(79) + rows + Rule(79);
}

const char kDrive3Rows[] =
    "  1 Raw Read Error Rate           0x0b   100   100    16            0       OK\n"
    "  5 Reallocated Sector Count      0x33   100    90    95           12  Warning\n";
// Attribute 9 is configured without a flag field, yet it shows flags 0x32. The JSON test expects
// the same flags as decimal 50, and 0x13 as 19.
const char kDrive4Rows[] =
    "  9 Power-on Hours Count          0x32    99    99     0         5120       OK\n"
    "231 SSD Life Left                 0x13     7     7    10            7  Failure\n";

class SmartE2E : public zvtest::ToolAgainstSim {
protected:
    SmartE2E() : ToolAgainstSim(Scenario) {}

    // Compares the whole standard output exactly, so spacing differences between messages matter.
    // The command line is streamed into each failure message to tell the calls apart.
    void Expect(const std::string& line, int status, const std::string& out) {
        zvtest::ProcResult r = Tool(line);
        EXPECT_EQ(r.status, status) << line;
        EXPECT_EQ(r.out, out) << line;
        EXPECT_EQ(r.err, "") << line;
    }
};

// Drives 3 and 4 show only the attributes listed in their scenario sections. Attribute 184 of
// drive 3 is given without a flag field and has no row in its table. Only SATA accepts drv=all;
// SAS refuses it with status 1 and stops the test there.
TEST_P(SmartE2E, SmartTables) {
    Expect("disk smart drv=3", 0, Table(3, kDrive3Rows) + kOk);
    Expect("disk smart drv=4", 0, Table(4, kDrive4Rows) + kOk);
    if (Sas()) {
        // The SAS form takes one drive number.
        Expect("disk smart drv=all", 1, "ErrMsg: Drive# Is Missing\n");
        return;
    }
    // Only drives 1 to 4 get tables, in drive order. Failed drive 5 and empty slot 6 are left out,
    // and the success line is printed once at the end.
    Expect("disk smart drv=all", 0,
           Table(1, "194 Temperature                   0x22    35    45     0           35       OK\n") +
               Table(2, "194 Temperature                   0x22    36    45     0           36       OK\n") +
               Table(3, kDrive3Rows) + Table(4, kDrive4Rows) + kOk);
}

TEST_P(SmartE2E, SelfTestStartedPolledAndFinished) {
    const std::string start = "Message: Drive#03 ==> Starting execute offline operation ( Short self-test )\n";
    // "Drive #03 == >" differs in spacing from the start message's "Drive#03 ==>"; both are
    // compared byte for byte.
    const std::string running = "Message: Drive #03 == >Off-Line Self-Test Is In The Progress...\n";
    // The SAS form runs on RAID members too; the other only on free drives.
    Expect("disk sttest drv=3 mode=short", 0, start + kOk);
    Expect("disk smart drv=3", 0, running + kOk);
    // Two ticks leave the test running. One more, three in total, matches the first value of drive
    // 3's selftest_ticks, and the table comes back.
    Advance(2);
    Expect("disk smart drv=3", 0, running + kOk);
    Advance(1);
    Expect("disk smart drv=3", 0, Table(3, kDrive3Rows) + kOk);
}

TEST_P(SmartE2E, ReadWriteTestStartedCheckedAndAborted) {
    Expect("disk rwtest drv=3 p=5", 0, "Message: Drive#03 ==> Starting Read/Write Test...(5%)\n" + std::string(kOk));
    Expect("disk checkrwtest drv=3", 0, "Message: Drive #03 ==> Read/Write Is In The Progress...\n" + std::string(kOk));
    Advance(5);
    // drv=all reports only drive 3, the one drive with a test. The configured read rate 321 is
    // shown as 3210 KBytes/sec, and the configured 4 write errors as 40.
    Expect("disk checkrwtest drv=all", 0,
           "Message: Drive #03 ==> Read/Write Testing OK!!\n"
           "Message:              Read xfer rate = 3210 KBytes/sec\n"
           "Message:              Read error count = 0\n"
           "Message:              Write xfer rate = 140000 KBytes/sec\n"
           "Message:              Write error count = 40\n" +
               std::string(kOk));
    // Without p= the start message shows 10%, where p=5 showed 5%.
    Expect("disk rwtest drv=3,4", 0,
           "Message: Drive#03 ==> Starting Read/Write Test...(10%)\n"
           "Message: Drive#04 ==> Starting Read/Write Test...(10%)\n" +
               std::string(kOk));
    Expect("disk abortrwtest drv=all", 0,
           "Message: Drive#03 ==> Read/Write Test Stopped.\n"
           "Message: Drive#04 ==> Read/Write Test Stopped.\n" +
               std::string(kOk));
    // After the abort, neither drive has anything to report, so only the success line remains.
    Expect("disk checkrwtest drv=3,4", 0, kOk);
}

TEST_P(SmartE2E, QualificationRefusals) {
    const std::string notFree = "ErrMsg: Drive# Is Not Available Or Not Free\n";
    const std::string exceeds = "ErrMsg: Drive# Exceeds The Supported Channels\n";
    const struct {
        const char* line;
        std::string sata, sas;   // the same when sas is empty
    } cases[] = {
        {"disk sttest drv=1", notFree, ""},   // SAS: a SATA member qualifies (no refusal), see below
        {"disk sttest drv=5", notFree, "ErrMsg: Drive# Is Not Available\n"},
        {"disk sttest drv=6", notFree, "ErrMsg: Drive# Is Not Available\n"},
        {"disk sttest drv=7", exceeds, "ErrMsg: Drive# Is Not Available\n"},
        {"disk sttest drv=0", notFree, "ErrMsg: Drive# Is Not Available\n"},
        {"disk dctest drv=2", notFree, ""},
        {"disk dctest drv=3,7", exceeds, ""},
        {"disk rwtest drv=1~3", notFree, ""},
        {"disk abortrwtest drv=5", notFree, ""},
        {"disk checkrwtest drv=6", notFree, ""},
        {"disk smart drv=5", "ErrMsg: Drive# Is Not Available\n", ""},
        {"disk smart drv=6", "ErrMsg: Drive# Is Not Available\n", ""},
        {"disk smart drv=0", "ErrMsg: Drive# Is Not Available\n", ""},
        {"disk smart drv=7", exceeds, "ErrMsg: Drive# Is Not Available\n"},
    };
    for (const auto& c : cases) {
        if (Sas() && std::string(c.line) == "disk sttest drv=1") continue;
        // An empty sas text means SAS expects the same refusal as SATA. Drive 7 lies beyond the
        // six slots; SATA calls it exceeding the channels, SAS just not available. Every refusal
        // exits with status 1.
        Expect(c.line, 1, Sas() && !c.sas.empty() ? c.sas : c.sata);
    }
    // After all the refusals, no drive in the simulator has a self-test, a collection or a
    // read/write test recorded.
    auto c = host_.server().Controller();
    for (const auto& kv : c->State().drives) {
        EXPECT_EQ(kv.second.tests.selfTestKind, -1);
        EXPECT_FALSE(kv.second.tests.collecting);
        EXPECT_EQ(kv.second.tests.rw, sim::SimDriveTests::Rw::kNone);
    }
}

TEST_P(SmartE2E, SmartAsJson) {
    zvtest::ProcResult r = Tool("disk smart drv=4 output=json");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(zvtest::CheckJson({r.out, r.status}), "");   // strictly: no name twice
    // The whole drive entry must appear as one exact substring, so key order and the false/true
    // values are part of the check.
    EXPECT_NE(r.out.find("\"data\":{\"drives\":[{\"self_test_running\":false,\"solid_state\":true,\"drive\":4,"
                         "\"attributes\":[{\"id\":9,\"name\":\"Power-on Hours Count\",\"flags\":50,\"value\":99,"
                         "\"worst\":99,\"threshold\":0,\"raw\":5120,\"state\":\"OK\"},{\"id\":231,\"name\":\"SSD Life "
                         "Left\",\"flags\":19,\"value\":7,\"worst\":7,\"threshold\":10,\"raw\":7,\"state\":\"Failure\"}"
                         "]}]}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"result\":{\"code\":0"), std::string::npos) << r.out;
}

TEST_P(SmartE2E, DebugActions) {
    zvtest::ProcResult r = Tool("debug dump classinfo");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("m_iIsEnc = 0\n[SYSINFO]\n"), 0u) << r.out;
    // Row 0x60 of the class dump must hold these bytes at its ninth to sixteenth columns.
    EXPECT_NE(r.out.find("\n0060 | 00 00 00 00 00 00 00 00 4B 49 56 2D 31 38 38 32 "), std::string::npos) << r.out;
    r = Tool("debug dump raidinfo p=0");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("0000 | 53 65 74 30 00 "), std::string::npos) << r.out;
    // The last 26 + 72 = 98 characters must be exactly the closing rule and the success line, so
    // those two together take 98 characters.
    EXPECT_EQ(r.out.substr(r.out.size() - 26 - 72), Rule(71) + kOk);
    r = Tool("debug dump volinfo p=0");
    // Exit status 18 is the 0x12 shown in the message; a volume index 0 does not exist, since the
    // scenario defines no volume.
    EXPECT_EQ(r.status, 18);
    EXPECT_EQ(r.out, "GuiErrMsg<0x12>: No Such Device.\n");
    r = Tool("debug dump diskinfo enc=0 drv=3");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("0000 | 44 69 73 6B 33 00 "), std::string::npos) << r.out;   // Disk3
    r = Tool("debug test atapassthr enc=0 drv=2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("enc = 0, slot = 2\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("0030 | 20 20 20 20 20 20 69 44 6B 73 20 32 "), std::string::npos) << r.out;   // "Disk2" swapped
    // The test volume goes on RAID set index 1, which this controller lacks.
    Expect("debug test vsfcreate", 68, "GuiErrMsg<0x44>: No RaidSet.\n");
    Expect("debug test lock", 0, kOk);
    Expect("debug test unlock", 0, kOk);
    // dump with no target fails with 0x01, while test with no target succeeds.
    Expect("debug dump", 1, "GuiErrMsg<0x01>: Failure.\n");
    Expect("debug test", 0, kOk);
}

TEST_P(SmartE2E, SetupDumpMasksPasswords) {
    std::vector<uint8_t> setup;
    {
        auto c = host_.server().Controller();
        // A copy of the simulator's setup bytes as the scenario stored them, the two passwords
        // included.
        setup = c->State().setup;
    }
    // The dump always covers 2048 bytes, as the JSON length_bytes also says. Bytes past the stored
    // setup are expected as zeros.
    setup.resize(2048, 0);
    // The expected dump shows '*' over bytes 73..87 (15 bytes) and 606..625 (20 bytes); every
    // other byte is shown as stored.
    std::fill(setup.begin() + 73, setup.begin() + 88, '*');
    std::fill(setup.begin() + 606, setup.begin() + 626, '*');
    std::string dump = "        0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F      ASCII      \n" + Rule(71);
    for (size_t row = 0; row < 2048; row += 16) {
        char text[16];
        // Each row starts with its offset in four hex digits; row 32 gives "0020 |".
        std::snprintf(text, sizeof text, "%04zX |", row);
        dump += text;
        std::string ascii;
        for (size_t i = row; i < row + 16; ++i) {
            std::snprintf(text, sizeof text, " %02X", setup[i]);
            dump += text;
            // Bytes 0x20 to 0x7F are shown as characters and all others as '.'. The '*' masks
            // (0x2A) therefore also appear in the ASCII column.
            ascii += setup[i] >= 0x20 && setup[i] < 0x80 ? static_cast<char>(setup[i]) : '.';
        }
        dump += " " + ascii + "\n";
    }
    Expect("debug dump rominfo", 0, dump + Rule(71) + kOk);
    zvtest::ProcResult r = Tool("debug dump rominfo output=json");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(zvtest::CheckJson({r.out, r.status}), "");
    EXPECT_EQ(r.out.find("Pw4"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("507734"), std::string::npos) << r.out;   // "Pw4" in hexadecimal
    EXPECT_NE(r.out.find("\"setup_data\":{\"length_bytes\":2048,\"hex\":\""), std::string::npos) << r.out;
}

// Each test runs twice: false gives the Sata instance, true the Sas instance.
INSTANTIATE_TEST_SUITE_P(Controllers, SmartE2E, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Sas" : "Sata"; });

}  // namespace
