// The shell in-process against simulated controllers over real UDP on
// 127.0.0.1: selection, passwords, the enclosure restriction and every
// injected fault ending in its result code.
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "proc.h"
#include "proto/protocol.h"
#include "shell/cli.h"
#include "console/output.h"
#include "simhost.h"
#include "tool_texts.h"

using namespace zv;
using zvtest::CaptureOutput;
using zvtest::SimHost;
using zvtest::kOk;

namespace {

// Captures everything printed while one line is parsed and pairs it with cmdParser's result.
std::pair<int, std::string> Parse(CCLI& cli, const std::string& line) {
    CaptureOutput cap;
    int r = cli.cmdParser(line.c_str());
    return {r, cap.Text()};
}

std::string Attach(const SimHost& h) { return "set curctrl=127.0.0.1 " + h.portArg(); }


// A scenario whose controller demands the password S3cret before the RAID set request is answered.
const char kSecretScenario[] = R"(
[controller]
name = LOCKED
identification = Movra RAID Subsystem
model = KIV-1880
interface = 2
slots = 4
max_raidsets = 4
max_volumes = 4
password = S3cret
)";

}  // namespace

TEST(EthernetShell, SetCurctrlFormsAndTheControllerList) {
    SimHost a("sata"), b("sas");
    ASSERT_TRUE(a.ok()) << a.error();
    ASSERT_TRUE(b.ok()) << b.error();
    CCLI cli;
    // The first attach fills slot 0 and selects it.
    auto r1 = Parse(cli, Attach(a));
    EXPECT_EQ(r1.first, 0);
    EXPECT_EQ(r1.second, kOk);
    EXPECT_EQ(cli.CurrentSlot(), 0);
    // ctrl= attaches too, adding slot 1 and making it current.
    auto r2 = Parse(cli, "set ctrl=127.0.0.1 " + b.portArg());
    EXPECT_EQ(r2.first, 0);
    EXPECT_EQ(cli.CurrentSlot(), 1);
    EXPECT_EQ(cli.SlotCount(), 2);

    auto m = Parse(cli, "main");
    EXPECT_EQ(m.first, 0);
    std::string list = zvtest::StripEscapes(m.second);
    std::string rule(50, '=');
    // The listing numbers controllers from 1, and [*] marks the current one: 2, which is slot 1.
    size_t at = list.find(" S  #   Name       Type             Interface\n" + rule + "\n");
    ASSERT_NE(at, std::string::npos) << list;
    EXPECT_NE(list.find("[ ] 1   "), std::string::npos);
    EXPECT_NE(list.find("[*] 2   "), std::string::npos);
    EXPECT_NE(list.find("Raid Controller  ETHERNET\n"), std::string::npos);
    EXPECT_NE(list.find("RaidSet Functions."), std::string::npos);   // the RAID help follows

    // curctrl takes that 1-based number, so 1 selects slot 0; 3 names no controller and leaves the
    // selection as it was.
    EXPECT_EQ(Parse(cli, "set curctrl=1").second, kOk);
    EXPECT_EQ(cli.CurrentSlot(), 0);
    EXPECT_EQ(Parse(cli, "set curctrl=3").second, "ErrMsg: Invalid Controller#.\n");
    EXPECT_EQ(cli.CurrentSlot(), 0);
    // A value of three characters is never an address.
    EXPECT_EQ(Parse(cli, "set curctrl=1.2").first, 1);
}

// Controller numbers and ports are read whole: a number beyond 32 bits
// would wrap onto another controller or port, and a port that is no number
// would quietly become 7890. Each is refused and selects nothing.
TEST(EthernetShell, NumbersThatWouldWrapSelectNothing) {
    SimHost a("sata"), b("sas");
    ASSERT_TRUE(a.ok()) << a.error();
    ASSERT_TRUE(b.ok()) << b.error();
    CCLI cli;
    ASSERT_EQ(Parse(cli, Attach(a)).second, kOk);
    ASSERT_EQ(Parse(cli, Attach(b)).second, kOk);
    ASSERT_EQ(cli.CurrentSlot(), 1);
    // The port plus 2^32, which cut to 32 bits is b's own port again.
    const std::string wrapped = std::to_string(uint64_t{b.port()} + (uint64_t{1} << 32));
    const char kBadController[] = "ErrMsg: Invalid Controller#.\n";
    const char kBadPort[] = "ErrMsg: Invalid Parameter.\n";
    // 4294967297 is 2^32 + 1 and -4294967295 is 1 modulo 2^32, so both would wrap to controller 1.
    // The twenty-digit number is beyond even 64 bits, and "789O" ends in the letter O.
    struct Case {
        std::string line;
        const char* out;
    } const cases[] = {
        {"set curctrl=4294967297", kBadController},
        {"set ctrl=4294967297", kBadController},
        {"set curctrl=-4294967295", kBadController},
        {"set curctrl=99999999999999999999", kBadController},
        {"set curctrl=4294967297 password=1234", kBadController},
        {"set curctrl=127.0.0.1 port=" + wrapped, kBadPort},
        {"set curctrl=127.0.0.1 port=abc", kBadPort},
        {"set curctrl=127.0.0.1 port=789O", kBadPort},
        {"set curctrl=127.0.0.1 port=", kBadPort},
    };
    for (const Case& c : cases) {
        const auto r = Parse(cli, c.line);
        EXPECT_EQ(r.first, 1) << c.line;
        EXPECT_EQ(r.second, c.out) << c.line;
        // A refused line must leave slot 1 current and both slots attached.
        EXPECT_EQ(cli.CurrentSlot(), 1) << c.line;
        EXPECT_EQ(cli.SlotCount(), 2) << c.line;
    }
    // What is no number at all keeps its old answer.
    EXPECT_EQ(Parse(cli, "set curctrl=abc").second, "ErrMsg: Invalid Parameter. Use \"set -h\" For Details.\n");
    // After all those refusals, 1 still selects slot 0.
    EXPECT_EQ(Parse(cli, "set curctrl=1").second, kOk);
    EXPECT_EQ(cli.CurrentSlot(), 0);
}

