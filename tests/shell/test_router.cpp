// Routing of command lines through both command maps.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "capture.h"
#include "commands/cli_commands.h"
#include "commands/sas_commands.h"
#include "shell/cli.h"

using namespace zv;
using zvtest::CaptureOutput;

namespace {

struct Line {
    // Splits one command line with the shell's own splitter, so each test routes exactly the
    // argument list the shell would build. The words live as long as the Line.
    explicit Line(const std::string& text) { CCLI::SeparateToIndividualArgument(words, text.c_str()); }
    WordList words;
};

// Routes one line through a real command set and returns its result with everything it printed.
// The Line is built first so its words outlive the call. The capture starts before CmdRouter so
// messages written during routing are caught.
template <class T>
std::pair<int, std::string> Route(T& obj, const std::string& text) {
    Line l(text);
    CaptureOutput cap;
    int r = obj.CmdRouter(l.words.count(), l.words.words());
    return {r, cap.Text()};
}

// Text the SAS tests expect, together with result 72, for lines that route to a category whose
// handler answers as unsupported.
const char kNotBuilt[] = "ErrMsg: Unsupported Command.\n";

// A command set of its own, so the matching rules are seen apart from which
// handlers exist: each handler records its name and the words it got.
struct Probe {
    // Stays empty unless a handler ran; the tests compare it with "" for lines that were not
    // routed.
    std::string called;
    // -99 marks that no handler ran. A handler stores the word count it received: -1 when a
    // category is given alone, 0 when no words follow the sub-command.
    int count = -99;
    int Create(int n, char**) { called = "create"; count = n; return 0; }
    int Create5060(int n, char**) { called = "create5060"; count = n; return 0; }
    // Appends the first word after the sub-command, so a test can see which word arrives first.
    // For example, "v i x=1 y=2" leaves "info x=1" with a count of 2.
    int Info(int n, char** w) { called = "info"; count = n; if (n > 0) called += std::string(" ") + w[0]; return 0; }
    int Help(int n, char**) { called = "help"; count = n; return 0; }
    int Smartpoll(int n, char**) { called = "smartpoll"; count = n; return 0; }
    int Smartpi(int n, char**) { called = "smartpi"; count = n; return 0; }
};
// "create" comes before "create5060" so an exact name can be seen to win over a later, longer one.
// "-help" and "?" both reach Help, and "-h" matches "-help" as a prefix. Each table ends with a
// null entry.
const SubCommand<Probe> kVsfLike[] = {
    {"create", &Probe::Create}, {"info", &Probe::Info}, {"create5060", &Probe::Create5060},
    {"-help", &Probe::Help}, {"?", &Probe::Help}, {nullptr, nullptr}};
// "smartpoll" and "smartpi" share the prefix "smartp", which gives the ambiguous sub-command case.
const SubCommand<Probe> kSysLike[] = {
    {"smartpoll", &Probe::Smartpoll}, {"smartpi", &Probe::Smartpi}, {"info", &Probe::Info},
    {nullptr, nullptr}};
// "sys" and "snmp" both start with "s", so "s" is an ambiguous category while "sn" picks snmp.
// Both categories share one sub-command table.
const CommandCategory<Probe> kProbeMap[] = {
    {"vsf", kVsfLike}, {"sys", kSysLike}, {"snmp", kSysLike}, {nullptr, nullptr}};

// Separates lookup from the call. FindHandler only picks the member function, and CallHandler runs
// it on a fresh Probe only when the route succeeded. Otherwise the router's own result comes back
// with an empty name and count -99.
std::tuple<int, std::string, int, std::string> RouteProbe(const std::string& text, SubMatchRule rule) {
    Probe p;
    Line l(text);
    CaptureOutput cap;
    // Null until FindHandler sets it, and read only when routed is true.
    int (Probe::*h)(int, char**) = nullptr;
    RouteResult r = FindHandler(kProbeMap, l.words.count(), l.words.words(), rule, &h);
    int result = r.routed ? CallHandler(&p, h, l.words.count(), l.words.words()) : r.result;
    return {result, p.called, p.count, cap.Text()};
}

}  // namespace

