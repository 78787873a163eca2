// The driver pass-through transport against the RAID driver stand-in.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/cli_commands.h"
#include "proto/frame.h"
#include "local_env.h"
#include "transport/passioctl.h"

namespace zv {
namespace test {
namespace {

using sim::FakeScsiNode;
using sim::LocalDevice;

// A controller library object that lets a test send any command.
class Lib : public CKivlibCLI {};

class PassIoctlTest : public ::testing::Test {
protected:
    PassIoctlTest() : machine_({sim::RaidNode(0, 2, "KIV-1880")}) {
        raid_ = machine_.Raid(2);
    }
    // A transport bound to sg2 (probed the usual way).
    std::unique_ptr<LinuxPassIoctlInterface> Open() {
        std::unique_ptr<LinuxPassIoctlInterface> t(new LinuxPassIoctlInterface());
        EXPECT_TRUE(t->init(2));
        return t;
    }
    // One exchange of a request frame; the reply lands in reply_.
    int32_t Exchange(LinuxPassIoctlInterface& t, const std::vector<uint8_t>& frame, uintptr_t timeOutMs = 3000) {
        _IF_CMD_BLOCK b{};
        b.timeOut = timeOutMs;
        b.writeBuffer = const_cast<uint8_t*>(frame.data());
        b.writeLength = frame.size();
        reply_.assign(kIfStagingSize, 0);
        b.readBuffer = reply_.data();
        b.readLength = reply_.size();
        return t.syncSend(&b);
    }
    static std::vector<uint8_t> Request(uint8_t code, size_t dataLen) {
        std::vector<uint8_t> data(dataLen, 0x5A);
        std::vector<uint8_t> f(dataLen + 7);
        BuildRequestFrame(code, data.data(), static_cast<uint32_t>(dataLen), f.data(), static_cast<uint32_t>(f.size()));
        return f;
    }