TEST(EthernetShell, SysInfoOnEachScenario) {
    // Each scenario gets its own SimHost and its own shell.
    for (const char* name : {"sata", "sas", "jbod"}) {
        SimHost h(name);
        ASSERT_TRUE(h.ok()) << name << ": " << h.error();
        CCLI cli;
        ASSERT_EQ(Parse(cli, Attach(h)).first, 0) << name;
        auto r = Parse(cli, "sys info");
        EXPECT_EQ(r.first, 0) << name;
        EXPECT_EQ(r.second.rfind("The System Information\n" + std::string(43, '=') + "\n", 0), 0u) << name;
        EXPECT_NE(r.second.find("\nController Name    : "), std::string::npos) << name;
        // The last 70 characters are a rule of 43 '=' with its newline, 44 characters, then the 26
        // of kOk.
        EXPECT_EQ(r.second.substr(r.second.size() - 70),
                  std::string(43, '=') + "\n" + kOk)
            << name;
        // Only a controller with a management port shows its address.
        auto guard = h.server().Controller();
        bool eth = guard->State().sys.hasEthernet != 0;
        EXPECT_EQ(r.second.find("Current IP Address : ") != std::string::npos, eth) << name;
    }
}

TEST(EthernetShell, PasswordFlow) {
    SimHost h(kSecretScenario, true);
    ASSERT_TRUE(h.ok()) << h.error();
    CCLI cli;
    ASSERT_EQ(Parse(cli, Attach(h)).first, 0);
    CKivlibCLI* c = cli.Raid(0);
    sGUI_RAIDSET rs;
    EXPECT_EQ(c->KivGetRaidSetInfo(0, &rs), 8u);   // "M": password required

    // A wrong password is refused with 74, shown as 0x4A.
    auto bad = Parse(cli, "set password=wrong");
    EXPECT_EQ(bad.first, 74);
    EXPECT_EQ(bad.second, "GuiErrMsg<0x4A>: Invalid Password.\n");
    // After curctrl with the right password, GetPassword holds it and the RAID set request no
    // longer returns 8.
    auto good = Parse(cli, "set curctrl=1 password=S3cret");
    EXPECT_EQ(good.first, 0);
    EXPECT_EQ(good.second, kOk);
    EXPECT_STREQ(c->GetPassword(), "S3cret");
    EXPECT_NE(c->KivGetRaidSetInfo(0, &rs), 8u);
    // Logging out returns 0, and the next request needs the password again.
    EXPECT_EQ(c->KivLogOut(), 0u);
    EXPECT_EQ(c->KivGetRaidSetInfo(0, &rs), 8u);
}

TEST(EthernetShell, DebugDumpShowsNothingOfThePassword) {
    SimHost h(kSecretScenario, true);
    ASSERT_TRUE(h.ok()) << h.error();
    CCLI cli;
    ASSERT_EQ(Parse(cli, Attach(h)).first, 0);
    std::string dumps;
    {
        zvtest::CaptureStdout out;
        // Debug output is on for this one parse only and switched off right after, so later tests
        // run without dumps.
        gDebugOutput = 1;
        auto r = Parse(cli, "set password=abc");
        gDebugOutput = 0;
        EXPECT_EQ(r.first, 74);
        dumps = out.Text();
    }
    // The request: 5E 01 61 11 00 14, then length 03, "abc", zeros and the
    // checksum 17 + 20 + 3 + 'a' + 'b' + 'c' = 0x4E: none of it shows.
    const size_t at = dumps.find("0000 | 5E 01 61 11 00 14 ");
    ASSERT_NE(at, std::string::npos) << dumps;
    const std::string row0 = dumps.substr(at, dumps.find('\n', at) - at);
    // A row is "0000 | " (7 characters) plus three per byte, so 55 characters cover all 16 bytes
    // of row 0, and from byte 6 on each shows as 2A.
    EXPECT_EQ(row0.substr(0, 55),
              "0000 | 5E 01 61 11 00 14 2A 2A 2A 2A 2A 2A 2A 2A 2A 2A ") << row0;
    const size_t at1 = dumps.find("0010 | ", at);
    ASSERT_NE(at1, std::string::npos) << dumps;
    // 28 characters cover the first seven bytes of row 0x10, and all of them are masked too.
    EXPECT_EQ(dumps.substr(at1, 28), "0010 | 2A 2A 2A 2A 2A 2A 2A ") << dumps;
    // "61 62 63" are the hex bytes of "abc", and they appear nowhere in the dump.
    EXPECT_EQ(dumps.find("61 62 63"), std::string::npos);
}