// Under CountAll every prefix match counts, so "create" matches both create and create5060 and is
// ambiguous. Under StopAtExact an exact name ends the search. Category names match
// case-sensitively and only as prefixes, so "VSF" and "vsfx" both give -2.
TEST(Routing, MatchingRules) {
    struct Case {
        const char* line;
        SubMatchRule rule;
        int result;
        const char* called;
        int count;
        const char* out;
    } cases[] = {
        {"vsf create", SubMatchRule::StopAtExact, 0, "create", 0, ""},   // exact wins over a later longer name
        {"vsf create", SubMatchRule::CountAll, 1, "", -99, "ErrMsg: Ambiguous Sub-Command.\n"},
        {"vsf create5", SubMatchRule::StopAtExact, 0, "create5060", 0, ""},
        {"v i x=1 y=2", SubMatchRule::StopAtExact, 0, "info x=1", 2, ""},
        {"vsf", SubMatchRule::StopAtExact, 0, "help", -1, ""},   // a category alone shows its help
        {"vsf -h", SubMatchRule::StopAtExact, 0, "help", 0, ""},
        {"vsf ?", SubMatchRule::StopAtExact, 0, "help", 0, ""},
        {"sys smartp", SubMatchRule::StopAtExact, 1, "", -99, "ErrMsg: Ambiguous Sub-Command.\n"},
        {"sys smartpoll", SubMatchRule::StopAtExact, 0, "smartpoll", 0, ""},
        {"s info", SubMatchRule::StopAtExact, 1, "", -99, "ErrMsg: Ambiguous Command.\n"},
        {"sn info", SubMatchRule::StopAtExact, 0, "info", 0, ""},
        {"VSF info", SubMatchRule::StopAtExact, -2, "", -99, ""},
        {"vsfx info", SubMatchRule::StopAtExact, -2, "", -99, ""},
        {"vsf nosuch", SubMatchRule::StopAtExact, -2, "", -99, ""},
    };
    // Each field is checked on its own and tagged with the line, so a failure names its case.
    for (const Case& c : cases) {
        auto r = RouteProbe(c.line, c.rule);
        EXPECT_EQ(std::get<0>(r), c.result) << c.line;
        EXPECT_EQ(std::get<1>(r), c.called) << c.line;
        EXPECT_EQ(std::get<2>(r), c.count) << c.line;
        EXPECT_EQ(std::get<3>(r), c.out) << c.line;
    }
}

// Exercises the real RAID map with no interface bound. Lines that route reach a handler that
// reports an invalid interface with result 17, and abbreviated words such as "sy in" reach the
// same handler.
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
    for (const Case& k : cases) {
        auto r = Route(c, k.line);
        EXPECT_EQ(r.first, k.result) << k.line;
        EXPECT_EQ(r.second, k.out) << k.line;
    }
}

// A default CKivlibCLI reports no onboard NIC. The net, ntp and mail categories are then refused
// with 1, even when reached by prefixes such as "ne inf".
TEST(RaidRouter, NetworkCategoriesNeedTheManagementPort) {
    CKivlibCLI c;   // cached system information is zero: no onboard NIC
    for (const char* line : {"net info", "ntp info", "mail info", "ne inf"}) {
        auto r = Route(c, line);
        EXPECT_EQ(r.first, 1) << line;
        EXPECT_EQ(r.second, "ErrMsg: This Controller Has No Onboard NIC.\n") << line;
    }
    // Only the absence of the NIC message is checked, since the handler's own output is not fixed
    // here.
    auto snmp = Route(c, "snmp info");   // not gated
    EXPECT_EQ(snmp.second.find("No Onboard NIC"), std::string::npos);
}

// Exercises the SAS map. "e" matches three categories. "dbg" and "test" given alone return -2,
// while "test info" still routes. Net is absent from this map.
TEST(SasRouter, EveryMatchCountsAndHiddenCategories) {
    CKivlibCLISAS s;
    struct Case {
        const char* line;
        int result;
        const char* out;
    } cases[] = {
        {"e info", 1, "ErrMsg: Ambiguous Command.\n"},   // enclosure, event, expander
        {"enc info", 72, kNotBuilt},
        {"exp info", 72, kNotBuilt},
        {"dbg", -2, ""},                                 // no -help entry
        {"test", -2, ""},
        {"test info", 72, kNotBuilt},
        {"disk s", 1, "ErrMsg: Ambiguous Sub-Command.\n"},
        {"sys info", 72, kNotBuilt},
        {"net info", -2, ""},
    };
    for (const Case& k : cases) {
        auto r = Route(s, k.line);
        EXPECT_EQ(r.first, k.result) << k.line;
        EXPECT_EQ(r.second, k.out) << k.line;
    }
}

// The RAID main help must match exactly, including both 58-character rule lines and the tab after
// "exit".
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
    // For the SAS page only two things are checked: the port multiplier, enclosure and expander
    // lines appear in that order, and rsf is absent.
    CKivlibCLISAS s;
    CaptureOutput cap2;
    s.Display_Main_CMD_Help();
    std::string t = cap2.Text();
    EXPECT_NE(t.find("pm      Port Multiplier Functions.\nenc     Enclosure Functions.\n"
                     "exp     Expander Functions.\n"),
              std::string::npos);
    EXPECT_EQ(t.find("rsf"), std::string::npos);
}
