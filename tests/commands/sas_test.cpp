// The SAS adapter command set in-process on both builds: the real router,
// handlers and SAS pass-through transport against the simulated adapter and
// the devices of a scenario. Displays byte for byte, the requests that
// settings, lamps, events and firmware updates send, and every refusal.
#include <cstring>
#include <regex>
#include <string>

#include "golden.h"
#include "sas_fixture.h"
#include "util/le.h"

namespace zv {
namespace test {
namespace {

using Bytes = std::vector<uint8_t>;

// A port multiplier (target 145) with two disks and an enclosure with eight
// slots holding disks in slots 0 (SAS) and 5.
const char kEdge[] = R"(
[pm 145]
vendor_id = 0x197B
device_id = 0x0325
ports = 4
[disk 0]
model = "PM Disk A"
serial = S0
capacity = 100
pm = 145
port = 1
[disk 1]
model = "PM Disk B"
serial = S1
capacity = 200
pm = 145
port = 2
download = no
[enclosure 128]
vendor = Movra
product = Encl8
revision = 0001
slots = 8
[disk 7]
interface = sas
model = "Slot Zero"
serial = E0
capacity = 300
enclosure = 128
slot = 0
[disk 9]
model = "Slot Five"
serial = E5
capacity = 400
enclosure = 128
slot = 5
)";

using zvtest::kOk;
using zvtest::Rule;

// Adds the newline that ends a table row; used for rows built from a number and the empty-slot
// text.
std::string Row(const char* s) { return std::string(s) + "\n"; }

// Port multiplier disks are numbered first (1, 2), then every one of the enclosure's eight slots
// in slot order (3 to 10), empty or not. Slots show one-based: slot 0 as SLOT 01, slot 5 as SLOT
// 06. The shown sizes are the scenario capacities divided by 1.073741824: 100 gives 93.1GB and 400
// gives 372.5GB. The device id 0x0325 is printed without its leading zero.
TEST(SasDisplay, DiskListNumbersPortMultiplierDisksThenEverySlot) {
    SasOnSim sim(kEdge);
    ASSERT_TRUE(sim.ok());
    SasRun r = sim.Run("disk info");
    EXPECT_EQ(0, r.rc);
    // The row for an empty slot, after its number: id 0:0, N.A. everywhere and 0.0GB.
    const std::string na = "  0:0   N.A.     N.A.                      N.A.            N.A.        0.0GB";
    EXPECT_EQ("The Disk Information\n"
              " No Id:Lun Location Model                     Serial          Rev      Capacity\n" +
                  Rule(79) +
                  "<< Port Multiplier#2 : 0x197B:0x325 >>\n"
                  "  1  0:0   SLOT 01  PM Disk A                 S0              0001       93.1GB\n"
                  "  2  1:0   SLOT 02  PM Disk B                 S1              0001      186.3GB\n"
                  "<< Enclosure#1 : Movra   Encl8           0001 >>\n"
                  "  3  7:0   SLOT 01  Slot Zero                 E0              0001      279.4GB\n" +
                  Row(("  4" + na).c_str()) + Row(("  5" + na).c_str()) + Row(("  6" + na).c_str()) +
                  Row(("  7" + na).c_str()) +
                  "  8  9:0   SLOT 06  Slot Five                 E5              0001      372.5GB\n" +
                  Row(("  9" + na).c_str()) + Row((" 10" + na).c_str()) + Rule(79) + kOk,
              r.out);
}

// Extra logical units of a SAS disk come right after it as their own rows, with "-L1" and "-L2"
// added to the serial. "no=" counts these rows, so the 10th row is LUN 2 of target 5.
TEST(SasDisplay, ExtraLogicalUnitsFollowTheirDiskAndCount) {
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    SasRun r = sim.Run("disk info");
    EXPECT_NE(std::string::npos,
              r.out.find("  8  5:0   Bay 5    Movra SAS 600             SAS0005         S600      558.8GB\n"
                         "  9  5:1   Bay 5    Movra SAS 600             SAS0005-L1      S600       93.1GB\n"
                         " 10  5:2   Bay 5    Movra SAS 600             SAS0005-L2      S600      186.3GB\n"))
        << r.out;
    // An enclosure reached through an expander names that expander in its heading.
    EXPECT_NE(std::string::npos, r.out.find("<< Enclosure#1(Exp#1) : Movra   JBOD Enclosure  0100 >>\n")) << r.out;
    // The product name fills 16 columns, so "Direct Enclosure" (16 characters) runs straight into
    // its revision, while "JBOD Enclosure" (14) gets two spaces.
    EXPECT_NE(std::string::npos, r.out.find("<< Enclosure#2 : Movra   Direct Enclosure0300 >>\n")) << r.out;
    // no= counts the logical units: 10 is LUN 2 of target 5.
    r = sim.Run("disk info no=10");
    EXPECT_NE(std::string::npos, r.out.find("Target ID(ID:LUN)                  : 5:2\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Type                               : Logical Unit\n")) << r.out;
}

// Detail of a disk behind a port multiplier: its parent appears as vendor:device, with its SATA
// capabilities and a non-rotating rate. Disk 8, in an enclosure bay, names the enclosure as parent
// and gives its rate as a number. Disk 14 has no rate reported.
TEST(SasDisplay, DiskDetailOfEachAttachment) {
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    SasRun r = sim.Run("disk info no=2");
    EXPECT_EQ(0, r.rc);
    EXPECT_EQ("The Disk Information\n" + Rule(79) +
                  "Target ID(ID:LUN)                  : 1:0\n"
                  "Model Name                         : Movra SSD 256\n"
                  "Serial Number                      : PMA0002\n"
                  "Firmware Rev.                      : SSD3\n"
                  "Parent                             : Port Multiplier 197B:325\n"
                  "Location                           : SLOT 03\n"
                  "SAS Address                        : 50-00-C5-00-00-00-01-00\n"
                  "Type                               : SATA H.D.D\n"
                  "Capacity                           : 238.4GB(250000000K)\n"
                  "Write Cache Capability             : Supported\n"
                  "S.M.A.R.T Capability               : Supported\n"
                  "NCQ Capability                     : Supported\n"
                  "48 Bits LBA Capability             : Supported\n"
                  "Supported Speed                    : 1.5Gb/s 3.0Gb/s \n"
                  "Write Cache                        : Enabled\n"
                  "S.M.A.R.T                          : Enabled\n"
                  "Current Speed                      : 3.0Gb/s\n"
                  "Data Set Management(Trim)          : Supported\n"
                  "Rotation Rate                      : Non-Rotating Media(e.g., SSD)\n" +
                  Rule(79) + kOk,
              r.out);
    r = sim.Run("disk info no=8");
    EXPECT_NE(std::string::npos, r.out.find("Parent                             : Movra    JBOD Enclosure   0100\n"
                                            "Location                           : Bay 5\n"))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Rotation Rate                      : 15000\n")) << r.out;
    // For this disk the speed list starts with a space and has none at the end, unlike the port
    // multiplier disk's line.
    EXPECT_NE(std::string::npos, r.out.find("Supported Speed                    :  3.0Gb/s 6.0Gb/s\n")) << r.out;
    r = sim.Run("disk info no=14");
    EXPECT_NE(std::string::npos, r.out.find("Rotation Rate                      : Rate Not Reported\n")) << r.out;

    // The parent cannot be read: the detail ends there, with its result.
    sim::SimSasFault f;
    // The fault matches request code 0xF3, function 2, and answers with status 'T'.
    f.code = 0xF3;
    f.fn = 2;
    f.status = 'T';
    sim.topo().faults.push_back(f);
    r = sim.Run("disk info no=1");
    // 'T' is 0x54, so the result and the message code printed after the firmware revision agree.
    // Nothing of the detail past that line is shown.
    EXPECT_EQ('T', r.rc);
    EXPECT_NE(std::string::npos, r.out.find("Firmware Rev.                      : FW10\nGuiErrMsg<0x54>")) << r.out;
}

TEST(SasDisplay, AdapterPortMultiplierEnclosureExpanderAndSensors) {
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    // The BIOS Flags value 0x2E0 is the adapter option word that the settings test starts from.
    EXPECT_EQ("The HBA Information\n" + Rule(43) +
                  "Vendor ID                   : 1a2b\n"
                  "Device ID                   : 6320\n"
                  "Chip Revision               : 3\n"
                  "# Of Port                   : 8\n"
                  "PM(Port Multiplier)         : Supported\n"
                  "Expander                    : Supported\n"
                  "Maximum Supported PM        : 8\n"
                  "Maximum Supported Expander  : 8\n"
                  "Maximum Supported Device    : 128\n"
                  "NCQ(Native Command Queuing) : Enabled\n"
                  "S.M.A.R.T Status Polling    : Enabled\n"
                  "Disk Write Cache            : Enabled\n"
                  "Max PHY Link Rate           : 3.0G\n"
                  "Max Transfer Length         : 1M\n"
                  "BIOS Flags                  : 0x2E0\n" +
                  Rule(43) + kOk,
              sim.Run("sys info").out);

    // With room for two port multipliers the list has two rows: the one present, then one of N.A.
    sim.adapter().State().maxPortMultipliers = 2;
    EXPECT_EQ("The PortMultiplier Information\n"
              " No  VendorID     DeviceID     Product-Rev  PM-Rev       PortNumber  \n" +
                  Rule(79) +
                  "  1  197B         325          2            1            5           \n"
                  "  2  N.A.         N.A.         N.A.         N.A.         N.A.        \n" +
                  Rule(79) + kOk,
              sim.Run("pm info").out);

    std::string encs;
    // Enclosure rows 3 to 9 are empty; the list is expected to run to row 9.
    for (int i = 3; i <= 9; ++i) encs += "  " + std::to_string(i) + " N.A.            N.A.                 N.A.        \n";
    EXPECT_EQ("The Enclosure Information\n"
              " No Vendor Name     Product Name         Product Rev \n" +
                  Rule(79) +
                  "  1 Movra           JBOD Enclosure       0100        \n"
                  "  2 Movra           Direct Enclosure     0300        \n" +
                  encs + Rule(79) + kOk,
              sim.Run("enc info").out);

    std::string exps;
    // The expander list is expected to run to row 8, and rows 3 to 8 are empty.
    for (int i = 3; i <= 8; ++i) exps += "  " + std::to_string(i) + " N.A.            N.A.                 N.A.         N.A.\n";
    EXPECT_EQ("The Expander Information\n"
              " No Vendor Name     Product Name         Product Rev  SAS Address              \n" +
                  Rule(79) +
                  "  1 Movra           SAS2 Expander        0102         50-01-B4-D5-00-00-00-3F\n"
                  "  2 Movra           SAS2 Edge            0200         50-01-B4-D5-00-00-00-7F\n" +
                  exps + Rule(79) + kOk,
              sim.Run("exp info").out);
    EXPECT_EQ("The Expander Information\n" + Rule(63) +
                  "Vendor Name         : Movra\n"
                  "Product Name        : SAS2 Edge\n"
                  "Product Rev         : 0200\n"
                  "SAS Address         : 50-01-B4-D5-00-00-00-7F\n"
                  "Total # Of PHYs     : 12\n" +
                  Rule(63) + kOk,
              sim.Run("exp info no=2").out);
    // An expander number with nothing behind it still succeeds, with N.A. fields and 0 PHYs.
    EXPECT_EQ("The Expander Information\n" + Rule(63) +
                  "Vendor Name         : N.A.\n"
                  "Product Name        : N.A.\n"
                  "Product Rev         : N.A.\n"
                  "SAS Address         : N.A.\n"
                  "Total # Of PHYs     : 0\n" +
                  Rule(63) + kOk,
              sim.Run("exp info no=3").out);

    // Sensors are grouped under their enclosure. A reading that cannot be had shows N.A., a hot
    // one is marked (OT WARNING), and temperatures end with a space.
    EXPECT_EQ("The Hardware Monitor Information\n" + Rule(53) +
                  "[Enclosure#1 : Movra   JBOD Enclosure  0100]\n"
                  "  5V               : 5.000 V\n"
                  "  12V              : 12.000 V\n"
                  "  3.3V             : 3.300 V\n"
                  "  Fan 1            : 5000 RPM\n"
                  "  Fan 2            : 4800 RPM\n"
                  "  PSU 1            : OK\n"
                  "  PSU 2            : FAILED\n"
                  "  Backplane        : 25 C \n"
                  "  Ambient          : N.A.\n"
                  "  Hot Spot         : 61 C (OT WARNING)\n"
                  "[Enclosure#2 : Movra   Direct Enclosure0300]\n"
                  "  Inlet            : 30 C \n" +
                  Rule(53) + kOk,
              sim.Run("hw info").out);
}

TEST(SasDisplay, EventRingReadAndCleared) {
    // The times are formatted in local time, so UTC is forced to make the expected text the same
    // on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    sim::SimSasEvent utc;
    // The time field carries 0x80000000 on top of the seconds since the epoch.
    utc.time = 0x80000000u | 1700000000u;   // 2023-11-14 22:13:20 UTC
    utc.kind = 5;
    utc.location = 0x0100;
    utc.type = 14;
    sim.topo().AddEvent(utc);
    const std::string head = "Date-Time            Device           Event Type                               \n";
    SasRun r = sim.Run("event info");
    EXPECT_EQ(0, r.rc);
    // Events come out in ring order, not by time: the added event, the oldest, is listed last.
    EXPECT_EQ(head + Rule(79) +
                  "2024-01-31 11:58:00  HBA#0            Device Added                \n"
                  "2024-01-31 11:59:30  Exp#1 Slot#6     Device Added                \n"
                  "2024-01-31 12:00:05  PM#1 Slot#4      H.D.D S.M.A.R.T failed       \n"
                  "2024-01-31 12:01:00  Exp#1 Enc#1      Error Info. 0x00000000deadbeef       \n"
                  "2023-11-14 22:13:20  Exp#2            sas error handle sas port reset       \n" +
                  Rule(79) + kOk,
              r.out);
    r = sim.Run("event clear");
    EXPECT_EQ(kOk, r.out);
    // Clearing sends exactly one request of code 0xF4, function 2, whose only byte is 2.
    // Afterwards the list holds just its two rules.
    EXPECT_EQ(Bytes({2}), sim.Requests(0xF4, 2).at(0));
    EXPECT_EQ(head + Rule(79) + Rule(79) + kOk, sim.Run("event info").out);
    // A setting the firmware logs comes back as an event.
    sim.Run("disk cachemode no=1 p=0");
    r = sim.Run("event info");
    EXPECT_NE(std::string::npos, r.out.find("PM#1 Slot#1      H.D.D write cache mode disabled")) << r.out;
}

// Each setting sends exactly one request of code 0xF3, function 4. Its second byte is 4 because
// disk 3 is target 4 here, which is why disks[4] is checked at the end. The fourth byte is the
// operation: 0/1 cache off/on, 2/3 S.M.A.R.T off/on, speed p+5 (p=0 gives 5, p=2 gives 7), and 8
// for chid, followed by the new id and 0. Each change is then read back through "disk info no=3".
TEST(SasSettings, DiskSettingsAreSentAndReadBack) {
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    struct {
        const char* line;
        Bytes sent;
        const char* shows;
    } cases[] = {
        {"disk cachemode no=3 p=0", {4, 4, 0, 0}, "Write Cache                        : Disabled\n"},
        {"disk smartmode no=3 p=0", {4, 4, 0, 2}, "S.M.A.R.T                          : Disabled\n"},
        {"disk speedmode no=3 p=0", {4, 4, 0, 5}, "Current Speed                      : 1.5Gb/s\n"},
        {"disk speedmode no=3 p=2", {4, 4, 0, 7}, "Current Speed                      : 6.0Gb/s\n"},
        {"disk cachemode no=3 p=1", {4, 4, 0, 1}, "Write Cache                        : Enabled\n"},
        {"disk smartmode no=3 p=1", {4, 4, 0, 3}, "S.M.A.R.T                          : Enabled\n"},
        {"disk chid no=3 p=9", {4, 4, 0, 8, 9, 0}, nullptr},
    };
    for (const auto& c : cases) {
        sim.ClearRequests();
        SasRun r = sim.Run(c.line);
        EXPECT_EQ(0, r.rc) << c.line;
        EXPECT_EQ(kOk, r.out) << c.line;
        const auto sets = sim.Requests(0xF3, 4);
        ASSERT_EQ(1u, sets.size()) << c.line;
        EXPECT_EQ(c.sent, sets[0]) << c.line;
        if (c.shows) {
            EXPECT_NE(std::string::npos, sim.Run("disk info no=3").out.find(c.shows)) << c.line;
        }
    }
    // chid moved disk 3 from target 4 to id 9.
    EXPECT_EQ(9, sim.topo().disks[4].scsiId);
}

// The speed field is bits 8-9 and holds p: 0x2E0 already holds 2, so p=2 writes nothing and p=3
// gives 0x3E0. cmdxferlen p=1 sets 0x800 (0xBE0), and cache off clears 0x80 (0xB60), but only the
// first time. NCQ is written even when unchanged. S.M.A.R.T off clears 0x40 (0xB20), and speed p=0
// clears 0x300 (0x820).
TEST(SasSettings, AdapterOptionsWriteOnlyWhatChanges) {
    SasOnSim sim("hba.scn", true);   // options 0x2E0: NCQ, polling, cache, 3.0G
    ASSERT_TRUE(sim.ok());
    struct {
        const char* line;
        bool writes;
        uint32_t after;
    } cases[] = {
        {"sys speedmode p=2", false, 0x2E0},
        {"sys speedmode p=3", true, 0x3E0},
        {"sys cmdxferlen p=0", false, 0x3E0},
        {"sys cmdxferlen p=1", true, 0xBE0},
        {"sys cachemode p=0", true, 0xB60},
        {"sys cachemode p=0", false, 0xB60},
        {"sys ncqmode p=1", true, 0xB60},   // set already: written all the same
        {"sys smartmode p=0", true, 0xB20},
        {"sys speedmode p=0", true, 0x820},
    };
    for (const auto& c : cases) {
        sim.ClearRequests();
        SasRun r = sim.Run(c.line);
        EXPECT_EQ(kOk, r.out) << c.line;
        const auto writes = sim.Requests(0xF0, 3);
        EXPECT_EQ(c.writes ? 1u : 0u, writes.size()) << c.line;
        EXPECT_EQ(c.after, sim.adapter().State().configFlags) << c.line;
        if (!writes.empty()) {
            // The written request is 23 bytes: function 3 first, the new option word at offset 15,
            // the bytes 11 22 33 44 at 19, and zero everywhere else.
            Bytes want(23, 0);
            want[0] = 3;
            wr32(&want[15], c.after);
            std::memcpy(&want[19], "\x11\x22\x33\x44", 4);
            EXPECT_EQ(want, writes[0]) << c.line;
        }
    }
    // Rediscover and refresh each reach the simulation exactly once.
    EXPECT_EQ(kOk, sim.Run("sys rediscover").out);
    EXPECT_EQ(1, sim.adapter().State().rediscoveries);
    EXPECT_EQ(kOk, sim.Run("disk refresh").out);
    EXPECT_EQ(1, sim.topo().remaps);
}

// Disk 8 lights slot 5 of enclosure 128 and disk 3 lights slot 0. "no=0" turns every slot lamp
// off, and an empty slot is refused. "ident" is accepted as a prefix of identify.
TEST(SasLamps, SlotAndEnclosureIdentification) {
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    sim::SimSasEnclosure& e = sim.topo().enclosures[128];
    EXPECT_EQ(kOk, sim.Run("disk identify no=8").out);
    EXPECT_TRUE(e.slotIdent.at(5));
    EXPECT_EQ(kOk, sim.Run("disk ident no=3").out);
    EXPECT_TRUE(e.slotIdent.at(0));
    EXPECT_EQ(kOk, sim.Run("disk identify no=0").out);   // every lamp off
    EXPECT_FALSE(e.slotIdent.at(5));
    EXPECT_FALSE(e.slotIdent.at(0));
    EXPECT_EQ("GuiErrMsg<0x12>: No Such Device.\n", sim.Run("disk identify no=4").out);   // an empty slot

    EXPECT_EQ(kOk, sim.Run("enc ident no=1 p=1").out);
    EXPECT_TRUE(e.ident);
    EXPECT_EQ(kOk, sim.Run("enc ident no=1 p=0").out);
    EXPECT_FALSE(e.ident);
    // Without p the lamp is turned on.
    EXPECT_EQ(kOk, sim.Run("enc ident no=1").out);   // p defaults to 1
    EXPECT_TRUE(e.ident);
    // no=0 turns every enclosure off; one failing does not change the result.
    sim::SimSasFault f;
    // The fault fails SEND DIAGNOSTIC (0x1D) for target 129 only, with status 'T'.
    f.code = 0xFA;
    f.fn = 0x1D;
    f.target = 129;
    f.status = 'T';
    sim.topo().faults.push_back(f);
    EXPECT_EQ(kOk, sim.Run("enc identify no=0").out);
    EXPECT_FALSE(e.ident);
}

// Writes firmware files whose bytes follow i*13+1 truncated to a char, so each block holds
// different data.
class SasFirmware : public ::testing::Test {
protected:
    SasFirmware() : sim_("hba.scn", true) {}
    std::string File(const std::string& name, size_t size) {
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 13 + 1);
        const std::string p = dir_.path() + "/" + name;
        EXPECT_TRUE(WriteText(p, data));
        return p;
    }
    TempDir dir_;
    SasOnSim sim_;
};

// A 1024-byte image goes to the disk as two 512-byte blocks, and the second stored block must
// equal bytes 512 to 1023 of the file. The third ATA request carries that block, ending in 0x92,
// the ATA DOWNLOAD MICROCODE command.
TEST_F(SasFirmware, DiskGetsWholeBlocksAndNothingForAPartialImage) {
    const std::string img = File("disk.bin", 1024);
    SasRun r = sim_.Run("disk updatefw no=1 path=" + img);
    EXPECT_EQ(0, r.rc);
    EXPECT_EQ("Message: Updating..." + img + "\nMessage: Please Wait, It May Take 1 To 5 Minutes\n"
              "Message: Please Restart(Power OFF->ON) To Take Effect\n" + kOk,
              r.out);
    const sim::SimSasDisk& d = sim_.topo().disks[0];
    ASSERT_EQ(2u, d.firmwareBlocks.size());
    EXPECT_EQ(0, std::memcmp(d.firmwareBlocks.at(1).data(), ReadFile(img).data() + 512, 512));
    const auto ata = sim_.Requests(0xFB);
    ASSERT_EQ(3u, ata.size());   // identify, two blocks
    EXPECT_EQ(Bytes({2, 0, 0}), Bytes(ata[2].begin(), ata[2].begin() + 3));
    EXPECT_EQ(Bytes({3, 1, 0, 1, 0, 0, 0x92}), Bytes(ata[2].begin() + 15, ata[2].begin() + 22));

    // 1000 bytes: refused whole, nothing sent.
    sim_.ClearRequests();
    const std::string odd = File("odd.bin", 1000);
    r = sim_.Run("disk updatefw no=2 path=" + odd);
    EXPECT_EQ(6, r.rc);
    EXPECT_NE(std::string::npos, r.out.find("ErrMsg: Failed To Update Firmware\nGuiErrMsg<0x06>")) << r.out;
    EXPECT_TRUE(sim_.Requests(0xFB).empty());
    const std::string empty = File("empty.bin", 0);
    EXPECT_EQ(6, sim_.Run("disk updatefw no=1 path=" + empty).rc);
    EXPECT_TRUE(sim_.Requests(0xFB).empty());

    // A disk without DOWNLOAD MICROCODE: refused after its identify.
    r = sim_.Run("disk updatefw no=2 path=" + img);
    EXPECT_EQ(1, r.rc);
    EXPECT_NE(std::string::npos, r.out.find("ErrMsg: This Disk Does Not Support Firmware Update\n")) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("Please Restart")) << r.out;
    EXPECT_TRUE(sim_.topo().disks[1].firmwareBlocks.empty());
    // A missing file: 7.
    EXPECT_EQ(7, sim_.Run("disk updatefw no=1 path=" + dir_.path() + "/none").rc);
}

