// The vsf command set of the RAID controller command set.
#include "commands/cli_commands.h"

namespace zv {

int CKivlibCLI::Exe_Vol_Create_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Vol_Del_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Vol_Modify_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Vol_Start_Check_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Vol_Stop_Check_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Vol_Info_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Vol_Create_R5060_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Vol_ScheduleVolumeCheck_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Display_Vsf_CMD_Help(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }

}  // namespace zv
