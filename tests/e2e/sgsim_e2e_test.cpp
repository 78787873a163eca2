// The shipped x86-64 binary, unmodified, on a simulated machine: its SG_IO
// requests are answered by zodiviz-sgsim through seccomp user notification
// in a private mount namespace. Needs root and a native run (qemu-i386 does
// not carry SG_IO); elsewhere these tests are skipped.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "local_env.h"
#include "sgsim_skip.h"

namespace zv {
namespace test {
namespace {

// The text without terminal control sequences (ESC [ ... letter).
std::string StripEscapes(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
            size_t j = i + 2;
            while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
            i = j;   // the final letter is skipped by the loop
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

class SgsimE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* why = zvtest::SgsimUnavailable()) GTEST_SKIP() << why;
    }
    // Runs the tool with `args` under the supervisor (machine options first)
    // and the given standard input. Returns the exit status.
    int Run(const std::string& machine, const std::string& args, const std::string& input, std::string* out) {
#ifdef ZV_SGSIM_PATH
        const std::string in = dir_.path() + "/stdin", o = dir_.path() + "/stdout", e = dir_.path() + "/stderr";
        EXPECT_TRUE(WriteText(in, input));
        std::string cmd = std::string(ZV_SGSIM_PATH) + " " + machine + " -- " + ZV_TOOL_PATH + " " + args + " <" + in +
                          " >" + o + " 2>" + e;
        int st = std::system(cmd.c_str());
        *out = StripEscapes(ReadFile(o));
        err_ = ReadFile(e);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
#else
        (void)machine;
        (void)args;
        (void)input;
        (void)out;
        return -1;
#endif
    }
    TempDir dir_;
    std::string err_;
};

TEST_F(SgsimE2ETest, InteractiveListAndSelection) {
    std::string out;
    EXPECT_EQ(255, Run("", "", "set curctrl=2\nmain\nset curctrl=3\nset -h\nset password=1\nexit\n", &out));
    EXPECT_TRUE(err_.empty()) << err_;
    const char* first[] = {"[*] 1   KIV-1880   Raid Controller  PCI\n", "[ ] 2   KIV-1883   Raid Controller  PCI\n",
                           "[ ] 3   KIV-6320   SAS Adapter      PCI\n"};
    size_t at = 0;
    for (const char* line : first) {
        size_t p = out.find(line, at);
        ASSERT_NE(std::string::npos, p) << line << out;
        at = p;
    }
    size_t second = out.find("[*] 2   KIV-1883   Raid Controller  PCI\n", at);
    EXPECT_NE(std::string::npos, second) << out;
    EXPECT_NE(std::string::npos, out.find("None.       Parameter: <curctrl=xx>\n", second)) << out;
    EXPECT_NE(std::string::npos, out.find("ErrMsg: ", second)) << out;   // no password on an adapter
}

// The program is looked up on PATH, as a shell would ("zodiviz-sgsim --
// zodiviz" after the package is installed); a name found nowhere is said.
TEST_F(SgsimE2ETest, ProgramIsFoundOnPath) {
#ifdef ZV_SGSIM_PATH
    const std::string bin = dir_.path() + "/bin";
    ASSERT_EQ(0, ::mkdir(bin.c_str(), 0755));
    ASSERT_EQ(0, ::symlink(ZV_TOOL_PATH, (bin + "/zodiviz").c_str()));
    const std::string o = dir_.path() + "/out", e = dir_.path() + "/err";
    const std::string base = "PATH=/nowhere:" + bin + ":/usr/bin:/bin " + std::string(ZV_SGSIM_PATH) + " -- ";
    int st = std::system((base + "zodiviz curctrl=1 sys info >" + o + " 2>" + e).c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(0, WEXITSTATUS(st)) << ReadFile(e);
    EXPECT_EQ(0u, ReadFile(o).find("The System Information\n")) << ReadFile(o);
    st = std::system((base + "zodiviz-no-such-program >" + o + " 2>" + e).c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(127, WEXITSTATUS(st));
    EXPECT_EQ("zodiviz-sgsim: zodiviz-no-such-program: not found on PATH\n", ReadFile(e));
#endif
}

TEST_F(SgsimE2ETest, OneShotPicksControllersByNodeOrder) {
    std::string out;
    // Controllers on sg3 and sg1, an adapter on sg9: sg1 is controller 1.
    EXPECT_EQ(0, Run("--raid 3 --sas 9=6300 --raid 1", "curctrl=2 sys info", "", &out));
    EXPECT_NE(std::string::npos, out.find("Serial Number      : Y000000000001003")) << out;
    EXPECT_EQ(0, Run("--raid 3 --sas 9=6300 --raid 1", "main", "", &out));
    EXPECT_NE(std::string::npos, out.find("[ ] 3   KIV-6300   SAS Adapter      PCI\n")) << out;
    EXPECT_EQ(1, Run("--raid 3 --sas 9=6300 --raid 1", "curctrl=4 sys info", "", &out));
    EXPECT_NE(std::string::npos, out.find("Invalid Controller#.")) << out;
}

// A controller number beyond 32 bits is refused, never wrapped onto the
// controller its low bits name (4294967299 would be controller 3).
TEST_F(SgsimE2ETest, ControllerNumbersThatWouldWrapSelectNothing) {
    const char* const machine = "--raid 3 --sas 9=6300 --raid 1";
    for (const char* args : {"curctrl=4294967299 sys info", "ctrl=4294967297 sys info", "curctrl=-4294967295 sys info",
                             "curctrl=18446744073709551617 sys info"}) {
        std::string out;
        EXPECT_EQ(1, Run(machine, args, "", &out)) << args;
        EXPECT_EQ(out, "ErrMsg: Invalid Controller#.\n") << args;
    }
    std::string out;
    EXPECT_EQ(255, Run(machine, "", "set curctrl=4294967298\nmain\nexit\n", &out));
    EXPECT_NE(std::string::npos, out.find("ErrMsg: Invalid Controller#.\n")) << out;
    EXPECT_NE(std::string::npos, out.find("[*] 1   ")) << out;
}

// A server with 200 disks in front of its SAS adapter: the adapter's own
// device sorts after every disk of the lower hosts, at list position 201,
// and is still found and numbered after the RAID controller.
TEST_F(SgsimE2ETest, AdapterBehindTwoHundredDisksIsListed) {
    std::string machine = "--raid 0";
    for (int i = 1; i <= 200; ++i) machine += " --disk " + std::to_string(i);
    machine += " --sas 201";
    std::string out;
    EXPECT_EQ(0, Run(machine, "main", "", &out)) << err_;
    const size_t raid = out.find("[ ] 1   KIV-1880   Raid Controller  PCI\n");
    const size_t raidSelected = out.find("[*] 1   KIV-1880   Raid Controller  PCI\n");
    EXPECT_TRUE(raid != std::string::npos || raidSelected != std::string::npos) << out;
    EXPECT_NE(std::string::npos, out.find("[ ] 2   KIV-6320   SAS Adapter      PCI\n")) << out;
    EXPECT_EQ(0, Run(machine, "curctrl=2 dbg flashinfo", "", &out)) << err_;
    EXPECT_NE(std::string::npos, out.find("Flash Size = 65536\n")) << out;
}

TEST_F(SgsimE2ETest, SavedReportsAndPassword) {
    const std::string scn = dir_.path() + "/locked.scn";
    ASSERT_TRUE(WriteText(scn, "[controller]\nname = locked\nmodel = KIV-1882\npassword = 4862\n"));
    const std::string machine = "--raid 2 --raid 5=" + scn + " --sas 6";
    std::string out;
    EXPECT_EQ(74, Run(machine, "curctrl=2 set password=1111", "", &out));
    EXPECT_NE(std::string::npos, out.find("GuiErrMsg<0x4A>")) << out;
    EXPECT_EQ(255, Run(machine, "", "set curctrl=2 password=4862\nexit\n", &out));
    EXPECT_NE(std::string::npos, out.find("GuiErrMsg<0x00>: Success.")) << out;

    const std::string reports = dir_.path() + "/reports";
    ASSERT_EQ(0, mkdir(reports.c_str(), 0755));
    // The locked controller answers its system information only: its
    // report is no report, and the run fails with its result.
    EXPECT_EQ(8, Run(machine, "set savecfg path=" + reports, "", &out));
    EXPECT_EQ(out,
              "Message: Please Wait...\nGuiErrMsg<0x00>: Success.\n"
              "Message: Please Wait...\nGuiErrMsg<0x08>: Password Required.\n");
    const std::string one = ReadFile(reports + "/Controller01.txt");
    EXPECT_EQ(0u, one.find("The System Information\n")) << one;
    EXPECT_NE(std::string::npos, one.find("Controller Name    : KIV-1880")) << one;
    EXPECT_NE(std::string::npos, one.find("\r\n\r\nRaidSet Information\n")) << one;
    EXPECT_FALSE(Exists(reports + "/Controller02.txt"));
    // With the password given, both reports are written.
    EXPECT_EQ(255, Run(machine, "", "set curctrl=2 password=4862\nset savecfg path=" + reports + "\nexit\n", &out));
    const std::string two = ReadFile(reports + "/Controller02.txt");
    EXPECT_EQ(0u, two.find("The System Information\n")) << two;
    EXPECT_NE(std::string::npos, two.find("\r\n\r\nEvent Information\n")) << two;
    EXPECT_EQ(std::string::npos, two.find("Password Required.")) << two;
    EXPECT_FALSE(Exists(reports + "/Controller03.txt"));
}

TEST_F(SgsimE2ETest, SavedReportsFailWithTheFirstController) {
    // Something planted at the first controller's report name (a FIFO) fails
    // that report; the second is still written, and the run ends with the
    // first failure.
    const std::string reports = dir_.path() + "/reports";
    ASSERT_EQ(0, mkdir(reports.c_str(), 0755));
    ASSERT_EQ(0, mkfifo((reports + "/Controller01.txt").c_str(), 0600));
    std::string out;
    EXPECT_EQ(7, Run("--raid 1 --raid 2", "set savecfg path=" + reports, "", &out));
    EXPECT_EQ(out,
              "GuiErrMsg<0x07>: Failed To Open File.\n"
              "Message: Please Wait...\nGuiErrMsg<0x00>: Success.\n")
        << out;
    EXPECT_EQ(0u, ReadFile(reports + "/Controller02.txt").find("The System Information\n"));
}

// With the SCSI generic tables in procfs (most controllers are then taken
// from a table line, disks are ruled out by their vendor there) discovery
// finds what the sysfs files alone give, in the same order.
TEST_F(SgsimE2ETest, ProcfsTablesFindTheSameControllers) {
#if defined(__SANITIZE_ADDRESS__)
    // On this host the tables come with a /proc of links made before the
    // tool starts, which does not list the tool's own process; the
    // sanitized tool's leak check reads /proc/<pid>/task and fails there.
    if (!Exists("/proc/scsi")) GTEST_SKIP() << "a sanitized tool cannot run on a /proc of links";
#endif
    const std::string machine = "--disk 0 --raid 3 --sas 9=6300 --raid 1 --disk 4";
    for (const char* args : {"main", "curctrl=2 sys info", "curctrl=3 sys info"}) {
        std::string sysfsOnly, withTables;
        EXPECT_EQ(0, Run(machine, args, "", &sysfsOnly)) << args;
        EXPECT_EQ(0, Run(machine + " --procfs", args, "", &withTables)) << args << err_;
        EXPECT_EQ(sysfsOnly, withTables) << args;
    }
#ifdef ZV_SGSIM_PATH
    // The program sees the tables, and the rest of /proc as the host has it.
    const std::string out = dir_.path() + "/tables";
    const std::string cmd = std::string(ZV_SGSIM_PATH) + " --procfs --disk 0 --raid 1 -- /bin/sh -c " +
                            "'cat /proc/scsi/sg/devices /proc/scsi/sg/device_strs && test -r /proc/self/status' >" +
                            out;
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    EXPECT_EQ("0\t0\t0\t0\t0\t0\t1\t0\t1\n1\t0\t16\t0\t3\t0\t1\t0\t1\n"
              "ATA     \tDisk 0          \t0001\nMovra   \tRAID controller \tR001\n",
              ReadFile(out));
#endif
}

TEST_F(SgsimE2ETest, BusyNodeIsOpenedOnTheNextAttempt) {
    std::string out;
    // Another process holds sg2 for the first exclusive open: the tool
    // waits its second and goes on.
    EXPECT_EQ(0, Run("--raid 2 --busy 2=1", "sys info", "", &out));
    EXPECT_NE(std::string::npos, out.find("Controller Name    : KIV-1880")) << out;
    EXPECT_NE(std::string::npos, err_.find("refused 1 exclusive open(s) of /dev/sg2")) << err_;
}

// The machine without device options is the demo: its controllers hold
// RAID sets, volume sets, drives and sensors instead of empty lists.
TEST_F(SgsimE2ETest, DefaultMachineHasSomethingToLookAt) {
    std::string out;
    EXPECT_EQ(0, Run("", "curctrl=1 vsf info", "", &out));
    EXPECT_NE(std::string::npos, out.find("DataVol #000 Raid Set # 000  Raid5")) << out;
    EXPECT_EQ(0, Run("", "curctrl=1 disk info", "", &out));
    EXPECT_NE(std::string::npos, out.find("SimDisk SD2000A")) << out;
    EXPECT_NE(std::string::npos, out.find("HotSpare[Global]")) << out;
    EXPECT_EQ(0, Run("", "curctrl=2 rsf info", "", &out));
    EXPECT_NE(std::string::npos, out.find("Raid Set # 000     4 40003.3GB")) << out;
    EXPECT_EQ(0, Run("", "curctrl=2 hw info", "", &out));
    EXPECT_NE(std::string::npos, out.find("Enclosure Temp   : 38 C")) << out;
    EXPECT_EQ(0, Run("", "curctrl=2 sys info", "", &out));
    EXPECT_NE(std::string::npos, out.find("Controller Name    : KIV-1883")) << out;
}

// --version and --help answer without opening any node: every exclusive
// open of the controller's node would be refused (and counted).
TEST_F(SgsimE2ETest, VersionAndHelpTouchNoDevice) {
    std::string out;
    for (const char* word : {"--version", "--help"}) {
        EXPECT_EQ(0, Run("--raid 2 --busy 2=1", word, "", &out)) << word;
        EXPECT_NE(std::string::npos, err_.find("refused 0 exclusive open(s) of /dev/sg2")) << word << err_;
    }
    // The same machine, the program looking for controllers: the node is
    // opened (the refused open is waited out).
    EXPECT_EQ(255, Run("--raid 2 --busy 2=1", "Q", "", &out));
    EXPECT_NE(std::string::npos, err_.find("refused 1 exclusive open(s) of /dev/sg2")) << err_;
}

TEST_F(SgsimE2ETest, MachineWithoutControllersSaysNone) {
    std::string out;
    EXPECT_EQ(255, Run("--disk 0 --disk 1", "", "", &out));
    EXPECT_NE(std::string::npos, out.find("None.\nError: Please check the (kivmsr & sg) drivers are installed properly.\n"))
        << out;
}

// A fault rule needs a controller on its node: one for a disk, or a bad
// rule, is refused before the program runs.
TEST_F(SgsimE2ETest, FaultRulesNeedAControllerAndAGoodRule) {
    std::string out;
    EXPECT_EQ(2, Run("--disk 0 --sas 1 --fault 0=drop", "--version", "", &out));
    EXPECT_NE(std::string::npos, err_.find("no RAID controller or SAS adapter on /dev/sg0 for --fault")) << err_;
    EXPECT_EQ("", out);
    EXPECT_EQ(2, Run("--sas 1 --fault 1=drop,fn=300", "--version", "", &out));
    EXPECT_NE(std::string::npos, err_.find("function must be 0 to 255")) << err_;
    // On the adapter the rule is taken.
    EXPECT_EQ(0, Run("--disk 0 --sas 1 --fault 1=drop", "--version", "", &out));
}

}  // namespace
}  // namespace test
}  // namespace zv
