// The rsf command set of the RAID controller command set.
#include "commands/cli_commands.h"

namespace zv {

int CKivlibCLI::Exe_Raid_Create_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Raid_Del_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Raid_Expand_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Raid_Activate_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Raid_Create_HotSpare_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Raid_Delete_HotSpare_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Raid_Offline_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Raid_Info_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Display_Rsf_CMD_Help(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }

}  // namespace zv
