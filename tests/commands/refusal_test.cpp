// Requests the rsf, vsf and disk handlers refuse before anything reaches the
// controller: the error line, the result, and no configuration request sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "proto/protocol.h"

#include "cli_fixture.h"
#include "zoo_scenarios.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::Err;
using zvtest::kNoDevice;

namespace {

// One refusal to check: the command line fed to the CLI, the return code it must give, and the
// exact text it must print.
struct Case {
    const char* line;
    // Expected return code: these tables use 1 for most refusals and 18 when the output is
    // kNoDevice. The Disk test's drv=17 case and the drv=all case in the last fixture are
    // exceptions.
    int rc;
    // Compared byte for byte, so trailing newlines and the concatenation of several Err lines must
    // match exactly.
    std::string out;
};

// Counts how many requests the simulated server served across the command codes 64–67, 80–86 and
// 96–102, summing Served for each code in turn. For example, two requests of code 80 and one of
// code 97 give 3.
uint64_t ConfigRequests(zv::sim::SimUdpServer& s, bool withExtended) {
    uint64_t n = 0;
    for (int c = 64; c <= 67; ++c) n += s.Served(static_cast<uint8_t>(c));
    for (int c = 80; c <= 86; ++c) n += s.Served(static_cast<uint8_t>(c));
    for (int c = 96; c <= 102; ++c) n += s.Served(static_cast<uint8_t>(c));
    // Code 31 is added only when withExtended is true. RunRefusals passes !sas, so the SAS test
    // leaves it out of the count.
    if (withExtended) n += s.Served(31);
    return n;
}

// Runs the cases in table order against one simulator, so any state a case leaves behind is seen
// by the cases after it.
void RunRefusals(CliOnSim& sim, const Case* cases, size_t count, bool sas) {
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        // Each line goes through the full CLI path against the simulator, so a refusal printed
        // here has passed through the same parsing a real run would.
        CliRun r = sim.Run(c.line);
        // Streaming c.line into the failure message names the failing case, because all cases
        // share one loop and one test.
        EXPECT_EQ(r.rc, c.rc) << c.line;
        EXPECT_EQ(r.out, c.out) << c.line;
    }
    // Checked once after every case has run. A single stray request fails the test, but this
    // message does not say which line sent it.
    EXPECT_EQ(ConfigRequests(sim.server(), !sas), 0u);
}

