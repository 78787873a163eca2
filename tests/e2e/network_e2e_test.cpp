// The management port, mail, SNMP, NTP and fibre-channel host commands end
// to end: the shipped tool, one run per command, against simulated
// controllers on 127.0.0.1 (the shipped fibre-channel scenario served by
// the shipped zodiviz-sim; fibre controllers of setup layouts 1, 2 and 3; a
// SAS controller with and one without the management port). What a command
// sets shows on the next display, nothing else moves, and refused commands
// leave every setting as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "proc.h"
#include "proto/protocol.h"
#include "simhost.h"
#include "simprogram.h"
#include "tool_texts.h"

namespace {

using zvtest::kOk;
using zvtest::kWrong;
// Every refusal of a parameter made by the tool itself exits with status 1 in the cases below,
// while a refusal returned by the library exits with 6 and prints kWrong.
const char kInvalid[] = "ErrMsg: Invalid Parameter.\n";
// The width of the rule lines around the name and filter lists; "net info", "snmp info" and "ntp
// info" use the same width through their local `rule`.
const std::string kRule75(75, '=');
// The "mail info" display is framed by a wider rule than the other displays.
const std::string kRule77(77, '=');

// The simulator in this process, or the shipped zodiviz-sim.
std::string PortOf(const zvtest::SimHost& host) { return std::to_string(host.port()); }
// The shipped simulator hands back its port as text already, while the in-process SimHost gives a
// number; the two overloads let Tool and the Run helpers take either.
std::string PortOf(const zvtest::SimProgram& sim) { return sim.Port(); }

// Each call starts a separate run of the tool, so nothing carries between commands except what the
// simulated controller stores.
template <typename Sim>
zvtest::ProcResult Tool(const Sim& host, const std::string& line) {
    std::vector<std::string> args = {"curctrl=127.0.0.1", "port=" + PortOf(host)};
    std::istringstream words(line);
    // Splitting on whitespace means no argument can hold a space, which is why the commands write
    // '&' where the displays show a space ("Array&Two" becomes "Array Two").
    for (std::string w; words >> w;) args.push_back(w);
    return zvtest::RunTool(args);
}

// Matches only a whole line with a newline on both sides, so the first line of the output can
// never match and a line that only starts with the text does not count.
bool Has(const std::string& out, const std::string& line) { return out.find("\n" + line + "\n") != std::string::npos; }

// One command with the whole output and exit status it must give; the texts are pointers into
// literals or strings that outlive the call.
struct Outcome {
    const char* command;
    const char* out;
    int status;
};

// Runs each command and checks its output and exit status.
template <typename Sim>
void RunCommands(const Sim& host, const std::vector<Outcome>& cases) {
    for (const Outcome& c : cases) {
        const zvtest::ProcResult r = Tool(host, c.command);
        // A mismatch does not stop the loop, so one run reports every case that went wrong, each
        // tagged with its command.
        EXPECT_EQ(r.status, c.status) << c.command;
        EXPECT_EQ(r.out, c.out) << c.command;
    }
}

// One setting command paired with the display that must show its new value; the command must print
// kOk and exit 0.
struct Step {
    const char* command;
    const char* show;   // the display that shows it
    const char* line;   // a whole line of that display afterwards
};

// Runs each command (which must succeed) and checks its line on the display.
template <typename Sim>
void RunSteps(const Sim& host, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        const zvtest::ProcResult set = Tool(host, s.command);
        EXPECT_EQ(set.status, 0) << s.command;
        EXPECT_EQ(set.out, kOk) << s.command;
        // The display is read by a second run of the tool, so the value must have been stored in
        // the controller, not just echoed back.
        const zvtest::ProcResult show = Tool(host, s.show);
        EXPECT_EQ(show.status, 0) << s.show;
        EXPECT_TRUE(Has(show.out, s.line)) << s.command << " -> " << s.show << "\n" << show.out;
    }
}

