// The vsf command set of the RAID controller command set: volume sets,
// composite volumes, consistency checks and their schedule.
#include <cmath>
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
const char kRule79[] = "===============================================================================";
const char kUsage[] = "Invalid Parameter. Use \"vsf -h\" For Details.";

constexpr size_t kValueCap = 1024;
constexpr double kDefaultCapacityGB = 1024000.0;

// An optional integer key: true with the value (or the default when absent);
// false when present but not a number.
bool OptionalInt(int count, char** words, const char* key, int* value) {
    if (!Present(count, words, key)) return true;
    return GetArgIntValue(count, words, key, value);
}

// A capacity the firmware can be asked for: finite, at least 0.1 GB and
// convertible into a 64-bit block count.
bool SaneCapacity(double gb) {
    if (!std::isfinite(gb) || gb < 0.1) return false;
    uint64_t blocks = 0;
    return GigabytesToBlocks(gb, blocks) == 0;
}

// Reads capacity=; absent gives the default. False when present but not a
// usable number.
bool ReadCapacity(int count, char** words, double* gb) {
    *gb = kDefaultCapacityGB;
    if (!Present(count, words, "capacity")) return true;
    double v = 0;
    if (!GetArgDoubleValue(count, words, "capacity", &v) || !SaneCapacity(v)) return false;
    *gb = v;
    return true;
}

// The 16-character space-padded name of a name= value.
void PaddedName(const char* value, uint8_t (&name)[16]) {
    char text[17];
    std::snprintf(text, sizeof text, "%-16.16s", value);
    std::memcpy(name, text, 16);
}

// The optional words shared by create and create5060, from ch= to gt2tb=.
// Returns 0 or the handler's result after its error line.
int ReadCreateOptions(CKivlibCLI& lib, int count, char** words, _VOLUMESET_CAP* cap, uint8_t* gt2tb) {
    int ch = 255, id = 255, lun = 255;
    if (Present(count, words, "ch") && (!GetArgIntValue(count, words, "ch", &ch) || ch < 0 || ch > 2))
        return Fail("Unsupported SCSI Channel");
    if (Present(count, words, "id") && (!GetArgIntValue(count, words, "id", &id) || id < 0 || id > 15))
        return Fail("Unsupported SCSI ID");
    if (Present(count, words, "lun") && (!GetArgIntValue(count, words, "lun", &lun) || lun < 0 || lun > 7))
        return Fail("Unsupported SCSI LUN");
    uint8_t c = static_cast<uint8_t>(ch), d = static_cast<uint8_t>(id), l = static_cast<uint8_t>(lun);
    lib.GetFreeChIdLun(&c, &d, &l);
    cap->channel = c;
    cap->id = d;
    cap->lun = l;

    char value[kValueCap];
    if (GetArgStringValue(count, words, "name", value, sizeof value)) PaddedName(value, cap->name);

    if (Present(count, words, "stripe")) {
        int kb = 0;
        const int code = GetArgIntValue(count, words, "stripe", &kb) ? StripeCodeOfKB(kb) : -1;
        if (code < 0) return Fail("Unsupported Stripe Size");
        cap->stripe = static_cast<uint8_t>(code);
    }
    struct YesNo {
        const char* key;
        uint8_t* field;
        const char* message;
    } const yesNo[] = {
        {"tag", &cap->taggedQueuing, "tag value should be \"Y\" or \"N\""},
        {"cache", &cap->cacheMode, "cache value should be \"Y\" or \"N\""},
        {"fginit", &cap->foregroundInit, "fginit value should be \"Y\" or \"N\""},
    };
    for (const YesNo& y : yesNo) {
        if (!Present(count, words, y.key)) continue;
        const int v = GetArgStringValue(count, words, y.key, value, sizeof value) ? YesNoValue(value) : -1;
        if (v < 0) return Fail(y.message);
        if (v == 0) *y.field = 0;
    }
    if (Present(count, words, "gt2tb")) {
        const bool ok = GetArgStringValue(count, words, "gt2tb", value, sizeof value);
        if (ok && strcasecmp(value, "64BIT") == 0) *gt2tb = 0;
        else if (ok && strcasecmp(value, "WIN") == 0) *gt2tb = 1;
        else return Fail("gt2tb value should be \"64BIT\" or \"WIN\"");
    }
    return 0;
}

