// The matching rules of the command-map lookup, on a command set of its own.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "capture.h"
#include "console/command_map.h"
#include "shell/cli.h"

using namespace zv;
using zvtest::CaptureOutput;

namespace {

// Splits text with the shell's own splitter, so routing sees the words a typed line would give.
struct Line {
    explicit Line(const std::string& text) { CCLI::SeparateToIndividualArgument(words, text.c_str()); }
    WordList words;
};

// A command set of its own, so the matching rules are seen apart from which
// handlers exist: each handler records its name and the words it got.
struct Probe {
    std::string called;
    // -99 lets a case tell that no handler ran.
    int count = -99;
    int Create(int n, char**) { called = "create"; count = n; return 0; }
    int Create5060(int n, char**) { called = "create5060"; count = n; return 0; }
    // Recording the first word shows that a handler's words begin after the category and
    // subcommand: "v i x=1 y=2" gives 2 words starting at x=1.
    int Info(int n, char** w) { called = "info"; count = n; if (n > 0) called += std::string(" ") + w[0]; return 0; }
    int Help(int n, char**) { called = "help"; count = n; return 0; }
    int Smartpoll(int n, char**) { called = "smartpoll"; count = n; return 0; }
    int Smartpi(int n, char**) { called = "smartpi"; count = n; return 0; }
};
// create comes before create5060, so "create" is both an exact match and a prefix of a later name.
// "-help" and "?" both route to Help, and "-h" reaches it as a prefix.
const SubCommand<Probe> kVsfLike[] = {
    {"create", &Probe::Create}, {"info", &Probe::Info}, {"create5060", &Probe::Create5060},
    {"-help", &Probe::Help}, {"?", &Probe::Help}, {nullptr, nullptr}};
const SubCommand<Probe> kSysLike[] = {
    {"smartpoll", &Probe::Smartpoll}, {"smartpi", &Probe::Smartpi}, {"info", &Probe::Info},
    {nullptr, nullptr}};
// sys and snmp share one subcommand table and both start with "s", which makes "s" ambiguous while
// "sn" is not.
const CommandCategory<Probe> kProbeMap[] = {
    {"vsf", kVsfLike}, {"sys", kSysLike}, {"snmp", kSysLike}, {nullptr, nullptr}};

// Routes one line through FindHandler and calls the handler only when the line was routed;
// otherwise the result is the one FindHandler gave. Returns that result, the handler that ran, the
// word count it got and the printed output.
std::tuple<int, std::string, int, std::string> RouteProbe(const std::string& text, SubMatchRule rule) {
    Probe p;
    Line l(text);
    CaptureOutput cap;
    int (Probe::*h)(int, char**) = nullptr;
    RouteResult r = FindHandler(kProbeMap, l.words.count(), l.words.words(), rule, &h);
    int result = r.routed ? CallHandler(&p, h, l.words.count(), l.words.words()) : r.result;
    return {result, p.called, p.count, cap.Text()};
}

}  // namespace

// A prefix picks a name when only that name starts with it. Two matches print an ambiguity line
// and give 1, while no match (a wrong case, or a word longer than any name) gives -2 and prints
// nothing. Under CountAll an exact name still counts as ambiguous beside a longer name that starts
// with it.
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
    for (const Case& c : cases) {
        auto r = RouteProbe(c.line, c.rule);
        EXPECT_EQ(std::get<0>(r), c.result) << c.line;
        EXPECT_EQ(std::get<1>(r), c.called) << c.line;
        EXPECT_EQ(std::get<2>(r), c.count) << c.line;
        EXPECT_EQ(std::get<3>(r), c.out) << c.line;
    }
}
