// The zodiviz-sim program, run as a child process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "sim_test_util.h"

// The test's environment, handed to `posix_spawn` so the child runs with it.
extern char** environ;

namespace zv {
namespace {

using simtest::Payload;
using simtest::Request;

// Returns an empty text when the file is missing or empty; `WaitForReadyFile` polls on that.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A running zodiviz-sim with its output captured in files.
class SimProcess {
public:
    // The argv is the emulator when `ZV_EMULATOR` is not empty, then the program, then `args`.
    // Standard output and error go to files in `dir`, truncated at each start. `started_` is true
    // only when `posix_spawn` returns 0.
    SimProcess(const std::string& dir, std::vector<std::string> args) : out_(dir + "/out.txt"), err_(dir + "/err.txt") {
        std::vector<std::string> argv;
        std::string emulator = ZV_EMULATOR;
        if (!emulator.empty()) argv.push_back(emulator);
        argv.push_back(ZV_SIM_PATH);
        for (auto& a : args) argv.push_back(a);
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(&a[0]);
        cargv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        started_ = posix_spawn(&pid_, cargv[0], &fa, nullptr, cargv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&fa);
    }
    // Kills and reaps a child that `Wait` has not collected, so a failed assertion leaves no
    // process running.
    ~SimProcess() {
        if (started_ && !reaped_) {
            ::kill(pid_, SIGKILL);
            int st;
            ::waitpid(pid_, &st, 0);
        }
    }
    bool Started() const { return started_; }
    // Exit status, or -1 when the process did not exit normally.
    int Wait() {
        int st = 0;
        // `reaped_` is set only when `waitpid` returns this child, so the destructor still kills a
        // child whose wait failed.
        if (::waitpid(pid_, &st, 0) != pid_) return -1;
        reaped_ = true;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    void Signal(int sig) { ::kill(pid_, sig); }
    std::string Out() const { return ReadFile(out_); }
    std::string Err() const { return ReadFile(err_); }

private:
    std::string out_, err_;
    pid_t pid_ = -1;
    bool started_ = false;
    bool reaped_ = false;
};

// Waits for the ready file (bounded; the program starts slowly under an
// emulator). Returns its contents, or an empty text.
std::string WaitForReadyFile(const std::string& path) {
    // 400 tries of 25 ms bound the wait at about 10 seconds.
    for (int i = 0; i < 400; ++i) {
        std::string s = ReadFile(path);
        if (!s.empty()) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return std::string();
}

TEST(SimProgram, ServesScenariosUntilTerminated) {
    simtest::TempDir dir;
    const std::string ready = dir.Path() + "/ready";
    // Port 0 lets the program choose ports, and the ready file holds the first controller's port.
    // The second controller's port is read from its output line, after the last colon. The fault
    // option must apply to the first controller.
    SimProcess p(dir.Path(), {"--port", "0", "--ready-file", ready, "--fault", "status=E,code=33",
                              simtest::SourcePath("sim/scenarios/sata.scn"),
                              simtest::SourcePath("sim/scenarios/jbod.scn")});
    ASSERT_TRUE(p.Started());
    std::string portText = WaitForReadyFile(ready);
    ASSERT_FALSE(portText.empty()) << p.Err();
    const uint16_t first = static_cast<uint16_t>(std::stoi(portText));

    // One line per controller.
    std::istringstream lines(p.Out());
    std::string l1, l2;
    std::getline(lines, l1);
    std::getline(lines, l2);
    EXPECT_EQ(l1, "zodiviz-sim: sata-12 on 127.0.0.1:" + std::to_string(first));
    ASSERT_EQ(l2.rfind("zodiviz-sim: jbod-12 on 127.0.0.1:", 0), 0u) << l2;
    const uint16_t second = static_cast<uint16_t>(std::stoi(l2.substr(l2.rfind(':') + 1)));

    simtest::UdpClient c;
    std::vector<uint8_t> id = Payload(c.Exchange(first, Request(CMD_IDENTIFY)));
    ASSERT_EQ(id.size(), kIdentifyRecordLen);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(id.data()), 20), kIdRaidSubsystem);
    // The fault from the command line applies.
    EXPECT_EQ(simtest::StatusOf(c.Exchange(first, Request(CMD_GET_VOLSET, {0}))), 'E');
    // The JBOD enclosure refuses RAID commands.
    EXPECT_EQ(simtest::StatusOf(c.Exchange(second, Request(CMD_GET_RAIDSET, {0}))), 'H');

    // SIGTERM must end the program with exit status 0.
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0);
}

struct BadRun {
    std::vector<std::string> args;
    const char* fragment;
};

TEST(SimProgram, RefusesBadArgumentsWithStatus2) {
    simtest::TempDir dir;
    const std::string bad = dir.Path() + "/bad.scn";
    {
        std::ofstream out(bad);
        out << "[controller]\nslots = many\n";
    }
    const std::string sata = simtest::SourcePath("sim/scenarios/sata.scn");
    const BadRun runs[] = {
        {{}, "no scenario"},
        {{"--port"}, "--port needs"},
        {{"--port", "70000", sata}, "bad port"},
        {{"--fault", "explode", sata}, "bad fault"},
        {{"--bogus", sata}, "unknown option"},
        {{bad}, "bad.scn:2: "},
        {{dir.Path() + "/absent.scn"}, "cannot open"},
    };
    for (const BadRun& r : runs) {
        SimProcess p(dir.Path(), r.args);
        ASSERT_TRUE(p.Started());
        EXPECT_EQ(p.Wait(), 2) << r.fragment;
        EXPECT_NE(p.Err().find(r.fragment), std::string::npos) << p.Err();
    }
}

// `--help` must exit with 0 and start standard output with the usage line.
TEST(SimProgram, HelpPrintsUsage) {
    simtest::TempDir dir;
    SimProcess p(dir.Path(), {"--help"});
    ASSERT_TRUE(p.Started());
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_EQ(p.Out().rfind("usage: zodiviz-sim", 0), 0u) << p.Out();
}

}  // namespace
}  // namespace zv