void DefaultCreateRecord(_VOLUMESET_CAP* cap) {
    std::memset(cap, 0, sizeof(*cap));
    cap->tag = _VOLUMESET_CAP::kTag;
    cap->raidSet = 255;
    cap->capacity = kDefaultCapacityGB;
    cap->level = 5;
    cap->stripe = 4;
    cap->channel = cap->id = cap->lun = 255;
    cap->taggedQueuing = 1;
    cap->cacheMode = 1;
    cap->transferMode = 4;
    cap->foregroundInit = 1;
    cap->encryption = 0;
}

// Resolves vol= in a fresh volume-set map. Returns 0 with the entry, or the
// handler's result after its line.
int ResolveVolume(CKivlibCLI& lib, int count, char** words, _VOL_MAP* map, const _VOL_MAP_ENTRY** entry) {
    int number = -1;
    if (!GetArgIntValue(count, words, "vol", &number)) return Fail("VolumeSet# Is Missing.");
    uint32_t rc = lib.KivHelpBuildVolumeSetMap(map);
    if (rc != 0) return Result(rc);
    if (number < 1 || static_cast<uint32_t>(number) > map->count.get()) return Result(KIV_ERR_NO_SUCH_DEVICE);
    *entry = &map->entry[number - 1];
    return 0;
}

}  // namespace

int CKivlibCLI::Exe_Vol_Create_Cmd(int count, char** words) {
    if (count < 2 || count > 12) return Fail(kUsage);
    int number = 0;
    if (!GetArgIntValue(count, words, "raid", &number)) return Fail("RaidSet# Is Missing.");
    double capacity = kDefaultCapacityGB;
    const bool capacityOk = ReadCapacity(count, words, &capacity);
    int level = 0;
    if (!GetArgIntValue(count, words, "level", &level)) return Fail("Raidlevel Is Missing.");

    auto map = NewZeroed<_RAID_MAP>();
    uint32_t rc = KivHelpBuildRaidSetMap(map.get());
    if (rc != 0) return Result(rc);
    if (number < 1 || static_cast<uint32_t>(number) > map->count.get()) return Result(KIV_ERR_NO_SUCH_DEVICE);
    const _RAID_MAP_ENTRY& e = map->entry[number - 1];

    _VOLUMESET_CAP cap;
    DefaultCreateRecord(&cap);
    cap.raidSet = static_cast<uint8_t>(e.index.get());
    const int members = e.set.memberCount;
    switch (level) {
    case 0: cap.level = 0; break;
    case 1:
        if (members <= 1) return Fail("Raid1 Must Have At Least 2 Disks.");
        cap.level = 1;
        break;
    case 3:
        if (members <= 2) return Fail("Raid3 Must Have At Least 3 Disks.");
        cap.level = 2;
        break;
    case 5:
        if (members <= 2) return Fail("Raid5 Must Have At Least 3 Disks.");
        cap.level = 3;
        break;
    case 6:
        if (!CachedSysInfo().raid6Support) return Fail("Unsupported Raid Level");
        if (members <= 2) return Fail("Raid6 Must Have At Least 3 Disks.");
        cap.level = 4;
        break;
    default:
        return Fail("Unsupported Raid Level");
    }
    if (!capacityOk) return Fail("Invalid Capacity");
    cap.capacity = capacity;
    if (static_cast<uint64_t>(LargestFreeSegment(e.set)) * e.set.memberCount * 512u == 0)
        return Fail("No Free Space To Create VolumeSet");

    uint8_t gt2tb = 0;
    if (int r = ReadCreateOptions(*this, count, words, &cap, &gt2tb)) return r;
    if (Present(count, words, "entype")) {
        int type = -1;
        if (!GetArgIntValue(count, words, "entype", &type) || type < 0 || type > 4)
            return Fail("Unsupported Encryption Type");
        cap.encryption = static_cast<uint8_t>(type);
    }
    return Result(KivCreateVolSet(&cap, gt2tb));
}