    SimMachine machine_;
    sim::SimRaidDriver* raid_ = nullptr;
    std::vector<uint8_t> reply_;
};

TEST_F(PassIoctlTest, SystemInformationRoundTrip) {
    Lib lib;
    ASSERT_EQ(0u, lib.KivInitSession(Open().release()));
    sSYSTEM_INFO info;
    ASSERT_EQ(0u, lib.KivGetSysInfo(&info));
    EXPECT_STREQ("KIV-1880", FwText<8>(info.controllerName).c_str());
    // The node is open only during an exchange.
    EXPECT_EQ(0, machine_.host().openNow);
    for (int f : machine_.host().openFlags) EXPECT_EQ(O_RDWR | O_EXCL | O_NONBLOCK, f);
}

TEST_F(PassIoctlTest, MessagesAndCommandBlocksAsTheDriverTakesThem) {
    auto t = Open();
    ASSERT_EQ(262, Exchange(*t, Request(0x23, 0)));
    const auto& host = machine_.host();
    // Clear write, clear read, one write, then reads until the reply is whole.
    ASSERT_GE(host.buffers.size(), 4u);
    const uint32_t codes[] = {kPassCodeClearWrite, kPassCodeClearRead, kPassCodeWrite, kPassCodeRead};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(1060u, host.buffers[i].size());
        _RAZEVA_MSG m;
        std::memcpy(&m, host.buffers[i].data(), sizeof m);
        EXPECT_EQ(codes[i], m.controlCode.get()) << i;
        EXPECT_EQ(28u, m.headerLength.get());
        EXPECT_EQ(0, std::memcmp(m.signature, "RAZEVA\0\0", 8));
        EXPECT_EQ(10000u, m.timeout.get());
        EXPECT_EQ(codes[i] == kPassCodeWrite ? 7u : 0u, m.length.get()) << i;
        const std::vector<uint8_t>& cdb = host.cdbs[i];
        ASSERT_EQ(10u, cdb.size());
        const bool read = codes[i] == kPassCodeRead;
        const std::vector<uint8_t> want = {static_cast<uint8_t>(read ? 0x3C : 0x3B), 0x01, 0xF0, 0, 0,
                                           0x90, 0x00, 0x08, static_cast<uint8_t>(codes[i] & 0xFF), 0};
        EXPECT_EQ(want, cdb) << i;
        EXPECT_EQ(read ? -3 : -2, host.directions[i]);
        EXPECT_EQ(60000u, host.sgTimeouts[i]);
    }
    EXPECT_EQ(0, raid_->badMessages);
}

TEST_F(PassIoctlTest, LongRequestGoesOutInChunksOf1031) {
    auto t = Open();
    EXPECT_GT(Exchange(*t, Request(0x77, 2493)), 0);   // 2500-byte frame; the controller answers "H"
    EXPECT_EQ((std::vector<uint32_t>{1031, 1031, 438}), raid_->writeLengths);
    ASSERT_EQ(1u, raid_->requests.size());
    EXPECT_EQ(Request(0x77, 2493), raid_->requests[0]);
}

// Replies longer than one read message, delivered in pieces of several sizes.
class PassIoctlChunkTest : public PassIoctlTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PassIoctlChunkTest, LongReplyIsAssembledWhole) {
    raid_->readChunk = GetParam();
    std::vector<uint8_t> big(3000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    raid_->Controller().SetHandler(0x77, [big](sim::SimController&, const uint8_t*, size_t) {
        return sim::SimReply::Data(big);
    });
    Lib lib;
    ASSERT_EQ(0u, lib.KivInitSession(Open().release()));
    std::vector<uint8_t> got(4096);
    int32_t len = 0;
    ASSERT_EQ(0u, lib.KivCmdReadWrite(0x77, nullptr, 0, got.data(), 4096, len));
    ASSERT_EQ(3000, len);
    got.resize(3000);
    EXPECT_EQ(big, got);
}

INSTANTIATE_TEST_SUITE_P(Chunks, PassIoctlChunkTest, ::testing::Values(1032u, 1031u, 500u, 7u));

TEST_F(PassIoctlTest, EmptyReadCostsOnePoll) {
    raid_->emptyReads = 1;
    auto t = Open();
    EXPECT_GT(Exchange(*t, Request(0x23, 0)), 0);
    EXPECT_EQ(1u, machine_.host().SleepCount(10));
}

TEST_F(PassIoctlTest, HostErrorIsRetriedAfterAPoll) {
    raid_->hostBusy = 4;   // both clears, then two writes
    auto t = Open();
    EXPECT_EQ(262, Exchange(*t, Request(0x23, 0)));
    EXPECT_EQ(2u, machine_.host().SleepCount(10));
}

TEST_F(PassIoctlTest, SilentControllerTimesOutAfterTheBudget) {
    raid_->emptyReads = 1 << 30;
    auto t = Open();
    EXPECT_EQ(IF_ERR_RECV_TIMEOUT, Exchange(*t, Request(0x23, 0), 3000));
    EXPECT_EQ(301u, machine_.host().SleepCount(10));
    EXPECT_EQ(0, machine_.host().openNow);
}

struct DriverFault {
    const char* name;
    void (*apply)(sim::SimRaidDriver&, sim::SimScsiHost&);
    int32_t transport;   // syncSend result
    uint32_t library;    // KivGetSysInfo result
};

class PassIoctlFaultTest : public PassIoctlTest, public ::testing::WithParamInterface<DriverFault> {};

TEST_P(PassIoctlFaultTest, DriverAnswersBecomeTransportCodes) {
    const DriverFault& f = GetParam();
    auto t = Open();
    Lib lib;
    ASSERT_EQ(0u, lib.KivInitSession(Open().release()));
    f.apply(*raid_, machine_.host());
    EXPECT_EQ(f.transport, Exchange(*t, Request(0x23, 0)));
    f.apply(*raid_, machine_.host());
    sSYSTEM_INFO info;
    EXPECT_EQ(f.library, lib.KivGetSysInfo(&info));
    EXPECT_EQ(0, machine_.host().openNow);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PassIoctlFaultTest,
    ::testing::Values(
        // A controller gone before the request went out fails the write.
        DriverFault{"gone", [](sim::SimRaidDriver& d, sim::SimScsiHost&) { d.gone = true; }, IF_ERR_WRITE, 4},
        DriverFault{"goneWhileWorking", [](sim::SimRaidDriver& d, sim::SimScsiHost&) { d.readGone = true; },
                    IF_ERR_CTRL_FAILED, 21},
        DriverFault{"writeError", [](sim::SimRaidDriver& d, sim::SimScsiHost&) {
                        d.writeLengths.clear();
                        d.writeErrorOn = 1;
                    }, IF_ERR_WRITE, 4},
        DriverFault{"readError", [](sim::SimRaidDriver& d, sim::SimScsiHost&) { d.readErrors = 1; }, IF_ERR_READ, 5},
        DriverFault{"ioctlFails", [](sim::SimRaidDriver&, sim::SimScsiHost& h) { h.ioctlFails = true; }, IF_ERR_WRITE,
                    4}),
    [](const ::testing::TestParamInfo<DriverFault>& i) { return std::string(i.param.name); });

TEST_F(PassIoctlTest, BusyNodeIsRetriedOnceASecond) {
    machine_.host().busyOpens["/dev/sg2"] = 3;
    auto t = Open();
    EXPECT_EQ(262, Exchange(*t, Request(0x23, 0)));
    EXPECT_EQ(4u, machine_.host().openedPaths.size());
    EXPECT_EQ(3u, machine_.host().SleepCount(1000));
}

TEST_F(PassIoctlTest, NodeBusyForThreeMinutesFailsWithoutTransfer) {
    machine_.host().busyOpens["/dev/sg2"] = 1000;
    auto t = Open();
    EXPECT_EQ(IF_ERR_WRITE, Exchange(*t, Request(0x23, 0)));
    EXPECT_EQ(180u, machine_.host().openedPaths.size());
    EXPECT_EQ(179u, machine_.host().SleepCount(1000));
    EXPECT_TRUE(machine_.host().cdbs.empty());
    EXPECT_EQ(LinuxPassIoctlInterface::kFlagClosed, t->StateFlags());
    // The lock was released: the next exchange works once the node is free.
    machine_.host().busyOpens["/dev/sg2"] = 0;
    EXPECT_EQ(262, Exchange(*t, Request(0x23, 0)));
}

TEST_F(PassIoctlTest, NodeThatCannotBeOpenedFailsAtOnce) {
    // Only a busy node is waited for; a vanished node or a refused open ends
    // the exchange on the first attempt.
    for (int err : {ENOENT, ENXIO, EACCES, EPERM, ENODEV}) {
        machine_.host().openErrors["/dev/sg2"] = err;
        machine_.host().openedPaths.clear();
        machine_.host().sleeps.clear();
        auto t = Open();
        EXPECT_EQ(IF_ERR_WRITE, Exchange(*t, Request(0x23, 0))) << err;
        EXPECT_EQ(1u, machine_.host().openedPaths.size()) << err;
        EXPECT_TRUE(machine_.host().sleeps.empty()) << err;
        EXPECT_TRUE(machine_.host().cdbs.empty()) << err;
    }
    // Through the library the failure reads as a write failure, at once.
    Lib lib;
    EXPECT_EQ(4u, lib.KivInitSession(Open().release()));
    EXPECT_EQ(0u, machine_.host().SleepCount(1000));
}

TEST_F(PassIoctlTest, WedgedControllerIsBoundedByTime) {
    // Every command waits out its 60 s time-out and comes back with a host
    // error. Counting polls, starting a session took thousands of commands
    // (days); bounded by time, each exchange ends within its time-out.
    raid_->hostBusy = 1 << 30;
    machine_.host().sgIoMs = 60000;
    Lib lib;
    EXPECT_EQ(19u, lib.KivInitSession(Open().release()));   // sending timed out
    // Identify and system information: two clears and one write each.
    EXPECT_EQ(6u, machine_.host().cdbs.size());
    EXPECT_LE(machine_.host().NowMs(), 6u * 60000u + 100u);
    EXPECT_EQ(0, machine_.host().openNow);   // the node is not held
}

TEST_F(PassIoctlTest, SlowReadsCannotStretchAnExchange) {
    // The controller answers, but every read message brings only a few
    // bytes and takes a second: progress each time, yet the exchange of the
    // system information (3 s) ends when its time is up.
    raid_->readChunk = 8;
    auto t = Open();
    machine_.host().sgIoMs = 1000;
    EXPECT_EQ(IF_ERR_RECV_TIMEOUT, Exchange(*t, Request(0x23, 0), 3000));
    EXPECT_LE(machine_.host().cdbs.size(), 6u);
    // With time enough the same reply is assembled.
    machine_.host().sgIoMs = 10;
    EXPECT_EQ(262, Exchange(*t, Request(0x23, 0), 3000));
}

TEST_F(PassIoctlTest, ExclusiveOpenKeepsASecondUserOut) {
    // Another user holds the node: this transport waits its retries out.
    int held = machine_.host().OpenNode("/dev/sg2", O_RDWR | O_EXCL);
    ASSERT_GE(held, 0);
    auto t = Open();
    EXPECT_EQ(IF_ERR_WRITE, Exchange(*t, Request(0x23, 0)));
    EXPECT_EQ(179u, machine_.host().SleepCount(1000));
    machine_.host().CloseNode(held);
}

TEST_F(PassIoctlTest, FirmwareInterfaceRevisionIsAReadWithoutTimeout) {
    auto t = Open();
    t->requirelock();
    EXPECT_EQ(1, t->getFirmSpec());
    t->releaselock();
    EXPECT_EQ(1, raid_->firmSpecs);
    ASSERT_FALSE(machine_.host().sgTimeouts.empty());
    EXPECT_EQ(0u, machine_.host().sgTimeouts.back());
    EXPECT_EQ(0x3C, machine_.host().cdbs.back()[0]);
}

// ---- probes

struct ProbeCase {
    const char* name;
    void (*edit)(FakeScsiNode&);
    bool procfs;
    bool sysfs;
};

class PassIoctlProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(PassIoctlProbeTest, ProbesTellControllersFromOtherDevices) {
    const ProbeCase& c = GetParam();
    LocalDevice d = sim::RaidNode(1, 1, "KIV-1880");
    c.edit(d.node);
    std::vector<LocalDevice> machine = {sim::DiskNode(0, 0, 0), d};
    SimMachine m(machine);
    LinuxPassIoctlInterface t;
    EXPECT_EQ(c.procfs, t.init1(1));
    EXPECT_EQ(c.sysfs, t.init2(1));
    EXPECT_EQ(c.procfs || c.sysfs, t.init(1));
    EXPECT_STREQ(c.procfs || c.sysfs ? "/dev/sg1" : "", t.DevicePath());
    EXPECT_FALSE(t.init1(0));
    EXPECT_FALSE(t.init2(0));
    EXPECT_FALSE(t.init1(7));
    EXPECT_FALSE(t.init2(7));
    EXPECT_TRUE(m.host().openedPaths.empty());   // probing opens no node
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassIoctlProbeTest,
    ::testing::Values(ProbeCase{"controller", [](FakeScsiNode&) {}, true, true},
                      ProbeCase{"target0", [](FakeScsiNode& n) { n.target = 0; }, false, true},
                      ProbeCase{"offline", [](FakeScsiNode& n) { n.state = "offline"; }, true, false},
                      ProbeCase{"notOnline", [](FakeScsiNode& n) { n.online = false; }, false, true},
                      ProbeCase{"diskType", [](FakeScsiNode& n) { n.type = "0"; }, false, false},
                      ProbeCase{"otherVendor", [](FakeScsiNode& n) { n.vendor = "Other"; }, false, false},
                      ProbeCase{"longerVendor", [](FakeScsiNode& n) { n.vendor = "MovraX"; }, true, true},
                      // The sysfs word skips the leading blank, the procfs
                      // line does not.
                      ProbeCase{"leadingBlank", [](FakeScsiNode& n) { n.vendor = " Movra"; }, false, true},
                      // No vendor word: the procfs line's first word is the
                      // model's.
                      ProbeCase{"blankVendorMovraModel",
                                [](FakeScsiNode& n) {
                                    n.vendor = "";
                                    n.model = "Movra Array";
                                },
                                false, false}),
    [](const ::testing::TestParamInfo<ProbeCase>& i) { return std::string(i.param.name); });

// The probe a discovery makes, with the procfs tables and the sysfs class
// directory read once, answers as the probe that reads them for each number,
// and lists every number that probe accepts among its candidates.
TEST_P(PassIoctlProbeTest, ProbeWithTablesReadOnceAgreesOnEveryNumber) {
    const ProbeCase& c = GetParam();
    for (bool procfs : {true, false}) {
        LocalDevice d = sim::RaidNode(1, 9, "KIV-1880");
        c.edit(d.node);
        SimMachine m({sim::DiskNode(0, 0, 0), d, sim::SasNode(2, 4), sim::RaidNode(3, 200, "KIV-1883")}, procfs);
        SgNodeTable nodes;
        ReadSgNodeTable(m.host().ProcRoot(), m.host().SysRoot(), &nodes);
        std::vector<int> candidates = nodes.Candidates(257);
        for (int n = -1; n <= 257; ++n) {
            LinuxPassIoctlInterface each, once;
            bool want = each.init(n);
            EXPECT_EQ(want, once.init(n, nodes)) << n << " procfs " << procfs;
            EXPECT_STREQ(each.DevicePath(), once.DevicePath()) << n;
            bool candidate = std::find(candidates.begin(), candidates.end(), n) != candidates.end();
            EXPECT_TRUE(candidate || !want) << n;
        }
        EXPECT_TRUE(m.host().openedPaths.empty());
    }
}

TEST(PassIoctlProbe, CandidatesAreTheNumbersTheTablesName) {
    SimMachine m({sim::DiskNode(0, 0, 3), sim::RaidNode(1, 7, "KIV-1880")}, true);
    SgNodeTable nodes;
    ReadSgNodeTable(m.host().ProcRoot(), m.host().SysRoot(), &nodes);
    EXPECT_TRUE(nodes.procfs);
    ASSERT_EQ(8u, nodes.devices.size());   // lines 0..7, holes included
    EXPECT_EQ(std::vector<int>({3, 7}), nodes.sysfs);
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}), nodes.Candidates(257));
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3}), nodes.Candidates(4));

    // A controller that only procfs shows is still tried (and found).
    ASSERT_EQ(0, unlink((m.host().SysRoot() + "/class/scsi_generic/sg7").c_str()));
    ReadSgNodeTable(m.host().ProcRoot(), m.host().SysRoot(), &nodes);
    EXPECT_EQ(std::vector<int>({3}), nodes.sysfs);
    LinuxPassIoctlInterface t;
    EXPECT_TRUE(t.init(7, nodes));

    // Without procfs only the class entries are tried; without the class
    // directory nothing is.
    SimMachine bare({sim::DiskNode(0, 0, 3), sim::RaidNode(1, 250, "KIV-1880")}, false);
    ReadSgNodeTable(bare.host().ProcRoot(), bare.host().SysRoot(), &nodes);
    EXPECT_FALSE(nodes.procfs);
    EXPECT_EQ(std::vector<int>({3, 250}), nodes.Candidates(257));
    EXPECT_EQ(std::vector<int>({3}), nodes.Candidates(250));
    TempDir empty;
    ReadSgNodeTable(empty.path() + "/proc", empty.path() + "/sys", &nodes);
    EXPECT_TRUE(nodes.Candidates(257).empty());
}

