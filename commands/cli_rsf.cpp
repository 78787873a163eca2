// The rsf command set of the RAID controller command set: RAID sets, their
// expansion and hot spares.
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "commands/cli_commands.h"
#include "commands/raid_display.h"
#include "console/args.h"
#include "console/output.h"

namespace zv {

namespace {

const char kRule43[] = "===========================================";
const char kRule70[] = "======================================================================";
const char kRule79[] = "===============================================================================";
const char kUsage[] = "Invalid Parameter. Use \"rsf -h\" For Details.";

constexpr size_t kValueCap = 1024;   // longest drv=/name= value taken

enum class DrivePick { Free, HotSpare };

// Turns a drv= value ("all" or a list such as "1~3,5") into a device list.
// Returns 0, or the handler's result after its error line.
int ResolveDriveList(const char* value, const _DRV_MAP& map, DrivePick pick, _DEVICE_LIST* list) {
    std::memset(list, 0, sizeof(*list));
    const unsigned count = map.count.get() < _DRV_MAP::kCapacity ? map.count.get() : _DRV_MAP::kCapacity;
    if (strcasecmp(value, "all") == 0) {
        for (unsigned i = 0; i < count; ++i) {
            const _DRV_MAP_ENTRY& e = map.entry[i];
            const uint16_t st = e.drv.driveState.get();
            const bool take = pick == DrivePick::Free ? ((st & DS_FREE) && e.drv.raidSetIndex == 255)
                                                      : (st & DS_HOTSPARE) != 0;
            if (take && !list->Add(e.enclosure, e.slot)) return Result(KIV_ERR_PARAM);
        }
        return 0;
    }
    // The list reader needs the words again; a one-word vector carries it.
    std::vector<char> word(std::strlen(value) + 5);
    std::snprintf(word.data(), word.size(), "drv=%s", value);
    char* words[1] = {word.data()};
    std::vector<int> numbers;
    if (!GetArgArrayValue(1, words, "drv", numbers)) return Fail("Invalid Parameter");
    for (int n : numbers) {
        // A number outside the map names no drive at all.
        if (n < 1 || static_cast<unsigned>(n) > count) {
            ErrMsg("Drive %d Is Not Available", n);
            return 1;
        }
        const _DRV_MAP_ENTRY& e = map.entry[n - 1];
        const uint16_t st = e.drv.driveState.get();
        if (pick == DrivePick::HotSpare) {
            if (!(st & DS_HOTSPARE)) {
                ErrMsg("Drive %d Is Not A HotSpare Disk", n);
                return 1;
            }
        } else {
            if (!(st & DS_FREE)) {
                ErrMsg("Drive %d Is Not Available", n);
                return 1;
            }
            if (e.drv.raidSetIndex != 255) {
                ErrMsg("Drive %d Is Not Free", n);
                return 1;
            }
        }
        if (!list->Add(e.enclosure, e.slot)) return Result(KIV_ERR_PARAM);
    }
    return 0;
}

// Reads raid= and resolves it in a fresh RAID-set map. Returns 0 with the
// entry, or the handler's result after its line.
int ResolveRaidSet(CKivlibCLI& lib, int count, char** words, _RAID_MAP* map, const _RAID_MAP_ENTRY** entry) {
    int number = -1;
    if (!GetArgIntValue(count, words, "raid", &number)) return Fail("RaidSet# Is Missing");
    uint32_t rc = lib.KivHelpBuildRaidSetMap(map);
    if (rc != 0) return Result(rc);
    if (number < 1 || static_cast<uint32_t>(number) > map->count.get()) return Result(KIV_ERR_NO_SUCH_DEVICE);
    *entry = &map->entry[number - 1];
    return 0;
}

// Whether any volume of the RAID set is one part of a composite volume;
// volumes that cannot be read are passed over.
bool HoldsCompositePart(CKivlibCLI& lib, const sGUI_RAIDSET& set) {
    const unsigned vc = RaidSetVolumeCount(set);
    for (unsigned i = 0; i < vc; ++i) {
        sGUI_VOLUMESET vol;
        if (lib.KivGetVolSetInfo(set.VolumeIndexAt(i), &vol) == 0 && IsCompositePart(vol)) return true;
    }
    return false;
}

// Reads drv= as text: false (after the error line) when missing.
bool ReadDriveValue(int count, char** words, char* out, size_t outSize) {
    if (GetArgStringValue(count, words, "drv", out, outSize)) return true;
    ErrMsg("Drive# Is Missing");
    return false;
}

// Builds the drive map; its failure is returned without a line.
uint32_t BuildDrives(CKivlibCLI& lib, _DRV_MAP* map) { return lib.KivHelpBuildDeviceMap(map); }

}  // namespace

int CKivlibCLI::Exe_Raid_Create_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    char drv[kValueCap];
    if (!ReadDriveValue(count, words, drv, sizeof drv)) return 1;
    int mode = 1;
    if (FoundTargetArg(count, words, "mode=") >= 0) {
        if (!GetArgIntValue(count, words, "mode", &mode) || (mode != 0 && mode != 1))
            return Fail("Invalid Parameter");
    }
    auto map = NewZeroed<_DRV_MAP>();
    uint32_t rc = BuildDrives(*this, map.get());
    if (rc != 0) return static_cast<int>(rc);
    auto list = NewZeroed<_DEVICE_LIST>();
    if (int r = ResolveDriveList(drv, *map, DrivePick::Free, list.get())) return r;

