// RAID configuration end to end: the shipped binary of this build, one run
// per command as an administrator would type them, against a simulated SATA
// or SAS controller served on 127.0.0.1. Background tasks advance only when
// a test says so.
#include <gtest/gtest.h>

#include <string>

#include "tool_against_sim.h"
#include "tool_texts.h"

using zvtest::kOk;
using zvtest::Rule;

namespace {

// Eleven 500 GB drives; on SAS they sit in one enclosure.
std::string Scenario(bool sas) {
    std::string s = "[controller]\nmodel = KIV-1882\nmax_raidsets = 16\nmax_volumes = 16\nevent_capacity = 64\n"
                    "raid6 = 1\ncomposite = 1\n";
    s += sas ? "interface = 3\n[enclosure 0]\nvendor = Movra\nproduct = Backplane\ntype = 1\nslots = 12\n"
             : "interface = 2\nslots = 12\n";
    // Eleven drives in twelve slots leave slot 12 empty, so the disk list ends with an N.A. row
    // for drive 12.
    for (int i = 0; i < 11; ++i) {
        // SAS drives are keyed by enclosure and slot ("drive 0:4"), SATA drives by slot alone
        // ("drive 4").
        s += sas ? "[drive 0:" + std::to_string(i) + "]\n" : "[drive " + std::to_string(i) + "]\n";
        // Drives are numbered from 0 here, so the drive the tool calls d (from 1) has model
        // Disk(d-1) and serial S(999+d): drive 3 is Disk2, S1002, as the pass-through test
        // expects.
        s += "model = Disk" + std::to_string(i) + "\nserial = S" + std::to_string(1000 + i) +
             "\nfirmware = F1\ncapacity = 976562500\nsata = 1\n";
    }
    return s;
}

class RaidE2E : public zvtest::ToolAgainstSim {
protected:
    // The base receives the Scenario function itself rather than a finished text.
    RaidE2E() : ToolAgainstSim(Scenario) {}

