// The vsf command set of the RAID controller command set: volume sets,
// composite volumes, consistency checks and their schedule.
#include <cmath>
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

const char kUsage[] = "Invalid Parameter. Use \"vsf -h\" For Details.";

// The capacity put in the create record when capacity= is absent, and the value ReadCapacity
// reports in that case.
constexpr double kDefaultCapacityGB = 1024000.0;

// A capacity the firmware can be asked for: finite, at least 0.1 GB and
// convertible into a 64-bit block count.
bool SaneCapacity(double gb) {
    // Not-a-number, infinities and anything under 0.1 GB fail before conversion; for example, 0.05
    // is refused.
    if (!std::isfinite(gb) || gb < 0.1) return false;
    uint64_t blocks = 0;
    // GigabytesToBlocks answers 0 when the value fits a 64-bit block count; the converted count
    // itself is discarded.
    return GigabytesToBlocks(gb, blocks) == 0;
}

// Reads capacity= without a line (its refusal comes later); absent gives
// the default. False when present but not a usable number.
bool ReadCapacity(ArgReader& args, double* gb) {
    *gb = kDefaultCapacityGB;
    // Peek prints nothing, so the caller can report level problems first and give "Invalid
    // Capacity" only after them.
    const ArgState s = args.Peek("capacity");
    if (s == ArgState::Absent) return true;
    if (s == ArgState::Bad || !SaneCapacity(args.Number("capacity"))) return false;
    *gb = args.Number("capacity");
    return true;
}

// The 16-character space-padded name of a name= value.
void PaddedName(const char* value, uint8_t (&name)[16]) {
    char text[17];
    // The "%-16.16s" format left-aligns and space-pads to exactly 16 characters, cutting anything
    // longer; "MyVol" becomes "MyVol" plus 11 spaces. Only 16 bytes are copied, so the name field
    // carries no terminator.
    std::snprintf(text, sizeof text, "%-16.16s", value);
    std::memcpy(name, text, 16);
}

// The optional words shared by create and create5060, from ch= to gt2tb=.
// Returns 0 or the handler's result after its error line.
// A stripe= value in the stripe table: true with its code, or when absent;
// false after "Unsupported Stripe Size".
bool ReadStripe(ArgReader& args, uint8_t* code) {
    const ArgState s = args.Read("stripe");
    // A bad value returns false with no line of its own here.
    if (s == ArgState::Bad) return false;
    // When stripe= is absent the caller's code is kept: 4 from DefaultCreateRecord, or the
    // volume's current code in modify.
    if (s == ArgState::Absent) return true;
    // StripeCodeOfKB answers negative for a size not in the table, such as 3.
    const int c = StripeCodeOfKB(static_cast<int>(args.Int("stripe")));
    if (c < 0) {
        Fail("Unsupported Stripe Size");
        return false;
    }
    *code = static_cast<uint8_t>(c);
    return true;
}

int ReadCreateOptions(CKivlibCLI& lib, ArgReader& args, _VOLUMESET_CAP* cap, uint8_t* gt2tb) {
    // A value of 255 stands for "not given"; all three, given or not, go through GetFreeChIdLun,
    // and what it leaves is what the record gets.
    int ch = 255, id = 255, lun = 255;
    if (!ReadChIdLun(args, &ch, &id, &lun)) return 1;
    uint8_t c = static_cast<uint8_t>(ch), d = static_cast<uint8_t>(id), l = static_cast<uint8_t>(lun);
    lib.GetFreeChIdLun(&c, &d, &l);
    cap->channel = c;
    cap->id = d;
    cap->lun = l;

    if (args.Read("name") == ArgState::Ok) PaddedName(args.Text("name").c_str(), cap->name);
    if (!ReadStripe(args, &cap->stripe)) return 1;
    // Each yes/no reader writes straight into the record, so an absent word keeps the default set
    // by DefaultCreateRecord.
    if (!ReadYesNo(args, "tag", &cap->taggedQueuing) || !ReadYesNo(args, "cache", &cap->cacheMode) ||
        !ReadYesNo(args, "fginit", &cap->foregroundInit))
        return 1;
    const ArgState s = args.Read("gt2tb");
    if (s == ArgState::Bad) return 1;
    // gt2tb stays at the caller's 0 unless the word reads cleanly.
    if (s == ArgState::Ok) *gt2tb = static_cast<uint8_t>(args.Int("gt2tb"));
    return 0;
}