// Expander firmware goes to the enclosure services device at target 128 in 1024-byte pieces: 2500
// bytes make offsets 0, 0x400 and 0x800. The whole image is stored under 0x8B for type 8.
TEST_F(SasFirmware, ExpanderPiecesGoToItsEnclosureServicesDevice) {
    const std::string img = File("exp.bin", 2500);
    sim_.ClearRequests();
    SasRun r = sim_.Run("exp updatefw no=1 type=8 path=" + img);
    EXPECT_EQ(0, r.rc) << r.out;
    const sim::SimSasEnclosure& e = sim_.topo().enclosures[128];
    EXPECT_EQ(std::vector<uint32_t>({0, 0x400, 0x800}), e.pieceOffsets);
    ASSERT_EQ(1u, e.firmware.count(0x8B));
    EXPECT_EQ(ReadFile(img), std::string(e.firmware.at(0x8B).begin(), e.firmware.at(0x8B).end()));
    size_t pages = 0;
    for (const auto& q : sim_.Requests(0xFA)) {
        if (q[15] != 0x1D) continue;
        EXPECT_EQ(128, q[1]);
        ++pages;
        const uint32_t len = (q[18] << 8) | q[19];
        // Each page's length, taken from bytes 18-19 with the high byte first, is 24 + piece + 4:
        // 1052 for the first two pieces and 480 for the last (2500 - 2048 = 452).
        EXPECT_EQ(pages < 3 ? 24u + 1024 + 4 : 24u + 452 + 4, len);
    }
    EXPECT_EQ(3u, pages);

    // The enclosure reports an error after the first piece.
    sim_.topo().enclosures[128].pieceOffsets.clear();
    sim::SimSasFault f;
    f.code = 0xFA;
    f.fn = 0x1C;
    f.page = 0x0E;
    f.skip = 1;
    f.count = 2;   // the read is tried twice before it counts as failed
    f.status = 'T';
    sim_.topo().faults.push_back(f);
    r = sim_.Run("exp updatefw no=1 type=6 path=" + img);
    EXPECT_EQ('T', r.rc);
    EXPECT_NE(std::string::npos, r.out.find("ErrMsg: Failed To Get Firmware Status At Offset[0x0]\n")) << r.out;
    // A busy status before anything is sent.
    sim_.topo().enclosures[128].microcodeStatus = 0x01;
    sim_.topo().enclosures[128].microcodeAdditional = 0x22;
    r = sim_.Run("exp updatefw no=1 type=6 path=" + img);
    EXPECT_EQ(1, r.rc);
    EXPECT_NE(std::string::npos,
              r.out.find("ErrMsg: Failed To Update Firmware, Status = [0x1], Additional Status = [0x22]\n"))
        << r.out;
    EXPECT_EQ(1u, sim_.topo().enclosures[128].pieceOffsets.size());
}