// The shipped scenario served by the shipped simulator.
TEST(NetworkBinary, SettingsChangeAndReadBackOnTheFibreController) {
    // Runs the shipped zodiviz-sim as a separate process, serving the shipped fibre scenario, and
    // all the tool runs below talk to it.
    const zvtest::SimProgram host(zvtest::ScenarioPath("fibre"));
    ASSERT_TRUE(host.Ok());
    // Every setting through its command; the displays below show them all.
    RunCommands(host, {
        {"net ipaddr p=10.20.30.40", kOk, 0},
        {"net gateway p=10.20.30.1", kOk, 0},
        {"net netmask p=255.255.0.0", kOk, 0},
        {"net httpport p=8192", kOk, 0},
        {"net telnetport p=2323", kOk, 0},
        {"net smtpport p=65535", kOk, 0},
        {"net mac p=001b4d0210A1", kOk, 0},
        {"net dhcp p=1", kOk, 0},
        {"mail ipaddr p=10.20.30.5", kOk, 0},
        {"mail account name=alerts password=Secret12", kOk, 0},
        {"mail sender name=Array&Two addr=two@example.com", kOk, 0},
        {"mail mailto2 name=Night&Shift addr=night@example.com", kOk, 0},
        {"mail mailto4 name=Pager addr=pager@example.com", kOk, 0},
        {"mail mailto1 name=NULL addr=NULL", kOk, 0},
        {"mail evtlevel p=1", kOk, 0},
        {"mail noevtfor24h p=0", kOk, 0},
        {"snmp ipaddr2 p=10.20.30.9", kOk, 0},
        {"snmp port2 p=1162", kOk, 0},
        {"snmp port3 p=65535", kOk, 0},
        {"snmp community p=private", kOk, 0},
        {"snmp contact p=Ops&Desk", kOk, 0},
        {"snmp name p=array-two", kOk, 0},
        {"snmp location p=Room&9", kOk, 0},
        {"snmp evtlevel p=3", kOk, 0},
        {"ntp ipaddr2 p=10.20.30.3", kOk, 0},
        {"ntp timezone p=74", kOk, 0},
        {"ntp daylightsaving p=1", kOk, 0},
    });

    // Values that do not fit are refused before anything is sent; values
    // that fit but the library does not take give 6. Neither changes a
    // setting.
    RunCommands(host, {
        {"snmp port2 p=65700", kInvalid, 1},
        {"net httpport p=65536", kInvalid, 1},
        {"net httpport p=8191", kWrong, 6},
        {"net telnetport p=7168", kWrong, 6},
        {"net ipaddr p=255.255.255.255", kWrong, 6},
        {"net gateway p=10.20.30.256", kWrong, 6},
        {"mail ipaddr p=10.20.30.5.6", kWrong, 6},
        {"net mac p=001B4D0210", "ErrMsg: Invalid MAC Address.\n", 1},
        {"ntp daylightsaving p=2", kWrong, 6},
        {"ntp timezone p=75", kInvalid, 1},
        {"mail account name=alerts password=12345678901234567890", kInvalid, 1},
        {"mail account name=123456789012345678901234567890123456789012345678901 password=x", kInvalid, 1},
    });

    // Every display whole: each command changed its own setting and nothing
    // next to it.
    const std::string rule(75, '=');
    // The MAC was given as "001b4d0210A1" and comes back upper-case with dashes as
    // "00-1B-4D-02-10-A1". Ports 8192 and 65535 are kept, while 8191 was refused above, inside the
    // range the labels mark as reserved. DHCP shows Enabled, and Current IP still reads the
    // address that was set.
    EXPECT_EQ(Tool(host, "net info").out,
              "The EtherNet Information\n" + rule +
                  "\n"
                  "DHCP                                       : Enabled\n"
                  "Local IP Address(Used If DHCP Disabled)    : 10.20.30.40\n"
                  "Gateway IP Address(Used If DHCP Disabled)  : 10.20.30.1\n"
                  "Subnet Mask(Used If DHCP Disabled)         : 255.255.0.0\n"
                  "HTTP Port Number(7168..8191 Is Reserved)   : 8192\n"
                  "Telnet Port Number(7168..8191 Is Reserved) : 2323\n"
                  "SMTP Port Number(7168..8191 Is Reserved)   : 65535\n"
                  "Current IP Address                         : 10.20.30.40\n"
                  "EtherNet MAC Address                       : 00-1B-4D-02-10-A1\n" +
                  rule + "\n" + kOk);
    // Sender and recipient names written with '&' read back with spaces. MailTo1, given NULL for
    // both fields, prints empty, as do MailTo3, which was never set, and the name and address of
    // recipients left alone.
    EXPECT_EQ(Tool(host, "mail info").out,
              "Alert By Mail Configuration\n" + kRule77 +
                  "\n"
                  "[SMTP Server Configuration]\n"
                  "  SMTP Server IP Address    : 10.20.30.5          \n"
                  "[Mail Address Configurations]\n"
                  "  Sender Name               : Array Two\n"
                  "  Mail Address              : two@example.com\n"
                  "  Account                   : alerts\n"
                  "  MailTo Name1              : \n"
                  "  MailTo Address1           : \n"
                  "  MailTo Name2              : Night Shift\n"
                  "  MailTo Address2           : night@example.com\n"
                  "  MailTo Name3              : \n"
                  "  MailTo Address3           : \n"
                  "  MailTo Name4              : Pager\n"
                  "  MailTo Address4           : pager@example.com\n"
                  "[Event Notification Configurations]\n"
                  "  Event Notification Level  : Urgent(Send Only Urgent Event)\n"
                  "  Notification For No Event : NO\n" +
                  kRule77 + "\n" + kOk);
    EXPECT_EQ(Tool(host, "snmp info").out,
              "The SNMP Information\n" + rule +
                  "\n"
                  "[SNMP Trap Configurations]\n"
                  "  SNMP Trap IP Address #1 : 192.168.20.9           port: 162\n"
                  "  SNMP Trap IP Address #2 : 10.20.30.9             port: 1162\n"
                  "  SNMP Trap IP Address #3 : 0.0.0.0                port: 65535\n"
                  "[SNMP System Configurations]\n"
                  "  Community               : private\n"
                  "  sysContact.0            : Ops Desk\n"
                  "  sysName.0               : array-two\n"
                  "  sysLocation.0           : Room 9\n"
                  "[SNMP Trap Notification Configurations]\n"
                  "  Event Notification      : Warning Error Notification\n"
                  "  SNMP Through PCI Inband : NO (Ethernet SNMP Is Enabled)\n" +
                  rule + "\n" + kOk);
    // Timezone 74 reads back as the GMT+13:00 entry, and 75 was refused above as an invalid
    // parameter. NTP server #1 is the scenario's own.
    EXPECT_EQ(Tool(host, "ntp info").out,
              "The NTP Information\n" + rule +
                  "\n"
                  "[NTP Server Configurations]\n"
                  "  NTP Server IP Address #1  : 192.168.20.2        \n"
                  "  NTP Server IP Address #2  : 10.20.30.3          \n"
                  "[Time Zone Configurations]\n"
                  "  Time Zone                 : (GMT+13:00)Nuku'alofa\n"
                  "  Automatic Daylight Saving : Disabled\n" +
                  rule + "\n" + kOk);
}

