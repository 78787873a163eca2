// The hddpwr command set: four one-setting rows (commands/one_setting.cpp)
// and the drive power display.
#include <cstring>

#include "commands/cli_commands.h"
#include "commands/raid_display.h"
#include "commands/views_settings.h"
#include "console/document.h"

namespace zv {

int CKivlibCLI::Exe_HddPwr_Info_Cmd(int, char**) {
    _SYS_CONFIG_INFO config;
    std::memset(&config, 0, sizeof config);
    const uint32_t rc = KivGetSystemConfigInfo(&config);
    if (rc == KIV_OK) Emit(DescribeHddPower(config));
    return Result(rc);
}

}  // namespace zv