// Enclosure firmware goes in 512-byte pieces: 1100 bytes make offsets 0, 512 and 1024, and the
// whole image is stored under 2.
TEST_F(SasFirmware, EnclosureAndAdapter) {
    const std::string img = File("enc.bin", 1100);
    SasRun r = sim_.Run("enc updatefw no=1 path=" + img);
    EXPECT_EQ("Message: Updating...Please Wait, It May Take 1 To 5 Minutes\n" + std::string(kOk), r.out);
    const sim::SimSasEnclosure& e = sim_.topo().enclosures[128];
    EXPECT_EQ(std::vector<uint32_t>({0, 512, 1024}), e.pieceOffsets);
    EXPECT_EQ(ReadFile(img), std::string(e.firmware.at(2).begin(), e.firmware.at(2).end()));
    // Enclosure 2 is target 129, which offers no download.
    r = sim_.Run("enc updatefw no=2 path=" + img);
    EXPECT_EQ(1, r.rc);
    EXPECT_EQ("ErrMsg: This Enclosure Does Not Support Firmware Update\n", r.out);
    // Errors reported by the enclosure at the end.
    sim_.topo().enclosures[128].microcodeStatus = 0x80;
    r = sim_.Run("enc updatefw no=1 path=" + img);
    EXPECT_EQ(1, r.rc);
    EXPECT_NE(std::string::npos,
              r.out.find("ErrMsg: Completion With Errors, Status = [0x80], Additional Status = [0x0]\n"))
        << r.out;

    // A 3000-byte BIOS image fills the start of the adapter's 65536-byte flash, the size "dbg
    // flashinfo" reports.
    const std::string bios = File("bios.bin", 3000);
    r = sim_.Run("sys updatebios path=" + bios);
    EXPECT_EQ("Message: Updating..." + bios + "\nMessage: Please Wait, It May Take 1 To 5 Minutes\n"
              "Message: Please Restart HBA To Take Effect\n" + kOk,
              r.out);
    EXPECT_EQ(ReadFile(bios), std::string(sim_.adapter().Flash().begin(), sim_.adapter().Flash().begin() + 3000));
    EXPECT_EQ("Flash Size = 65536\n" + std::string(kOk), sim_.Run("dbg flashinfo").out);
}