int CKivlibCLI::Exe_Vol_Create_R5060_Cmd(int count, char** words) {
    if (count < 2 || count > 12) return Fail(kUsage);
    std::vector<int> sets;
    if (!GetArgArrayValue(count, words, "raid", sets) || sets.empty()) return Fail("RaidSet# Is Missing.");
    if (sets.size() > kR5060MaxRaidSets) return Fail("Maximum Eight RaidSets Supported For Raid30/50/60.");
    double capacity = kDefaultCapacityGB;
    const bool capacityOk = ReadCapacity(count, words, &capacity);
    int level = 0;
    if (!GetArgIntValue(count, words, "level", &level)) return Fail("Raidlevel Is Missing.");

    // Each number names firmware RAID-set index n - 1 directly.
    uint8_t indexes[kR5060MaxRaidSets] = {};
    sGUI_RAIDSET last;
    std::memset(&last, 0, sizeof last);
    for (size_t i = 0; i < sets.size(); ++i) {
        if (sets[i] < 1 || sets[i] > 256) return Result(KIV_ERR_NO_SUCH_DEVICE);
        indexes[i] = static_cast<uint8_t>(sets[i] - 1);
        uint32_t rc = KivGetRaidSetInfo(indexes[i], &last);
        if (rc != 0) return Result(rc);
    }

    _VOLUMESET_CAP cap;
    DefaultCreateRecord(&cap);
    switch (level) {
    case 30: cap.level = 2; break;
    case 50: cap.level = 3; break;
    case 60:
        if (!CachedSysInfo().raid6Support) return Fail("Unsupported Raid Level");
        cap.level = 4;
        break;
    default:
        return Fail("Unsupported Raid Level");
    }
    if (!capacityOk) return Fail("Invalid Capacity");
    cap.capacity = capacity;
    if (static_cast<uint64_t>(LargestFreeSegment(last)) * last.memberCount * 512u == 0)
        return Fail("No Free Space To Create VolumeSet");

    uint8_t gt2tb = 0;
    if (int r = ReadCreateOptions(*this, count, words, &cap, &gt2tb)) return r;
    return Result(KivCreateVolSetR5060(static_cast<uint8_t>(sets.size()), indexes, &cap, gt2tb));
}

