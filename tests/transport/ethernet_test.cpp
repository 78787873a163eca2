// EthernetInterface over real UDP sockets on 127.0.0.1 with a peer thread.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "transport/ethernet.h"
#include "fake_transport.h"

namespace zv {
namespace {

using test::Bytes;
using test::ReplyFrame;

// A UDP socket on 127.0.0.1 with an ephemeral port.
struct UdpSocket {
    int fd = -1;
    uint16_t port = 0;
    UdpSocket() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~UdpSocket() {
        if (fd >= 0) ::close(fd);
    }
    void SendTo(const Bytes& b, const sockaddr_in& to) const {
        ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    void SendToPort(const Bytes& b, uint16_t p) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(p);
        SendTo(b, to);
    }
};

// Peer thread: hands every datagram to a handler that may answer.
class Peer {
public:
    using Handler = std::function<void(const UdpSocket&, const Bytes&, const sockaddr_in&)>;
    explicit Peer(Handler h) : handler_(std::move(h)), thread_([this] { Run(); }) {}
    ~Peer() {
        stop_ = true;
        thread_.join();
    }
    uint16_t port() const { return sock_.port; }
    std::vector<Bytes> Received() {
        std::lock_guard<std::mutex> g(mu_);
        return received_;
    }

private:
    void Run() {
        while (!stop_) {
            pollfd p{sock_.fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            uint8_t buf[65536];
            sockaddr_in from{};
            socklen_t fl = sizeof(from);
            ssize_t n = ::recvfrom(sock_.fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n < 0) continue;
            Bytes d(buf, buf + n);
            {
                std::lock_guard<std::mutex> g(mu_);
                received_.push_back(d);
            }
            handler_(sock_, d, from);
        }
    }
    UdpSocket sock_;
    Handler handler_;
    std::mutex mu_;
    std::vector<Bytes> received_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool IsCode(const Bytes& d, uint8_t code) { return d.size() >= 7 && d[0] == 0x5E && d[5] == code; }

const Bytes kIdentify = [] {
    Bytes id(44, 0);
    std::memcpy(id.data(), "Movra RAID Subsystem", 20);
    return id;
}();

// Answers the identify probe; other requests go to `more`.
Peer::Handler Firmware(std::function<void(const UdpSocket&, const Bytes&, const sockaddr_in&)> more = nullptr) {
    return [more](const UdpSocket& s, const Bytes& d, const sockaddr_in& from) {
        if (IsCode(d, 0x13)) s.SendTo(ReplyFrame(kIdentify), from);
        else if (more) more(s, d, from);
    };
}

uint16_t LocalPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

TEST(Ethernet, ProbeAcceptedWithFrameReply) {
    Peer peer(Firmware());
    EthernetInterface eth;
    EXPECT_EQ(eth.getTimeOut(), 5);
    EXPECT_EQ(eth.getMTU(), 1400);
    ASSERT_TRUE(eth.init("127.0.0.1", peer.port()));
    EXPECT_GE(eth.getSocket(), 0);
    EXPECT_EQ(eth.getDeviceHandle(), eth.getSocket());
    auto got = peer.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Bytes{0x5E, 0x01, 0x61, 0x01, 0x00, 0x13, 0x14}));
    eth.setTimeOut(-1);
    EXPECT_EQ(eth.getTimeOut(), 5);
}

TEST(Ethernet, ProbeRefused) {
    const struct {
        const char* name;
        Bytes reply;
        bool silent;
    } cases[] = {
        {"not a frame", {'h', 'e', 'l', 'l', 'o'}, false},
        {"empty datagram", {}, false},
        {"silence", {}, true},
    };
    for (const auto& c : cases) {
        Peer peer([&c](const UdpSocket& s, const Bytes&, const sockaddr_in& from) {
            if (!c.silent) s.SendTo(c.reply, from);
        });
        EthernetInterface eth;
        eth.setTimeOut(1);
        EXPECT_FALSE(eth.init("127.0.0.1", peer.port())) << c.name;
    }
    EthernetInterface eth;
    EXPECT_FALSE(eth.init("not-an-address", 7890));
    EXPECT_FALSE(eth.init(nullptr, 7890));
}

TEST(Ethernet, SysInfoThroughTheLibrary) {
    sSYSTEM_INFO sys{};
    sys.maxRaidSets = 9;
    sys.eventCapacity = 256;
    const Bytes sysBytes(reinterpret_cast<uint8_t*>(&sys), reinterpret_cast<uint8_t*>(&sys) + sizeof(sys));
    Peer peer(Firmware([&](const UdpSocket& s, const Bytes& d, const sockaddr_in& from) {
        if (IsCode(d, CMD_GET_SYSINFO)) s.SendTo(ReplyFrame(sysBytes), from);
    }));
    auto* eth = new EthernetInterface;
    ASSERT_TRUE(eth->init("127.0.0.1", peer.port()));
    CKivlibEx lib;
    ASSERT_EQ(lib.KivInitSession(eth), 0u);
    EXPECT_EQ(lib.CachedSysInfo().maxRaidSets, 9);
    EXPECT_EQ(lib.TransferUnit(), 1400);
    EXPECT_EQ(lib.EventStoreSize(), 256u / 16u * 512u);
}

TEST(Ethernet, ForeignDatagramIgnored) {
    UdpSocket stranger;
    std::atomic<uint16_t> clientPort{0};
    Peer peer(Firmware([&](const UdpSocket& s, const Bytes& d, const sockaddr_in& from) {
        if (!IsCode(d, CMD_GET_SYSINFO)) return;
        stranger.SendToPort(test::Letter('O'), clientPort);   // from another port
        ::usleep(20000);
        s.SendTo(ReplyFrame({1, 2, 3}), from);
    }));
    test::TestLib lib;
    auto* eth = new EthernetInterface;
    ASSERT_TRUE(eth->init("127.0.0.1", peer.port()));
    clientPort = LocalPort(eth->getSocket());
    lib.Bind(eth);
    uint8_t reply[16];
    int32_t len = 0;
    EXPECT_EQ(lib.KivCmdReadWrite(CMD_GET_SYSINFO, nullptr, 0, reply, sizeof(reply), len), 0u);
    EXPECT_EQ(Bytes(reply, reply + len), (Bytes{1, 2, 3}));
}

TEST(Ethernet, StaleDatagramDiscarded) {
    Peer peer(Firmware([](const UdpSocket& s, const Bytes& d, const sockaddr_in& from) {
        if (IsCode(d, 0x22)) s.SendTo(test::Letter('O'), from);   // left over, never asked for
        if (IsCode(d, CMD_GET_SYSINFO)) s.SendTo(ReplyFrame({7, 7}), from);
    }));
    auto* eth = new EthernetInterface;
    ASSERT_TRUE(eth->init("127.0.0.1", peer.port()));
    // Provoke a reply nobody reads, and wait until it sits on the socket.
    _IF_CMD_BLOCK b{};
    uint8_t req[8];
    uint32_t n = BuildRequestFrame(0x22, "\0", 1, req, sizeof(req));
    b.writeBuffer = req;
    b.writeLength = n;
    ASSERT_EQ(eth->send(&b), static_cast<int32_t>(n));
    ASSERT_GT(eth->WaitForReply(eth->getSocket(), 2, 0), 0);

    test::TestLib lib;
    lib.Bind(eth);
    uint8_t reply[16];
    int32_t len = 0;
    EXPECT_EQ(lib.KivCmdReadWrite(CMD_GET_SYSINFO, nullptr, 0, reply, sizeof(reply), len), 0u);
    EXPECT_EQ(Bytes(reply, reply + len), (Bytes{7, 7}));
}

TEST(Ethernet, LongRequestSplitIntoDatagrams) {
    Peer peer(Firmware([](const UdpSocket& s, const Bytes& d, const sockaddr_in& from) {
        if (d.size() == 200) s.SendTo(test::Letter('A'), from);   // last piece
    }));
    auto* eth = new EthernetInterface;
    ASSERT_TRUE(eth->init("127.0.0.1", peer.port()));
    test::TestLib lib;
    lib.Bind(eth);
    Bytes data(2993);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    uint8_t reply[16];
    int32_t len = 0;
    ASSERT_EQ(lib.KivCmdReadWrite(82, data.data(), static_cast<uint32_t>(data.size()), reply, sizeof(reply), len), 0u);
    auto got = peer.Received();
    ASSERT_EQ(got.size(), 4u);   // probe + three pieces
    EXPECT_EQ(got[1].size(), 1400u);
    EXPECT_EQ(got[2].size(), 1400u);
    EXPECT_EQ(got[3].size(), 200u);
    Bytes joined;
    for (int i = 1; i < 4; ++i) joined.insert(joined.end(), got[i].begin(), got[i].end());
    Bytes want(3000);
    BuildRequestFrame(82, data.data(), 2993, want.data(), 3000);
    EXPECT_EQ(joined, want);
}

TEST(Ethernet, ReplyAssembledFromSeveralDatagrams) {
    Bytes payload(2500);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i);
    const Bytes frame = ReplyFrame(payload);
    Peer peer(Firmware([&](const UdpSocket& s, const Bytes& d, const sockaddr_in& from) {
        if (!IsCode(d, CMD_GET_SYSINFO)) return;
        // 3 bytes (length not yet known), then pieces of at most 1400.
        const size_t cuts[] = {0, 3, 1003, 2003, frame.size()};
        for (int i = 0; i < 4; ++i) {
            s.SendTo(Bytes(frame.begin() + cuts[i], frame.begin() + cuts[i + 1]), from);
            ::usleep(2000);
        }
    }));
    auto* eth = new EthernetInterface;
    ASSERT_TRUE(eth->init("127.0.0.1", peer.port()));
    test::TestLib lib;
    lib.Bind(eth);
    Bytes reply(4096);
    int32_t len = 0;
    ASSERT_EQ(lib.KivCmdReadWrite(CMD_GET_SYSINFO, nullptr, 0, reply.data(), 4096, len), 0u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + len), payload);
}

