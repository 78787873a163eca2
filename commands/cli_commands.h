// The RAID controller command set: one object per controller, which is at
// the same time the protocol library bound to that controller.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kivlib/kivlib_ex.h"
#include "console/command_map.h"
#include "commands/one_setting.h"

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

    // sys (cli_sys.cpp)
    int Exe_Sys_Info_Cmd(int count, char** words);
    int Exe_Sys_Beeper_Cmd(int count, char** words);
    int Exe_Sys_ChangPassword_Cmd(int count, char** words);
    int Exe_Sys_ChangMode_Cmd(int count, char** words);
    int Exe_Sys_ChangRebuildPriorityMode_Cmd(int count, char** words);
    int Exe_Sys_MaxSpeed_Cmd(int count, char** words);
    int Exe_Sys_UnitSerial_Cmd(int count, char** words);
    int Exe_Sys_GetRTCTime_Cmd(int count, char** words);
    int Exe_Sys_GetPwrButton_Cmd(int count, char** words);
    int Exe_Sys_RestartCtrl_Cmd(int count, char** words);
    int Exe_Sys_Logout_Cmd(int count, char** words);
    int Exe_Sys_ShowCFG_Cmd(int count, char** words);
    int Exe_Sys_VendorName_Cmd(int count, char** words);
    int Exe_Sys_ModelName_Cmd(int count, char** words);
    int Exe_Sys_Serial_Cmd(int count, char** words);
    int Display_Sys_CMD_Help(int count, char** words);
    // sys updatefw, savebin, restorebin (cli_sys_files.cpp)
    int Exe_Sys_Updatefw_Cmd(int count, char** words);
    int Exe_Sys_SaveRomCfg_CFG_Cmd(int count, char** words);
    int Exe_Sys_RestoreRomCfg_CFG_Cmd(int count, char** words);
    // Once spelt Exe_Sys_DoFirbreModelRestoreRomCfg_CFG_Cmd.
    int Exe_Sys_DoFibreModelRestoreRomCfg_CFG_Cmd(int count, char** words);
    // adsys (cli_adsys.cpp; sys advaninfo is adsys info)
    int Exe_Sys_SATAHDDSpeed_Cmd(int count, char** words);
    int Exe_Sys_AdvanInfo_CFG_Cmd(int count, char** words);
    int Display_Adsys_CMD_Help(int count, char** words);
    // hddpwr (cli_hddpwr.cpp)
    int Exe_HddPwr_Info_Cmd(int count, char** words);
    int Display_HddPwr_CMD_Help(int count, char** words);

    // The one-setting handlers of sys, adsys and hddpwr: each is a row of
    // the table in one_setting.cpp run by one body (commands/one_setting.h).
    int RunOneSetting(OneSettingId id, int count, char** words);
    int Exe_Sys_DiskCache_Cmd(int c, char** w) { return RunOneSetting(SET_DISK_CACHE, c, w); }
    int Exe_Sys_HDDReadAhead_Cmd(int c, char** w) { return RunOneSetting(SET_HDD_READ_AHEAD, c, w); }
    int Exe_Sys_TruncateMode_Cmd(int c, char** w) { return RunOneSetting(SET_TRUNCATION, c, w); }
    int Exe_Sys_SmartHddPoll_Cmd(int c, char** w) { return RunOneSetting(SET_SMART_POLL, c, w); }
    int Exe_Sys_AutoActivate_Cmd(int c, char** w) { return RunOneSetting(SET_AUTO_ACTIVATE, c, w); }
    int Exe_Sys_EmptyHddLED_Cmd(int c, char** w) { return RunOneSetting(SET_EMPTY_SLOT_LED, c, w); }
    int Exe_Sys_CPUFanDetect_Cmd(int c, char** w) { return RunOneSetting(SET_CPU_FAN, c, w); }
    int Exe_Sys_SataNCQ_Cmd(int c, char** w) { return RunOneSetting(SET_SATA_NCQ, c, w); }
    int Exe_Sys_VolReadAhead_Cmd(int c, char** w) { return RunOneSetting(SET_VOL_READ_AHEAD, c, w); }
    int Exe_Sys_HddQueueDepth_Cmd(int c, char** w) { return RunOneSetting(SET_HDD_QUEUE_DEPTH, c, w); }
    int Exe_Sys_SyncTime_Cmd(int c, char** w) { return RunOneSetting(SET_SYNC_TIME, c, w); }
    int Exe_Sys_NumberOfPwr_Cmd(int c, char** w) { return RunOneSetting(SET_POWER_BUTTON, c, w); }
    int Exe_Sys_SES2_Support_Cmd(int c, char** w) { return RunOneSetting(SET_SES2_SUPPORT, c, w); }
    int Exe_Sys_MaxCmdLen_Cmd(int c, char** w) { return RunOneSetting(SET_MAX_CMD_LEN, c, w); }
    int Exe_Sys_WriteSameUsage_Cmd(int c, char** w) { return RunOneSetting(SET_WRITE_SAME, c, w); }
    int Exe_Sys_HotPlugDiskUsage_Cmd(int c, char** w) { return RunOneSetting(SET_HOT_PLUG_REBUILD, c, w); }
    int Exe_Sys_SmartOption_Cmd(int c, char** w) { return RunOneSetting(SET_SMART_OPTION, c, w); }
    int Exe_Sys_SmartPollingInterval_Cmd(int c, char** w) { return RunOneSetting(SET_SMART_INTERVAL, c, w); }
    // "tler" and "bufthre", once spelt Exe_Sys_TELR_Cmd and Exe_Sys_BufferThread_Cmd.
    int Exe_Sys_Tler_Cmd(int c, char** w) { return RunOneSetting(SET_TLER, c, w); }
    int Exe_Sys_Timeout_Cmd(int c, char** w) { return RunOneSetting(SET_TIMEOUT, c, w); }
    int Exe_Sys_RetryCount_Cmd(int c, char** w) { return RunOneSetting(SET_RETRY_COUNT, c, w); }
    int Exe_Sys_BufferThreshold_Cmd(int c, char** w) { return RunOneSetting(SET_BUFFER_THRESHOLD, c, w); }
    int Exe_Sys_ReadAhead_Cmd(int c, char** w) { return RunOneSetting(SET_READ_AHEAD, c, w); }
    int Exe_Sys_AVStreams_Cmd(int c, char** w) { return RunOneSetting(SET_AV_STREAMS, c, w); }
    int Exe_Sys_OptimizeAVRecoding_Cmd(int c, char** w) { return RunOneSetting(SET_OPT_AV_RECORDING, c, w); }
    int Exe_Sys_OptimizeHDEditing_Cmd(int c, char** w) { return RunOneSetting(SET_OPT_AV_EDITION, c, w); }
    int Exe_Sys_SASMux_Cmd(int c, char** w) { return RunOneSetting(SET_SAS_MUX, c, w); }
    int Exe_Sys_Boot_Phy_Status_Cmd(int c, char** w) { return RunOneSetting(SET_BOOT_PHY, c, w); }
    int Exe_Sys_ReadPerformanceMargin_Cmd(int c, char** w) { return RunOneSetting(SET_READ_MARGIN, c, w); }
    int Exe_Sys_WritePerformanceMargin_Cmd(int c, char** w) { return RunOneSetting(SET_WRITE_MARGIN, c, w); }
    int Exe_Sys_ReadAndDiscardParityData_CFG_Cmd(int c, char** w) { return RunOneSetting(SET_READ_DISCARD, c, w); }
    int Exe_HddPwr_StaggerPowerOn_Cmd(int c, char** w) { return RunOneSetting(SET_STAGGER_POWER_ON, c, w); }
    int Exe_HddPwr_TimeToLowPwrIdle_Cmd(int c, char** w) { return RunOneSetting(SET_LOW_POWER_IDLE, c, w); }
    int Exe_HddPwr_TimeToLowRPMMode_Cmd(int c, char** w) { return RunOneSetting(SET_LOW_RPM, c, w); }
    int Exe_HddPwr_SpinDownHdd_Cmd(int c, char** w) { return RunOneSetting(SET_SPIN_DOWN, c, w); }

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
    // Encryption keys (cli_vsf_keys.cpp).
    int Exe_Vol_GenerateKeyFile_Cmd(int count, char** words);
    int Exe_Vol_GenerateKeyFile2_Cmd(int count, char** words);
    int Exe_Vol_MakeAESKeyInvalid_Cmd(int count, char** words);
    int Exe_Vol_MakeAESKeyValid_Cmd(int count, char** words);
    int Exe_Vol_DownloadKeyFile_Cmd(int count, char** words);
    // Checks a key file's bytes whole, then sends them; 1 after "Invalid
    // Encryption Key File" for a file that fails the checks or leaves a
    // volume set it names locked.
    int Do_DownloadKey_Cmd(unsigned char* data, int length);
    uint32_t DownloadKeyFile(const uint8_t* data, size_t length, const std::string& path);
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
    int Exe_Debug_Dump_RomInfo_Cmd(int count, char** words);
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

    // net (cli_net.cpp; help pages of net, mail, snmp, ntp and fcc in
    // help_net.cpp)
    int Exe_Net_SetDHCP_Cmd(int count, char** words);
    int Exe_Net_SetIP_Cmd(int count, char** words);
    int Exe_Net_SetGateWay_Cmd(int count, char** words);
    int Exe_Net_SetNetMask_Cmd(int count, char** words);
    int Exe_Net_SetMAC_Cmd(int count, char** words);
    int Exe_Net_Info_Cmd(int count, char** words);
    int Exe_Net_SetHTTPPort_Cmd(int count, char** words);
    int Exe_Net_SetTelnetPort_Cmd(int count, char** words);
    int Exe_Net_SetSMTPPort_Cmd(int count, char** words);
    int Display_Net_CMD_Help(int count, char** words);
    // mail (cli_mail.cpp). The shared body of mailto1..4 returns its result
    // without printing it.
    int Exe_Mail_Set_IpAddr_Cmd(int count, char** words);
    int Exe_Mail_Set_Account_Cmd(int count, char** words);
    int Exe_Mail_Set_Sender_Cmd(int count, char** words);
    int Exe_Mail_Set_MailTo_Cmd(int count, char** words, uint32_t recipient);
    int Exe_Mail_Set_MailTo1_Cmd(int count, char** words);
    int Exe_Mail_Set_MailTo2_Cmd(int count, char** words);
    int Exe_Mail_Set_MailTo3_Cmd(int count, char** words);
    int Exe_Mail_Set_MailTo4_Cmd(int count, char** words);
    int Exe_Mail_Set_EvtLevel_Cmd(int count, char** words);
    int Exe_Mail_Set_NoLevel_Cmd(int count, char** words);
    int Exe_MAIL_Info_Cmd(int count, char** words);
    int Display_MAIL_CMD_Help(int count, char** words);
    // snmp and ntp (cli_snmp_ntp.cpp)
    int Exe_Snmp_Set_IpAddr1_Cmd(int count, char** words);
    int Exe_Snmp_Set_IpAddr2_Cmd(int count, char** words);
    int Exe_Snmp_Set_IpAddr3_Cmd(int count, char** words);
    int Exe_Snmp_Set_Port1_Cmd(int count, char** words);
    int Exe_Snmp_Set_Port2_Cmd(int count, char** words);
    int Exe_Snmp_Set_Port3_Cmd(int count, char** words);
    int Exe_Snmp_Set_Community_Cmd(int count, char** words);
    int Exe_Snmp_Set_Name_Cmd(int count, char** words);
    int Exe_Snmp_Set_Contact_Cmd(int count, char** words);
    int Exe_Snmp_Set_Location_Cmd(int count, char** words);
    int Exe_Snmp_Set_EvtLevel_Cmd(int count, char** words);
    int Exe_Snmp_Set_Path_Cmd(int count, char** words);
    int Exe_SNMP_Info_Cmd(int count, char** words);
    int Display_SNMP_CMD_Help(int count, char** words);
    int Exe_Ntp_Set_IpAddr1_Cmd(int count, char** words);
    int Exe_Ntp_Set_IpAddr2_Cmd(int count, char** words);
    int Exe_Ntp_Set_Timezone_Cmd(int count, char** words);
    int Exe_Ntp_Set_DayLightSaving_Cmd(int count, char** words);
    int Exe_NTP_Info_Cmd(int count, char** words);
    int Display_NTP_CMD_Help(int count, char** words);
    // fcc (cli_fcc.cpp)
    int Exe_Fibre_Info_HostName(int count, char** words);
    int Exe_Fibre_Add_HostName(int count, char** words);
    int Exe_Fibre_Del_HostName(int count, char** words);
    int Exe_Fibre_Info_Filter(int count, char** words);
    int Exe_Fibre_Add_Filter(int count, char** words);
    int Exe_Fibre_Del_Filter(int count, char** words);
    int Display_Fcc_CMD_Help(int count, char** words);