// Texts as wide as their fields are kept whole and printed whole, next to
// neighbours as wide as theirs.
TEST(NetworkBinary, FullWidthTextsStayInTheirFields) {
    // An in-process simulator with the fibre scenario, fresh for this test, so the widths below
    // are not mixed with the settings of the previous test.
    zvtest::SimHost host("fibre");
    ASSERT_TRUE(host.ok()) << host.error();
    // The password below is 19 digits, one shorter than the 20-digit password refused in the
    // previous test; each other text fills the width of the field it goes into.
    const std::string name20(20, 'N'), addr50(50, 'a'), account49(49, 'c'), community16(16, 'p'),
        contact32(32, 'k'), name32(32, 's'), location32(32, 'l');
    // The c_str() pointers come from temporaries that live until RunSteps returns, which is as
    // long as the Steps are read.
    RunSteps(host, {
        {("mail mailto3 name=" + name20 + " addr=" + addr50).c_str(), "mail info",
         ("  MailTo Name3              : " + name20).c_str()},
        {("mail account name=" + account49 + " password=1234567890123456789").c_str(), "mail info",
         ("  Account                   : " + account49).c_str()},
        {("snmp community p=" + community16).c_str(), "snmp info", ("  Community               : " + community16).c_str()},
        {("snmp contact p=" + contact32).c_str(), "snmp info", ("  sysContact.0            : " + contact32).c_str()},
        {("snmp name p=" + name32).c_str(), "snmp info", ("  sysName.0               : " + name32).c_str()},
        {("snmp location p=" + location32).c_str(), "snmp info", ("  sysLocation.0           : " + location32).c_str()},
    });
    const std::string mail = Tool(host, "mail info").out;
    // The full 50-character address sits on its own line after the full 20-character name, so
    // neither was cut and neither ran into the other.
    EXPECT_TRUE(Has(mail, "  MailTo Address3           : " + addr50)) << mail;
    // MailTo4 was never set on this host, so its name staying empty shows the full-width MailTo3
    // fields did not spill into their neighbour.
    EXPECT_TRUE(Has(mail, "  MailTo Name4              : ")) << mail;
}

