// Termination signals that reach the shipped tool in the middle of its work,
// sent for real while a simulated controller (served on 127.0.0.1, slowed
// by delay faults) keeps the work going: a firmware download stops between
// two blocks and says the firmware was not installed; a setup restore is
// finished before the signal acts; a report being written leaves no
// temporary file behind and the previous report as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kivlib/setup_records.h"
#include "proc.h"
#include "simhost.h"

namespace {

using zvtest::Background;
using zvtest::ProcResult;
using zvtest::SimHost;
using zvtest::TempDir;

const char kUpdating[] = "Message: Updating...Please Wait, It May Take Few Minutes\n";
const char kRestoring[] = "Message: Restoring...Please Wait, It May Take Few Minutes\n";

std::string Scenario(const std::string& keys) {
    return "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\nreset_ms = 0\n" + keys;
}

std::vector<std::string> Args(SimHost& host, const std::string& line) {
    return zvtest::ToolArgs(std::to_string(host.port()), line);
}

// Waits (up to 20 s) until `ready` holds; false when it never did.
bool WaitFor(const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        usleep(2000);
    }
    return false;
}

std::string SetupOf(SimHost& host) {
    auto c = host.server().Controller();
    const std::vector<uint8_t>& s = c->State().setup;
    return std::string(s.begin(), s.end());
}

}  // namespace

// Ctrl-C (and kill) in the middle of a download: the download stops between
// two blocks, the firmware keeps the image it runs, and the tool says so.
TEST(SignalsE2E, ADownloadStopsCleanlyBetweenBlocks) {
    const struct {
        int sig;
        int status;      // exit status, -1: ended by the signal
        int endedBy;     // the signal that ended the process
    } cases[] = {
        {SIGINT, 1, 0},
        {SIGTERM, -1, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.sig));
        TempDir dir;
        SimHost host(Scenario(""), true);
        ASSERT_TRUE(host.ok()) << host.error();
        // Every download block (function 0 of code 31) answered after 25 ms.
        ASSERT_TRUE(host.Fault("delay=25,code=31,ext=0"));
        zvtest::WriteFile(dir.file("fw.bin"), "V1.58 2024-06-30" + zvtest::SeededBytes(60 * 512, 3));
        Background tool(ZV_TOOL_PATH, Args(host, "sys updatefw path=" + dir.file("fw.bin")));
        ASSERT_TRUE(tool.started());
        ASSERT_TRUE(WaitFor([&] { return host.server().Controller()->State().firmwareStore.blocksArrived >= 5; }));
        tool.Signal(c.sig);
        const ProcResult r = tool.Finish();
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.endedBy, r.signal);
        EXPECT_EQ(std::string(kUpdating) + "ErrMsg: Download Stopped By " +
                      (c.sig == SIGINT ? "SIGINT" : "SIGTERM") +
                      ", The Firmware Was Not Installed.\nGuiErrMsg<0x01>: Failure.\n",
                  r.out);
        auto ctrl = host.server().Controller();
        EXPECT_LT(ctrl->State().firmwareStore.blocksArrived, 60u);
        EXPECT_FALSE(ctrl->State().firmwareStore.staged.present);
        EXPECT_FALSE(ctrl->State().firmwareStore.installed.present);
    }
}

// Ctrl-C in the middle of a restore: every field is written and the outcome
// printed before the signal acts, so the controller never keeps half of
// the file.
TEST(SignalsE2E, ARestoreIsFinishedBeforeCtrlCActs) {
    TempDir dir;
    std::string settings = "[setup]\n";
    const std::string pattern = zvtest::SeededBytes(1024, 11);
    for (uint32_t at = 0; at < 1024; at += 32) {
        settings += std::to_string(at) + " =";
        for (uint32_t i = at; i < at + 32; ++i) {
            char h[4];
            std::snprintf(h, sizeof h, " %02x", static_cast<unsigned char>(pattern[i]));
            settings += h;
        }
        settings += "\n";
    }
    SimHost source(Scenario(settings), true);
    SimHost target(Scenario(""), true);
    ASSERT_TRUE(source.ok() && target.ok());
    ProcResult r = zvtest::RunTool(Args(source, "sys savebin path=" + dir.file("cfg.bin")));
    ASSERT_EQ(0, r.status) << r.out;
    const std::string file = zvtest::ReadFile(dir.file("cfg.bin"));
    const std::string before = SetupOf(target);

    // Every setup write answered after 10 ms.
    ASSERT_TRUE(target.Fault("delay=10,code=31,ext=66"));
    const uint64_t writes = target.server().Served(31);
    Background tool(ZV_TOOL_PATH, Args(target, "sys restorebin path=" + dir.file("cfg.bin")));
    ASSERT_TRUE(tool.started());
    ASSERT_TRUE(WaitFor([&] { return target.server().Served(31) >= writes + 20; }));
    tool.Signal(SIGINT);
    r = tool.Finish();
    EXPECT_EQ(SIGINT, r.signal) << "it acts once the restore is done";
    EXPECT_EQ(std::string(kRestoring) +
                  "Message: Please Restart Controller To Take Effect\nGuiErrMsg<0x00>: Success.\n",
              r.out);
    // Every restored field holds the file's value, the others their own.
    std::string expected = before;
    for (uint32_t f = 0; f < 118; ++f) {
        zv::CFieldInfo place;
        if (!(zv::gettablelist(f)->flags & zv::SF_RESTORED) || !zv::gettablefieldinfo(0, f, &place) ||
            !place.Exists())
            continue;
        const size_t at = static_cast<size_t>(place.offset), n = static_cast<size_t>(place.length);
        expected.replace(at, n, file.substr(at, n));
    }
    EXPECT_TRUE(expected == SetupOf(target));
}

// A signal while a report is written: the report's temporary file is
// removed, the previous report keeps its name and content, and the signal
// ends the tool.
TEST(SignalsE2E, AnInterruptedReportLeavesThePreviousOne) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        SimHost host("sata");
        ASSERT_TRUE(host.ok()) << host.error();
        ASSERT_TRUE(host.Fault("delay=20"));
        TempDir dir;
        zvtest::WriteFile(dir.file("Controller01.txt"), "the previous report");
        Background tool(ZV_TOOL_PATH, {"curctrl=127.0.0.1", host.portArg(), "set", "savecfg", "path=" + dir.path()});
        ASSERT_TRUE(tool.started());
        ASSERT_TRUE(WaitFor([&] { return zvtest::FilesIn(dir.path()).size() == 2; })) << "the report is on its way";
        tool.Signal(sig);
        const ProcResult r = tool.Finish();
        EXPECT_EQ(sig, r.signal);
        EXPECT_EQ(std::vector<std::string>{"Controller01.txt"}, zvtest::FilesIn(dir.path()));
        EXPECT_EQ("the previous report", zvtest::ReadFile(dir.file("Controller01.txt")));
    }
}
