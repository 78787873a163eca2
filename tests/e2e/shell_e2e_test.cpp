// The shipped binary of this build, run as an administrator would run it, on
// a host without local controllers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proc.h"

using zvtest::RunTool;
using zvtest::StripEscapes;

namespace {
// The text printed whenever controller discovery finds nothing; on this host every run that lists
// or needs local controllers ends with it.
const char kNone[] =
    "None.\nError: Please check the (kivmsr & sg) drivers are installed properly.\n";
}

TEST(ShellBinary, NoArgumentsShowsBannerAndNoneThenExits255) {
    auto r = RunTool({}, "rsf info\n");
    EXPECT_EQ(r.status, 255);
    // rfind with position 0 only matches at the start, so this checks that the output opens with
    // the clear-screen and cursor-home sequence.
    EXPECT_EQ(r.out.rfind("\033[2J\033[1;1H", 0), 0u);
    std::string t = StripEscapes(r.out);
    // The first line after stripping escapes is skipped; only the text after it is compared: the
    // version banner, a blank line, then kNone.
    size_t nl = t.find('\n');
    ASSERT_NE(nl, std::string::npos);
    EXPECT_EQ(t.substr(nl + 1),
              std::string("Movra CLI, Version: 1.14.2, Kivlib: 346, Date: May 28 2014( Linux )\n\n") + kNone);
    EXPECT_EQ(r.err, "");
}

// Each case runs the tool with no standard input, and its exit status and exact standard output
// are compared; 1 goes with an ErrMsg refusal, while Q, bye and exit end with 255.
TEST(ShellBinary, OneShotWords) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"Q"}, 255, ""},
        {{"bye"}, 255, ""},
        {{"exit", "now"}, 1, "ErrMsg: No Addtional Options Required.\n"},
        {{"main", "x"}, 1, "ErrMsg: Invalid Parameter.\n"},
        {{"rsf", "info"}, 1, "ErrMsg: No Controller Found.\n"},
        {{"debugout=maybe", "sys", "info"}, 1,
         "ErrMsg: Invalid Parameter.\nErrMsg: No Controller Found.\n"},
        {{"ctrl=0", "sys", "info"}, 1, "ErrMsg: Invalid Controller#.\n"},
        {{"sys", "info", "curctrl=2"}, 1, "ErrMsg: Invalid Controller#.\n"},
        {{"curctrl=abc", "exit"}, 255, ""},
        {{"set", "helpex=on"}, 0, "GuiErrMsg<0x00>: Success.\n"},
        {{"rsf", std::string(512, 'w')}, 1, "ErrMsg: Invalid Parameter.\n"},
        {{"curctrl=" + std::string(1024, '7'), "sys", "info"}, 1, "ErrMsg: Invalid Parameter.\n"},
        {{"curctrl=50001D3800ABCDEF", "sys", "info"}, 1, "ErrMsg: Invalid Controller#.\n"},
    };
    for (const Case& c : cases) {
        auto r = RunTool(c.args);
        std::string joined;
        // Each argument is cut to 40 characters, so the 512- and 1024-character cases still give a
        // short label on failure.
        for (auto& a : c.args) joined += a.substr(0, 40) + " ";
        EXPECT_EQ(r.status, c.status) << joined;
        EXPECT_EQ(r.out, c.out) << joined;
    }
}

TEST(ShellBinary, OneShotMainWithoutControllers) {
    auto r = RunTool({"main"});
    EXPECT_EQ(r.status, 255);
    // The interactive screen codes are stripped first, because kNone may be printed among them.
    EXPECT_NE(StripEscapes(r.out).find(kNone), std::string::npos);
}

TEST(ShellBinary, ThirtyOneWordsPassOnlyThirty) {
    // "exit" followed by 30 more words: the shell sees exit + 29 words and
    // refuses them; the 31st word never reaches it either way.
    std::vector<std::string> args{"exit"};
    for (int i = 0; i < 30; ++i) args.push_back("w");
    auto r = RunTool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ErrMsg: No Addtional Options Required.\n");
}

TEST(ShellBinary, JoinedLineLongerThanTheBufferIsRefused) {
    std::vector<std::string> args{"rsf", "info"};
    // Five 500-character words make the joined line over 2500 characters, so it is refused before
    // "rsf info" is acted on.
    for (int i = 0; i < 5; ++i) args.push_back(std::string(500, 'a'));
    auto r = RunTool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ErrMsg: Invalid Parameter.\n");
}

TEST(ShellBinary, UnreachableEthernetControllerIsInvalid) {
    // Nothing listens on this loopback port: the probe goes unanswered.
    auto r = RunTool({"curctrl=127.0.0.1", "port=9", "sys", "info"}, "", 30000);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ErrMsg: Invalid Controller#.\n");
}
