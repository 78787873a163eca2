// What the user types, end to end through the shipped tool against the
// simulator: secrets kept out of the command line, the document and the
// dumps; numbers that would wrap onto another port, controller or drive
// refused before anything is sent; and a person told when a text or an
// address was stored otherwise than typed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "proc.h"
#include "proto/protocol.h"
#include "simhost.h"

namespace {

using zvtest::ProcResult;
using zvtest::RunTool;
using zvtest::SimHost;
using zvtest::ToolArgs;

bool Emulated() { return !std::string(ZV_EMULATOR).empty(); }

std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    return argv;
}

std::vector<std::string> ToolCommand(const std::vector<std::string>& args) {
    std::vector<std::string> all;
    if (Emulated()) all.push_back(ZV_EMULATOR);
    all.push_back(ZV_TOOL_PATH);
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

void Split(const std::string& line, std::vector<std::string>* words) {
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        if (end > at) words->push_back(line.substr(at, end - at));
        at = end + 1;
    }
}

// The tool with standard input and output on one pseudo-terminal (as a
// person runs it): everything the terminal showed, carriage returns taken
// out, and the exit status. With `outputTo`, standard output goes to that
// file instead (a person's input, a script reading the output).
struct TtyRun {
    int status = -1;
    std::string shown;
};

TtyRun RunOnTerminal(const std::vector<std::string>& args, const std::string& outputTo = "") {
    TtyRun r;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return r;
    const std::string slave = ptsname(master);
    std::vector<std::string> all = ToolCommand(args);
    std::vector<char*> argv = Argv(all);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int tty = open(slave.c_str(), O_RDWR);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(tty, 2);
        if (!outputTo.empty()) dup2(open(outputTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buf[4096];
    int st = 0;
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd = {master, POLLIN, 0};
        const int ready = poll(&fd, 1, 50);
        if (ready > 0 && (fd.revents & POLLIN)) {
            const ssize_t k = read(master, buf, sizeof buf);
            if (k > 0) {
                r.shown.append(buf, static_cast<size_t>(k));
                continue;
            }
        }
        if (exited) break;   // exited and nothing more to read
        if (waitpid(pid, &st, WNOHANG) == pid) exited = true;
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
    }
    close(master);
    std::string plain;
    for (char c : r.shown)
        if (c != '\r') plain += c;
    r.shown = plain;
    r.status = exited && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string ReadProcFile(const std::string& path) {
    std::string all;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return all;
    char buf[4096];
    ssize_t k;
    while ((k = read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(k));
    close(fd);
    return all;
}

class TypedValuesE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host_.ok()) << host_.error(); }
    ProcResult Tool(const std::string& line) { return RunTool(ToolArgs(std::to_string(host_.port()), line)); }
    std::vector<std::string> Args(const std::string& line) {
        std::vector<std::string> words = {"curctrl=127.0.0.1", host_.portArg()};
        Split(line, &words);
        return words;
    }
    SimHost host_{"sata"};
};

// ---------------------------------------------------------------- secrets