TEST(Ethernet, ExchangeFailures) {
    Peer peer(Firmware([](const UdpSocket& s, const Bytes& d, const sockaddr_in& from) {
        if (IsCode(d, 0x40)) s.SendTo({'x', 'y', 'z', 'z', 'y', 'x', 'q'}, from);
        if (IsCode(d, 0x41)) s.SendTo({0x5E, 0x01, 0x61, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}, from);
        // everything else: silence
    }));
    auto* eth = new EthernetInterface;
    ASSERT_TRUE(eth->init("127.0.0.1", peer.port()));
    eth->setTimeOut(0);   // one 10 ms wait
    test::TestLib lib;
    lib.Bind(eth);
    uint8_t reply[16];
    int32_t len = 0;
    EXPECT_EQ(lib.KivCmdReadWrite(CMD_GET_SYSINFO, nullptr, 0, reply, sizeof(reply), len), 20u);
    EXPECT_EQ(lib.KivCmdReadWrite(CMD_RESET, nullptr, 0, reply, sizeof(reply), len), 20u);
    eth->setTimeOut(2);
    // A first piece that cannot start a frame: delivered count, empty reply buffer.
    EXPECT_EQ(lib.KivCmdReadWrite(0x40, nullptr, 0, reply, sizeof(reply), len), 2u);
    // An extended frame larger than the staging buffer fails the read.
    EXPECT_EQ(lib.KivCmdReadWrite(0x41, nullptr, 0, reply, sizeof(reply), len), 5u);
}