// Expander 2 has no enclosure, 3 has no record, and 9 and 0 are outside the list. Each gives the
// same refusal with 1 and sends no SEND DIAGNOSTIC.
TEST_F(SasFirmware, ExpanderWithoutAnEnclosureServicesDeviceIsNoDevice) {
    const std::string img = File("exp.bin", 600);
    // Expander 2 (target 137) has no enclosure; expander 3 has no record.
    for (const char* no : {"2", "3", "9", "0"}) {
        sim_.ClearRequests();
        SasRun r = sim_.Run(std::string("exp updatefw no=") + no + " type=1 path=" + img);
        EXPECT_EQ(1, r.rc) << no;
        EXPECT_EQ("ErrMsg: No Such Device\n", r.out) << no;
        for (const auto& q : sim_.Requests(0xFA)) EXPECT_NE(0x1D, q[15]) << no;
    }
}

// Each malformed line is refused before any disk setting (0xF3/4) or option write (0xF0/3) is
// sent. Values that do not fit are refused, not wrapped: p=256 and 4294967297 (2^32+1). Values
// that parse but that the command does not take give 71 (0x47). Negative drive numbers split: -5
// is no such device, -2147483648 is a missing number.
TEST(SasRefusals, EveryRefusalBeforeAnyChange) {
    SasOnSim sim(kEdge);
    ASSERT_TRUE(sim.ok());
    const std::string inv = "ErrMsg: Invalid Parameter.\n";
    struct {
        const char* line;
        int rc;
        std::string out;
    } cases[] = {
        {"sys smartmode", 1, inv},
        {"sys smartmode p=2", 1, inv},
        {"sys speedmode p=4", 1, inv},
        {"sys ncqmode p=x", 1, inv},
        {"sys cmdxferlen q=1", 1, inv},
        {"sys updatebios", 1, inv},
        {"disk info no=x", 1, inv},
        {"disk info no=0", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"disk info no=11", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"disk info no=4", 18, "GuiErrMsg<0x12>: No Such Device.\n"},   // an empty slot
        {"disk identify", 1, inv},
        {"disk identify no=-1", 1, inv},
        {"disk identify no=1 x=2", 1, "ErrMsg: Invalid Parameter. Use \"disk -h\" For Details.\n"},
        {"disk identify no=11", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"disk smartdata", 1, "ErrMsg: Drive# Is Missing\n"},
        {"disk smartdata no=3", 1, "ErrMsg: Drive# Is Not SATA H.D.D\n"},
        {"disk smartdata no=5", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"disk smartmode no=1", 1, inv},
        {"disk smartmode p=1 x=1", 1, "ErrMsg: Drive# Is Missing.\n"},
        {"disk smartmode no=1 p=x", 1, inv},
        {"disk smartmode no=1 p=256", 1, inv},
        {"disk smartmode no=1 p=2", 71, "GuiErrMsg<0x47>: Invalid Parameter.\n"},
        {"disk cachemode no=1 p=4294967297", 1, inv},
        {"disk speedmode no=1 p=3", 71, "GuiErrMsg<0x47>: Invalid Parameter.\n"},
        {"disk chid no=1", 1, inv},
        {"disk chid no=1 p=127", 71, "GuiErrMsg<0x47>: Invalid Parameter.\n"},
        {"disk chid no=0 p=3", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"disk chid no=-5 p=3", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"disk chid no=-2147483648 p=3", 1, "ErrMsg: Drive# Is Missing.\n"},
        {"disk smartdata no=-2147483648", 1, "ErrMsg: Drive# Is Missing\n"},
        {"disk updatefw no=4294967297 path=/x", 1, "ErrMsg: Drive# Is Missing.\n"},
        {"disk updatefw path=/x", 1, "ErrMsg: Drive# Is Missing.\n"},
        {"disk updatefw no=1", 1, inv},
        {"enc identify", 1, "ErrMsg: Enclosure# Is Missing.\n"},
        {"enc identify no=10", 1, "ErrMsg: Enclosure# Is Missing.\n"},
        {"enc identify no=1 p=2", 1, inv},
        {"enc identify no=1 p=1 x=1", 1, "ErrMsg: Invalid Parameter. Use \"enc -h\" For Details.\n"},
        {"enc updatefw path=/x", 1, "ErrMsg: Enclosure# Is Missing.\n"},
        {"enc updatefw no=0 path=/x", 1, "ErrMsg: Enclosure# Is Missing.\n"},
        {"enc updatefw no=10 path=/x", 1, "ErrMsg: Enclosure# Is Missing.\n"},
        {"enc updatefw no=1", 1, "ErrMsg: Microcode Path Is Missing.\n"},
        {"exp updatefw type=1 path=/x", 1, "ErrMsg: Expander# Is Missing.\n"},
        {"exp updatefw no=1 path=/x", 1, "ErrMsg: Firmware Type Is Missing.\n"},
        {"exp updatefw no=1 type=1", 1, "ErrMsg: Microcode Path Is Missing.\n"},
        {"exp updatefw no=1 type=9 path=/x", 1, "ErrMsg: Invalid Firmware Type. Type Must Be 1 ~ 8\n"},
        {"exp updatefw no=1 type=0 path=/x", 1, "ErrMsg: Invalid Firmware Type. Type Must Be 1 ~ 8\n"},
        {"exp info no=0", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"exp info no=x", 1, inv},
        {"dbg reportluns", 1, "ErrMsg: Usage: dbg reportluns id=<xx>\n\n"},
        {"dbg reportluns id=256", 1, inv},
        {"dbg sdinfo id=-1", 1, inv},
        {"dbg pageinfo id=128 p=300", 1, inv},
    };
    for (const auto& c : cases) {
        sim.ClearRequests();
        SasRun r = sim.Run(c.line);
        EXPECT_EQ(c.rc, r.rc) << c.line;
        EXPECT_EQ(c.out, r.out) << c.line;
        EXPECT_TRUE(sim.Requests(0xF3, 4).empty()) << c.line;
        EXPECT_TRUE(sim.Requests(0xF0, 3).empty()) << c.line;
    }
    // After every refusal each disk still has its write cache on and no firmware stored.
    for (const auto& d : sim.topo().disks) {
        EXPECT_TRUE(d.second.writeCache) << int(d.first);
        EXPECT_TRUE(d.second.firmwareBlocks.empty()) << int(d.first);
    }
    // The simulation still answers normally after all the refusals.
    EXPECT_EQ(kOk, sim.Run("test info").out);
}

