// The disk command set of the RAID controller command set: the drive list and
// detail page, identification lights, failing a drive and pass-through disks.
#include <cstdio>
#include <cstring>
#include <string>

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

const char kUsage[] = "Invalid Parameter. Use \"disk -h\" For Details.";

// Enclosure addresses in Exe_Disk_Info_Cmd use this base: drv=20005 means enclosure 2, slot 5,
// both counted from 1, and is stored as enclosure 1, slot 4.
constexpr int kEnclosureAddress = 10000;   // drv=e*10000+s on SAS controllers

// ch=, id=, lun= of a new pass-through disk, then the first free address.
bool ReadNewAddress(CKivlibCLI& lib, ArgReader& args, _PASS_DISK_CAP* cap) {
    // Whatever ReadChIdLun leaves in ch, id and lun (255 to start with) goes to GetFreeChIdLun,
    // and the three bytes it leaves behind become the new disk's address.
    int ch = 255, id = 255, lun = 255;
    if (!ReadChIdLun(args, &ch, &id, &lun)) return false;
    uint8_t c = static_cast<uint8_t>(ch), d = static_cast<uint8_t>(id), l = static_cast<uint8_t>(lun);
    lib.GetFreeChIdLun(&c, &d, &l);
    cap->channel = c;
    cap->id = d;
    cap->lun = l;
    return true;
}

// tag= and cache= ("Y"/"N" without regard to case).
bool ReadTagCache(ArgReader& args, _PASS_DISK_CAP* cap) {
    // The && stops at the first failure, so cache= is not read once tag= fails. A false from
    // either ends the command with 1, with nothing sent to the controller.
    return ReadYesNo(args, "tag", &cap->taggedQueuing) && ReadYesNo(args, "cache", &cap->cacheMode);
}

// Slot names of one enclosure: 32 names of 24 bytes from its descriptor.
struct SlotNames {
    // An enclosure byte is always 0..255, so -1 never matches one. The first SAS row therefore
    // always loads the slot names.
    int enclosure = -1;
    uint8_t names[kSensorsPerKind][kSensorNameLen] = {};

    // A slot beyond the 32 named ones gives an empty name instead of reading past the array. A
    // name fills its 24-byte field through FwText.
    std::string Of(uint8_t slot) const {
        if (slot >= kSensorsPerKind) return std::string();
        FwText<kSensorNameLen> t(names[slot]);
        return t.c_str();
    }
};

}  // namespace

// Turns a free drive into a pass-through disk. The drive is found through the drive map. It must
// be free and belong to no RAID set. Then the settings block is filled and sent to the controller.
int CKivlibCLI::Exe_Disk_Create_Cmd(int count, char** words) {
    if (count < 1 || count > 7) return Fail(kUsage);
    ArgReader args(count, words, kDiskCreateArgs);
    auto map = NewZeroed<_DRV_MAP>();
    const _DRV_MAP_ENTRY* e = nullptr;
    int number = 0;
    // A non-zero result of ResolveDrive is the command's result. On success e points into map,
    // which lives until the end of this method.
    if (int r = ResolveDrive(*this, args, "drv", map.get(), &e, &number)) return r;
    // Both tests must pass: the drive's state must carry DS_FREE, and its RAID-set index must be
    // 255. A free drive that still names a set is refused too.
    if (!(e->drv.driveState.get() & DS_FREE) || e->drv.raidSetIndex != 255) {
        ErrMsg("Drive %d Is Not Available.", number);
        return 1;
    }
    _PASS_DISK_CAP cap;
    std::memset(&cap, 0, sizeof cap);
    cap.tag = _PASS_DISK_CAP::kTag;
    cap.slot = e->slot;
    // Tagged queuing and cache are preset to 1, and the transfer mode to the controller's highest
    // SATA mode, before the user's keys are read.
    cap.taggedQueuing = 1;
    cap.cacheMode = 1;
    cap.transferMode = CachedSysInfo().maxSataMode;
    if (!ReadNewAddress(*this, args, &cap) || !ReadTagCache(args, &cap)) return 1;
    return Result(KivCreatePassthroughDisk(e->enclosure, e->slot, &cap));
}

