// The SAS pass-through transport against the SAS driver stand-in, and the
// SAS library's exchange and adapter operations.
#include <fcntl.h>

#include <cstring>
#include <deque>

#include "proto/frame.h"
#include "local_env.h"
#include "saslib/kivlib_sas.h"
#include "saslib/sas_frame.h"
#include "transport/passioctl_sas.h"

namespace zv {
namespace test {
namespace {

using Bytes = std::vector<uint8_t>;

// Wraps payload in a reply frame six bytes longer: five header bytes and one after. A 104-byte
// record becomes 110 bytes.
Bytes Reply(const Bytes& payload) {
    Bytes f(payload.size() + 6);
    BuildReplyFrame(payload.data(), static_cast<uint32_t>(payload.size()), f.data(), static_cast<uint32_t>(f.size()));
    return f;
}

// Machine with disks around one adapter at list position 2.
std::vector<sim::LocalDevice> AdapterMachine() {
    // Positions 0, 1 and 3 are disks. Position 2 is the adapter at target 4, opened as /dev/sg4.
    return {sim::DiskNode(0, 0, 0), sim::DiskNode(0, 1, 1), sim::SasNode(1, 4), sim::DiskNode(2, 0, 2)};
}

class SasTransportTest : public ::testing::Test {
protected:
    SasTransportTest() : machine_(AdapterMachine()) { drv_ = machine_.Sas(4); }

    std::unique_ptr<LinuxPassIoctlSASInterface> Open() {
        std::unique_ptr<LinuxPassIoctlSASInterface> t(new LinuxPassIoctlSASInterface());
        EXPECT_TRUE(t->init(2));
        return t;
    }
    // Sends request once through t with a fresh command block and a zeroed staging-size reply
    // buffer. status starts at 77 so a test can tell whether the transport wrote it. Returns
    // syncSend's result, a byte count or a negative code.
    int32_t Exchange(LinuxPassIoctlSASInterface& t, const Bytes& request, uintptr_t timeOutMs = 3000) {
        block_ = _IF_CMD_BLOCK{};
        block_.timeOut = timeOutMs;
        block_.writeBuffer = const_cast<uint8_t*>(request.data());
        block_.writeLength = request.size();
        reply_.assign(kIfStagingSize, 0);
        block_.readBuffer = reply_.data();
        block_.readLength = reply_.size();
        block_.getFrameLength = &sas_get_frame_length;
        block_.status = 77;
        return t.syncSend(&block_);
    }
    // An 8-byte frame: header, code 0xF0, one data byte 1 and the trailer. The adapter answers it
    // with its information record.
    static Bytes InfoRequest() {
        Bytes f(8);
        const uint8_t fn = 1;
        BuildRequestFrame(0xF0, &fn, 1, f.data(), 8);
        return f;
    }