// Refusals from the rsf handler, run on the shared SATA scenario. The cases depend on its layout:
// drive 13 is a hot spare, 16 is an empty slot, and 0 and 17 lie outside the drive map.
TEST(Refusals, Rsf) {
    CliOnSim sim(zvtest::SataZoo(), true);
    // Stops the test if the simulator did not come up. Without this, every case would fail with an
    // unhelpful mismatch.
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The generic reply for a missing subcommand argument, shared by several cases below.
    const std::string usage = Err("Invalid Parameter. Use \"rsf -h\" For Details.");
    // Cases with nonexistent RAID set numbers (9, 0, 12) expect code 18 and kNoDevice. Bad values
    // and unavailable drives expect code 1 with a specific message.
    const Case cases[] = {
        {"rsf create", 1, usage},
        {"rsf create name=x", 1, Err("Drive# Is Missing")},
        {"rsf create drv=11 mode=2", 1, Err("Invalid Parameter")},
        {"rsf create drv=11 mode=x", 1, Err("Invalid Parameter")},
        {"rsf create drv=1;2", 1, Err("Invalid Parameter")},
        {"rsf create drv=11,1", 1, Err("Drive 1 Is Not Available")},
        {"rsf create drv=13", 1, Err("Drive 13 Is Not Available")},   // a hot spare
        {"rsf create drv=16", 1, Err("Drive 16 Is Not Available")},   // an empty slot
        {"rsf create drv=0", 1, Err("Drive 0 Is Not Available")},     // outside the drive map
        {"rsf create drv=17", 1, Err("Drive 17 Is Not Available")},
        {"rsf create drv=11,-3", 1, Err("Drive -3 Is Not Available")},
        {"rsf delete", 1, usage},
        {"rsf delete drv=1", 1, Err("RaidSet# Is Missing")},
        {"rsf delete raid=9", 18, kNoDevice},
        {"rsf delete raid=0", 18, kNoDevice},
        {"rsf activate raid=1", 1, Err("RaidSet Is Already Active")},
        {"rsf offline raid=12", 18, kNoDevice},
        {"rsf expand raid=1", 1, usage},
        {"rsf expand raid=1 x=1", 1, Err("Drive# Is Missing")},
        {"rsf expand drv=11 x=1", 1, Err("RaidSet# Is Missing")},
        {"rsf expand raid=9 drv=11", 18, kNoDevice},
        {"rsf expand raid=1 drv=1", 1, Err("Drive 1 Is Not Available")},
        {"rsf expand raid=1 drv=11 vol=1;2", 1, Err("Invalid Parameter")},
        {"rsf expand raid=1 drv=11 vol=9", 1, Err("No Such Device [VolumeSet#9]\n")},
        {"rsf expand raid=1 drv=11 vol=1 newlevel=2", 1, Err("Unsupported Raid Level 2")},
        // RAID 5 of 4 members to RAID 1 with one drive added.
        {"rsf expand raid=1 drv=11 vol=1 newlevel=1", 1,
         Err("Not Allow From (Raid3 & Raid5) To Raid1") +
             Err("Drives Were Insufficient For Expanding, At Least 2 Additional Drives Needed.")},
        {"rsf expand raid=1 drv=11 vol=1 newstripe=2048", 1, Err("Unsupported Stripe Size")},
        {"rsf expand raid=1 drv=11 vol=2 newstripe=64", 1,
         Err("RAID3 Is Not Allowed To Modify Stripe Size. Use Default.")},
        {"rsf expand raid=1 drv=11 vol=1 newlevel=3 newstripe=64", 1,
         Err("RAID3 Is Not Allowed To Modify Stripe Size. Use Default.")},
        {"rsf createhs drv=11 type=4", 1, Err("Invalid Type")},
        {"rsf createhs drv=11 type=-1", 1, Err("Invalid Type")},
        {"rsf createhs drv=11 type=1", 1, Err("RaidSet# Is Missing")},
        {"rsf createhs drv=11 type=1 raid=2", 1, Err("RaidSet Member Devices Need > 1")},
        {"rsf createhs drv=11 type=1 raid=9", 18, kNoDevice},
        {"rsf createhs drv=12", 1, Err("Drive 12 Is Not Available")},
        {"rsf deletehs drv=11", 1, Err("Drive 11 Is Not A HotSpare Disk")},
        {"rsf deletehs drv=40", 1, Err("Drive 40 Is Not Available")},
        {"rsf deletehs", 1, usage},
    };
    // The element count is taken from the array size, so adding a row needs no other edit. false
    // makes code 31 count toward the request total.
    RunRefusals(sim, cases, sizeof cases / sizeof cases[0], false);
}