// The real socket calls with a clock that moves only by the waits, once
// `fast` is set (after the probe): an exchange with a silent peer costs no
// real time, and the clock tells how long the transport kept waiting.
class WaitClock : public Platform {
public:
    bool fast = false;
    uint64_t NowMs() override { return now_; }
    void SleepMs(uint32_t ms) override { now_ += ms; }
    int WaitReadable(int fd, int timeoutMs) override {
        if (!fast) return Platform::WaitReadable(fd, timeoutMs);
        const int r = Platform::WaitReadable(fd, 0);
        if (r == 0) now_ += static_cast<uint64_t>(timeoutMs);
        return r;
    }

private:
    uint64_t now_ = 0;
};

// A request frame of `code`; for the extended code, a firmware block
// (function 0).
Bytes RequestFrame(uint8_t code) {
    Bytes data;
    if (code == CMD_EXTENDED) {
        data.assign(kExtRequestDataLen, 0);
        EXPECT_NE(BuildExtRequestData(EXT_UPDATE_FW, nullptr, 0, data.data(), kExtRequestDataLen), 0u);
    }
    Bytes frame(data.size() + 7);
    EXPECT_EQ(BuildRequestFrame(code, data.data(), static_cast<uint32_t>(data.size()), frame.data(),
                                static_cast<uint32_t>(frame.size())),
              frame.size());
    return frame;
}

