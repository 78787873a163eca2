// rsf, vsf and disk configuration commands carried out by the simulated
// controller: what the handlers send shows in the controller's state and in
// the displays that follow. Background tasks run on a clock advanced by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cli_fixture.h"
#include "sim/sim_config.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::Rule;
using zvtest::kOk;
namespace sim = zv::sim;

namespace {


// A SATA controller with eight free 500 GB drives.
std::string Plain(int slots = 8, int drives = 8) {
    // Drives fill the last `drives` slots: Plain(40, 4) puts Disk0..Disk3 in slots 36..39.
    // 976562500 blocks of 512 bytes are 500,000,000,000 bytes, shown as 500.0GB.
    std::string s = "[controller]\ninterface = 2\nslots = " + std::to_string(slots) +
                    "\nmax_raidsets = 8\nmax_volumes = 16\nevent_capacity = 64\nraid6 = 1\ncomposite = 1\n";
    for (int i = 0; i < drives; ++i)
        s += "[drive " + std::to_string(slots - drives + i) + "]\nmodel = Disk" + std::to_string(i) +
             "\ncapacity = 976562500\n";
    return s;
}

class Config : public ::testing::Test {
protected:
    // The scenario is text, not a shipped scenario name, so derived fixtures pass text of their
    // own.
    explicit Config(const std::string& scenario = Plain()) : sim_(scenario, true) {}
    // A failure to bind the command set to the simulated controller stops the test before any line
    // runs; the manual clock set next means initialization, rebuild and other tasks move only
    // through Advance.
    void SetUp() override {
        ASSERT_TRUE(sim_.ok()) << sim_.error();
        // Background tasks move only when the test says so.
        sim_.server().Controller()->State().runtime.clock = sim::TaskClock::kManual;
    }
    // Runs a line that must succeed with the plain result line.
    void Ok(const std::string& line) {
        // The output must equal kOk exactly, so any other text printed before the result line
        // fails the test.
        CliRun r = sim_.Run(line);
        EXPECT_EQ(r.rc, 0) << line;
        EXPECT_EQ(r.out, kOk) << line;
    }
    // The Locked handle holds the controller lock while the ticks are applied, so the serving
    // thread cannot answer a request in the middle of them.
    void Advance(uint32_t ticks) {
        auto c = sim_.server().Controller();
        sim::AdvanceTasks(c->State(), ticks);
    }
    // Returns a SimState object of its own, taken under the lock; later commands do not change it,
    // so tests call State() again after each line they want to observe.
    sim::SimState State() {
        auto c = sim_.server().Controller();
        return c->State();
    }
    sim::SimRuntime Runtime() { return State().runtime; }
    // The first four schedule entries, in the order the vsf scheck keys fill them: scheduler,
    // idle, scrubbadblock, recomputeparity, as the line with all four keys shows.
    std::vector<int> Schedule() {
        sim::SimRuntime rt = Runtime();
        return std::vector<int>(rt.schedule, rt.schedule + 4);
    }
    CliOnSim sim_;
};

// Interface types 1 and 2 keep drives at enclosure 0. operator[] adds a default drive when none
// sits at the address, and the returned reference points into st, which must outlive it.
const sim::SimDrive& DriveAt(sim::SimState& st, int enclosure, int slot) {
    sim::DriveAddr a;
    a.enclosure = static_cast<uint8_t>(enclosure);
    a.slot = static_cast<uint8_t>(slot);
    return st.drives[a];
}

// Member slots in position order; slots are zero-based, one below the drive numbers the command
// lines use.
std::vector<int> Slots(const sim::SimRaidSet& rs) {
    std::vector<int> v;
    for (const auto& m : rs.members) v.push_back(m.slot);
    return v;
}

TEST_F(Config, RaidSetsAndHotSpares) {
    // drv=1~3 names drives 1 to 3, which sit in slots 0 to 2.
    Ok("rsf create drv=1~3 name=Data");
    sim::SimState st = State();
    ASSERT_EQ(st.raidSets.size(), 1u);
    EXPECT_EQ(st.raidSets.begin()->second.name, "Data            ");   // padded to 16
    EXPECT_EQ(Slots(st.raidSets.begin()->second), (std::vector<int>{0, 1, 2}));

    CliRun r = sim_.Run("rsf info");
    // Three 500 GB members give 1500.0GB raw, all free without volumes; DiskChannels lists drive
    // numbers 1, 2 and 3.
    EXPECT_EQ(r.out, " #  Name             Disks TotalCap  FreeCap DiskChannels       State          \n" + Rule(79) +
                         " 1  Data                 3 1500.0GB 1500.0GB 123                Normal\n" + Rule(79) + kOk);
    // Drive 3 already belongs to Data, so the whole list is refused.
    r = sim_.Run("rsf create drv=3,4");
    EXPECT_EQ(r.out, "ErrMsg: Drive 3 Is Not Available\n");

    // "all" takes the free drives only.
    Ok("rsf create drv=ALL name=Rest mode=0");
    st = State();
    ASSERT_EQ(st.raidSets.size(), 2u);
    // The free drives are 4 to 8, slots 3 to 7; five of them give 2500.0GB.
    EXPECT_EQ(Slots(std::next(st.raidSets.begin())->second), (std::vector<int>{3, 4, 5, 6, 7}));
    r = sim_.Run("rsf info raid=2");
    EXPECT_EQ(r.out, "Raid Set Information \n" + Rule(43) +
                         "Raid Set Name        : Rest            \n"
                         "Member Disks         : 5\n"
                         "Total Raw Capacity   : 2500.0GB\n"
                         "Free Raw Capacity    : 2500.0GB\n"
                         "Min Member Disk Size : 500.0GB\n"
                         "Raid Set State       : Normal\n"
                         "Member Disk Channels : 45678\n" +
                         Rule(43) + kOk);
    // Deleting Rest frees slots 3 to 7 for the hot spares below.
    Ok("rsf delete raid=2");
    EXPECT_EQ(State().raidSets.size(), 1u);

    // Drives 4 and 5 hold Disk3 and Disk4; as global hot spares they are not available for a new
    // RAID set.
    Ok("rsf createhs drv=4~5");
    r = sim_.Run("disk info");
    EXPECT_NE(r.out.find("  4  4  Disk3                            500.0GB  HotSpare[Global]\n"), std::string::npos);
    EXPECT_NE(r.out.find("  5  5  Disk4                            500.0GB  HotSpare[Global]\n"), std::string::npos);
    r = sim_.Run("rsf create drv=4");
    EXPECT_EQ(r.out, "ErrMsg: Drive 4 Is Not Available\n");
    // drv=all here names the hot spares; afterwards neither slot 3 nor slot 4 keeps DS_HOTSPARE.
    Ok("rsf deletehs drv=all");
    st = State();
    for (int s : {3, 4}) EXPECT_EQ(DriveAt(st, 0, s).state & zv::DS_HOTSPARE, 0);

    // Offline shows the set as Incompleted; it is activated again before the delete that follows.
    Ok("rsf offline raid=1");
    r = sim_.Run("rsf info");
    EXPECT_NE(r.out.find(" 1  Data                 3 1500.0GB 1500.0GB 123                Incompleted\n"),
              std::string::npos)
        << r.out;
    Ok("rsf activate raid=1");
    Ok("rsf delete raid=1");
    r = sim_.Run("rsf info");
    // With no RAID sets the table is its header and two rules with nothing between them.
    EXPECT_EQ(r.out, " #  Name             Disks TotalCap  FreeCap DiskChannels       State          \n" + Rule(79) +
                         Rule(79) + kOk);
}

TEST_F(Config, VolumeSets) {
    Ok("rsf create drv=1~3 name=Data");
    // capacity is in decimal GB: 100,000,000,000 / 512 = 195312500 blocks. Level 5 is stored as
    // level code 3, and the default stripe of 128 blocks is 64 KB.
    Ok("vsf create raid=1 level=5 capacity=100 name=Vol1");
    // (0,0,0) is taken: the first free address after it.
    Ok("vsf create raid=1 level=0 capacity=10.5 ch=0 id=0 lun=0 stripe=16 tag=N cache=n name=Scratch");
    sim::SimState st = State();
    ASSERT_EQ(st.volumes.size(), 2u);
    const sim::SimVolume& v1 = st.volumes.begin()->second;
    const sim::SimVolume& v2 = std::next(st.volumes.begin())->second;
    EXPECT_EQ(v1.name, "Vol1            ");
    EXPECT_EQ(v1.capacity, 195312500u);   // 100 GB in blocks
    EXPECT_EQ(v1.level, 3);
    EXPECT_EQ(v1.stripeBlocks, 128u);     // 64 KB by default
    EXPECT_EQ(v1.tagged, 1);
    EXPECT_EQ(v1.cache, 1);
    // 10.5 GB is 20507812.5 blocks, kept as 20507812; stripe=16 (KB) is 32 blocks, and lun 1 is
    // the first free address after 00/00/00.
    EXPECT_EQ(v2.capacity, 20507812u);    // 10.5 GB, truncated
    EXPECT_EQ(v2.level, 0);
    EXPECT_EQ(v2.stripeBlocks, 32u);
    EXPECT_EQ(v2.channel, 0);
    EXPECT_EQ(v2.id, 0);
    EXPECT_EQ(v2.lun, 1);
    EXPECT_EQ(v2.tagged, 0);
    EXPECT_EQ(v2.cache, 0);

    // 1000 ticks bring both volumes to Normal before the display is checked.
    Advance(1000);
    CliRun r = sim_.Run("vsf info");
    EXPECT_EQ(r.out, "  # Name             Raid Name       Level   Capacity Ch/Id/Lun  State         \n" + Rule(79) +
                         "  1 Vol1             Data            Raid5    100.0GB 00/00/00   Normal\n"
                         "  2 Scratch          Data            Raid0     10.5GB 00/00/01   Normal\n" +
                         Rule(79) + kOk);

    Ok("vsf modify vol=2 name=Renamed lun=5 tag=Y");
    st = State();
    EXPECT_EQ(std::next(st.volumes.begin())->second.name, "Renamed         ");
    EXPECT_EQ(std::next(st.volumes.begin())->second.lun, 5);
    EXPECT_EQ(std::next(st.volumes.begin())->second.tagged, 1);
    // 100 GB of RAID 5 on three members is 150 GB raw: 200 GB passes.
    Ok("vsf modify vol=1 capacity=200");
    // 200 GB is 390625000 blocks.
    EXPECT_EQ(State().volumes.begin()->second.capacity, 390625000u);
    Advance(1000);

    // A check sets VS_CHECKING in the volume's status and shows on its RAID set as Checking;
    // stopcheck clears the status back to 0.
    Ok("vsf check vol=1");
    EXPECT_NE(State().volumes.begin()->second.status & zv::VS_CHECKING, 0u);
    r = sim_.Run("rsf info raid=1");
    EXPECT_NE(r.out.find("Raid Set State       : Checking\n"), std::string::npos) << r.out;
    Ok("vsf stopcheck");
    EXPECT_EQ(State().volumes.begin()->second.status, 0u);

    // Only the scheduler key is given; the expected entries fix idle, scrubbadblock and
    // recomputeparity at 0, 1 and 1.
    Ok("vsf scheck scheduler=2");
    EXPECT_EQ(Schedule(), (std::vector<int>{2, 0, 1, 1}));
    Ok("vsf scheck scheduler=10 idle=9 scrubbadblock=0 recomputeparity=0");
    EXPECT_EQ(Schedule(), (std::vector<int>{10, 9, 0, 0}));

    Ok("vsf delete vol=2");
    EXPECT_EQ(State().volumes.size(), 1u);
}

TEST_F(Config, CreateDefaultsAndEncryption) {
    Ok("rsf create drv=1~3 name=Data");
    // Without a capacity the request asks for 1024000 GB: all the free space.
    Ok("vsf create raid=1 level=5 entype=2 fginit=N gt2tb=win");
    sim::SimState st = State();
    ASSERT_EQ(st.volumes.size(), 1u);
    // entype=2 is stored as keyType 2 with VF_ENCRYPTED set, and the volume displays as Locked.
    EXPECT_EQ(st.volumes.begin()->second.keyType, 2);
    EXPECT_NE(st.volumes.begin()->second.flags & zv::VF_ENCRYPTED, 0u);
    Advance(1000);
    CliRun r = sim_.Run("vsf info");
    // Three 500 GB members in RAID 5 leave 1000 GB, all given to the volume; without a name it
    // shows as Volume Set # 000.
    EXPECT_EQ(r.out, "  # Name             Raid Name       Level   Capacity Ch/Id/Lun  State         \n" + Rule(79) +
                         "  1 Volume Set # 000 Data            Raid5   1000.0GB 00/00/00   Locked\n" + Rule(79) + kOk);
    r = sim_.Run("vsf info vol=1");
    EXPECT_NE(r.out.find("Volume Encryption : Encrypted, Locked\n"), std::string::npos) << r.out;
    // The first volume took all the free space, so even 10 GB is refused.
    r = sim_.Run("vsf create raid=1 level=5 capacity=10");
    EXPECT_EQ(r.out, "ErrMsg: No Free Space To Create VolumeSet\n");
}

TEST_F(Config, CompositeVolumes) {
    Ok("rsf create drv=1~3 name=Left");
    Ok("rsf create drv=4~6 name=Right");
    // create5060 spans RAID sets 1 and 2; at level 50 the row shows no RAID set name, and before
    // any tick the volume is Initializing(0.0%).
    Ok("vsf create5060 raid=1,2 level=50 capacity=20 name=Big");
    CliRun r = sim_.Run("vsf info");
    EXPECT_NE(r.out.find("  1 Big                              Raid50    20.0GB 00/00/00   Initializing(0.0%)\n"),
              std::string::npos)
        << r.out;
    // Neither member set can be deleted while the composite volume exists.
    for (const char* line : {"rsf delete raid=1", "rsf delete raid=2"}) {
        r = sim_.Run(line);
        EXPECT_EQ(r.out, "ErrMsg: Please Delete Raid30/50/60 Volume First\n") << line;
    }
    r = sim_.Run("rsf expand raid=1 drv=7");
    EXPECT_EQ(r.out, "ErrMsg: Cannot Expand RaidSet With Raid30/50/60 Volume\n");
    r = sim_.Run("vsf modify vol=1 capacity=40");
    // The volume is still initializing, so modification is refused.
    EXPECT_EQ(r.out, "ErrMsg: VolumeSet Must Be In Normal State For Modification\n");
    Advance(1000);
    r = sim_.Run("vsf info vol=1");
    // Two sets of three members each show as 2*3.
    EXPECT_NE(r.out.find("Member Disks      : 2*3\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Raid Set Name"), std::string::npos);
    Ok("vsf delete vol=1");
    // Once the volume is gone, raid 1 deletes normally and raid 2 remains.
    Ok("rsf delete raid=1");
    EXPECT_EQ(State().raidSets.size(), 1u);
    EXPECT_TRUE(State().volumes.empty());
}

TEST_F(Config, ExpandWithLevelAndStripeChange) {
    Ok("rsf create drv=1~3 name=Data");
    Ok("vsf create raid=1 level=5 capacity=100 name=Vol1");
    Advance(1000);
    // Adds drive 4 (slot 3) and changes the volume to RAID 6 with a 128 KB stripe in a single
    // migration.
    Ok("rsf expand raid=1 drv=4 vol=1 newlevel=6 newstripe=128");
    sim::SimState st = State();
    EXPECT_EQ(Slots(st.raidSets.begin()->second), (std::vector<int>{0, 1, 2, 3}));
    CliRun r = sim_.Run("rsf info raid=1");
    EXPECT_NE(r.out.find("Raid Set State       : Migrating\n"), std::string::npos) << r.out;
    r = sim_.Run("disk info");
    // "<<" marks the drive being added while the migration runs.
    EXPECT_NE(r.out.find("  4  4  Disk3                            500.0GB  Data             <<\n"), std::string::npos)
        << r.out;
    Advance(1000);
    st = State();
    // RAID 6 is level code 4, and 128 KB is 256 blocks.
    EXPECT_EQ(st.volumes.begin()->second.level, 4);
    EXPECT_EQ(st.volumes.begin()->second.stripeBlocks, 256u);
    r = sim_.Run("vsf info vol=1");
    EXPECT_NE(r.out.find("Raid Level        : Raid6\nStripe Size       : 128K\nMember Disks      : 4\n"),
              std::string::npos)
        << r.out;
}

TEST_F(Config, FailedDriveRebuildsOntoTheSpare) {
    Ok("rsf create drv=1~3 name=Data");
    Ok("vsf create raid=1 level=5 capacity=100 name=Vol1");
    Advance(1000);
    // Drive 4 (slot 3) becomes the global spare; event clear empties the log so only this test's
    // events are searched below.
    Ok("rsf createhs drv=4");
    Ok("event clear");
    Ok("disk fail drv=2");
    CliRun r = sim_.Run("disk info");
    EXPECT_NE(r.out.find("  2  2  Disk1                            500.0GB  Failed    \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  4  4  Disk3                            500.0GB  Data             <<\n"), std::string::npos)
        << r.out;
    r = sim_.Run("vsf info");
    EXPECT_NE(r.out.find("00/00/00   Rebuilding(0.0%)\n"), std::string::npos) << r.out;
    r = sim_.Run("rsf info raid=1");
    // The spare took the failed member's position: channels read 1, 4, 3 instead of 1, 2, 3.
    EXPECT_NE(r.out.find("Member Disk Channels : 143\n"), std::string::npos) << r.out;
    Advance(1000);
    r = sim_.Run("event info");
    EXPECT_NE(r.out.find("IDE Channel #02  Device Failed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("HotSpare Used"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Vol1             Start Rebuilding"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Vol1             Complete Rebuild      "), std::string::npos) << r.out;
    r = sim_.Run("disk info");
    // After the rebuild the spare shows as a plain member, without "<<".
    EXPECT_NE(r.out.find("  4  4  Disk3                            500.0GB  Data            \n"), std::string::npos)
        << r.out;
}

TEST_F(Config, PassThroughDiskLife) {
    // drv=5 is slot 4; the pass-through volume takes the controller's highest SATA mode as its
    // transfer mode.
    Ok("disk create drv=5 lun=3");
    sim::SimState st = State();
    EXPECT_NE(DriveAt(st, 0, 4).state & zv::DS_PASSTHROUGH, 0);
    ASSERT_EQ(st.volumes.size(), 1u);
    EXPECT_EQ(st.volumes.begin()->second.lun, 3);
    EXPECT_EQ(st.volumes.begin()->second.transferMode, st.sys.maxSataMode);
    CliRun r = sim_.Run("disk info");
    EXPECT_NE(r.out.find("  5  5  Disk4                            500.0GB  PassThr   \n"), std::string::npos)
        << r.out;
    r = sim_.Run("vsf info");
    EXPECT_NE(r.out.find("PassThr"), std::string::npos) << r.out;
    struct Case {
        const char* line;
        const char* out;
    } refused[] = {
        {"vsf delete vol=1", "ErrMsg: VolumeSet Type Is PassThrough, Use \"disk delete\" Command Instead\n"},
        {"vsf modify vol=1 name=x", "ErrMsg: VolumeSet Type Is PassThrough, Use \"disk modify\" Command Instead\n"},
        {"rsf delete raid=1", "ErrMsg: RaidSet Type Is PassThrough Disk, Use \"disk delete\" Command Instead\n"},
        {"disk create drv=5", "ErrMsg: Drive 5 Is Not Available.\n"},
    };
    // Volume and RAID set commands point to the disk commands instead, and the drive cannot be
    // made pass-through twice.
    for (const Case& c : refused) EXPECT_EQ(sim_.Run(c.line).out, c.out) << c.line;

    // speed sets transferMode, and cache=N stores 0.
    Ok("disk modify drv=5 lun=4 speed=2 cache=N");
    st = State();
    EXPECT_EQ(st.volumes.begin()->second.lun, 4);
    EXPECT_EQ(st.volumes.begin()->second.transferMode, 2);
    EXPECT_EQ(st.volumes.begin()->second.cache, 0);
    // Deleting removes the volume and clears the drive's pass-through bit.
    Ok("disk delete drv=5");
    st = State();
    EXPECT_TRUE(st.volumes.empty());
    EXPECT_EQ(DriveAt(st, 0, 4).state & zv::DS_PASSTHROUGH, 0);
}

TEST_F(Config, EmptyDriveListsAreRefused) {
    // Takes every free drive, so each drv=all below names no drive.
    Ok("rsf create drv=all");
    const std::string wrong = "GuiErrMsg<0x06>: The Wrong Parameter(s).\n";
    for (const char* line : {"rsf create drv=all", "rsf createhs drv=all", "rsf deletehs drv=all",
                             "rsf expand raid=1 drv=all"}) {
        CliRun r = sim_.Run(line);
        // An empty drive list is refused with code 6, and the RAID set count stays 1.
        EXPECT_EQ(r.rc, 6) << line;
        EXPECT_EQ(r.out, wrong) << line;
    }
    EXPECT_EQ(State().raidSets.size(), 1u);
}

TEST_F(Config, IdentifyBlinksOneSlot) {
    Ok("disk identify drv=3");
    // Drive 3 is slot 2, bit 0x4 of the bitmap; drv=0 clears the bitmap.
    EXPECT_EQ(Runtime().identifyBitmap, 0x4u);
    Ok("disk identify drv=0");
    EXPECT_EQ(Runtime().identifyBitmap, 0u);
}

class WideConfig : public Config {
protected:
    // 40 slots with drives only in 36..39, numbered 37 to 40 on command lines.
    WideConfig() : Config(Plain(40, 4)) {}
};

TEST_F(WideConfig, SlotsAboveThirtyOneAreRefused) {
    // Drives sit in slots 36..39: a slot bit map cannot name them.
    for (const char* line : {"rsf create drv=37", "rsf createhs drv=38", "disk identify drv=40"}) {
        CliRun r = sim_.Run(line);
        EXPECT_EQ(r.rc, 6) << line;
        EXPECT_EQ(r.out, "GuiErrMsg<0x06>: The Wrong Parameter(s).\n") << line;
    }
    // Neither the RAID sets nor the identify bitmap changed.
    EXPECT_TRUE(State().raidSets.empty());
    EXPECT_EQ(Runtime().identifyBitmap, 0u);
}

// A SAS controller whose RAID sets sit at firmware indexes 0 and 3.
const char kSasGap[] = R"(
[controller]
interface = 3
max_raidsets = 8
max_volumes = 8
event_capacity = 64
[enclosure 0]
type = 1
slots = 8
[drive 0:0]
capacity_gb = 500
[drive 0:1]
capacity_gb = 500
[drive 0:2]
capacity_gb = 500
[drive 0:3]
capacity_gb = 500
[drive 0:4]
capacity_gb = 500
[drive 0:5]
capacity_gb = 500
[raidset 0]
name = First
members = 0:0, 0:1
[raidset 3]
name = Second
members = 0:2, 0:3
)";

class SasConfig : public Config {
protected:
    // RAID sets sit at firmware indexes 0 and 3, so the command lines' set 2 is firmware index 3.
    SasConfig() : Config(kSasGap) {}
};

TEST_F(SasConfig, DedicatedSpareNamesTheFirmwareIndex) {
    // type=1 dedicates the spare to one RAID set (scope 1); raid=2, the second set, is stored as
    // firmware index 3 and displayed as RaidSet#03.
    Ok("rsf createhs drv=5 type=1 raid=2");
    sim::SimState st = State();
    const sim::SimDrive& d = DriveAt(st, 0, 4);
    EXPECT_EQ(d.hotSpareScope, 1);
    EXPECT_EQ(d.hotSpareRaidSet, 3);
    CliRun r = sim_.Run("disk info");
    EXPECT_NE(r.out.find("HotSpare[RaidSet#03]\n"), std::string::npos) << r.out;
    // type=2 gives scope 2, an enclosure spare.
    Ok("rsf createhs drv=6 type=2");
    st = State();
    EXPECT_EQ(DriveAt(st, 0, 5).hotSpareScope, 2);
    r = sim_.Run("rsf deletehs drv=5~6");
    EXPECT_EQ(r.out, kOk);
}

TEST_F(SasConfig, IdentifyDrivesAndEnclosures) {
    // drv=2 selects slot 1 in mode 0, enc=1 selects enclosure 0 in mode 1, and drv=0 switches to
    // mode 2.
    Ok("disk identify drv=2");
    EXPECT_EQ(Runtime().identifyMode, 0);
    EXPECT_EQ(Runtime().identifySlot, 1);
    Ok("disk identify enc=1");
    EXPECT_EQ(Runtime().identifyMode, 1);
    EXPECT_EQ(Runtime().identifyEnclosure, 0);
    Ok("disk identify drv=0");
    EXPECT_EQ(Runtime().identifyMode, 2);
}

}  // namespace
