// The words a one-shot run makes of its arguments, seen from outside: the
// shipped binary run against a simulated controller on 127.0.0.1, its
// output, exit status, the command words its JSON document names, and the
// requests the controller received.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proc.h"
#include "sim/sim_config.h"
#include "simhost.h"

namespace {

using zvtest::ProcResult;
using zvtest::RunTool;
using zvtest::SimHost;

class OneShotWords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.ok()) << host_.error();
        host_.server().Controller()->State().runtime.clock = zv::sim::TaskClock::kManual;
    }
    // The tool at the simulated controller, the address switches first.
    ProcResult Run(const std::vector<std::string>& words, bool json = false) {
        std::vector<std::string> args = {"curctrl=127.0.0.1", host_.portArg()};
        if (json) args.push_back("output=json");
        args.insert(args.end(), words.begin(), words.end());
        return RunTool(args);
    }
    SimHost host_{"sata"};
};

// The JSON form of the command words a document names.
std::string CommandMember(const std::vector<std::string>& words) {
    std::string s = "\"command\":[";
    for (size_t i = 0; i < words.size(); ++i) s += (i ? ",\"" : "\"") + words[i] + "\"";
    return s + "]";
}

std::vector<std::string> Repeat(const std::string& first, int n, const std::string& word) {
    std::vector<std::string> v{first};
    for (int i = 0; i < n; ++i) v.push_back(word);
    return v;
}

// Arguments that hold blanks, empty arguments, blanks around words and the
// switches placed last give the same run as the plain words: the same
// output, status and requests.
TEST_F(OneShotWords, ArgumentsSplitAsTheWordsTheyHold) {
    const std::string port = host_.portArg();
    struct Case {
        std::vector<std::string> args;        // after the address switches
        std::vector<std::string> canonical;   // the words they stand for
    } cases[] = {
        {{"vsf info"}, {"vsf", "info"}},
        {{"vsf\tinfo"}, {"vsf", "info"}},
        {{" vsf", "", "info \n"}, {"vsf", "info"}},
        {{"disk info drv=1"}, {"disk", "info", "drv=1"}},
        {{"disk", "info\tdrv=1 "}, {"disk", "info", "drv=1"}},
        {{"rsf\vinfo\f", "\r"}, {"rsf", "info"}},
    };
    for (const Case& c : cases) {
        for (bool json : {false, true}) {
            host_.server().ResetCounts();
            const ProcResult want = Run(c.canonical, json);
            const uint64_t wantServed = host_.server().ServedTotal();
            host_.server().ResetCounts();
            const ProcResult got = Run(c.args, json);
            EXPECT_EQ(want.status, 0) << c.args[0];
            EXPECT_EQ(got.status, want.status) << c.args[0] << json;
            EXPECT_EQ(got.out, want.out) << c.args[0] << json;
            EXPECT_EQ(host_.server().ServedTotal(), wantServed) << c.args[0] << json;
        }
    }
    // The switches may come anywhere; port= is never a command word.
    host_.server().ResetCounts();
    const ProcResult want = Run({"vsf", "info"});
    const ProcResult last = RunTool({"vsf", "info", port, "curctrl=127.0.0.1"});
    EXPECT_EQ(last.status, want.status);
    EXPECT_EQ(last.out, want.out);
}

// The command words as the document names them, the status and the text of
// runs whose words decide the outcome: "&" inside a word, the 30-word
// limit, the 511-character word and the 2047-character line.
TEST_F(OneShotWords, WordLimitsAndAmpersands) {
    const std::string kMore = "ErrMsg: No Addtional Options Required.\n";
    const std::string kBad = "ErrMsg: Invalid Parameter.\n";
    // "exit" and one argument of "w " pairs: the line is 5 + n + 1 long.
    auto line = [](size_t n) {
        std::string s;
        while (s.size() < n) s += "w ";
        return std::vector<std::string>{"exit", s.substr(0, n)};
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string text;                        // the text form's whole output
        std::vector<std::string> command;        // the document's command words
        bool contacted;                          // the controller was asked at all
    } cases[] = {
        {"amp", {"vsf&info"}, 254, "ErrMsg: Invalid Command.\n", {"vsf info"}, true},
        {"amp2", {"exit", "a&b", "c&"}, 1, kMore, {"exit", "a b", "c "}, true},
        {"amp3", {"exit&"}, 254, "ErrMsg: Invalid Command.\n", {"exit "}, true},
        {"31 words", Repeat("exit", 30, "w"), 1, kMore, Repeat("exit", 29, "w"), true},
        {"31st long", [] {
             auto v = Repeat("exit", 29, "w");
             v.push_back(std::string(600, 'l'));
             return v;
         }(), 1, kMore, Repeat("exit", 29, "w"), true},
        {"word 511", {"exit", std::string(511, 'x')}, 1, kMore, {"exit", std::string(511, 'x')}, true},
        // A refused split names the arguments as given.
        {"word 512", {"exit", std::string(512, 'x')}, 1, kBad, {"exit", std::string(512, 'x')}, true},
        {"blank then 512", {"exit", "x " + std::string(512, 'x')}, 1, kBad,
         {"exit", "x " + std::string(512, 'x')}, true},
        {"line 2047", line(2041), 1, kMore, Repeat("exit", 29, "w"), true},
        {"line 2048", line(2042), 1, kBad, line(2042), false},
        {"no words", {}, 1, "", {}, true},
        {"empty words", {"", " "}, 1, "", {"", " "}, true},
    };
    for (const Case& c : cases) {
        host_.server().ResetCounts();
        const ProcResult text = Run(c.args);
        EXPECT_EQ(text.status, c.status) << c.name;
        EXPECT_EQ(text.out, c.text) << c.name;
        EXPECT_EQ(host_.server().ServedTotal() > 0, c.contacted) << c.name;
        const ProcResult json = Run(c.args, true);
        EXPECT_EQ(json.status, c.status) << c.name;
        EXPECT_NE(json.out.find(CommandMember(c.command)), std::string::npos) << c.name << "\n" << json.out;
    }
}

// A report holds exactly what its commands print when each runs on its own,
// under the headings between them.
TEST_F(OneShotWords, SavedReportIsTheCommandsOwnOutput) {
    zvtest::TempDir dir;
    const ProcResult saved = Run({"set", "savecfg", "path=" + dir.path()});
    ASSERT_EQ(saved.status, 0) << saved.out;
    EXPECT_EQ(saved.out, "Message: Please Wait...\nGuiErrMsg<0x00>: Success.\n");
    const char* const steps[][2] = {
        {"", "sys info"},
        {"RaidSet Information\n", "rsf info"},
        {"VolumeSet Information\n", "vsf info"},
        {"Physical Drive Information\n", "disk info"},
        {"Physical Hardware Information\n", "hw info"},
        {"Event Information\n", "event info"},
    };
    std::string expected;
    for (const auto& step : steps) {
        if (*step[0]) expected += std::string("\r\n\r\n") + step[0];
        const std::string words = step[1];
        const ProcResult r = Run({words.substr(0, words.find(' ')), words.substr(words.find(' ') + 1)});
        ASSERT_EQ(r.status, 0) << step[1];
        expected += r.out;
    }
    EXPECT_EQ(zvtest::ReadFile(dir.file("Controller01.txt")), expected);
}

}  // namespace