// While the one-shot changepwd waits for its reply, the command line the
// system shows for the process holds the key but not the password.
TEST_F(TypedValuesE2E, ChangepwdLeavesNoPasswordInTheProcessCommandLine) {
    if (Emulated()) GTEST_SKIP() << "the emulator's own command line is what the system shows";
    ASSERT_TRUE(host_.Fault("delay=1500,code=" + std::to_string(zv::CMD_SET_PASSWORD) + ",count=1"));
    std::vector<std::string> all = ToolCommand(Args("sys changepwd p=Secret123"));
    std::vector<char*> argv = Argv(all);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    for (int i = 0; i < 1000 && host_.server().Served(zv::CMD_SET_PASSWORD) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(host_.server().Served(zv::CMD_SET_PASSWORD), 1u) << "the request never came";
    const std::string cmdline = ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_NE(cmdline.find("changepwd"), std::string::npos) << cmdline;
    EXPECT_NE(cmdline.find(std::string("p=\0", 3)), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("Secret123"), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("ecret"), std::string::npos) << cmdline;
}

// The document names the command with the secret masked; the dumps of the
// exchanges show none of it, in the text and in the document.
TEST_F(TypedValuesE2E, SecretsAreMaskedInTheDocumentAndTheDumps) {
    struct Case {
        const char* line;
        const char* secret;
        const char* shown;
    } const cases[] = {
        {"sys changepwd p=Secret123", "Secret123", "\"p=********\""},
        {"mail account name=me password=Mail4567", "Mail4567", "\"password=********\""},
        {"sys changepwd p=", "p=\"", "\"p=********\""},
    };
    for (const Case& c : cases) {
        for (const char* form : {"output=json", "output=text"}) {
            SimHost fresh("sata");   // a changed password stays with the controller
            ASSERT_TRUE(fresh.ok()) << fresh.error();
            std::vector<std::string> args = {"curctrl=127.0.0.1", fresh.portArg(), "debugout=on", form};
            Split(c.line, &args);
            const ProcResult r = RunTool(args);
            EXPECT_EQ(r.status, 0) << c.line << r.out;
            EXPECT_EQ(r.out.find(c.secret), std::string::npos) << c.line << "\n" << r.out;
            EXPECT_NE(r.out.find("SendData"), std::string::npos) << "dumps shown";
            if (std::string(form) == "output=json") {
                EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
            }
        }
    }
}

// ---------------------------------------------------------------- numbers

// A port, drive or set number beyond 32 bits, or a port that is no number,
// would aim the command at another controller or drive than the one typed.
// Each is refused as a value that is no number is: the same line and the
// same requests (none at all for a port).
TEST_F(TypedValuesE2E, NumbersThatWouldWrapAreRefusedBeforeAnythingIsSent) {
    const std::string wrappedPort = std::to_string(uint64_t{host_.port()} + (uint64_t{1} << 32));
    struct Case {
        std::vector<std::string> args;
        const char* out;
    } const ports[] = {
        {{"curctrl=127.0.0.1", "port=" + wrappedPort, "sys", "info"}, "ErrMsg: Invalid Parameter.\n"},
        {{"curctrl=127.0.0.1", "port=abc", "sys", "info"}, "ErrMsg: Invalid Parameter.\n"},
        {{"curctrl=127.0.0.1", "port=789O", "sys", "info"}, "ErrMsg: Invalid Parameter.\n"},
        {{"curctrl=127.0.0.1", "port=", "sys", "info"}, "ErrMsg: Invalid Parameter.\n"},
        {{"curctrl=127.0.0.1", "port=-4294967295", "sys", "info"}, "ErrMsg: Invalid Parameter.\n"},
    };
    for (const Case& c : ports) {
        host_.server().ResetCounts();
        const ProcResult r = RunTool(c.args);
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_EQ(host_.server().ServedTotal(), 0u) << c.args[1];
    }

    struct Pair {
        const char* wrapping;
        const char* malformed;
    } const pairs[] = {
        {"disk identify drv=4294967297", "disk identify drv=abc"},
        {"disk identify drv=-4294967295", "disk identify drv=abc"},
        {"rsf delete raid=4294967297", "rsf delete raid=abc"},
        {"vsf delete vol=4294967297", "vsf delete vol=abc"},
        {"vsf check vol=-4294967295", "vsf check vol=abc"},
        {"disk delete drv=4294967297", "disk delete drv=abc"},
    };
    for (const Pair& p : pairs) {
        host_.server().ResetCounts();
        const ProcResult bad = Tool(p.malformed);
        const std::vector<uint8_t> badRequests = host_.server().Requests();
        host_.server().ResetCounts();
        const ProcResult r = Tool(p.wrapping);
        EXPECT_EQ(r.status, 1) << p.wrapping;
        EXPECT_EQ(r.out, bad.out) << p.wrapping;
        EXPECT_NE(r.out.find("ErrMsg: "), std::string::npos) << p.wrapping;
        EXPECT_EQ(host_.server().Requests(), badRequests) << p.wrapping;
    }
}

// ---------------------------------------------------------------- stored as

struct StoredCase {
    const char* line;
    const char* note;   // null: stored as typed, nothing to say
};

const StoredCase kStored[] = {
    {"snmp community p=ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Community Stored As: ABCDEFGHIJKLMNOP"},
    {"snmp name p=abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG", "Name Stored As: abcdefghijklmnopqrstuvwxyz012345"},
    {"snmp contact p=0123456789012345678901234567890123", "Contact Stored As: 01234567890123456789012345678901"},
    {"net gateway p=192.168.010.001", "Gateway IP Address Stored As: 192.168.8.1"},
    {"net netmask p=0xffffff00", "Subnet Mask Stored As: 255.255.255.0"},
    {"ntp ipaddr1 p=10.1", "NTP Server IP Address #1 Stored As: 10.0.0.1"},
    {"snmp ipaddr2 p=010.0.0.1", "SNMP Trap IP Address #2 Stored As: 8.0.0.1"},
    {"mail ipaddr p=192.168.0.010", "SMTP Server IP Address Stored As: 192.168.0.8"},
    {"net ipaddr p=127.000.000.001", "Local IP Address Stored As: 127.0.0.1"},
    {"snmp community p=ABCDEFGHIJKLMNOP", nullptr},
    {"snmp community p=NULL", nullptr},
    {"net gateway p=192.168.8.1", nullptr},
    {"ntp ipaddr2 p=10.0.0.1", nullptr},
};

// Text read by a script stays byte for byte what it was: the result line
// alone.
TEST_F(TypedValuesE2E, StoredAsIsNeverPrintedIntoAPipe) {
    for (const StoredCase& c : kStored) {
        const ProcResult r = Tool(c.line);
        EXPECT_EQ(r.status, 0) << c.line;
        EXPECT_EQ(r.out, "GuiErrMsg<0x00>: Success.\n") << c.line;
    }
}

// At a terminal, the note comes before the result line.
TEST_F(TypedValuesE2E, StoredAsIsShownAtATerminal) {
    for (const StoredCase& c : kStored) {
        const TtyRun r = RunOnTerminal(Args(c.line));
        EXPECT_EQ(r.status, 0) << c.line << r.shown;
        const std::string expected =
            (c.note ? std::string("Message: ") + c.note + "\n" : std::string()) + "GuiErrMsg<0x00>: Success.\n";
        EXPECT_EQ(r.shown, expected) << c.line;
    }
}

// Standard input at a terminal is not enough: a script may read the
// output.
TEST_F(TypedValuesE2E, StoredAsNeedsTheOutputAtATerminalToo) {
    zvtest::TempDir dir;
    for (const StoredCase& c : kStored) {
        const TtyRun r = RunOnTerminal(Args(c.line), dir.file("out"));
        EXPECT_EQ(r.status, 0) << c.line;
        EXPECT_EQ(zvtest::ReadFile(dir.file("out")), "GuiErrMsg<0x00>: Success.\n") << c.line;
        EXPECT_EQ(r.shown, "") << c.line;
    }
}

// In a document, the note is a message before the result.
TEST_F(TypedValuesE2E, StoredAsIsAMessageOfTheDocument) {
    for (const StoredCase& c : kStored) {
        std::vector<std::string> args = Args(c.line);
        args.push_back("output=json");
        const ProcResult r = RunTool(args);
        EXPECT_EQ(r.status, 0) << c.line;
        const std::string messages =
            (c.note ? std::string("{\"kind\":\"message\",\"text\":\"") + c.note + "\"}," : std::string()) +
            "{\"kind\":\"result\",\"code\":0,\"text\":\"Success.\"}]";
        EXPECT_NE(r.out.find("\"messages\":[" + messages), std::string::npos) << c.line << "\n" << r.out;
    }
}

// What the controller holds is what the note said.
TEST_F(TypedValuesE2E, TheNoteNamesWhatTheControllerHolds) {
    ASSERT_EQ(Tool("snmp community p=ABCDEFGHIJKLMNOPQRSTUVWXYZ").status, 0);
    ASSERT_EQ(Tool("net gateway p=192.168.010.001").status, 0);
    EXPECT_NE(Tool("snmp info").out.find("Community               : ABCDEFGHIJKLMNOP\n"), std::string::npos);
    EXPECT_NE(Tool("net info").out.find("Gateway IP Address(Used If DHCP Disabled)  : 192.168.8.1\n"),
              std::string::npos);
}

}  // namespace