// A SAS controller keeps a level and a no-event notice per recipient (the
// bytes of recipients 2 to 4 share one field each) and has the SNMP path.
TEST(NetworkBinary, PerRecipientMailAndTheSnmpPathOnASasController) {
    // The config text is given inline in place of a scenario name, with the management port
    // present (ethernet = 1).
    zvtest::SimHost host(
        "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\ninterface = 3\nethernet = 1\nreset_ms = 0\n", true);
    ASSERT_TRUE(host.ok()) << host.error();
    // The recipient line quotes the name and puts the address in angle brackets. evtlevel=2 shows
    // as Serious and 4 as Information, as the later checks confirm.
    RunSteps(host, {
        {"mail mailto3 name=Ops addr=ops@example.com evtlevel=2 noevtfor24h=1", "mail info",
         "    Recipient               : \"Ops\"<ops@example.com>"},
        {"mail mailto1 evtlevel=4", "mail info", "    Notification Level      : Information(Send All Event)"},
        {"mail mailto4 noevtfor24h=1", "mail info",
         "    For No Event Within 24H : Enabled(Notify User If No Event Within 24H)"},
        {"snmp path p=4", "snmp info", "  SNMP Through PCI Inband : YES (Ethernet SNMP Is Disabled)"},
    });
    const std::string mail = Tool(host, "mail info").out;
    const std::string expected =
        "[Event Notification Configurations]\n"
        "  MailTo1\n"
        "    Recipient               : \"\"<>\n"
        "    Notification Level      : Information(Send All Event)\n"
        "    For No Event Within 24H : Disabled\n"
        "  MailTo2\n"
        "    Recipient               : \"\"<>\n"
        "    Notification Level      : Disabled(No Event Notification Will Be Sent)\n"
        "    For No Event Within 24H : Disabled\n"
        "  MailTo3\n"
        "    Recipient               : \"Ops\"<ops@example.com>\n"
        "    Notification Level      : Serious(Send Urgent And Serious Event)\n"
        "    For No Event Within 24H : Enabled(Notify User If No Event Within 24H)\n"
        "  MailTo4\n"
        "    Recipient               : \"\"<>\n"
        "    Notification Level      : Disabled(No Event Notification Will Be Sent)\n"
        "    For No Event Within 24H : Enabled(Notify User If No Event Within 24H)\n" +
        kRule77 + "\n" + kOk;
    // Each recipient keeps its own level and notice: MailTo1 got only a level, MailTo4 only the
    // notice, so its level is still Disabled, and MailTo2, never touched, stays all default.
    EXPECT_NE(mail.find(expected), std::string::npos) << mail;
    // Path 4 was taken above, while 5 is refused by the library with status 6 and the SNMP display
    // is not checked again.
    const zvtest::ProcResult path = Tool(host, "snmp path p=5");
    EXPECT_EQ(path.status, 6);
    EXPECT_EQ(path.out, kWrong);
}