// A discovery does not read the sysfs files of a node whose procfs line
// shows another vendor: the kernel shows one vendor in both places. On a
// tree where the two disagree the procfs line decides.
TEST(PassIoctlProbe, ProcfsVendorOfAnotherMakerSparesTheSysfsFiles) {
    SimMachine m({sim::DiskNode(0, 0, 0), sim::RaidNode(1, 1, "KIV-1880")}, true);
    const std::string dev = m.host().SysRoot() + "/class/scsi_generic/sg0/device/";
    for (const auto& f : {std::make_pair("vendor", "Movra\n"), std::make_pair("state", "running\n"),
                          std::make_pair("type", "3\n")}) {
        FILE* out = std::fopen((dev + f.first).c_str(), "w");
        ASSERT_NE(nullptr, out) << f.first;
        std::fputs(f.second, out);
        std::fclose(out);
    }
    LinuxPassIoctlInterface each;
    EXPECT_TRUE(each.init(0));   // the sysfs probe alone takes it
    SgNodeTable nodes;
    ReadSgNodeTable(m.host().ProcRoot(), m.host().SysRoot(), &nodes);
    LinuxPassIoctlInterface once, controller;
    EXPECT_FALSE(once.init(0, nodes));
    EXPECT_TRUE(controller.init(1, nodes));

    // Without procfs the sysfs files decide.
    nodes.procfs = false;
    LinuxPassIoctlInterface bare;
    EXPECT_TRUE(bare.init(0, nodes));
}

TEST(PassIoctlProbe, ClassEntriesThatNoProbeLooksForAreNoCandidates) {
    TempDir dir;
    const std::string cls = dir.path() + "/sys/class/scsi_generic";
    for (const std::string& d : {dir.path() + "/sys", dir.path() + "/sys/class", cls})
        ASSERT_EQ(0, mkdir(d.c_str(), 0755)) << d;
    for (const char* name : {"sg0", "sg12", "sg012", "sg", "sg-1", "sg3x", "sda", "sg99999999999"})
        ASSERT_EQ(0, mkdir((cls + "/" + name).c_str(), 0755)) << name;
    SgNodeTable nodes;
    ReadSgNodeTable(dir.path() + "/proc", dir.path() + "/sys", &nodes);
    EXPECT_EQ(std::vector<int>({0, 12}), nodes.Candidates(257));
}

TEST(PassIoctlProbe, NothingThereFindsNothing) {
    TempDir dir;
    sim::SimScsiHost host(dir.path());
    sim::ScopedScsiPlatform use(&host);
    LinuxPassIoctlInterface t;
    for (int n : {0, 1, 256}) EXPECT_FALSE(t.init(n)) << n;
}

}  // namespace
}  // namespace test
}  // namespace zv
