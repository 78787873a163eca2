// Both discoveries over simulated machines.
#include "commands/cli_commands.h"
#include "commands/sas_commands.h"
#include "local_env.h"
#include "transport/controller_set.h"

namespace zv {
namespace test {
namespace {

using sim::LocalDevice;

struct RaidSet : CControllerSetCLI<CKivlibBase, CKivlibCLI> {
    ~RaidSet() override {
        for (int i = 0; i < GetCtrlCount(); ++i) delete at(i);
    }
};
struct SasSet : CControllerSet<CKivlibBase, CKivlibCLISAS> {
    ~SasSet() override {
        for (int i = 0; i < GetCtrlCount(); ++i) delete at(i);
    }
};

std::string Name(CKivlibCLI* c) {
    sSYSTEM_INFO info;
    if (c->KivGetSysInfo(&info) != 0) return "?";
    return FwText<8>(info.controllerName).c_str();
}

class DiscoveryTest : public ::testing::TestWithParam<bool> {};

TEST_P(DiscoveryTest, ControllersInNodeOrderAndAdaptersInListOrder) {
    SimMachine m(sim::DefaultLocalMachine(), GetParam());
    RaidSet raid;
    SasSet sas;
    ASSERT_EQ(2, raid.DiscoveryAllDevice(2));
    ASSERT_EQ(1, sas.DiscoverySASAdpaterDevice());
    EXPECT_EQ("KIV-1880", Name(raid.at(0)));   // sg2
    EXPECT_EQ("KIV-1883", Name(raid.at(1)));   // sg5
    EXPECT_EQ(1, raid.at(0)->GetConnectionKind());
    EXPECT_EQ(4, sas.at(0)->GetConnectionKind());
    _Adapter_Info info{};
    EXPECT_EQ(0u, sas.at(0)->SASGetHBAInfo(&info));
    EXPECT_EQ(nullptr, raid.at(2));
    EXPECT_EQ(nullptr, raid.at(-1));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutProcfs, DiscoveryTest, ::testing::Bool());

TEST(Discovery, AdaptersAtPositionsThreeAndSeven) {
    std::vector<LocalDevice> mach;
    for (int i = 0; i < 9; ++i) mach.push_back(i == 3 || i == 7 ? sim::SasNode(i, i) : sim::DiskNode(i, 0, i));
    SimMachine m(mach);
    m.Sas(3)->Adapter().State().deviceId = kSasDevice6300;
    m.Sas(7)->Adapter().State().deviceId = 0x6399;
    SasSet sas;
    ASSERT_EQ(2, sas.DiscoverySASAdpaterDevice());
    _Adapter_Info a{}, b{};
    ASSERT_EQ(0u, sas.at(0)->SASGetHBAInfo(&a));
    ASSERT_EQ(0u, sas.at(1)->SASGetHBAInfo(&b));
    EXPECT_EQ(kSasDevice6300, a.deviceId.get());
    EXPECT_EQ(0x6399, b.deviceId.get());
}

TEST(Discovery, ControllerThatFailsItsSessionIsKept) {
    SimMachine m({sim::RaidNode(0, 0, "KIV-1880")});
    m.Raid(0)->readGone = true;
    RaidSet raid;
    ASSERT_EQ(1, raid.DiscoveryAllDevice(2));
    sSYSTEM_INFO info;
    EXPECT_EQ(21u, raid.at(0)->KivGetSysInfo(&info));
}

TEST(Discovery, AtMost64Controllers) {
    std::vector<LocalDevice> mach;
    for (int i = 0; i < 66; ++i) mach.push_back(sim::RaidNode(i, i, "KIV-1880"));
    SimMachine m(mach, false);
    RaidSet raid;
    EXPECT_EQ(64, raid.DiscoveryAllDevice(2));
    for (const std::string& p : m.host().openedPaths) {
        EXPECT_NE("/dev/sg64", p);
        EXPECT_NE("/dev/sg65", p);
    }
}

// A full machine, nodes sg0..sg255, one SCSI host each (so the device list
// is in node order): controllers on the first and the last node, and the
// adapters at list positions 1, 63, 64 and 254 are all found, in list order
// (an adapter sorts after every disk of the hosts before it, however many).
class FullMachineTest : public ::testing::TestWithParam<bool> {};

TEST_P(FullMachineTest, DevicesAtSg0ToSg255StillFindControllersAtBothEnds) {
    const int adapters[] = {1, 63, 64, 254};
    const uint16_t ids[] = {kSasDevice6300, 0x6399, 0x6364, 0x6354};
    std::vector<LocalDevice> mach;
    for (int i = 0; i < 256; ++i) {
        if (i == 0 || i == 255) mach.push_back(sim::RaidNode(i, i, i == 0 ? "KIV-1880" : "KIV-1883"));
        else if (i == 1 || i == 63 || i == 64 || i == 254) mach.push_back(sim::SasNode(i, i));
        else mach.push_back(sim::DiskNode(i, 0, i));
    }
    SimMachine m(mach, GetParam());
    for (size_t k = 0; k < 4; ++k) m.Sas(adapters[k])->Adapter().State().deviceId = ids[k];
    RaidSet raid;
    SasSet sas;
    ASSERT_EQ(2, raid.DiscoveryAllDevice(2));
    EXPECT_EQ("KIV-1880", Name(raid.at(0)));
    EXPECT_EQ("KIV-1883", Name(raid.at(1)));
    m.host().openedPaths.clear();
    ASSERT_EQ(4, sas.DiscoverySASAdpaterDevice());
    // The adapters' nodes alone are opened: a disk's position costs no open.
    EXPECT_EQ(std::vector<std::string>({"/dev/sg1", "/dev/sg63", "/dev/sg64", "/dev/sg254"}), m.host().openedPaths);
    for (int k = 0; k < 4; ++k) {
        _Adapter_Info a{};
        ASSERT_EQ(0u, sas.at(k)->SASGetHBAInfo(&a)) << k;
        EXPECT_EQ(ids[k], a.deviceId.get()) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutProcfs, FullMachineTest, ::testing::Bool());

TEST(Discovery, EmptyMachineFindsNothing) {
    TempDir dir;
    sim::SimScsiHost host(dir.path());
    sim::ScopedScsiPlatform use(&host);
    RaidSet raid;
    SasSet sas;
    EXPECT_EQ(0, raid.DiscoveryAllDevice(2));
    EXPECT_EQ(0, sas.DiscoverySASAdpaterDevice());
    EXPECT_EQ(0, raid.DiscoveryAllDevice(0));   // no pass-through asked for
    EXPECT_TRUE(host.openedPaths.empty());
}

}  // namespace
}  // namespace test
}  // namespace zv
