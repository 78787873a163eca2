// The help pages of net, mail, snmp, ntp and fcc, as data.
#include <string>
#include <vector>

#include "commands/cli_commands.h"
#include "console/help.h"
#include "kivlib/netcfg.h"

namespace zv {

namespace {

// Rule line of equals signs that closes each page's heading and ends each page. Like every macro
// in this file, it stays defined to the end of the translation unit even though it sits inside the
// anonymous namespace.
#define ZV_RULE79 "==============================================================================="

// ---- net ----------------------------------------------------------------------

const char* const kNetHelp[] = {
    "",
    "Sub-Command & Parameters Of [ net ]",
    "Sub-Command Description",
    ZV_RULE79,
    "dhcp        Parameter: <p=<0(disable)|1(enable)>>",
    "            Fn: DHCP Settings.",
    "            Ex: Enable The DHCP Function.",
    "            Command: net dhcp p=1 [Enter]",
    "",
    "ipaddr      Parameter: <p=xxx>",
    "            Fn: Local IP Settings.",
    "            Ex: Set The Local IP Address To [192.168.0.100].",
    "            Command: net ipaddr p=192.168.0.100 [Enter]",
    "",
    "httpport    Parameter: <p=xxx>",
    "            Fn: HTTP Port Settings.",
    "            Ex: Set The HTTP Port To [2000].",
    "            Command: net httpport p=2000 [Enter]",
    "",
    "telnetport  Parameter: <p=xxx>",
    "            Fn: Telnet Port Settings.",
    "            Ex: Set The Telnet Port To [3000].",
    "            Command: net telnetport p=3000 [Enter]",
    "",
    "smtpport    Parameter: <p=xxx>",
    "            Fn: SMTP Port Settings.",
    "            Ex: Set The SMTP Port To [4000].",
    "            Command: net smtpport p=4000 [Enter]",
    "",
    "gateway     Parameter: <p=xxx>",
    "            Fn: Gateway IP Settings.",
    "            Ex: Set The Gateway IP Address To [192.168.0.1].",
    "            Command: net gateway p=192.168.0.1 [Enter]",
    "",
    "netmask     Parameter: <p=xxx>",
    "            Fn: NetMask Settings.",
    "            Ex: Set The NetMask IP Address To [255.255.255.0].",
    "            Command: net netmask p=255.255.255.0 [Enter]",
    "",
    "info        Parameter: None.",
    "            Fn: Display Network Information.",
    "            Command: net info [Enter]",
    ZV_RULE79,
};

// ---- mail ----------------------------------------------------------------------

#define ZV_MAIL_NAME "RaidAlerts"
// Name and address used in every mail example. Adjacent string literals join at compile time, so
// "Addr=" ZV_MAIL_ADDR becomes one literal with no formatting at run time.
#define ZV_MAIL_ADDR "raid.alerts@example.com"

// Opening of the mail page, from the heading through the sender entry. Display_MAIL_CMD_Help
// always shows it first, then one recipient section, then kMailHelpClosing. Its final empty string
// leaves a blank line before the recipient section.
const char* const kMailHelpCommon[] = {
    "",
    "Sub-Command & Parameters Of [ mail ]",
    "Sub-Command Description",
    ZV_RULE79,
    "ipaddr      Parameter: <p=xxx>",
    "            Fn: SMTP Server IP Settings.",
    "            Ex: Set The SMTP Server IP Address To [192.168.0.1].",
    "            Command: mail ipaddr p=192.168.0.1 [Enter]",
    "",
    "account     Parameter: [name=<xxx | NULL>] [password=<xxx | NULL>].",
    "            Fn: Mail Account Setting.",
    "            Ex: Set The SMTP Server Mail Account Name=raidmail, Password=9517",
    "            Command: mail account name=raidmail password=9517[Enter]",
    "            Note: Use The Value \"NULL\" To Clear The Field Of Account.",
    "",
    "sender      Parameter: [name=<xxx | NULL>] [addr=<xxx | NULL>].",
    "            Fn: Sender Mail Address Setting.",
    "            Ex: Set The Sender Mail Address Name=" ZV_MAIL_NAME ", Addr=" ZV_MAIL_ADDR,
    "            Command: mail sender name=" ZV_MAIL_NAME " addr=" ZV_MAIL_ADDR "[Enter]",
    "            Note: Use The Value \"NULL\" To Clear The Field Of Sender.",
    "",
};

// One recipient's entry, with one level for all recipients.
#define ZV_MAILTO(n)                                                                             \
    "mailto" #n "     Parameter: [name=<xxx | NULL>] [addr=<xxx | NULL>].",                       \
        "            Fn: MailTo" #n " Mail Address Setting.",                                     \
        "            Ex: Set The MailTo" #n " Mail Address Name=" ZV_MAIL_NAME ", Addr=" ZV_MAIL_ADDR, \
        "            Command: mail mailto" #n " name=" ZV_MAIL_NAME " addr=" ZV_MAIL_ADDR "[Enter]",  \
        "            Note: Use The Value \"NULL\" To Clear The Field Of Mailto" #n ".", ""

// Recipient section for controllers that are not SAS. ZV_MAILTO expands to six elements, so its
// four uses give 24 lines. They are followed by one evtlevel entry and one noevtfor24h entry,
// which apply to all recipients.
const char* const kMailHelpShared[] = {
    ZV_MAILTO(1), ZV_MAILTO(2), ZV_MAILTO(3), ZV_MAILTO(4),
    "evtlevel    Parameter: <p=0(Disabled) | 1(Urgent) | 2(Serious) | 3(Warning) |",
    "                          4(Information)>",
    "            Fn: Event Notification Level Settings.",
    "            Ex: Set The Event Notification Level To [Warning].",
    "            Command: mail evtlevel p=3 [Enter]",
    "",
    "noevtfor24h Parameter: <p=0(Disabled) | 1(Enabled)>",
    "            Fn: Notification If NoEvent Occurs Within 24 Hours Settings.",
    "            Ex: Set To [Enabled].",
    "            Command: mail noevtfor24h p=1 [Enter]",
    "",
};

// One recipient's entry with its own level (SAS controllers).
#define ZV_MAILTO_SAS(n)                                                                          \
    "mailto" #n "     Parameter: [name=<xxx | NULL>] ",                                           \
        "                       [addr=<xxx | NULL>] ",                                            \
        "                       [evtlevel=<0(Disabled) | 1(Urgent) | 2(Serious) | ",              \
        "                                  3(Warning) | 4(Information)>]",                        \
        "                       [noevtfor24h=<0(Disabled) | 1(Enabled)>]",                        \
        "            Fn: MailTo" #n " Configuration.",                                            \
        "            Ex: Set The MailTo" #n " Mail Address Name=" ZV_MAIL_NAME ", Addr=" ZV_MAIL_ADDR, \
        "            Command: mail mailto" #n " name=" ZV_MAIL_NAME " addr=" ZV_MAIL_ADDR "[Enter]",  \
        "            Ex: Set The MailTo" #n " Event Notification Level To \"WARNING\"",            \
        "            Command: mail mailto" #n " evtlevel=3[Enter]",                               \
        "            Note: Use The Value \"NULL\" To Clear The Field Of Mailto" #n ".", ""

// Recipient section for SAS controllers. Each ZV_MAILTO_SAS expands to twelve elements and carries
// evtlevel and noevtfor24h as keys of the mailto command itself, so no separate level entries
// follow. #n stringizes the argument, so ZV_MAILTO_SAS(3) reads "mailto3     Parameter: ...".
const char* const kMailHelpPerRecipient[] = {ZV_MAILTO_SAS(1), ZV_MAILTO_SAS(2), ZV_MAILTO_SAS(3), ZV_MAILTO_SAS(4)};

// Closing section shared by both mail layouts. It carries the page's only final rule, and neither
// recipient section ends with one.
const char* const kMailHelpClosing[] = {
    "info        Parameter: None.",
    "            Fn: Display Mail Notification Information.",
    "            Command: mail info [Enter]",
    "",
    ZV_RULE79,
};

// ---- snmp ----------------------------------------------------------------------

#define ZV_SNMP_TRAP(n)                                                               \
    "ipaddr" #n "     Parameter: <p=xxx>", "            Fn: SNMP Trap IP#" #n " Settings.", \
        "            Ex: Set The SNMP Trap IP#" #n " Address To [192.168.0.1].",          \
        "            Command: snmp ipaddr" #n " p=192.168.0.1 [Enter]", ""
// "port" #n is five characters, and the seven spaces after it bring "Parameter:" to column 12,
// where the Fn lines' indent ends. "ipaddr" #n plus five spaces in ZV_SNMP_TRAP lines up the same
// way. Each snmp macro ends with "" to leave a blank line between entries.
#define ZV_SNMP_PORT(n)                                                                                   \
    "port" #n "       Parameter: <p=xxx>", "            Fn: SNMP Port#" #n " Settings.",                      \
        "            Ex: Set SNMP Port#" #n " To [162].", "            Command: snmp port" #n " p=162 [Enter]", ""
// word and pad join into one literal twelve characters wide: "community" (9) takes three spaces
// and "name" (4) takes eight. title names the field in the Fn and Ex lines, example is the value
// shown in both Ex and Command, and field is the name used in the NULL note.
#define ZV_SNMP_TEXT(word, pad, title, example, field)                                       \
    word pad "Parameter: <p=xxx>", "            Fn: SNMP " title " String Settings.",        \
        "            Ex: Set SNMP " title " To [" example "].",                              \
        "            Command: snmp " word " p=" example " [Enter]",                          \
        "            Note: Use The Value \"NULL\" To Clear The Field Of " field ".", ""

// The whole snmp page is fixed at compile time: three trap addresses, three ports and four text
// fields, then evtlevel, path and info, closed by the rule.
const char* const kSnmpHelp[] = {
    "",
    "Sub-Command & Parameters Of [ snmp ]",
    "Sub-Command Description",
    ZV_RULE79,
    ZV_SNMP_TRAP(1),
    ZV_SNMP_TRAP(2),
    ZV_SNMP_TRAP(3),
    ZV_SNMP_PORT(1),
    ZV_SNMP_PORT(2),
    ZV_SNMP_PORT(3),
    ZV_SNMP_TEXT("community", "   ", "Community", "quorin", "Community"),
    ZV_SNMP_TEXT("contact", "     ", "Contact", "contactstr", "Contact"),
    ZV_SNMP_TEXT("name", "        ", "Name", "namestr", "Name"),
    ZV_SNMP_TEXT("location", "    ", "Location", "locstr", "Location"),
    "evtlevel    Parameter: <p=0(Disabled) | 1(Urgent) | 2(Serious) | 3(Warning) |",
    "                          4(Information)>",
    "            Fn: Event Notification Level Settings.",
    "            Ex: Set The Event Notification Level To [Warning].",
    "            Command: snmp evtlevel p=3 [Enter]",
    "",
    "path        Parameter: <p=0(Default) | 4(PCI Inband)",
    "            Fn: SNMP Path Settings.",
    "            Ex: Set The SNMP Path To PCI Inband.",
    "            Command: snmp path p=4 [Enter]",
    "",
    "info        Parameter: None.",
    "            Fn: Display SNMP Information.",
    "            Command: snmp info [Enter]",
    ZV_RULE79,
};

// ---- ntp ------------------------------------------------------------------------

#define ZV_NTP_SERVER1 "129.6.15.28"
// Each server address appears in both the Ex line and the Command line of its ipaddr entry, so the
// two lines always show the same value.
#define ZV_NTP_SERVER2 "129.6.15.29"

// First part of the ntp page. It stops partway through the timezone entry, on its Parameter line,
// because the zone index list from TimeZoneLines is printed right under it before kNtpHelpTail
// continues the entry.
const char* const kNtpHelpHead[] = {
    "",
    "Sub-Command & Parameters Of [ ntp ]",
    "Sub-Command Description",
    ZV_RULE79,
    "ipaddr1     Parameter: <p=xxx>",
    "            Fn: NTP Server IP#1 Settings.",
    "            Ex: Set The NTP Server IP#1 Address To [" ZV_NTP_SERVER1 "].",
    "            Command: ntp ipaddr1 p=" ZV_NTP_SERVER1 " [Enter]",
    "",
    "ipaddr2     Parameter: <p=xxx>",
    "            Fn: NTP Server IP#2 Settings.",
    "            Ex: Set The NTP Server IP#2 Address To [" ZV_NTP_SERVER2 "].",
    "            Command: ntp ipaddr2 p=" ZV_NTP_SERVER2 " [Enter]",
    "",
    "timezone    Parameter: <p=xxx>",
};

// Rest of the timezone entry and the remaining ntp entries. The first element is indentation only,
// so a spacer line separates the last zone line from the Fn line.
const char* const kNtpHelpTail[] = {
    "            ",
    "            Fn: Time Zone Settings.",
    "            Ex: Set The Time Zone To [(GMT+08:00)Taipei].",
    "            Command: ntp timezone p=60 [Enter]",
    "",
    "daylightsaving  Parameter: <p=0(Enabled) | 1(Disabled)>",
    "            Fn: Automatic Daylight Saving Settings.",
    "            Ex: Set The Automatic Daylight Saving To Enabled.",
    "            Command: ntp daylightsaving p=0 [Enter]",
    "",
    "info        Parameter: None.",
    "            Fn: Display NTP Information.",
    "            Command: ntp info [Enter]",
    ZV_RULE79,
};

// The time zone lines, "            <index> = <zone>", from the library's
// table.
class TimeZoneLines {
public:
    // Builds one line per index from 0 to kTimeZones - 1. For example, i = 5 gives twelve spaces,
    // "5 = " and whatever kTimeZone.Of(5) returns.
    TimeZoneLines() {
        for (unsigned i = 0; i < kTimeZones; ++i)
            m_text.push_back("            " + std::to_string(i) + " = " + nettexts::kTimeZone.Of(i));
        // Pointers are taken only after m_text is complete. A push_back that grows m_text may move
        // its strings and leave earlier c_str() pointers dangling, so filling both vectors in one
        // loop would break.
        for (const std::string& s : m_text) m_lines.push_back(s.c_str());
    }
    // The returned page points into this object's own vectors, so it is valid only while the
    // object lives and stays unchanged. A copy of the object would still point into the original's
    // strings.
    HelpPage Page() const { return HelpPage{m_lines.data(), m_lines.size()}; }

private:
    // Owns the formatted lines. Nothing modifies it after the constructor, which keeps the
    // pointers in m_lines valid.
    std::vector<std::string> m_text;
    // One c_str() pointer per line of m_text, in the same order, giving the pointer-and-count
    // shape that HelpPage is built from.
    std::vector<const char*> m_lines;
};

// ---- fcc ------------------------------------------------------------------------

const char* const kFccHelp[] = {
    "Sub-Command & Parameters Of [ fcc ]",
    "Sub-Command Description",
    ZV_RULE79,
    "nameinfo    Parameter: None",
    "            Fn: Display Fibre Channel Host Name List.",
    "            Command: fcc nameinfo",
    "nameadd     Parameter: <wwn=<xxx>> [nickname=<xxx>].",
    "            Fn: Add A Host Name Into Host Name List.",
    "            Ex: Add A Host Name Into Host Name List Where",
    "                WWN=1234567890123456, nickname=WWN-1",
    "            Command: fcc nameadd wwn=1234567890123456 nickname=WWN-1",
    "namedel     Parameter: <idx=<xx>>.",
    "            Fn: Remove A Host Name From Host Name List.",
    "            Ex: Remove 2nd Host Name From Host Name List.",
    "            Command: fcc namedel idx=2",
    "filterinfo  Parameter: <vol=<xx>>",
    "            Fn: Display Fibre Channel VolumeSet Host Filters.",
    "            Ex: Display Fibre Channel VolumeSet Host Filters With VolumeSet#1",
    "            Command: fcc filterinfo vol=1",
    "filteradd   Parameter:<vol=<xx>> <wwn=<xxx>> <mask=<xxx>>",
    "                      [mode=<0(R/W)|1(RO)>] [type=<0(Include)|1(Exclude)>]",
    "            Fn: Add A Host Filter Into Host Filter List.",
    "            Ex: Add A Host Filter Into Host Filter List Where",
    "                WWN=1234567890123456, Mask=FFFFFFFFFFFFFFFF",
    "                Mode=Read/Write Type=Include",
    "            Command: fcc filteradd vol=1 wwn=1234567890123456",
    "                     mask=FFFFFFFFFFFFFFFF mode=0 type=0",
    "filterdel   Parameter: <vol=<xx>>  <idx=<xx>>.",
    "            Fn: Remove A Host Filter From VolumeSet Host Filter List.",
    "            Ex: Remove 2nd Host Filter From VolumeSet#1 Host Filter List.",
    "            Command: fcc filterdel vol=1 idx=2",
    ZV_RULE79,
};

}  // namespace

// argc and argv are ignored. The net page has no variants and is passed to ShowHelp as one fixed
// array.
int CKivlibCLI::Display_Net_CMD_Help(int, char**) { return ShowHelp(kNetHelp); }

int CKivlibCLI::Display_MAIL_CMD_Help(int, char**) {
    // The SAS test on the cached system info picks the recipient layout: per-recipient levels for
    // SAS, shared levels otherwise.
    const bool perRecipient = IsSas(CachedSysInfo());
    // The order matters here. kMailHelpCommon ends with a blank line and kMailHelpClosing carries
    // the final rule, so the middle section needs neither.
    return ShowHelp({MakeHelpPage(kMailHelpCommon),
                     perRecipient ? MakeHelpPage(kMailHelpPerRecipient) : MakeHelpPage(kMailHelpShared),
                     MakeHelpPage(kMailHelpClosing)});
}

// Like net, the snmp page does not depend on the controller.
int CKivlibCLI::Display_SNMP_CMD_Help(int, char**) { return ShowHelp(kSnmpHelp); }

int CKivlibCLI::Display_NTP_CMD_Help(int, char**) {
    // Function-local static, so the zone lines are formatted on the first ntp help request and
    // kept for the rest of the program. This keeps the pointers behind zones.Page() valid on later
    // calls, and the language runs this initialization once even with concurrent callers.
    static const TimeZoneLines zones;
    // Head, zone list and tail must stay in this order, because the timezone entry starts in the
    // head and finishes in the tail.
    return ShowHelp({MakeHelpPage(kNtpHelpHead), zones.Page(), MakeHelpPage(kNtpHelpTail)});
}

// The fcc page is fixed. Unlike the other pages, it has no leading empty line and no blank lines
// between entries.
int CKivlibCLI::Display_Fcc_CMD_Help(int, char**) { return ShowHelp(kFccHelp); }

}  // namespace zv
