// The SAS adapter command map, its router and the main help page.
#include "commands/sas_commands.h"

namespace zv {

namespace {

using S = CKivlibCLISAS;
#define NB &S::Exe_NotBuilt_Cmd

// Entries marked NB are routed to the shared handler until their command
// set is built; the comment names the handler each one becomes.
const SubCommand<S> kSys[] = {
    {"info", NB},            // Exe_Sys_Info_Cmd
    {"smartmode", NB},       // Exe_Sys_MonHdd_Cmd
    {"ncqmode", NB},         // Exe_Sys_Ncq_Cmd
    {"cachemode", NB},       // Exe_Sys_WriteCache_Cmd
    {"speedmode", NB},       // Exe_Sys_PhyRate_Cmd
    {"cmdxferlen", NB},      // Exe_Sys_CmdXferLen_Cmd
    {"rediscover", NB},      // Exe_Sys_ReDiscover_Cmd
    {"updatebios", NB},      // Exe_Sys_Updatefw_Cmd
    {"-help", NB},           // Display_Sys_CMD_Help
    {"?", NB},               // Display_Sys_CMD_Help
    {nullptr, nullptr},
};
const SubCommand<S> kDisk[] = {
    {"identify", NB},        // Exe_Disk_Identify_Cmd
    {"refresh", NB},         // Exe_Disk_RefreshDisk_Cmd
    {"smartdata", NB},       // Exe_Disk_SmartData_Cmd
    {"smartmode", NB},       // Exe_Disk_SmartMode_Cmd
    {"cachemode", NB},       // Exe_Disk_CacheMode_Cmd
    {"speedmode", NB},       // Exe_Disk_SpeedMode_Cmd
    {"chid", NB},            // Exe_Disk_ChId_Cmd
    {"updatefw", NB},        // Exe_Disk_UpdateFw_Cmd
    {"info", NB},            // Exe_Disk_Info_Cmd
    {"-help", NB},           // Display_Disk_CMD_Help
    {"?", NB},               // Display_Disk_CMD_Help
    {nullptr, nullptr},
};
const SubCommand<S> kExpander[] = {
    {"info", NB},            // Exe_Exp_Info_Cmd
    {"updatefw", NB},        // Exe_Exp_UpdateFw_Cmd
    {"-help", NB},           // Display_Exp_CMD_Help
    {"?", NB},               // Display_Exp_CMD_Help
    {nullptr, nullptr},
};
const SubCommand<S> kPm[] = {
    {"info", NB},            // Exe_PM_Info_Cmd
    {"-help", NB},           // Display_PM_CMD_Help
    {"?", NB},               // Display_PM_CMD_Help
    {nullptr, nullptr},
};
const SubCommand<S> kEnclosure[] = {
    {"info", NB},            // Exe_Enc_Info_Cmd
    {"updatefw", NB},        // Exe_Enc_UpdateFw_Cmd
    {"identify", NB},        // Exe_Enc_Identify_Cmd
    {"-help", NB},           // Display_Enc_CMD_Help
    {"?", NB},               // Display_Enc_CMD_Help
    {nullptr, nullptr},
};
const SubCommand<S> kHw[] = {
    {"info", NB},            // Exe_Hw_Info_Cmd
    {"-help", NB},           // Display_Hw_CMD_Help
    {"?", NB},               // Display_Hw_CMD_Help
    {nullptr, nullptr},
};
const SubCommand<S> kEvent[] = {
    {"clear", NB},           // Exe_Event_Clear_Cmd
    {"info", NB},            // Exe_Event_Info_Cmd
    {"-help", NB},           // Display_Event_CMD_Help
    {"?", NB},               // Display_Event_CMD_Help
    {nullptr, nullptr},
};
const SubCommand<S> kDbg[] = {
    {"reportluns", NB},      // Exe_Dbg_ReportLuns_Cmd
    {"sdinfo", NB},          // Exe_Dbg_SDInfo_Cmd
    {"pageinfo", NB},        // Exe_Dbg_PageInfo_Cmd
    {"flashinfo", NB},       // Exe_Dbg_FlashInfo_Cmd
    {"?", NB},               // Display_Dbg_CMD_Help
    {nullptr, nullptr},
};
const SubCommand<S> kTest[] = {
    {"info", NB},            // Exe_Test_Info_Cmd
    {nullptr, nullptr},
};

#undef NB

const CommandCategory<S> kSasCommandMap[] = {
    {"sys", kSys}, {"disk", kDisk}, {"expander", kExpander}, {"pm", kPm},
    {"enclosure", kEnclosure}, {"hw", kHw}, {"event", kEvent}, {"dbg", kDbg},
    {"test", kTest}, {nullptr, nullptr},
};

}  // namespace

const CommandCategory<CKivlibCLISAS>* CKivlibCLISAS::GetCommandMap() { return kSasCommandMap; }

int CKivlibCLISAS::CmdRouter(int count, char** words) {
    int (CKivlibCLISAS::*handler)(int, char**) = nullptr;
    RouteResult r = FindHandler(GetCommandMap(), count, words, SubMatchRule::CountAll, &handler);
    if (!r.routed) return r.result;
    return CallHandler(this, handler, count, words);
}

void CKivlibCLISAS::Display_Main_CMD_Help() {
    static const HelpLine kLines[] = {
        {"main", "Show Command Categories."},  {"set", "General Settings."},
        {"sys", "System Functions."},          {"disk", "Physical Drive Functions."},
        {"pm", "Port Multiplier Functions."},  {"enc", "Enclosure Functions."},
        {"exp", "Expander Functions."},        {"event", "Event Functions."},
        {"hw", "Hardware Monitor Functions."},
    };
    PrintMainHelpPage(kLines);
}

int CKivlibCLISAS::Exe_NotBuilt_Cmd(int, char**) {
    ErrMsg("Unsupported Command.");
    return 72;
}

}  // namespace zv
