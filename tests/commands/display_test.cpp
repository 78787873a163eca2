// rsf, vsf and disk displays, byte for byte, against simulated controllers
// that hold one of every state the displays tell apart.
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"
#include "zoo_scenarios.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::Rule;
using zvtest::kNoDevice;
using zvtest::kOk;

namespace {

// Built from the SATA zoo scenario, which holds one raid set, volume and drive in each state the
// displays tell apart. Every test starts from a fresh copy.
class Zoo : public ::testing::Test {
protected:
    Zoo() : sim(zvtest::SataZoo(), true) {}
    void SetUp() override { ASSERT_TRUE(sim.ok()) << sim.error(); }
    CliOnSim sim;
};

// Names are right-aligned in a 17-character field, and channel and state text are compared exactly
// as printed. Delta and Hotel both print Degraded. The list is framed by two 79-wide rules, then
// the success line.
TEST_F(Zoo, RsfListShowsEveryStateAndChannelText) {
    CliRun r = sim.Run("rsf info");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out,
              " #  Name             Disks TotalCap  FreeCap DiskChannels       State          \n" + Rule(79) +
                  " 1             Alpha     4 4000.0GB 2000.0GB 12Ax.              Normal\n"
                  " 2             Bravo     1 1000.0GB    0.0GB 3                  Incompleted\n"
                  " 3           Charlie     1 1000.0GB    0.0GB 4                  Unkonwn\n"
                  " 4             Delta     1 1000.0GB    0.0GB 5                  Degraded\n"
                  " 5              Echo     1 1000.0GB    0.0GB 6                  Rebuilding\n"
                  " 6           Foxtrot     1 1000.0GB    0.0GB 7                  Initializing\n"
                  " 7              Golf     1 1000.0GB    0.0GB 8                  Checking\n"
                  " 8             Hotel     1 1000.0GB    0.0GB 9                  Degraded\n" +
                  Rule(79) + kOk);
}

// The detail block is framed by 43-wide rules. Alpha's four 1000 GB members give 4000 GB raw, of
// which 2000 GB is free.
TEST_F(Zoo, RsfDetailBlock) {
    CliRun r = sim.Run("rsf info raid=1");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "Raid Set Information \n" + Rule(43) +
                         "Raid Set Name        : Alpha\n"
                         "Member Disks         : 4\n"
                         "Total Raw Capacity   : 4000.0GB\n"
                         "Free Raw Capacity    : 2000.0GB\n"
                         "Min Member Disk Size : 1000.0GB\n"
                         "Raid Set State       : Normal\n"
                         "Member Disk Channels : 12Ax.\n" +
                         Rule(43) + kOk);
}

// With a fault injected into the host link, the first failing read replaces every row. The output
// is header, rule, the failure line, the closing rule and the failure line again as the result,
// with rc 69 (0x45) and no success line. The detail block fails the same way inside its 43-wide
// frame.
TEST_F(Zoo, RsfRowWhoseVolumeReadFailsEndsTheList) {
    ASSERT_TRUE(sim.host().Fault("status=E,code=33"));
    const std::string failed = "GuiErrMsg<0x45>: No VolumeSet.\n";
    CliRun r = sim.Run("rsf info");
    EXPECT_EQ(r.rc, 69);
    EXPECT_EQ(r.out, " #  Name             Disks TotalCap  FreeCap DiskChannels       State          \n" + Rule(79) +
                         failed + Rule(79) + failed);
    r = sim.Run("rsf info raid=1");
    EXPECT_EQ(r.rc, 69);
    EXPECT_EQ(r.out, "Raid Set Information \n" + Rule(43) + failed + Rule(43) + failed);
}

