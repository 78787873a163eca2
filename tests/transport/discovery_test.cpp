// Both discoveries over simulated machines.
#include "commands/cli_commands.h"
#include "commands/sas_commands.h"
#include "local_env.h"
#include "transport/controller_set.h"

namespace zv {
namespace test {
namespace {

using sim::LocalDevice;

// The library objects over what a discovery found, in its order.
template <class T>
struct Found {
    // Each element owns one library object, kept in the order the transports came back from the
    // discovery.
    std::vector<std::unique_ptr<T>> objs;
    // Binding adds to what is already held, so calling a discovery twice on the same set
    // accumulates objects.
    int Bind(std::vector<std::unique_ptr<KivInterface>> transports) {
        for (std::unique_ptr<KivInterface>& t : transports) {
            objs.emplace_back(new T());
            // The object takes ownership of the released transport. The session's result is not
            // checked, so an object is kept even if its session fails.
            objs.back()->KivInitSession(t.release());
        }
        // Returns the total held, not just this call's additions: two binds of 2 transports each
        // return 4.
        return static_cast<int>(objs.size());
    }
    int DiscoveryAllDevice() { return Bind(DiscoverRaidTransports()); }
    int DiscoverySASAdapterDevice() { return Bind(DiscoverSasTransports()); }
    // Any index below zero or at or past the size yields nullptr instead of failing. With two
    // controllers, at(2) and at(-1) are both null.
    T* at(int i) const { return i < 0 || i >= static_cast<int>(objs.size()) ? nullptr : objs[static_cast<size_t>(i)].get(); }
};
using RaidSet = Found<CKivlibCLI>;
using SasSet = Found<CKivlibCLISAS>;

// Reads the controller name from the system information through FwText<8>.
std::string Name(CKivlibCLI* c) {
    sSYSTEM_INFO info;
    // A failed system information call yields "?", so a comparison fails visibly instead of
    // reading unfilled fields.
    if (c->KivGetSysInfo(&info) != 0) return "?";
    return FwText<8>(info.controllerName).c_str();
}

// Every test in this suite runs twice, once with true and once with false passed to SimMachine.
class DiscoveryTest : public ::testing::TestWithParam<bool> {};

TEST_P(DiscoveryTest, ControllersInNodeOrderAndAdaptersInListOrder) {
    SimMachine m(sim::DefaultLocalMachine(), GetParam());
    RaidSet raid;
    SasSet sas;
    // The default machine must give exactly two controllers and one adapter for the index checks
    // below to hold.
    ASSERT_EQ(2, raid.DiscoveryAllDevice());
    ASSERT_EQ(1, sas.DiscoverySASAdapterDevice());
    EXPECT_EQ("KIV-1880", Name(raid.at(0)));   // sg2
    EXPECT_EQ("KIV-1883", Name(raid.at(1)));   // sg5
    _Adapter_Info info{};
    // Zero means the adapter's session answers the HBA information request.
    EXPECT_EQ(0u, sas.at(0)->SASGetHBAInfo(&info));
    EXPECT_EQ(nullptr, raid.at(2));
    EXPECT_EQ(nullptr, raid.at(-1));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutProcfs, DiscoveryTest, ::testing::Bool());

TEST(Discovery, AdaptersAtPositionsThreeAndSeven) {
    std::vector<LocalDevice> mach;
    // Nine nodes, with SAS adapters at positions 3 and 7 and disks everywhere else.
    for (int i = 0; i < 9; ++i) mach.push_back(i == 3 || i == 7 ? sim::SasNode(i, i) : sim::DiskNode(i, 0, i));
    SimMachine m(mach);
    // Different device ids let the test tell which adapter landed at each index, so it proves they
    // are listed in position order.
    m.Sas(3)->Adapter().State().deviceId = kSasDevice6300;
    m.Sas(7)->Adapter().State().deviceId = 0x6399;
    SasSet sas;
    ASSERT_EQ(2, sas.DiscoverySASAdapterDevice());
    _Adapter_Info a{}, b{};
    ASSERT_EQ(0u, sas.at(0)->SASGetHBAInfo(&a));
    ASSERT_EQ(0u, sas.at(1)->SASGetHBAInfo(&b));
    EXPECT_EQ(kSasDevice6300, a.deviceId.get());
    EXPECT_EQ(0x6399, b.deviceId.get());
}

TEST(Discovery, ControllerThatFailsItsSessionIsKept) {
    SimMachine m({sim::RaidNode(0, 0, "KIV-1880")});
    // Makes reads from the controller fail, so its session cannot complete.
    m.Raid(0)->readGone = true;
    RaidSet raid;
    ASSERT_EQ(1, raid.DiscoveryAllDevice());
    sSYSTEM_INFO info;
    // The kept object reports 21 from later requests instead of being dropped from the set.
    EXPECT_EQ(21u, raid.at(0)->KivGetSysInfo(&info));
}

TEST(Discovery, AtMost64Controllers) {
    std::vector<LocalDevice> mach;
    // 66 controllers against a limit of 64: nodes sg64 and sg65 must be neither counted nor
    // opened.
    for (int i = 0; i < 66; ++i) mach.push_back(sim::RaidNode(i, i, "KIV-1880"));
    SimMachine m(mach, false);
    RaidSet raid;
    EXPECT_EQ(64, raid.DiscoveryAllDevice());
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
    // Each adapter gets its own id so that the check loop can pair index k with position
    // adapters[k].
    for (size_t k = 0; k < 4; ++k) m.Sas(adapters[k])->Adapter().State().deviceId = ids[k];
    RaidSet raid;
    SasSet sas;
    ASSERT_EQ(2, raid.DiscoveryAllDevice());
    EXPECT_EQ("KIV-1880", Name(raid.at(0)));
    EXPECT_EQ("KIV-1883", Name(raid.at(1)));
    // Clearing the list keeps the opens made by the controller discovery out of the adapter
    // discovery's check.
    m.host().openedPaths.clear();
    ASSERT_EQ(4, sas.DiscoverySASAdapterDevice());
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
    // A host over an empty directory has no nodes at all, so both discoveries return 0 and no path
    // is ever opened.
    TempDir dir;
    sim::SimScsiHost host(dir.path());
    sim::ScopedScsiPlatform use(&host);
    RaidSet raid;
    SasSet sas;
    EXPECT_EQ(0, raid.DiscoveryAllDevice());
    EXPECT_EQ(0, sas.DiscoverySASAdapterDevice());
    EXPECT_TRUE(host.openedPaths.empty());
}

}  // namespace
}  // namespace test
}  // namespace zv