// Takes exactly one word, drv=, and refuses any drive that is not a pass-through disk.
int CKivlibCLI::Exe_Disk_Del_Cmd(int count, char** words) {
    if (count != 1) return Fail(kUsage);
    ArgReader args(count, words, kDiskDrvArgs);
    auto map = NewZeroed<_DRV_MAP>();
    const _DRV_MAP_ENTRY* e = nullptr;
    int number = 0;
    if (int r = ResolveDrive(*this, args, "drv", map.get(), &e, &number)) return r;
    if (!(e->drv.driveState.get() & DS_PASSTHROUGH)) {
        ErrMsg("Drive %d Is Not A Passthrough Disk.", number);
        return 1;
    }
    return Result(KivDelPassthroughDisk(e->enclosure, e->slot));
}

// Changes a pass-through disk's address, tag, cache and speed. Its current values come from the
// first volume set of the RAID set the disk belongs to. These values are the defaults for every
// key the user leaves out.
int CKivlibCLI::Exe_Disk_Modify_Cmd(int count, char** words) {
    if (count < 1 || count > 7) return Fail(kUsage);
    ArgReader args(count, words, kDiskModifyArgs);
    auto map = NewZeroed<_DRV_MAP>();
    const _DRV_MAP_ENTRY* e = nullptr;
    int number = 0;
    if (int r = ResolveDrive(*this, args, "drv", map.get(), &e, &number)) return r;
    if (!(e->drv.driveState.get() & DS_PASSTHROUGH)) {
        ErrMsg("Drive %d Is Not A Passthrough Disk.", number);
        return 1;
    }
    sGUI_RAIDSET set;
    uint32_t rc = KivGetRaidSetInfo(e->drv.raidSetIndex, &set);
    if (rc != 0) return Result(rc);
    sGUI_VOLUMESET vol;
    rc = KivGetVolSetInfo(set.VolumeIndexAt(0), &vol);
    if (rc != 0) return Result(rc);

    _PASS_DISK_CAP cap;
    std::memset(&cap, 0, sizeof cap);
    cap.tag = _PASS_DISK_CAP::kTag;
    cap.slot = e->slot;
    // The mask drops the top bit of the stored channel byte before it is used as the address.
    cap.channel = vol.scsiChannel & 0x7F;
    cap.id = vol.scsiId;
    cap.lun = vol.scsiLun;
    cap.taggedQueuing = vol.taggedQueuing;
    cap.cacheMode = vol.cacheMode;
    cap.transferMode = vol.transferMode;

    // The address must stay inside what a disk can be presented on.
    int ch = cap.channel, id = cap.id, lun = cap.lun;
    if (!ReadChIdLun(args, &ch, &id, &lun)) return 1;
    // The duplicate check runs only when the address changed. An unchanged address is the disk's
    // own and would otherwise count as taken.
    if ((ch != cap.channel || id != cap.id || lun != cap.lun) &&
        CheckDuplicateOfChIdLun(static_cast<uint8_t>(ch), static_cast<uint8_t>(id), static_cast<uint8_t>(lun)))
        return Fail("Duplicate Of Channel/ID/LUN");
    cap.channel = static_cast<uint8_t>(ch);
    cap.id = static_cast<uint8_t>(id);
    cap.lun = static_cast<uint8_t>(lun);
    // A speed= that is present but bad ends the command with 1. When speed= is absent, the next
    // line keeps the volume's transfer mode.
    if (!ReadTagCache(args, &cap) || args.Read("speed") == ArgState::Bad) return 1;
    cap.transferMode = static_cast<uint8_t>(args.Int("speed", cap.transferMode));
    return Result(KivModifyPassthroughDisk(e->enclosure, e->slot, &cap));
}

// Any drive the map resolves is sent to KivFailDisk. Its state is not checked here.
int CKivlibCLI::Exe_Disk_Fail_Cmd(int count, char** words) {
    if (count != 1) return Fail(kUsage);
    ArgReader args(count, words, kDiskDrvArgs);
    auto map = NewZeroed<_DRV_MAP>();
    const _DRV_MAP_ENTRY* e = nullptr;
    int number = 0;
    if (int r = ResolveDrive(*this, args, "drv", map.get(), &e, &number)) return r;
    return Result(KivFailDisk(e->enclosure, e->slot));
}

