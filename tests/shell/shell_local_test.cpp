// The whole program in-process against simulated local devices: shell,
// router, library, transports, driver stand-ins and simulated firmware.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "golden.h"
#include "local_env.h"
#include "proc.h"
#include "capture.h"
#include "console/document.h"
#include "shell/cli.h"

namespace zv {
namespace test {
namespace {

class ShellLocalTest : public ::testing::Test {
protected:
    ShellLocalTest() : machine_(Machine()) {
        g_cli.Reset();
        g_cli.GenerateCtrlMap();
        if (g_cli.GetCtrlCount() > 0) g_cli.SetCurrentSlot(0);
    }
    ~ShellLocalTest() override {
        // The controllers' transports use the machine: they go first.
        g_cli.Reset();
        gDebugOutput = 0;
        gHelpEx = 0;
    }
    static std::vector<sim::LocalDevice> Machine() {
        std::vector<sim::LocalDevice> m = sim::DefaultLocalMachine();
        for (sim::LocalDevice& d : m)
            if (d.node.sg == 5) d.raid.password = "4862";
        return m;
    }
    // Runs one command line; its output goes to *out.
    int Run(const char* line, std::string* out = nullptr) {
        CapturedOutput cap;
        int r = g_cli.cmdParser(line);
        if (out) *out = cap.Text();
        return r;
    }
    // Runs an interactive session on the given input.
    int Interactive(const std::string& input, std::string* out) {
        TempDir dir;
        std::string in = dir.path() + "/stdin";
        EXPECT_TRUE(WriteText(in, input));
        EXPECT_TRUE(std::freopen(in.c_str(), "r", stdin));
        CapturedOutput cap;
        char prog[] = "zodiviz";
        char* argv[] = {prog, nullptr};
        int r = g_cli.RunAsInteractiveMode(1, argv);
        *out = cap.Text();
        std::freopen("/dev/null", "r", stdin);
        return r;
    }

    // Gives the second controller its password, so that it answers every
    // command of a saved report; the first controller is current again.
    void LogInToTheSecond() {
        ASSERT_EQ(0, Run("set curctrl=2 password=4862"));
        ASSERT_EQ(0, Run("set curctrl=1"));
    }

