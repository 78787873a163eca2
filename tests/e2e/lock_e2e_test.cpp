// "debug test lock" across processes: the shipped x86-64 binary on a
// simulated machine (zodiviz-sgsim) holds a local controller's node while a
// second run of the tool waits for it, and the second goes on once the
// first unlocks or ends. Needs root and a native run; skipped elsewhere.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "local_env.h"
#include "sgsim_skip.h"

namespace zv {
namespace test {
namespace {

// The first tool reads its commands from a pipe; once it holds the lock
// the second starts, and after a while the first is told `release`.
const char kScript[] = R"(D="$1"; TOOL="$2"; RELEASE="$3"
trap '' PIPE
mkfifo "$D/fifo"
"$TOOL" < "$D/fifo" > "$D/first" 2>&1 &
P1=$!
exec 3>"$D/fifo"
echo "debug test lock" >&3
n=0
while ! grep -q "GuiErrMsg<0x00>" "$D/first" && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done
"$TOOL" sys info > "$D/second" 2>&1 &
P2=$!
sleep 2
echo released >> "$D/log"
echo "$RELEASE" >&3
wait $P2
echo "second $?" >> "$D/log"
echo exit >&3 2>/dev/null
wait $P1
echo "first $?" >> "$D/log"
)";

class LockE2ETest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (const char* why = zvtest::SgsimUnavailable()) GTEST_SKIP() << why;
    }
    TempDir dir_;
};

TEST_P(LockE2ETest, SecondProcessWaitsForTheHolder) {
#ifdef ZV_SGSIM_PATH
    const std::string d = dir_.path();
    ASSERT_TRUE(WriteText(d + "/run.sh", kScript));
    const std::string cmd = std::string(ZV_SGSIM_PATH) + " --raid 2 -- /bin/sh " + d + "/run.sh " + d + " " +
                            ZV_TOOL_PATH + " '" + GetParam() + "' >" + d + "/sgsim.out 2>" + d + "/sgsim.err";
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st)) << cmd;
    EXPECT_EQ(0, WEXITSTATUS(st)) << ReadFile(d + "/sgsim.err");

    // The second run finished only after the first let the node go, and
    // it had been turned away from the held node meanwhile.
    EXPECT_EQ("released\nsecond 0\nfirst 255\n", ReadFile(d + "/log"));
    EXPECT_NE(std::string::npos, ReadFile(d + "/second").find("The System Information\n"));
    const std::string err = ReadFile(d + "/sgsim.err");
    EXPECT_NE(std::string::npos, err.find("/dev/sg2 was held: refused ")) << err;
    EXPECT_NE(std::string::npos, ReadFile(d + "/first").find("CLI> GuiErrMsg<0x00>: Success.\n"));
#endif
}

// Unlocked by the command, or released by the end of the program.
INSTANTIATE_TEST_SUITE_P(Release, LockE2ETest, ::testing::Values("debug test unlock", "exit"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param[0] == 'd' ? "Unlock" : "Exit");
                         });

}  // namespace
}  // namespace test
}  // namespace zv