// On SAS controllers enc= lights a whole enclosure. drv=N lights map entry N. drv=0 ends
// identification, and it is tested before enc=, so it wins over it. On other controllers a slot
// bit map is sent.
int CKivlibCLI::Exe_Disk_Identify_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    const bool sas = IsSas(CachedSysInfo());
    ArgReader args(count, words, kDiskIdentifyArgs);
    int enclosure = -1;
    int drv = -1;
    // enc= must lie between 1 and the cached enclosure count. It is stored from 0, so enc=2
    // becomes enclosure 1.
    if (sas && args.Peek("enc") != ArgState::Absent) {
        const int64_t n = args.Int("enc");
        if (args.State("enc") != ArgState::Ok || n < 1 || n > CachedSysInfo().enclosureCount)
            return Result(KIV_ERR_NO_SUCH_DEVICE);
        enclosure = static_cast<int>(n) - 1;
        // drv is set to 1 only so that the range check below passes. The enclosure branch then
        // uses enclosure alone.
        drv = 1;
    }
    // When both keys are given on SAS, drv=0 still stops identification. Any other drv= loses to
    // the enclosure branch.
    if (args.Peek("drv") == ArgState::Ok) drv = static_cast<int>(args.Int("drv"));
    else if (enclosure < 0) return Fail("Drive# Or Enclosure# Is Missing.");

    auto map = NewZeroed<_DRV_MAP>();
    uint32_t rc = KivHelpBuildDeviceMap(map.get());
    if (rc != 0) return Result(rc);
    // The count is capped at the map's capacity, so drv can never index past entry[].
    const uint32_t n = map->count.get() < _DRV_MAP::kCapacity ? map->count.get() : _DRV_MAP::kCapacity;
    if (drv < 0 || static_cast<uint32_t>(drv) > n) return Result(KIV_ERR_NO_SUCH_DEVICE);

    // drv=0 stops every light. SAS sends mode 2; other controllers send an empty bit map.
    if (drv == 0) return Result(sas ? DuvARAIdentifyDisk(2, 0, 0) : KivIdentifyDisk(0));
    if (sas) {
        if (enclosure >= 0) return Result(DuvARAIdentifyDisk(1, static_cast<uint8_t>(enclosure), 0));
        const _DRV_MAP_ENTRY& e = map->entry[drv - 1];
        if (!DriveHoldsDisk(e.drv)) return Result(KIV_ERR_NO_SUCH_DEVICE);
        return Result(DuvARAIdentifyDisk(0, e.enclosure, e.slot));
    }
    const uint8_t slot = map->entry[drv - 1].slot;
    // The bit map holds slots 0..31; a higher slot would blink another drive.
    if (slot >= kSlotBitmapSlots) return Result(KIV_ERR_PARAM);
    // Each slot is one bit: slot 5 becomes 0x20.
    return Result(KivIdentifyDisk(1u << slot));
}