// A recipient's values are each written, and the command ends with the
// first write the firmware refused, not with a later write's success.
TEST(NetworkBinary, RefusedRecipientWriteIsTheResult) {
    // refusedWrite counts the long-form setting writes in order, so 1 refuses the name/address
    // entry and 2 the level. The third long-form write, the notice, is never refused here.
    struct Case {
        int refusedWrite;    // the write refused (1 the entry, 2 the level), 0 none
        const char* entry;   // MailTo3's lines afterwards
        const char* level;
        const char* notice;
    } cases[] = {
        {1, "\"\"<>", "Serious(Send Urgent And Serious Event)", "Enabled(Notify User If No Event Within 24H)"},
        {2, "\"Ops\"<>", "Disabled(No Event Notification Will Be Sent)", "Enabled(Notify User If No Event Within 24H)"},
        {0, "\"Ops\"<>", "Serious(Send Urgent And Serious Event)", "Enabled(Notify User If No Event Within 24H)"},
    };
    // Each case gets its own simulator, so a setting stored in one case cannot show up in the
    // next.
    for (const Case& c : cases) {
        zvtest::SimHost host(
            "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\ninterface = 3\nethernet = 1\nreset_ms = 0\n",
            true);
        ASSERT_TRUE(host.ok()) << host.error();
        // The firmware refuses one setting write in both its forms (the
        // library tries the short form again after the long one).
        std::atomic<int> writes(0);
        // The original extended-command handler is kept so that every write not refused still
        // reaches the simulated controller.
        auto ext = host.server().Controller()->GetHandler(zv::CMD_EXTENDED);
        host.server().Controller()->SetHandler(
            zv::CMD_EXTENDED, [&writes, &c, ext](zv::sim::SimController& ctl, const uint8_t* d, size_t n) {
                // The counter goes up only for the long form, so the short-form retry of the same
                // write sees the same count and is refused as well.
                if (n > 9 && d[9] == zv::EXT_WRITE_SETUP_B) ++writes;
                const bool write = n > 9 && (d[9] == zv::EXT_WRITE_SETUP_B || d[9] == zv::EXT_WRITE_SETUP_A);
                // Status 'G' is 0x47, which the tool reports as GuiErrMsg<0x47> and turns into
                // exit status 71.
                if (write && writes.load() == c.refusedWrite) return zv::sim::SimReply::Status('G');
                return ext(ctl, d, n);
            });
        const zvtest::ProcResult r = Tool(host, "mail mailto3 name=Ops evtlevel=2 noevtfor24h=1");
        // With no write refused (case 0) the command succeeds; otherwise the first refusal decides
        // the status, even though later writes succeed.
        EXPECT_EQ(r.status, c.refusedWrite ? 71 : 0) << c.refusedWrite;
        EXPECT_EQ(r.out, c.refusedWrite ? "GuiErrMsg<0x47>: Invalid Parameter.\n" : kOk) << c.refusedWrite;
        // The writes after the refused one are still made.
        EXPECT_EQ(writes.load(), 3);
        const std::string mail = Tool(host, "mail info").out;
        // No addr was given, so even a stored entry reads "Ops"<>. When the entry is refused (case
        // 1) the recipient stays ""<> while the level and notice still change; when the level is
        // refused (case 2) it stays Disabled.
        const std::string third = std::string("  MailTo3\n    Recipient               : ") + c.entry +
                                  "\n    Notification Level      : " + c.level +
                                  "\n    For No Event Within 24H : " + c.notice + "\n";
        EXPECT_NE(mail.find(third), std::string::npos) << c.refusedWrite << "\n" << mail;
    }
}

// Without the management port net, mail and ntp are refused whole; snmp
// keeps the community and the library refuses what needs the port.
TEST(NetworkBinary, ControllerWithoutTheManagementPort) {
    // Same SAS controller as above but with ethernet = 0, so it has no management port.
    zvtest::SimHost host(
        "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\ninterface = 3\nethernet = 0\nreset_ms = 0\n", true);
    ASSERT_TRUE(host.ok()) << host.error();
    // net, mail and ntp are refused by the tool with status 1, even for a plain display. snmp
    // ipaddr1 reaches the library and comes back as 0x48, exit status 72, while the community is
    // still written.
    RunCommands(host, {
        {"net info", "ErrMsg: This Controller Has No Onboard NIC.\n", 1},
        {"net httpport p=80", "ErrMsg: This Controller Has No Onboard NIC.\n", 1},
        {"mail info", "ErrMsg: This Controller Has No Onboard NIC.\n", 1},
        {"ntp timezone p=3", "ErrMsg: This Controller Has No Onboard NIC.\n", 1},
        {"snmp ipaddr1 p=10.0.0.9", "GuiErrMsg<0x48>: Unsupported Command.\n", 72},
        {"snmp community p=quiet", kOk, 0},
    });
    const std::string rule(75, '=');
    // Without the port only the system section is printed: no trap list, no notification section.
    EXPECT_EQ(Tool(host, "snmp info").out, "The SNMP Information\n" + rule +
                                               "\n[SNMP System Configurations]\n"
                                               "  Community               : quiet\n" +
                                               rule + "\n" + kOk);
}