// Builds its own controller so the three sets differ in level. CLI numbers run one above the
// configuration indices: raid=1/vol=1 reach raidset 0 and volume 0, whose messages name Raid0, and
// configuration drives 10–13 appear as drives 11–14.
TEST(Refusals, LevelChangeChecks) {
    // RAID 0, RAID 1 and RAID 6 sets, four free drives (numbers 11 to 14).
    CliOnSim sim(R"(
[controller]
interface = 2
slots = 16
max_raidsets = 8
max_volumes = 8
[drive 0]
capacity_gb = 100
[drive 1]
capacity_gb = 100
[drive 2]
capacity_gb = 100
[drive 3]
capacity_gb = 100
[drive 4]
capacity_gb = 100
[drive 5]
capacity_gb = 100
[drive 6]
capacity_gb = 100
[drive 7]
capacity_gb = 100
[drive 8]
capacity_gb = 100
[drive 9]
capacity_gb = 100
[drive 10]
capacity_gb = 100
[drive 11]
capacity_gb = 100
[drive 12]
capacity_gb = 100
[drive 13]
capacity_gb = 100
[raidset 0]
name = R0
members = 0, 1
free_segments = 100
[raidset 1]
name = R1
members = 2, 3
free_segments = 100
[raidset 2]
name = R6
members = 4, 5, 6, 7, 8, 9
free_segments = 100
[volume 0]
raidset = 0
capacity_gb = 10
level = 0
[volume 1]
raidset = 1
capacity_gb = 10
level = 1
channel = 0
id = 1
[volume 2]
raidset = 2
capacity_gb = 10
level = 4
channel = 0
id = 2
)",
                 true);
    // Guards against a configuration the simulator could not parse before any case runs.
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Template for the drive-shortage message. The handler prints a different count depending on
    // the requested level.
    const std::string more = "Drives Were Insufficient For Expanding, At Least %d Additional Drives Needed.";
    // Swaps the first "%d" for n and wraps the result with Err. For example, Need(2) gives "...At
    // Least 2 Additional Drives Needed.". It relies on the template containing "%d".
    auto Need = [&](int n) {
        std::string t = more;
        t.replace(t.find("%d"), 2, std::to_string(n));
        return Err(t);
    };
    // Several rows expect two Err lines joined together: the level-change refusal, then the
    // drive-count line, in that order.
    const Case cases[] = {
        {"rsf expand raid=1 drv=11 vol=1 newlevel=1", 1, Err("Not Allow From Raid0 To Raid1") + Need(2)},
        {"rsf expand raid=1 drv=11 vol=1 newlevel=6", 1, Err("Not Allow From Raid0 To Raid6.") + Need(2)},
        {"rsf expand raid=2 drv=11 vol=2 newlevel=6", 1, Err("Not Allow From Raid1 To Raid6.") + Need(2)},
        {"rsf expand raid=3 drv=11 vol=3 newlevel=1", 1, Err("Not Allow From Raid6 To Raid1") + Need(2)},
        {"rsf expand raid=1 drv=11 vol=1 newlevel=7", 1, Err("Unsupported Raid Level 7")},
        {"vsf modify vol=1 level=5", 1, Err("Not Allow From Raid0 To Raid5")},
        {"vsf modify vol=2 level=5", 1, Err("Not Allow From Raid1 To Raid5") + Err("At Least 3 Drives Needed.")},
        {"vsf modify vol=2 level=6", 1, Err("Not Allow From Raid1 To Raid6") + Err("At Least 4 Drives Needed.")},
        {"vsf modify vol=3 level=1", 1, Err("Not Allow From Raid6 To Raid1")},
    };
    // All of these refusals must be decided locally, so no configuration request may reach the
    // controller.
    RunRefusals(sim, cases, sizeof cases / sizeof cases[0], false);
}