    SimMachine machine_;
    sim::SimSasDriver* drv_ = nullptr;
    _IF_CMD_BLOCK block_{};
    Bytes reply_;
};

TEST_F(SasTransportTest, InitTakesOnlyTheAdapterAndKeepsItOpen) {
    // Disk positions, positions past the four-entry list and a negative one are all refused before
    // any device path is opened.
    for (int pos : {0, 1, 3, 4, 64, -1}) {
        LinuxPassIoctlSASInterface t;
        EXPECT_FALSE(t.init(pos)) << pos;
    }
    EXPECT_TRUE(machine_.host().openedPaths.empty());
    {
        // The transport dies at the end of this block, and the open count must drop back to 0
        // then.
        auto t = Open();
        EXPECT_STREQ("/dev/sg4", t->DevicePath());
        ASSERT_EQ(1u, machine_.host().openFlags.size());
        EXPECT_EQ(O_RDWR | O_NONBLOCK, machine_.host().openFlags[0]);
        EXPECT_EQ(1, machine_.host().openNow);
    }
    EXPECT_EQ(0, machine_.host().openNow);   // closed with the transport
}

TEST(SasTransportInit, AdapterTargetWithAnotherVendorIsNoAdapter) {
    sim::LocalDevice d = sim::SasNode(0, 0);
    // Only the vendor differs from an ordinary adapter node, so init must check the vendor too.
    d.node.vendor = "Other";
    SimMachine m({d});
    LinuxPassIoctlSASInterface t;
    EXPECT_FALSE(t.init(0));
}

TEST_F(SasTransportTest, OneCombinedCommandPerExchange) {
    auto t = Open();
    // 110 bytes is the 104-byte record in a reply frame. Request and reply share one command, sent
    // with a 60000 ms limit although this exchange allows 3000 ms.
    ASSERT_EQ(110, Exchange(*t, InfoRequest()));
    EXPECT_EQ(0, block_.status);
    EXPECT_EQ(1, drv_->exchanges);
    ASSERT_EQ(1u, machine_.host().cdbs.size());
    EXPECT_EQ((Bytes{0x3C, 0x01, 0xF0, 0, 0, 0, 0, 0, 0, 0}), machine_.host().cdbs[0]);
    EXPECT_EQ(-4, machine_.host().directions[0]);
    EXPECT_EQ(60000u, machine_.host().sgTimeouts[0]);
    EXPECT_EQ(InfoRequest(), drv_->requests[0]);
    EXPECT_EQ(Reply(drv_->Adapter().InfoRecord()), Bytes(reply_.begin(), reply_.begin() + 110));
}

TEST_F(SasTransportTest, CheckConditionDeliversTheReplyWithStatus11) {
    drv_->checkCondition = 1;
    auto t = Open();
    // A check condition still delivers the whole reply. Only block_.status records it.
    EXPECT_EQ(110, Exchange(*t, InfoRequest()));
    EXPECT_EQ(IF_ERR_SAS_DATA, block_.status);
}

TEST_F(SasTransportTest, RequestIsCutToTheDataArea) {
    Bytes big(5000, 0x33);
    // A 5000-byte frame with 4993 data bytes, of which only the first 4132 bytes of frame may
    // reach the adapter.
    BuildRequestFrame(0xF0, Bytes(4993, 0x33).data(), 4993, big.data(), 5000);
    auto t = Open();
    Exchange(*t, big);
    ASSERT_FALSE(drv_->requests.empty());
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 4132), drv_->requests[0]);
}

TEST_F(SasTransportTest, SilentAdapterGetsTheRequestAtEveryPoll) {
    drv_->silent = true;
    auto t = Open();
    // Each poll resends the request and sleeps 10 ms. After 300 sleeps 3000 ms have passed, which
    // is not yet over the limit; the 301st brings it to 3010 ms.
    EXPECT_EQ(IF_ERR_RECV_TIMEOUT, Exchange(*t, InfoRequest(), 3000));
    EXPECT_EQ(301u, machine_.host().SleepCount(10));
    EXPECT_EQ(301, drv_->exchanges);
    EXPECT_EQ(77, block_.status);   // a time-out leaves the status alone
}

// The SAS transport, counting how its exchanges take and give back the lock.
class CountingSasTransport : public LinuxPassIoctlSASInterface {
public:
    // Counts calls instead of locking, so the test sees each exchange take and give back the lock
    // once.
    int locks = 0;
    int unlocks = 0;
    void requirelock() override { ++locks; }
    void releaselock() override { ++unlocks; }
};

TEST_F(SasTransportTest, ExchangeTakesTheLockLikeTheOthers) {
    CountingSasTransport t;
    ASSERT_TRUE(t.init(2));
    ASSERT_EQ(110, Exchange(t, InfoRequest()));
    EXPECT_EQ(1, t.locks);
    EXPECT_EQ(1, t.unlocks);
    // A gone adapter fails the exchange, and the lock must still be given back.
    drv_->gone = true;   // and on a failure
    EXPECT_EQ(IF_ERR_CTRL_FAILED, Exchange(t, InfoRequest()));
    EXPECT_EQ(2, t.locks);
    EXPECT_EQ(2, t.unlocks);
}

TEST_F(SasTransportTest, SilentAdapterIsBoundedByTime) {
    // Each combined command takes five seconds before the adapter says it has
    // nothing yet: counting polls, the 60 s exchange would send 6001 of them.
    drv_->silent = true;
    auto t = Open();
    machine_.host().sgIoMs = 5000;
    EXPECT_EQ(IF_ERR_RECV_TIMEOUT, Exchange(*t, InfoRequest(), 60000));
    // After 11 polls, 11 * 5010 = 55110 ms is still under the limit. The twelfth reaches 60120 ms
    // and ends the exchange.
    EXPECT_EQ(12, drv_->exchanges);   // 12 * (5000 + 10) ms passes the 60010 ms allowed
}

// One fault: how it changes the driver or host, the code the exchange must return, and the status
// it must leave in the block.
struct SasFault {
    const char* name;
    void (*apply)(sim::SimSasDriver&, sim::SimScsiHost&);
    int32_t result;
    intptr_t status;
};

class SasTransportFaultTest : public SasTransportTest, public ::testing::WithParamInterface<SasFault> {};

TEST_P(SasTransportFaultTest, DriverAnswersBecomeCodes) {
    auto t = Open();
    GetParam().apply(*drv_, machine_.host());
    EXPECT_EQ(GetParam().result, Exchange(*t, InfoRequest()));
    EXPECT_EQ(GetParam().status, block_.status);
}

// Each fault's name becomes the test name through the last argument, so names must be valid
// identifiers. The ioctl failure expects status 0 rather than the preset 77, so status is written
// even then.
INSTANTIATE_TEST_SUITE_P(
    Faults, SasTransportFaultTest,
    ::testing::Values(
        SasFault{"gone", [](sim::SimSasDriver& d, sim::SimScsiHost&) { d.gone = true; }, IF_ERR_CTRL_FAILED, -9},
        SasFault{"otherCode", [](sim::SimSasDriver& d, sim::SimScsiHost&) { d.otherCode = 2; }, IF_ERR_SAS_OTHER, -12},
        SasFault{"hostError", [](sim::SimSasDriver& d, sim::SimScsiHost&) { d.hostErrors = 1; }, IF_ERR_SAS_OTHER, -12},
        SasFault{"ioctlFails", [](sim::SimSasDriver&, sim::SimScsiHost& h) { h.ioctlFails = true; }, IF_ERR_IOCTL, 0}),
    [](const ::testing::TestParamInfo<SasFault>& i) { return std::string(i.param.name); });

// ---- the library through the real transport and the stand-ins

TEST_F(SasTransportTest, AdapterOperationsEndToEnd) {
    // Information, configuration and rediscovery all pass through the real transport into the
    // simulated adapter.
    CKivlibSAS lib;
    ASSERT_EQ(0u, lib.KivInitSession(Open().release()));
    _Adapter_Info info;
    std::memset(&info, 0, sizeof info);
    ASSERT_EQ(0u, lib.SASGetHBAInfo(&info));
    EXPECT_EQ(0x6320, info.deviceId.get());
    EXPECT_EQ(8, info.portCount);

    _Adapter_Config cfg;
    ASSERT_EQ(0u, lib.SASGetHBAConfig(&cfg));
    EXPECT_EQ(drv_->Adapter().State().configFlags, cfg.flags.get());
    // Replaces the link-rate field with 3 and sets the 4 MB transfer bit, keeping the other bits.
    // The adapter must then hold exactly these flags and the four carried bytes.
    cfg.flags = (cfg.flags.get() & ~kHbaCfgLinkRateMask) | (3u << kHbaCfgLinkRateShift) | kHbaCfgXfer4MB;
    ASSERT_EQ(0u, lib.SASSetHBAConfig(&cfg));
    EXPECT_EQ(cfg.flags.get(), drv_->Adapter().State().configFlags);
    EXPECT_EQ(0, std::memcmp(cfg.carried, drv_->Adapter().State().configCarried, 4));

    ASSERT_EQ(0u, lib.KivReDiscovery());
    EXPECT_EQ(1, drv_->Adapter().State().rediscoveries);
}

TEST_F(SasTransportTest, CheckConditionIsReportedAfterDecoding) {
    CKivlibSAS lib;
    ASSERT_EQ(0u, lib.KivInitSession(Open().release()));
    drv_->checkCondition = 1;
    _Adapter_Info info;
    std::memset(&info, 0, sizeof info);
    // Code 22, yet the record is filled: the check condition is reported only after the reply is
    // decoded.
    EXPECT_EQ(22u, lib.SASGetHBAInfo(&info));
    EXPECT_EQ(0x6320, info.deviceId.get());
}

// ---- the exchange against scripted transport results

class ScriptedSas : public KivInterface {
public:
    // One scripted result. A non-zero code is returned as it is; 0 copies bytes into the read
    // buffer and returns their count. Either way status is set.
    struct Step {
        int32_t code;
        Bytes bytes;
        intptr_t status;
    };
    // Handed out in order. Once they are used up, each exchange times out.
    std::deque<Step> steps;
    std::vector<Bytes> sent;
    std::vector<uintptr_t> timeOuts;
    std::vector<uintptr_t> flags;
    int32_t mtu = 1031;
    // Records the frame, timeout and flags before taking a step, so unscripted calls are seen too.
    int32_t syncSend(_IF_CMD_BLOCK* b) override {
        sent.emplace_back(b->writeBuffer, b->writeBuffer + b->writeLength);
        timeOuts.push_back(b->timeOut);
        flags.push_back(b->flags);
        if (steps.empty()) return IF_ERR_RECV_TIMEOUT;
        Step s = steps.front();
        steps.pop_front();
        b->status = s.status;
        if (s.code != 0) return s.code;   // a positive count delivers nothing
        std::memcpy(b->readBuffer, s.bytes.data(), s.bytes.size());
        return static_cast<int32_t>(s.bytes.size());
    }
    int32_t getMTU() override { return mtu; }
    intptr_t getDeviceHandle() override { return 0; }
};

class SasLibTest : public ::testing::Test {
protected:
    // The pointer is kept after the session takes it, so tests can queue steps and read what was
    // sent.
    SasLibTest() : t_(new ScriptedSas()) { EXPECT_EQ(0u, lib_.KivInitSession(t_)); }
    ScriptedSas* t_;
    CKivlibSAS lib_;
};

TEST_F(SasLibTest, StatusLetterLeavesTheRecordAlone) {
    t_->steps.push_back({0, Reply(Bytes{'A'}), 0});
    _Adapter_Info info;
    // The 0xEE fill shows whether any byte of the record was written.
    std::memset(&info, 0xEE, sizeof info);
    EXPECT_EQ(0u, lib_.SASGetHBAInfo(&info));
    for (size_t i = 0; i < sizeof info; ++i) ASSERT_EQ(0xEE, reinterpret_cast<uint8_t*>(&info)[i]) << i;

    t_->steps.push_back({0, Reply(Bytes{'A'}), 0});
    uint8_t buf[16];
    int32_t len = -5;
    // A status-only reply also succeeds for the raw exchange.
    EXPECT_EQ(0u, lib_.SASCmdReadWrite(0xF0, "\x02", 1, buf, sizeof buf, len));
    EXPECT_EQ(1, len);   // the status frame's own length
}

TEST_F(SasLibTest, ReplyThatStartsNoFrameNeverPassesForThePreviousOne) {
    // Adapter information first: its reply is a valid frame of 104 bytes.
    Bytes payload(104, 0x5A);
    // Leaves a valid 104-byte reply frame in the library's buffer.
    t_->steps.push_back({0, Reply(payload), 0});
    _Adapter_Info info;
    ASSERT_EQ(0u, lib_.SASGetHBAInfo(&info));
    // Then bytes that could not start a frame: counted, nothing copied.
    t_->steps.push_back({200, {}, 0});
    _Adapter_Config cfg;
    std::memset(&cfg, 0xEE, sizeof cfg);
    // Code 2, and cfg keeps its fill: the previous call's frame is not taken as this answer.
    EXPECT_EQ(2u, lib_.SASGetHBAConfig(&cfg));
    for (size_t i = 0; i < sizeof cfg; ++i) ASSERT_EQ(0xEE, reinterpret_cast<uint8_t*>(&cfg)[i]) << i;
}

TEST_F(SasLibTest, LongRepliesAreCutToTheRecord) {
    Bytes payload(200);
    // Payload bytes run 1, 2, 3 and so on, so a copy from the wrong place would show.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i + 1);
    t_->steps.push_back({0, Reply(payload), 0});
    t_->steps.push_back({0, Reply(payload), 0});
    struct {
        _Adapter_Info info;
        uint8_t guard[16];
    } a;
    std::memset(&a, 0xEE, sizeof a);
    // Only the first 104 payload bytes land in the record, and the guard after it keeps its fill.
    ASSERT_EQ(0u, lib_.SASGetHBAInfo(&a.info));
    EXPECT_EQ(0, std::memcmp(&a.info, payload.data(), 104));
    EXPECT_EQ(0xEE, a.guard[0]);
    struct {
        _Adapter_Config cfg;
        uint8_t guard[16];
    } c;
    std::memset(&c, 0xEE, sizeof c);
    // The configuration record takes only the first 8 bytes.
    ASSERT_EQ(0u, lib_.SASGetHBAConfig(&c.cfg));
    EXPECT_EQ(0, std::memcmp(&c.cfg, payload.data(), 8));
    EXPECT_EQ(0xEE, c.guard[0]);
}

TEST_F(SasLibTest, RequestsAsTheAdapterTakesThem) {
    _Adapter_Config cfg;
    // 0xB60 goes into the frame as 0x60, 0x0B, 0, 0 at data offsets 15 to 18, with the carried
    // bytes after it.
    cfg.flags = 0xB60;
    const uint8_t carried[4] = {9, 8, 7, 6};
    std::memcpy(cfg.carried, carried, 4);
    t_->steps.push_back({0, Reply(Bytes{'A'}), 0});
    ASSERT_EQ(0u, lib_.SASSetHBAConfig(&cfg));
    // Function 3, fourteen zeros, the flags and the carried bytes: 23 data bytes in a 30-byte
    // frame.
    Bytes data = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0x0B, 0, 0, 9, 8, 7, 6};
    Bytes want(30);
    BuildRequestFrame(0xF0, data.data(), 23, want.data(), 30);
    ASSERT_EQ(1u, t_->sent.size());
    EXPECT_EQ(want, t_->sent[0]);
    EXPECT_EQ(60000u, t_->timeOuts[0]);
    EXPECT_EQ(0u, t_->flags[0]);