void DefaultCreateRecord(_VOLUMESET_CAP* cap) {
    // The record is zeroed before the defaults are set, so every field not named below is 0.
    std::memset(cap, 0, sizeof(*cap));
    cap->tag = _VOLUMESET_CAP::kTag;
    cap->raidSet = 255;
    cap->capacity = kDefaultCapacityGB;
    // Both create handlers' level switches overwrite this on every path that goes on to create, so
    // it never reaches the firmware as is.
    cap->level = 5;
    cap->stripe = 4;
    cap->channel = cap->id = cap->lun = 255;
    cap->taggedQueuing = 1;
    cap->cacheMode = 1;
    cap->transferMode = 4;
    cap->foregroundInit = 1;
    cap->encryption = 0;
}

}  // namespace

int CKivlibCLI::Exe_Vol_Create_Cmd(int count, char** words) {
    // From 2 to 12 words: raid= and level= are required, plus up to ten options.
    if (count < 2 || count > 12) return Fail(kUsage);
    ArgReader args(count, words, kVsfCreateArgs);
    if (args.Read("raid") != ArgState::Ok) return 1;
    double capacity = kDefaultCapacityGB;
    const bool capacityOk = ReadCapacity(args, &capacity);
    if (args.Read("level") != ArgState::Ok) return 1;
    const int level = static_cast<int>(args.Int("level"));

    auto map = NewZeroed<_RAID_MAP>();
    const _RAID_MAP_ENTRY* found = nullptr;
    // FindRaidSet returns nonzero, which is handed back as the result, when the set cannot be
    // found; on success found points into map.
    if (int r = FindRaidSet(*this, static_cast<int>(args.Int("raid")), map.get(), &found)) return r;
    const _RAID_MAP_ENTRY& e = *found;

    _VOLUMESET_CAP cap;
    DefaultCreateRecord(&cap);
    cap.raidSet = static_cast<uint8_t>(e.index.get());
    const int members = e.set.memberCount;
    // Typed levels map to firmware codes 0→0, 1→1, 3→2, 5→3, 6→4; these are the codes modify and
    // check compare raidLevel against.
    switch (level) {
    case 0: cap.level = 0; break;
    case 1:
        if (members <= 1) return Fail("Raid1 Must Have At Least 2 Disks.");
        cap.level = 1;
        break;
    case 3:
        // RAID 3 and 5 need at least three members; a two-disk set asking for level=5 is refused
        // here.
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
    // Capacity is judged only after the level, so a bad level is reported even when the capacity
    // is also bad.
    if (!capacityOk) return Fail("Invalid Capacity");
    cap.capacity = capacity;
    // The product is 0 when the largest free segment is 0 or the set has no members; either way
    // there is nowhere to put the volume.
    if (static_cast<uint64_t>(LargestFreeSegment(e.set)) * e.set.memberCount * 512u == 0)
        return Fail("No Free Space To Create VolumeSet");

    uint8_t gt2tb = 0;
    if (int r = ReadCreateOptions(*this, args, &cap, &gt2tb)) return r;
    if (args.Read("entype") == ArgState::Bad) return 1;
    // When entype= is absent, Int falls back to the record's 0.
    cap.encryption = static_cast<uint8_t>(args.Int("entype", cap.encryption));
    return Result(KivCreateVolSet(&cap, gt2tb));
}

int CKivlibCLI::Exe_Vol_Create_R5060_Cmd(int count, char** words) {
    if (count < 2 || count > 12) return Fail(kUsage);
    ArgReader args(count, words, kVsfCreate5060Args);
    if (args.Read("raid") != ArgState::Ok) return 1;
    const std::vector<int>& sets = args.List("raid");
    // The list may read as present yet hold no numbers, and that is refused separately.
    if (sets.empty()) return Fail("RaidSet# Is Missing.");
    if (sets.size() > kR5060MaxRaidSets) return Fail("Maximum Eight RaidSets Supported For Raid30/50/60.");
    double capacity = kDefaultCapacityGB;
    const bool capacityOk = ReadCapacity(args, &capacity);
    if (args.Read("level") != ArgState::Ok) return 1;
    const int level = static_cast<int>(args.Int("level"));

    // Each number names firmware RAID-set index n - 1 directly.
    uint8_t indexes[kR5060MaxRaidSets] = {};
    sGUI_RAIDSET last;
    std::memset(&last, 0, sizeof last);
    for (size_t i = 0; i < sets.size(); ++i) {
        // Numbers outside 1..256 would not fit the uint8_t index after subtracting 1, so they are
        // answered as a missing device.
        if (sets[i] < 1 || sets[i] > 256) return Result(KIV_ERR_NO_SUCH_DEVICE);
        indexes[i] = static_cast<uint8_t>(sets[i] - 1);
        // Each read only proves that the set exists; last is overwritten every time, so only the
        // final set's figures remain for the free-space check below.
        uint32_t rc = KivGetRaidSetInfo(indexes[i], &last);
        if (rc != 0) return Result(rc);
    }

    _VOLUMESET_CAP cap;
    DefaultCreateRecord(&cap);
    switch (level) {
    // These are the same firmware codes as plain RAID 3, 5 and 6; the list of sets makes the
    // volume composite.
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
    // Only the last listed set is tested for free space.
    if (static_cast<uint64_t>(LargestFreeSegment(last)) * last.memberCount * 512u == 0)
        return Fail("No Free Space To Create VolumeSet");

    uint8_t gt2tb = 0;
    if (int r = ReadCreateOptions(*this, args, &cap, &gt2tb)) return r;
    // This create path reads no entype= word, so encryption stays at 0.
    return Result(KivCreateVolSetR5060(static_cast<uint8_t>(sets.size()), indexes, &cap, gt2tb));
}

int CKivlibCLI::Exe_Vol_Modify_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    ArgReader args(count, words, kVsfModifyArgs);
    if (args.Peek("vol") == ArgState::Absent) return Fail("VolumeSet# Is Missing.");
    // A single word can only be vol=, so there is nothing to change.
    if (count == 1) return Fail("Nothing Changed.");
    auto map = NewZeroed<_VOL_MAP>();
    const _VOL_MAP_ENTRY* e = nullptr;
    if (int r = ResolveVolumeSet(*this, args, "vol", map.get(), &e)) return r;
    const sGUI_VOLUMESET& vol = e->vol;
    // Any nonzero status is refused, so only a volume in status 0 is modified.
    if (vol.volumeStatus.get() != 0) return Fail("VolumeSet Must Be In Normal State For Modification");
    if (vol.raidLevel == 5) return Fail("VolumeSet Type Is PassThrough, Use \"disk modify\" Command Instead");

    _NEW_VOLUMESET_CAP cap;
    // The record starts as a copy of the volume's current settings, so every word left out keeps
    // its present value.
    std::memset(&cap, 0, sizeof cap);
    cap.tag = _NEW_VOLUMESET_CAP::kTag;
    cap.volume = static_cast<uint8_t>(e->index.get());
    std::memcpy(cap.name, vol.volumeName, sizeof cap.name);
    // Capacity stays 0.0 unless capacity= passes every check below.
    cap.capacity = 0.0;
    cap.level = vol.raidLevel;
    const int curStripe = StripeCodeOfBlocks(vol.stripeBlocks.get());
    // A current stripe that is not in the table is sent as kKeep rather than as a code.
    cap.stripe = curStripe < 0 ? _NEW_VOLUMESET_CAP::kKeep : static_cast<uint8_t>(curStripe);
    // The top bit of the stored channel is dropped before it goes back into the record.
    cap.channel = vol.scsiChannel & 0x7F;
    cap.id = vol.scsiId;
    cap.lun = vol.scsiLun;
    cap.taggedQueuing = vol.taggedQueuing;
    cap.cacheMode = vol.cacheMode;
    cap.transferMode = vol.transferMode;

    const uint32_t flags = vol.volumeFlags.get();
    const bool composite = (flags & (VF_COMPOSITE | VF_COMPOSITE_PART)) != 0;

    // Peek runs first so a composite volume is refused before a bad level value is even read.
    if (args.Peek("level") != ArgState::Absent) {
        if (composite) return Fail("Raid30/50/60 Is Not Allowed To Modify Level");
        if (args.Read("level") != ArgState::Ok) return 1;
        const int level = static_cast<int>(args.Int("level"));
        const int code = LevelCodeOfTyped(level);
        if (code < 0) return Fail("Unsupported Raid Level");
        const int M = vol.memberCount;
        // The switch is on the current firmware code; level holds the typed target.
        switch (vol.raidLevel) {
        case 0:
            if (level != 0) {
                ErrMsg("Not Allow From Raid0 To Raid%d", level);
                return 1;
            }
            break;
        case 1:
            // M counts the volume's members: RAID 1 to 3 or 5 needs at least three, and to 6 at
            // least four.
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
            // From RAID 6 to RAID 1 is allowed only with exactly four members.
            if (level == 1 && M != 4) return Fail("Not Allow From Raid6 To Raid1");
            break;
        default:
            break;
        }
        cap.level = static_cast<uint8_t>(code);
    }

    if (args.Read("name") == ArgState::Ok) PaddedName(args.Text("name").c_str(), cap.name);

    if (args.Peek("stripe") != ArgState::Absent) {
        if (composite) return Fail("Raid30/50/60 Is Not Allowed To Modify Stripe Size");
        // The test uses cap.level after any level change, so it refuses a stripe both on a RAID 3
        // volume and on one being converted to RAID 3.
        if (cap.level == 2) return Fail("The Stripe Size Can Not Be Modified In The Raid3");
        if (!ReadStripe(args, &cap.stripe)) return 1;
    }

    // The address must stay inside what a volume can be presented on.
    int ch = cap.channel, id = cap.id, lun = cap.lun;
    if (!ReadChIdLun(args, &ch, &id, &lun)) return 1;
    // The duplicate test runs only when the address changes, so restating the current channel, ID
    // and LUN passes.
    if ((ch != cap.channel || id != cap.id || lun != cap.lun) &&
        CheckDuplicateOfChIdLun(static_cast<uint8_t>(ch), static_cast<uint8_t>(id), static_cast<uint8_t>(lun)))
        return Fail("Duplicate Of Channel/ID/LUN");
    cap.channel = static_cast<uint8_t>(ch);
    cap.id = static_cast<uint8_t>(id);
    cap.lun = static_cast<uint8_t>(lun);

    if (!ReadYesNo(args, "tag", &cap.taggedQueuing) || !ReadYesNo(args, "cache", &cap.cacheMode)) return 1;

    if (args.Peek("capacity") != ArgState::Absent) {
        if (composite) return Fail("Raid30/50/60 Is Not Allowed To Modify Capacity");
        const double gb = args.Number("capacity");
        // Both a value that reads badly and one that fails SaneCapacity get the same line.
        if (args.State("capacity") != ArgState::Ok || !SaneCapacity(gb)) return Fail("Invalid Capacity");
        sGUI_RAIDSET set;
        uint32_t rc = KivGetRaidSetInfo(vol.raidSetIndex, &set);
        if (rc != 0) return Result(rc);
        const uint64_t current = JoinCapacity(vol.capacityLow.get(), vol.capacityHigh.get());
        // The volume's raw size comes from its current block count, firmware level code and the
        // set's member count; the new request must be strictly larger.
        const uint64_t raw = CalculateRawCapacity(current, vol.raidLevel, set.memberCount);
        uint64_t requested = 0;
        // The return is not checked because SaneCapacity has just shown the conversion succeeds.
        GigabytesToBlocks(gb, requested);
        if (raw >= requested) return Fail("New Capacity Must Be Greater Than Original Capacity");
        cap.capacity = gb;
    }
    return Result(KivModifyVolSet(&cap));
}

int CKivlibCLI::Exe_Vol_Del_Cmd(int count, char** words) {
    if (count != 1) return Fail(kUsage);
    ArgReader args(count, words, kVsfVolArgs);
    auto map = NewZeroed<_VOL_MAP>();
    const _VOL_MAP_ENTRY* e = nullptr;
    if (int r = ResolveVolumeSet(*this, args, "vol", map.get(), &e)) return r;
    // Firmware code 5 marks a pass-through disk, which disk delete handles instead.
    if (e->vol.raidLevel == 5) return Fail("VolumeSet Type Is PassThrough, Use \"disk delete\" Command Instead");
    // A member of a RAID 30/50/60 volume can be deleted only after the composite volume itself is
    // gone.
    if (IsCompositePart(e->vol)) return Fail("Please Delete Raid30/50/60 Volume First");
    return Result(KivDelVolSet(static_cast<uint8_t>(e->index.get())));
}

int CKivlibCLI::Exe_Vol_Start_Check_Cmd(int count, char** words) {
    if (count != 1) return Fail(kUsage);
    ArgReader args(count, words, kVsfVolArgs);
    auto map = NewZeroed<_VOL_MAP>();
    const _VOL_MAP_ENTRY* e = nullptr;
    if (int r = ResolveVolumeSet(*this, args, "vol", map.get(), &e)) return r;
    const uint8_t level = e->vol.raidLevel;
    // Codes 2, 3 and 4 are RAID 3, 5 and 6; levels 0 and 1 are refused.
    if (level != 2 && level != 3 && level != 4) return Fail("Only Raid3&5&6 Can Be Checked");
    if (e->vol.volumeStatus.get() != 0) return Fail("Volume Must Be In Normal State For Consistency Check");
    return Result(KivStartCheckVolume(static_cast<uint8_t>(e->index.get())));
}

int CKivlibCLI::Exe_Vol_Stop_Check_Cmd(int count, char**) {
    // Any word at all is refused; the command takes none.
    if (count > 0) return Fail(kUsage);
    return Result(KivStopCheckVolume());
}

int CKivlibCLI::Exe_Vol_ScheduleVolumeCheck_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    ArgReader args(count, words, kVsfScheduleArgs);
    if (!args.ReadAll()) return 1;
    // Per the help text: idle defaults to 0 (no), and scrubbadblock and recomputeparity default to
    // 1 (disabled).
    return Result(KivSetScheduleVolumeCheck(
        static_cast<uint8_t>(args.Int("scheduler")), static_cast<uint8_t>(args.Int("idle", 0)),
        static_cast<uint8_t>(args.Int("scrubbadblock", 1)), static_cast<uint8_t>(args.Int("recomputeparity", 1))));
}