// Three kinds of refusal, all with rc 1 except the missing object. A zero, unparsable or wrong key
// gives a bare Invalid Parameter. A number in range with no object behind it (there are 8 raid
// sets and 16 drive slots) gives kNoDevice with rc 18. A repeated key or a stray word gives the
// usage message that points to that command's -h page.
TEST_F(Zoo, InfoRefusals) {
    const std::string usageRsf = "ErrMsg: Invalid Parameter. Use \"rsf -h\" For Details.\n";
    const std::string usageVsf = "ErrMsg: Invalid Parameter. Use \"vsf -h\" For Details.\n";
    const std::string usageDisk = "ErrMsg: Invalid Parameter. Use \"disk -h\" For Details.\n";
    struct Case {
        const char* line;
        int rc;
        std::string out;
    } cases[] = {
        {"rsf info raid=0", 1, "ErrMsg: Invalid Parameter.\n"},
        {"rsf info raid=x", 1, "ErrMsg: Invalid Parameter.\n"},
        {"rsf info vol=1", 1, "ErrMsg: Invalid Parameter.\n"},
        {"rsf info raid=9", 18, kNoDevice},
        {"rsf info raid=1 raid=2", 1, usageRsf},
        {"vsf info vol=0", 1, "ErrMsg: Invalid Parameter.\n"},
        {"vsf info vol=9", 18, kNoDevice},
        {"vsf info vol=1 x", 1, usageVsf},
        {"disk info drv=-1", 1, "ErrMsg: Invalid Parameter.\n"},
        {"disk info drv=17", 18, kNoDevice},
        {"disk info drv=16", 18, kNoDevice},   // empty slot
        {"disk info drv=1 drv=2", 1, usageDisk},
    };
    for (const Case& c : cases) {
        CliRun r = sim.Run(c.line);
        EXPECT_EQ(r.rc, c.rc) << c.line;
        EXPECT_EQ(r.out, c.out) << c.line;
    }
}

// Ch/Id/Lun is printed as two digits per part. Rebuilding and Checking add their progress in
// parentheses to one decimal place. The composite volume leaves the Raid Name column blank.
TEST_F(Zoo, VsfListShowsLevelsAndStates) {
    CliRun r = sim.Run("vsf info");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out,
              "  # Name             Raid Name       Level   Capacity Ch/Id/Lun  State         \n" + Rule(79) +
                  "  1            Plain Alpha           Raid5    100.0GB 00/00/00   Normal\n"
                  "  2           Locked Alpha           Raid3     50.0GB 00/00/01   Locked\n"
                  "  3        Composite                 Raid50    20.0GB 02/05/00   Normal\n"
                  "  4         Degraded Alpha           Raid6     30.0GB 00/06/00   Degraded\n"
                  "  5          Rebuild Echo            Raid1+0   10.0GB 00/01/00   Rebuilding(52.3%)\n"
                  "  6         NeedInit Foxtrot         Raid0     10.0GB 00/02/00   Need Init\n"
                  "  7            Check Golf            Raid5     10.0GB 00/03/00   Checking(10.0%)\n"
                  "  8             Dead Hotel           Raid0     10.0GB 01/04/02   Failed\n" +
                  Rule(79) + kOk);
}