// With debugout=on the SMTP password never shows in a dump, neither the
// stored one read with its page nor a new one written, on every layout
// (field 71 lies elsewhere on each).
TEST(NetworkBinary, SmtpPasswordStaysOutOfDumpsOnEveryLayout) {
    // Four controller layouts, each placing the SMTP password field somewhere else; the second and
    // third differ only in setup_layout.
    const char* layouts[] = {"platform = 0\n", "platform = 8\nmax_volumes = 16\n",
                             "platform = 8\nmax_volumes = 128\nsetup_layout = 2\n", "platform = 9\nmax_volumes = 128\n"};
    for (const char* keys : layouts) {
        SCOPED_TRACE(keys);
        // The account and an old password are stored before the tool runs, so the first run's read
        // of the settings page carries the stored password.
        zvtest::SimHost host(std::string("[controller]\nmodel = KIV-1882\nethernet = 1\nreset_ms = 0\n") + keys +
                                 "[network]\nsmtp_account = raidmail\nsmtp_password = OldMailPw7\n",
                             true);
        ASSERT_TRUE(host.ok()) << host.error();
        const zvtest::ProcResult info = Tool(host, "debugout=on mail info");
        const zvtest::ProcResult set = Tool(host, "debugout=on mail account password=NewMailPw9");
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(set.status, 0);
        // The bytes are pulled out of the debugout dumps of both runs, the read of the stored
        // password and the write of a new one.
        const std::string bytes = zvtest::DumpedBytes(info.out + set.out);
        EXPECT_NE(bytes.find("raidmail"), std::string::npos);   // the account is no secret
        // A run of 20 asterisks marks where the password field passed through the dump in place of
        // the real text.
        EXPECT_NE(bytes.find(std::string(20, '*')), std::string::npos);   // where the password went by
        EXPECT_EQ(bytes.find("OldMail"), std::string::npos);
        EXPECT_EQ(bytes.find("NewMail"), std::string::npos);
        // Also searches the plain output for the part the two passwords share, so a password
        // printed outside the dumped bytes fails too.
        EXPECT_EQ((info.out + set.out).find("MailPw"), std::string::npos);
    }
}

// ---- fibre-channel host names and filters -------------------------------------------

// A fibre controller of a setup layout: volume sets on port 0 (LUN 0), on
// port 1 (ID 1, LUN 1) and on both channels (LUN 2), no host names and no
// filters yet.
std::string FibreController(int layout) {
    // Builds a simulator config for a fibre controller: two 100 GB drives in one raid set,
    // carrying three 10 GB volumes.
    std::string s = "[controller]\nmodel = KIV-1680\nfirmware = V1.56 2021-06-14\ninterface = 2\nplatform = 8\n"
                    "slots = 4\nethernet = 1\nreset_ms = 0\n";
    // Layout 1 caps at 16 volumes, layout 2 sets setup_layout = 2 with 128, and any other value,
    // here 3, gives 128 without setup_layout.
    s += layout == 1 ? "max_volumes = 16\n" : layout == 2 ? "max_volumes = 128\nsetup_layout = 2\n" : "max_volumes = 128\n";
    s += "[drive 0]\ncapacity_gb = 100\n[drive 1]\ncapacity_gb = 100\n[raidset 0]\nmembers = 0, 1\n";
    // The volumes are numbered 0 to 2 in the config, while the commands address them as vol=1 to
    // 3: vol=2 is config volume 1 and shows as "Ch1/LUN:1".
    const char* places[] = {"channel = 0\nid = 0\nlun = 0\n", "channel = 1\nid = 1\nlun = 1\n",
                            "channel = 2\nid = 0\nlun = 2\n"};
    for (int v = 0; v < 3; ++v)
        s += "[volume " + std::to_string(v) + "]\nraidset = 0\ncapacity_gb = 10\n" + places[v];
    return s;
}