    t_->steps.push_back({0, Reply(Bytes{'A'}), 0});
    lib_.KivReDiscovery();
    // Rediscovery is function 6 in an 8-byte frame.
    EXPECT_EQ((Bytes{0x5E, 0x01, 0x61, 0x02, 0x00, 0xF0, 0x06, 0xF8}), t_->sent[1]);
}

TEST_F(SasLibTest, TransportCodesAndRepliesBecomeResults) {
    struct {
        ScriptedSas::Step step;
        uint32_t rc;
    } cases[] = {
        {{-3, {}, 0}, 4},   {{-5, {}, 0}, 4},   {{-2, {}, 0}, 5},   {{-7, {}, 0}, 20},
        {{-8, {}, 0}, 19},  {{-9, {}, -9}, 21}, {{-10, {}, 0}, 63}, {{-12, {}, -12}, 63},
        {{-11, {}, -11}, 22},
        {{0, Reply(Bytes{'M'}), 0}, 8},
        {{0, Reply(Bytes{'H'}), 0}, 72},
        {{0, Reply(Bytes(3000, 1)), 0}, 12},
        {{0, Bytes{0x5E, 0x01, 0x61, 0x00, 0x00}, 0}, 5},
        {{0, Bytes{0x5E, 0x01, 0x62, 0x00, 0x00, 0x00}, 0}, 2},
        {{0, Bytes{0x5E, 0x01, 0x61, 0x00, 0x00, 0x99}, 0}, 0},   // length 0: any last byte
        {{0, Bytes{0x5E, 0x01, 0x61, 0x02, 0x00, 0x10, 0x20, 0x00}, 0}, 2},
        {{0, Reply(Bytes(50, 7)), -11}, 22},
    };
    // Each row queues one step for one raw exchange. Code-only rows map transport codes to
    // results. Frame rows cover status letters 'M' and 'H', a 3000-byte payload, a frame cut
    // before its last byte, a wrong third byte, a zero-length frame whose last byte goes
    // unchecked, a last byte that does not match, and a valid reply with status -11.
    for (const auto& c : cases) {
        t_->steps.push_back(c.step);
        uint8_t buf[2048];
        int32_t len = 0;
        EXPECT_EQ(c.rc, lib_.SASCmdReadWrite(0xF0, "\x01", 1, buf, sizeof buf, len)) << c.step.code << "/"
                                                                                     << c.step.bytes.size();
    }
}