    SimMachine machine_;
};

TEST_F(ShellLocalTest, ListShowsControllersThenAdapters) {
    ASSERT_EQ(3, g_cli.GetCtrlCount());
    std::string out;
    ASSERT_EQ(0, Run("main", &out));
    EXPECT_NE(std::string::npos, out.find("[*] 1   KIV-1880   Raid Controller  PCI\n")) << out;
    EXPECT_NE(std::string::npos, out.find("[ ] 2   KIV-1883   Raid Controller  PCI\n")) << out;
    EXPECT_NE(std::string::npos, out.find("[ ] 3   KIV-6320   SAS Adapter      PCI\n")) << out;
    EXPECT_EQ(std::string::npos, out.find("None."));
}

TEST_F(ShellLocalTest, AdapterModelNames) {
    struct {
        uint16_t id;
        const char* name;
    } cases[] = {{0x6300, "KIV-6300"}, {0x6320, "KIV-6320"}, {0x6330, "KIV-63XX"}, {0, "KIV-63XX"}};
    for (const auto& c : cases) {
        machine_.Sas(6)->Adapter().State().deviceId = c.id;
        std::string out;
        ASSERT_EQ(0, Run("main", &out));
        EXPECT_NE(std::string::npos, out.find(std::string("[ ] 3   ") + c.name)) << c.name;
    }
}

TEST_F(ShellLocalTest, AdapterThatCannotAnswerStopsTheList) {
    machine_.Sas(6)->gone = true;
    std::string out;
    EXPECT_EQ(21, Run("main", &out));
    EXPECT_NE(std::string::npos, out.find("GuiErrMsg<0x15>")) << out;
    EXPECT_EQ(std::string::npos, out.find("SAS Adapter"));
}

TEST_F(ShellLocalTest, SetSelectsControllersAndAdapters) {
    std::string out;
    EXPECT_EQ(0, Run("set curctrl=2", &out));
    EXPECT_EQ(1, g_cli.CurrentSlot());
    EXPECT_NE(std::string::npos, out.find("GuiErrMsg<0x00>: Success.")) << out;
    ASSERT_EQ(0, Run("main", &out));
    EXPECT_NE(std::string::npos, out.find("[*] 2   KIV-1883")) << out;
    EXPECT_NE(std::string::npos, out.find("[ ] 1   KIV-1880")) << out;

    for (const char* bad : {"set curctrl=0", "set ctrl=4", "set curctrl=99"}) {
        EXPECT_EQ(1, Run(bad, &out)) << bad;
        EXPECT_NE(std::string::npos, out.find("Invalid Controller#.")) << bad;
        EXPECT_EQ(1, g_cli.CurrentSlot()) << bad;
    }
    EXPECT_EQ(0, Run("set ctrl=3", &out));
    EXPECT_EQ(2, g_cli.CurrentSlot());
    // The SAS adapter's own set help is the short page.
    EXPECT_EQ(0, Run("set -h", &out));
    EXPECT_NE(std::string::npos, out.find("None.       Parameter: <curctrl=xx>\n")) << out;
    EXPECT_EQ(std::string::npos, out.find("savecfg"));
    // Other commands now go to the adapter's command set.
    EXPECT_EQ(0, Run("main", &out));
    EXPECT_NE(std::string::npos, out.find("[*] 3   KIV-6320")) << out;
    EXPECT_NE(std::string::npos, out.find("Port Multiplier Functions.")) << out;
}

// Each command set has its own set page; the SAS adapter's is the first
// eight lines of the RAID page (its parameters cut to curctrl) and the rule.
TEST_F(ShellLocalTest, SetHelpPagesOfBothCommandSets) {
    const std::string rule(58, '=');
    const std::string head = "\nSub-Command & Parameters Of [ set ]\nSub-Command Description\n" + rule + "\n";
    const std::string select =
        "\n"
        "            Fn: Set the controller# of currently using.\n"
        "            Ex: Set the controller 1 to use.\n"
        "            Command: set curctrl=1 [Enter]\n";
    std::string out;
    EXPECT_EQ(0, Run("set -h", &out));
    // The RAID page, as one-shot prints it without a controller.
    EXPECT_EQ(out, zvtest::Golden("help/no_controller/set.txt"));
    ASSERT_EQ(0, Run("set curctrl=3"));
    for (const char* line : {"set -h", "set", "set -HELP"}) {
        EXPECT_EQ(0, Run(line, &out)) << line;
        EXPECT_EQ(out, head + "None.       Parameter: <curctrl=xx>\n" + select + rule + "\n") << line;
    }
}

TEST_F(ShellLocalTest, PasswordGoesToTheCurrentController) {
    std::string out;
    EXPECT_EQ(0, Run("set curctrl=2 password=4862", &out));
    EXPECT_EQ(1, g_cli.CurrentSlot());
    EXPECT_NE(std::string::npos, out.find("GuiErrMsg<0x00>: Success.")) << out;
    EXPECT_TRUE(machine_.Raid(5)->Controller().LoggedIn());
    EXPECT_FALSE(machine_.Raid(2)->Controller().LoggedIn());

    EXPECT_EQ(74, Run("set password=4863", &out));
    EXPECT_NE(std::string::npos, out.find("GuiErrMsg<0x4A>")) << out;
    EXPECT_EQ(0, Run("set curctrl=1", &out));
    EXPECT_EQ(0, Run("set password=anything", &out));   // sg2 has no password
    EXPECT_EQ(1, Run("set password=0123456789abcdef", &out));
    EXPECT_NE(std::string::npos, out.find("Invalid Password Length.")) << out;
    EXPECT_EQ(1, Run("set ctrl=2 password=4862", &out));
    EXPECT_NE(std::string::npos, out.find("Invalid Parameter. Use \"set -h\" For Details.")) << out;
}

TEST_F(ShellLocalTest, PasswordOnAnAdapterIsRefused) {
    std::string out;
    ASSERT_EQ(0, Run("set curctrl=3", &out));
    EXPECT_EQ(1, Run("set password=4862", &out));
    EXPECT_NE(std::string::npos, out.find("ErrMsg: ")) << out;
    const int before = machine_.Sas(6)->exchanges;
    EXPECT_EQ(1, Run("set curctrl=3 password=4862", &out));
    EXPECT_NE(std::string::npos, out.find("ErrMsg: ")) << out;
    EXPECT_EQ(before, machine_.Sas(6)->exchanges);
    EXPECT_FALSE(machine_.Raid(5)->Controller().LoggedIn());
}

// The adapter's model, read from its identity record, is asked for only
// when a document names it: a text run costs the command's own exchanges,
// and a document the same ones after the identity record.
TEST_F(ShellLocalTest, AdapterModelCostsAnExchangeOnlyInADocument) {
    ASSERT_EQ(0, Run("set curctrl=3"));
    sim::SimSasDriver* sas = machine_.Sas(6);
    auto runIn = [&](OutputForm form, std::string* out, int* r) {
        SetOutputForm(form);
        const size_t before = sas->taken.size();
        {
            zvtest::CaptureStdout document;
            CapturedOutput cap;
            *r = g_cli.RunLine("sys info");
            *out = cap.Text() + document.Text();
        }
        SetOutputForm(OutputForm::Text);
        return std::vector<std::vector<uint8_t>>(sas->taken.begin() + static_cast<long>(before), sas->taken.end());
    };
    std::string text, json;
    int textRc = -9, jsonRc = -9;
    const auto textRequests = runIn(OutputForm::Text, &text, &textRc);
    const auto jsonRequests = runIn(OutputForm::Json, &json, &jsonRc);
    EXPECT_EQ(0, textRc) << text;
    EXPECT_EQ(0, jsonRc) << json;
    ASSERT_FALSE(textRequests.empty());
    ASSERT_EQ(textRequests.size() + 1, jsonRequests.size());
    EXPECT_TRUE(std::equal(textRequests.begin(), textRequests.end(), jsonRequests.begin() + 1));
    EXPECT_NE(std::string::npos, json.find("\"kind\":\"sas\"")) << json;
    EXPECT_NE(std::string::npos, json.find("\"model\":\"KIV-63")) << json;
    EXPECT_EQ(std::string::npos, text.find("KIV-63")) << text;
}

TEST_F(ShellLocalTest, SwitchesTurnOnAndOff) {
    std::string out;
    EXPECT_EQ(0, Run("set helpex=ON", &out));
    EXPECT_EQ(1, gHelpEx);
    EXPECT_EQ(0, Run("set helpex=off", &out));
    EXPECT_EQ(0, gHelpEx);
    EXPECT_EQ(1, Run("set helpex=maybe", &out));
    EXPECT_NE(std::string::npos, out.find("Invalid Parameter.")) << out;
    EXPECT_EQ(0, Run("set debugout=on", &out));
    EXPECT_EQ(1, gDebugOutput);
    EXPECT_EQ(0, Run("sys info", &out));
    EXPECT_NE(std::string::npos, out.find("SendData:")) << out;
    EXPECT_EQ(0, Run("set debugout=Off", &out));
    EXPECT_EQ(0, gDebugOutput);
    EXPECT_EQ(0, Run("sys info", &out));
    EXPECT_EQ(std::string::npos, out.find("SendData:")) << out;
}

TEST_F(ShellLocalTest, SavecfgWritesOneReportPerController) {
    TempDir dir;
    std::string out;
    std::string line = "set savecfg path=" + dir.path();
    // The second controller wants its password: it answers its system
    // information and nothing else, which is no report.
    EXPECT_EQ(8, Run(line.c_str(), &out));
    EXPECT_EQ("Message: Please Wait...\nGuiErrMsg<0x00>: Success.\n"
              "Message: Please Wait...\nGuiErrMsg<0x08>: Password Required.\n",
              out);
    EXPECT_FALSE(Exists(dir.path() + "/Controller02.txt"));
    LogInToTheSecond();
    ASSERT_EQ(0, Run("set curctrl=3"));
    EXPECT_EQ(0, Run(line.c_str(), &out));
    EXPECT_EQ(2, g_cli.CurrentSlot());   // restored
    const std::string one = ReadFile(dir.path() + "/Controller01.txt");
    const std::string two = ReadFile(dir.path() + "/Controller02.txt");
    EXPECT_FALSE(Exists(dir.path() + "/Controller03.txt"));
    EXPECT_EQ(0u, one.find("The System Information\n")) << one;
    EXPECT_NE(std::string::npos, one.find("Controller Name    : KIV-1880")) << one;
    EXPECT_NE(std::string::npos, two.find("Controller Name    : KIV-1883")) << two;
    const char* headings[] = {"\r\n\r\nRaidSet Information\n", "\r\n\r\nVolumeSet Information\n",
                              "\r\n\r\nPhysical Drive Information\n", "\r\n\r\nPhysical Hardware Information\n",
                              "\r\n\r\nEvent Information\n"};
    size_t at = 0;
    for (const char* h : headings) {
        size_t next = one.find(h, at);
        EXPECT_NE(std::string::npos, next) << h;
        if (next != std::string::npos) at = next;
    }
    // The console shows the progress and each report's result.
    EXPECT_NE(std::string::npos, out.find("Please Wait...")) << out;
    EXPECT_EQ(std::string::npos, out.find("The System Information")) << out;
}

TEST_F(ShellLocalTest, SavecfgRefusals) {
    TempDir dir;
    std::string out;
    LogInToTheSecond();
    EXPECT_EQ(1, Run("set savecfg", &out));
    EXPECT_EQ(1, Run("set savecfg where=/tmp", &out));
    EXPECT_NE(std::string::npos, out.find("Invalid Parameter. Use \"set -h\" For Details.")) << out;
    {
        // A path over 512 characters (longer than a typed word can be).
        std::string w0 = "savecfg", w1 = "path=" + dir.path() + "/" + std::string(513, 'a');
        char* words[] = {&w0[0], &w1[0]};
        CapturedOutput cap;
        EXPECT_EQ(1, g_cli.ExeSETCmd(2, words));
        EXPECT_NE(std::string::npos, cap.Text().find("Invalid Parameter. Use \"set -h\" For Details."));
    }

    // A link planted at a report's name is not followed.
    const std::string victim = dir.path() + "/victim";
    ASSERT_TRUE(WriteText(victim, "keep"));
    ASSERT_EQ(0, symlink(victim.c_str(), (dir.path() + "/Controller01.txt").c_str()));
    std::string line = "set savecfg path=" + dir.path();
    Run(line.c_str(), &out);
    EXPECT_NE(std::string::npos, out.find("GuiErrMsg<0x07>")) << out;
    EXPECT_EQ("keep", ReadFile(victim));
    EXPECT_NE(std::string::npos, ReadFile(dir.path() + "/Controller02.txt").find("KIV-1883"));

    // A folder that does not exist.
    line = "set savecfg path=" + dir.path() + "/absent";
    EXPECT_EQ(7, Run(line.c_str(), &out));
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names = zvtest::FilesIn(dir);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ShellLocalTest, SavecfgNeverWritesIntoWhatIsPlantedAtTheName) {
    TempDir dir;
    std::string out;
    const std::string one = dir.path() + "/Controller01.txt";
    const std::string two = dir.path() + "/Controller02.txt";
    // A FIFO at the first report's name would block an open for ever.
    ASSERT_EQ(0, mkfifo(one.c_str(), 0666));
    // A file another user created at the second name, and still holds open.
    ASSERT_TRUE(WriteText(two, ""));
    ASSERT_EQ(0, chmod(two.c_str(), 0666));
    int held = open(two.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    struct stat planted;
    ASSERT_EQ(0, fstat(held, &planted));

    LogInToTheSecond();
    std::string line = "set savecfg path=" + dir.path();
    // The run fails with the first report's result.
    EXPECT_EQ(7, Run(line.c_str(), &out));
    EXPECT_NE(std::string::npos, out.find("GuiErrMsg<0x07>")) << out;   // the FIFO is left alone
    struct stat st;
    ASSERT_EQ(0, lstat(one.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The report is a new file of its own, readable by its owner only; the
    // planted file got nothing.
    ASSERT_EQ(0, lstat(two.c_str(), &st));
    EXPECT_NE(planted.st_ino, st.st_ino);
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    EXPECT_NE(std::string::npos, ReadFile(two).find("KIV-1883"));
    char buf[16];
    EXPECT_EQ(0, read(held, buf, sizeof buf));
    close(held);
    EXPECT_EQ((std::vector<std::string>{"Controller01.txt", "Controller02.txt"}), Names(dir.path()));
}

TEST_F(ShellLocalTest, SavecfgFailureKeepsWhatTheNameHad) {
    TempDir dir;
    std::string out;
    const std::string one = dir.path() + "/Controller01.txt";
    ASSERT_TRUE(WriteText(one, "the previous report"));
    LogInToTheSecond();
    std::string line = "set savecfg path=" + dir.path();
    // The first controller fails its first read: its previous report stays.
    machine_.Raid(2)->gone = true;
    Run(line.c_str(), &out);
    EXPECT_NE(std::string::npos, out.find("GuiErrMsg<0x04>")) << out;
    EXPECT_EQ("the previous report", ReadFile(one));
    EXPECT_EQ((std::vector<std::string>{"Controller01.txt", "Controller02.txt"}), Names(dir.path()));
    // Without a previous report no file is left behind at all, empty or not.
    ASSERT_EQ(0, unlink(one.c_str()));
    Run(line.c_str(), &out);
    EXPECT_FALSE(Exists(one));
    EXPECT_EQ((std::vector<std::string>{"Controller02.txt"}), Names(dir.path()));
    // Once the controller answers again, its report replaces the old one.
    machine_.Raid(2)->gone = false;
    EXPECT_EQ(0, Run(line.c_str(), &out));
    EXPECT_NE(std::string::npos, ReadFile(one).find("KIV-1880"));
}

TEST_F(ShellLocalTest, PasswordLeavesNoCopyInTheArgumentsOrTheLine) {
    // One shot: the controller with the password is number 2.
    char a0[] = "zodiviz", a1[] = "curctrl=2", a2[] = "set", a3[] = "password=4862";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    {
        CapturedOutput cap;
        EXPECT_EQ(0, g_cli.RunAsNonInteractiveMode(4, argv));
        EXPECT_EQ("GuiErrMsg<0x00>: Success.\n", cap.Text());
    }
    EXPECT_EQ(0, std::strncmp(a3, "password=", 9));
    EXPECT_EQ(nullptr, std::strstr(a3, "4862"));
    EXPECT_EQ(std::string(4, '\0'), std::string(a3 + 9, 4));
    EXPECT_EQ(nullptr, std::strstr(g_cli.LineBuffer(), "4862"));
    EXPECT_STREQ("4862", g_cli.Raid(1)->GetPassword());   // kept where it is used

    // A refused run wipes it as well.
    char b3[] = "password=4862";
    char b1[] = "curctrl=9";
    char* bad[] = {a0, b1, a2, b3, nullptr};
    {
        CapturedOutput cap;
        EXPECT_EQ(1, g_cli.RunAsNonInteractiveMode(4, bad));
    }
    EXPECT_EQ(nullptr, std::strstr(b3, "4862"));

    // Typed at the prompt: the line buffer does not keep it.
    std::string out;
    EXPECT_EQ(-1, Interactive("set curctrl=2 password=4862\nset password=4862\nexit\n", &out));
    EXPECT_EQ(std::string::npos, out.find("4862")) << out;
    EXPECT_EQ(nullptr, std::strstr(g_cli.LineBuffer(), "4862"));
}

TEST_F(ShellLocalTest, JsonDocumentDoesNotShowThePassword) {
    char a0[] = "zodiviz", a1[] = "curctrl=2", a2[] = "set", a3[] = "password=4862", a4[] = "output=json";
    char* argv[] = {a0, a1, a2, a3, a4, nullptr};
    std::string text;
    {
        zvtest::CaptureStdout document;
        CapturedOutput cap;
        EXPECT_EQ(0, g_cli.RunAsNonInteractiveMode(5, argv));
        text = cap.Text() + document.Text();
    }
    SetOutputForm(OutputForm::Text);
    EXPECT_EQ(std::string::npos, text.find("4862")) << text;
    EXPECT_NE(std::string::npos, text.find("\"password=********\"")) << text;
}

TEST_F(ShellLocalTest, InteractiveSessionFromStandardInput) {
    std::string out;
    EXPECT_EQ(-1, Interactive("set curctrl=2\n\nmain\nset curctrl=3\nset -h\nexit\n", &out));
    EXPECT_EQ(0u, out.find("\033[2J")) << out;
    // Listed twice: at start with controller 1 current, then after the switch.
    size_t first = out.find("[*] 1   KIV-1880");
    size_t second = out.find("[*] 2   KIV-1883");
    ASSERT_NE(std::string::npos, first) << out;
    ASSERT_NE(std::string::npos, second) << out;
    EXPECT_LT(first, second);
    EXPECT_NE(std::string::npos, out.find("None.       Parameter: <curctrl=xx>\n")) << out;
    EXPECT_NE(std::string::npos, out.find("CLI> ")) << out;
}

TEST(ShellNoDevices, EmptyMachineSaysNone) {
    TempDir dir;
    sim::SimScsiHost host(dir.path());
    sim::ScopedScsiPlatform use(&host);
    g_cli.Reset();
    EXPECT_EQ(0, g_cli.GenerateCtrlMap());
    CapturedOutput cap;
    EXPECT_EQ(-1, g_cli.ExeMAINCmd(0, nullptr));
    std::string out = cap.Text();
    EXPECT_NE(std::string::npos,
              out.find("None.\nError: Please check the (kivmsr & sg) drivers are installed properly.\n"))
        << out;
    EXPECT_TRUE(host.openedPaths.empty());
}

// A machine with more devices than the map has slots: the RAID controllers
// are numbered first, in node order, then the adapters, up to 64 slots; the
// adapters past that are not numbered, and no Ethernet controller is added.
TEST(ShellFullMap, ControllersFirstThenAdaptersUpTo64Slots) {
    std::vector<sim::LocalDevice> mach;
    for (int i = 0; i < 67; ++i) {
        if (i == 0 || i == 66) mach.push_back(sim::RaidNode(i, i, i == 0 ? "KIV-1880" : "KIV-1883"));
        else mach.push_back(sim::SasNode(i, i));
    }
    SimMachine m(mach, false);
    g_cli.Reset();
    g_cli.GenerateCtrlMap();
    g_cli.SetCurrentSlot(0);
    EXPECT_EQ(64, g_cli.SlotCount());
    std::string out;
    {
        CapturedOutput cap;
        EXPECT_EQ(0, g_cli.ExeMAINCmd(0, nullptr));
        out = cap.Text();
    }
    EXPECT_NE(std::string::npos, out.find("[*] 1   KIV-1880   Raid Controller  PCI\n")) << out;
    EXPECT_NE(std::string::npos, out.find("[ ] 2   KIV-1883   Raid Controller  PCI\n")) << out;
    EXPECT_NE(std::string::npos, out.find("[ ] 3   KIV-63")) << out;
    EXPECT_NE(std::string::npos, out.find("[ ] 64  KIV-63")) << out;
    EXPECT_EQ(std::string::npos, out.find("[ ] 65 ")) << out;
    {
        CapturedOutput cap;
        EXPECT_EQ(0, g_cli.cmdParser("set curctrl=64"));
        EXPECT_EQ(63, g_cli.CurrentSlot());
        EXPECT_EQ(1, g_cli.cmdParser("set password=1"));   // an adapter
        EXPECT_EQ(1, g_cli.cmdParser("set curctrl=127.0.0.1"));
        EXPECT_NE(std::string::npos, cap.Text().find("ErrMsg: Invalid Controller#.\n")) << cap.Text();
    }
    EXPECT_EQ(64, g_cli.SlotCount());
    g_cli.Reset();
}

}  // namespace
}  // namespace test
}  // namespace zv
