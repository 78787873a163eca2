// The rsf command set of the RAID controller command set: RAID sets, their
// expansion and hot spares.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "commands/arg_readers.h"
#include "commands/cli_commands.h"
#include "commands/raid_args.h"
#include "commands/raid_display.h"
#include "commands/views.h"
#include "console/document.h"
#include "console/help.h"
#include "console/output.h"

namespace zv {

namespace {

// The refusal every rsf handler in this file returns through Fail when its word count is out of
// range.
const char kUsage[] = "Invalid Parameter. Use \"rsf -h\" For Details.";

// Whether any volume of the RAID set is one part of a composite volume;
// volumes that cannot be read are passed over.
bool HoldsCompositePart(CKivlibCLI& lib, const sGUI_RAIDSET& set) {
    const unsigned vc = RaidSetVolumeCount(set);
    for (unsigned i = 0; i < vc; ++i) {
        sGUI_VOLUMESET vol;
        // A match returns at once, and the remaining volumes are not read.
        if (lib.KivGetVolSetInfo(set.VolumeIndexAt(i), &vol) == 0 && IsCompositePart(vol)) return true;
    }
    return false;
}

// Builds the drive map; its failure is returned without a line.
uint32_t BuildDrives(CKivlibCLI& lib, _DRV_MAP* map) { return lib.KivHelpBuildDeviceMap(map); }

}  // namespace

// drv must be present and valid. mode may be absent, taking 1, but a malformed mode fails. Drives
// are resolved against a freshly built drive map, taking only those DrivePick::Free accepts,
// before the name is read.
int CKivlibCLI::Exe_Raid_Create_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    ArgReader args(count, words, kRsfCreateArgs);
    if (args.Read("drv") != ArgState::Ok || args.Read("mode") == ArgState::Bad) return 1;
    const uint8_t mode = static_cast<uint8_t>(args.Int("mode", 1));
    auto map = NewZeroed<_DRV_MAP>();
    uint32_t rc = BuildDrives(*this, map.get());
    if (rc != 0) return static_cast<int>(rc);
    auto list = NewZeroed<_DEVICE_LIST>();
    if (int r = ResolveDriveList(args.Text("drv").c_str(), *map, DrivePick::Free, list.get())) return r;

    char name[17];
    const char* namePtr = nullptr;
    if (args.Read("name") == ArgState::Ok) {
        // %-16.16s pads short names with spaces and cuts long ones, so the buffer always holds
        // exactly 16 characters and a terminator: name=RaidSet1 becomes RaidSet1 followed by eight
        // spaces.
        std::snprintf(name, sizeof name, "%-16.16s", args.Text("name").c_str());
        namePtr = name;
    }
    // Without name= the pointer stays null and the library receives no name.
    return Result(KivCreateRaidSet(list.get(), namePtr, mode));
}

// The typed RAID set is resolved through a zeroed map. The set's firmware index, not the typed
// number, goes to the library.
int CKivlibCLI::Exe_Raid_Del_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    ArgReader args(count, words, kRsfRaidArgs);
    auto map = NewZeroed<_RAID_MAP>();
    const _RAID_MAP_ENTRY* e = nullptr;
    if (int r = ResolveRaidSet(*this, args, "raid", map.get(), &e)) return r;
    // A set whose state has bit 0x80 set is sent to the disk command instead, and composite
    // volumes must be deleted first; both checks run before any change is made.
    if (e->set.raidSetState & 0x80)
        return Fail("RaidSet Type Is PassThrough Disk, Use \"disk delete\" Command Instead");
    if (HoldsCompositePart(*this, e->set)) return Fail("Please Delete Raid30/50/60 Volume First");
    return Result(KivDelRaidSet(static_cast<uint8_t>(e->index.get())));
}

int CKivlibCLI::Exe_Raid_Activate_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    ArgReader args(count, words, kRsfRaidArgs);
    auto map = NewZeroed<_RAID_MAP>();
    const _RAID_MAP_ENTRY* e = nullptr;
    if (int r = ResolveRaidSet(*this, args, "raid", map.get(), &e)) return r;
    // A state with bit 0x04 set is refused with the already-active message, and the library is not
    // called.
    if (e->set.raidSetState & 0x04) return Fail("RaidSet Is Already Active");
    return Result(KivActiveRaidSet(static_cast<uint8_t>(e->index.get())));
}