TEST_F(SasLibTest, ResendIsBounded) {
    // Twenty resend codes, then an 'A' reply.
    for (int i = 0; i < 20; ++i) t_->steps.push_back({IF_ERR_RESEND, {}, 0});
    t_->steps.push_back({0, Reply(Bytes{'A'}), 0});
    uint8_t buf[16];
    int32_t len = 0;
    // Code 63 after 1 + kKivMaxResends sends.
    EXPECT_EQ(63u, lib_.SASCmdReadWrite(0xF0, "\x06", 1, buf, sizeof buf, len));
    EXPECT_EQ(1u + kKivMaxResends, t_->sent.size());
    // Every resend repeats the first frame byte for byte.
    for (const Bytes& b : t_->sent) EXPECT_EQ(t_->sent[0], b);
}

TEST(SasLibSession, BindingRules) {
    CKivlibSAS lib;
    uint8_t buf[8];
    int32_t len = 0;
    // Without a session the exchange returns 17. A null transport is refused with 6 and leaves no
    // valid handle.
    EXPECT_EQ(17u, lib.SASCmdReadWrite(0xF0, "\x01", 1, buf, sizeof buf, len));
    EXPECT_EQ(6u, lib.KivInitSession(nullptr));
    EXPECT_FALSE(lib.IsValidHandle());
    auto* t = new ScriptedSas();
    // With mtu 4 and a timeout of 5, the bound session reports a transfer unit of 8 and a timeout
    // of 60.
    t->mtu = 4;
    t->setTimeOut(5);
    ASSERT_EQ(0u, lib.KivInitSession(t));
    EXPECT_EQ(8, lib.TransferUnit());
    EXPECT_EQ(60, t->getTimeOut());
    EXPECT_TRUE(lib.HasEventPage());
    EXPECT_EQ(100, CKivlibSAS::SASGetLibVersion());
}

