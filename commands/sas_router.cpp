// The SAS adapter command map, its router and the main help page.
#include "commands/sas_commands.h"

namespace zv {

namespace {

using S = CKivlibCLISAS;
// Each table maps a subcommand word to a member handler and ends with a {nullptr, nullptr} row. In
// sys, "-help" and "?" both reach the same help page.
const SubCommand<S> kSys[] = {
    {"info", &S::Exe_Sys_Info_Cmd},
    {"smartmode", &S::Exe_Sys_MonHdd_Cmd},
    {"ncqmode", &S::Exe_Sys_Ncq_Cmd},
    {"cachemode", &S::Exe_Sys_WriteCache_Cmd},
    {"speedmode", &S::Exe_Sys_PhyRate_Cmd},
    {"cmdxferlen", &S::Exe_Sys_CmdXferLen_Cmd},
    {"rediscover", &S::Exe_Sys_ReDiscover_Cmd},
    {"updatebios", &S::Exe_Sys_Updatefw_Cmd},
    {"-help", &S::Display_Sys_CMD_Help},
    {"?", &S::Display_Sys_CMD_Help},
    {nullptr, nullptr},
};
const SubCommand<S> kDisk[] = {
    {"identify", &S::Exe_Disk_Identify_Cmd},
    {"refresh", &S::Exe_Disk_RefreshDisk_Cmd},
    {"smartdata", &S::Exe_Disk_SmartData_Cmd},
    {"smartmode", &S::Exe_Disk_SmartMode_Cmd},
    {"cachemode", &S::Exe_Disk_CacheMode_Cmd},
    {"speedmode", &S::Exe_Disk_SpeedMode_Cmd},
    {"chid", &S::Exe_Disk_ChId_Cmd},
    {"updatefw", &S::Exe_Disk_UpdateFw_Cmd},
    {"info", &S::Exe_Disk_Info_Cmd},
    {"-help", &S::Display_Disk_CMD_Help},
    {"?", &S::Display_Disk_CMD_Help},
    {nullptr, nullptr},
};
const SubCommand<S> kExpander[] = {
    {"info", &S::Exe_Exp_Info_Cmd},
    {"updatefw", &S::Exe_Exp_UpdateFw_Cmd},
    {"-help", &S::Display_Exp_CMD_Help},
    {"?", &S::Display_Exp_CMD_Help},
    {nullptr, nullptr},
};
const SubCommand<S> kPm[] = {
    {"info", &S::Exe_PM_Info_Cmd},
    {"-help", &S::Display_PM_CMD_Help},
    {"?", &S::Display_PM_CMD_Help},
    {nullptr, nullptr},
};
const SubCommand<S> kEnclosure[] = {
    {"info", &S::Exe_Enc_Info_Cmd},
    {"updatefw", &S::Exe_Enc_UpdateFw_Cmd},
    {"identify", &S::Exe_Enc_Identify_Cmd},
    {"-help", &S::Display_Enc_CMD_Help},
    {"?", &S::Display_Enc_CMD_Help},
    {nullptr, nullptr},
};
const SubCommand<S> kHw[] = {
    {"info", &S::Exe_Hw_Info_Cmd},
    {"-help", &S::Display_Hw_CMD_Help},
    {"?", &S::Display_Hw_CMD_Help},
    {nullptr, nullptr},
};
const SubCommand<S> kEvent[] = {
    {"clear", &S::Exe_Event_Clear_Cmd},
    {"info", &S::Exe_Event_Info_Cmd},
    {"-help", &S::Display_Event_CMD_Help},
    {"?", &S::Display_Event_CMD_Help},
    {nullptr, nullptr},
};
// dbg offers only "?" for help, and test has no help entry at all.
const SubCommand<S> kDbg[] = {
    {"reportluns", &S::Exe_Dbg_ReportLuns_Cmd},
    {"sdinfo", &S::Exe_Dbg_SDInfo_Cmd},
    {"pageinfo", &S::Exe_Dbg_PageInfo_Cmd},
    {"flashinfo", &S::Exe_Dbg_FlashInfo_Cmd},
    {"?", &S::Display_Dbg_CMD_Help},
    {nullptr, nullptr},
};
const SubCommand<S> kTest[] = {
    {"info", &S::Exe_Test_Info_Cmd},
    {nullptr, nullptr},
};

// The top-level table, terminated the same way. Each category word names one of the subcommand
// tables above.
const CommandCategory<S> kSasCommandMap[] = {
    {"sys", kSys}, {"disk", kDisk}, {"expander", kExpander}, {"pm", kPm},
    {"enclosure", kEnclosure}, {"hw", kHw}, {"event", kEvent}, {"dbg", kDbg},
    {"test", kTest}, {nullptr, nullptr},
};

}  // namespace

// Both accessors return the same static table, so the free function and the class see one map.
const CommandCategory<CKivlibCLISAS>* SasCommandMap() { return kSasCommandMap; }
const CommandCategory<CKivlibCLISAS>* CKivlibCLISAS::GetCommandMap() { return kSasCommandMap; }

// Routes a command line. FindHandler looks up the category and subcommand in the map. Only when it
// picks a handler is that member called with the same count and words; otherwise FindHandler's own
// result is returned and no handler runs.
int CKivlibCLISAS::CmdRouter(int count, char** words) {
    int (CKivlibCLISAS::*handler)(int, char**) = nullptr;
    RouteResult r = FindHandler(GetCommandMap(), count, words, SubMatchRule::CountAll, &handler);
    if (!r.routed) return r.result;
    return CallHandler(this, handler, count, words);
}

void CKivlibCLISAS::Display_Main_CMD_Help() {
    // The words on this page are printed only. They are not looked up in kSasCommandMap, so the
    // two must be kept in step by hand.
    static const HelpLine kLines[] = {
        {"main", "Show Command Categories."},  {"set", "General Settings."},
        {"sys", "System Functions."},          {"disk", "Physical Drive Functions."},
        {"pm", "Port Multiplier Functions."},  {"enc", "Enclosure Functions."},
        {"exp", "Expander Functions."},        {"event", "Event Functions."},
        {"hw", "Hardware Monitor Functions."},
    };
    PrintMainHelpPage(kLines);
}

}  // namespace zv