// Unlike delete and activate, this handler makes no state or composite check before calling the
// library.
int CKivlibCLI::Exe_Raid_Offline_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    ArgReader args(count, words, kRsfRaidArgs);
    auto map = NewZeroed<_RAID_MAP>();
    const _RAID_MAP_ENTRY* e = nullptr;
    if (int r = ResolveRaidSet(*this, args, "raid", map.get(), &e)) return r;
    return Result(KivOfflineRaidSet(static_cast<uint8_t>(e->index.get())));
}

namespace {

// The checks of a level change during an expansion. P members before, T
// after. Returns false after printing the two lines of a refusal.
bool LevelChangeAllowed(int current, int newLevel, int P, int T) {
    // first names the refusal and need the shortage. Both stay unset for pairs the switch does not
    // check, and those pairs are allowed.
    const char* first = nullptr;
    int need = 0;
    // current is the stored level code, while newLevel is the typed level, so the two use
    // different numberings. Going by the messages, codes 2 and 3 share the RAID3 and RAID5 rule
    // and code 4 has the RAID6 rule.
    switch (current) {
    case 0:
        // Example: P=2 with one added drive gives T=3; 2*2 > 3, so RAID1 is refused with need = P
        // = 2.
        if (newLevel == 1 && 2 * P > T) { first = "Not Allow From Raid0 To Raid1"; need = P; }
        else if ((newLevel == 3 || newLevel == 5) && T <= 2) { first = "Not Allow From Raid0 To (Raid3 & Raid5)."; need = 3 - P; }
        else if (newLevel == 6 && T <= 3) { first = "Not Allow From Raid0 To Raid6."; need = 4 - P; }
        break;
    case 1:
        if (newLevel == 6 && T <= 3) { first = "Not Allow From Raid1 To Raid6."; need = 4 - P; }
        break;
    case 2:
    case 3:
        // Example: RAID5 on P=5 with one added drive, T=6: (6-5)+1 = 2 < 4, so RAID1 is refused
        // with need = 3.
        if (newLevel == 1 && (T - P) + 1 < P - 1) { first = "Not Allow From (Raid3 & Raid5) To Raid1"; need = P - 2; }
        break;
    case 4:
        // Example: P=6 and T=7: (7-6)+2 = 3 < 4, so RAID1 is refused with need = 2.
        if (newLevel == 1 && (T - P) + 2 < P - 2) { first = "Not Allow From Raid6 To Raid1"; need = P - 4; }
        break;
    default:
        break;
    }
    if (!first) return true;
    ErrMsg("%s", first);
    ErrMsg("Drives Were Insufficient For Expanding, At Least %d Additional Drives Needed.", need);
    return false;
}

}  // namespace

