// The simulated firmware carrying out configuration requests, seen through
// the library over UDP on 127.0.0.1: its records after sequences of
// operations, its refusals, and the events it leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_transport.h"
#include "sim_session.h"

namespace zv {
namespace test {
namespace {

// Drives 0 to 4 share one capacity, and drive 5 has half of it; slots 6 and 7 are empty.
const char kSata[] = R"(
[controller]
interface = 2
slots = 8
max_raidsets = 16
max_volumes = 16
event_capacity = 256

[drive 0]
capacity = 1953525168
[drive 1]
capacity = 1953525168
[drive 2]
capacity = 1953525168
[drive 3]
capacity = 1953525168
[drive 4]
capacity = 1953525168
[drive 5]
capacity = 976762584
)";

// Two enclosures of eight slots, with three drives in enclosure 0 and four in enclosure 1.
const char kSas[] = R"(
[controller]
interface = 3
max_raidsets = 32
max_volumes = 32
event_capacity = 128

[enclosure 0]
slots = 8
[enclosure 1]
slots = 8

[drive 0:0]
capacity = 1953525168
[drive 0:1]
capacity = 1953525168
[drive 0:2]
capacity = 1953525168
[drive 1:0]
capacity = 1953525168
[drive 1:1]
capacity = 1953525168
[drive 1:2]
capacity = 1953525168
[drive 1:3]
capacity = 1953525168
)";

// The name is padded with spaces to 16 bytes and must be at most 16 characters long; every field
// not set here stays zero.
_VOLUMESET_CAP Cap(uint8_t set, const char* name, double gb, uint8_t level, uint8_t lun) {
    _VOLUMESET_CAP c;
    std::memset(&c, 0, sizeof c);
    c.tag = _VOLUMESET_CAP::kTag;
    c.raidSet = set;
    std::memset(c.name, ' ', 16);
    std::memcpy(c.name, name, std::strlen(name));
    c.capacity = gb;
    c.level = level;
    c.stripe = 4;
    c.lun = lun;
    c.taggedQueuing = 1;
    c.cacheMode = 1;
    c.transferMode = 4;
    c.foregroundInit = 1;
    return c;
}

// A failed build is recorded by EXPECT_EQ, and the map is returned either way.
std::unique_ptr<_RAID_MAP> RaidMap(CKivlib& lib) {
    auto m = std::make_unique<_RAID_MAP>();
    EXPECT_EQ(lib.KivHelpBuildRaidSetMap(m.get()), 0u);
    return m;
}
std::unique_ptr<_VOL_MAP> VolMap(CKivlib& lib) {
    auto m = std::make_unique<_VOL_MAP>();
    EXPECT_EQ(lib.KivHelpBuildVolumeSetMap(m.get()), 0u);
    return m;
}
// Converts a 16-byte firmware text through FwText<16>.
std::string Text16(const uint8_t (&b)[16]) { return FwText<16>(b).c_str(); }

// Events of the log, oldest first, as "category/code name".
std::vector<std::string> Events(CKivlib& lib) {
    // Page 0 gives the whole store and index 0 is the newest, so walking down from count - 1
    // yields oldest first. Entries that fail to read or hold EVC_NONE, the unused places, are
    // skipped.
    int32_t count = 0;
    EXPECT_EQ(lib.KivGetReqEventPage(0, &count), 0u);
    std::vector<std::string> out;
    for (int32_t i = count - 1; i >= 0; --i) {
        sEVENT_DATA ev;
        if (!lib.KivGetEventObject(i, &ev) || ev.category == EVC_NONE) continue;
        std::string name = Text16(ev.name);
        // For an all-space name, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
        // whole name is erased.
        name.erase(name.find_last_not_of(' ') + 1);   // names are space-padded
        out.push_back(std::to_string(ev.category) + "/" + std::to_string(ev.code) + " " + name);
    }
    return out;
}

// This is the (enclosure, slot) form of the drive query. A failed query fails the expectation and
// returns whatever d holds.
uint16_t DriveState(CKivlib& lib, uint8_t enclosure, uint8_t slot) {
    sGUI_PHY_DRV d;
    EXPECT_EQ(lib.KivGetPhysicalDriveInfo(enclosure, slot, &d), 0u);
    return d.driveState.get();
}

TEST(SimSequence, CreateInfoExpandDeleteOnSata) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();