int CKivlibCLI::Exe_Vol_Modify_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    if (!Present(count, words, "vol")) return Fail("VolumeSet# Is Missing.");
    if (count == 1) return Fail("Nothing Changed.");
    auto map = NewZeroed<_VOL_MAP>();
    const _VOL_MAP_ENTRY* e = nullptr;
    if (int r = ResolveVolume(*this, count, words, map.get(), &e)) return r;
    const sGUI_VOLUMESET& vol = e->vol;
    if (vol.volumeStatus.get() != 0) return Fail("VolumeSet Must Be In Normal State For Modification");
    if (vol.raidLevel == 5) return Fail("VolumeSet Type Is PassThrough, Use \"disk modify\" Command Instead");

    _NEW_VOLUMESET_CAP cap;
    std::memset(&cap, 0, sizeof cap);
    cap.tag = _NEW_VOLUMESET_CAP::kTag;
    cap.volume = static_cast<uint8_t>(e->index.get());
    std::memcpy(cap.name, vol.volumeName, sizeof cap.name);
    cap.capacity = 0.0;
    cap.level = vol.raidLevel;
    const int curStripe = StripeCodeOfBlocks(vol.stripeBlocks.get());
    cap.stripe = curStripe < 0 ? _NEW_VOLUMESET_CAP::kKeep : static_cast<uint8_t>(curStripe);
    cap.channel = vol.scsiChannel & 0x7F;
    cap.id = vol.scsiId;
    cap.lun = vol.scsiLun;
    cap.taggedQueuing = vol.taggedQueuing;
    cap.cacheMode = vol.cacheMode;
    cap.transferMode = vol.transferMode;

    const uint32_t flags = vol.volumeFlags.get();
    const bool composite = (flags & (VF_COMPOSITE | VF_COMPOSITE_PART)) != 0;

    if (Present(count, words, "level")) {
        if (composite) return Fail("Raid30/50/60 Is Not Allowed To Modify Level");
        int level = -1;
        const int code = GetArgIntValue(count, words, "level", &level) ? LevelCodeOfTyped(level) : -1;
        if (code < 0) return Fail("Unsupported Raid Level");
        const int M = vol.memberCount;
        switch (vol.raidLevel) {
        case 0:
            if (level != 0) {
                ErrMsg("Not Allow From Raid0 To Raid%d", level);
                return 1;
            }
            break;
        case 1:
            if ((level == 3 || level == 5) && M <= 2) {
                ErrMsg("Not Allow From Raid1 To Raid%d", level);
                ErrMsg("At Least %d Drives Needed.", 3);
                return 1;
            }
            if (level == 6 && M <= 3) {
                ErrMsg("Not Allow From Raid1 To Raid%d", level);
                ErrMsg("At Least %d Drives Needed.", 4);
                return 1;
            }
            break;
        case 2:
        case 3:
            if (level == 1 || level == 6) return Fail("Not Allow From (Raid3 & Raid5) To Raid1 Or Raid6");
            break;
        case 4:
            if (level == 1 && M != 4) return Fail("Not Allow From Raid6 To Raid1");
            break;
        default:
            break;
        }
        cap.level = static_cast<uint8_t>(code);
    }

    char value[kValueCap];
    if (GetArgStringValue(count, words, "name", value, sizeof value)) PaddedName(value, cap.name);

    if (Present(count, words, "stripe")) {
        if (composite) return Fail("Raid30/50/60 Is Not Allowed To Modify Stripe Size");
        if (cap.level == 2) return Fail("The Stripe Size Can Not Be Modified In The Raid3");
        int kb = 0;
        const int code = GetArgIntValue(count, words, "stripe", &kb) ? StripeCodeOfKB(kb) : -1;
        if (code < 0) return Fail("Unsupported Stripe Size");
        cap.stripe = static_cast<uint8_t>(code);
    }

    // The address must stay inside what a volume can be presented on.
    int ch = cap.channel, id = cap.id, lun = cap.lun;
    if (Present(count, words, "ch") && (!GetArgIntValue(count, words, "ch", &ch) || ch < 0 || ch > 2))
        return Fail("Unsupported SCSI Channel");
    if (Present(count, words, "id") && (!GetArgIntValue(count, words, "id", &id) || id < 0 || id > 15))
        return Fail("Unsupported SCSI ID");
    if (Present(count, words, "lun") && (!GetArgIntValue(count, words, "lun", &lun) || lun < 0 || lun > 7))
        return Fail("Unsupported SCSI LUN");
    if ((ch != cap.channel || id != cap.id || lun != cap.lun) &&
        CheckDuplicateOfChIdLun(static_cast<uint8_t>(ch), static_cast<uint8_t>(id), static_cast<uint8_t>(lun)))
        return Fail("Duplicate Of Channel/ID/LUN");
    cap.channel = static_cast<uint8_t>(ch);
    cap.id = static_cast<uint8_t>(id);
    cap.lun = static_cast<uint8_t>(lun);

    if (Present(count, words, "tag")) {
        const int v = GetArgStringValue(count, words, "tag", value, sizeof value) ? YesNoValue(value) : -1;
        if (v < 0) return Fail("\"tag\" Value Should Be \"Y\" Or \"N\"");
        cap.taggedQueuing = static_cast<uint8_t>(v);
    }
    if (Present(count, words, "cache")) {
        const int v = GetArgStringValue(count, words, "cache", value, sizeof value) ? YesNoValue(value) : -1;
        if (v < 0) return Fail("\"cache\" Value Should Be \"Y\" Or \"N\"");
        cap.cacheMode = static_cast<uint8_t>(v);
    }

    if (Present(count, words, "capacity")) {
        if (composite) return Fail("Raid30/50/60 Is Not Allowed To Modify Capacity");
        double gb = 0;
        if (!GetArgDoubleValue(count, words, "capacity", &gb) || !SaneCapacity(gb)) return Fail("Invalid Capacity");
        sGUI_RAIDSET set;
        uint32_t rc = KivGetRaidSetInfo(vol.raidSetIndex, &set);
        if (rc != 0) return Result(rc);
        const uint64_t current = JoinCapacity(vol.capacityLow.get(), vol.capacityHigh.get());
        const uint64_t raw = CalculateRawCapacity(current, vol.raidLevel, set.memberCount);
        uint64_t requested = 0;
        GigabytesToBlocks(gb, requested);
        if (raw >= requested) return Fail("New Capacity Must Be Greater Than Original Capacity");
        cap.capacity = gb;
    }
    return Result(KivModifyVolSet(&cap));
}

int CKivlibCLI::Exe_Vol_Del_Cmd(int count, char** words) {
    if (count != 1) return Fail(kUsage);
    auto map = NewZeroed<_VOL_MAP>();
    const _VOL_MAP_ENTRY* e = nullptr;
    if (int r = ResolveVolume(*this, count, words, map.get(), &e)) return r;
    if (e->vol.raidLevel == 5) return Fail("VolumeSet Type Is PassThrough, Use \"disk delete\" Command Instead");
    if (IsCompositePart(e->vol)) return Fail("Please Delete Raid30/50/60 Volume First");
    return Result(KivDelVolSet(static_cast<uint8_t>(e->index.get())));
}