std::string NameRow(int i, const std::string& wwn, const std::string& nickname) {
    char row[80];
    // Pads the index to 5 and the WWN and nickname to 20 each without cutting them, so a
    // 23-character nickname runs past its column; 5+20+23 plus the newline fits in 80.
    std::snprintf(row, sizeof row, "%-5d%-20s%-20s\n", i, wwn.c_str(), nickname.c_str());
    return row;
}

std::string Names(const std::vector<std::string>& rows) {
    // The expected "fcc nameinfo" output: header, column titles, rule, rows, closing rule, then
    // kOk. No rows gives an empty list between two rules.
    std::string s = "Fibre Channel Host Name List\n#    Host WWN            Nick Name\n" + kRule75 + "\n";
    for (const std::string& r : rows) s += r;
    return s + kRule75 + "\n" + kOk;
}

std::string FilterRow(int i, bool exclude, bool readOnly, const std::string& mask, const std::string& wwn,
                      const std::string& nickname) {
    char row[120];
    // Widths 4+9+6+18+18+24 come to 79 characters plus the newline, well inside the 120-byte
    // buffer; a 23-character nickname is padded by one space.
    std::snprintf(row, sizeof row, "%-4d%-9s%-6s%-18s%-18s%-24s\n", i, exclude ? "Exclude" : "Include",
                  readOnly ? "RO" : "R/W", mask.c_str(), wwn.c_str(), nickname.c_str());
    return row;
}

std::string Filters(const std::string& place, const std::vector<std::string>& rows) {
    // place is the channel/LUN label the display prints for the volume, such as "Ch1/LUN:1,N0.1"
    // for vol=2.
    std::string s = "Fibre Channel Volume Set Host Filters (" + place +
                    ")\n#   Type     Mode  Range Mask        Host WWN          Nick Name\n" + kRule75 + "\n";
    for (const std::string& r : rows) s += r;
    return s + kRule75 + "\n" + kOk;
}

