// The adsys command set: the words it shares with sys and its own settings
// are one-setting rows (commands/one_setting.cpp); here the per-vendor SATA
// speed and the advanced feature display (also sys advaninfo).
#include <cstring>

#include "commands/cli_commands.h"
#include "commands/raid_display.h"
#include "commands/settings_args.h"
#include "commands/views_settings.h"
#include "console/document.h"

namespace zv {

namespace {
const char kAdsysUsage[] = "Invalid Parameter. Use \"adsys -h\" For Details";

// speed= or vendor=: Ok, or false after its line: the missing text when it
// holds no integer at all, "Invalid Parameter." when it does not fit a byte.
bool ReadSpeedKey(ArgReader& args, int count, char** words, const char* key, const char* missing) {
    const ArgState s = args.Peek(key);
    if (s == ArgState::Ok) return true;
    int typed = 0;
    if (s == ArgState::Absent || !GetArgIntValue(count, words, key, &typed)) Fail(missing);
    else Fail("Invalid Parameter.");
    return false;
}
}  // namespace

int CKivlibCLI::Exe_Sys_SATAHDDSpeed_Cmd(int count, char** words) {
    if (count <= 0) return Fail(kAdsysUsage);
    if (count == 1 && IsHelpWord(words[0])) return Display_Sys_CMD_Help(count, words);
    if (count != 2) return Fail("Invalid Parameter.");
    ArgReader args(count, words, kHddSpeedArgs);
    if (!ReadSpeedKey(args, count, words, "speed", "Speed Is Missing.")) return 1;
    if (!ReadSpeedKey(args, count, words, "vendor", "Vendor Is Missing.")) return 1;
    return Result(KivSetSataHddSpeed(static_cast<uint8_t>(args.Int("vendor")), static_cast<uint8_t>(args.Int("speed"))));
}

int CKivlibCLI::Exe_Sys_AdvanInfo_CFG_Cmd(int count, char**) {
    if (count != 0) return Fail(kAdsysUsage);
    _SYS_ADVANCED_FEATURES_INFO info;
    std::memset(&info, 0, sizeof info);
    const uint32_t rc = KivGetAdvancedFeaturesInfo(&info);
    if (rc != KIV_OK) return Result(rc);
    Emit(DescribeAdvancedFeatures(info));
    return Result(KIV_OK);
}

}  // namespace zv