    char value[kValueCap];
    char name[17];
    const char* namePtr = nullptr;
    if (GetArgStringValue(count, words, "name", value, sizeof value)) {
        std::snprintf(name, sizeof name, "%-16.16s", value);
        namePtr = name;
    }
    return Result(KivCreateRaidSet(list.get(), namePtr, static_cast<uint8_t>(mode)));
}

int CKivlibCLI::Exe_Raid_Del_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    auto map = NewZeroed<_RAID_MAP>();
    const _RAID_MAP_ENTRY* e = nullptr;
    if (int r = ResolveRaidSet(*this, count, words, map.get(), &e)) return r;
    if (e->set.raidSetState & 0x80)
        return Fail("RaidSet Type Is PassThrough Disk, Use \"disk delete\" Command Instead");
    if (HoldsCompositePart(*this, e->set)) return Fail("Please Delete Raid30/50/60 Volume First");
    return Result(KivDelRaidSet(static_cast<uint8_t>(e->index.get())));
}

int CKivlibCLI::Exe_Raid_Activate_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    auto map = NewZeroed<_RAID_MAP>();
    const _RAID_MAP_ENTRY* e = nullptr;
    if (int r = ResolveRaidSet(*this, count, words, map.get(), &e)) return r;
    if (e->set.raidSetState & 0x04) return Fail("RaidSet Is Already Active");
    return Result(KivActiveRaidSet(static_cast<uint8_t>(e->index.get())));
}

int CKivlibCLI::Exe_Raid_Offline_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    auto map = NewZeroed<_RAID_MAP>();
    const _RAID_MAP_ENTRY* e = nullptr;
    if (int r = ResolveRaidSet(*this, count, words, map.get(), &e)) return r;
    return Result(KivOfflineRaidSet(static_cast<uint8_t>(e->index.get())));
}

