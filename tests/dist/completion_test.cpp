// The generated bash completion, driven in a real bash: the test sets
// COMP_LINE, COMP_POINT, COMP_WORDS and COMP_CWORD as bash does on Tab
// (bash splits at '=' too, COMP_WORDBREAKS) and reads COMPREPLY.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <utility>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/cli_commands.h"
#include "commands/sas_commands.h"
#include "proc.h"

namespace {

using zvtest::ProcResult;
using zvtest::RunHostProgram;
using zvtest::TempDir;
using Words = std::set<std::string>;

// A word for a bash single-quoted string.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// The words bash makes of a line (COMP_WORDS): blanks separate, '=' is a
// word of its own. A line that ends in '=' has that '=' as its current
// word; one that ends in a blank has an empty current word.
std::vector<std::string> BashWords(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == '=') {
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
            if (c == '=') words.push_back("=");
        } else {
            cur += c;
        }
    }
    if (!cur.empty() || line.empty() || line.back() == ' ') words.push_back(cur);
    return words;
}

struct Reply {
    int status = -1;
    Words words;
    std::string err;
};

// Runs the completion function for the line as typed up to the cursor
// (at its end). Without `withLine`, COMP_LINE and COMP_POINT stay unset.
Reply Complete(const std::string& line, bool withLine = true, const std::string& cwd = "") {
    std::vector<std::string> w = BashWords(line);
    std::string script = "set -u\nsource " + Quote(ZV_COMPLETION_FILE) + "\n";
    if (!cwd.empty()) script += "cd " + Quote(cwd) + "\n";
    script += "COMP_WORDS=(";
    for (const std::string& x : w) script += Quote(x) + " ";
    script += ")\nCOMP_CWORD=" + std::to_string(w.size() - 1) + "\n";
    if (withLine) script += "COMP_LINE=" + Quote(line) + "\nCOMP_POINT=${#COMP_LINE}\n";
    script += "COMPREPLY=()\n_zodiviz " + Quote(w[0]) + " " + Quote(w.back()) + " " +
              Quote(w.size() > 1 ? w[w.size() - 2] : "") + "\n";
    script += "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    ProcResult r = RunHostProgram("/bin/bash", {"--norc", "--noprofile", "-c", script});
    Reply reply;
    reply.status = r.status;
    reply.err = r.err;
    std::istringstream in(r.out);
    std::string s;
    while (std::getline(in, s))
        if (!s.empty()) reply.words.insert(s);
    return reply;
}

std::string Show(const Words& w) {
    std::string s;
    for (const std::string& x : w) s += "[" + x + "]";
    return s;
}

bool Contains(const Words& w, const Words& part) {
    return std::includes(w.begin(), w.end(), part.begin(), part.end());
}

struct Case {
    const char* line;
    Words want;      // exactly these
};

class CompletionTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompletionTest, OffersWhatTheProgramTakes) {
    const Case& c = GetParam();
    for (bool withLine : {true, false}) {
        Reply r = Complete(c.line, withLine);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(c.want, r.words) << "line '" << c.line << "' withLine " << withLine << ": " << Show(r.words);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CompletionTest,
    ::testing::Values(
        Case{"zodiviz r", {"rsf"}},
        Case{"zodiviz-x86_64 vsf gen", {"genkey", "genkey2"}},
        // sys of both command sets: the program cannot know which one the
        // controller will have.
        Case{"zodiviz sys up", {"updatefw", "updatebios"}},
        Case{"zodiviz enc ", {"info", "updatefw", "identify", "-help", "?"}},
        Case{"zodiviz e", {"event", "enclosure", "expander", "exit"}},
        Case{"zodiviz dbg ", {"reportluns", "sdinfo", "pageinfo", "flashinfo", "?"}},
        Case{"zodiviz s ", {}},                    // sys or snmp: nothing to offer
        Case{"zodiviz nosuch ", {}},
        Case{"zodiviz main ", {}},
        Case{"zodiviz curctrl=2 vsf i", {"info"}},
        Case{"zodiviz curctrl=2 vsf info debugout=on o", {"output="}},
        Case{"zodiviz cu", {"curctrl="}},
        Case{"zodiviz debugout=", {"on", "off"}},
        Case{"zodiviz debugout=of", {"off"}},
        Case{"zodiviz output=", {"text", "json"}},
        Case{"zodiviz set ", {"curctrl=", "ctrl=", "password=", "helpex=", "debugout=", "output=", "savecfg", "-h",
                              "-help"}},
        Case{"zodiviz set h", {"helpex="}},
        Case{"zodiviz set helpex=o", {"on", "off"}},
        Case{"zodiviz set savecfg ", {"path="}},
        Case{"zodiviz set curctrl=2 ", {"password=", "port="}},
        Case{"zodiviz set curctrl=2 pa", {"password="}},
        // The keys a handler reads, from the table its map entry points at
        // (every row: MapDriven below).
        Case{"zodiviz rsf create d", {"drv=", "debugout="}},
        Case{"zodiviz rsf create drv=1~4 ", {"mode=", "name=", "curctrl=", "ctrl=", "port=", "debugout=", "output="}},
        Case{"zodiviz r i r", {"raid="}},
        Case{"zodiviz vsf create raid=1 l", {"level=", "lun="}},
        Case{"zodiviz vsf create tag=", {"N", "Y"}},
        Case{"zodiviz vsf create gt2tb=W", {"WIN"}},
        Case{"zodiviz vsf cr ", {}}),            // create or create5060
    [](const ::testing::TestParamInfo<Case>& i) { return "line" + std::to_string(i.index); });

// Both command maps, the program's own: a category of either offers the
// sub-commands of both (the program cannot know which set the controller
// will have), and a sub-command offers the keys of its rows.
struct MapWords {
    std::map<std::string, Words> subs;                   // category -> sub-commands
    std::map<std::pair<std::string, std::string>, Words> keys;   // (category, sub) -> "key="
};

template <class T>
void AddMap(const zv::CommandCategory<T>* map, MapWords* w) {
    for (const zv::CommandCategory<T>* c = map; c->name; ++c) {
        Words& subs = w->subs[c->name];
        for (const zv::SubCommand<T>* s = c->subs; s->name; ++s) {
            subs.insert(s->name);
            Words& keys = w->keys[{c->name, s->name}];
            for (size_t i = 0; i < s->args.count; ++i) keys.insert(std::string(s->args.specs[i].key) + "=");
        }
    }
}

MapWords BothMaps() {
    MapWords w;
    AddMap(zv::RaidCommandMap(), &w);
    AddMap(zv::SasCommandMap(), &w);
    return w;
}

const Words kSwitches = {"curctrl=", "ctrl=", "port=", "debugout=", "output="};

TEST(Completion, FirstWordOffersCategoriesShellWordsAndSwitches) {
    Reply r = Complete("zodiviz ");
    EXPECT_EQ(0, r.status) << r.err;
    Words want = {"main", "set", "exit"};
    want.insert(kSwitches.begin(), kSwitches.end());
    for (const auto& c : BothMaps().subs) want.insert(c.first);
    EXPECT_TRUE(Contains(r.words, want)) << Show(r.words);
}

TEST(Completion, MapDrivenEveryCategoryOffersItsSubCommands) {
    for (const auto& c : BothMaps().subs) {
        Reply r = Complete("zodiviz " + c.first + " ");
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(c.second, r.words) << c.first << ": " << Show(r.words);
    }
}

// A sub-command typed whole offers its row's keys and the switches; one that
// is also the start of another (vsf create, create5060) is left out, since
// the program would take the exact word but bash cannot tell.
TEST(Completion, MapDrivenEverySubCommandOffersItsKeys) {
    const MapWords maps = BothMaps();
    size_t checked = 0;
    for (const auto& row : maps.keys) {
        const Words& subs = maps.subs.at(row.first.first);
        bool prefix = false;
        for (const std::string& other : subs)
            if (other != row.first.second && other.compare(0, row.first.second.size(), row.first.second) == 0)
                prefix = true;
        if (prefix || row.first.second == "?" || row.first.second[0] == '-') continue;
        const std::string line = "zodiviz " + row.first.first + " " + row.first.second + " ";
        Reply r = Complete(line);
        EXPECT_EQ(0, r.status) << r.err;
        Words want = row.second;
        want.insert(kSwitches.begin(), kSwitches.end());
        EXPECT_EQ(want, r.words) << line << ": " << Show(r.words);
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

TEST(Completion, SwitchesAfterTheSubCommandExceptTheOnesGiven) {
    Reply r = Complete("zodiviz curctrl=1 vsf info ");
    EXPECT_TRUE(Contains(r.words, {"debugout=", "output=", "port="})) << Show(r.words);
    EXPECT_EQ(0u, r.words.count("curctrl=")) << Show(r.words);
}

TEST(Completion, PathValuesAreFiles) {
    TempDir dir;
    zvtest::WriteFile(dir.file("reports.txt"), "");
    ASSERT_EQ(0, mkdir(dir.file("reportdir").c_str(), 0755));
    Reply r = Complete("zodiviz set savecfg path=" + dir.path() + "/rep");
    EXPECT_EQ((Words{dir.file("reports.txt"), dir.file("reportdir")}), r.words) << Show(r.words) << r.err;
}

TEST(Completion, RegisteredForEveryNameOfTheProgram) {
    std::string script = "source " + Quote(ZV_COMPLETION_FILE) +
                         "\nfor p in zodiviz zodiviz-x86_64 zodiviz-i386; do complete -p \"$p\"; done\n";
    ProcResult r = RunHostProgram("/bin/bash", {"--norc", "--noprofile", "-c", script});
    EXPECT_EQ(0, r.status) << r.err;
    for (const char* p : {"zodiviz", "zodiviz-x86_64", "zodiviz-i386"})
        EXPECT_NE(std::string::npos, r.out.find("complete -F _zodiviz " + std::string(p) + "\n")) << r.out;
}

// A word that could glob ("?") is offered as itself, whatever files the
// folder holds.
TEST(Completion, NoGlobbingOfTheOfferedWords) {
    TempDir dir;
    zvtest::WriteFile(dir.file("x"), "");
    Reply r = Complete("zodiviz rsf ?", true, dir.path());
    EXPECT_EQ((Words{"?"}), r.words) << Show(r.words);
}

}  // namespace
