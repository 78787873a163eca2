// The transport lock held across exchanges (debug test lock) on the driver
// pass-through transport: the holder's own exchanges go on with the node it
// holds open, a second user of the node waits its retries out, and the lock
// goes with unlock or with the transport.
#include <fcntl.h>

#include "commands/cli_commands.h"
#include "local_env.h"
#include "transport/passioctl.h"

namespace zv {
namespace test {
namespace {

class HeldLockTest : public ::testing::Test {
protected:
    HeldLockTest() : machine_({sim::RaidNode(0, 2, "KIV-1880")}) {}
    // A library object bound to sg2.
    std::unique_ptr<CKivlibCLI> Bound() {
        auto* t = new LinuxPassIoctlInterface();
        EXPECT_TRUE(t->init(2));
        std::unique_ptr<CKivlibCLI> lib(new CKivlibCLI);
        EXPECT_EQ(0u, lib->KivInitSession(t));
        return lib;
    }
    // A command line routed to the object, its result.
    static int Route(CKivlibCLI& lib, std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(&w[0]);
        CapturedOutput quiet;
        return lib.CmdRouter(static_cast<int>(argv.size()), argv.data());
    }
    SimMachine machine_;
};

TEST_F(HeldLockTest, HolderGoesOnAndOthersWait) {
    auto lib = Bound();
    auto other = Bound();
    sim::SimScsiHost& host = machine_.host();
    const size_t opens = host.openedPaths.size();
    ASSERT_EQ(0, Route(*lib, {"debug", "test", "lock"}));
    EXPECT_EQ(1, host.openNow);

    // The holder's exchanges use the node it holds: no further open, no wait.
    sSYSTEM_INFO info;
    EXPECT_EQ(0u, lib->KivGetSysInfo(&info));
    EXPECT_EQ(0, Route(*lib, {"debug", "dump", "classinfo"}));
    EXPECT_EQ(opens + 1, host.openedPaths.size());
    EXPECT_EQ(1, host.openNow);
    EXPECT_EQ(0u, host.SleepCount(1000));

    // Another user of the node retries once a second and gives up.
    EXPECT_EQ(4u, other->KivGetSysInfo(&info));
    EXPECT_EQ(179u, host.SleepCount(1000));

    ASSERT_EQ(0, Route(*lib, {"debug", "test", "unlock"}));
    EXPECT_EQ(0, host.openNow);
    EXPECT_EQ(0u, other->KivGetSysInfo(&info));
    EXPECT_EQ(0u, lib->KivGetSysInfo(&info));
    EXPECT_EQ(0, host.openNow);
}

TEST_F(HeldLockTest, TransportGoneWhileHeldLetsTheNodeGo) {
    {
        auto lib = Bound();
        ASSERT_EQ(0, Route(*lib, {"debug", "test", "lock"}));
        ASSERT_EQ(0, Route(*lib, {"debug", "test", "lock"}));   // held once
        EXPECT_EQ(1, machine_.host().openNow);
    }
    EXPECT_EQ(0, machine_.host().openNow);
    auto next = Bound();
    sSYSTEM_INFO info;
    EXPECT_EQ(0u, next->KivGetSysInfo(&info));
    EXPECT_EQ(0u, machine_.host().SleepCount(1000));
}

}  // namespace
}  // namespace test
}  // namespace zv
