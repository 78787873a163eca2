// The disk command set of the RAID controller command set: the drive list and
// detail page, identification lights, failing a drive and pass-through disks.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/cli_commands.h"
#include "commands/raid_display.h"
#include "console/args.h"
#include "console/output.h"

namespace zv {

namespace {

const char kRule63[] = "===============================================================";
const char kRule79[] = "===============================================================================";
const char kUsage[] = "Invalid Parameter. Use \"disk -h\" For Details.";

constexpr int kEnclosureAddress = 10000;   // drv=e*10000+s on SAS controllers

bool HoldsDrive(const sGUI_PHY_DRV& d) { return (d.driveState.get() & 0xFF) != 0; }

// Reads drv= and resolves it in a fresh drive map. Returns 0 with the entry
// and the typed number, or the handler's result after its line.
int ResolveDrive(CKivlibCLI& lib, int count, char** words, _DRV_MAP* map, const _DRV_MAP_ENTRY** entry,
                 int* number) {
    if (!GetArgIntValue(count, words, "drv", number)) return Fail("Drive# Is Missing.");
    uint32_t rc = lib.KivHelpBuildDeviceMap(map);
    if (rc != 0) return Result(rc);
    const uint32_t n = map->count.get() < _DRV_MAP::kCapacity ? map->count.get() : _DRV_MAP::kCapacity;
    if (*number < 1 || static_cast<uint32_t>(*number) > n) return Result(KIV_ERR_NO_SUCH_DEVICE);
    *entry = &map->entry[*number - 1];
    return 0;
}

// ch=, id=, lun= of a new pass-through disk, then the first free address.
int ReadNewAddress(CKivlibCLI& lib, int count, char** words, _PASS_DISK_CAP* cap) {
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
    return 0;
}

// tag= and cache= ("Y"/"N" without regard to case).
int ReadTagCache(int count, char** words, _PASS_DISK_CAP* cap) {
    char value[64];
    if (Present(count, words, "tag")) {
        const int v = GetArgStringValue(count, words, "tag", value, sizeof value) ? YesNoValue(value) : -1;
        if (v < 0) return Fail("\"tag\" Value Should Be \"Y\" Or \"N\"");
        cap->taggedQueuing = static_cast<uint8_t>(v);
    }
    if (Present(count, words, "cache")) {
        const int v = GetArgStringValue(count, words, "cache", value, sizeof value) ? YesNoValue(value) : -1;
        if (v < 0) return Fail("\"cache\" Value Should Be \"Y\" Or \"N\"");
        cap->cacheMode = static_cast<uint8_t>(v);
    }
    return 0;
}

// Slot names of one enclosure: 32 names of 24 bytes from its descriptor.
struct SlotNames {
    int enclosure = -1;
    uint8_t names[kSensorsPerKind][kSensorNameLen] = {};