// The whole pages of exp, event and pm are compared with golden files. A bare category word or "?"
// gives the help page with result 0. Other pages only check their heading rule, whose width
// differs: 79, 58 for hw and 60 for dbg.
TEST(SasHelp, PagesAsWritten) {
    SasOnSim sim(kEdge);
    ASSERT_TRUE(sim.ok());
    // The whole pages (golden files) for each help word.
    SasRun r = sim.Run("exp -h");
    EXPECT_EQ(0, r.rc);
    EXPECT_EQ(r.out, zvtest::Golden("help/sas_adapter/expander.txt"));
    EXPECT_EQ(sim.Run("event").out, zvtest::Golden("help/sas_adapter/event.txt"));
    EXPECT_EQ(sim.Run("pm ?").out, zvtest::Golden("help/sas_adapter/pm.txt"));
    // Each page opens with its own rule.
    for (auto p : std::vector<std::pair<const char*, int>>{{"sys -h", 79}, {"disk -h", 79}, {"enc -h", 79},
                                                            {"hw -h", 58}, {"dbg ?", 60}}) {
        r = sim.Run(p.first);
        EXPECT_EQ(0, r.rc) << p.first;
        EXPECT_NE(std::string::npos, r.out.find("Sub-Command Description\n" + std::string(p.second, '=') + "\n"))
            << p.first;
    }
    EXPECT_NE(std::string::npos, sim.Run("disk -h").out.find(
                                     "updatefw    Parameter: <no=xx> <path=<PATH_OF_FIRMWARE_FILE>>\n"
                                     "            Fn: Disk Firmware Updating.\n"
                                     "            Ex: Update Disk Firmware And File Path Is In\n"
                                     "            [C:\\fw\\disk_firm.bin].\n"
                                     "            Note: Disk Have To Support ATA-8 Specification\n"));
}