// Each body is framed by the "Volume Set Information" header and 43-wide rules. Only volume 1 has
// a serial, so the others show an empty value. Raid3 prints N.A. as its stripe size.
TEST_F(Zoo, VsfDetailBlocks) {
    struct Case {
        const char* line;
        std::string body;
    } cases[] = {
        {"vsf info vol=2",
         "Volume Set Name   : Locked\n"
         "Volume Serial     : \n"
         "Raid Set Name     : Alpha\n"
         "Volume Capacity   : 50.0GB\n"
         "SCSI Ch/Id/Lun    : 00/00/01\n"
         "Raid Level        : Raid3\n"
         "Stripe Size       : N.A.\n"
         "Member Disks      : 4\n"
         "Cache Mode        : Write Through\n"
         "Write Protection  : Disabled\n"
         "Volume Encryption : Encrypted, Locked\n"
         "Tagged Queuing    : Disabled\n"
         "Volume State      : Locked\n"},
        // A composite volume names no RAID set and counts members per set.
        {"vsf info vol=3",
         "Volume Set Name   : Composite\n"
         "Volume Serial     : \n"
         "Volume Capacity   : 20.0GB\n"
         "SCSI Ch/Id/Lun    : 02/05/00\n"
         "Raid Level        : Raid50\n"
         "Stripe Size       : 64K\n"
         "Member Disks      : 2*3\n"
         "Cache Mode        : Write Back\n"
         "Write Protection  : Disabled\n"
         "Volume Encryption : Non-Encrypted\n"
         "Tagged Queuing    : Enabled\n"
         "Volume State      : Normal\n"},
        {"vsf info vol=4",
         "Volume Set Name   : Degraded\n"
         "Volume Serial     : \n"
         "Raid Set Name     : Alpha\n"
         "Volume Capacity   : 30.0GB\n"
         "SCSI Ch/Id/Lun    : 00/06/00\n"
         "Raid Level        : Raid6\n"
         "Stripe Size       : 128K\n"
         "Member Disks      : 4\n"
         "Cache Mode        : Write Back\n"
         "Write Protection  : Enabled\n"
         "Volume Encryption : Encrypted, Unlocked\n"
         "Tagged Queuing    : Enabled\n"
         "Volume State      : Degraded\n"},
        {"vsf info vol=1",
         "Volume Set Name   : Plain\n"
         "Volume Serial     : VS00000000000001\n"
         "Raid Set Name     : Alpha\n"
         "Volume Capacity   : 100.0GB\n"
         "SCSI Ch/Id/Lun    : 00/00/00\n"
         "Raid Level        : Raid5\n"
         "Stripe Size       : 64K\n"
         "Member Disks      : 4\n"
         "Cache Mode        : Write Back\n"
         "Write Protection  : Disabled\n"
         "Volume Encryption : Non-Encrypted\n"
         "Tagged Queuing    : Enabled\n"
         "Volume State      : Normal\n"},
    };
    for (const Case& c : cases) {
        CliRun r = sim.Run(c.line);
        EXPECT_EQ(r.rc, 0) << c.line;
        EXPECT_EQ(r.out, "Volume Set Information \n" + Rule(43) + c.body + Rule(43) + kOk) << c.line;
    }
}

// The Usage column is padded to 10 characters, and a longer label such as HotSpare[RaidSet#02]
// runs on with no padding. The empty slot 16 shows N.A. and 0.0GB. The row index equals the
// channel number on this SATA layout.
TEST_F(Zoo, DiskListShowsEveryUsage) {
    CliRun r = sim.Run("disk info");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "  # Ch# ModelName                       Capacity  Usage\n" + Rule(79) +
                         "  1  1  ZooDisk A                       1000.0GB  Alpha     \n"
                         "  2  2  ZooDisk A                       1000.0GB  Alpha     \n"
                         "  3  3  ZooDisk A                       1000.0GB  Bravo     \n"
                         "  4  4  ZooDisk A                       1000.0GB  Charlie   \n"
                         "  5  5  ZooDisk A                       1000.0GB  Delta     \n"
                         "  6  6  ZooDisk A                       1000.0GB  Echo <<   \n"
                         "  7  7  ZooDisk A                       1000.0GB  Foxtrot   \n"
                         "  8  8  ZooDisk A                       1000.0GB  Golf      \n"
                         "  9  9  ZooDisk A                       1000.0GB  Hotel     \n"
                         " 10 10  ZooDisk A                       1000.0GB  Alpha     \n"
                         " 11 11  ZooDisk Free                    2000.0GB  Free      \n"
                         " 12 12  ZooDisk Pass                    1000.0GB  PassThr   \n"
                         " 13 13  ZooDisk Spare                   1000.0GB  HotSpare[RaidSet#02]\n"
                         " 14 14  ZooDisk Off                     1000.0GB  Offlined  \n"
                         " 15 15  ZooDisk Bad                     1000.0GB  Failed    \n"
                         " 16 16  N.A.                               0.0GB  N.A.      \n" +
                         Rule(79) + kOk);
}

// These six SMART lines close every ATA drive page, both in the SATA zoo and for the SATA drive in
// the SAS scenario. An attribute with no data prints N.A.(N.A.).
const char kAtaHealth[] =
    "SMART Read Error Rate              : 100(16)\n"
    "SMART Spinup Time                  : 100(24)\n"
    "SMART Reallocation Count           : 100(5)\n"
    "SMART Seek Error Rate              : 100(67)\n"
    "SMART Spinup Retries               : 100(60)\n"
    "SMART Calibration Retries          : N.A.(N.A.)\n";

