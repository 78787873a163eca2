// Routing of command lines through the RAID and SAS command maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "commands/cli_commands.h"
#include "commands/sas_commands.h"
#include "shell/cli.h"

using namespace zv;
using zvtest::CaptureOutput;

namespace {

// Splits the text into words with the shell's own splitter, so the router sees a line exactly as
// typed. The WordList lives inside the Line, so the pointer handed to CmdRouter stays valid only
// while this object is alive.
struct Line {
    explicit Line(const std::string& text) { CCLI::SeparateToIndividualArgument(words, text.c_str()); }
    WordList words;
};

// Runs one line through any router that has CmdRouter (count, words) and returns its result with
// everything it printed. The capture is read before it goes out of scope, so only this call's
// output is returned.
template <class T>
std::pair<int, std::string> Route(T& obj, const std::string& text) {
    Line l(text);
    CaptureOutput cap;
    int r = obj.CmdRouter(l.words.count(), l.words.words());
    return {r, cap.Text()};
}

// The 0x11 in this message is 17, the result that goes with it in the cases.
const char kUnbound[] = "GuiErrMsg<0x11>: Invalid Interface.\n";

}  // namespace

// One letter that starts several categories of the RAID map gives "Ambiguous Command" with result
// 1, and a sub-command prefix that is not unique gives "Ambiguous Sub-Command". A word of the
// wrong case, too long or unknown returns -2 and prints nothing. Prefixes that are unique ("sy
// in") reach the handler.
TEST(RaidRouter, AmbiguousAndUnknownWordsOfTheRealMap) {
    CKivlibCLI c;
    struct Case {
        const char* line;
        int result;
        const char* out;
    } cases[] = {
        {"s info", 1, "ErrMsg: Ambiguous Command.\n"},
        {"h info", 1, "ErrMsg: Ambiguous Command.\n"},
        {"d info", 1, "ErrMsg: Ambiguous Command.\n"},
        {"n info", 1, "ErrMsg: Ambiguous Command.\n"},
        {"sys smartp p=1", 1, "ErrMsg: Ambiguous Sub-Command.\n"},
        {"vsf gen", 1, "ErrMsg: Ambiguous Sub-Command.\n"},
        {"RSF info", -2, ""},
        {"rsfx info", -2, ""},
        {"rsf nosuch", -2, ""},
        {"sys info", 17, "GuiErrMsg<0x11>: Invalid Interface.\n"},   // nothing bound
        {"sy in", 17, "GuiErrMsg<0x11>: Invalid Interface.\n"},
    };
    // Each expectation streams the line, so a failing case names itself.
    for (const Case& k : cases) {
        auto r = Route(c, k.line);
        EXPECT_EQ(r.first, k.result) << k.line;
        EXPECT_EQ(r.second, k.out) << k.line;
    }
}

// Net, ntp and mail are refused with 1 before any handler runs when the controller reports no
// onboard NIC, and a prefix ("ne inf") is refused the same way.
TEST(RaidRouter, NetworkCategoriesNeedTheManagementPort) {
    CKivlibCLI c;   // cached system information is zero: no onboard NIC
    for (const char* line : {"net info", "ntp info", "mail info", "ne inf"}) {
        auto r = Route(c, line);
        EXPECT_EQ(r.first, 1) << line;
        EXPECT_EQ(r.second, "ErrMsg: This Controller Has No Onboard NIC.\n") << line;
    }
    auto snmp = Route(c, "snmp info");   // not gated
    // Only the absence of the refusal is checked, since what snmp's handler prints is not fixed
    // here.
    EXPECT_EQ(snmp.second.find("No Onboard NIC"), std::string::npos);
}

TEST(SasRouter, EveryMatchCountsAndHiddenCategories) {
    CKivlibCLISAS s;
    struct Case {
        const char* line;
        int result;
        const char* out;
    } cases[] = {
        {"e info", 1, "ErrMsg: Ambiguous Command.\n"},   // enclosure, event, expander
        {"exp info", 17, kUnbound},                      // nothing bound
        {"expander info", 17, kUnbound},
        {"dbg", -2, ""},                                 // no -help entry
        {"test", -2, ""},
        {"test info", 0, "GuiErrMsg<0x00>: Success.\n"},
        {"disk s", 1, "ErrMsg: Ambiguous Sub-Command.\n"},
        {"sys info", 17, kUnbound},
        {"sy in", 17, kUnbound},
        {"net info", -2, ""},
    };
    for (const Case& k : cases) {
        auto r = Route(s, k.line);
        EXPECT_EQ(r.first, k.result) << k.line;
        EXPECT_EQ(r.second, k.out) << k.line;
    }
}

// The RAID page must match exactly: 58 '=' rules and names padded to eight columns, except "exit",
// which is followed by a tab.
TEST(MainHelp, RaidAndSasPages) {
    std::string rule(58, '=');
    CKivlibCLI c;
    CaptureOutput cap;
    c.Display_Main_CMD_Help();
    EXPECT_EQ(cap.Text(),
              "\nCMD     Description\n" + rule + "\n" +
                  "main    Show Command Categories.\n"
                  "set     General Settings.\n"
                  "rsf     RaidSet Functions.\n"
                  "vsf     VolumeSet Functions.\n"
                  "disk    Physical Drive Functions.\n"
                  "sys     System Functions.\n"
                  "adsys   Advanced System Functions.\n"
                  "hddpwr  Hdd Power Management.\n"
                  "net     Ethernet Functions.\n"
                  "event   Event Functions.\n"
                  "hw      Hardware Monitor Functions.\n"
                  "mail    Mail Notification Functions.\n"
                  "snmp    SNMP Functions.\n"
                  "ntp     NTP Functions.\n"
                  "exit\tExit CLI.\n" +
                  rule + "\nCommand Format: <CMD> [Sub-Command] [Parameters].\n"
                         "Note: Use <CMD> -h or -help to get details.\n");
    // The SAS page gets its own capture, so none of the RAID page's text leaks into it.
    CKivlibCLISAS s;
    CaptureOutput cap2;
    s.Display_Main_CMD_Help();
    std::string t = cap2.Text();
    // The SAS page lists pm, enc and exp in this order, one after another.
    EXPECT_NE(t.find("pm      Port Multiplier Functions.\nenc     Enclosure Functions.\n"
                     "exp     Expander Functions.\n"),
              std::string::npos);
    // The SAS map has no raid set category, so "rsf" must not appear anywhere on its page.
    EXPECT_EQ(t.find("rsf"), std::string::npos);
}