    std::string Of(uint8_t slot) const {
        if (slot >= kSensorsPerKind) return std::string();
        FwText<kSensorNameLen> t(names[slot]);
        return t.c_str();
    }
};

}  // namespace

int CKivlibCLI::Exe_Disk_Create_Cmd(int count, char** words) {
    if (count < 1 || count > 7) return Fail(kUsage);
    auto map = NewZeroed<_DRV_MAP>();
    const _DRV_MAP_ENTRY* e = nullptr;
    int number = 0;
    if (int r = ResolveDrive(*this, count, words, map.get(), &e, &number)) return r;
    if (!(e->drv.driveState.get() & DS_FREE) || e->drv.raidSetIndex != 255) {
        ErrMsg("Drive %d Is Not Available.", number);
        return 1;
    }
    _PASS_DISK_CAP cap;
    std::memset(&cap, 0, sizeof cap);
    cap.tag = _PASS_DISK_CAP::kTag;
    cap.slot = e->slot;
    cap.taggedQueuing = 1;
    cap.cacheMode = 1;
    cap.transferMode = CachedSysInfo().maxSataMode;
    if (int r = ReadNewAddress(*this, count, words, &cap)) return r;
    if (int r = ReadTagCache(count, words, &cap)) return r;
    return Result(KivCreatePassthroughDisk(e->enclosure, e->slot, &cap));
}

int CKivlibCLI::Exe_Disk_Del_Cmd(int count, char** words) {
    if (count != 1) return Fail(kUsage);
    auto map = NewZeroed<_DRV_MAP>();
    const _DRV_MAP_ENTRY* e = nullptr;
    int number = 0;
    if (int r = ResolveDrive(*this, count, words, map.get(), &e, &number)) return r;
    if (!(e->drv.driveState.get() & DS_PASSTHROUGH)) {
        ErrMsg("Drive %d Is Not A Passthrough Disk.", number);
        return 1;
    }
    return Result(KivDelPassthroughDisk(e->enclosure, e->slot));
}

int CKivlibCLI::Exe_Disk_Modify_Cmd(int count, char** words) {
    if (count < 1 || count > 7) return Fail(kUsage);
    auto map = NewZeroed<_DRV_MAP>();
    const _DRV_MAP_ENTRY* e = nullptr;
    int number = 0;
    if (int r = ResolveDrive(*this, count, words, map.get(), &e, &number)) return r;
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
    cap.channel = vol.scsiChannel & 0x7F;
    cap.id = vol.scsiId;
    cap.lun = vol.scsiLun;
    cap.taggedQueuing = vol.taggedQueuing;
    cap.cacheMode = vol.cacheMode;
    cap.transferMode = vol.transferMode;

    // The address must stay inside what a disk can be presented on.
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
    if (int r = ReadTagCache(count, words, &cap)) return r;
    if (Present(count, words, "speed")) {
        // Any mode byte is passed on; 255 would mean "keep" and is refused.
        int speed = -1;
        if (!GetArgIntValue(count, words, "speed", &speed) || speed < 0 || speed > 254)
            return Fail("Invalid Parameter.");
        cap.transferMode = static_cast<uint8_t>(speed);
    }
    return Result(KivModifyPassthroughDisk(e->enclosure, e->slot, &cap));
}

int CKivlibCLI::Exe_Disk_Fail_Cmd(int count, char** words) {
    if (count != 1) return Fail(kUsage);
    auto map = NewZeroed<_DRV_MAP>();
    const _DRV_MAP_ENTRY* e = nullptr;
    int number = 0;
    if (int r = ResolveDrive(*this, count, words, map.get(), &e, &number)) return r;
    return Result(KivFailDisk(e->enclosure, e->slot));
}

int CKivlibCLI::Exe_Disk_Identify_Cmd(int count, char** words) {
    if (count < 1) return Fail(kUsage);
    const bool sas = CachedSysInfo().interfaceType == 3;
    int enclosure = -1;
    int drv = -1;
    if (sas && Present(count, words, "enc")) {
        int n = 0;
        if (!GetArgIntValue(count, words, "enc", &n) || n < 1 || n > CachedSysInfo().enclosureCount)
            return Result(KIV_ERR_NO_SUCH_DEVICE);
        enclosure = n - 1;
        drv = 1;
    }
    if (!GetArgIntValue(count, words, "drv", &drv) && enclosure < 0) return Fail("Drive# Or Enclosure# Is Missing.");

    auto map = NewZeroed<_DRV_MAP>();
    uint32_t rc = KivHelpBuildDeviceMap(map.get());
    if (rc != 0) return Result(rc);
    const uint32_t n = map->count.get() < _DRV_MAP::kCapacity ? map->count.get() : _DRV_MAP::kCapacity;
    if (drv < 0 || static_cast<uint32_t>(drv) > n) return Result(KIV_ERR_NO_SUCH_DEVICE);

    if (drv == 0) return Result(sas ? DuvARAIdentifyDisk(2, 0, 0) : KivIdentifyDisk(0));
    if (sas) {
        if (enclosure >= 0) return Result(DuvARAIdentifyDisk(1, static_cast<uint8_t>(enclosure), 0));
        const _DRV_MAP_ENTRY& e = map->entry[drv - 1];
        if (!HoldsDrive(e.drv)) return Result(KIV_ERR_NO_SUCH_DEVICE);
        return Result(DuvARAIdentifyDisk(0, e.enclosure, e.slot));
    }
    const uint8_t slot = map->entry[drv - 1].slot;
    // The bit map holds slots 0..31; a higher slot would blink another drive.
    if (slot >= kSlotBitmapSlots) return Result(KIV_ERR_PARAM);
    return Result(KivIdentifyDisk(1u << slot));
}

int CKivlibCLI::Exe_Disk_Info_Cmd(int count, char** words) {
    if (count > 1) return Fail(kUsage);
    int number = 0;
    if (count == 1 && (!GetArgIntValue(count, words, "drv", &number) || number < 1))
        return Fail("Invalid Parameter.");
    const sSYSTEM_INFO& sys = CachedSysInfo();
    const bool sas = sys.interfaceType == 3;

    auto map = NewZeroed<_DRV_MAP>();
    uint32_t rc = 0;
    uint32_t first = 0, last = 0;   // entries shown: [first, last)
    bool detailed = number > 0;
    if (sas && number >= kEnclosureAddress) {
        const int enc = number / kEnclosureAddress, slot = number % kEnclosureAddress;
        if (slot == 0 || enc > 256 || slot > 256) return Result(KIV_ERR_NO_SUCH_DEVICE);
        _DRV_MAP_ENTRY& e = map->entry[0];
        e.enclosure = static_cast<uint8_t>(enc - 1);
        e.slot = static_cast<uint8_t>(slot - 1);
        rc = KivGetPhysicalDriveInfo(e.enclosure, e.slot, &e.drv);
        if (rc != 0) return Result(rc);
        map->count = 1;
        first = 0;
        last = 1;
    } else {
        rc = KivHelpBuildDeviceMap(map.get());
        if (rc != 0) return Result(rc);
        const uint32_t n = map->count.get() < _DRV_MAP::kCapacity ? map->count.get() : _DRV_MAP::kCapacity;
        if (detailed) {
            if (static_cast<uint32_t>(number) > n) return Result(KIV_ERR_NO_SUCH_DEVICE);
            first = static_cast<uint32_t>(number) - 1;
            last = first + 1;
        } else {
            first = 0;
            last = n;
            if (sas)
                Output("  # Enc# Slot#   ModelName                        Capacity  Usage\n");
            else
                Output("  # Ch# ModelName                       Capacity  Usage\n");
            Output("%s\n", kRule79);
        }
    }

    SlotNames slotNames;
    uint32_t lastRc = rc;
    for (uint32_t i = first; i < last; ++i) {
        const _DRV_MAP_ENTRY& e = map->entry[i];
        const sGUI_PHY_DRV& d = e.drv;
        if (sas && e.enclosure != slotNames.enclosure) {
            slotNames.enclosure = e.enclosure;
            uint8_t buffer[kKivReplyCap];
            lastRc = KivGetEnclosureDescriptor(e.enclosure, ENS_SLOT, buffer, sizeof buffer);
            if (lastRc == 0) std::memcpy(slotNames.names, buffer, sizeof slotNames.names);
        }
        const bool present = HoldsDrive(d);
        FwText<40> model(d.modelName);
        FwText<8> firmware(d.firmwareRev);
        char serial[16];
        std::snprintf(serial, sizeof serial, "%.15s", FwText<20>(d.serialNumber).c_str());
        const double gb = present ? BlocksToGB(JoinCapacity(d.capacityLow.get(), d.capacityHigh.get())) : 0.0;
        const char* deviceState = present ? "NORMAL" : "N.A.";

        const uint16_t st = d.driveState.get();
        std::string usage;
        if ((st & DS_MEMBER_A) && (st & DS_MEMBER_B) && d.raidSetIndex != 255) {
            sGUI_RAIDSET set;
            lastRc = KivGetRaidSetInfo(d.raidSetIndex, &set);
            if (st & DS_PASSTHROUGH) {
                usage = sys.hostMode == 1 ? "JBOD" : "Pass Through";
            } else {
                if (lastRc == 0) usage = FwText<16>(set.raidSetName).c_str();
                const unsigned vc = lastRc == 0 ? RaidSetVolumeCount(set) : 0;
                for (unsigned v = 0; v < vc; ++v) {
                    sGUI_VOLUMESET vol;
                    lastRc = KivGetVolSetInfo(set.VolumeIndexAt(v), &vol);
                    if (lastRc != 0) continue;
                    const uint32_t vs = vol.volumeStatus.get();
                    bool target = false;
                    if (vs & VS_REBUILDING) {
                        const unsigned prior = RaidSetPriorMemberCount(set);
                        for (unsigned p = 0; p < prior; ++p) {
                            if (set.memberSlot[p] != e.slot || set.memberEnclosure[p] != e.enclosure) continue;
                            const uint32_t bit = 1u << p;
                            target = (vol.rebuildMembers.get() & bit) && !(vol.rebuiltMembers.get() & bit);
                            break;
                        }
                    } else if (vs & VS_MIGRATING) {
                        const unsigned members = RaidSetMemberCount(set);
                        for (unsigned p = RaidSetPriorMemberCount(set); p < members; ++p)
                            if (set.memberSlot[p] == e.slot && set.memberEnclosure[p] == e.enclosure) target = true;
                    }
                    if (target) usage += " <<";
                }
            }
        } else if (st & DS_PASSTHROUGH) {
            usage = "PassThr";
        } else if (st & DS_HOTSPARE) {
            char text[40];
            switch (d.hotSpareScope) {
            case 0: std::snprintf(text, sizeof text, "HotSpare[Global]"); break;
            case 1: std::snprintf(text, sizeof text, "HotSpare[RaidSet#%02d]", d.hotSpareRaidSet.get()); break;
            case 2: std::snprintf(text, sizeof text, "HotSpare[Enclosure]"); break;
            default: std::snprintf(text, sizeof text, "HotSpare[Unknown]"); break;
            }
            usage = text;
        } else if (st & DS_FREE) {
            usage = "Free";
        } else if (st & DS_OFFLINE) {
            usage = "Offlined";
            deviceState = "Offlined";
        } else if (st & DS_FAILED) {
            usage = "Failed";
            deviceState = "FAILED";
        } else {
            usage = "N.A.";
        }

        if (!detailed) {
            char row[16];
            std::snprintf(row, sizeof row, "%u", i + 1);
            if (sas)
                Output("%3s  %02d  %-7s %-30.30s %8.1lfGB  %-10s\n", row, e.enclosure + 1,
                       slotNames.Of(e.slot).c_str(), present ? model.c_str() : "N.A.", gb, usage.c_str());
            else
                Output("%3s%3d  %-30.30s%8.1lfGB  %-10s\n", row, e.slot + 1, present ? model.c_str() : "N.A.", gb,
                       usage.c_str());
            continue;
        }

        if (!present) return Result(KIV_ERR_NO_SUCH_DEVICE);
        Output("Drive Information \n");
        Output("%s\n", kRule63);
        if (sas) {
            char type[48];
            std::snprintf(type, sizeof type, "%s(%llX)", (st & DS_SATA) ? "SATA" : "SAS",
                          static_cast<unsigned long long>(d.sasAddress.get()));
            Output("Device Type                        : %s\n", type);
            Output("Device Location                    : Enclosure#%d %s\n", e.enclosure + 1,
                   slotNames.Of(e.slot).c_str());
        } else {
            Output("IDE Channel                        : %d\n", e.slot + 1);
        }
        Output("Model Name                         : %s\n", model.c_str());
        Output("Serial Number                      : %s\n", serial);
        Output("Firmware Rev.                      : %s\n", firmware.c_str());
        Output("Disk Capacity                      : %.1fGB\n", gb);
        Output("Device State                       : %s\n", deviceState);
        Output("Timeout Count                      : %ld\n", static_cast<long>(d.timeouts.get()));
        Output("Media Error Count                  : %ld\n", static_cast<long>(d.mediaErrors.get()));
        if ((st & DS_SATA) || !sas) {
            const sSMART_ENTRY* s = d.health.ata.entry;
            Output("Device Temperature                 : %ld C\n", static_cast<long>(s[6].value));
            static const char* const kSmart[] = {
                "SMART Read Error Rate              : %ld(%ld)\n",
                "SMART Spinup Time                  : %ld(%ld)\n",
                "SMART Reallocation Count           : %ld(%ld)\n",
                "SMART Seek Error Rate              : %ld(%ld)\n",
                "SMART Spinup Retries               : %ld(%ld)\n",
            };
            for (int k = 0; k < 5; ++k)
                Output(kSmart[k], static_cast<long>(s[k].value), static_cast<long>(s[k].threshold));
            if (s[5].value == 255)
                Output("SMART Calibration Retries          : N.A.(N.A.)\n");
            else
                Output("SMART Calibration Retries          : %ld(%ld)\n", static_cast<long>(s[5].value),
                       static_cast<long>(s[5].threshold));
        } else {
            Output("Rotation Speed                     : %ld(RPM)\n", static_cast<long>(d.health.sas.rotationSpeed.get()));
            Output("Device Temperature                 : %ld C\n", static_cast<long>(d.health.sas.temperature.get()));
            static const char* const kCounters[20] = {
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
            for (int k = 0; k < 20; ++k)
                Output("%s: 0x%.16llX\n", kCounters[k],
                       static_cast<unsigned long long>(d.health.sas.counter[k].get()));
        }
        Output("%s\n", kRule63);
        return Result(0);
    }
    Output("%s\n", kRule79);
    return Result(lastRc);
}

int CKivlibCLI::Display_Disk_CMD_Help(int, char**) {
    const uint8_t type = CachedSysInfo().interfaceType;
    static const char* const kPage[] = {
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
    static const char* const kTests[] = {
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
    Output("\n");
    Output("Sub-Command & Parameters Of [ disk ]\n");
    Output("Sub-Command Description\n");
    Output("%s\n", kRule79);
    for (const char* line : kPage) Output("%s\n", line);
    if (type != 3 && type != 4)
        for (const char* line : kTests) Output("%s\n", line);
    Output("%s\n", kRule79);
    return 0;
}

}  // namespace zv
