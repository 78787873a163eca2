// The RAID controller command set: one object per controller, which is at
// the same time the protocol library bound to that controller.
#pragma once
#include <cstdint>
#include <vector>

#include "kivlib/kivlib_ex.h"
#include "console/command_map.h"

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

    // rsf
    int Exe_Raid_Create_Cmd(int count, char** words);
    int Exe_Raid_Del_Cmd(int count, char** words);
    int Exe_Raid_Expand_Cmd(int count, char** words);
    int Exe_Raid_Activate_Cmd(int count, char** words);
    int Exe_Raid_Create_HotSpare_Cmd(int count, char** words);
    int Exe_Raid_Delete_HotSpare_Cmd(int count, char** words);
    int Exe_Raid_Offline_Cmd(int count, char** words);
    int Exe_Raid_Info_Cmd(int count, char** words);
    int Display_Rsf_CMD_Help(int count, char** words);
    // The volume sets of a RAID set, in its order (its state text needs
    // them); the result of the first read that failed, else 0.
    uint32_t ReadRaidSetVolumes(const sGUI_RAIDSET& set, std::vector<sGUI_VOLUMESET>* volumes);

    // vsf
    int Exe_Vol_Create_Cmd(int count, char** words);
    int Exe_Vol_Del_Cmd(int count, char** words);
    int Exe_Vol_Modify_Cmd(int count, char** words);
    int Exe_Vol_Start_Check_Cmd(int count, char** words);
    int Exe_Vol_Stop_Check_Cmd(int count, char** words);
    int Exe_Vol_Info_Cmd(int count, char** words);
    int Exe_Vol_Create_R5060_Cmd(int count, char** words);
    int Exe_Vol_ScheduleVolumeCheck_Cmd(int count, char** words);
    int Display_Vsf_CMD_Help(int count, char** words);

    // disk
    int Exe_Disk_Create_Cmd(int count, char** words);
    int Exe_Disk_Del_Cmd(int count, char** words);
    int Exe_Disk_Modify_Cmd(int count, char** words);
    int Exe_Disk_Fail_Cmd(int count, char** words);
    int Exe_Disk_Info_Cmd(int count, char** words);
    int Exe_Disk_Identify_Cmd(int count, char** words);
    int Display_Disk_CMD_Help(int count, char** words);

    // disk: drive tests and SMART (cli_disk_test.cpp). On interface type 3
    // smart and sttest hand over to the SAS forms.
    int Exe_Disk_Smart_Cmd(int count, char** words);
    int Exe_Disk_Sttest_Cmd(int count, char** words);
    int Exe_Disk_Dctest_Cmd(int count, char** words);
    int Exe_Disk_Rwtest_Cmd(int count, char** words);
    int Exe_Disk_AbortRwtest_Cmd(int count, char** words);
    int Exe_Disk_CheckRwtest_Cmd(int count, char** words);
    int Exe_Disk_SAS_Smart_Cmd(int count, char** words);
    int Exe_Disk_SAS_Sttest_Cmd(int count, char** words);

    // debug (cli_debug.cpp): dispatchers on the word after dump / test.
    int Exe_Debug_Dump_Cmd(int count, char** words);
    int Exe_Debug_Test_Cmd(int count, char** words);
    int Display_DEBUG_CMD_Help(int count, char** words);
    int Exe_Debug_Dump_ClassInfo_Cmd(int count, char** words);
    int Exe_Debug_Dump_RaidSetInfo_Cmd(int count, char** words);
    int Exe_Debug_Dump_VolumeSetInfo_Cmd(int count, char** words);
    int Exe_Debug_Dump_DiskInfo_Cmd(int count, char** words);
    int Exe_Debug_Test_AtaPassthru_Cmd(int count, char** words);
    int Exe_Debug_Test_CreateVol_Cmd(int count, char** words);
    int Exe_Debug_Test_Lock_Cmd(int count, char** words);
    int Exe_Debug_Test_Unlock_Cmd(int count, char** words);

    // event and hw
    int Exe_Event_Info_Cmd(int count, char** words);
    int Exe_Event_Clear_Cmd(int count, char** words);
    int Exe_Hw_Info_Cmd(int count, char** words);
    int Display_Event_CMD_Help(int count, char** words);
    int Display_Hw_CMD_Help(int count, char** words);
    // hw info of SAS controllers: the controller's and every enclosure's sensors.
    int Exe_SAS_Hw_Info_Cmd(int count, char** words);

private:
    char m_password[16];
};

}  // namespace zv