    _DEVICE_LIST drives = List({{0, 0}, {0, 1}, {0, 2}});
    ASSERT_EQ(lib.KivCreateRaidSet(&drives, "Data            ", 1), 0u);
    auto rm = RaidMap(lib);
    ASSERT_EQ(rm->count.get(), 1u);
    const sGUI_RAIDSET& set = rm->entry[0].set;
    EXPECT_EQ(Text16(set.raidSetName), "Data            ");
    EXPECT_EQ(set.memberCount, 3);
    EXPECT_EQ(set.raidSetState, 0x05);
    EXPECT_EQ(set.freeSegmentCount, 1);
    // The single free segment spans a whole member: 1953525168 / 512 = 3815478 in integer
    // division.
    EXPECT_EQ(set.freeSegment[0].get(), 1953525168u / 512);
    EXPECT_EQ(DriveState(lib, 0, 1) & (DS_MEMBER_A | DS_MEMBER_B), DS_MEMBER_A | DS_MEMBER_B);

    // A RAID 5 volume takes half of each member's space for 1000 GB.
    _VOLUMESET_CAP c = Cap(static_cast<uint8_t>(rm->entry[0].index.get()), "Vol0", 1000, 3, 0);
    ASSERT_EQ(lib.KivCreateVolSet(&c, 0), 0u);
    auto vm = VolMap(lib);
    ASSERT_EQ(vm->count.get(), 1u);
    EXPECT_EQ(Text16(vm->entry[0].vol.volumeName), "Vol0            ");
    // 1000 GB divided by 512 bytes is 1953125000, split over the low and high words.
    EXPECT_EQ(JoinCapacity(vm->entry[0].vol.capacityLow, vm->entry[0].vol.capacityHigh), 1953125000u);
    EXPECT_EQ(vm->entry[0].vol.volumeStatus.get(), VS_INITIALIZING);
    rm = RaidMap(lib);
    // Each member gives half of 1953125000, which is 976562500, rounded up to units of 512:
    // (976562500 + 511) / 512 = 1907349. That leaves 3815478 - 1907349 = 1908129.
    EXPECT_EQ(rm->entry[0].set.freeSegment[0].get(), 3815478u - (976562500u + 511) / 512);

    // After 40 ticks the initialisation reports 400, and 60 more ticks finish it.
    s.Advance(40);
    sGUI_VOLUMESET v;
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    EXPECT_EQ(v.progress.get(), 400u);
    s.Advance(60);
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    EXPECT_EQ(v.volumeStatus.get(), 0u);

    // Expand by one drive and turn the volume into RAID 6.
    _DEVICE_LIST more = List({{0, 3}});
    _VOL_MOD_LIST ch;
    std::memset(&ch, 0, sizeof ch);
    // Volume 0 goes to level 4 with stripe code 5, which reads back as 256 stripe blocks.
    ch.Add(0, 4, 5);
    ASSERT_EQ(lib.KivExpandRaidSet(0, &more, &ch), 0u);
    rm = RaidMap(lib);
    EXPECT_EQ(rm->entry[0].set.memberCount, 4);
    // priorMemberCount keeps the old count while migrating and equals memberCount once the 100
    // ticks have finished it.
    EXPECT_EQ(rm->entry[0].set.priorMemberCount, 3);
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    EXPECT_EQ(v.raidLevel, 4);
    EXPECT_EQ(v.stripeBlocks.get(), 256u);
    EXPECT_EQ(v.volumeStatus.get(), VS_MIGRATING);
    s.Advance(100);
    rm = RaidMap(lib);
    EXPECT_EQ(rm->entry[0].set.priorMemberCount, 4);
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    EXPECT_EQ(v.volumeStatus.get(), 0u);

    // Deleting the set takes its volume with it and frees its members, including slot 3, which the
    // expansion added.
    ASSERT_EQ(lib.KivDelRaidSet(0), 0u);
    EXPECT_EQ(RaidMap(lib)->count.get(), 0u);
    EXPECT_EQ(VolMap(lib)->count.get(), 0u);
    EXPECT_EQ(DriveState(lib, 0, 3), DS_FREE);