TEST(SasFrame, LengthIsKnownFromTheFifthByte) {
    // Length byte 3 at the fourth position. Five bytes give the length, and the frame is 3 + 6 = 9
    // bytes; four bytes are not enough, giving -1.
    uint8_t f[10] = {0x5E, 0x01, 0x61, 0x03, 0x00, 1, 2, 3, 0};
    EXPECT_EQ(-1, sas_get_frame_length(f, 4));
    EXPECT_EQ(9, sas_get_frame_length(f, 5));
    // A second byte of 0x02 instead of 0x01 gives -2 rather than a length.
    uint8_t bad[6] = {0x5E, 0x02, 0x61, 0, 0, 0};
    EXPECT_EQ(-2, sas_get_frame_length(bad, 5));
    // 0xFF 0xFF in the length bytes means the length comes later. With 7 bytes it is still
    // unknown; with 9 it is 22, six more than 0x10.
    uint8_t ext[10] = {0x5E, 0x01, 0x61, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0xAA, 0xBB};
    EXPECT_EQ(-1, sas_get_frame_length(ext, 7));
    EXPECT_EQ(22, sas_get_frame_length(ext, 9));
    EXPECT_EQ(0, std::memcmp(ext + 5, "HTTP", 4));
    EXPECT_EQ(0xBB, ext[9]);
}

}  // namespace
}  // namespace test
}  // namespace zv
