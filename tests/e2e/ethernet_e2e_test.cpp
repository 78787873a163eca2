// The shipped binary against simulated controllers on 127.0.0.1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "proc.h"
#include "simhost.h"
#include "tool_texts.h"

using zvtest::FilesIn;
using zvtest::kOk;
using zvtest::RunTool;
using zvtest::SimHost;
using zvtest::StripEscapes;

namespace {
std::vector<std::string> At(const SimHost& h, std::vector<std::string> cmd) {
    cmd.insert(cmd.begin(), {"curctrl=127.0.0.1", h.portArg()});
    return cmd;
}

// A file-size limit for this process and the programs it starts, while alive.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit l = saved_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_;
};

// Starts the tool of this build with `args`, standard output and error to
// /dev/null; returns its process id.
pid_t StartTool(const std::vector<std::string>& args) {
    std::vector<std::string> all;
    const std::string emu = ZV_EMULATOR;
    if (!emu.empty()) all.push_back(emu);
    all.push_back(ZV_TOOL_PATH);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : all) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The soft core-file limit of a running process ("" when unknown).
std::string CoreLimit(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Max core file size", 0) != 0) continue;
        std::istringstream words(line.substr(std::strlen("Max core file size")));
        std::string soft;
        words >> soft;
        return soft;
    }
    return "";
}
}  // namespace

TEST(EthernetBinary, ReportThatCannotBeWrittenWholeFailsAndLeavesNothing) {
    // A 1 KiB file-size limit: the report of the SATA scenario is longer.
    SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    zvtest::TempDir dir;
    zvtest::ProcResult r;
    {
        FileSizeLimit limit(1024);
        r = RunTool(At(h, {"set", "savecfg", "path=" + dir.path()}));
    }
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "Message: Please Wait...\nGuiErrMsg<0x04>: Failed To Write To Media.\n");
    EXPECT_TRUE(FilesIn(dir.path()).empty());
    // The previous report stays as it was.
    zvtest::WriteFile(dir.file("Controller01.txt"), "the previous report");
    {
        FileSizeLimit limit(1024);
        r = RunTool(At(h, {"set", "savecfg", "path=" + dir.path()}));
    }
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(zvtest::ReadFile(dir.file("Controller01.txt")), "the previous report");
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"Controller01.txt"});
    // Without the limit the whole report is written.
    r = RunTool(At(h, {"set", "savecfg", "path=" + dir.path()}));
    EXPECT_EQ(r.status, 0);
    EXPECT_GT(zvtest::ReadFile(dir.file("Controller01.txt")).size(), 1024u);
}

TEST(EthernetBinary, ReportCutShortByTheControllerLeavesThePreviousOne) {
    // The system information is read, then one command of the report fails:
    // the report is not put in place and the run fails with that command's
    // result. An enclosure, which has no RAID command sets, still gets its
    // report.
    struct Case {
        const char* scenario;
        const char* fault;   // "" none
        int status;
        const char* line;
    } cases[] = {
        {"sata", "silence,code=26", 20, "GuiErrMsg<0x14>: Timeout.\n"},   // event info stops answering
        {"sata", "status=G,code=33", 71, "GuiErrMsg<0x47>: Invalid Parameter.\n"},   // volume records refused
        {"jbod", "", 0, kOk},
    };
    for (const Case& c : cases) {
        SimHost h(c.scenario);
        ASSERT_TRUE(h.ok()) << h.error();
        if (*c.fault) {
            ASSERT_TRUE(h.Fault(c.fault)) << c.fault;
        }
        zvtest::TempDir dir;
        zvtest::WriteFile(dir.file("Controller01.txt"), "the previous report");
        auto r = RunTool(At(h, {"set", "savecfg", "path=" + dir.path()}), "", 60000);
        EXPECT_EQ(r.status, c.status) << c.fault;
        EXPECT_EQ(r.out, std::string("Message: Please Wait...\n") + c.line) << c.fault;
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"Controller01.txt"}) << c.fault;
        const std::string report = zvtest::ReadFile(dir.file("Controller01.txt"));
        if (c.status != 0) {
            EXPECT_EQ(report, "the previous report") << c.fault;
        } else {
            EXPECT_EQ(report.rfind("The System Information\n", 0), 0u) << c.scenario;
            EXPECT_NE(report.find("\r\n\r\nEvent Information\n"), std::string::npos) << c.scenario;
        }
    }
}

TEST(EthernetBinary, NoCoreDumpForTheWholeRun) {
    // The system information is answered after three seconds; meanwhile the
    // program's own limits are looked at.
    SimHost h("sata");
    ASSERT_TRUE(h.ok()) << h.error();
    ASSERT_TRUE(h.Fault("delay=3000,code=35"));
    // Core dumps allowed where the program starts, so that its own setting
    // is what shows.
    rlimit saved;
    getrlimit(RLIMIT_CORE, &saved);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 4096) GTEST_SKIP() << "core dumps are off for good";
    rlimit allow = saved;
    allow.rlim_cur = saved.rlim_max == RLIM_INFINITY ? 1 << 20 : saved.rlim_max;
    ASSERT_EQ(0, setrlimit(RLIMIT_CORE, &allow));
    pid_t pid = StartTool(At(h, {"sys", "info"}));
    setrlimit(RLIMIT_CORE, &saved);
    ASSERT_GT(pid, 0);
    std::string seen;
    int status = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string now = CoreLimit(pid);
        if (!now.empty()) seen = now;
        if (seen == "0") break;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            break;
        }
        usleep(5000);
    }
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    EXPECT_EQ(seen, "0");
}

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