    // The events run oldest first as "category/code name", from creating the set to deleting it.
    EXPECT_EQ(Events(lib), (std::vector<std::string>{
                               "1/0 Data", "2/8 Vol0", "2/0 Vol0", "2/4 Vol0", "1/2 Data", "2/2 Vol0",
                               "2/6 Vol0", "2/9 Vol0", "1/1 Data"}));
}

TEST(SimSequence, FailedMemberRebuildsOntoHotSpare) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    _DEVICE_LIST drives = List({{0, 0}, {0, 1}, {0, 2}});
    ASSERT_EQ(lib.KivCreateRaidSet(&drives, "R5", 1), 0u);
    _VOLUMESET_CAP c = Cap(0, "V", 100, 3, 0);
    ASSERT_EQ(lib.KivCreateVolSet(&c, 0), 0u);
    s.Advance(100);
    _DEVICE_LIST spare = List({{0, 4}});
    ASSERT_EQ(lib.KivCreateHotSpare(&spare, HS_GLOBAL, 0), 0u);
    EXPECT_EQ(DriveState(lib, 0, 4), DS_HOTSPARE);
    // Clearing the log leaves only the failure and rebuild events for the check at the end.
    ASSERT_EQ(lib.KivClearEvent(), 0u);

    // The global spare at slot 4 replaces member position 1, so memberSlot[1] becomes 4 and
    // rebuildMembers has bit 1 (0x2) set.
    ASSERT_EQ(lib.KivFailDisk(0, 1), 0u);
    EXPECT_EQ(DriveState(lib, 0, 1), DS_FAILED);
    EXPECT_EQ(DriveState(lib, 0, 4) & (DS_MEMBER_A | DS_HOTSPARE), DS_MEMBER_A);
    sGUI_RAIDSET set;
    ASSERT_EQ(lib.KivGetRaidSetInfo(0, &set), 0u);
    EXPECT_EQ(set.memberSlot[1], 4);
    EXPECT_NE(set.degradedMark.get(), 0u);
    sGUI_VOLUMESET v;
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    EXPECT_EQ(v.volumeStatus.get(), VS_REBUILDING);
    EXPECT_EQ(v.rebuildMembers.get(), 0x2u);
    EXPECT_EQ(v.rebuiltMembers.get(), 0u);

    s.Advance(100);
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    EXPECT_EQ(v.volumeStatus.get(), 0u);
    EXPECT_EQ(v.rebuildMembers.get(), 0u);
    ASSERT_EQ(lib.KivGetRaidSetInfo(0, &set), 0u);
    EXPECT_EQ(set.degradedMark.get(), 0u);

    // Slot names count from 1, so slot 1 is Slot#02 and slot 4 is Slot#05.
    EXPECT_EQ(Events(lib), (std::vector<std::string>{"3/7 Slot#02", "1/4 R5", "2/11 V", "6/32 Slot#05", "1/3 R5",
                                                     "2/1 V", "2/5 V"}));
    sEVENT_DATA done;
    ASSERT_EQ(lib.KivGetEventObject(0, &done), 1);
    EXPECT_EQ(done.elapsed.get(), 1000u);   // 100 ticks of one second, in tenths
    // The top bit is set, as PackEventTime sets it in the SimClock test below.
    EXPECT_NE(done.timeStamp.get() & 0x80000000u, 0u);
}