namespace {

// The checks of a level change during an expansion. P members before, T
// after. Returns false after printing the two lines of a refusal.
bool LevelChangeAllowed(int current, int newLevel, int P, int T) {
    const char* first = nullptr;
    int need = 0;
    switch (current) {
    case 0:
        if (newLevel == 1 && 2 * P > T) { first = "Not Allow From Raid0 To Raid1"; need = P; }
        else if ((newLevel == 3 || newLevel == 5) && T <= 2) { first = "Not Allow From Raid0 To (Raid3 & Raid5)."; need = 3 - P; }
        else if (newLevel == 6 && T <= 3) { first = "Not Allow From Raid0 To Raid6."; need = 4 - P; }
        break;
    case 1:
        if (newLevel == 6 && T <= 3) { first = "Not Allow From Raid1 To Raid6."; need = 4 - P; }
        break;
    case 2:
    case 3:
        if (newLevel == 1 && (T - P) + 1 < P - 1) { first = "Not Allow From (Raid3 & Raid5) To Raid1"; need = P - 2; }
        break;
    case 4:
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

// Reads an optional list key; false (after "Invalid Parameter") when present
// but malformed.
bool ReadOptionalList(int count, char** words, const char* key, std::vector<int>& list) {
    list.clear();
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "%s=", key);
    if (FoundTargetArg(count, words, pattern) < 0) return true;
    if (GetArgArrayValue(count, words, key, list)) return true;
    ErrMsg("Invalid Parameter");
    return false;
}

}  // namespace

int CKivlibCLI::Exe_Raid_Expand_Cmd(int count, char** words) {
    if (count < 2) return Fail(kUsage);
    int number = -1;
    if (!GetArgIntValue(count, words, "raid", &number)) return Fail("RaidSet# Is Missing");
    char drv[kValueCap];
    if (!ReadDriveValue(count, words, drv, sizeof drv)) return 1;

    auto raidMap = NewZeroed<_RAID_MAP>();
    uint32_t rc = KivHelpBuildRaidSetMap(raidMap.get());
    if (rc != 0) return Result(rc);
    if (number < 1 || static_cast<uint32_t>(number) > raidMap->count.get()) return Result(KIV_ERR_NO_SUCH_DEVICE);
    const _RAID_MAP_ENTRY& e = raidMap->entry[number - 1];
    if (HoldsCompositePart(*this, e.set)) return Fail("Cannot Expand RaidSet With Raid30/50/60 Volume");

    const int P = static_cast<int>(e.set.priorMemberCount);
    auto drvMap = NewZeroed<_DRV_MAP>();
    rc = BuildDrives(*this, drvMap.get());
    if (rc != 0) return static_cast<int>(rc);
    auto list = NewZeroed<_DEVICE_LIST>();
    if (int r = ResolveDriveList(drv, *drvMap, DrivePick::Free, list.get())) return r;
    const int T = P + static_cast<int>(list->count.get());

    std::vector<int> vols, levels, stripes;
    if (!ReadOptionalList(count, words, "vol", vols)) return 1;
    if (!ReadOptionalList(count, words, "newlevel", levels)) return 1;
    if (!ReadOptionalList(count, words, "newstripe", stripes)) return 1;

    auto changes = NewZeroed<_VOL_MOD_LIST>();
    for (size_t j = 0; j < vols.size(); ++j) {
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
            if (!LevelChangeAllowed(vol.raidLevel, levels[j], P, T)) return 1;
            level = code;
        }
        if (j < stripes.size()) {
            if (level == 2) return Fail("RAID3 Is Not Allowed To Modify Stripe Size. Use Default.");
            const int code = StripeCodeOfKB(stripes[j]);
            if (code < 0) return Fail("Unsupported Stripe Size");
            stripe = code;
        }
        if (!changes->Add(static_cast<uint8_t>(index), static_cast<uint8_t>(level), static_cast<uint8_t>(stripe)))
            return Fail("Invalid Parameter");
    }
    const uint8_t fw = static_cast<uint8_t>(e.index.get());
    return Result(KivExpandRaidSet(fw, list.get(), changes->count ? changes.get() : nullptr));
}

int CKivlibCLI::Exe_Raid_Create_HotSpare_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    char drv[kValueCap];
    if (!ReadDriveValue(count, words, drv, sizeof drv)) return 1;
    int type = HS_GLOBAL;
    if (FoundTargetArg(count, words, "type=") >= 0) {
        if (!GetArgIntValue(count, words, "type", &type) || type < 0 || type > 3) return Fail("Invalid Type");
    }
    int number = 5;
    const bool haveRaid = GetArgIntValue(count, words, "raid", &number);
    if (type == HS_RAIDSET && !haveRaid) return Fail("RaidSet# Is Missing");

    auto drvMap = NewZeroed<_DRV_MAP>();
    uint32_t rc = BuildDrives(*this, drvMap.get());
    if (rc != 0) return static_cast<int>(rc);
    auto list = NewZeroed<_DEVICE_LIST>();
    if (int r = ResolveDriveList(drv, *drvMap, DrivePick::Free, list.get())) return r;

    // A dedicated spare names its RAID set by firmware index; the map
    // position would name another set when the indexes have gaps.
    uint16_t raidSet = static_cast<uint16_t>(number - 1);
    if (type == HS_RAIDSET) {
        auto raidMap = NewZeroed<_RAID_MAP>();
        rc = KivHelpBuildRaidSetMap(raidMap.get());
        if (rc != 0) return Result(rc);
        if (number < 1 || static_cast<uint32_t>(number) > raidMap->count.get()) return Result(KIV_ERR_NO_SUCH_DEVICE);
        const _RAID_MAP_ENTRY& e = raidMap->entry[number - 1];
        if (e.set.priorMemberCount <= 1) return Fail("RaidSet Member Devices Need > 1");
        raidSet = static_cast<uint16_t>(e.index.get());
    }
    return Result(KivCreateHotSpare(list.get(), static_cast<uint8_t>(type), raidSet));
}