// With no key it lists every drive in the map. With drv=N it shows map entry N in detail. On SAS a
// drv of 10000 or more is read directly as enclosure and slot.
int CKivlibCLI::Exe_Disk_Info_Cmd(int count, char** words) {
    if (count > 1) return Fail(kUsage);
    ArgReader args(count, words, kDiskInfoArgs);
    if (count == 1 && args.Read("drv") != ArgState::Ok) return 1;
    const int64_t number = args.Int("drv");
    const sSYSTEM_INFO& sys = CachedSysInfo();

    DriveDisplay d;
    d.sas = IsSas(sys);
    // A missing drv= reads as a number that is not above 0, so the list view is chosen.
    d.detailed = number > 0;
    d.jbod = sys.hostMode == 1;
    auto map = NewZeroed<_DRV_MAP>();
    uint32_t rc = 0;
    uint32_t first = 0, last = 0;   // entries shown: [first, last)
    if (d.sas && number >= kEnclosureAddress) {
        // Enclosure e, slot s, both from 1, without the drive map.
        const int64_t enc = number / kEnclosureAddress, slot = number % kEnclosureAddress;
        // Slot 0 is refused, so drv=10000 fails. Enclosure and slot are at most 256, so that minus
        // 1 they fit a byte. The enclosure is at least 1 because the number is at least 10000.
        if (slot == 0 || enc > 256 || slot > 256) return Result(KIV_ERR_NO_SUCH_DEVICE);
        _DRV_MAP_ENTRY& e = map->entry[0];
        e.enclosure = static_cast<uint8_t>(enc - 1);
        e.slot = static_cast<uint8_t>(slot - 1);
        rc = KivGetPhysicalDriveInfo(e.enclosure, e.slot, &e.drv);
        if (rc != 0) return Result(rc);
        // The one record read stands in for the map, so the loop below shows exactly one row.
        map->count = 1;
        last = 1;
    } else {
        rc = KivHelpBuildDeviceMap(map.get());
        if (rc != 0) return Result(rc);
        const uint32_t n = map->count.get() < _DRV_MAP::kCapacity ? map->count.get() : _DRV_MAP::kCapacity;
        last = n;
        if (d.detailed) {
            // Map entries are numbered from 1, so drv=n is the last one allowed.
            if (number > n) return Result(KIV_ERR_NO_SUCH_DEVICE);
            first = static_cast<uint32_t>(number) - 1;
            last = first + 1;
        }
    }

    // What the rows show besides the drive records: the slot names of each
    // enclosure (SAS), and the RAID set and volume sets a member's usage
    // text names. The result of the last read is the command's.
    SlotNames slotNames;
    // In the list view the command returns the result of the last read, even a failed one. The
    // detail view returns 0 once it is shown.
    uint32_t lastRc = rc;
    for (uint32_t i = first; i < last; ++i) {
        const _DRV_MAP_ENTRY& e = map->entry[i];
        DriveShown s;
        // A detail row in enclosure form shows the typed number, such as 20005. Every other row
        // shows its position in the map, counted from 1.
        s.number = d.detailed && d.sas && number >= kEnclosureAddress ? static_cast<int>(number)
                                                                        : static_cast<int>(i + 1);
        s.enclosure = e.enclosure;
        s.slot = e.slot;
        s.drv = e.drv;
        // Slot names are read again only when a row's enclosure differs from the row before. Rows
        // of one enclosure in sequence share one read.
        if (d.sas && e.enclosure != slotNames.enclosure) {
            slotNames.enclosure = e.enclosure;
            uint8_t buffer[kKivReplyCap];
            lastRc = KivGetEnclosureDescriptor(e.enclosure, ENS_SLOT, buffer, sizeof buffer);
            // An enclosure that does not answer has no slot names; the
            // names of the one before are not its own.
            if (lastRc == 0) std::memcpy(slotNames.names, buffer, sizeof slotNames.names);
            else std::memset(slotNames.names, 0, sizeof slotNames.names);
        }
        if (d.sas) s.slotName = slotNames.Of(e.slot);
        if (DriveInRaidSet(e.drv)) {
            lastRc = KivGetRaidSetInfo(e.drv.raidSetIndex, &s.set);
            s.haveSet = lastRc == 0;
            // A pass-through drive, or a drive whose set could not be read, lists no volume sets.
            const unsigned vc = s.haveSet && !DriveIsPassThrough(e.drv) ? RaidSetVolumeCount(s.set) : 0;
            for (unsigned v = 0; v < vc; ++v) {
                sGUI_VOLUMESET vol;
                lastRc = KivGetVolSetInfo(s.set.VolumeIndexAt(v), &vol);
                if (lastRc == 0) s.volumes.push_back(vol);
            }
        }
        // The detail view of a map entry that holds no disk is refused, even though its records
        // were already read.
        if (d.detailed && !DriveHoldsDisk(e.drv)) return Result(KIV_ERR_NO_SUCH_DEVICE);
        d.drives.push_back(std::move(s));
    }
    Emit(DescribeDriveInfo(d));
    return Result(d.detailed ? 0 : lastRc);
}