TEST(NetworkBinary, HostNameAndFilterListsOnEveryFibreLayout) {
    // A filter whose WWN has no host name shows a blank nickname; padded to 24 by FilterRow this
    // matches the 24 spaces expected.
    const std::string none(23, ' ');
    for (int layout : {1, 2, 3}) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        zvtest::SimHost host(FibreController(layout), true);
        ASSERT_TRUE(host.ok()) << host.error();
        // A new controller starts with an empty name list on every layout.
        EXPECT_EQ(Tool(host, "fcc nameinfo").out, Names({}));
        // The lower-case WWN is stored upper-case, a name may come without a nickname, and a
        // 23-character nickname is accepted while 24 is refused below. "p=4" adds the entry the
        // next display expects as row 3.
        RunCommands(host, {{"fcc nameadd wwn=2100001B32A1B2C3 nickname=alpha", kOk, 0},
                           {"fcc nameadd wwn=2100001b32a1b2c4", kOk, 0},
                           {"fcc nameadd p=4", kOk, 0},
                           {"fcc nameadd wwn=5000C50000000001 nickname=12345678901234567890123", kOk, 0}});
        EXPECT_EQ(Tool(host, "fcc nameinfo").out,
                  Names({NameRow(1, "2100001B32A1B2C3", "alpha"), NameRow(2, "2100001B32A1B2C4", ""),
                         NameRow(3, "1414141414141414", "n4"),
                         NameRow(4, "5000C50000000001", "12345678901234567890123")}));
        // Deleting row 2 moves the later rows up: "n4" becomes row 2 and the last name row 3.
        EXPECT_EQ(Tool(host, "fcc namedel idx=2").out, kOk);
        const std::string twoNames = Names({NameRow(1, "2100001B32A1B2C3", "alpha"), NameRow(2, "1414141414141414", "n4"),
                                            NameRow(3, "5000C50000000001", "12345678901234567890123")});
        EXPECT_EQ(Tool(host, "fcc nameinfo").out, twoNames);

        // Filters of the port-1 volume (2) and of the two-channel volume (3).
        RunCommands(host, {{"fcc filteradd vol=2 wwn=2100001B32A1B2C3 mask=FFFFFFFFFFFFFFFF", kOk, 0},
                           {"fcc filteradd vol=2 wwn=2100001B32A1B2C9 mask=FFFFFFFFFFFFFF00 mode=1 type=1", kOk, 0},
                           {"fcc filteradd vol=2 wwn=1414141414141414 mask=FFFFFFFF00000000 mode=1", kOk, 0},
                           {"fcc filteradd vol=3 wwn=5000C50000000001 mask=FFFFFFFFFFFFFFFF type=1", kOk, 0}});
        // Nicknames come from the host name list by WWN. mode=1 shows RO and type=1 shows Exclude,
        // so filter 2 (both) reads Exclude RO, filter 3 Include RO, and filter 1 Include R/W.
        EXPECT_EQ(Tool(host, "fcc filterinfo vol=2").out,
                  Filters("Ch1/LUN:1,N0.1",
                          {FilterRow(1, false, false, "FFFFFFFFFFFFFFFF", "2100001B32A1B2C3", "alpha"),
                           FilterRow(2, true, true, "FFFFFFFFFFFFFF00", "2100001B32A1B2C9", none),
                           FilterRow(3, false, true, "FFFFFFFF00000000", "1414141414141414", "n4")}));
        EXPECT_EQ(Tool(host, "fcc filterinfo vol=3").out,
                  Filters("Ch0/LUN:2,N0.2", {FilterRow(1, true, false, "FFFFFFFFFFFFFFFF", "5000C50000000001",
                                                       "12345678901234567890123")}));
        // vol=1, the LUN 0 volume on port 0, got no filters, so its list is empty.
        EXPECT_EQ(Tool(host, "fcc filterinfo vol=1").out, Filters("Ch0/LUN:0,N0.0", {}));

        // Deleting the first filter moves the others up.
        EXPECT_EQ(Tool(host, "fcc filterdel vol=2 idx=1").out, kOk);
        // Deleting filter 1 renumbers the remaining two without changing their settings.
        EXPECT_EQ(Tool(host, "fcc filterinfo vol=2").out,
                  Filters("Ch1/LUN:1,N0.1", {FilterRow(1, true, true, "FFFFFFFFFFFFFF00", "2100001B32A1B2C9", none),
                                             FilterRow(2, false, true, "FFFFFFFF00000000", "1414141414141414", "n4")}));

        // Refusals leave both lists as they are.
        RunCommands(host, {
            {"fcc nameadd wwn=2100001B32A1B2", kInvalid, 1},
            {"fcc nameadd wwn=2100001B32A1B2C3 nickname=123456789012345678901234", kInvalid, 1},
            {"fcc filteradd vol=2 wwn=2100001B32A1B2CG", kInvalid, 1},
            {"fcc filteradd vol=2 mask=FFFFFFFFFFFFFFFF", kWrong, 6},
            {"fcc filteradd vol=4 wwn=2100001B32A1B2C3", "GuiErrMsg<0x12>: No Such Device.\n", 18},
            {"fcc namedel idx=0", kWrong, 6},
            {"fcc namedel idx=4", kWrong, 6},
            {"fcc filterdel vol=2 idx=3", kWrong, 6},
        });
        // The refusals were a 14-digit WWN, a 24-character nickname, a non-hex WWN (status 1), a
        // filter with no WWN (6), vol=4, which does not exist (0x12, status 18), name indexes 0
        // and 4 with three names (6), and filter 3 of two (6). None of them changed the name list
        // or the filters.
        EXPECT_EQ(Tool(host, "fcc nameinfo").out, twoNames);
        EXPECT_EQ(Tool(host, "fcc filterinfo vol=2").out,
                  Filters("Ch1/LUN:1,N0.1", {FilterRow(1, true, true, "FFFFFFFFFFFFFF00", "2100001B32A1B2C9", none),
                                             FilterRow(2, false, true, "FFFFFFFF00000000", "1414141414141414", "n4")}));
    }
}

}  // namespace
