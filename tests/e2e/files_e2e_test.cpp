// The file commands end to end: the shipped tool, one run per command, with
// real files, against simulated controllers (in-process, and the shipped
// zodiviz-sim, which prints what its firmware store receives). A firmware
// image takes effect at the restart; a failing block ends the download; a
// configuration saved on one controller restores on another; the progress
// line reaches a terminal and nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "proc.h"
#include "simhost.h"
#include "tool_against_sim.h"
#include "util/crc32.h"

namespace {

// Standard output of a successful updatefw, line for line; the progress test expects these same
// bytes on standard output even when standard error is a terminal.
const char kUpdated[] =
    "Message: Updating...Please Wait, It May Take Few Minutes\n"
    "Message: Please Restart Controller To Take Effect\n"
    "GuiErrMsg<0x00>: Success.\n";

// The keys are appended after the fixed [controller] lines, so plain keys join that section, while
// text that starts with its own header opens a new one, as the [setup] settings in the
// configuration test do.
std::string Scenario(const std::string& keys) {
    return "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\nreset_ms = 0\n" + keys;
}

// The tool with its standard error on a pseudo-terminal: what reached the
// terminal, and what reached standard output (a pipe).
struct TtyRun {
    // Stays -1 when the terminal or pipe cannot be set up, when the run is killed at the deadline,
    // or when the tool did not exit normally.
    int status = -1;
    std::string out;
    std::string tty;
};

// Standard input is /dev/null and standard output a pipe, so only standard error sees a terminal;
// both streams are drained in one loop so that neither fills up and stalls the tool.
TtyRun RunOnTerminal(const std::vector<std::string>& args) {
    TtyRun r;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // Any failure here returns at once with status -1 and nothing captured.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return r;
    const std::string slave = ptsname(master);
    int out[2];
    if (pipe(out) != 0) return r;
    std::vector<std::string> argvS;
    // A non-empty emulator path goes first, so the emulator is what runs, with the tool path and
    // the command as its arguments.
    const std::string emu = ZV_EMULATOR;
    if (!emu.empty()) argvS.push_back(emu);
    argvS.push_back(ZV_TOOL_PATH);
    argvS.insert(argvS.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argvS) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // O_NOCTTY keeps the slave from becoming the child's controlling terminal; it is still a
        // terminal for standard error.
        const int tty = open(slave.c_str(), O_RDWR | O_NOCTTY);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(tty, 2);
        execv(argv[0], argv.data());
        // Reached only if execv fails; 127 is the status a shell gives for a command it could not
        // run.
        _exit(127);
    }
    // The parent closes its copy of the write end so that the pipe reaches end of file once the
    // tool's copy closes.
    close(out[1]);
    // Twenty seconds bound the whole run; the 50 ms poll timeout lets the waitpid check below run
    // even while no output arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool outOpen = true;
    char buf[4096];
    int st = 0;
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{master, POLLIN, 0}, {out[0], POLLIN, 0}};
        // Once the pipe has reached end of file it is left out of the poll set, leaving only the
        // terminal master.
        poll(fds, outOpen ? 2 : 1, 50);
        if (fds[0].revents & POLLIN) {
            const ssize_t k = read(master, buf, sizeof buf);
            if (k > 0) r.tty.append(buf, static_cast<size_t>(k));
        }
        // POLLHUP is included because a closed pipe may report only that; the read then returns 0
        // and marks standard output finished.
        if (outOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            const ssize_t k = read(out[0], buf, sizeof buf);
            if (k > 0) r.out.append(buf, static_cast<size_t>(k));
            else outOpen = false;
        }
        if (!exited && waitpid(pid, &st, WNOHANG) == pid) exited = true;
        // Stops only when the tool has exited, its standard output is closed and the terminal had
        // nothing left to read in this round, so late progress bytes are still collected.
        if (exited && !outOpen && !(fds[0].revents & POLLIN)) break;
    }
    // At the deadline the tool is killed and reaped, and the status becomes -1 because it never
    // exited on its own.
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
    }
    close(out[0]);
    close(master);
    r.status = exited && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(FilesE2E, AnImageTakesEffectAtTheRestart) {
    zvtest::TempDir dir;
    zvtest::SimHost host(Scenario(""), true);
    ASSERT_TRUE(host.ok()) << host.error();
    // The image opens with the 16-byte version text followed by 70000 seeded bytes, 70016 bytes in
    // all, which is the size the installed copy must have.
    const std::string image = "V1.58 2024-06-30" + zvtest::SeededBytes(70000, 3);
    zvtest::WriteFile(dir.file("fw.bin"), image);

    zvtest::ProcResult r = zvtest::ToolOn(host, "sys updatefw path=" + dir.file("fw.bin"));
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(kUpdated, r.out);
    EXPECT_EQ("", r.err) << "standard error is not a terminal";
    r = zvtest::ToolOn(host, "sys info");
    EXPECT_NE(std::string::npos, r.out.find("V1.56 2021-03-02")) << "not before the restart";

    r = zvtest::ToolOn(host, "sys restartctrl");
    EXPECT_EQ(0, r.status) << r.out;
    r = zvtest::ToolOn(host, "sys info");
    EXPECT_NE(std::string::npos, r.out.find("V1.58 2024-06-30")) << r.out;
    auto c = host.server().Controller();
    // The firmware store is read straight from the in-process controller, which the tool's output
    // does not show.
    EXPECT_EQ(image.size(), c->State().firmwareStore.installed.bytes.size());
}

