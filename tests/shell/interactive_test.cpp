// Interactive mode in-process: the prompt loop fed from a file standing for
// standard input, with a simulated controller attached over UDP.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "capture.h"
#include "proc.h"
#include "shell/cli.h"
#include "simhost.h"

using namespace zv;

namespace {

// Points standard input at a file with the given text for its lifetime.
class StdinFrom {
public:
    explicit StdinFrom(const std::string& text) {
        zvtest::WriteFile(m_dir.file("in"), text);
        m_saved = dup(0);
        int fd = open(m_dir.file("in").c_str(), O_RDONLY);
        dup2(fd, 0);
        close(fd);
        clearerr(stdin);
    }
    ~StdinFrom() {
        dup2(m_saved, 0);
        close(m_saved);
        clearerr(stdin);
    }

private:
    zvtest::TempDir m_dir;
    int m_saved;
};

int RunInteractive(CCLI& cli, const std::string& input, std::string* out) {
    StdinFrom in(input);
    zvtest::CaptureOutput cap;
    char prog[] = "zodiviz";
    char* argv[] = {prog, nullptr};
    int r = cli.RunAsInteractiveMode(1, argv);
    *out = cap.Text();
    return r;
}

bool Attach(CCLI& cli, const zvtest::SimHost& h) {
    zvtest::CaptureOutput quiet;
    return cli.cmdParser(("set curctrl=127.0.0.1 " + h.portArg()).c_str()) == 0;
}

}  // namespace

TEST(Interactive, PromptLoopRunsLinesUntilExit) {
    zvtest::SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    CCLI cli;
    ASSERT_TRUE(Attach(cli, h));
    std::string out;
    int r = RunInteractive(cli, "\nfoo bar\nexit now\nset curctrl=1\nQ\nsys info\n", &out);
    EXPECT_EQ(r, -1);
    std::string t = zvtest::StripEscapes(out);
    // Banner and list first, then one prompt per line read; "Q" ends it, so
    // the last line is never run.
    EXPECT_NE(t.find("[*] 1   KIV-1231   Raid Controller  ETHERNET\n"), std::string::npos);
    size_t p = t.find("CLI> ");
    ASSERT_NE(p, std::string::npos);
    EXPECT_EQ(t.substr(p),
              "CLI> \n"
              "CLI> ErrMsg: Invalid Command.\n\n"
              "CLI> ErrMsg: No Addtional Options Required.\n\n"
              "CLI> GuiErrMsg<0x00>: Success.\n\n"
              "CLI> ");
    EXPECT_EQ(h.server().Served(0x23), 2u);   // session start and the controller list
}

TEST(Interactive, EndOfInputLeavesLikeExit) {
    zvtest::SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    CCLI cli;
    ASSERT_TRUE(Attach(cli, h));
    std::string out;
    EXPECT_EQ(RunInteractive(cli, "set helpex=off", &out), -1);
    EXPECT_NE(out.find("CLI> GuiErrMsg<0x00>: Success.\n\nCLI> "), std::string::npos);
}

TEST(Interactive, OverlongLineIsDroppedWhole) {
    zvtest::SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    CCLI cli;
    ASSERT_TRUE(Attach(cli, h));
    // 3000 characters whose tail would read as a command of its own.
    std::string line = std::string(2047 - 3, 'x') + " " + "   exit now" + std::string(900, ' ');
    std::string out;
    EXPECT_EQ(RunInteractive(cli, line + "\nexit\n", &out), -1);
    size_t p = out.find("CLI> ");
    ASSERT_NE(p, std::string::npos);
    EXPECT_EQ(out.substr(p), "CLI> ErrMsg: Invalid Parameter.\n\nCLI> ");
}

TEST(Interactive, NoControllerEndsAtOnce) {
    CCLI cli;
    std::string out;
    EXPECT_EQ(RunInteractive(cli, "sys info\n", &out), -1);
    EXPECT_EQ(out.find("CLI> "), std::string::npos);
    EXPECT_NE(out.find("None.\n"), std::string::npos);
}
