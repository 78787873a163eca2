// The RAID controller command map, its router and the main help page.
#include <cstring>

#include "commands/cli_commands.h"
#include "commands/drive_test_args.h"
#include "commands/files_args.h"
#include "commands/keys_args.h"
#include "commands/raid_args.h"
#include "commands/net_args.h"
#include "commands/settings_args.h"

namespace zv {

namespace {

using C = CKivlibCLI;

// The third member of an entry is the table of the keys its handler reads.
const SubCommand<C> kRsf[] = {
    {"create", &C::Exe_Raid_Create_Cmd, kRsfCreateArgs},
    {"delete", &C::Exe_Raid_Del_Cmd, kRsfRaidArgs},
    {"expand", &C::Exe_Raid_Expand_Cmd, kRsfExpandArgs},
    {"activate", &C::Exe_Raid_Activate_Cmd, kRsfRaidArgs},
    {"createhs", &C::Exe_Raid_Create_HotSpare_Cmd, kRsfCreateHsArgs},
    {"deletehs", &C::Exe_Raid_Delete_HotSpare_Cmd, kRsfDeleteHsArgs},
    {"offline", &C::Exe_Raid_Offline_Cmd, kRsfRaidArgs},
    {"info", &C::Exe_Raid_Info_Cmd, kRsfInfoArgs},
    {"-help", &C::Display_Rsf_CMD_Help},
    {"?", &C::Display_Rsf_CMD_Help},
    {nullptr, nullptr},
};

// Each table ends with a {nullptr, nullptr} entry, and both -help and ? lead to the set's help
// page. Entries with no third member, such as stopcheck, genkey2 and unlock here, name no key
// table.
const SubCommand<C> kVsf[] = {
    {"create", &C::Exe_Vol_Create_Cmd, kVsfCreateArgs},
    {"delete", &C::Exe_Vol_Del_Cmd, kVsfVolArgs},
    {"modify", &C::Exe_Vol_Modify_Cmd, kVsfModifyArgs},
    {"check", &C::Exe_Vol_Start_Check_Cmd, kVsfVolArgs},
    {"stopcheck", &C::Exe_Vol_Stop_Check_Cmd},
    {"info", &C::Exe_Vol_Info_Cmd, kVsfInfoArgs},
    {"create5060", &C::Exe_Vol_Create_R5060_Cmd, kVsfCreate5060Args},
    {"genkey", &C::Exe_Vol_GenerateKeyFile_Cmd, kVsfGenKeyArgs},
    {"genkey2", &C::Exe_Vol_GenerateKeyFile2_Cmd},
    {"lock", &C::Exe_Vol_MakeAESKeyInvalid_Cmd, kVsfVolArgs},
    {"unlock", &C::Exe_Vol_MakeAESKeyValid_Cmd},
    {"dlkey", &C::Exe_Vol_DownloadKeyFile_Cmd, kVsfDlKeyArgs},
    {"scheck", &C::Exe_Vol_ScheduleVolumeCheck_Cmd, kVsfScheduleArgs},
    {"-help", &C::Display_Vsf_CMD_Help},
    {"?", &C::Display_Vsf_CMD_Help},
    {nullptr, nullptr},
};

// delete and fail share kDiskDrvArgs, and dctest, abortrwtest and checkrwtest share
// kDiskDrvListArgs, while sttest and rwtest each have a table of their own.
const SubCommand<C> kDisk[] = {
    {"create", &C::Exe_Disk_Create_Cmd, kDiskCreateArgs},
    {"delete", &C::Exe_Disk_Del_Cmd, kDiskDrvArgs},
    {"modify", &C::Exe_Disk_Modify_Cmd, kDiskModifyArgs},
    {"fail", &C::Exe_Disk_Fail_Cmd, kDiskDrvArgs},
    {"info", &C::Exe_Disk_Info_Cmd, kDiskInfoArgs},
    {"identify", &C::Exe_Disk_Identify_Cmd, kDiskIdentifyArgs},
    {"smart", &C::Exe_Disk_Smart_Cmd, kDiskSmartArgs},
    {"dctest", &C::Exe_Disk_Dctest_Cmd, kDiskDrvListArgs},
    {"sttest", &C::Exe_Disk_Sttest_Cmd, kDiskSttestArgs},
    {"rwtest", &C::Exe_Disk_Rwtest_Cmd, kDiskRwtestArgs},
    {"abortrwtest", &C::Exe_Disk_AbortRwtest_Cmd, kDiskDrvListArgs},
    {"checkrwtest", &C::Exe_Disk_CheckRwtest_Cmd, kDiskDrvListArgs},
    {"-help", &C::Display_Disk_CMD_Help},
    {"?", &C::Display_Disk_CMD_Help},
    {nullptr, nullptr},
};

// Each key table here matches the one its handler in cli_net.cpp builds its ArgReader from:
// kPByteArgs for dhcp, kPTextArgs for the address and mac commands, kNetPortArgs for the three
// ports. info reads no keys.
const SubCommand<C> kNet[] = {
    {"dhcp", &C::Exe_Net_SetDHCP_Cmd, kPByteArgs},
    {"ipaddr", &C::Exe_Net_SetIP_Cmd, kPTextArgs},
    {"gateway", &C::Exe_Net_SetGateWay_Cmd, kPTextArgs},
    {"netmask", &C::Exe_Net_SetNetMask_Cmd, kPTextArgs},
    {"mac", &C::Exe_Net_SetMAC_Cmd, kPTextArgs},
    {"info", &C::Exe_Net_Info_Cmd},
    {"httpport", &C::Exe_Net_SetHTTPPort_Cmd, kNetPortArgs},
    {"telnetport", &C::Exe_Net_SetTelnetPort_Cmd, kNetPortArgs},
    {"smtpport", &C::Exe_Net_SetSMTPPort_Cmd, kNetPortArgs},
    {"-help", &C::Display_Net_CMD_Help},
    {"?", &C::Display_Net_CMD_Help},
    {nullptr, nullptr},
};

// Most settings commands read the shared kSettingByteArgs table. The entries from tler through
// bootphy use the same handlers as the same names in kAdsys, and the handler behind advaninfo is
// the one kAdsys calls info.
const SubCommand<C> kSys[] = {
    {"beeper", &C::Exe_Sys_Beeper_Cmd, kBeeperArgs},
    {"info", &C::Exe_Sys_Info_Cmd},
    {"changepwd", &C::Exe_Sys_ChangPassword_Cmd, kPasswordArgs},
    {"mode", &C::Exe_Sys_ChangMode_Cmd, kHostModeArgs},
    {"changept", &C::Exe_Sys_ChangRebuildPriorityMode_Cmd, kPriorityArgs},
    {"maxspeed", &C::Exe_Sys_MaxSpeed_Cmd, kPriorityArgs},
    {"updatefw", &C::Exe_Sys_Updatefw_Cmd, kFilePathArgs},
    {"unitserial", &C::Exe_Sys_UnitSerial_Cmd, kNameArgs},
    {"diskcache", &C::Exe_Sys_DiskCache_Cmd, kSettingByteArgs},
    {"hddreadahead", &C::Exe_Sys_HDDReadAhead_Cmd, kSettingByteArgs},
    {"truncation", &C::Exe_Sys_TruncateMode_Cmd, kSettingByteArgs},
    {"smartpoll", &C::Exe_Sys_SmartHddPoll_Cmd, kSettingByteArgs},
    {"autoact", &C::Exe_Sys_AutoActivate_Cmd, kSettingByteArgs},
    {"hddled", &C::Exe_Sys_EmptyHddLED_Cmd, kSettingByteArgs},
    {"cpufan", &C::Exe_Sys_CPUFanDetect_Cmd, kSettingByteArgs},
    {"ncq", &C::Exe_Sys_SataNCQ_Cmd, kSettingByteArgs},
    {"volreadahead", &C::Exe_Sys_VolReadAhead_Cmd, kSettingByteArgs},
    {"hddqdepth", &C::Exe_Sys_HddQueueDepth_Cmd, kSettingByteArgs},
    {"synctime", &C::Exe_Sys_SyncTime_Cmd, kSettingByteArgs},
    {"getrtctime", &C::Exe_Sys_GetRTCTime_Cmd},
    {"setpwrbt", &C::Exe_Sys_NumberOfPwr_Cmd, kSettingByteArgs},
    {"getpwrbt", &C::Exe_Sys_GetPwrButton_Cmd},
    {"ses2support", &C::Exe_Sys_SES2_Support_Cmd, kSettingByteArgs},
    {"maxcmdlen", &C::Exe_Sys_MaxCmdLen_Cmd, kSettingByteArgs},
    {"savebin", &C::Exe_Sys_SaveRomCfg_CFG_Cmd, kFilePathArgs},
    {"restorebin", &C::Exe_Sys_RestoreRomCfg_CFG_Cmd, kRestorePathArgs},
    {"restartctrl", &C::Exe_Sys_RestartCtrl_Cmd},
    {"logout", &C::Exe_Sys_Logout_Cmd},
    {"showcfg", &C::Exe_Sys_ShowCFG_Cmd},
    {"vendorname", &C::Exe_Sys_VendorName_Cmd, kNameArgs},
    {"modelname", &C::Exe_Sys_ModelName_Cmd, kNameArgs},
    {"serial", &C::Exe_Sys_Serial_Cmd, kNameArgs},
    {"writesame", &C::Exe_Sys_WriteSameUsage_Cmd, kSettingByteArgs},
    {"hpdforrebuilding", &C::Exe_Sys_HotPlugDiskUsage_Cmd, kSettingByteArgs},
    {"smartop", &C::Exe_Sys_SmartOption_Cmd, kSettingByteArgs},
    {"smartpi", &C::Exe_Sys_SmartPollingInterval_Cmd, kSettingByteArgs},
    {"tler", &C::Exe_Sys_Tler_Cmd, kSettingByteArgs},
    {"timeout", &C::Exe_Sys_Timeout_Cmd, kSettingByteArgs},
    {"retrycnt", &C::Exe_Sys_RetryCount_Cmd, kSettingByteArgs},
    {"bufthre", &C::Exe_Sys_BufferThreshold_Cmd, kSettingByteArgs},
    {"readahead", &C::Exe_Sys_ReadAhead_Cmd, kSettingByteArgs},
    {"avstreams", &C::Exe_Sys_AVStreams_Cmd, kSettingByteArgs},
    {"optavrec", &C::Exe_Sys_OptimizeAVRecoding_Cmd, kSettingByteArgs},
    {"opthdedit", &C::Exe_Sys_OptimizeHDEditing_Cmd, kSettingByteArgs},
    {"sasmux", &C::Exe_Sys_SASMux_Cmd, kSettingByteArgs},
    {"bootphy", &C::Exe_Sys_Boot_Phy_Status_Cmd, kSettingByteArgs},
    {"advaninfo", &C::Exe_Sys_AdvanInfo_CFG_Cmd},
    {"-help", &C::Display_Sys_CMD_Help},
    {"?", &C::Display_Sys_CMD_Help},
    {nullptr, nullptr},
};

// The first ten entries point to the same handlers as in kSys, so a change to one of them shows in
// both sets. readmargin, writemargin, readdiscard and specifichddspeed are routed only here.
const SubCommand<C> kAdsys[] = {
    {"tler", &C::Exe_Sys_Tler_Cmd, kSettingByteArgs},
    {"timeout", &C::Exe_Sys_Timeout_Cmd, kSettingByteArgs},
    {"retrycnt", &C::Exe_Sys_RetryCount_Cmd, kSettingByteArgs},
    {"bufthre", &C::Exe_Sys_BufferThreshold_Cmd, kSettingByteArgs},
    {"readahead", &C::Exe_Sys_ReadAhead_Cmd, kSettingByteArgs},
    {"avstreams", &C::Exe_Sys_AVStreams_Cmd, kSettingByteArgs},
    {"optavrec", &C::Exe_Sys_OptimizeAVRecoding_Cmd, kSettingByteArgs},
    {"opthdedit", &C::Exe_Sys_OptimizeHDEditing_Cmd, kSettingByteArgs},
    {"sasmux", &C::Exe_Sys_SASMux_Cmd, kSettingByteArgs},
    {"bootphy", &C::Exe_Sys_Boot_Phy_Status_Cmd, kSettingByteArgs},
    {"readmargin", &C::Exe_Sys_ReadPerformanceMargin_Cmd, kSettingByteArgs},
    {"writemargin", &C::Exe_Sys_WritePerformanceMargin_Cmd, kSettingByteArgs},
    {"readdiscard", &C::Exe_Sys_ReadAndDiscardParityData_CFG_Cmd, kSettingByteArgs},
    {"specifichddspeed", &C::Exe_Sys_SATAHDDSpeed_Cmd, kHddSpeedArgs},
    {"info", &C::Exe_Sys_AdvanInfo_CFG_Cmd},
    {"-help", &C::Display_Adsys_CMD_Help},
    {"?", &C::Display_Adsys_CMD_Help},
    {nullptr, nullptr},
};

// The four timing commands read kSettingByteArgs; info takes no keys.
const SubCommand<C> kHddpwr[] = {
    {"spoweron", &C::Exe_HddPwr_StaggerPowerOn_Cmd, kSettingByteArgs},
    {"tlowpwridle", &C::Exe_HddPwr_TimeToLowPwrIdle_Cmd, kSettingByteArgs},
    {"tlowrpmmode", &C::Exe_HddPwr_TimeToLowRPMMode_Cmd, kSettingByteArgs},
    {"spindown", &C::Exe_HddPwr_SpinDownHdd_Cmd, kSettingByteArgs},
    {"info", &C::Exe_HddPwr_Info_Cmd},
    {"-help", &C::Display_HddPwr_CMD_Help},
    {"?", &C::Display_HddPwr_CMD_Help},
    {nullptr, nullptr},
};

// Neither event command names a key table.
const SubCommand<C> kEvent[] = {
    {"info", &C::Exe_Event_Info_Cmd},
    {"clear", &C::Exe_Event_Clear_Cmd},
    {"-help", &C::Display_Event_CMD_Help},
    {"?", &C::Display_Event_CMD_Help},
    {nullptr, nullptr},
};

// Only info and the two help aliases are routed in hw.
const SubCommand<C> kHw[] = {
    {"info", &C::Exe_Hw_Info_Cmd},
    {"-help", &C::Display_Hw_CMD_Help},
    {"?", &C::Display_Hw_CMD_Help},
    {nullptr, nullptr},
};

// The four mailto entries have separate handlers but share kMailToArgs.
const SubCommand<C> kMail[] = {
    {"ipaddr", &C::Exe_Mail_Set_IpAddr_Cmd, kPTextArgs},
    {"account", &C::Exe_Mail_Set_Account_Cmd, kMailAccountArgs},
    {"sender", &C::Exe_Mail_Set_Sender_Cmd, kMailSenderArgs},
    {"mailto1", &C::Exe_Mail_Set_MailTo1_Cmd, kMailToArgs},
    {"mailto2", &C::Exe_Mail_Set_MailTo2_Cmd, kMailToArgs},
    {"mailto3", &C::Exe_Mail_Set_MailTo3_Cmd, kMailToArgs},
    {"mailto4", &C::Exe_Mail_Set_MailTo4_Cmd, kMailToArgs},
    {"evtlevel", &C::Exe_Mail_Set_EvtLevel_Cmd, kMailLevelArgs},
    {"noevtfor24h", &C::Exe_Mail_Set_NoLevel_Cmd, kMailNoEventArgs},
    {"info", &C::Exe_MAIL_Info_Cmd},
    {"-help", &C::Display_MAIL_CMD_Help},
    {"?", &C::Display_MAIL_CMD_Help},
    {nullptr, nullptr},
};

// The three address entries and the text settings share kPTextArgs, and the three port entries
// share kSnmpPortArgs.
const SubCommand<C> kSnmp[] = {
    {"ipaddr1", &C::Exe_Snmp_Set_IpAddr1_Cmd, kPTextArgs},
    {"ipaddr2", &C::Exe_Snmp_Set_IpAddr2_Cmd, kPTextArgs},
    {"ipaddr3", &C::Exe_Snmp_Set_IpAddr3_Cmd, kPTextArgs},
    {"port1", &C::Exe_Snmp_Set_Port1_Cmd, kSnmpPortArgs},
    {"port2", &C::Exe_Snmp_Set_Port2_Cmd, kSnmpPortArgs},
    {"port3", &C::Exe_Snmp_Set_Port3_Cmd, kSnmpPortArgs},
    {"community", &C::Exe_Snmp_Set_Community_Cmd, kPTextArgs},
    {"name", &C::Exe_Snmp_Set_Name_Cmd, kPTextArgs},
    {"contact", &C::Exe_Snmp_Set_Contact_Cmd, kPTextArgs},
    {"location", &C::Exe_Snmp_Set_Location_Cmd, kPTextArgs},
    {"evtlevel", &C::Exe_Snmp_Set_EvtLevel_Cmd, kSnmpLevelArgs},
    {"path", &C::Exe_Snmp_Set_Path_Cmd, kSnmpPathArgs},
    {"info", &C::Exe_SNMP_Info_Cmd},
    {"-help", &C::Display_SNMP_CMD_Help},
    {"?", &C::Display_SNMP_CMD_Help},
    {nullptr, nullptr},
};

// The address entries take kPTextArgs; timezone and daylightsaving have tables of their own.
const SubCommand<C> kNtp[] = {
    {"ipaddr1", &C::Exe_Ntp_Set_IpAddr1_Cmd, kPTextArgs},
    {"ipaddr2", &C::Exe_Ntp_Set_IpAddr2_Cmd, kPTextArgs},
    {"timezone", &C::Exe_Ntp_Set_Timezone_Cmd, kNtpZoneArgs},
    {"daylightsaving", &C::Exe_Ntp_Set_DayLightSaving_Cmd, kNtpDaylightArgs},
    {"info", &C::Exe_NTP_Info_Cmd},
    {"-help", &C::Display_NTP_CMD_Help},
    {"?", &C::Display_NTP_CMD_Help},
    {nullptr, nullptr},
};

// nameinfo is the only fcc command without a key table.
const SubCommand<C> kFcc[] = {
    {"nameadd", &C::Exe_Fibre_Add_HostName, kFccNameAddArgs},
    {"namedel", &C::Exe_Fibre_Del_HostName, kFccNameDelArgs},
    {"nameinfo", &C::Exe_Fibre_Info_HostName},
    {"filteradd", &C::Exe_Fibre_Add_Filter, kFccFilterAddArgs},
    {"filterdel", &C::Exe_Fibre_Del_Filter, kFccFilterDelArgs},
    {"filterinfo", &C::Exe_Fibre_Info_Filter, kFccFilterInfoArgs},
    {"-help", &C::Display_Fcc_CMD_Help},
    {"?", &C::Display_Fcc_CMD_Help},
    {nullptr, nullptr},
};

// Both debug commands have their own key tables.
const SubCommand<C> kDebug[] = {
    {"dump", &C::Exe_Debug_Dump_Cmd, kDebugDumpArgs},
    {"test", &C::Exe_Debug_Test_Cmd, kDebugTestArgs},
    {"-help", &C::Display_DEBUG_CMD_Help},
    {"?", &C::Display_DEBUG_CMD_Help},
    {nullptr, nullptr},
};

// Fourteen categories, closed by {nullptr, nullptr}; this is the table CmdRouter searches through
// GetCommandMap.
const CommandCategory<C> kRaidCommandMap[] = {
    {"rsf", kRsf},     {"vsf", kVsf},       {"disk", kDisk},   {"net", kNet},
    {"sys", kSys},     {"adsys", kAdsys},   {"hddpwr", kHddpwr}, {"event", kEvent},
    {"hw", kHw},       {"mail", kMail},     {"snmp", kSnmp},   {"ntp", kNtp},
    {"fcc", kFcc},     {"debug", kDebug},   {nullptr, nullptr},
};

}  // namespace

// Gives callers without an instance the same table that GetCommandMap returns.
const CommandCategory<CKivlibCLI>* RaidCommandMap() { return kRaidCommandMap; }
// Member form used by CmdRouter; both accessors return kRaidCommandMap.
const CommandCategory<CKivlibCLI>* CKivlibCLI::GetCommandMap() { return kRaidCommandMap; }

// Routes one command line. FindHandler picks the category and sub-command from words under the
// StopAtExact rule and fills handler. When it does not route, its own result is returned
// unchanged.
int CKivlibCLI::CmdRouter(int count, char** words) {
    // Stays null unless FindHandler routes; it is read only after r.routed has been checked.
    int (CKivlibCLI::*handler)(int, char**) = nullptr;
    RouteResult r = FindHandler(GetCommandMap(), count, words, SubMatchRule::StopAtExact, &handler);
    // Routing comes before the port check, so an unmatched sub-command under net, ntp or mail gets
    // FindHandler's result even on a controller without the port.
    if (!r.routed) return r.result;
    // The network categories need the management port.
    if ((EqualsNoCase(r.category, "net") || EqualsNoCase(r.category, "ntp") ||
         EqualsNoCase(r.category, "mail")) &&
        CachedSysInfo().hasEthernet == 0) {
        // Only these three categories, compared by name without regard to case, are checked
        // against hasEthernet in the cached system info. When the check fails, the handler is not
        // called and 1 is returned.
        ErrMsg("This Controller Has No Onboard NIC.");
        return 1;
    }
    // The handler receives the same count and words that FindHandler was given.
    return CallHandler(this, handler, count, words);
}

// These page lines are kept apart from kRaidCommandMap. main and set appear here but are not
// categories of that map, and fcc and debug are routed but not listed, so a category added to the
// map needs its own line here.
void CKivlibCLI::Display_Main_CMD_Help() {
    static const HelpLine kLines[] = {
        {"main", "Show Command Categories."},   {"set", "General Settings."},
        {"rsf", "RaidSet Functions."},          {"vsf", "VolumeSet Functions."},
        {"disk", "Physical Drive Functions."},  {"sys", "System Functions."},
        {"adsys", "Advanced System Functions."}, {"hddpwr", "Hdd Power Management."},
        {"net", "Ethernet Functions."},         {"event", "Event Functions."},
        {"hw", "Hardware Monitor Functions."},  {"mail", "Mail Notification Functions."},
        {"snmp", "SNMP Functions."},            {"ntp", "NTP Functions."},
    };
    PrintMainHelpPage(kLines);
}

}  // namespace zv