int CKivlibCLI::Exe_Vol_Info_Cmd(int count, char** words) {
    if (count > 1) return Fail(kUsage);
    ArgReader args(count, words, kVsfInfoArgs);
    // vol= is read only when a word was given; with no words the list view follows.
    if (count == 1 && args.Read("vol") != ArgState::Ok) return 1;
    const int64_t number = args.Int("vol");
    auto map = NewZeroed<_VOL_MAP>();
    uint32_t rc = KivHelpBuildVolumeSetMap(map.get());
    if (rc != 0) return Result(rc);
    // The count is capped at the map's capacity, so a larger count reported by the firmware never
    // indexes past the entry array.
    const uint32_t vols = map->count.get() < _VOL_MAP::kCapacity ? map->count.get() : _VOL_MAP::kCapacity;

    VolumeSetDisplay d;
    // A volume number above 0 switches to the detailed view of that one volume.
    d.detailed = number > 0;
    d.jbod = CachedSysInfo().hostMode == 1;
    uint32_t first = 0, last = vols;
    if (d.detailed) {
        // For example, vol=3 with two volumes is answered as a missing device, while vol=2 shows
        // entry index 1 alone.
        if (number > vols) return Result(KIV_ERR_NO_SUCH_DEVICE);
        first = static_cast<uint32_t>(number) - 1;
        last = first + 1;
    }
    // Each row names its RAID set; a failed read ends the display there.
    for (uint32_t i = first; i < last && rc == 0; ++i) {
        VolumeSetShown s;
        s.number = static_cast<int>(i + 1);
        s.vol = map->entry[i].vol;
        // A failed RAID-set read stops the loop; the rows gathered so far are still shown, and the
        // error becomes the result.
        rc = KivGetRaidSetInfo(s.vol.raidSetIndex, &s.set);
        if (rc == 0) d.volumes.push_back(s);
    }
    Emit(DescribeVolumeSetInfo(d));
    return Result(rc);
}