// The serial is cut to 15 characters: "SER-" plus eleven zeros. The failed drive carries nonzero
// timeout and media-error counts. The state word is upper case for NORMAL and FAILED but mixed
// case for Offlined.
TEST_F(Zoo, DiskDetailPages) {
    struct Case {
        const char* line;
        std::string body;
    } cases[] = {
        // The serial shows its first 15 characters.
        {"disk info drv=1",
         "IDE Channel                        : 1\n"
         "Model Name                         : ZooDisk A\n"
         "Serial Number                      : SER-00000000000\n"
         "Firmware Rev.                      : FW01\n"
         "Disk Capacity                      : 1000.0GB\n"
         "Device State                       : NORMAL\n"
         "Timeout Count                      : 0\n"
         "Media Error Count                  : 0\n"
         "Device Temperature                 : 41 C\n" +
             std::string(kAtaHealth)},
        {"disk info drv=15",
         "IDE Channel                        : 15\n"
         "Model Name                         : ZooDisk Bad\n"
         "Serial Number                      : \n"
         "Firmware Rev.                      : \n"
         "Disk Capacity                      : 1000.0GB\n"
         "Device State                       : FAILED\n"
         "Timeout Count                      : 7\n"
         "Media Error Count                  : 12\n"
         "Device Temperature                 : 35 C\n" +
             std::string(kAtaHealth)},
        {"disk info drv=14",
         "IDE Channel                        : 14\n"
         "Model Name                         : ZooDisk Off\n"
         "Serial Number                      : \n"
         "Firmware Rev.                      : \n"
         "Disk Capacity                      : 1000.0GB\n"
         "Device State                       : Offlined\n"
         "Timeout Count                      : 0\n"
         "Media Error Count                  : 0\n"
         "Device Temperature                 : 35 C\n" +
             std::string(kAtaHealth)},
    };
    // Every page is framed by the "Drive Information" header and 63-wide rules, then the success
    // line.
    for (const Case& c : cases) {
        CliRun r = sim.Run(c.line);
        EXPECT_EQ(r.rc, 0) << c.line;
        EXPECT_EQ(r.out, "Drive Information \n" + Rule(63) + c.body + Rule(63) + kOk) << c.line;
    }
}

// The drive's error counters are unsigned 32-bit numbers: both builds
// print 4294967280, not -16.
TEST(DiskCounters, PrintedUnsignedOnBothBuilds) {
    // 4294967280 is 2^32 - 16. 2147483648 is 2^31, one past the largest signed 32-bit value, so a
    // signed print would show -2147483648.
    CliOnSim sim(
        "[controller]\ninterface = 2\nslots = 2\n"
        "[drive 0]\nmodel = Worn\ncapacity = 1953125000\ntimeouts = 4294967280\nmedia_errors = 2147483648\n",
        true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Scenario drive 0 is addressed as drv=1, because the command numbers drives from 1.
    CliRun r = sim.Run("disk info drv=1");
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.out.find("Timeout Count                      : 4294967280\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Media Error Count                  : 2147483648\n"), std::string::npos) << r.out;
}

// Built from the scenario named "sas": two enclosures with 8 and 12 slots, holding a mix of SAS
// and SATA drives.
class Sas : public ::testing::Test {
protected:
    Sas() : sim("sas") {}
    void SetUp() override { ASSERT_TRUE(sim.ok()) << sim.error(); }
    CliOnSim sim;
};

// On this layout the list shows MinDiskCap where the SATA list shows DiskChannels. The detail
// block adds Supported Volumes and names members as E<enclosure>S<slot>.
TEST_F(Sas, RsfListAndDetailUseEnclosureAddresses) {
    CliRun r = sim.Run("rsf info");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, " #  Name             Disks TotalCap  FreeCap MinDiskCap         State          \n" + Rule(79) +
                         " 1    Raid Set # 000     4 40003.3GB    0.0GB  10000.8GB         Normal\n" + Rule(79) + kOk);
    r = sim.Run("rsf info raid=1");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "Raid Set Information \n" + Rule(43) +
                         "Raid Set Name        : Raid Set # 000\n"
                         "Member Disks         : 4\n"
                         "Total Raw Capacity   : 40003.3GB\n"
                         "Free Raw Capacity    : 0.0GB\n"
                         "Min Member Disk Size : 10000.8GB\n"
                         "Supported Volumes    : 16\n"
                         "Raid Set State       : Normal\n"
                         "Member Disk Channels : E1S1.E1S2.E1S3.E2S1.\n" +
                         Rule(43) + kOk);
}