TEST(EthernetShell, EnclosureAnswersOnlyItsCommandSet) {
    SimHost h("jbod");
    ASSERT_TRUE(h.ok()) << h.error();
    CCLI cli;
    ASSERT_EQ(Parse(cli, Attach(h)).first, 0);
    CKivlibCLI* c = cli.Raid(0);
    // The jbod scenario attaches as an enclosure.
    EXPECT_EQ(c->IsEnc(), 1);
    // Counts are reset so the served counts below cover only the requests that follow.
    h.server().ResetCounts();
    sGUI_RAIDSET rs;
    // The RAID set request is refused with 72 and never served, while sys info is in the
    // enclosure's set and is served exactly once.
    EXPECT_EQ(c->KivGetRaidSetInfo(0, &rs), 72u);
    EXPECT_EQ(h.server().Served(CMD_GET_RAIDSET), 0u);   // refused before any I/O
    EXPECT_EQ(Parse(cli, "sys info").first, 0);
    EXPECT_EQ(h.server().Served(CMD_GET_SYSINFO), 1u);
}

TEST(EthernetShell, InjectedFaultsEndInTheirResultCodes) {
    // Each fault is armed for one exchange of code 35, which sys info meets. Corruptions give 2 or
    // 5, status letters give their own codes, the delay, dup and garbage faults still end in 0,
    // and a drop, a reply from another port or a truncated reply end in 20.
    struct Case {
        const char* fault;
        int result;
    } cases[] = {
        {"badsum,code=35,count=1", 2},
        {"oversize,code=35,count=1", 5},
        {"status=G,code=35,count=1", 71},
        {"status=H,code=35,count=1", 72},
        {"status=J,code=35,count=1", 74},
        {"status=M,code=35,count=1", 8},
        {"status=A,code=35,count=1", 0},   // success without data
        {"garbage=40,code=35,count=1", 0},
        {"dup,code=35,count=1", 0},
        {"delay=100,code=35,count=1", 0},
        {"drop,code=35,count=1", 20},
        {"otherport,code=35,count=1", 20},
        {"truncate=20,code=35,count=1", 20},
    };
    SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    CCLI cli;
    ASSERT_EQ(Parse(cli, Attach(h)).first, 0);
    // One second without progress is enough on loopback.
    cli.Raid(0)->KivGetInterface()->setTimeOut(1);
    for (const Case& c : cases) {
        ASSERT_TRUE(h.Fault(c.fault)) << c.fault;
        auto r = Parse(cli, "sys info");
        EXPECT_EQ(r.first, c.result) << c.fault;
        if (c.result != 0) {
            char line[80];
            // The expected message is built as the shell prints it: the code in two hex digits,
            // then GetErrorString's text.
            snprintf(line, sizeof line, "GuiErrMsg<0x%02X>: %s\n", c.result, GetErrorString(c.result));
            EXPECT_EQ(r.second, line) << c.fault;
        }
        // The next exchange is answered normally, whatever was left behind.
        auto after = Parse(cli, "sys info");
        EXPECT_EQ(after.first, 0) << "after " << c.fault;
    }
}

TEST(EthernetShell, ReplyThatStartsNoFrameIsNeverTheEarlierReply) {
    SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    CCLI cli;
    ASSERT_EQ(Parse(cli, Attach(h)).first, 0);
    cli.Raid(0)->KivGetInterface()->setTimeOut(1);
    const std::string invalid = "GuiErrMsg<0x02>: Invalid Data Returned From Media.\n";
    // The system information was read last; its frame must not be taken for
    // a RAID set, nor for the answer to a stop-check.
    ASSERT_EQ(Parse(cli, "sys info").first, 0);
    // Noise of 300 is armed for code 32, which rsf info meets; the result must be 2, with no
    // success line from the stale sys info frame.
    ASSERT_TRUE(h.Fault("noise=300,code=32,count=1"));
    auto rsf = Parse(cli, "rsf info");
    EXPECT_EQ(rsf.first, 2);
    EXPECT_NE(rsf.second.find(invalid), std::string::npos) << rsf.second;
    EXPECT_EQ(rsf.second.find("Success"), std::string::npos) << rsf.second;

    ASSERT_EQ(Parse(cli, "sys info").first, 0);
    ASSERT_TRUE(h.Fault("noise=300,code=100,count=1"));
    // The same fault on code 100 makes vsf stopcheck print only the invalid-data message.
    auto stop = Parse(cli, "vsf stopcheck");
    EXPECT_EQ(stop.first, 2);
    EXPECT_EQ(stop.second, invalid);
    // The controller answers normally again.
    EXPECT_EQ(Parse(cli, "rsf info").first, 0);
}