TEST(SasDebug, DeviceRecordsOfEveryTargetAreTheSingleReadsInTurn) {
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    // The address line names where the record was held: not the same twice.
    auto noAddress = [](const std::string& s) {
        // Blanks out everything between " Address = " and the next comma, so the two runs can be
        // compared.
        return std::regex_replace(s, std::regex(" Address = [^,]*,"), " Address = @,");
    };
    // "dbg sdinfo" without an id must print what reads of ids 0 to 127 print in turn, each
    // followed by an empty line, and end with the last read's result.
    const SasRun all = sim.Run("dbg sdinfo");
    std::string want;
    int lastRc = -1, dumps = 0;
    for (int t = 0; t < 128; ++t) {
        SasRun one = sim.Run("dbg sdinfo id=" + std::to_string(t));
        const size_t result = one.out.rfind("GuiErrMsg<");
        ASSERT_NE(result, std::string::npos) << t;
        // Every target's heading and dump, then an empty line.
        want += one.out.substr(0, result) + "\n";
        lastRc = one.rc;
        // A "Length = (0xf8)248" line marks a record dump, as opposed to a heading alone.
        if (one.out.find("Length = (0xf8)248\n") != std::string::npos) ++dumps;
    }
    EXPECT_EQ(all.rc, lastRc);
    EXPECT_GT(dumps, 0);   // records were shown, not only headings
    const size_t result = all.out.rfind("GuiErrMsg<");
    ASSERT_NE(result, std::string::npos);
    EXPECT_EQ(noAddress(all.out.substr(0, result)), noAddress(want));
    EXPECT_EQ(all.out.substr(0, 22), "Getting HDD#0 Info...\n");
}