int CKivlibCLI::Exe_Vol_Start_Check_Cmd(int count, char** words) {
    if (count != 1) return Fail(kUsage);
    auto map = NewZeroed<_VOL_MAP>();
    const _VOL_MAP_ENTRY* e = nullptr;
    if (int r = ResolveVolume(*this, count, words, map.get(), &e)) return r;
    const uint8_t level = e->vol.raidLevel;
    if (level != 2 && level != 3 && level != 4) return Fail("Only Raid3&5&6 Can Be Checked");
    if (e->vol.volumeStatus.get() != 0) return Fail("Volume Must Be In Normal State For Consistency Check");
    return Result(KivStartCheckVolume(static_cast<uint8_t>(e->index.get())));
}

int CKivlibCLI::Exe_Vol_Stop_Check_Cmd(int count, char**) {
    if (count > 0) return Fail(kUsage);
    return Result(KivStopCheckVolume());
}

int CKivlibCLI::Exe_Vol_ScheduleVolumeCheck_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    int scheduler = -1;
    if (!Present(count, words, "scheduler")) return Fail("Scheduler Is Missing");
    if (!GetArgIntValue(count, words, "scheduler", &scheduler) || scheduler < 0 || scheduler > 10)
        return Fail("Invalid scheduler");
    int idle = 0, scrub = 1, parity = 1;
    if (!OptionalInt(count, words, "idle", &idle) || idle < 0 || idle > 9) return Fail("Invalid idle");
    if (!OptionalInt(count, words, "scrubbadblock", &scrub) || scrub < 0 || scrub > 1)
        return Fail("Invalid scrubbadblock");
    if (!OptionalInt(count, words, "recomputeparity", &parity) || parity < 0 || parity > 1)
        return Fail("Invalid recomputeparity");
    return Result(KivSetScheduleVolumeCheck(static_cast<uint8_t>(scheduler), static_cast<uint8_t>(idle),
                                            static_cast<uint8_t>(scrub), static_cast<uint8_t>(parity)));
}

int CKivlibCLI::ShowVolumeSetInfo(int position, const sGUI_VOLUMESET* vol, int detailed) {
    if (!vol) return KIV_ERR_PARAM;
    sGUI_RAIDSET set;
    uint32_t rc = KivGetRaidSetInfo(vol->raidSetIndex, &set);
    if (rc != 0) return static_cast<int>(rc);

    const bool composite = IsCompositeVolume(*vol);
    FwText<16> name(vol->volumeName), setName(set.raidSetName), serial(vol->volumeSerial);
    const double gb = BlocksToGB(JoinCapacity(vol->capacityLow.get(), vol->capacityHigh.get()));
    char address[32];
    std::snprintf(address, sizeof address, "%02d/%02d/%02d", vol->scsiChannel, vol->scsiId, vol->scsiLun);
    const char* level = VolumeLevelText(*vol, CachedSysInfo().hostMode == 1);
    const std::string state = VolumeStateText(*vol);
    const uint32_t flags = vol->volumeFlags.get();

    if (!detailed) {
        Output("%3d %16s %-16.16s%-7s %6.1lfGB %-10s %s\n", position, name.c_str(), composite ? " " : setName.c_str(),
               level, gb, address, state.c_str());
        return 0;
    }
    Output("Volume Set Name   : %s\n", name.c_str());
    Output("Volume Serial     : %s\n", serial.c_str());
    if (!composite) Output("Raid Set Name     : %s\n", setName.c_str());
    Output("Volume Capacity   : %.1fGB\n", gb);
    Output("SCSI Ch/Id/Lun    : %s\n", address);
    Output("Raid Level        : %s\n", level);
    Output("Stripe Size       : %s\n", VolumeStripeText(*vol).c_str());
    if (composite)
        Output("Member Disks      : %d*%d\n", vol->subSetCount, vol->memberCount);
    else
        Output("Member Disks      : %d\n", vol->memberCount);
    Output("Cache Mode        : %s\n", vol->cacheMode ? "Write Back" : "Write Through");
    Output("Write Protection  : %s\n", (flags & VF_WRITE_PROTECT) ? "Enabled" : "Disabled");
    const char* encryption = "Non-Encrypted";
    if (flags & VF_ENCRYPTED) encryption = (flags & VF_KEY_LOADED) ? "Encrypted, Unlocked" : "Encrypted, Locked";
    Output("Volume Encryption : %s\n", encryption);
    Output("Tagged Queuing    : %s\n", vol->taggedQueuing ? "Enabled" : "Disabled");
    Output("Volume State      : %s\n", state.c_str());
    return 0;
}

