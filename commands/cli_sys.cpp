// The sys command set of the RAID controller command set.
#include <cstring>

#include "commands/cli_commands.h"

namespace zv {

namespace {
const char kRule43[] = "===========================================";
}

CKivlibCLI::CKivlibCLI() { std::memset(m_password, 0, sizeof m_password); }

CKivlibCLI::~CKivlibCLI() {
    // The password lives only in memory; leave nothing behind.
    volatile char* p = m_password;
    for (size_t i = 0; i < sizeof m_password; ++i) p[i] = 0;
}

void CKivlibCLI::SavePassword(const char* text) {
    std::memset(m_password, 0, sizeof m_password);
    if (!text) return;
    size_t n = std::strlen(text);
    if (n > sizeof m_password - 1) n = sizeof m_password - 1;
    std::memcpy(m_password, text, n);
}

int CKivlibCLI::Exe_Sys_Info_Cmd(int, char**) {
    sSYSTEM_INFO info;
    uint32_t rc = KivGetSysInfo(&info);
    if (rc != 0) {
        GuiErrMsg(rc);
        return static_cast<int>(rc);
    }
    FwText<16> fw(info.firmwareVersion), boot(info.bootRomVersion), serial(info.serialNumber);
    FwText<8> name(info.controllerName);
    FwText<48> suffix(info.controllerNameSuffix);
    Output("The System Information\n");
    Output("%s\n", kRule43);
    Output("Main Processor     : %dMHz\n", static_cast<int>(info.cpuClockMHz.get()));
    Output("CPU ICache Size    : %dKB\n", static_cast<int>(info.iCacheSize.get() >> 10));
    Output("CPU DCache Size    : %dKB\n", static_cast<int>(info.dCacheSize.get() >> 10));
    Output("CPU SCache Size    : %dKB\n", static_cast<int>(info.sCacheSize.get() >> 10));
    Output("System Memory      : %dMB/%dMHz%s\n", static_cast<int>(info.memorySizeMB.get()),
           static_cast<int>(info.memoryClockMHz.get()), info.eccMemory ? "/ECC" : "");
    Output("Firmware Version   : %s\n", fw.c_str());
    Output("BOOT ROM Version   : %s\n", boot.c_str());
    Output("Serial Number      : %s", serial.c_str());
    Output("\n");
    Output("Controller Name    : %s%s\n", name.c_str(), suffix.c_str());
    if (info.hasEthernet) {
        Output("Current IP Address : %d.%d.%d.%d\n", info.ipAddress[0], info.ipAddress[1],
               info.ipAddress[2], info.ipAddress[3]);
    }
    Output("%s\n", kRule43);
    GuiErrMsg(0);
    return 0;
}

}  // namespace zv