// Refusals from the vsf handler on the shared SATA scenario. The cases cover argument parsing (too
// many keys, missing raid or level), range checks, and state checks on particular volumes.
TEST(Refusals, Vsf) {
    CliOnSim sim(zvtest::SataZoo(), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The vsf usage reply. Both a missing level and an overlong list of twelve key=value pairs
    // produce it.
    const std::string usage = Err("Invalid Parameter. Use \"vsf -h\" For Details.");
    // The capacity cases cover below-minimum, negative, infinite, NaN, overflowing and
    // unit-suffixed values. Each must be rejected as Invalid Capacity rather than passed on.
    const Case cases[] = {
        {"vsf create raid=1", 1, usage},
        {"vsf create raid=1 a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8 i=9 j=10 k=11 level=5", 1, usage},
        {"vsf create level=5 name=x", 1, Err("RaidSet# Is Missing.")},
        {"vsf create raid=1 name=x", 1, Err("Raidlevel Is Missing.")},
        {"vsf create raid=1 capacity=-5 name=x", 1, Err("Raidlevel Is Missing.")},
        {"vsf create raid=9 level=5", 18, kNoDevice},
        {"vsf create raid=1 level=2", 1, Err("Unsupported Raid Level")},
        {"vsf create raid=2 level=1", 1, Err("Raid1 Must Have At Least 2 Disks.")},
        {"vsf create raid=2 level=3", 1, Err("Raid3 Must Have At Least 3 Disks.")},
        {"vsf create raid=2 level=5", 1, Err("Raid5 Must Have At Least 3 Disks.")},
        {"vsf create raid=2 level=6", 1, Err("Raid6 Must Have At Least 3 Disks.")},
        {"vsf create raid=2 level=0", 1, Err("No Free Space To Create VolumeSet")},
        {"vsf create raid=1 level=5 capacity=0.05", 1, Err("Invalid Capacity")},
        {"vsf create raid=1 level=5 capacity=-5", 1, Err("Invalid Capacity")},
        {"vsf create raid=1 level=5 capacity=inf", 1, Err("Invalid Capacity")},
        {"vsf create raid=1 level=5 capacity=nan", 1, Err("Invalid Capacity")},
        {"vsf create raid=1 level=5 capacity=1e300", 1, Err("Invalid Capacity")},
        {"vsf create raid=1 level=5 capacity=10GB", 1, Err("Invalid Capacity")},
        {"vsf create raid=1 level=5 ch=3", 1, Err("Unsupported SCSI Channel")},
        {"vsf create raid=1 level=5 id=16", 1, Err("Unsupported SCSI ID")},
        {"vsf create raid=1 level=5 lun=8", 1, Err("Unsupported SCSI LUN")},
        {"vsf create raid=1 level=5 stripe=2048", 1, Err("Unsupported Stripe Size")},
        {"vsf create raid=1 level=5 tag=x", 1, Err("tag value should be \"Y\" or \"N\"")},
        {"vsf create raid=1 level=5 cache=yes", 1, Err("cache value should be \"Y\" or \"N\"")},
        {"vsf create raid=1 level=5 fginit=", 1, Err("fginit value should be \"Y\" or \"N\"")},
        {"vsf create raid=1 level=5 gt2tb=32", 1, Err("gt2tb value should be \"64BIT\" or \"WIN\"")},
        {"vsf create raid=1 level=5 entype=5", 1, Err("Unsupported Encryption Type")},
        {"vsf create5060 raid=1,2,3,4,5,6,7,8,9 level=50", 1,
         Err("Maximum Eight RaidSets Supported For Raid30/50/60.")},
        {"vsf create5060 raid=x level=50", 1, Err("RaidSet# Is Missing.")},
        {"vsf create5060 raid=1,2 level=5", 1, Err("Unsupported Raid Level")},
        {"vsf create5060 raid=1,9 level=50", 18, kNoDevice},
        {"vsf modify", 1, usage},
        {"vsf modify name=x", 1, Err("VolumeSet# Is Missing.")},
        {"vsf modify vol=1", 1, Err("Nothing Changed.")},
        {"vsf modify vol=9 name=x", 18, kNoDevice},
        {"vsf modify vol=5 name=x", 1, Err("VolumeSet Must Be In Normal State For Modification")},
        {"vsf modify vol=3 level=5", 1, Err("Raid30/50/60 Is Not Allowed To Modify Level")},
        {"vsf modify vol=3 stripe=64", 1, Err("Raid30/50/60 Is Not Allowed To Modify Stripe Size")},
        {"vsf modify vol=3 capacity=500", 1, Err("Raid30/50/60 Is Not Allowed To Modify Capacity")},
        {"vsf modify vol=1 level=2", 1, Err("Unsupported Raid Level")},
        {"vsf modify vol=1 level=1", 1, Err("Not Allow From (Raid3 & Raid5) To Raid1 Or Raid6")},
        {"vsf modify vol=1 stripe=64 level=3", 1, Err("The Stripe Size Can Not Be Modified In The Raid3")},
        {"vsf modify vol=1 stripe=3", 1, Err("Unsupported Stripe Size")},
        {"vsf modify vol=2 lun=0", 1, Err("Duplicate Of Channel/ID/LUN")},
        {"vsf modify vol=1 ch=2 lun=1", 1, Err("Duplicate Of Channel/ID/LUN")},
        {"vsf modify vol=1 ch=3", 1, Err("Unsupported SCSI Channel")},
        {"vsf modify vol=1 tag=x", 1, Err("\"tag\" Value Should Be \"Y\" Or \"N\"")},
        {"vsf modify vol=1 cache=1", 1, Err("\"cache\" Value Should Be \"Y\" Or \"N\"")},
        // 100 GB of RAID 5 on four members is 133.3 GB raw.
        {"vsf modify vol=1 capacity=133", 1, Err("New Capacity Must Be Greater Than Original Capacity")},
        {"vsf modify vol=1 capacity=inf", 1, Err("Invalid Capacity")},
        {"vsf delete", 1, usage},
        {"vsf delete vol=1 x=2", 1, usage},
        {"vsf delete name=1", 1, Err("VolumeSet# Is Missing.")},
        {"vsf delete vol=0", 18, kNoDevice},
        {"vsf check vol=5", 1, Err("Only Raid3&5&6 Can Be Checked")},
        {"vsf check vol=7", 1, Err("Volume Must Be In Normal State For Consistency Check")},
        {"vsf check", 1, usage},
        {"vsf stopcheck now", 1, usage},
        {"vsf scheck", 1, usage},
        {"vsf scheck idle=1", 1, Err("Scheduler Is Missing")},
        {"vsf scheck scheduler=11", 1, Err("Invalid scheduler")},
        {"vsf scheck scheduler=2 idle=10", 1, Err("Invalid idle")},
        {"vsf scheck scheduler=2 scrubbadblock=2", 1, Err("Invalid scrubbadblock")},
        {"vsf scheck scheduler=2 recomputeparity=-1", 1, Err("Invalid recomputeparity")},
    };
    // As with rsf, every vsf refusal is checked with code 31 included in the request count.
    RunRefusals(sim, cases, sizeof cases / sizeof cases[0], false);
}

// Refusals from the disk handler. Unlike rsf create, disk create with drv=17 answers code 18 and
// kNoDevice instead of a "Not Available" line.
TEST(Refusals, Disk) {
    CliOnSim sim(zvtest::SataZoo(), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The disk usage reply. An argument list of eight keys also yields it.
    const std::string usage = Err("Invalid Parameter. Use \"disk -h\" For Details.");
    // disk identify with enc=1 reports a missing drive or enclosure because the SATA scenario has
    // no enclosures.
    const Case cases[] = {
        {"disk create", 1, usage},
        {"disk create a=1 b=2 c=3 d=4 e=5 f=6 g=7 drv=11", 1, usage},
        {"disk create ch=1", 1, Err("Drive# Is Missing.")},
        {"disk create drv=17", 18, kNoDevice},
        {"disk create drv=1", 1, Err("Drive 1 Is Not Available.")},
        {"disk create drv=11 ch=3", 1, Err("Unsupported SCSI Channel")},
        {"disk create drv=11 id=16", 1, Err("Unsupported SCSI ID")},
        {"disk create drv=11 lun=9", 1, Err("Unsupported SCSI LUN")},
        {"disk create drv=11 tag=q", 1, Err("\"tag\" Value Should Be \"Y\" Or \"N\"")},
        {"disk create drv=11 cache=q", 1, Err("\"cache\" Value Should Be \"Y\" Or \"N\"")},
        {"disk delete drv=1", 1, Err("Drive 1 Is Not A Passthrough Disk.")},
        {"disk delete drv=1 x=1", 1, usage},
        {"disk modify drv=11", 1, Err("Drive 11 Is Not A Passthrough Disk.")},
        {"disk fail", 1, usage},
        {"disk fail drv=0", 18, kNoDevice},
        {"disk identify", 1, usage},
        {"disk identify x=1", 1, Err("Drive# Or Enclosure# Is Missing.")},
        {"disk identify enc=1", 1, Err("Drive# Or Enclosure# Is Missing.")},   // no enclosures here
        {"disk identify drv=17", 18, kNoDevice},
        {"disk identify drv=-1", 18, kNoDevice},
    };
    // No disk refusal may send a configuration request.
    RunRefusals(sim, cases, sizeof cases / sizeof cases[0], false);
}

// Checks that drive state and RAID set membership are judged together: drives reported as free but
// naming RAID set 0 must still be refused.
TEST(Refusals, DriveMarkedFreeButStillInARaidSet) {
    // A minimal four-slot controller with no drives configured. Every drive reply comes from the
    // handler installed below.
    CliOnSim sim("[controller]\ninterface = 2\nslots = 4\nmax_raidsets = 2\nmax_volumes = 2\n", true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    {
        // Every slot answers with a drive that is free but names RAID set 0.
        auto ctrl = sim.server().Controller();
        // Replaces the reply to CMD_GET_PHYDRV for every slot with the same record. The request
        // bytes are ignored, so each slot looks identical.
        ctrl->SetHandler(zv::CMD_GET_PHYDRV, [](zv::sim::SimController&, const uint8_t*, size_t) {
            zv::sGUI_PHY_DRV d;
            // Zeroes the whole record so that only the three fields set below are nonzero.
            std::memset(&d, 0, sizeof d);
            // A nonzero capacity, so the slot reads as a present drive rather than an empty one.
            d.capacityLow = 1000000;
            d.driveState = zv::DS_FREE;
            d.raidSetIndex = 0;
            // The reply payload is the raw in-memory image of the struct, sizeof d bytes long.
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&d);
            return zv::sim::SimReply::Data(std::vector<uint8_t>(p, p + sizeof d));
        });
    }
    // createhs with drv=3,2 names drive 3 first, following the order given. drv=all fails with
    // code 6 and a GuiErrMsg line because no drive qualifies.
    const Case cases[] = {
        {"rsf create drv=1", 1, Err("Drive 1 Is Not Free")},
        {"rsf createhs drv=3,2", 1, Err("Drive 3 Is Not Free")},
        {"rsf create drv=all", 6, "GuiErrMsg<0x06>: The Wrong Parameter(s).\n"},   // none is free
        {"disk create drv=2", 1, Err("Drive 2 Is Not Available.")},
    };
    // These refusals must also stop before any configuration request is sent.
    RunRefusals(sim, cases, sizeof cases / sizeof cases[0], false);
}

// A SAS scenario selected by name. With enclosure numbers in play, identify must refuse enclosures
// 0 and 3 and the empty slot 4.
TEST(Refusals, SasIdentifyAndHotSpares) {
    CliOnSim sim("sas");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const Case cases[] = {
        {"disk identify enc=3", 18, kNoDevice},
        {"disk identify enc=0", 18, kNoDevice},
        {"disk identify drv=4", 18, kNoDevice},   // an empty slot
        {"rsf createhs drv=12 type=1", 1, Err("RaidSet# Is Missing")},
        {"rsf deletehs drv=12", 1, Err("Drive 12 Is Not A HotSpare Disk")},
    };
    // true leaves code 31 out of the request count for this SAS run.
    RunRefusals(sim, cases, sizeof cases / sizeof cases[0], true);
}

}  // namespace