TEST(SimSequence, DegradedSetWaitsForAHotSpare) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    _DEVICE_LIST drives = List({{0, 0}, {0, 1}, {0, 2}});
    ASSERT_EQ(lib.KivCreateRaidSet(&drives, "R5", 1), 0u);
    _VOLUMESET_CAP r5 = Cap(0, "Safe", 100, 3, 0);
    _VOLUMESET_CAP r0 = Cap(0, "Fast", 100, 0, 1);
    ASSERT_EQ(lib.KivCreateVolSet(&r5, 0), 0u);
    ASSERT_EQ(lib.KivCreateVolSet(&r0, 0), 0u);
    s.Advance(100);
    ASSERT_EQ(lib.KivFailDisk(0, 2), 0u);
    sGUI_VOLUMESET safe, fast;
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &safe), 0u);
    ASSERT_EQ(lib.KivGetVolSetInfo(1, &fast), 0u);
    // With no spare, the RAID 5 volume waits for a rebuild while the RAID 0 volume fails, and the
    // lost member's position reads 255.
    EXPECT_EQ(safe.volumeStatus.get(), VS_NEED_REBUILD);
    EXPECT_EQ(fast.volumeStatus.get(), VS_FAILED);
    sGUI_RAIDSET set;
    ASSERT_EQ(lib.KivGetRaidSetInfo(0, &set), 0u);
    EXPECT_EQ(set.memberSlot[2], 255);

    // The set is not normal: no new volume, no expansion.
    _VOLUMESET_CAP more = Cap(0, "More", 10, 3, 2);
    // 66 is the character code of 'B'.
    EXPECT_EQ(lib.KivCreateVolSet(&more, 0), 66u);

    _DEVICE_LIST spare = List({{0, 3}});
    // A spare created now is taken at once: the rebuild starts and slot 3 fills position 2.
    ASSERT_EQ(lib.KivCreateHotSpare(&spare, HS_GLOBAL, 0), 0u);
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &safe), 0u);
    EXPECT_EQ(safe.volumeStatus.get(), VS_REBUILDING);
    ASSERT_EQ(lib.KivGetRaidSetInfo(0, &set), 0u);
    EXPECT_EQ(set.memberSlot[2], 3);
}

TEST(SimSequence, RefusalsAnswerWithStatusLetters) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    _DEVICE_LIST drives = List({{0, 0}, {0, 1}, {0, 2}});
    ASSERT_EQ(lib.KivCreateRaidSet(&drives, "R5", 1), 0u);
    _VOLUMESET_CAP all = Cap(0, "All", 1e6, 0, 0);   // larger than the set: takes all of it
    ASSERT_EQ(lib.KivCreateVolSet(&all, 0), 0u);

    // Slot 1 is a member and slot 7 has no drive. Set 9 does not exist, and "All" leaves no space
    // and already holds lun 0.
    _DEVICE_LIST used = List({{0, 1}, {0, 4}});
    _DEVICE_LIST absent = List({{0, 7}});
    _VOLUMESET_CAP onMissing = Cap(9, "X", 1, 0, 1);
    _VOLUMESET_CAP noSpace = Cap(0, "Y", 1, 0, 1);
    _VOLUMESET_CAP sameLun = Cap(0, "Z", 1, 0, 0);
    _NEW_VOLUMESET_CAP mod;
    // Every byte starts at 255, and only tag, volume, the first name byte and capacity are set.
    // The request is refused because volume 0 is still initializing, with no Advance since its
    // creation.
    std::memset(&mod, 255, sizeof mod);
    mod.tag = 37;
    mod.volume = 0;
    mod.name[0] = 0;
    mod.capacity = 0.0;
    struct Case {
        const char* what;
        std::function<uint32_t()> call;
        uint32_t want;
    } cases[] = {
        {"create with a member drive", [&] { return lib.KivCreateRaidSet(&used, "B", 1); }, 71},
        {"create with an empty slot", [&] { return lib.KivCreateRaidSet(&absent, "B", 1); }, 70},
        {"volume on a missing set", [&] { return lib.KivCreateVolSet(&onMissing, 0); }, 68},
        {"volume without space", [&] { return lib.KivCreateVolSet(&noSpace, 0); }, 75},
        {"volume on a taken lun", [&] { return lib.KivCreateVolSet(&sameLun, 0); }, 71},
        {"delete a missing volume", [&] { return lib.KivDelVolSet(5); }, 69},
        {"delete a missing set", [&] { return lib.KivDelRaidSet(5); }, 68},
        {"check a RAID 0 volume", [&] { return lib.KivStartCheckVolume(0); }, 71},
        {"modify while initializing", [&] { return lib.KivModifyVolSet(&mod); }, 67},
        {"fail an empty slot", [&] { return lib.KivFailDisk(0, 6); }, 70},
        {"spare of a member", [&] { return lib.KivCreateHotSpare(0x2u); }, 71},
        {"delete a spare that is none", [&] { return lib.KivDeleteHotSpare(0x10u); }, 71},
        {"stop a check that does not run", [&] { return lib.KivStopCheckVolume(); }, 71},
        {"lock a plain volume", [&] { return lib.KivLockEncryptedVolSet(0); }, 71},
        {"pass-through of a member", [&] {
             _PASS_DISK_CAP p{};
             p.tag = 11;
             p.slot = 1;
             return lib.KivCreatePassthroughDisk(&p);
         }, 71},
    };
    // The numbers are character codes of status letters: 67 'C', 68 'D', 69 'E', 70 'F', 71 'G'
    // and 75 'K'.
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.want) << c.what;
    // Nothing changed.
    EXPECT_EQ(RaidMap(lib)->count.get(), 1u);
    EXPECT_EQ(VolMap(lib)->count.get(), 1u);
    // Slot 4 stays free, since the create that named it was refused.
    EXPECT_EQ(DriveState(lib, 0, 4), DS_FREE);
}

