// The sys command set of the RAID controller command set.
#include <cstring>

#include "commands/cli_commands.h"
#include "commands/raid_display.h"
#include "commands/views.h"
#include "console/document.h"

namespace zv {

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
    if (rc != 0) return Result(rc);
    Emit(DescribeSysInfo(info));
    return Result(KIV_OK);
}

}  // namespace zv
