// The shipped binary against simulated controllers on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proc.h"
#include "simhost.h"

using zvtest::RunTool;
using zvtest::SimHost;
using zvtest::StripEscapes;

namespace {
const char kOk[] = "GuiErrMsg<0x00>: Success.\n";
std::vector<std::string> At(const SimHost& h, std::vector<std::string> cmd) {
    cmd.insert(cmd.begin(), {"curctrl=127.0.0.1", h.portArg()});
    return cmd;
}
}  // namespace

TEST(EthernetBinary, SysInfoOfTheSataScenario) {
    SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    auto r = RunTool(At(h, {"sys", "info"}));
    EXPECT_EQ(r.status, 0);
    std::string rule(43, '=');
    EXPECT_EQ(r.out,
              "The System Information\n" + rule + "\n"
              "Main Processor     : 800MHz\n"
              "CPU ICache Size    : 32KB\n"
              "CPU DCache Size    : 32KB\n"
              "CPU SCache Size    : 256KB\n"
              "System Memory      : 512MB/533MHz/ECC\n"
              "Firmware Version   : V1.49 2020-11-05\n"
              "BOOT ROM Version   : V1.49 2020-11-05\n"
              "Serial Number      : Y12345678901\n"
              "Controller Name    : KIV-1231-12 SATA\n"
              "Current IP Address : 192.168.10.80\n" +
                  rule + "\n" + kOk);
}

TEST(EthernetBinary, SysInfoOnSasAndEnclosure) {
    struct Case {
        const char* name;
        bool port;   // has a management port
    } cases[] = {{"sas", false}, {"jbod", true}};
    for (const Case& c : cases) {
        SimHost h(c.name);
        ASSERT_TRUE(h.ok()) << h.error();
        auto r = RunTool(At(h, {"sys", "info"}));
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out.find("Current IP Address") != std::string::npos, c.port) << c.name;
        ASSERT_GT(r.out.size(), std::string(kOk).size());
        EXPECT_EQ(r.out.substr(r.out.size() - std::string(kOk).size()), kOk) << c.name;
    }
}

TEST(EthernetBinary, MainListsTheEthernetController) {
    SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    auto r = RunTool(At(h, {"main"}));
    EXPECT_EQ(r.status, 0);
    std::string t = StripEscapes(r.out);
    std::string rule(50, '=');
    EXPECT_NE(t.find("( Linux )\n\n S  #   Name       Type             Interface\n" + rule + "\n" +
                     "[*] 1   KIV-1231   Raid Controller  ETHERNET\n" + rule + "\n\nCMD     Description\n"),
              std::string::npos)
        << t;
}

TEST(EthernetBinary, SelectionForms) {
    SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    // port= leaves the command line wherever it stands, like ctrl=.
    auto r = RunTool({"sys", "info", "ctrl=127.0.0.1", h.portArg()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(r.out.size() - std::string(kOk).size()), kOk);
    // In one-shot mode the selection words leave the line, so "set" alone
    // remains and shows its help, on the controller just added.
    auto set = RunTool({"set", "curctrl=127.0.0.1", h.portArg()});
    EXPECT_EQ(set.status, 0);
    EXPECT_EQ(set.out.rfind("\nSub-Command & Parameters Of [ set ]\n", 0), 0u);
    // Both runs bound the controller (35 at session start), the first also read it.
    EXPECT_EQ(h.server().Served(0x23), 3u);
    auto two = RunTool({"curctrl=2", "sys", "info"});
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.out, "ErrMsg: Invalid Controller#.\n");
}

TEST(EthernetBinary, WrongPasswordAndDebugDump) {
    SimHost h("[controller]\nname = LOCKED\nmodel = KIV-1880\ninterface = 2\nslots = 2\npassword = S3cret\n",
              true);
    ASSERT_TRUE(h.ok()) << h.error();
    auto bad = RunTool(At(h, {"set", "password=Wrong1"}));
    EXPECT_EQ(bad.status, 74);
    EXPECT_EQ(bad.out, "GuiErrMsg<0x4A>: Invalid Password.\n");
    auto dumped = RunTool(At(h, {"debugout=on", "set", "password=S3cret"}));
    EXPECT_EQ(dumped.status, 0);
    EXPECT_NE(dumped.out.find("ErrMsg: SendData:\n"), std::string::npos);
    EXPECT_EQ(dumped.out.find("S3cret"), std::string::npos);
    EXPECT_EQ(dumped.out.find("53 33 63"), std::string::npos);
}

TEST(EthernetBinary, SilentPeerIsAnInvalidController) {
    SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    ASSERT_TRUE(h.Fault("drop"));   // the probe is never answered
    auto r = RunTool(At(h, {"sys", "info"}), "", 30000);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ErrMsg: Invalid Controller#.\n");
}

TEST(EthernetBinary, DamagedFirstReplyFailsTheBinding) {
    SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    ASSERT_TRUE(h.Fault("badsum,code=35,count=1"));
    auto r = RunTool(At(h, {"sys", "info"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ErrMsg: Invalid Controller#.\n");
}