TEST(FilesE2E, AFailingBlockEndsTheDownload) {
    zvtest::TempDir dir;
    // Q is the character with code 0x51, the code that appears in the GuiErrMsg line below and, as
    // 81, in the exit status.
    zvtest::SimHost host(Scenario("firmware_fail_block = 7\nfirmware_fail_status = Q\n"), true);
    ASSERT_TRUE(host.ok()) << host.error();
    // Twenty blocks of 512 bytes, so the failure at block 7 comes well before the end.
    zvtest::WriteFile(dir.file("fw.bin"), zvtest::SeededBytes(20 * 512, 4));
    const zvtest::ProcResult r = zvtest::ToolOn(host, "sys updatefw path=" + dir.file("fw.bin"));
    EXPECT_EQ(81, r.status);
    EXPECT_EQ("Message: Updating...Please Wait, It May Take Few Minutes\nGuiErrMsg<0x51>: Firmware Invalid.\n", r.out);
    auto c = host.server().Controller();
    // Eight blocks counted, blocks 0 through 7 with the failing one included, and none after it.
    EXPECT_EQ(8u, c->State().firmwareStore.blocksArrived);
    EXPECT_FALSE(c->State().firmwareStore.staged.present);
}

TEST(FilesE2E, ASavedConfigurationRestoresOnAnotherController) {
    zvtest::TempDir dir;
    const std::string settings = "[setup]\nfield.15 = 01\nfield.41 = 02\nfield.56 = 07\nfield.77 = 05\nfield.84 = 03\n"
                                 "field.72 = \"public-ro\"\nfield.21 = \"secret\"\nfield.20 = 06\n";
    zvtest::SimHost a(Scenario(settings), true);
    zvtest::SimHost b(Scenario(""), true);
    ASSERT_TRUE(a.ok() && b.ok());
    zvtest::ProcResult r = zvtest::ToolOn(a, "sys savebin path=" + dir.file("a.bin"));
    ASSERT_EQ(0, r.status) << r.out;
    // The saved file must leave out field.21's value but carry field.72's.
    EXPECT_EQ(std::string::npos, zvtest::ReadFile(dir.file("a.bin")).find("secret"));
    EXPECT_NE(std::string::npos, zvtest::ReadFile(dir.file("a.bin")).find("public-ro"));

    const std::string before = zvtest::ToolOn(b, "sys showcfg").out;
    // The two controllers must differ beforehand, or equal displays after the restore would prove
    // nothing.
    EXPECT_NE(zvtest::ToolOn(a, "sys showcfg").out, before);
    r = zvtest::ToolOn(b, "sys restorebin path=" + dir.file("a.bin"));
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("Message: Restoring...Please Wait, It May Take Few Minutes\n"
              "Message: Please Restart Controller To Take Effect\nGuiErrMsg<0x00>: Success.\n",
              r.out);
    EXPECT_EQ(zvtest::ToolOn(a, "sys showcfg").out, zvtest::ToolOn(b, "sys showcfg").out);
    EXPECT_EQ(zvtest::ToolOn(a, "adsys info").out, zvtest::ToolOn(b, "adsys info").out);
    // The password stayed the target's own.
    auto c = b.server().Controller();
    EXPECT_EQ(0, c->State().setup[72]);
}