TEST(Ethernet, AnExchangeWaitsAsLongAsItsBlockSays) {
    // The transport obeys the block's time-out whatever the frame holds.
    Peer peer(Firmware());   // answers the probe only
    WaitClock clock;
    auto* eth = new EthernetInterface(&clock);
    std::unique_ptr<EthernetInterface> own(eth);
    ASSERT_TRUE(eth->init("127.0.0.1", peer.port()));
    clock.fast = true;
    const struct {
        const char* name;
        uint8_t code;
        uintptr_t timeOutMs;
    } cases[] = {
        {"ordinary", CMD_GET_SYSINFO, 7000}, {"ordinary, no time-out", CMD_GET_SYSINFO, 0},
        {"firmware block", CMD_EXTENDED, 1000}, {"firmware block, long", CMD_EXTENDED, 90000},
        {"reset", CMD_RESET, 3000},
    };
    for (const auto& c : cases) {
        Bytes frame = RequestFrame(c.code);
        uint8_t reply[256];
        _IF_CMD_BLOCK b{};
        b.timeOut = c.timeOutMs;
        b.writeBuffer = frame.data();
        b.writeLength = frame.size();
        b.readBuffer = reply;
        b.readLength = sizeof reply;
        b.getFrameLength = &get_frame_length;
        b.calCheckSum = &CalCheckSum;
        const uint64_t start = clock.NowMs();
        EXPECT_EQ(eth->syncSend(&b), IF_ERR_RECV_TIMEOUT) << c.name;
        const uint64_t waited = clock.NowMs() - start;
        EXPECT_GE(waited, c.timeOutMs) << c.name;
        EXPECT_LE(waited, c.timeOutMs + 2 * kIfPollIntervalMs) << c.name;
    }
}

TEST(Ethernet, TheLibraryTimesItsRequestsByThePortsTimeOut) {
    // Over the management port the library gives a request the port's own
    // time-out, a firmware block 60 s and a reset none.
    Peer peer(Firmware());
    WaitClock clock;
    auto* eth = new EthernetInterface(&clock);
    ASSERT_TRUE(eth->init("127.0.0.1", peer.port()));
    clock.fast = true;
    test::TestLib lib;
    lib.Bind(eth);
    const struct {
        const char* name;
        int32_t portSeconds;
        uint8_t code;
        uint64_t waitMs;
    } cases[] = {
        {"system information", 5, CMD_GET_SYSINFO, 5000}, {"mute beeper", 2, CMD_MUTE_BEEPER, 2000},
        {"raid set", 0, CMD_GET_RAIDSET, 0},               {"firmware block", 2, CMD_EXTENDED, 60000},
        {"reset", 5, CMD_RESET, 0},
    };
    for (const auto& c : cases) {
        eth->setTimeOut(c.portSeconds);
        const Bytes frame = RequestFrame(c.code);
        const Bytes data(frame.begin() + 6, frame.end() - 1);
        uint8_t reply[64];
        int32_t len = 0;
        const uint64_t start = clock.NowMs();
        EXPECT_EQ(lib.KivCmdReadWrite(c.code, data.data(), static_cast<uint32_t>(data.size()), reply, sizeof reply,
                                      len),
                  20u)
            << c.name;
        const uint64_t waited = clock.NowMs() - start;
        EXPECT_GE(waited, c.waitMs) << c.name;
        EXPECT_LE(waited, c.waitMs + 2 * kIfPollIntervalMs) << c.name;
    }
}