TEST(SimSequence, ChecksRunOneAtATimeAndCanBeStopped) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    ASSERT_EQ(lib.KivCreateRaidSet(0x07u, "R5"), 0u);
    _VOLUMESET_CAP a = Cap(0, "A", 10, 3, 0), b = Cap(0, "B", 10, 3, 1);
    ASSERT_EQ(lib.KivCreateVolSet(&a, 0), 0u);
    ASSERT_EQ(lib.KivCreateVolSet(&b, 0), 0u);
    EXPECT_EQ(lib.KivStartCheckVolume(0), 67u);   // still initializing
    s.Advance(100);
    ASSERT_EQ(lib.KivStartCheckVolume(0), 0u);
    // Only one check runs at a time: a second is refused with 71 until the first is stopped.
    EXPECT_EQ(lib.KivStartCheckVolume(1), 71u);
    ASSERT_EQ(lib.KivStopCheckVolume(), 0u);
    ASSERT_EQ(lib.KivStartCheckVolume(1), 0u);
    s.Advance(100);
    ASSERT_EQ(lib.KivSetScheduleVolumeCheck(3, 2, 0, 1), 0u);
    // The schedule lands in the runtime, with 3 as its first entry.
    EXPECT_EQ(s.Runtime().schedule[0], 3);
    const std::vector<std::string> ev = Events(lib);
    ASSERT_GE(ev.size(), 3u);
    // The last four events in order: two for A around the stop, then two for B.
    EXPECT_EQ(std::vector<std::string>(ev.end() - 4, ev.end()),
              (std::vector<std::string>{"2/3 A", "2/21 A", "2/3 B", "2/7 B"}));
}

TEST(SimSequence, ModifyVolumeGrowsAndMigrates) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    ASSERT_EQ(lib.KivCreateRaidSet(0x0Fu, "R"), 0u);
    _VOLUMESET_CAP a = Cap(0, "A", 10, 3, 0);
    ASSERT_EQ(lib.KivCreateVolSet(&a, 0), 0u);
    s.Advance(100);
    _NEW_VOLUMESET_CAP mod;
    std::memset(&mod, 255, sizeof mod);
    mod.tag = 37;
    mod.volume = 0;
    std::memcpy(mod.name, "Renamed         ", 16);
    mod.capacity = 20.0;
    mod.lun = 3;
    ASSERT_EQ(lib.KivModifyVolSet(&mod), 0u);
    sGUI_VOLUMESET v;
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    EXPECT_EQ(Text16(v.volumeName), "Renamed         ");
    // 20 GB divided by 512 bytes is 39062500.
    EXPECT_EQ(v.capacityLow.get(), 39062500u);
    EXPECT_EQ(v.scsiLun, 3);
    // The level stays 3, and the growth starts a migration.
    EXPECT_EQ(v.raidLevel, 3);
    EXPECT_EQ(v.volumeStatus.get(), VS_MIGRATING);
    // Shrinking is refused.
    s.Advance(100);
    // After the migration ends, a capacity below the current 20 GB is refused with 71.
    mod.capacity = 5.0;
    EXPECT_EQ(lib.KivModifyVolSet(&mod), 71u);
}