private:
    // The body of both restores (fibre: the fibre-channel platforms' form).
    int RestoreConfigFile(int count, char** words, bool fibre);
    // Shared bodies of the net, mail, snmp and ntp handlers: p= read by its
    // table, then the library call, its result line and result.
    // what: the address's name in the note of how it was stored.
    int SetAddress(int count, char** words, uint32_t (CKivlibCLI::*set)(const char*), const char* what);
    int SetPort(int count, char** words, uint32_t (CKivlibCLI::*set)(uint16_t));
    int SetSnmpTrapIp(int count, char** words, uint32_t index);
    int SetSnmpTrapPort(int count, char** words, uint32_t index);
    // width: the field's bytes; what: the text's name in the note of a cut.
    int SetSnmpText(int count, char** words, uint32_t (CKivlibCLI::*set)(const char*), size_t width,
                    const char* what);
    int SetNtpIp(int count, char** words, uint32_t index);
    // The place of a fibre volume set typed by the user (from 1).
    struct FibreVolumePlace {
        uint8_t port = 0;         // its channel; both channels (2) count as 0
        uint8_t scsiLun = 0;
        uint8_t lunAddress = 0;   // SCSI ID x 8 + LUN
    };
    int FibreVolume(int64_t vol, FibreVolumePlace* place);

    char m_password[16];
};

// The RAID controller command map, without a controller object (the shell
// reads which keys are secret from it).
const CommandCategory<CKivlibCLI>* RaidCommandMap();

}  // namespace zv