namespace {

// The rule line of 79 '=' signs that opens and closes the help page.
const char kRule79[] = "===============================================================================";
const char* const kDiskHelpHead[] = {"", "Sub-Command & Parameters Of [ disk ]", "Sub-Command Description", kRule79};
const char* const kDiskHelpTail[] = {kRule79};
// The drive tests exist on controllers of interface types other than 3 and 4.
const char* const kDiskHelpPage[] = {
    "create      Parameter: <drv=xx> [ch=<0>] [id=<0~15>] [lun=<0~7>] [tag=<Y|N>]",
    "                       [cache=<Y|N>]",
    "            Fn: Create A PassThrough Disk.",
    "            Ex: Create A PassThrough Disk With Disk#1.",
    "            Command: disk create drv=1 [Enter]",
    "",
    "delete      Parameter: <drv=xx>",
    "            Fn: Delete A PassThrough Disk.",
    "            Ex: Delete PassThrough Disk#1.",
    "            Command: disk delete drv=1 [Enter]",
    "",
    "modify      Parameter: <drv=xx> [ch=<0>] [id=<0~15>] [lun=<0~7>] [tag=<Y|N>]",
    "                       [cache=<Y|N>]",
    "            Fn: Modify A PassThrough Disk.",
    "            Ex: Suppose The Disk#1 Lun=0, Change Lun To 3.",
    "            Command: disk modify drv=1 lun=3 [Enter]",
    "",
    "fail        Parameter: <drv=xx>",
    "            Fn: Fail A Disk.",
    "            Ex: Fail Disk#1.",
    "            Command: disk fail drv=1 [Enter]",
    "",
    "identify    Parameter: <drv=xx | enc=xx>.",
    "            Fn: Identify Selected Drive Or Enclosure.",
    "            Ex: Identify Disk#5.",
    "            Command: disk identify drv=5 [Enter]",
    "            Ex: Identify Enc#1.",
    "            Command: disk identify enc=1 [Enter]",
    "            Note: End Of Identification(Including Enclosure)",
    "            Command: disk identify drv=0 [Enter]",
    "",
    "smart       Parameter: <drv=xx>",
    "            Fn: Display Disk S.M.A.R.T Data.",
    "            Ex: Display Disk#1 S.M.A.R.T Data.",
    "            Command: disk smart drv=1 [Enter]",
    "",
    "sttest      Parameter: <drv=xx> [mode=<short|extended|abort>].",
    "            Fn: Perform A S.M.A.R.T Off-Line Short or Extended Self-Test.",
    "            Ex: Perform A Short Self-Test On Disk#1.",
    "            Command: disk sttest drv=1 mode=short [Enter]",
    "",
    "info        Parameter: [drv=xx].",
    "            Fn: Display Disks Info.",
    "            Command: disk info [Enter]",
    "            Ex: Display Disk#1 Info.",
    "            Command: disk info drv=1 [Enter]",
    "",
};
// These test entries are shown only when the interface type is neither 3 nor 4.
const char* const kDiskHelpTests[] = {
    "",
    "dctest      Parameter: <drv=xx>.",
    "            Fn: Perform A S.M.A.R.T Off-Line Data Collection.",
    "            Ex: Perform A Test On Disk#1~4.",
    "            Command: disk dctest drv=1~4 [Enter]",
    "",
    "rwtest      Parameter: <drv=xx> [p=<1~100>].",
    "            Fn: Perform A Vendor Specific Read/Write Test.",
    "            Ex: Perform A 20% Read/Write Test On Disk#1~4.",
    "            Command: disk rwtest drv=1~4 p=20 [Enter]",
    "            Note: Default Percentage=10%.",
    "",
    "abortrwtest Parameter: <drv=xx>.",
    "            Fn: Abort Read/Write Test.",
    "            Ex: Abort Read/Write Test On Disk#1~4.",
    "            Command: disk abortrwtest drv=1~4 [Enter]",
    "",
    "checkrwtest Parameter: <drv=xx>.",
    "            Fn: Check The Result Of Read/Write Test.",
    "            Ex: Check The Result Of Read/Write Test On Disk#1~4.",
    "            Command: disk checkrwtest drv=1~4 [Enter]",
    "",
};

}  // namespace

// Builds the disk help from its parts: head, common entries, the drive tests where they apply, and
// the closing rule.
int CKivlibCLI::Display_Disk_CMD_Help(int, char**) {
    const uint8_t type = CachedSysInfo().interfaceType;
    if (type == 3 || type == 4)
        return ShowHelp({MakeHelpPage(kDiskHelpHead), MakeHelpPage(kDiskHelpPage), MakeHelpPage(kDiskHelpTail)});
    return ShowHelp({MakeHelpPage(kDiskHelpHead), MakeHelpPage(kDiskHelpPage), MakeHelpPage(kDiskHelpTests),
                     MakeHelpPage(kDiskHelpTail)});
}
}  // namespace zv