TEST(SimSequence, PassThroughLifeOnSata) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    _PASS_DISK_CAP p{};
    p.tag = 11;
    // Slot 5 holds the smaller drive; channel, id and lun give the volume's address.
    p.slot = 5;
    p.channel = 0;
    p.id = 2;
    p.lun = 0;
    p.taggedQueuing = 1;
    p.cacheMode = 1;
    p.transferMode = 3;
    ASSERT_EQ(lib.KivCreatePassthroughDisk(&p), 0u);
    sGUI_PHY_DRV d;
    ASSERT_EQ(lib.KivGetPhysicalDriveInfo(5, &d), 0u);
    // The drive becomes pass-through, being neither a member nor free.
    EXPECT_EQ(d.driveState.get() & (DS_PASSTHROUGH | DS_MEMBER_A | DS_FREE), DS_PASSTHROUGH);
    sGUI_RAIDSET set;
    ASSERT_EQ(lib.KivGetRaidSetInfo(d.raidSetIndex, &set), 0u);
    // The drive gets a set of its own with bit 0x80 set in its state, and that set holds one
    // volume of level 5.
    EXPECT_EQ(set.raidSetState & 0x80, 0x80);
    sGUI_VOLUMESET v;
    ASSERT_EQ(lib.KivGetVolSetInfo(set.volumeIndexLow[0], &v), 0u);
    EXPECT_EQ(v.raidLevel, 5);
    EXPECT_EQ(v.scsiId, 2);

    // Modify: only the lun is given, the rest keeps the volume's values.
    std::memset(&p.channel, 255, 6);
    p.lun = 4;
    ASSERT_EQ(lib.KivModifyPassthroughDisk(0, 5, &p), 0u);
    ASSERT_EQ(lib.KivGetVolSetInfo(set.volumeIndexLow[0], &v), 0u);
    EXPECT_EQ(v.scsiId, 2);
    EXPECT_EQ(v.scsiLun, 4);
    EXPECT_EQ(v.transferMode, 3);
    // A pass-through volume is deleted as a disk only.
    EXPECT_EQ(lib.KivDelVolSet(set.volumeIndexLow[0]), 71u);
    EXPECT_EQ(lib.KivDelRaidSet(d.raidSetIndex), 71u);
    // The disk is deleted by (enclosure 0, slot 5).
    ASSERT_EQ(lib.KivDelPassthroughDisk(0, 5), 0u);
    ASSERT_EQ(lib.KivGetPhysicalDriveInfo(5, &d), 0u);
    EXPECT_EQ(d.driveState.get(), DS_FREE);
    EXPECT_EQ(RaidMap(lib)->count.get(), 0u);
    // A second delete, by slot alone, finds no pass-through disk and returns 71.
    EXPECT_EQ(lib.KivDelPassthroughDisk(5), 71u);
    const std::vector<std::string> ev = Events(lib);
    // Slot 5 shows as Slot#06 in all three events.
    EXPECT_EQ(ev, (std::vector<std::string>{"3/10 Slot#06", "3/11 Slot#06", "3/12 Slot#06"}));
}

