// The event and hw command set of the RAID controller command set.
#include "commands/cli_commands.h"

namespace zv {

int CKivlibCLI::Exe_Event_Info_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Event_Clear_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Exe_Hw_Info_Cmd(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Display_Event_CMD_Help(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }
int CKivlibCLI::Display_Hw_CMD_Help(int count, char** words) { return Exe_NotBuilt_Cmd(count, words); }

}  // namespace zv