int CKivlibCLI::Exe_Raid_Delete_HotSpare_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    char drv[kValueCap];
    if (!ReadDriveValue(count, words, drv, sizeof drv)) return 1;
    auto drvMap = NewZeroed<_DRV_MAP>();
    uint32_t rc = BuildDrives(*this, drvMap.get());
    if (rc != 0) return static_cast<int>(rc);
    auto list = NewZeroed<_DEVICE_LIST>();
    if (int r = ResolveDriveList(drv, *drvMap, DrivePick::HotSpare, list.get())) return r;
    return Result(KivDeleteHotSpare(list.get()));
}

int CKivlibCLI::ShowRaidSetInfo(int position, const sGUI_RAIDSET* set, int detailed) {
    if (!set) return KIV_ERR_PARAM;
    const bool sas = CachedSysInfo().interfaceType == 3;

    // The state text needs every volume of the set.
    std::vector<sGUI_VOLUMESET> volumes;
    const unsigned vc = RaidSetVolumeCount(*set);
    uint32_t rc = 0;
    for (unsigned i = 0; i < vc; ++i) {
        sGUI_VOLUMESET vol;
        rc = KivGetVolSetInfo(set->VolumeIndexAt(i), &vol);
        if (rc != 0) {
            GuiErrMsg(rc);
            return static_cast<int>(rc);
        }
        volumes.push_back(vol);
    }

    FwText<16> name(set->raidSetName);
    const uint64_t memberBlocks = JoinCapacity(set->memberSizeLow.get(), set->memberSizeHigh.get());
    const double minGB = BlocksToGB(memberBlocks);
    const double totalGB = BlocksToGB(static_cast<uint64_t>(set->memberCount) * memberBlocks);
    const double freeGB =
        BlocksToGB(static_cast<uint64_t>(LargestFreeSegment(*set)) * set->memberCount * 512u);
    const std::string channels = MemberChannelText(*set, sas);
    const char* state = RaidSetStateText(*set, volumes);

    if (detailed) {
        Output("Raid Set Name        : %s\n", name.c_str());
        Output("Member Disks         : %d\n", set->memberCount);
        Output("Total Raw Capacity   : %.1fGB\n", totalGB);
        Output("Free Raw Capacity    : %.1fGB\n", freeGB);
        Output("Min Member Disk Size : %.1fGB\n", minGB);
        if (sas) {
            const uint8_t code = set->volumeLimitCode;
            Output("Supported Volumes    : %d\n", ((code & 0x80) && (code & 0x03) == 1) ? 128 : 16);
        }
        Output("Raid Set State       : %s\n", state);
        Output("Member Disk Channels : %s\n", channels.c_str());
    } else if (sas) {
        Output("%2d  %16s %5d %6.1lfGB %6.1lfGB %8.1fGB %14s\n", position, name.c_str(), set->memberCount, totalGB,
               freeGB, minGB, state);
    } else {
        Output("%2d  %16s %5d %6.1lfGB %6.1lfGB %-18s %s\n", position, name.c_str(), set->memberCount, totalGB,
               freeGB, channels.c_str(), state);
    }
    return static_cast<int>(rc);
}

int CKivlibCLI::Exe_Raid_Info_Cmd(int count, char** words) {
    if (count > 1) return Fail(kUsage);
    int number = 0;
    if (count == 1 && (!GetArgIntValue(count, words, "raid", &number) || number < 1))
        return Fail("Invalid Parameter.");

    auto map = NewZeroed<_RAID_MAP>();
    uint32_t rc = KivHelpBuildRaidSetMap(map.get());
    if (rc != 0) return Result(rc);
    const uint32_t sets = map->count.get() < _RAID_MAP::kCapacity ? map->count.get() : _RAID_MAP::kCapacity;

    int result = 0;
    if (number > 0) {
        if (static_cast<uint32_t>(number) > sets) return Result(KIV_ERR_NO_SUCH_DEVICE);
        Output("Raid Set Information \n");
        Output("%s\n", kRule43);
        result = ShowRaidSetInfo(number, &map->entry[number - 1].set, 1);
        Output("%s\n", kRule43);
    } else {
        if (CachedSysInfo().interfaceType == 3)
            Output(" #  Name             Disks TotalCap  FreeCap MinDiskCap         State          \n");
        else
            Output(" #  Name             Disks TotalCap  FreeCap DiskChannels       State          \n");
        Output("%s\n", kRule79);
        for (uint32_t i = 0; i < sets; ++i) {
            result = ShowRaidSetInfo(static_cast<int>(i + 1), &map->entry[i].set, 0);
            if (result != 0) break;
        }
        Output("%s\n", kRule79);
        if (result == KIV_ERR_NO_SUCH_DEVICE) result = 0;
    }
    return Result(static_cast<uint32_t>(result));
}