TEST(SimSequence, SasSetsSparesCompositeAndPassThrough) {
    SimSession s(kSas);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    _DEVICE_LIST a = List({{0, 0}, {0, 1}, {0, 2}});
    _DEVICE_LIST b = List({{1, 0}, {1, 1}, {1, 2}});
    ASSERT_EQ(lib.KivCreateRaidSet(&a, "A", 0), 0u);
    ASSERT_EQ(lib.KivCreateRaidSet(&b, "B", 1), 0u);
    auto rm = RaidMap(lib);
    ASSERT_EQ(rm->count.get(), 2u);
    EXPECT_EQ(rm->entry[0].set.volumeLimitCode, 0x81);   // mode 0: 128 volumes
    EXPECT_EQ(rm->entry[1].set.volumeLimitCode, 0);
    // Set B's members keep their enclosure, so position 2 is 1:2.
    EXPECT_EQ(rm->entry[1].set.memberEnclosure[2], 1);
    EXPECT_EQ(rm->entry[1].set.memberSlot[2], 2);

    // A spare dedicated to set 1 (firmware index 1).
    _DEVICE_LIST spare = List({{1, 3}});
    // The spare is dedicated to set index 1. Index 7 names no set and gets 68.
    ASSERT_EQ(lib.KivCreateHotSpare(&spare, HS_RAIDSET, 1), 0u);
    sGUI_PHY_DRV d;
    ASSERT_EQ(lib.KivGetPhysicalDriveInfo(1, 3, &d), 0u);
    EXPECT_EQ(d.driveState.get() & DS_HOTSPARE, DS_HOTSPARE);
    EXPECT_EQ(d.hotSpareScope, HS_RAIDSET);
    EXPECT_EQ(d.hotSpareRaidSet.get(), 1u);
    EXPECT_EQ(lib.KivCreateHotSpare(&spare, HS_RAIDSET, 7), 68u);

    // RAID 50 over both sets: one composite volume and a part on each set.
    _VOLUMESET_CAP c = Cap(0, "Big", 200, 3, 0);
    const uint8_t sets[2] = {0, 1};
    ASSERT_EQ(lib.KivCreateVolSetR5060(2, sets, &c, 0), 0u);
    auto vm = VolMap(lib);
    // There are three volumes: the composite and one part on each set.
    ASSERT_EQ(vm->count.get(), 3u);
    const sGUI_VOLUMESET& comp = vm->entry[0].vol;   // listed first
    EXPECT_EQ(comp.volumeFlags.get() & VF_COMPOSITE, VF_COMPOSITE);
    EXPECT_EQ(comp.subSetCount, 2);
    EXPECT_EQ(comp.memberCount, 3);
    // 200 GB divided by 512 bytes is 390625000.
    EXPECT_EQ(JoinCapacity(comp.capacityLow, comp.capacityHigh), 390625000u);
    EXPECT_EQ(vm->entry[1].vol.volumeFlags.get(), static_cast<uint32_t>(VF_COMPOSITE_PART));
    // Parts and their sets cannot be deleted while the composite exists.
    EXPECT_EQ(lib.KivDelVolSet(static_cast<uint8_t>(vm->entry[1].index.get())), 71u);
    EXPECT_EQ(lib.KivDelRaidSet(1), 71u);
    // Deleting the composite takes its parts with it, after which set 1 can be deleted.
    ASSERT_EQ(lib.KivDelVolSet(static_cast<uint8_t>(vm->entry[0].index.get())), 0u);
    EXPECT_EQ(VolMap(lib)->count.get(), 0u);
    ASSERT_EQ(lib.KivDelRaidSet(1), 0u);

    // Pass-through disk by (enclosure, slot).
    _PASS_DISK_CAP p{};
    p.tag = 11;
    p.id = 1;
    // Only tag and id are given, and drive 1:1 is free again since set B was deleted.
    ASSERT_EQ(lib.KivCreatePassthroughDisk(1, 1, &p), 0u);
    ASSERT_EQ(lib.KivGetPhysicalDriveInfo(1, 1, &d), 0u);
    EXPECT_EQ(d.driveState.get() & DS_PASSTHROUGH, DS_PASSTHROUGH);
    ASSERT_EQ(lib.KivDelPassthroughDisk(1, 1), 0u);

    ASSERT_EQ(lib.DuvARAIdentifyDisk(0, 1, 2), 0u);
    // The first argument lands in identifyMode and the last in identifySlot.
    EXPECT_EQ(s.Runtime().identifyMode, 0);
    EXPECT_EQ(s.Runtime().identifySlot, 2);
    // Slot 7 of enclosure 1 has no drive, so the answer is 70, 'F'.
    EXPECT_EQ(lib.DuvARAIdentifyDisk(0, 1, 7), 70u);
    EXPECT_EQ(lib.DuvARAIdentifyDisk(1, 5, 255), 71u);
    ASSERT_EQ(lib.KivDeleteHotSpare(&spare), 0u);
    ASSERT_EQ(lib.KivGetPhysicalDriveInfo(1, 3, &d), 0u);
    // Deleting the spare drops the spare bit and makes the drive free again.
    EXPECT_EQ(d.driveState.get() & (DS_HOTSPARE | DS_FREE), DS_FREE);
}