// raid and drv are required. The set is looked up by its typed number, and a set holding composite
// volumes is refused before any drive is resolved.
int CKivlibCLI::Exe_Raid_Expand_Cmd(int count, char** words) {
    if (count < 2) return Fail(kUsage);
    ArgReader args(count, words, kRsfExpandArgs);
    if (args.Read("raid") != ArgState::Ok || args.Read("drv") != ArgState::Ok) return 1;

    auto raidMap = NewZeroed<_RAID_MAP>();
    const _RAID_MAP_ENTRY* found = nullptr;
    if (int r = FindRaidSet(*this, static_cast<int>(args.Int("raid")), raidMap.get(), &found)) return r;
    const _RAID_MAP_ENTRY& e = *found;
    if (HoldsCompositePart(*this, e.set)) return Fail("Cannot Expand RaidSet With Raid30/50/60 Volume");

    // P is the set's member count before expanding, and T adds the newly resolved free drives;
    // LevelChangeAllowed judges this pair.
    const int P = static_cast<int>(e.set.priorMemberCount);
    auto drvMap = NewZeroed<_DRV_MAP>();
    uint32_t rc = BuildDrives(*this, drvMap.get());
    if (rc != 0) return static_cast<int>(rc);
    auto list = NewZeroed<_DEVICE_LIST>();
    if (int r = ResolveDriveList(args.Text("drv").c_str(), *drvMap, DrivePick::Free, list.get())) return r;
    const int T = P + static_cast<int>(list->count.get());

    // The optional keys may be absent, but any malformed one ends the command before a volume is
    // read.
    for (const char* key : {"vol", "newlevel", "newstripe"})
        if (args.Read(key) == ArgState::Bad) return 1;
    const std::vector<int>& vols = args.List("vol");
    const std::vector<int>& levels = args.List("newlevel");
    const std::vector<int>& stripes = args.List("newstripe");

    auto changes = NewZeroed<_VOL_MOD_LIST>();
    // vol, newlevel and newstripe pair up by position: the j-th level and stripe apply to the j-th
    // volume. When a list is shorter, the remaining volumes keep their current level or stripe.
    // Levels or stripes beyond the length of the vol list are never read.
    for (size_t j = 0; j < vols.size(); ++j) {
        // Volume numbers are mapped to physical positions; a negative result means there is no
        // such volume.
        const int index = GetVolumeSetPhysicalLocation(vols[j]);
        if (index < 0) {
            ErrMsg("No Such Device [VolumeSet#%d]\n", vols[j]);
            return 1;
        }
        sGUI_VOLUMESET vol;
        rc = KivGetVolSetInfo(static_cast<uint8_t>(index), &vol);
        if (rc != 0) return Result(rc);
        // A stripe size outside the table keeps code 0 when none is given.
        int stripe = StripeCodeOfBlocks(vol.stripeBlocks.get());
        if (stripe < 0) stripe = 0;
        int level = vol.raidLevel;
        if (j < levels.size()) {
            const int code = LevelCodeOfTyped(levels[j]);
            if (code < 0) {
                ErrMsg("Unsupported Raid Level %d", levels[j]);
                return 1;
            }
            // The check takes the volume's current code and the typed level. The converted code is
            // kept only after the check passes.
            if (!LevelChangeAllowed(vol.raidLevel, levels[j], P, T)) return 1;
            level = code;
        }
        if (j < stripes.size()) {
            // level is the new code when newlevel was given and the current one otherwise, so a
            // stripe change is refused for a volume that is, or becomes, code 2.
            if (level == 2) return Fail("RAID3 Is Not Allowed To Modify Stripe Size. Use Default.");
            const int code = StripeCodeOfKB(stripes[j]);
            if (code < 0) return Fail("Unsupported Stripe Size");
            stripe = code;
        }
        // A refusal from Add is reported as a generic invalid parameter.
        if (!changes->Add(static_cast<uint8_t>(index), static_cast<uint8_t>(level), static_cast<uint8_t>(stripe)))
            return Fail("Invalid Parameter");
    }
    const uint8_t fw = static_cast<uint8_t>(e.index.get());
    // With no vol given, the change list is empty and a null pointer is passed, so the set is
    // expanded without volume changes.
    return Result(KivExpandRaidSet(fw, list.get(), changes->count ? changes.get() : nullptr));
}

// type defaults to HS_GLOBAL; a missing drv or a malformed type fails at once.
int CKivlibCLI::Exe_Raid_Create_HotSpare_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    ArgReader args(count, words, kRsfCreateHsArgs);
    if (args.Read("drv") != ArgState::Ok || args.Read("type") == ArgState::Bad) return 1;
    const int type = static_cast<int>(args.Int("type", HS_GLOBAL));
    // raid= counts only for a spare dedicated to a RAID set.
    const bool haveRaid = args.Peek("raid") == ArgState::Ok;
    // raid defaults to 5, so for a non-dedicated type without raid= the library receives raidSet
    // 4, from number - 1.
    const int number = static_cast<int>(args.Int("raid", 5));
    if (type == HS_RAIDSET && !haveRaid) return Fail("RaidSet# Is Missing");

    auto drvMap = NewZeroed<_DRV_MAP>();
    uint32_t rc = BuildDrives(*this, drvMap.get());
    if (rc != 0) return static_cast<int>(rc);
    auto list = NewZeroed<_DEVICE_LIST>();
    if (int r = ResolveDriveList(args.Text("drv").c_str(), *drvMap, DrivePick::Free, list.get())) return r;

    // A dedicated spare names its RAID set by firmware index; the map
    // position would name another set when the indexes have gaps.
    uint16_t raidSet = static_cast<uint16_t>(number - 1);
    if (type == HS_RAIDSET) {
        auto raidMap = NewZeroed<_RAID_MAP>();
        const _RAID_MAP_ENTRY* e = nullptr;
        if (int r = FindRaidSet(*this, number, raidMap.get(), &e)) return r;
        // A dedicated spare needs a set with more than one member. The set's firmware index then
        // replaces number - 1.
        if (e->set.priorMemberCount <= 1) return Fail("RaidSet Member Devices Need > 1");
        raidSet = static_cast<uint16_t>(e->index.get());
    }
    return Result(KivCreateHotSpare(list.get(), static_cast<uint8_t>(type), raidSet));
}