// The real socket calls, with a clock that moves only when told: each
// datagram that arrives costs `perDatagramMs`, each sleep its length.
class SlowPeerClock : public Platform {
public:
    explicit SlowPeerClock(uint64_t perDatagramMs) : perDatagramMs_(perDatagramMs) {}
    uint64_t NowMs() override { return now_; }
    void SleepMs(uint32_t ms) override { now_ += ms; }
    ssize_t Recv(int fd, void* buf, size_t len, int flags) override {
        ssize_t r = Platform::Recv(fd, buf, len, flags);
        if (r > 0) now_ += perDatagramMs_;
        return r;
    }

private:
    uint64_t perDatagramMs_;
    uint64_t now_ = 0;
};

// A peer that answers sysinfo with its reply one byte per datagram.
Peer::Handler Trickle(const Bytes& frame) {
    return Firmware([frame](const UdpSocket& s, const Bytes& d, const sockaddr_in& from) {
        if (IsCode(d, CMD_GET_SYSINFO))
            for (uint8_t b : frame) s.SendTo(Bytes{b}, from);
    });
}

TEST(Ethernet, TricklingPeerCannotStretchAnExchange) {
    // One byte every three seconds: every byte is progress, but the whole
    // exchange may take no longer than its time-out (5 s).
    const Bytes frame = ReplyFrame(Bytes(40, 0x33));
    Peer peer(Trickle(frame));
    SlowPeerClock clock(3000);
    auto* eth = new EthernetInterface(&clock);
    ASSERT_TRUE(eth->init("127.0.0.1", peer.port()));
    test::TestLib lib;
    lib.Bind(eth);
    uint8_t reply[64];
    int32_t len = 0;
    const uint64_t start = clock.NowMs();
    EXPECT_EQ(lib.KivCmdReadWrite(CMD_GET_SYSINFO, nullptr, 0, reply, sizeof(reply), len), 20u);
    EXPECT_LE(clock.NowMs() - start, 5010u + 3000u);
}

TEST(Ethernet, SlowReplyWithinTheTimeOutIsTaken) {
    const Bytes frame = ReplyFrame(Bytes(40, 0x33));
    Peer peer(Trickle(frame));
    SlowPeerClock clock(3000);
    auto* eth = new EthernetInterface(&clock);
    ASSERT_TRUE(eth->init("127.0.0.1", peer.port()));
    eth->setTimeOut(3000);   // 46 bytes, 138 s
    test::TestLib lib;
    lib.Bind(eth);
    uint8_t reply[64];
    int32_t len = 0;
    EXPECT_EQ(lib.KivCmdReadWrite(CMD_GET_SYSINFO, nullptr, 0, reply, sizeof(reply), len), 0u);
    EXPECT_EQ(len, 40);
}


// The real sockets, with a clock that moves only by the waits: a receive
// that may wait takes a datagram that comes within `promptMs` (real time)
// and otherwise lets one poll interval pass on this clock, as the socket's
// receive time-out does; a poll of one interval looks and lets its time
// pass. Counts what one exchange asks of the system.
class IntervalClock : public Platform {
public:
    explicit IntervalClock(int promptMs) : promptMs_(promptMs) {}
    int sends = 0, looks = 0, waits = 0, polls = 0, sleeps = 0;

