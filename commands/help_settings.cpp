// The help pages of sys, adsys and hddpwr, as data.
#include <string>
#include <vector>

#include "commands/cli_commands.h"
#include "console/help.h"

namespace zv {

namespace {

// Headings of the three pages, each ending with the rule. kHelpRule repeats that rule to close
// whichever page is shown.
const char* const kSysHelpHead[] = {
    "",
    "Sub-Command & Parameters Of [ sys ]",
    "Sub-Command Description",
    "===============================================================================",
};
// adsys heading, used by both branches of Display_Adsys_CMD_Help.
const char* const kAdsysHelpHead[] = {
    "",
    "Sub-Command & Parameters Of [ adsys ]",
    "Sub-Command Description",
    "===============================================================================",
};
// hddpwr heading. That page is always heading, entries and rule, in that order.
const char* const kHddpwrHelpHead[] = {
    "",
    "Sub-Command & Parameters Of [ hddpwr ]",
    "Sub-Command Description",
    "===============================================================================",
};
// Single closing rule appended last on the sys, adsys and hddpwr pages. Every section that can
// come right before it ends with an empty string, so a blank line always precedes the rule.
const char* const kHelpRule[] = {
    "===============================================================================",
};

// Always.
const char* const kSysHelpFirst[] = {
    "beeper      Parameter: <p=<0(mute)|1(disabled)|2(enabled)>>",
    "            Fn: Beeper Settings.",
    "            Ex: Mute Beeper.",
    "            Command: sys beeper p=0 [Enter]",
    "",
    "changepwd   Parameter: <p=xxx>",
    "            Fn: Change Password. The Valid Characters [0-9][A-Z][a-z].",
    "            Ex: Change Password To \"60739\".",
    "            Command: sys changepwd p=60739 [Enter]",
    "",
    "mode        Parameter: <p=<0(RAID)|1(JBOD)>>",
    "            Fn: Change The Host Mode.",
    "            Ex: Suppose The Current Host Mode Is 'RAID',",
    "                Change The Host Mode To JBOD.",
    "            Command: sys mode p=1 [Enter]",
    "",
    "changept    Parameter: <p=<0(ULow)|1(Low)|2(Medium)|3(High)>>",
    "            Fn: Change The Background Task Priority.",
    "            Ex: Change The Background Task Priority To High(3).",
    "            Command: sys changept p=3 [Enter]",
    "",
};

// SATA controllers (interface type 2).
const char* const kSysHelpSata[] = {
    "maxspeed    Parameter: <p=<0(SATA150)|1(SATA150+NCQ)|",
    "                           2(SATA300)|3(SATA300+NCQ)>> (For SATA)",
    "            Fn: Change The Max Speed.",
    "            Ex: Change The Max Speed To SATA300+NCQ(3).",
    "            Command: sys maxspeed p=3 [Enter]",
    "",
    "smartpoll   Parameter: <p=<0(disabled)|1(enabled)>>",
    "            Fn: HDD SMART Status Polling.",
    "            Ex: Configure HDD SMART Status Polling As DISABLED.",
    "            Command: sys smartpoll p=0 [Enter]",
    "",
};

// SAS controllers (interface type 3).
const char* const kSysHelpSas[] = {
    "ncq         Parameter: <p=<0(enabled)|1(disabled)>>",
    "            Fn: SATA NCQ Support Configuration.",
    "            Ex: Configure SATA NCQ Support As ENABLED.",
    "            Command: sys ncq p=0 [Enter]",
    "",
    "hddqdepth   Parameter: <p=<0(1)|1(2)|2(4)|3(8)|4(16)|5(32)>>",
    "            Fn: HDD Queue Depth Configuration.",
    "            Ex: Configure HDD Queue Depth As 1.",
    "            Command: sys hddqdepth p=0 [Enter]",
    "",
    "sasmux      Parameter: <p=<0(auto)|1(internal)|2(external)>.",
    "            Fn: Set The SAS Mux.",
    "            Ex: Set SAS Mux To Auto.",
    "            Command: sys sasmux p=0 [Enter]",
    "",
    "ses2support Parameter: <p=<0(enabled)|1(disabled)>.",
    "            Fn: Set The SES2 Support.",
    "            Ex: Set SES2 Support To Enabled.",
    "            Command: sys ses2support p=0 [Enter]",
    "",
    "maxcmdlen   Parameter: <p=<0(148K)|1(256K)|2(512K)|3(1M)|4(2M)|5(4M)>.",
    "            Fn: Set The Max Command Length.",
    "            Ex: Set Max Command Length To 4M.",
    "            Command: sys maxcmdlen p=5 [Enter]",
    "",
};

// Always.
const char* const kSysHelpDrives[] = {
    "diskcache   Parameter: <p=<0(auto)|1(enabled)|2(disabled)>>",
    "            Fn: Disk Write Cache Mode.",
    "            Ex: Configure The Disk Cache As AUTO.",
    "            Command: sys diskcache p=0 [Enter]",
    "",
    "hddreadahead Parameter: <p=<0(enabled)|1(disabled-MAXTOR)|2(disabled)>>",
    "            Fn: HDD Read Ahead Cache.",
    "            Ex: Configure The HDD Read Ahead Cache As ENABLED.",
    "            Command: sys hddreadahead p=0 [Enter]",
    "",
    "truncation  Parameter: <p=<0(10G)|1(1G)|2(disabled)>>",
    "            Fn: Disk Capacity Truncation Mode.",
    "            Ex: Configure Disk Capacity Truncation Mode As Multiples Of 10G.",
    "            Command: sys truncation p=0 [Enter]",
    "",
    "autoact     Parameter: <p=<0(disabled)|1(enabled)>>",
    "            Fn: Auto Activate Incomplete Raid.",
    "            Ex: Configure Auto Activate Incomplete Raid As DISABLED.",
    "            Command: sys autoact p=0 [Enter]",
    "",
    "cpufan      Parameter: <p=<0(enabled)|1(disabled)>>",
    "            Fn: Controller Fan Detection.",
    "            Ex: Configure Controller Fan Detection As ENABLED.",
    "            Command: sys cpufan p=0 [Enter]",
    "",
    "hddled      Parameter: <p=<0(on)|1(off)>>",
    "            Fn: Empty HDD Slot LED.",
    "            Ex: Configure Empty HDD Slot LED As ON.",
    "            Command: sys hddled p=0 [Enter]",
    "",
    "volreadahead  Parameter: <p=<0(normal)|1(aggressive)|2(conservative)|",
    "                             3(disabled)>>",
    "            Fn: VolumeSet Read-Ahead Configuration.",
    "            Ex: Configure VolumeSet Read-Ahead As NORMAL.",
    "            Command: sys volreadahead p=0 [Enter]",
    "",
    "writesame   Parameter: <p=<0(SAS And SATA)|1(SAS Only)|2(SATA Only)>>",
    "            Fn: Write Same Configuration.",
    "            Ex: Configure Write Same To SAS And SATA.",
    "            Command: sys writesame p=0 [Enter]",
    "",
    "hpdforrebuilding  Parameter: <p=<0(blank disk only)|1(always)|2(disabled)>>",
    "            Fn: Hot Plugged Disk For Rebuilding.",
    "            Ex: Configure Hot Plugged Disk For Rebuilding As ALWAYS.",
    "            Command: sys hpdforrebuilding p=1 [Enter]",
    "",
    "smartop     Parameter: <p=<0(failed the disk)|",
    "                           1(failed the disk if hot spare exist)|",
    "                           2(alert only)>>",
    "            Fn: SMART Option For HDD.",
    "            Ex: Configure SMART Option For HDD As ",
    "               \"Failed the Disk If Hot Spare Exist\".",
    "            Command: sys smartoption p=1 [Enter]",
    "",
    "smartpi     Parameter: <p=<0(on demand)|",
    "                           1(30 seconds)|",
    "                           2(1 min)|",
    "                           3(5 mins)|",
    "                           4(10 mins)|",
    "                           5(20 mins)|",
    "                           6(30 mins)|",
    "                           7(1 hour)|",
    "                           8(2 hours)|",
    "                           9(3 hours)|",
    "                          10(6 hours)|",
    "                          11(12 hours)>>",
    "            Fn: SMART Polling Interval.",
    "            Ex: Configure SMART SMART Polling Interval As \"10 Minutes\".",
    "            Command: sys smartpollinginterval p=4 [Enter]",
    "",
};

// Always.
const char* const kSysHelpFiles[] = {
    "updatefw    Parameter: <path=<PATH_OF_FIRMWARE_FILE>>",
    "            Fn: Firmware Updating.",
    "            Ex: Update Firmware And File Path Is In [C:\\FW\\KIV7350FIRM.BIN].",
    "            Command: sys updatefw path=c:\\fw\\kiv7350firm.bin [Enter]",
    "",
    "showcfg     Parameter: None.",
    "            Fn: Display System Configuration.",
    "            Command: sys showcfg [Enter]",
    "",
    "savebin     Parameter: <path=<PATH_OF_FILE>>",
    "            Fn: Save Individual Controller Configuration Into File.",
    "            Ex: File Path Is In [C:\\ctlr1.bin].",
    "            Command: sys savebin path=c:\\ctrlr1.bin [Enter]",
    "",
    "restorebin  Parameter: <path=<PATH_OF_FILE>>",
    "            Fn: Restore Individual Controller Configuration From A File.",
    "            Ex: File Path Is In [C:\\ctlr1.bin].",
    "            Command: sys restorebin path=c:\\ctrlr1.bin [Enter]",
    "",
    "info        Parameter: None.",
    "            Fn: Display System Info.",
    "            Command: sys info [Enter]",
    "",
};

// While extended help is on (set helpex=on): the entries adsys shares with
// sys, there with "sys" in their Command lines, then this one.
const char* const kSysHelpAdvanInfo[] = {
    "advaninfo   Parameter: None.",
    "            Fn: Display Advanced Feature System Info.",
    "            Command: sys advaninfo [Enter]",
    "",
};

// SATA controllers (interface type 2) only, although smartpoll is a sys word.
const char* const kAdsysHelpSmartPoll[] = {
    "smartpoll   Parameter: <p=<0(Disabled)|1(Enabled)>>",
    "            Fn: HDD SMART Status Polling.",
    "            Ex: Configure HDD SMART Status Polling As DISABLED.",
    "            Command: adsys smartpoll p=0 [Enter]",
    "",
};

// The words adsys shares with sys.
const char* const kAdsysHelpShared[] = {
    "tler        Parameter: <p=<0(Default)|1(Disabled)|2(5 Seconds)|3(6 Seconds)|",
    "                           4(7 Seconds)>>",
    "            Fn: TLER (Time-Limited Error Recovery) Functions Provide Support",
    "                For WD Caviar RE (RAID) Series Disks.",
    "            Ex: Configure TLER As DEFAULT.",
    "            Command: adsys tler p=0 [Enter]",
    "",
    "timeout     Parameter: <p=<0(8 Seconds)|1(7 Seconds)|2(6 Seconds)|",
    "                           3(5 Seconds)|4(4 Seconds)|5(3 Seconds)|",
    "                           6(12 Seconds)|7(17 Seconds)|8(22 Seconds)|",
    "                           9(27 Seconds)|10(32 Seconds)>>",
    "            Fn: Indicating The Time That RAID Controller Will Wait For",
    "                A Hard Disk To Respond To A Command.",
    "            Ex: Configure Timeout As 8 Seconds.",
    "            Command: adsys timeout p=0 [Enter]",
    "",
    "retrycnt    Parameter: <p=<0(2 Times)|1(3 Times)>>",
    "            Fn: Indicating The Number Of Access That Will Be Attempted",
    "                Before The Current Command From The RAID Controller To The",
    "                Disk Drive Is Aborted.",
    "            Ex: Configure Retry Count As 2 Times.",
    "            Command: adsys retrycnt p=0 [Enter]",
    "",
    "bufthre     Parameter: <p=<0(75%)|1(50%)|2(25%)|3(5%)>>",
    "            Fn: Indicating The percentage Of Data Should Be Kept In Resident",
    "                Cache Memory Before Controller Starts To Flush Data",
    "                Onto The Hard Drives.",
    "            Ex: Configure Buffer Threshold As 75%.",
    "            Command: adsys bufthre p=0 [Enter]",
    "",
    "readahead   Parameter: <p=<0(Auto)|1(512K)|2(1MB)|3(2MB)|4(4MB)|5(6MB)|",
    "                           6(8MB)|7(10MB)|8(12MB)|9(14MB)|10(16MB)>>",
    "            Fn: Controller ReadAhead Cache Size Configuration.",
    "            Ex: Configure Controller ReadAhead Cache Size As AUTO.",
    "            Command: adsys readahead p=0 [Enter]",
    "",
    "avstreams   Parameter: <p=<0(6)|1(11)|2(16)|3(21)|4(26)|5(31)|6(36)|7(56)|",
    "                           8(76)|9(96)|10(116)|11(136)|12(156)|13(176)|14(196)|",
    "                           15(216)|16(236)|17(256)>>",
    "            Fn: AV(Audio/Video) Stream Configuration",
    "            Ex: Configure AV Stream As 6.",
    "            Command: adsys avstreams p=0 [Enter]",
    "",
    "optavrec    Parameter: <p=<0(Disabled)|1(Mode1)|2(Mode2)|3(Mode3)>>",
    "            Fn: Optimize AV(Audio/Video) Recoding",
    "            Ex: Configure Optimize AV Recording As DISABLED.",
    "            Command: adsys optavrec p=0 [Enter]",
    "",
    "opthdedit   Parameter: <p=<0(Disabled)|1(MAC Mode 1)|2(MAC Mode 2)|",
    "                           3(MAC Mode 3)|4(Windows)>>",
    "            Fn: Controller Optimize HD Edition Configuration.",
    "            Ex: Configure Optimize HD Edition As DISABLED.",
    "            Command: adsys opthdedit p=0 [Enter]",
    "",
};

// Entries shown only on the adsys page. SysCommandLines copies kAdsysHelpShared alone, so none of
// these, including adsys info, appear on the sys page.
const char* const kAdsysHelpOwn[] = {
    "readmargin  Parameter: <p=<0~30>>",
    "            Fn: Configure Read Performance Margin.",
    "            Ex: Configure Read Performance Margin As 10%",
    "            Command: adsys readmargin p=10 [Enter]",
    "",
    "writemargin Parameter: <p=<0~30>>",
    "            Fn: Configure Write Performance Margin.",
    "            Ex: Configure Write Performance Margin As 10%",
    "            Command: adsys writemargin p=10 [Enter]",
    "",
    "readdiscard Parameter: <p=<0(Disabled)|1(Enabled)>>",
    "            Fn: Configure Read And Discard Parity Data.",
    "            Ex: Configure Read And Discard Parity Data As DISABLED",
    "            Command: adsys readdiscard p=0 [Enter]",
    "",
    "specifichddspeed Parameter: <vendor=<0(WDC)|1(Hitachi)|2(Seagate)>>",
    "                            <speed=<0(Default)|1(1.5G)|2(3.0G)|3(6.0G)>>",
    "            Ex: Configure WDC Sata HDD Speed As 6.0G",
    "            Command: adsys specifichddspeed vendor=0 speed=3 [Enter]",
    "",
    "info        Parameter: None.",
    "            Fn: Display Advanced Feature System Info.",
    "            Command: adsys info [Enter]",
    "",
};

// hddpwr entries in display order. The last one ends with an empty string ahead of the closing
// rule.
const char* const kHddpwrHelpEntries[] = {
    "spoweron    Parameter: <p=<0(0.4)|1(0.7)|2(1.0)|3(1.5)|4(2.0)|5(2.5)|",
    "                        6(3.0)|7(3.5)|8(4.0)|9(4.5)|10(5.0)|11(5.5)|",
    "                        12(6.0)>>",
    "            Fn: Stagger Power On Control.",
    "            Ex: Configure Stagger Power On Control As \"0.7\".",
    "            Command: hddpwr spoweron p=1 [Enter]",
    "",
    "tlowpwridle Parameter: <p=<0(Disabled)|1(2)|2(3)|3(4)|4(5)|5(6)|6(7)>>",
    "            Fn: Time To Hdd Low Power Idle.",
    "            Ex: Configure Time To Hdd Low Power Idle As DISABLED.",
    "            Command: hddpwr tlowpwridle p=0 [Enter]",
    "",
    "tlowrpmmode Parameter: <p=<0(Disabled)|1(10)|2(20)|3(30)|4(40)|5(50)|6(60)>>",
    "            Fn: Time To Hdd Low RPM Mode.",
    "            Ex: Configure Time To Hdd Low RPM Mode As DISABLED.",
    "            Command: hddpwr tlowrpmmode p=0 [Enter]",
    "",
    "spindown    Parameter: <p=<0(disabled)|1(1min)|2(3min)|3(5min)|4(10min)|",
    "                        5(15min)|6(20min)|7(30min)|8(40min)|9(60min)>>",
    "            Fn: Spin Down Idle HDD (Minutes).",
    "            Ex: Configure Spin Down Idle HDD As 5 Minutes.",
    "            Command: hddpwr spindown p=3 [Enter]",
    "",
    "info        Parameter: None.",
    "            Fn: Display HDD Power Management Info.",
    "            Command: hddpwr info [Enter]",
    "",
};

// The shared adsys entries as the sys page shows them.
class SysCommandLines {
public:
    // Copies each shared adsys line and swaps "Command: adsys " for "Command: sys ". For example,
    // "            Command: adsys tler p=0 [Enter]" becomes "            Command: sys tler p=0
    // [Enter]". Parameter, Fn, Ex and blank lines have no match and are copied unchanged.
    SysCommandLines() {
        // Both patterns include the trailing space, so one space before the sub-command survives.
        // The 15 matched characters become 13, so each rewritten line is two characters shorter.
        const std::string from = "Command: adsys ", to = "Command: sys ";
        for (const char* line : kAdsysHelpShared) {
            std::string s = line;
            // find returns only the first match. Each shared line holds at most one "Command:
            // adsys ", so one replace per line covers it, and npos leaves the line as it was.
            const size_t at = s.find(from);
            if (at != std::string::npos) s.replace(at, from.size(), to);
            m_text.push_back(s);
        }
        // As in the time zone list, pointers are collected only after m_text stops growing, since
        // growth can move the strings and invalidate earlier c_str() results.
        for (const std::string& s : m_text) m_lines.push_back(s.c_str());
    }
    // The page is valid only while this object lives, which is why Display_Sys_CMD_Help keeps it
    // static.
    HelpPage Page() const { return HelpPage{m_lines.data(), m_lines.size()}; }

private:
    // m_text owns the rewritten lines and m_lines points into it in the same order. Neither
    // changes after construction.
    std::vector<std::string> m_text;
    std::vector<const char*> m_lines;
};

}  // namespace

// The sys page is assembled in a vector because its section count depends on the interface type
// and gHelpEx. It runs from the heading through drives and files, with optional interface and
// extended sections, and ends with the rule.
int CKivlibCLI::Display_Sys_CMD_Help(int, char**) {
    // Static, so the rewritten lines are built once, on the first sys help request whether or not
    // extended help is on. They stay alive for every later Page() taken from this object.
    static const SysCommandLines extended;
    // Read on every call, so a change in what CachedSysInfo returns shows on the next help
    // request.
    const uint8_t type = CachedSysInfo().interfaceType;
    // Every sys page starts with the heading and the entries from beeper through changept.
    std::vector<HelpPage> pages{MakeHelpPage(kSysHelpHead), MakeHelpPage(kSysHelpFirst)};
    // Type 2 adds the SATA entries and type 3 the SAS entries. Because both tests use ==, at most
    // one applies, and any other value adds neither.
    if (type == 2) pages.push_back(MakeHelpPage(kSysHelpSata));
    if (type == 3) pages.push_back(MakeHelpPage(kSysHelpSas));
    // Drive and file entries follow for every interface type. With extended help off, sys info is
    // therefore the last entry.
    pages.push_back(MakeHelpPage(kSysHelpDrives));
    pages.push_back(MakeHelpPage(kSysHelpFiles));
    // With extended help on, the shared entries (rewritten to sys) and then advaninfo go after the
    // file entries and before the rule.
    if (gHelpEx) {
        pages.push_back(extended.Page());
        pages.push_back(MakeHelpPage(kSysHelpAdvanInfo));
    }
    // The rule is always last, after whichever sections were added.
    pages.push_back(MakeHelpPage(kHelpRule));
    // pages is local, so its data pointer is valid only during this call. Passing a pointer and a
    // count lets a variable number of sections go through one call.
    return ShowHelp(pages.data(), pages.size());
}

// The two adsys layouts differ only in whether the smartpoll entry follows the heading. Both end
// with the shared entries, the adsys-only entries and the rule.
int CKivlibCLI::Display_Adsys_CMD_Help(int, char**) {
    // Only the SATA interface type gets the adsys smartpoll entry. SAS and every other type take
    // the second return.
    if (CachedSysInfo().interfaceType == kInterfaceSata)
        return ShowHelp({MakeHelpPage(kAdsysHelpHead), MakeHelpPage(kAdsysHelpSmartPoll),
                         MakeHelpPage(kAdsysHelpShared), MakeHelpPage(kAdsysHelpOwn), MakeHelpPage(kHelpRule)});
    // Page for types other than SATA: heading, shared entries with their adsys command lines,
    // adsys-only entries, then the rule.
    return ShowHelp({MakeHelpPage(kAdsysHelpHead), MakeHelpPage(kAdsysHelpShared), MakeHelpPage(kAdsysHelpOwn),
                     MakeHelpPage(kHelpRule)});
}

// A fixed page of three sections that depends on neither the interface type nor gHelpEx.
int CKivlibCLI::Display_HddPwr_CMD_Help(int, char**) {
    return ShowHelp({MakeHelpPage(kHddpwrHelpHead), MakeHelpPage(kHddpwrHelpEntries), MakeHelpPage(kHelpRule)});
}

}  // namespace zv