    // Ok requires status 0, stdout exactly kOk and an empty stderr. EXPECT keeps the test running
    // after a mismatch, and the command line is attached to each failure.
    void Ok(const std::string& line) {
        zvtest::ProcResult r = Tool(line);
        EXPECT_EQ(r.status, 0) << line;
        EXPECT_EQ(r.out, kOk) << line;
        EXPECT_EQ(r.err, "") << line;
    }
    // Stderr is not checked here; only the exit status and the whole stdout are compared.
    void Expect(const std::string& line, int status, const std::string& out) {
        zvtest::ProcResult r = Tool(line);
        EXPECT_EQ(r.status, status) << line;
        EXPECT_EQ(r.out, out) << line;
    }
    // The channel column of a RAID-set row for drives (from 1) of this scenario.
    std::string Channels(std::initializer_list<int> drives) const {
        std::string s;
        // SAS prefixes each drive with its enclosure, so {1, 2, 3} gives "E1S1.E1S2.E1S3."; SATA
        // just joins the digits, giving "123".
        for (int d : drives) s += Sas() ? "E1S" + std::to_string(d) + "." : std::to_string(d);
        return s;
    }
    // The two headers differ only in the fourth column (MinDiskCap on SAS, DiskChannels on SATA),
    // and RsfRow mirrors that split.
    std::string RsfHeader() const {
        return std::string(Sas() ? " #  Name             Disks TotalCap  FreeCap MinDiskCap         State          \n"
                                 : " #  Name             Disks TotalCap  FreeCap DiskChannels       State          \n") +
               Rule(79);
    }
    // One RAID-set row as the list shows it (capacities in GB).
    std::string RsfRow(int n, const std::string& name, int disks, double total, double free,
                       const std::string& channels, const std::string& state) const {
        // On SAS the channels argument is ignored and the fourth column is the fixed 500.0GB
        // member size. On SATA the channels are left-justified in 18 columns.
        char row[160];
        if (Sas())
            std::snprintf(row, sizeof row, "%2d  %16s %5d %6.1lfGB %6.1lfGB %8.1fGB %14s\n", n, name.c_str(), disks,
                          total, free, 500.0, state.c_str());
        else
            std::snprintf(row, sizeof row, "%2d  %16s %5d %6.1lfGB %6.1lfGB %-18s %s\n", n, name.c_str(), disks,
                          total, free, channels.c_str(), state.c_str());
        // Callers pass names already padded to 16 characters, so %16s adds no padding for them.
        return row;
    }
    // One drive row of the disk list; drive is the number from 1.
    std::string DiskRow(int drive, const std::string& model, double gb, const std::string& usage) const {
        char row[160];
        const std::string number = std::to_string(drive);
        if (Sas()) {
            const std::string slot = "Slot " + number;
            // The SAS row hard-codes enclosure 01 and labels the slot "Slot n"; the model is cut
            // to 30 characters in both layouts.
            std::snprintf(row, sizeof row, "%3s  %02d  %-7s %-30.30s %8.1lfGB  %-10s\n", number.c_str(), 1,
                          slot.c_str(), model.c_str(), gb, usage.c_str());
        } else {
            // The SATA row repeats the drive number as the channel column, right-aligned in three
            // places.
            std::snprintf(row, sizeof row, "%3s%3d  %-30.30s%8.1lfGB  %-10s\n", number.c_str(), drive, model.c_str(), gb,
                          usage.c_str());
        }
        return row;
    }
    // The device column of a drive event.
    std::string EventDevice(int drive) const {
        char text[32];
        // The drive is printed as two digits, so drive 2 gives "Enc#1 Slot#02" on SAS and "IDE
        // Channel #02" on SATA.
        if (Sas()) std::snprintf(text, sizeof text, "Enc#1 Slot#%02d", drive);
        else std::snprintf(text, sizeof text, "IDE Channel #%02d", drive);
        return text;
    }
};

// The header carries no rule; each expected listing adds Rule(79) itself.
const char kVsfHeader[] = "  # Name             Raid Name       Level   Capacity Ch/Id/Lun  State         \n";

TEST_P(RaidE2E, CreateListAndExpand) {
    // Three 500 GB members give 1500.0GB total, all of it still free.
    Ok("rsf create drv=1~3 name=Data");
    Expect("rsf info", 0, RsfHeader() + RsfRow(1, "Data            ", 3, 1500.0, 1500.0, Channels({1, 2, 3}), "Normal") +
                              Rule(79) + kOk);
    Ok("vsf create raid=1 level=5 capacity=100 name=Vol1");
    // The level-1 volume on three drives is listed as Raid1+0, and volumes take LUNs in creation
    // order (00, then 01).
    Ok("vsf create raid=1 level=1 capacity=50 name=Mirror cache=N");
    Expect("vsf info", 0,
           kVsfHeader + Rule(79) +
               "  1 Vol1             Data            Raid5    100.0GB 00/00/00   Initializing(0.0%)\n"
               "  2 Mirror           Data            Raid1+0   50.0GB 00/00/01   Initializing(0.0%)\n" +
               Rule(79) + kOk);
    // Background initialization completes only when the test advances time, and it runs here
    // before the expansion.
    Advance(1000);
    // Volume 1 becomes RAID 6 with a 128 KB stripe on four drives.
    Ok("rsf expand raid=1 drv=4 vol=1 newlevel=6 newstripe=128");
    // After drive 4 joins, raw capacity is 4 × 500 = 2000. Free space is 1700 = 2000 − 200 (100 GB
    // RAID 6 on four members, 50 GB each) − 100 (the 50 GB mirror). The set stays Migrating until
    // the next advance.
    Expect("rsf info raid=1", 0,
           "Raid Set Information \n" + Rule(43) +
               "Raid Set Name        : Data            \n"
               "Member Disks         : 4\n"
               "Total Raw Capacity   : 2000.0GB\n" +
               "Free Raw Capacity    : 1700.0GB\n"
               "Min Member Disk Size : 500.0GB\n" +
               (Sas() ? "Supported Volumes    : 16\n" : "") +
               "Raid Set State       : Migrating\n"
               "Member Disk Channels : " +
               Channels({1, 2, 3, 4}) + "\n" + Rule(43) + kOk);
    // This second advance finishes the migration, so volume 1 then reads Raid6, 128K, four members
    // and Normal.
    Advance(1000);
    Expect("vsf info vol=1", 0,
           "Volume Set Information \n" + Rule(43) +
               "Volume Set Name   : Vol1            \n"
               "Volume Serial     : 0000000000001000\n"
               "Raid Set Name     : Data            \n"
               "Volume Capacity   : 100.0GB\n"
               "SCSI Ch/Id/Lun    : 00/00/00\n"
               "Raid Level        : Raid6\n"
               "Stripe Size       : 128K\n"
               "Member Disks      : 4\n"
               "Cache Mode        : Write Back\n"
               "Write Protection  : Disabled\n"
               "Volume Encryption : Non-Encrypted\n"
               "Tagged Queuing    : Enabled\n"
               "Volume State      : Normal\n" +
               Rule(43) + kOk);
}

TEST_P(RaidE2E, CompositeVolumesAndDeletionOrder) {
    Ok("rsf create drv=1~3 name=Left");
    Ok("rsf create drv=4~6 name=Right");
    Ok("vsf create raid=1 level=5 capacity=10 name=Plain");
    // The level-50 composite spans sets 1 and 2. Its 20 GB shows as two 10 GB Raid5 parts, listed
    // as volumes 3 and 4, one in each set.
    Ok("vsf create5060 raid=1,2 level=50 capacity=20 name=Big");
    Advance(1000);
    // SATA controllers list volumes by RAID set; SAS controllers list the
    // composite volumes first. Each RAID set also holds its part.
    const std::string plain = "Plain            Left            Raid5     10.0GB 00/00/00   Normal\n";
    // A composite row leaves the Raid Name column blank because it belongs to no single set.
    const std::string big = "Big                              Raid50    20.0GB 00/00/01   Normal\n";
    Expect("vsf info", 0,
           kVsfHeader + Rule(79) + "  1 " + (Sas() ? big : plain) + "  2 " + (Sas() ? plain : big) +
               "  3 Big              Left            Raid5     10.0GB 00/00/00   Normal\n"
               "  4 Big              Right           Raid5     10.0GB 00/00/00   Normal\n" +
               Rule(79) + kOk);
    // While the composite exists, its sets and parts are locked. Each of these commands fails with
    // status 1: deleting set 2, deleting part 4, expanding set 1, and changing part 3's level.
    const std::string partFirst = "ErrMsg: Please Delete Raid30/50/60 Volume First\n";
    Expect("rsf delete raid=2", 1, partFirst);
    Expect("vsf delete vol=4", 1, partFirst);
    Expect("rsf expand raid=1 drv=7", 1, "ErrMsg: Cannot Expand RaidSet With Raid30/50/60 Volume\n");
    Expect("vsf modify vol=3 level=6", 1, "ErrMsg: Raid30/50/60 Is Not Allowed To Modify Level\n");
    // The composite is volume 1 on SAS and volume 2 on SATA. Deleting it also removes both parts,
    // leaving only Plain.
    Ok(Sas() ? "vsf delete vol=1" : "vsf delete vol=2");
    Expect("vsf info", 0, kVsfHeader + Rule(79) + "  1 " + plain + Rule(79) + kOk);
    // With its part gone, set 2 can now be deleted. Plain, renumbered as volume 1, must go before
    // set 1 can be deleted.
    Ok("rsf delete raid=2");
    Ok("vsf delete vol=1");
    Ok("rsf delete raid=1");
    Expect("rsf info", 0, RsfHeader() + Rule(79) + kOk);
}

TEST_P(RaidE2E, FailedDriveRebuildsAndLeavesEvents) {
    Ok("rsf create drv=1~3 name=Data");
    Ok("vsf create raid=1 level=5 capacity=100 name=Vol1");
    Advance(1000);
    Ok("rsf createhs drv=5");
    // Clearing the ring means the events searched for below date from the drive failure onward.
    Ok("event clear");
    Ok("disk fail drv=2");
    zvtest::ProcResult r = Tool("disk info");
    EXPECT_EQ(r.status, 0);
    // Drive 5 replaces drive 2 and is marked as the rebuild target.
    std::string rows;
    for (int d = 1; d <= 11; ++d) {
        // Drive 2 is Failed and the hot spare, drive 5, joins Data with the "<<" rebuild mark.
        // Drives 1 and 3 stay in Data and the rest are Free.
        const char* usage = d == 2 ? "Failed" : d == 5 ? "Data             <<" : d <= 3 ? "Data            " : "Free";
        rows += DiskRow(d, "Disk" + std::to_string(d - 1), 500.0, usage);
    }
    rows += DiskRow(12, "N.A.", 0.0, "N.A.");
    EXPECT_EQ(r.out, std::string(Sas() ? "  # Enc# Slot#   ModelName                        Capacity  Usage\n"
                                       : "  # Ch# ModelName                       Capacity  Usage\n") +
                         Rule(79) + rows + Rule(79) + kOk);
    // The spare takes drive 2's place in member order (1, 5, 3). Free space stays at 1350 = 1500 −
    // 150 used by the 100 GB RAID 5 volume.
    Expect("rsf info", 0, RsfHeader() + RsfRow(1, "Data            ", 3, 1500.0, 1350.0, Channels({1, 5, 3}), "Degraded") +
                              Rule(79) + kOk);
    // Only after this advance does the rebuild finish, which logs Complete Rebuild with an elapsed
    // time of 000:01:40.
    Advance(1000);
    r = Tool("event info");
    EXPECT_EQ(r.status, 0);
    char line[128];
    // The device text is left-justified in 16 columns before the event name.
    std::snprintf(line, sizeof line, "%-16s Device Failed", EventDevice(2).c_str());
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Data             RaidSet Degraded"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("HotSpare Used"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Vol1             Start Rebuilding"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Vol1             Complete Rebuild      000:01:40"), std::string::npos) << r.out;
    // The listing must end exactly with the rule and kOk, found at size − (rule length + kOk
    // length).
    EXPECT_EQ(r.out.rfind(Rule(79) + kOk), r.out.size() - Rule(79).size() - std::string(kOk).size());
}

TEST_P(RaidE2E, PassThroughDiskLife) {
    // Passing drive 3 through at LUN 2 makes it volume 1, which vsf delete refuses and only disk
    // delete removes.
    Ok("disk create drv=3 lun=2");
    zvtest::ProcResult r = Tool("disk info drv=3");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Model Name                         : Disk2\n"
                         "Serial Number                      : S1002\n"),
              std::string::npos)
        << r.out;
    Expect("vsf delete vol=1", 1, "ErrMsg: VolumeSet Type Is PassThrough, Use \"disk delete\" Command Instead\n");
    Ok("disk modify drv=3 lun=4 tag=N");
    r = Tool("vsf info");
    // After the modify, the pass-through shows LUN 04 with the drive's full 500.0GB.
    EXPECT_NE(r.out.find("PassThr  500.0GB 00/00/04   Normal\n"), std::string::npos) << r.out;
    Expect("disk create drv=3", 1, "ErrMsg: Drive 3 Is Not Available.\n");
    Ok("disk delete drv=3");
    // An empty volume list is the header followed by two adjacent rules.
    Expect("vsf info", 0, kVsfHeader + Rule(79) + Rule(79) + kOk);
    // Once the pass-through is deleted, drive 3 is an ordinary drive again, so a second delete
    // fails.
    Expect("disk delete drv=3", 1, "ErrMsg: Drive 3 Is Not A Passthrough Disk.\n");
}

// Each test runs once with false (suffix Sata) and once with true (suffix Sas).
INSTANTIATE_TEST_SUITE_P(Controllers, RaidE2E, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Sas" : "Sata"; });

}  // namespace