// Drives are picked with DrivePick::HotSpare here, instead of the DrivePick::Free pick used when
// creating spares.
int CKivlibCLI::Exe_Raid_Delete_HotSpare_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    ArgReader args(count, words, kRsfDeleteHsArgs);
    if (args.Read("drv") != ArgState::Ok) return 1;
    auto drvMap = NewZeroed<_DRV_MAP>();
    uint32_t rc = BuildDrives(*this, drvMap.get());
    if (rc != 0) return static_cast<int>(rc);
    auto list = NewZeroed<_DEVICE_LIST>();
    if (int r = ResolveDriveList(args.Text("drv").c_str(), *drvMap, DrivePick::HotSpare, list.get())) return r;
    return Result(KivDeleteHotSpare(list.get()));
}

// The vector is cleared first and filled in the set's order. The first failed read returns its
// code and leaves the volumes read so far in place.
uint32_t CKivlibCLI::ReadRaidSetVolumes(const sGUI_RAIDSET& set, std::vector<sGUI_VOLUMESET>* volumes) {
    volumes->clear();
    const unsigned vc = RaidSetVolumeCount(set);
    for (unsigned i = 0; i < vc; ++i) {
        sGUI_VOLUMESET vol;
        const uint32_t rc = KivGetVolSetInfo(set.VolumeIndexAt(i), &vol);
        if (rc != 0) return rc;
        volumes->push_back(vol);
    }
    return 0;
}

int CKivlibCLI::Exe_Raid_Info_Cmd(int count, char** words) {
    // At most one word is accepted, and it must be a valid raid=. Only a number above zero selects
    // a single set; otherwise every set is listed.
    if (count > 1) return Fail(kUsage);
    ArgReader args(count, words, kRsfInfoArgs);
    if (count == 1 && args.Read("raid") != ArgState::Ok) return 1;
    const int64_t number = args.Int("raid");

    auto map = NewZeroed<_RAID_MAP>();
    uint32_t rc = KivHelpBuildRaidSetMap(map.get());
    if (rc != 0) return Result(rc);
    // The reported count is capped at kCapacity, so the loop never walks more than kCapacity
    // entries.
    const uint32_t sets = map->count.get() < _RAID_MAP::kCapacity ? map->count.get() : _RAID_MAP::kCapacity;

    RaidSetDisplay d;
    d.sas = IsSas(CachedSysInfo());
    d.detailed = number > 0;
    uint32_t first = 0, last = sets;
    if (d.detailed) {
        // Typed numbers start at 1: with three sets, raid=2 shows entry 1 only, and raid=4 returns
        // the no-such-device result.
        if (number > sets) return Result(KIV_ERR_NO_SUCH_DEVICE);
        first = static_cast<uint32_t>(number) - 1;
        last = first + 1;
    }
    // Every set's state needs its volume sets; a failed read ends the
    // display, its result line standing in place of the set.
    for (uint32_t i = first; i < last && rc == 0; ++i) {
        // s.number is the number shown for the set, its entry position plus one.
        RaidSetShown s;
        s.number = static_cast<int>(i + 1);
        s.set = map->entry[i].set;
        rc = ReadRaidSetVolumes(s.set, &s.volumes);
        // A failed set is not added. stoppedBy carries the code to DescribeRaidSetInfo, and the
        // loop condition ends the walk.
        if (rc != 0) d.stoppedBy = rc;
        else d.sets.push_back(std::move(s));
    }
    Emit(DescribeRaidSetInfo(d));
    // In the list a set that vanished meanwhile does not fail the command.
    if (!d.detailed && rc == KIV_ERR_NO_SUCH_DEVICE) rc = 0;
    return Result(rc);
}