int CKivlibCLI::Exe_Vol_Info_Cmd(int count, char** words) {
    if (count > 1) return Fail(kUsage);
    int number = 0;
    if (count == 1 && (!GetArgIntValue(count, words, "vol", &number) || number < 1))
        return Fail("Invalid Parameter.");
    auto map = NewZeroed<_VOL_MAP>();
    uint32_t rc = KivHelpBuildVolumeSetMap(map.get());
    if (rc != 0) return Result(rc);
    const uint32_t vols = map->count.get() < _VOL_MAP::kCapacity ? map->count.get() : _VOL_MAP::kCapacity;

    int result = 0;
    if (number > 0) {
        if (static_cast<uint32_t>(number) > vols) return Result(KIV_ERR_NO_SUCH_DEVICE);
        Output("Volume Set Information \n");
        Output("%s\n", kRule43);
        result = ShowVolumeSetInfo(number, &map->entry[number - 1].vol, 1);
        Output("%s\n", kRule43);
    } else {
        Output("  # Name             Raid Name       Level   Capacity Ch/Id/Lun  State         \n");
        Output("%s\n", kRule79);
        for (uint32_t i = 0; i < vols; ++i) {
            result = ShowVolumeSetInfo(static_cast<int>(i + 1), &map->entry[i].vol, 0);
            if (result != 0) break;
        }
        Output("%s\n", kRule79);
    }
    return Result(static_cast<uint32_t>(result));
}

