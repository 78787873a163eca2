// The RAID controller command set: one object per controller, which is at
// the same time the protocol library bound to that controller.
#pragma once
#include <cstdint>

#include "kivlib/kivlib.h"
#include "shell/command_map.h"

namespace zv {

class CKivlibCLI : public CKivlibEx {
public:
    CKivlibCLI();
    ~CKivlibCLI() override;

    // Routes a whole command line (category word first). -2: nothing matched.
    int CmdRouter(int count, char** words);
    void Display_Main_CMD_Help();
    virtual const CommandCategory<CKivlibCLI>* GetCommandMap();

    // Controller password for this session: at most 15 characters.
    void SavePassword(const char* text);
    const char* GetPassword() const { return m_password; }

    // Sub-commands whose handlers this build does not carry yet.
    int Exe_NotBuilt_Cmd(int count, char** words);

    // sys
    int Exe_Sys_Info_Cmd(int count, char** words);

private:
    char m_password[16];
};

}  // namespace zv