// The row index runs on across both enclosures: enclosure 01 fills rows 1 to 8 and enclosure 02
// rows 9 to 20. Slot names come from each enclosure and fill an 8-character column, so "Slot 10"
// still leaves one space. Empty slots show N.A. and 0.0GB.
TEST_F(Sas, DiskListShowsEnclosureAndSlotNames) {
    CliRun r = sim.Run("disk info");
    EXPECT_EQ(r.rc, 0);
    std::string rows;
    const char* const kRows[] = {
        "  1  01  Slot 1  SimDisk SS10000S                10000.8GB  Raid Set # 000\n",
        "  2  01  Slot 2  SimDisk SS10000S                10000.8GB  Raid Set # 000\n",
        "  3  01  Slot 3  SimDisk SS10000S                10000.8GB  Raid Set # 000\n",
        "  4  01  Slot 4  N.A.                                0.0GB  N.A.      \n",
        "  5  01  Slot 5  N.A.                                0.0GB  N.A.      \n",
        "  6  01  Slot 6  N.A.                                0.0GB  N.A.      \n",
        "  7  01  Slot 7  N.A.                                0.0GB  N.A.      \n",
        "  8  01  Slot 8  N.A.                                0.0GB  N.A.      \n",
        "  9  02  Slot 1  SimDisk SS10000S                10000.8GB  Raid Set # 000\n",
        " 10  02  Slot 2  N.A.                                0.0GB  N.A.      \n",
        " 11  02  Slot 3  N.A.                                0.0GB  N.A.      \n",
        " 12  02  Slot 4  SimDisk SD4000E                  4000.8GB  Free      \n",
        " 13  02  Slot 5  N.A.                                0.0GB  N.A.      \n",
        " 14  02  Slot 6  SimDisk SD4000E                  4000.8GB  HotSpare[Global]\n",
        " 15  02  Slot 7  N.A.                                0.0GB  N.A.      \n",
        " 16  02  Slot 8  N.A.                                0.0GB  N.A.      \n",
        " 17  02  Slot 9  N.A.                                0.0GB  N.A.      \n",
        " 18  02  Slot 10 N.A.                                0.0GB  N.A.      \n",
        " 19  02  Slot 11 N.A.                                0.0GB  N.A.      \n",
        " 20  02  Slot 12 N.A.                                0.0GB  N.A.      \n",
    };
    for (const char* row : kRows) rows += row;
    EXPECT_EQ(r.out, "  # Enc# Slot#   ModelName                        Capacity  Usage\n" + Rule(79) + rows +
                         Rule(79) + kOk);
}

