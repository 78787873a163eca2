// The debug command set of the RAID controller command set: raw dumps of
// controller records and a few test actions, for service staff. Not listed
// on the main help page.
#include <cstring>
#include <memory>

#include "commands/cli_commands.h"
#include "commands/drive_test_args.h"
#include "commands/raid_display.h"
#include "commands/views_debug.h"
#include "console/argtable.h"
#include "console/document.h"
#include "console/help.h"
#include "kivlib/setup.h"
#include "util/wipe.h"

namespace zv {

namespace {

// Reads one byte-sized key of `specs` (in table order): a key that is
// absent or not a number gives its missing text, a number outside 0..255
// its refusal. False after the line is printed.
template <size_t N>
bool ReadBytes(int count, char** words, const ArgSpec (&specs)[N], uint8_t (&out)[N]) {
    for (size_t i = 0; i < N; ++i) {
        const ArgSpec any = AnyInteger(specs[i].key);
        if (PeekArg(count, words, any, nullptr) != ArgState::Ok) {
            ErrMsg("%s", specs[i].missing);
            return false;
        }
        ArgValue v;
        if (ReadArg(count, words, specs[i], &v) != ArgState::Ok) return false;
        out[i] = static_cast<uint8_t>(v.i);
    }
    return true;
}

using Action = int (CKivlibCLI::*)(int, char**);
struct ActionWord {
    const char* word;
    Action action;
};

// The action named by the first word (compared without regard to case);
// null when there is none.
template <size_t N>
Action FindAction(const ActionWord (&actions)[N], int count, char** words) {
    if (count < 1 || !words || !words[0]) return nullptr;
    for (const ActionWord& a : actions)
        if (EqualsNoCase(words[0], a.word)) return a.action;
    return nullptr;
}

const char* const kDebugHelp[] = {
    "",
    "Sub-Command & Parameters Of [ debug ]",
    "Sub-Command Description",
    "===============================================================================",
    "dump rominfo",
    "Parameter: None",
    "Fn: dump ROM Information",
    "",
    "dump classinfo",
    "Parameter: None",
    "Fn: dump KivlibCLI Information",
    "",
    "test atapassthr",
    "Parameter: enc=xx, drv=xx",
    "Fn: test ATA Passthrough Command",
    "",
    "dump raidinfo <p=raid#>",
    "",
    "dump volinfo <p=vol#>",
    "",
    "dump drvinfo <p=drv#>",
    "",
    "dump smartdata <p=drv#>",
    "",
    "===============================================================================",
};

}  // namespace

int CKivlibCLI::Exe_Debug_Dump_Cmd(int count, char** words) {
    static const ActionWord kActions[] = {
        {"rominfo", &CKivlibCLI::Exe_Debug_Dump_RomInfo_Cmd},
        {"classinfo", &CKivlibCLI::Exe_Debug_Dump_ClassInfo_Cmd},
        {"raidinfo", &CKivlibCLI::Exe_Debug_Dump_RaidSetInfo_Cmd},
        {"volinfo", &CKivlibCLI::Exe_Debug_Dump_VolumeSetInfo_Cmd},
        {"diskinfo", &CKivlibCLI::Exe_Debug_Dump_DiskInfo_Cmd},
    };
    const Action action = FindAction(kActions, count, words);
    return Result(action ? static_cast<uint32_t>((this->*action)(count, words)) : 1u);
}

int CKivlibCLI::Exe_Debug_Test_Cmd(int count, char** words) {
    static const ActionWord kActions[] = {
        {"atapassthr", &CKivlibCLI::Exe_Debug_Test_AtaPassthru_Cmd},
        {"vsfcreate", &CKivlibCLI::Exe_Debug_Test_CreateVol_Cmd},
        {"lock", &CKivlibCLI::Exe_Debug_Test_Lock_Cmd},
        {"unlock", &CKivlibCLI::Exe_Debug_Test_Unlock_Cmd},
    };
    const Action action = FindAction(kActions, count, words);
    return Result(action ? static_cast<uint32_t>((this->*action)(count, words)) : 0u);
}

int CKivlibCLI::Display_DEBUG_CMD_Help(int, char**) { return ShowHelp(kDebugHelp); }

int CKivlibCLI::Exe_Debug_Dump_RomInfo_Cmd(int, char**) {
    // Every setup page the buffer holds is read; the start of the setup data
    // is shown, with the controller and mail passwords masked.
    constexpr uint32_t kPagesBuffer = 0x7F00, kShown = 2048;
    std::unique_ptr<uint8_t[]> pages(new uint8_t[kPagesBuffer]());
    WipeOnScopeExit wipe(pages.get(), kPagesBuffer);   // unmasked beyond what is shown
    const uint32_t rc = KivGetSetupPage(pages.get(), kPagesBuffer, nullptr);
    if (rc == 0) {
        MaskSetupSecrets(pages.get(), kShown);
        Emit(DescribeRecordDump("setup_data", pages.get(), kShown));
    }
    return static_cast<int>(rc);
}

int CKivlibCLI::Exe_Debug_Dump_ClassInfo_Cmd(int, char**) {
    Emit(DescribeClassInfo(IsEnc(), CachedSysInfo()));
    return 0;
}

int CKivlibCLI::Exe_Debug_Dump_RaidSetInfo_Cmd(int count, char** words) {
    uint8_t index[1];
    if (!ReadBytes(count, words, kDebugRaidInfoArgs, index)) return 1;
    sGUI_RAIDSET set;
    std::memset(&set, 0, sizeof set);
    const uint32_t rc = KivGetRaidSetInfo(index[0], &set);
    if (rc == 0) Emit(DescribeRecordDump("raid_set_record", &set, sizeof set));
    return static_cast<int>(rc);
}

int CKivlibCLI::Exe_Debug_Dump_VolumeSetInfo_Cmd(int count, char** words) {
    uint8_t index[1];
    if (!ReadBytes(count, words, kDebugVolInfoArgs, index)) return 1;
    sGUI_VOLUMESET vol;
    std::memset(&vol, 0, sizeof vol);
    const uint32_t rc = KivGetVolSetInfo(index[0], &vol);
    if (rc == 0) Emit(DescribeRecordDump("volume_set_record", &vol, sizeof vol));
    return static_cast<int>(rc);
}

int CKivlibCLI::Exe_Debug_Dump_DiskInfo_Cmd(int count, char** words) {
    uint8_t at[2];
    if (!ReadBytes(count, words, kDebugAddressArgs, at)) return 1;
    sGUI_PHY_DRV drive;
    std::memset(&drive, 0, sizeof drive);
    const uint32_t rc = KivGetPhysicalDriveInfo(at[0], at[1], &drive);
    // The dump stops before the dedicated spare's RAID-set number.
    if (rc == 0) Emit(DescribeRecordDump("drive_record", &drive, offsetof(sGUI_PHY_DRV, hotSpareRaidSet)));
    return static_cast<int>(rc);
}

int CKivlibCLI::Exe_Debug_Test_AtaPassthru_Cmd(int count, char** words) {
    uint8_t at[2];
    if (!ReadBytes(count, words, kDebugAddressArgs, at)) return 1;
    _ATA_PASSTHROUGH_COMMAND identify;
    std::memset(&identify, 0, sizeof identify);
    identify.command = ATA_CMD_IDENTIFY;
    identify.features = 0;
    identify.direction = ATA_DIR_IN;
    const uint32_t rc = KivAtaPassthroughCmd(at[0], at[1], &identify);
    if (rc == 0) Emit(DescribeIdentifyDump(at[0], at[1], identify.data));
    return static_cast<int>(rc);
}

int CKivlibCLI::Exe_Debug_Test_CreateVol_Cmd(int, char**) {
    // A fixed test volume: 10 GB named "vol#1" on RAID set index 1, every
    // other setting 0 (RAID 0, write-through, no foreground initialization).
    _VOLUMESET_CAP cap;
    std::memset(&cap, 0, sizeof cap);
    cap.tag = _VOLUMESET_CAP::kTag;
    cap.raidSet = 1;
    std::memcpy(cap.name, "vol#1", 5);
    cap.capacity = 10.0;
    return static_cast<int>(KivCreateVolSet(&cap, 0));
}

int CKivlibCLI::Exe_Debug_Test_Lock_Cmd(int, char**) {
    // Held until "debug test unlock" or the end of the program.
    if (KivInterface* t = KivGetInterface()) t->HoldLock();
    return 0;
}

int CKivlibCLI::Exe_Debug_Test_Unlock_Cmd(int, char**) {
    if (KivInterface* t = KivGetInterface()) t->DropLock();
    return 0;
}

}  // namespace zv