TEST(FilesE2E, TheSimulatorShowsWhatItsFirmwareStoreReceives) {
    zvtest::TempDir dir;
    // The scenario names the simulator "store", the name that appears in its printed store lines
    // below.
    zvtest::WriteFile(dir.file("s.scn"), Scenario("name = store\n"));
    const std::string image = zvtest::SeededBytes(5000, 9);
    zvtest::WriteFile(dir.file("fw.bin"), image);
    zv::Crc32 crc;
    // The CRC-32 is taken over the same bytes the tool reads from fw.bin, so the value the
    // simulator prints must match it exactly.
    crc.AddData(image.data(), static_cast<uint32_t>(image.size()));
    char line[160];
    std::snprintf(line, sizeof line,
                  "zodiviz-sim: store: firmware image received: 5000 bytes, CRC-32 0x%08X, 10 blocks; it takes "
                  "effect at the next restart\n",
                  crc.GetCrc32());

    // The port the simulator listens on is read back from the ready file.
    const std::string log = dir.file("sim.out"), ready = dir.file("port");
    std::vector<std::string> argvS;
    const std::string emu = ZV_EMULATOR;
    if (!emu.empty()) argvS.push_back(emu);
    for (const std::string& a : {std::string(ZV_SIM_PATH), std::string("--port"), std::string("0"),
                                 std::string("--ready-file"), ready, dir.file("s.scn")})
        argvS.push_back(a);
    std::vector<char*> argv;
    for (auto& s : argvS) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only the simulator's standard output goes to the log, which is truncated so that lines
        // from an earlier run cannot match.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string port;
    // Reads the ready file up to 1000 times, 10 ms apart, about ten seconds in all, trimming any
    // trailing newline or spaces before testing for a port.
    for (int i = 0; i < 1000 && port.empty(); ++i) {
        port = zvtest::ReadFile(ready);
        while (!port.empty() && (port.back() == '\n' || port.back() == ' ')) port.pop_back();
        if (port.empty()) usleep(10000);
    }
    ASSERT_FALSE(port.empty());
    const zvtest::ProcResult r = zvtest::RunTool(zvtest::ToolArgs(port, "sys updatefw path=" + dir.file("fw.bin")));
    EXPECT_EQ(0, r.status) << r.out;
    const zvtest::ProcResult restart = zvtest::RunTool(zvtest::ToolArgs(port, "sys restartctrl"));
    EXPECT_EQ(0, restart.status) << restart.out;
    // The simulator is stopped and reaped before the log is read, so everything it printed is
    // already in the file.
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);
    const std::string printed = zvtest::ReadFile(log);
    EXPECT_NE(std::string::npos, printed.find(line)) << printed;
    // The install line comes only after restartctrl and carries the same size and CRC.
    std::snprintf(line, sizeof line, "zodiviz-sim: store: firmware image installed: 5000 bytes, CRC-32 0x%08X\n",
                  crc.GetCrc32());
    EXPECT_NE(std::string::npos, printed.find(line)) << printed;
}

TEST(FilesE2E, ProgressReachesATerminalOnly) {
    zvtest::TempDir dir;
    zvtest::SimHost host(Scenario(""), true);
    ASSERT_TRUE(host.ok()) << host.error();
    zvtest::WriteFile(dir.file("fw.bin"), zvtest::SeededBytes(3 * 512, 5));
    const TtyRun r =
        RunOnTerminal(zvtest::ToolArgs(std::to_string(host.port()), "sys updatefw path=" + dir.file("fw.bin")));
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(kUpdated, r.out) << "standard output is the same";
    // Each progress update starts with a carriage return, so it overwrites the previous one on the
    // same terminal line; 1536 bytes make three blocks, counted from 0/3 to 3/3.
    EXPECT_NE(std::string::npos, r.tty.find("\rSending Block 0/3 (0%)")) << r.tty;
    EXPECT_NE(std::string::npos, r.tty.find("\rSending Block 3/3 (100%)\r\n")) << r.tty;
}