int CKivlibCLI::Display_Rsf_CMD_Help(int, char**) {
    const bool sas = CachedSysInfo().interfaceType == 3;
    Output("\n");
    Output("Sub-Command & Parameters Of [ rsf ]\n");
    Output("Sub-Command Description\n");
    Output("%s\n", kRule70);
    Output("create      Parameter: <drv=xx> [name=xxx] [mode=<1>]\n");
    Output("            Fn1: Create A RaidSet.\n");
    Output("            Ex1: Create A RaidSet With Drive1,2,3,5,7 name=RaidSet1.\n");
    Output("            Command: rsf create drv=1~3,5,7 name=RaidSet1 [Enter]\n");
    Output("            Fn2: Create A RaidSet With 16 VolumeSets Compatible Mode.\n");
    Output("            Ex2: Create A RaidSet With Drive1~4 + Compatible Mode.\n");
    Output("            Command: rsf create drv=1~4 mode=1 [Enter]\n");
    Output("\n");
    Output("delete      Parameter: <raid=xx>.\n");
    Output("            Fn: Delete A RaidSet.\n");
    Output("            Ex: Delete RaidSet#1.\n");
    Output("            Command: rsf delete raid=1 [Enter]\n");
    Output("\n");
    Output("expand      Parameter: <raid=xx> <drv=xx> [vol=xx] [newlevel=<0|1|3|5|6>]\n");
    Output("                       [newstripe=<4|8|16|32|64|128|256|512|1024>]\n");
    Output("            Fn1: Expand RaidSet Without VolumeSet Modification.\n");
    Output("            Ex1: Expand Drive 3 To RaidSet#1.\n");
    Output("            Command1: rsf expand raid=1 drv=3 [Enter]\n");
    Output("            Fn2: Expand RaidSet With VolumeSet Modification.\n");
    Output("            Ex2: Expand Drive 3 To RaidSet#1 And Modify VolumeSet#1\n");
    Output("                 From Raid1 To Raid5.\n");
    Output("                 (Assuming VolumeSet#1 Is Currently Raid1).\n");
    Output("            Command2: rsf expand raid=1 drv=3 vol=1 newlevel=5 [Enter]\n");
    Output("\n");
    Output("activate    Parameter: <raid=xx>\n");
    Output("            Fn: Activate A RaidSet.\n");
    Output("            Ex: Activate RaidSet#1.\n");
    Output("            Command: rsf activate raid=1 [Enter]\n");
    Output("\n");
    Output("createhs    Parameter: <drv=xx> \n");
    if (sas) {
        Output("                       [type=<0(Global)|\n");
        Output("                              1(Local To Specific RaidSet)|\n");
        Output("                              2(Local To Specific Enclosure)>]\n");
        Output("                       [raid=xx]\n");
    }
    Output("            Fn: Create HotSpare Disk.\n");
    Output("            Ex: Set Disk#3 As Global HotSpare Disk.\n");
    Output("            Command: rsf createhs drv=3 [Enter]\n");
    if (sas) {
        Output("            Ex: Set Disk#3 As HotSpare Disk Dedicated For RaidSet#1\n");
        Output("            Command: rsf createhs drv=3 type=1 raid=1\n");
        Output("            Note: Default Type = Global\n");
    }
    Output("\n");
    Output("deletehs    Parameter: <drv=xx>\n");
    Output("            Fn: Delete HotSpare Disk.\n");
    Output("            Ex: Delete HotSpare Disk#3.\n");
    Output("            Command: rsf deletehs drv=3 [Enter]\n");
    Output("\n");
    Output("offline     Parameter: <raid=xx>.\n");
    Output("            Fn: Offline A RaidSet.\n");
    Output("            Ex: Offline RaidSet#1.\n");
    Output("            Command: rsf offline raid=1 [Enter]\n");
    Output("\n");
    Output("info        Parameter: [raid=<xxx>].\n");
    Output("            Fn: Display RaidSets Info.\n");
    Output("            Command: rsf info [Enter]\n");
    Output("            Ex: Display RaidSet#1 Info.\n");
    Output("            Command: rsf info raid=1 [Enter]\n");
    Output("%s\n", kRule70);
    return 0;
}

}  // namespace zv