namespace {
// The vsf help page; create5060 only on controllers with composite volumes.
const char* const kVsfHelpHead[] = {
    "",
    "Sub-Command & Parameters Of [ vsf ]",
    "Sub-Command Description",
    "===============================================================================",
    "create      Parameter: <raid=xx> <level=<0|1|3|5|6>> [capacity=xxx] [ch=<0>]",
    "                       [id=<0~15>] [lun=<0~7>] [name=xxxx] [tag=<Y|N>]",
    "                       [cache=<Y|N>] [stripe=<4|8|16|32|64|128|256|512|1024>]",
    "                       [fginit=<Y|N>] [gt2tb=<64BIT|WIN>]",
    "                       [entype=<0(No Encryption)|1(256bit password)|",
    "                                2(256bit AES)|3(128bit password)|",
    "                                4(128bit AES)>]",
    "            Fn: Create A VolumeSet.",
    "            Ex: Create A VolumeSet Belongs To RaidSet#1, Capacity=10.5G,",
    "                RaidLevel=5, name=MyVol, Others Default.",
    "            Command: vsf create raid=1 capacity=10.5 level=5 name=MyVol[Enter]",
    "            Note: The Greater Two TB Volume Support Can Be 64BitLBA or ",
    "                  4KByte For Windows, 64BitLBA Default.",
    "                  If No Capacity Assignment The CLI Will Automatically Use The",
    "                  Maximum Free Space",
    "",
};
const char* const kVsfHelpComposite[] = {
    "create5060  Parameter: <raid=xx> <capacity=xxx> <level=<30|50|60>> [ch=<0>]",
    "                       [id=<0~15>] [lun=<0~7>] [name=xxxx] [tag=<Y|N>]",
    "                       [cache=<Y|N>] [stripe=<4|8|16|32|64|128|256|512|1024>]",
    "                       [fginit=<Y|N>] [gt2tb=<64BIT|WIN>]",
    "            Fn: Create A VolumeSet.",
    "            Ex: Use RaidSet#1~2 To Create A VolumeSet, Capacity=10G, ",
    "                RaidLevel=50, name=MyVol, Others Default.",
    "            Command: vsf create5060 raid=1,2 capacity=10 level=50",
    "\t                 name=MyVol[Enter]",
    "            Note: The Greater Two TB Volume Support Can Be 64BitLBA or ",
    "                  4KByte For Windows, Default Capacity Will < 2TB.",
    "                  If No Capacity Assignment The CLI Will Automatically Use The",
    "                  Maximum Free Space",
    "",
};
const char* const kVsfHelpTail[] = {
    "delete      Parameter: <vol=xx>",
    "            Fn: Delete A VolumeSet.",
    "            Ex: Delete VolumeSet#1.",
    "            Command: vsf delete vol=1 [Enter]",
    "",
    "modify      Parameter: <vol=xx> [capacity=xxx] [level=<0|1|3|5|6>] [ch=<0>]",
    "                       [id=<0~15>] [lun=<0~7>] [name=xx] [tag=<Y|N>]",
    "                       [cache=<Y|N>] [stripe=<4|8|16|32|64|128|256|512|1024>]",
    "            Fn: Modify VolumeSet.",
    "            Ex: Suppose VolumeSet#1 Is Raid1, Modify It From Raid1 To Raid5.",
    "            Command: vsf modify vol=1 level=5 [Enter]",
    "",
    "check       Parameter: <vol=xx>",
    "            Fn: Check Consistency Of VolumeSet.",
    "            Ex: Check VolumeSet#1 Consistency.",
    "            Command: vsf check vol=1 [Enter]",
    "",
    "stopcheck   Parameter: None.",
    "            Fn: Stop Consistency Check.",
    "            Command: vsf stopcheck [Enter]",
    "",
    "genkey      Parameter: <path=xxx>",
    "            Fn: Generate An New Encrypted-Volume(s) Key File",
    "            Ex: Generate A Key File Into C:\\Key",
    "            Command: vsf genkey path=c:\\key",
    "",
    "genkey2     Parameter: None.",
    "            Fn: Generate New Encrypted-Volume Key File(s) By VolumeSet",
    "            Ex: Generate Key File(s)",
    "            Command: vsf genkey2",
    "            Note: The FileName Is The Same As VolumeSet Name",
    "",
    "lock        Parameter: <vol=xx>",
    "            Fn: Make An Encrypted-Volume Key Invalidated(To Lock Volume)",
    "            Ex: Make VolumeSet#1 Key Invalidation",
    "            Command: vsf lock vol=1",
    "",
    "dlkey       Parameter: <path=xxx>",
    "            Fn: Download An Encrypted-Volume Key File",
    "            Ex: Download A Key File To Make Encrypted-Volume Validated",
    "            Command: vsf dlkey path=c:\\key",
    "",
    "scheck      Parameter: <scheduler=<0(disabled)|1(1 day)|2(1 week)|3(2 weeks)|",
    "                                   4(3 weeks)|5(4 weeks)|6(8 weeks)|",
    "                                   7(12 weeks)|8(16 weeks)|9(20 weeks)|",
    "                                   10(24 weeks)>>",
    "                       [idle=<0(no)|1(1 min)|2(3 mins)|3(5 mins)|",
    "                              4(10 mins)|5(15 mins)|6(20 mins)|",
    "                              7(30 mins)|8(45 mins)|9(60 mins)>]",
    "                       [scrubbadblock=<0(enabled)|1(disabled)>]",
    "                       [recomputeparity=<0(enabled)|1(disabled)>]",
    "            Fn: Scheduled Volume Check",
    "            Ex: Schedule Volume Check Once Per Week And Run When",
    "                The System Is Idle For 10 mins",
    "            Command: scheck scheduler=2 idle=4",
    "info        Parameter: [vol=<xxx>].",
    "            Fn: Display VolumeSet Info.",
    "            Command: vsf info [Enter]",
    "            Ex: Display VolumeSet#1 Info.",
    "            Command: vsf info vol=1 [Enter]",
    "===============================================================================",
};

}  // namespace

int CKivlibCLI::Display_Vsf_CMD_Help(int, char**) {
    // The composite page sits between the head and the tail only when the controller reports
    // composite volumes.
    if (!CachedSysInfo().compositeVolumes) return ShowHelp({MakeHelpPage(kVsfHelpHead), MakeHelpPage(kVsfHelpTail)});
    return ShowHelp({MakeHelpPage(kVsfHelpHead), MakeHelpPage(kVsfHelpComposite), MakeHelpPage(kVsfHelpTail)});
}
}  // namespace zv