int CKivlibCLI::Display_Vsf_CMD_Help(int, char**) {
    Output("\n");
    Output("Sub-Command & Parameters Of [ vsf ]\n");
    Output("Sub-Command Description\n");
    Output("%s\n", kRule79);
    Output("create      Parameter: <raid=xx> <level=<0|1|3|5|6>> [capacity=xxx] [ch=<0>]\n");
    Output("                       [id=<0~15>] [lun=<0~7>] [name=xxxx] [tag=<Y|N>]\n");
    Output("                       [cache=<Y|N>] [stripe=<4|8|16|32|64|128|256|512|1024>]\n");
    Output("                       [fginit=<Y|N>] [gt2tb=<64BIT|WIN>]\n");
    Output("                       [entype=<0(No Encryption)|1(256bit password)|\n");
    Output("                                2(256bit AES)|3(128bit password)|\n");
    Output("                                4(128bit AES)>]\n");
    Output("            Fn: Create A VolumeSet.\n");
    Output("            Ex: Create A VolumeSet Belongs To RaidSet#1, Capacity=10.5G,\n");
    Output("                RaidLevel=5, name=MyVol, Others Default.\n");
    Output("            Command: vsf create raid=1 capacity=10.5 level=5 name=MyVol[Enter]\n");
    Output("            Note: The Greater Two TB Volume Support Can Be 64BitLBA or \n");
    Output("                  4KByte For Windows, 64BitLBA Default.\n");
    Output("                  If No Capacity Assignment The CLI Will Automatically Use The\n");
    Output("                  Maximum Free Space\n");
    Output("\n");
    if (CachedSysInfo().compositeVolumes) {
        Output("create5060  Parameter: <raid=xx> <capacity=xxx> <level=<30|50|60>> [ch=<0>]\n");
        Output("                       [id=<0~15>] [lun=<0~7>] [name=xxxx] [tag=<Y|N>]\n");
        Output("                       [cache=<Y|N>] [stripe=<4|8|16|32|64|128|256|512|1024>]\n");
        Output("                       [fginit=<Y|N>] [gt2tb=<64BIT|WIN>]\n");
        Output("            Fn: Create A VolumeSet.\n");
        Output("            Ex: Use RaidSet#1~2 To Create A VolumeSet, Capacity=10G, \n");
        Output("                RaidLevel=50, name=MyVol, Others Default.\n");
        Output("            Command: vsf create5060 raid=1,2 capacity=10 level=50\n");
        Output("\t                 name=MyVol[Enter]\n");
        Output("            Note: The Greater Two TB Volume Support Can Be 64BitLBA or \n");
        Output("                  4KByte For Windows, Default Capacity Will < 2TB.\n");
        Output("                  If No Capacity Assignment The CLI Will Automatically Use The\n");
        Output("                  Maximum Free Space\n");
        Output("\n");
    }
    Output("delete      Parameter: <vol=xx>\n");
    Output("            Fn: Delete A VolumeSet.\n");
    Output("            Ex: Delete VolumeSet#1.\n");
    Output("            Command: vsf delete vol=1 [Enter]\n");
    Output("\n");
    Output("modify      Parameter: <vol=xx> [capacity=xxx] [level=<0|1|3|5|6>] [ch=<0>]\n");
    Output("                       [id=<0~15>] [lun=<0~7>] [name=xx] [tag=<Y|N>]\n");
    Output("                       [cache=<Y|N>] [stripe=<4|8|16|32|64|128|256|512|1024>]\n");
    Output("            Fn: Modify VolumeSet.\n");
    Output("            Ex: Suppose VolumeSet#1 Is Raid1, Modify It From Raid1 To Raid5.\n");
    Output("            Command: vsf modify vol=1 level=5 [Enter]\n");
    Output("\n");
    Output("check       Parameter: <vol=xx>\n");
    Output("            Fn: Check Consistency Of VolumeSet.\n");
    Output("            Ex: Check VolumeSet#1 Consistency.\n");
    Output("            Command: vsf check vol=1 [Enter]\n");
    Output("\n");
    Output("stopcheck   Parameter: None.\n");
    Output("            Fn: Stop Consistency Check.\n");
    Output("            Command: vsf stopcheck [Enter]\n");
    Output("\n");
    Output("genkey      Parameter: <path=xxx>\n");
    Output("            Fn: Generate An New Encrypted-Volume(s) Key File\n");
    Output("            Ex: Generate A Key File Into C:\\Key\n");
    Output("            Command: vsf genkey path=c:\\key\n");
    Output("\n");
    Output("genkey2     Parameter: None.\n");
    Output("            Fn: Generate New Encrypted-Volume Key File(s) By VolumeSet\n");
    Output("            Ex: Generate Key File(s)\n");
    Output("            Command: vsf genkey2\n");
    Output("            Note: The FileName Is The Same As VolumeSet Name\n");
    Output("\n");
    Output("lock        Parameter: <vol=xx>\n");
    Output("            Fn: Make An Encrypted-Volume Key Invalidated(To Lock Volume)\n");
    Output("            Ex: Make VolumeSet#1 Key Invalidation\n");
    Output("            Command: vsf lock vol=1\n");
    Output("\n");
    Output("dlkey       Parameter: <path=xxx>\n");
    Output("            Fn: Download An Encrypted-Volume Key File\n");
    Output("            Ex: Download A Key File To Make Encrypted-Volume Validated\n");
    Output("            Command: vsf dlkey path=c:\\key\n");
    Output("\n");
    Output("scheck      Parameter: <scheduler=<0(disabled)|1(1 day)|2(1 week)|3(2 weeks)|\n");
    Output("                                   4(3 weeks)|5(4 weeks)|6(8 weeks)|\n");
    Output("                                   7(12 weeks)|8(16 weeks)|9(20 weeks)|\n");
    Output("                                   10(24 weeks)>>\n");
    Output("                       [idle=<0(no)|1(1 min)|2(3 mins)|3(5 mins)|\n");
    Output("                              4(10 mins)|5(15 mins)|6(20 mins)|\n");
    Output("                              7(30 mins)|8(45 mins)|9(60 mins)>]\n");
    Output("                       [scrubbadblock=<0(enabled)|1(disabled)>]\n");
    Output("                       [recomputeparity=<0(enabled)|1(disabled)>]\n");
    Output("            Fn: Scheduled Volume Check\n");
    Output("            Ex: Schedule Volume Check Once Per Week And Run When\n");
    Output("                The System Is Idle For 10 mins\n");
    Output("            Command: scheck scheduler=2 idle=4\n");
    Output("info        Parameter: [vol=<xxx>].\n");
    Output("            Fn: Display VolumeSet Info.\n");
    Output("            Command: vsf info [Enter]\n");
    Output("            Ex: Display VolumeSet#1 Info.\n");
    Output("            Command: vsf info vol=1 [Enter]\n");
    Output("%s\n", kRule79);
    return 0;
}

}  // namespace zv
