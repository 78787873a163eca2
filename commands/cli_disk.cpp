// The disk command set of the RAID controller command set.
#include "commands/cli_commands.h"

namespace zv {

int CKivlibCLI::Exe_Disk_Create_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Disk_Del_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Disk_Modify_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Disk_Fail_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Disk_Info_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Disk_Identify_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Display_Disk_CMD_Help(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }

}  // namespace zv