// A running self-test is announced before the table. An attribute whose current value is below its
// threshold is a Failure even when its worst is not: 194 has value 36, worst 45 and threshold 40.
// A threshold of 0 never fails.
TEST(SasSmart, AttributeTableOfASataDisk) {
    SasOnSim sim("hba.scn", true);
    ASSERT_TRUE(sim.ok());
    sim.topo().disks[4].selfTestRunning = true;
    SasRun r = sim.Run("disk smartdata no=3");
    EXPECT_EQ(0, r.rc);
    EXPECT_EQ("Drive #03 == >Off-Line Self-Test Is In The Progress...\n"
              "S.M.A.R.T Information For Drive[#03]\n"
              "  # Attribute Items               Flag Value Worst Thres          Raw    State\n" +
                  Rule(79) +
                  "  1 Raw Read Error Rate           0x0f   100   100     6            0       OK\n"
                  "  5 Reallocated Sector Count      0x0f    30    30    36           12  Failure\n"
                  "  9 Power-on Hours Count          0x0f    97    97     0         2613       OK\n"
                  "194 Temperature                   0x0f    36    45    40           36  Failure\n" +
                  Rule(79) + kOk,
              r.out);
    sim.topo().disks[4].selfTestRunning = false;
    sim::SimSasFault f;
    // Code 0xFB with function 0xB0, the ATA S.M.A.R.T command. The first read passes, and the
    // second, the thresholds, fails with 'T'; the command reports that and returns 1.
    f.code = 0xFB;
    f.fn = 0xB0;
    f.skip = 1;
    f.status = 'T';
    sim.topo().faults.push_back(f);
    r = sim.Run("disk smartdata no=3");
    EXPECT_EQ(1, r.rc);
    EXPECT_EQ("ErrMsg: Drive #03 == >Failed To Read S.M.A.R.T Attribute Threshold Data.\n", r.out);
}