    uint64_t NowMs() override { return now_; }
    void SleepMs(uint32_t ms) override {
        ++sleeps;
        now_ += ms;
    }
    ssize_t Send(int fd, const void* buf, size_t len, int flags) override {
        ++sends;
        return Platform::Send(fd, buf, len, flags);
    }
    ssize_t Recv(int fd, void* buf, size_t len, int flags) override {
        error_ = 0;
        if (flags & MSG_DONTWAIT) {
            ++looks;
            return Platform::Recv(fd, buf, len, flags);
        }
        ++waits;
        if (Platform::WaitReadable(fd, promptMs_) > 0) return Platform::Recv(fd, buf, len, flags | MSG_DONTWAIT);
        now_ += kIfPollIntervalMs;
        error_ = EAGAIN;
        return -1;
    }
    int WaitReadable(int fd, int timeoutMs) override {
        if (timeoutMs > static_cast<int>(kIfPollIntervalMs)) return Platform::WaitReadable(fd, timeoutMs);   // the probe
        ++polls;
        const int r = Platform::WaitReadable(fd, 0);
        if (r == 0) now_ += static_cast<uint64_t>(timeoutMs);
        return r;
    }
    int LastError() override { return error_ ? error_ : Platform::LastError(); }

private:
    int promptMs_;
    int error_ = 0;
    uint64_t now_ = 0;
};

// One system-information exchange; the time-out is the block's, set by the
// library above the transport.
int32_t SysInfoExchange(EthernetInterface& eth, uint8_t* reply, size_t size, uint32_t timeOutMs) {
    uint8_t frame[16];
    _IF_CMD_BLOCK block{};
    block.timeOut = timeOutMs;
    block.writeBuffer = frame;
    block.writeLength = BuildRequestFrame(CMD_GET_SYSINFO, nullptr, 0, frame, sizeof frame);
    block.readBuffer = reply;
    block.readLength = size;
    return eth.syncSend(&block);
}

TEST(Ethernet, PromptReplyTakesOneWaitingReceive) {
    // Per exchange: one look for stale datagrams, the request, and one
    // receive that waits for the reply; no poll.
    const Bytes frame = ReplyFrame(Bytes(40, 0x33));
    Peer peer(Firmware([&frame](const UdpSocket& s, const Bytes& d, const sockaddr_in& from) {
        if (IsCode(d, CMD_GET_SYSINFO)) s.SendTo(frame, from);
    }));
    IntervalClock clock(5000);
    EthernetInterface eth(&clock);
    ASSERT_TRUE(eth.init("127.0.0.1", peer.port()));
    const int sends = clock.sends, looks = clock.looks, waits = clock.waits, polls = clock.polls;
    uint8_t reply[64];
    for (int i = 0; i < 5; ++i) ASSERT_EQ(SysInfoExchange(eth, reply, sizeof reply, 5000), static_cast<int32_t>(frame.size()));
    EXPECT_EQ(Bytes(reply, reply + frame.size()), frame);
    EXPECT_EQ(clock.sends - sends, 5);
    EXPECT_EQ(clock.looks - looks, 5);
    EXPECT_EQ(clock.waits - waits, 5);
    EXPECT_EQ(clock.polls - polls, 0);
    EXPECT_EQ(clock.sleeps, 0);
}

TEST(Ethernet, SilentPeerSpendsTheWholeBudget) {
    // Time-out T s: T * 100 + 1 idle intervals of 10 ms, the first spent in
    // the waiting receive, then the time-out; without an interval to spend
    // (time-out 0) the one wait is a poll after a look.
    struct Case {
        int32_t timeOutS;
        int waits;
        int intervals;
    };
    for (const Case c : {Case{1, 1, 101}, Case{2, 1, 201}, Case{0, 0, 1}}) {
        Peer peer(Firmware());
        IntervalClock clock(0);
        EthernetInterface eth(&clock);
        ASSERT_TRUE(eth.init("127.0.0.1", peer.port()));
        const int waits = clock.waits, polls = clock.polls;
        uint8_t reply[64];
        EXPECT_EQ(SysInfoExchange(eth, reply, sizeof reply, static_cast<uint32_t>(c.timeOutS) * 1000u),
                  IF_ERR_RECV_TIMEOUT)
            << c.timeOutS;
        EXPECT_EQ(clock.waits - waits, c.waits) << c.timeOutS;
        EXPECT_EQ(clock.waits - waits + clock.polls - polls + clock.sleeps, c.intervals) << c.timeOutS;
        EXPECT_EQ(clock.NowMs(), static_cast<uint64_t>(c.intervals) * kIfPollIntervalMs) << c.timeOutS;
    }
}

}  // namespace
}  // namespace zv
