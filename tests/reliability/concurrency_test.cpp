// Sixteen one-shot runs of the shipped binary at once against one simulated
// controller, mixing displays and setting writes: over UDP, and through the
// driver pass-through with all sixteen inside one simulated machine
// (zodiviz-sgsim; root and native runs only). Every run must print what it
// prints alone on that controller (a reply that reached the wrong process
// would show), and the batch must end well inside the time-outs and the
// exclusive-open wait.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "proc.h"
#include "simhost.h"

namespace {

// The commands of the batch: displays whose output the writes do not
// change, and writes that set a value the controller already holds after
// the first of them.
const char* const kMix[] = {
    "sys info", "rsf info",        "vsf info", "disk info",                "hw info",   "sys beeper p=2",
    "sys info", "disk info drv=1", "vsf info", "sys hpdforrebuilding p=1", "rsf info",  "disk info",
    "hw info",  "sys beeper p=2",  "sys info", "vsf info",
};
constexpr int kRuns = sizeof kMix / sizeof kMix[0];
static_assert(kRuns == 16, "sixteen processes");

// The lone runs first (twice: the first pass makes the writes once), then
// the sixteen at once, each into its own files; the elapsed milliseconds of
// the batch last. $2 is the tool with the words that reach the controller.
const char kBatch[] = R"(D="$1"; TOOL="$2"; shift 2
for pass in 1 2; do
  i=0
  for c in "$@"; do $TOOL $c > "$D/lone$i" 2>&1; i=$((i+1)); done
done
start=$(date +%s%N)
i=0
for c in "$@"; do ($TOOL $c > "$D/out$i" 2>&1; echo $? > "$D/status$i") & i=$((i+1)); done
wait
end=$(date +%s%N)
echo $(( (end - start) / 1000000 )) > "$D/ms"
)";

// Checks the outputs of a batch; returns its milliseconds.
int CheckBatch(const zvtest::TempDir& dir) {
    for (int i = 0; i < kRuns; ++i) {
        const std::string n = std::to_string(i);
        const std::string lone = zvtest::ReadFile(dir.file("lone" + n));
        EXPECT_NE(std::string::npos, lone.find("GuiErrMsg<0x00>: Success.")) << kMix[i] << ": " << lone;
        EXPECT_EQ("0\n", zvtest::ReadFile(dir.file("status" + n))) << kMix[i];
        EXPECT_EQ(lone, zvtest::ReadFile(dir.file("out" + n))) << "run " << i << ": " << kMix[i];
    }
    return std::atoi(zvtest::ReadFile(dir.file("ms")).c_str());
}

TEST(Concurrency, SixteenProcessesOverUdpEachGetTheirOwnReplies) {
    zvtest::SimHost host("sata");
    ASSERT_TRUE(host.ok()) << host.error();
    zvtest::TempDir dir;
    zvtest::WriteFile(dir.file("batch.sh"), kBatch);
    std::string tool = ZV_EMULATOR;
    tool += (tool.empty() ? "" : " ") + std::string(ZV_TOOL_PATH) + " curctrl=127.0.0.1 " + host.portArg();
    std::vector<std::string> args = {dir.file("batch.sh"), dir.path(), tool};
    for (const char* c : kMix) args.push_back(c);
    const zvtest::ProcResult r = zvtest::RunHostProgram("/bin/sh", args, "", 300000);
    ASSERT_EQ(0, r.status) << r.err;
    const int ms = CheckBatch(dir);
    // No exchange waited for its 5-second time-out.
    EXPECT_GT(ms, 0);
    EXPECT_LT(ms, std::string(ZV_EMULATOR).empty() ? 5000 : 30000) << "the sixteen runs took " << ms << " ms";
}

TEST(Concurrency, SixteenProcessesThroughTheDriverTakeTurnsAtTheNode) {
#ifndef ZV_SGSIM_PATH
    GTEST_SKIP() << "zodiviz-sgsim is not built";
#else
    if (!std::string(ZV_EMULATOR).empty()) GTEST_SKIP() << "the emulated build cannot pass SG_IO";
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
    zvtest::TempDir dir;
    zvtest::WriteFile(dir.file("batch.sh"), kBatch);
    std::vector<std::string> args = {"--raid", "2=" + zvtest::ScenarioPath("sata"), "--", "/bin/sh",
                                     dir.file("batch.sh"), dir.path(), std::string(ZV_TOOL_PATH) + " curctrl=1"};
    for (const char* c : kMix) args.push_back(c);
    const zvtest::ProcResult r = zvtest::RunHostProgram(ZV_SGSIM_PATH, args, "", 400000);
    ASSERT_EQ(0, r.status) << r.err;
    const int ms = CheckBatch(dir);
    // The runs did meet at the node, and each waited its turn: the batch
    // ends far inside one exchange's 60-second time-out, let alone the
    // three minutes a run may wait for the node.
    EXPECT_NE(std::string::npos, r.err.find("/dev/sg2 was held: refused ")) << r.err;
    EXPECT_GT(ms, 0);
    EXPECT_LT(ms, 30000) << "the sixteen runs took " << ms << " ms";
#endif
}

}  // namespace