// drv=1 selects the first row of the list. A SAS drive gets its address in Device Type, a Rotation
// Speed line and 20 error counters printed as 16 hex digits. The counter names are compared
// exactly as printed.
TEST_F(Sas, DiskDetailBySasLayoutAndByEnclosureAddress) {
    CliRun r = sim.Run("disk info drv=1");
    EXPECT_EQ(r.rc, 0);
    std::string counters;
    const char* const kNames[] = {
        "Read Errors Receovered W/O Delay   ", "Read Errors Receovered W Delay     ",
        "Read Errors Receovered W Retry     ", "Read Errors Receovered             ",
        "Read Total Bytes                   ", "Read Errors Unrecovered            ",
        "Write Errors Receovered W/O Delay  ", "Write Errors Receovered W Delay    ",
        "Write Errors Receovered W Retry    ", "Write Errors Receovered            ",
        "Write Total Bytes                  ", "Write Errors Unrecovered           ",
        "Verify Errors Receovered W/O Delay ", "Verify Errors Receovered W Delay   ",
        "Verify Errors Receovered W Retry   ", "Verify Errors Receovered           ",
        "Verify Errors Unrecovered          ", "Non-Medium Errors                  ",
        "P-LIST Count                       ", "G-LIST Count                       ",
    };
    // The simulator reports zero for every SAS counter.
    for (const char* n : kNames) counters += std::string(n) + ": 0x0000000000000000\n";
    EXPECT_EQ(r.out, "Drive Information \n" + Rule(63) +
                         "Device Type                        : SAS(5000CCA000000001)\n"
                         "Device Location                    : Enclosure#1 Slot 1\n"
                         "Model Name                         : SimDisk SS10000S\n"
                         "Serial Number                      : 7JH0AAAA\n"
                         "Firmware Rev.                      : A21D\n"
                         "Disk Capacity                      : 10000.8GB\n"
                         "Device State                       : NORMAL\n"
                         "Timeout Count                      : 0\n"
                         "Media Error Count                  : 0\n"
                         "Rotation Speed                     : 7200(RPM)\n"
                         "Device Temperature                 : 31 C\n" +
                         counters + Rule(63) + kOk);

    // 20004: enclosure 2, slot 4 (a SATA drive: the ATA health layout).
    r = sim.Run("disk info drv=20004");
    // Numbers of the form enclosure*10000 + slot address a drive directly: 20004 is enclosure 2,
    // slot 4. That drive is SATA, so it prints SATA(0), has no Rotation Speed line and ends with
    // the ATA health lines.
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "Drive Information \n" + Rule(63) +
                         "Device Type                        : SATA(0)\n"
                         "Device Location                    : Enclosure#2 Slot 4\n"
                         "Model Name                         : SimDisk SD4000E\n"
                         "Serial Number                      : Z1Z0BBBB\n"
                         "Firmware Rev.                      : SN04\n"
                         "Disk Capacity                      : 4000.8GB\n"
                         "Device State                       : NORMAL\n"
                         "Timeout Count                      : 0\n"
                         "Media Error Count                  : 0\n"
                         "Device Temperature                 : 35 C\n" +
                         std::string(kAtaHealth) + Rule(63) + kOk);

    // Slot 0 (20000) and the empty slot 4 of enclosure 1 (10004) both give rc 18 and kNoDevice,
    // not Invalid Parameter.
    for (const char* line : {"disk info drv=20000", "disk info drv=10004"}) {
        r = sim.Run(line);   // slot 0, and an empty slot
        EXPECT_EQ(r.rc, 18) << line;
        EXPECT_EQ(r.out, kNoDevice) << line;
    }
}

// An enclosure whose slot names cannot be read shows none: not the names of
// the enclosure listed before it.
TEST_F(Sas, EnclosureWithoutSlotNamesShowsNone) {
    {
        auto ctrl = sim.server().Controller();   // holds the controller until the block ends
        // The wrapper installed below forwards every other request to this original handler, so
        // the handler must exist.
        zv::sim::SimController::Handler normal = ctrl->GetHandler(zv::CMD_HWMON);
        ASSERT_TRUE(static_cast<bool>(normal));
        // normal is captured by value, so the wrapper keeps working after this block ends. The len
        // check keeps the reads of data[0] and data[1] inside the request.
        ctrl->SetHandler(zv::CMD_HWMON, [normal](zv::sim::SimController& c, const uint8_t* data, size_t len) {
            // Descriptor requests are (enclosure, 1, kind); enclosure 1 fails.
            if (len >= 3 && data[0] == 1 && data[1] == 1) return zv::sim::SimReply::Status('E');
            return normal(c, data, len);
        });
    }
    // A failed descriptor read is not fatal: the list still prints and rc stays 0. Given the rows
    // checked below, request enclosure 1 is the enclosure listed as 02.
    CliRun r = sim.Run("disk info");
    EXPECT_EQ(r.rc, 0);
    // Enclosure 01 still shows its own slot names.
    EXPECT_NE(r.out.find("  8  01  Slot 8  N.A. "), std::string::npos) << r.out;
    // Enclosure 02's slot field is eight blanks instead of a name.
    EXPECT_NE(r.out.find("  9  02          SimDisk SS10000S                10000.8GB  Raid Set # 000\n"),
              std::string::npos)
        << r.out;
    // Enclosure 01's names must not be reused for enclosure 02's rows.
    EXPECT_EQ(r.out.find("  9  02  Slot 1"), std::string::npos) << r.out;
}

}  // namespace