namespace {
// The rsf help page; the hot-spare types exist on SAS controllers only.
const char* const kRsfHelpHead[] = {
    "",
    "Sub-Command & Parameters Of [ rsf ]",
    "Sub-Command Description",
    "======================================================================",
    "create      Parameter: <drv=xx> [name=xxx] [mode=<1>]",
    "            Fn1: Create A RaidSet.",
    "            Ex1: Create A RaidSet With Drive1,2,3,5,7 name=RaidSet1.",
    "            Command: rsf create drv=1~3,5,7 name=RaidSet1 [Enter]",
    "            Fn2: Create A RaidSet With 16 VolumeSets Compatible Mode.",
    "            Ex2: Create A RaidSet With Drive1~4 + Compatible Mode.",
    "            Command: rsf create drv=1~4 mode=1 [Enter]",
    "",
    "delete      Parameter: <raid=xx>.",
    "            Fn: Delete A RaidSet.",
    "            Ex: Delete RaidSet#1.",
    "            Command: rsf delete raid=1 [Enter]",
    "",
    "expand      Parameter: <raid=xx> <drv=xx> [vol=xx] [newlevel=<0|1|3|5|6>]",
    "                       [newstripe=<4|8|16|32|64|128|256|512|1024>]",
    "            Fn1: Expand RaidSet Without VolumeSet Modification.",
    "            Ex1: Expand Drive 3 To RaidSet#1.",
    "            Command1: rsf expand raid=1 drv=3 [Enter]",
    "            Fn2: Expand RaidSet With VolumeSet Modification.",
    "            Ex2: Expand Drive 3 To RaidSet#1 And Modify VolumeSet#1",
    "                 From Raid1 To Raid5.",
    "                 (Assuming VolumeSet#1 Is Currently Raid1).",
    "            Command2: rsf expand raid=1 drv=3 vol=1 newlevel=5 [Enter]",
    "",
    "activate    Parameter: <raid=xx>",
    "            Fn: Activate A RaidSet.",
    "            Ex: Activate RaidSet#1.",
    "            Command: rsf activate raid=1 [Enter]",
    "",
    "createhs    Parameter: <drv=xx> ",
};
// Placed after the head's createhs line, whose parameter list these lines continue.
const char* const kRsfHelpTypes[] = {
    "                       [type=<0(Global)|",
    "                              1(Local To Specific RaidSet)|",
    "                              2(Local To Specific Enclosure)>]",
    "                       [raid=xx]",
};
const char* const kRsfHelpCreateHs[] = {
    "            Fn: Create HotSpare Disk.",
    "            Ex: Set Disk#3 As Global HotSpare Disk.",
    "            Command: rsf createhs drv=3 [Enter]",
};
// The dedicated-spare example, shown only together with the type lines.
const char* const kRsfHelpDedicated[] = {
    "            Ex: Set Disk#3 As HotSpare Disk Dedicated For RaidSet#1",
    "            Command: rsf createhs drv=3 type=1 raid=1",
    "            Note: Default Type = Global",
};
const char* const kRsfHelpTail[] = {
    "",
    "deletehs    Parameter: <drv=xx>",
    "            Fn: Delete HotSpare Disk.",
    "            Ex: Delete HotSpare Disk#3.",
    "            Command: rsf deletehs drv=3 [Enter]",
    "",
    "offline     Parameter: <raid=xx>.",
    "            Fn: Offline A RaidSet.",
    "            Ex: Offline RaidSet#1.",
    "            Command: rsf offline raid=1 [Enter]",
    "",
    "info        Parameter: [raid=<xxx>].",
    "            Fn: Display RaidSets Info.",
    "            Command: rsf info [Enter]",
    "            Ex: Display RaidSet#1 Info.",
    "            Command: rsf info raid=1 [Enter]",
    "======================================================================",
};

}  // namespace

// SAS controllers get the type list and the dedicated example placed around the createhs lines;
// other controllers get only the head, createhs and tail pages.
int CKivlibCLI::Display_Rsf_CMD_Help(int, char**) {
    if (!IsSas(CachedSysInfo()))
        return ShowHelp({MakeHelpPage(kRsfHelpHead), MakeHelpPage(kRsfHelpCreateHs), MakeHelpPage(kRsfHelpTail)});
    return ShowHelp({MakeHelpPage(kRsfHelpHead), MakeHelpPage(kRsfHelpTypes), MakeHelpPage(kRsfHelpCreateHs),
                     MakeHelpPage(kRsfHelpDedicated), MakeHelpPage(kRsfHelpTail)});
}
}  // namespace zv