TEST(SimSequence, SasExpansionBySlotPairs) {
    SimSession s(kSas);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    _DEVICE_LIST a = List({{0, 0}, {0, 1}});
    ASSERT_EQ(lib.KivCreateRaidSet(&a, "A", 0), 0u);
    _VOLUMESET_CAP c = Cap(0, "M", 50, 1, 0);
    ASSERT_EQ(lib.KivCreateVolSet(&c, 0), 0u);
    s.Advance(100);
    _DEVICE_LIST more = List({{1, 2}});
    _VOL_MOD_LIST ch;
    std::memset(&ch, 0, sizeof ch);
    ch.Add(0, 3, 4);   // RAID 1 to RAID 5 with three members
    // Drive 1:2 from the second enclosure joins set A, whose other members sit in enclosure 0.
    ASSERT_EQ(lib.KivExpandRaidSet(0, &more, &ch), 0u);
    sGUI_RAIDSET set;
    ASSERT_EQ(lib.KivGetRaidSetInfo(0, &set), 0u);
    EXPECT_EQ(set.memberCount, 3);
    EXPECT_EQ(set.memberEnclosure[2], 1);
    EXPECT_EQ(set.memberSlot[2], 2);
    sGUI_VOLUMESET v;
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    EXPECT_EQ(v.raidLevel, 3);
    // RAID 6 needs four members.
    s.Advance(100);
    _DEVICE_LIST one = List({{1, 3}});
    // Resetting count lets the same list carry one new change.
    ch.count = 0;
    ch.Add(0, 4, 4);
    // Adding 1:3 brings the set to the four members that level 4 needs.
    ASSERT_EQ(lib.KivExpandRaidSet(0, &one, &ch), 0u);
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    EXPECT_EQ(v.raidLevel, 4);
}

}  // namespace
}  // namespace test
}  // namespace zv

namespace zv {
namespace test {
namespace {

TEST(SimClock, EventTimeStampsArePackedDates) {
    uint32_t t = 0;
    // The date used here is 2014-03-09 08:30:05.
    ASSERT_TRUE(sim::DateToSeconds(2014, 3, 9, 8, 30, 5, &t));
    const uint32_t packed = sim::PackEventTime(t);
    // The top bit is set on the packed value.
    EXPECT_NE(packed & 0x80000000u, 0u);
    EXPECT_EQ(packed & 0x3F, 5u);                   // seconds
    EXPECT_EQ((packed >> 6) & 0x3F, 30u);           // minutes
    EXPECT_EQ((packed >> 12) & 0x1F, 8u);           // hour
    EXPECT_EQ((packed >> 17) & 0x1F, 9u);           // day
    EXPECT_EQ((packed >> 22) & 0x1F, 14u);          // year - 2000
    EXPECT_EQ((packed >> 27) & 0x0F, 3u);           // month
    // Leap days and the end of a year roll over correctly.
    ASSERT_TRUE(sim::DateToSeconds(2020, 2, 29, 23, 59, 59, &t));
    // One second after 2020-02-29 23:59:59 is 1 March: day 1, month 3.
    EXPECT_EQ((sim::PackEventTime(t + 1) >> 17) & 0x1F, 1u);
    EXPECT_EQ((sim::PackEventTime(t + 1) >> 27) & 0x0F, 3u);
    EXPECT_FALSE(sim::DateToSeconds(2021, 2, 29, 0, 0, 0, &t));
    // The year 1999 lies before the year-2000 base of the five-bit year field.
    EXPECT_FALSE(sim::DateToSeconds(1999, 1, 1, 0, 0, 0, &t));
}

TEST(SimSequence, FailedPassThroughDiskCanStillBeDeleted) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    _PASS_DISK_CAP p{};
    p.tag = 11;
    p.slot = 2;
    ASSERT_EQ(lib.KivCreatePassthroughDisk(&p), 0u);
    ASSERT_EQ(lib.KivFailDisk(0, 2), 0u);
    // Failing the pass-through drive also fails its volume.
    EXPECT_EQ(DriveState(lib, 0, 2), DS_FAILED);
    auto vm = VolMap(lib);
    ASSERT_EQ(vm->count.get(), 1u);
    EXPECT_EQ(vm->entry[0].vol.volumeStatus.get(), VS_FAILED);
    ASSERT_EQ(lib.KivDelPassthroughDisk(2), 0u);
    EXPECT_EQ(VolMap(lib)->count.get(), 0u);
    // The disk can be deleted while failed, and the drive then stays failed instead of returning
    // to free.
    EXPECT_EQ(DriveState(lib, 0, 2), DS_FAILED);
}

}  // namespace
}  // namespace test
}  // namespace zv
