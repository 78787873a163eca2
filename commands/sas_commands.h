// The SAS adapter command set: one object per adapter.
#pragma once
#include <cstdint>

#include "saslib/kivlib_sas.h"
#include "console/command_map.h"

namespace zv {

class CKivlibCLISAS : public CKivlibSAS {
public:
    CKivlibCLISAS() = default;
    ~CKivlibCLISAS() override = default;

    int CmdRouter(int count, char** words);
    void Display_Main_CMD_Help();
    virtual const CommandCategory<CKivlibCLISAS>* GetCommandMap();

    int Exe_NotBuilt_Cmd(int count, char** words);
};

}  // namespace zv
