// The sys command set of the RAID controller command set (the one-setting
// handlers are rows of commands/one_setting.cpp, the help page is in
// commands/help_settings.cpp).
#include <cstring>
#include <string>
#include <vector>

#include "commands/cli_commands.h"
#include "commands/raid_display.h"
#include "commands/settings_args.h"
#include "commands/views.h"
#include "commands/views_settings.h"
#include "console/document.h"

namespace zv {

// Zeroes the whole password buffer at construction, so the destructor and SavePassword start from
// a buffer that holds no text.
CKivlibCLI::CKivlibCLI() { std::memset(m_password, 0, sizeof m_password); }

CKivlibCLI::~CKivlibCLI() {
    // The password lives only in memory; leave nothing behind.
    volatile char* p = m_password;
    for (size_t i = 0; i < sizeof m_password; ++i) p[i] = 0;
}

void CKivlibCLI::SavePassword(const char* text) {
    // Clears first, so a shorter password leaves no tail of the previous one, and a null text
    // leaves the buffer all zero.
    std::memset(m_password, 0, sizeof m_password);
    if (!text) return;
    size_t n = std::strlen(text);
    // Keeps at most sizeof m_password - 1 bytes, so the last byte stays zero and the stored text
    // is always terminated.
    if (n > sizeof m_password - 1) n = sizeof m_password - 1;
    std::memcpy(m_password, text, n);
}

int CKivlibCLI::Exe_Sys_Info_Cmd(int, char**) {
    sSYSTEM_INFO info;
    uint32_t rc = KivGetSysInfo(&info);
    if (rc != 0) return Result(rc);
    Emit(DescribeSysInfo(info));
    return Result(KIV_OK);
}

namespace {

const char kInvalid[] = "Invalid Parameter.";
const char kSysUsage[] = "Invalid Parameter. Use \"sys -h\" For Details";

// Exactly one word, carrying p as the table accepts it. False after the
// refusal line.
bool ReadSoleP(int count, ArgReader* args) {
    // Any word count other than one is refused here, before the table is consulted.
    if (count != 1) {
        Fail(kInvalid);
        return false;
    }
    const ArgState s = args->Read("p");   // a bad value's refusal is printed
    // Read prints its own line for a bad value; only a missing p needs kInvalid here, and both
    // cases return false.
    if (s == ArgState::Absent) Fail(kInvalid);
    return s == ArgState::Ok;
}

}  // namespace

int CKivlibCLI::Exe_Sys_Beeper_Cmd(int count, char** words) {
    ArgReader args(count, words, kBeeperArgs);
    if (!ReadSoleP(count, &args)) return 1;
    // Value 0 mutes through KivMuteBeeper, 1 passes 0 to KivSetBeeper, and any other accepted
    // value passes 1.
    switch (args.Int("p")) {
        case 0: return Result(KivMuteBeeper());
        case 1: return Result(KivSetBeeper(0));
        default: return Result(KivSetBeeper(1));
    }
}

int CKivlibCLI::Exe_Sys_ChangRebuildPriorityMode_Cmd(int count, char** words) {
    ArgReader args(count, words, kPriorityArgs);
    if (!ReadSoleP(count, &args)) return 1;
    return Result(KivSetRebuildPriority(static_cast<uint8_t>(args.Int("p"))));
}

int CKivlibCLI::Exe_Sys_MaxSpeed_Cmd(int count, char** words) {
    ArgReader args(count, words, kPriorityArgs);
    if (!ReadSoleP(count, &args)) return 1;
    return Result(KivSetMaxAtaMode(static_cast<uint8_t>(args.Int("p"))));
}

int CKivlibCLI::Exe_Sys_ChangMode_Cmd(int count, char** words) {
    ArgReader args(count, words, kHostModeArgs);
    if (!ReadSoleP(count, &args)) return 1;
    const uint8_t mode = static_cast<uint8_t>(args.Int("p"));
    sSYSTEM_INFO info;
    // System info is read for every mode, so a failed read refuses even a mode that needs no
    // check.
    uint32_t rc = KivGetSysInfo(&info);
    if (rc != KIV_OK) return Result(rc);
    if (mode == 1) {
        // JBOD mode needs a controller without RAID sets.
        bool any = false;
        // A slot answering KIV_ERR_NO_SUCH_DEVICE holds no set and is skipped; any other error
        // ends the command with that code.
        for (unsigned i = 0; i < info.maxRaidSets; ++i) {
            sGUI_RAIDSET set;
            rc = KivGetRaidSetInfo(static_cast<uint8_t>(i), &set);
            if (rc == KIV_OK) any = true;
            else if (rc != KIV_ERR_NO_SUCH_DEVICE) return Result(rc);
        }
        if (any) return Fail("All RaidSet Must Be Deleted In Order To Be Configured As JBOD");
    }
    return Result(KivSetHostMode(mode));
}

int CKivlibCLI::Exe_Sys_ChangPassword_Cmd(int count, char** words) {
    ArgReader args(count, words, kPasswordArgs);
    if (!ReadSoleP(count, &args)) return 1;
    return Result(KivSetPassword(args.Text("p").c_str()));
}

namespace {
// modelname and vendorname: p present whatever else the words hold.
template <typename Set>
int SetIdentityText(int count, char** words, size_t most, const char* tooLong, Set set) {
    ArgReader args(count, words, kNameArgs);
    // The word count is not checked, so extra words are tolerated as long as p reads cleanly.
    if (args.Read("p") != ArgState::Ok) return Fail(kInvalid);
    const std::string& text = args.Text("p");
    if (text.size() > most) return Fail(tooLong);
    // The buffer is one byte longer than the limit and zero-filled, so the text is always
    // terminated; model "ABCDEFGHI" (9) is refused for a limit of 8.
    std::vector<char> buffer(most + 1, 0);   // the text in a zeroed buffer
    std::memcpy(buffer.data(), text.data(), text.size());
    return Result(set(buffer.data()));
}

// serial and unitserial: the family's first steps, then p of at most 16.
template <typename Set>
int SetSerialText(CKivlibCLI& cli, int count, char** words, const char* tooLong, Set set) {
    // No words at all gets the usage line that points at "sys -h", not the bare refusal.
    if (count <= 0) return Fail(kSysUsage);
    if (count == 1 && IsHelpWord(words[0])) return cli.Display_Sys_CMD_Help(count, words);
    ArgReader args(count, words, kNameArgs);
    if (count != 1 || args.Read("p") != ArgState::Ok) return Fail(kInvalid);
    const std::string& text = args.Text("p");
    if (text.size() > 16) return Fail(tooLong);
    // The 256-byte zeroed buffer keeps a 16-character text terminated; the length goes to the
    // setter too, though the serial setter's lambda ignores it.
    char buffer[256] = {0};
    std::memcpy(buffer, text.data(), text.size());
    return Result(set(buffer, static_cast<uint32_t>(text.size())));
}
}  // namespace

int CKivlibCLI::Exe_Sys_ModelName_Cmd(int count, char** words) {
    return SetIdentityText(count, words, 8, "Model(Controller) Name Should Be <= 8 chars.",
                           [this](const char* t) { return KivSetModel(t); });
}

int CKivlibCLI::Exe_Sys_VendorName_Cmd(int count, char** words) {
    return SetIdentityText(count, words, 40, "Vendor Name Should Be <= 40 chars.",
                           [this](const char* t) { return KivSetVendor(t); });
}

int CKivlibCLI::Exe_Sys_Serial_Cmd(int count, char** words) {
    return SetSerialText(*this, count, words, "Serial Number Should Be <= 16 chars.",
                         [this](const char* t, uint32_t) { return KivSetSerial(t); });
}

int CKivlibCLI::Exe_Sys_UnitSerial_Cmd(int count, char** words) {
    return SetSerialText(*this, count, words, "Unit Serial Number Should Be <= 16 chars.",
                         [this](const char* t, uint32_t n) { return KivSetUnitSerial(t, n); });
}

int CKivlibCLI::Exe_Sys_Logout_Cmd(int, char**) { return Result(KivLogOut()); }

int CKivlibCLI::Exe_Sys_RestartCtrl_Cmd(int, char**) { return Result(KivResetController()); }

int CKivlibCLI::Exe_Sys_GetPwrButton_Cmd(int count, char** words) {
    if (count == 1 && IsHelpWord(words[0])) return Display_Sys_CMD_Help(count, words);
    uint8_t state = 0;
    const uint32_t rc = KivGetNumberOfPower(&state);
    if (rc == KIV_OK) Emit(DescribePowerButton(state));
    // Returns the library code directly instead of through Result.
    return static_cast<int>(rc);   // no result line
}

int CKivlibCLI::Exe_Sys_GetRTCTime_Cmd(int, char**) {
    _RTC_INFO rtc;
    // Zeroing first leaves any bytes the library does not fill as zero before DescribeRtcTime
    // reads them.
    std::memset(&rtc, 0, sizeof rtc);
    const uint32_t rc = KivGetRTCInfo(reinterpret_cast<uint8_t*>(&rtc), sizeof rtc);
    if (rc == KIV_OK) Emit(DescribeRtcTime(rtc));
    return Result(rc);
}

int CKivlibCLI::Exe_Sys_ShowCFG_Cmd(int, char**) {
    SystemConfigDisplay d;
    const uint32_t rc = KivGetSystemConfigInfo(&d.config);
    if (rc == KIV_OK) {
        // Interface type and top SATA mode come from the cached system info, not from the
        // configuration read.
        d.interfaceType = CachedSysInfo().interfaceType;
        d.maxSataMode = CachedSysInfo().maxSataMode;
        Emit(DescribeSystemConfig(d));
    }
    return Result(rc);
}

}  // namespace zv