// An adapter that stops answering (or is gone) in the middle of a loop over
// devices ends the command there with that result: each further device
// would cost its own minute, and a list without them would end in success.
// Firmware answers about one device (no device at a target) go on as before.
TEST(SasDisplay, LostAdapterEndsALoopOverDevices) {
    struct Case {
        const char* command;
        const char* rule;     // aimed at the request that fails
        uint8_t code;
        int fn;
        // The count includes the failing request, so matching it proves nothing of that kind came
        // after.
        size_t matching;      // requests of that code and function the adapter is handed in all
        int result;
    } cases[] = {
        {"disk info", "drop,code=243,fn=0,after=3,count=1", kSasCmdDevice, 0, 4, 20},
        // Gone for SCSI commands from the enclosure's status page on (its
        // read is tried twice).
        {"disk info", "drv=136,code=250,after=1", kSasCmdScsiPass, -1, 3, 21},
        {"pm info", "drop,code=243,fn=2,after=2,count=1", kSasCmdDevice, 2, 3, 20},
        {"enclosure info", "drop,code=250,after=0,count=1", kSasCmdScsiPass, -1, 1, 20},
        {"enclosure identify no=0", "drv=136,code=250,after=0,count=1", kSasCmdScsiPass, -1, 1, 21},
        {"hw info", "drop,code=250,after=0,count=1", kSasCmdScsiPass, -1, 1, 20},
        {"dbg sdinfo", "drop,code=243,after=4,count=1", kSasCmdDevice, -1, 5, 20},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh simulation, so one case's faults and requests cannot reach the
        // next.
        SasOnSim sim("hba.scn", true);
        ASSERT_TRUE(sim.ok());
        std::string err;
        ASSERT_TRUE(sim.drv().Faults().Add(c.rule, &err)) << err;
        SasRun r = sim.Run(c.command);
        EXPECT_EQ(c.result, r.rc) << c.command << " " << c.rule << "\n" << r.out;
        char line[96];
        // The last line must be the result's own message: 20 is 0x14, Timeout.
        std::snprintf(line, sizeof line, "GuiErrMsg<0x%02X>: %s\n", c.result, GetErrorString(c.result));
        const std::string tail = line;
        EXPECT_TRUE(r.out.size() >= tail.size() && r.out.compare(r.out.size() - tail.size(), tail.size(), tail) == 0)
            << c.command << "\n" << r.out;
        // The failed request was the last one the adapter was handed.
        const auto& taken = sim.drv().taken;
        ASSERT_FALSE(taken.empty());
        size_t matching = 0;
        for (const auto& f : taken)
            if (f.size() > 7 && f[5] == c.code && (c.fn < 0 || f[6] == c.fn)) ++matching;
        EXPECT_EQ(c.matching, matching) << c.command << " " << c.rule;
        // The failed request was the last one the adapter was handed, so the loop stopped right
        // there.
        EXPECT_EQ(c.code, taken.back()[5]) << c.command << " " << c.rule;
    }
}

}  // namespace
}  // namespace test
}  // namespace zv
