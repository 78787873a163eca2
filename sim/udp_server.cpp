/*
 * Serves one simulated controller over UDP on the loopback address from a thread of its own. Start
 * binds the request socket, a second socket on a system-chosen port and a self-pipe, then launches
 * Loop; Stop writes to the pipe, joins the thread and releases all four descriptors. Loop
 * reassembles datagrams per sender into frames, counts each frame's command code under countMu_,
 * lets the fault set decide the frame's fate, asks the controller for a reply under ctrlMu_, and
 * sends it at once or later from a local queue of delayed replies. Tests take the same two mutexes
 * through Controller() and the counters, so both can be read while the loop runs.
 */
#include "sim/udp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include "proto/protocol.h"

namespace zv {
namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// A request is refused once its bytes pass what any reader could buffer.
constexpr size_t kMaxRequest = kExchangeBufferSize;
// A partial request left alone this long is dropped.
constexpr auto kStaleAfter = std::chrono::milliseconds(1000);

// Bytes received so far from one sender and when the last of them arrived; that time decides when
// the partial request counts as stale.
struct Pending {
    std::vector<uint8_t> buf;
    Clock::time_point last;
};

// A reply held back by a delay fault until it is due; otherPort sends it from altSock_ instead of
// the request socket, and copies is 2 when the plan duplicates it.
struct Outgoing {
    Clock::time_point due;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
    bool otherPort;
    int copies;
};

uint64_t SenderKey(const sockaddr_in& a) {
    return (static_cast<uint64_t>(ntohl(a.sin_addr.s_addr)) << 16) | ntohs(a.sin_port);
}

// On any failure the returned descriptor is invalid and *err names the failing call with the errno
// text; port 0 lets the system pick the port.
UniqueFd BindLoopback(uint16_t port, std::string* err) {
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (!fd.Valid()) {
        *err = std::string("socket: ") + std::strerror(errno);
        return UniqueFd();
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        *err = "bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return UniqueFd();
    }
    return fd;
}

}  // namespace

SimUdpServer::SimUdpServer(SimState state) : ctrl_(std::move(state)) {}

SimUdpServer::~SimUdpServer() { Stop(); }

bool SimUdpServer::Start(uint16_t port, std::string* err) {
    std::string dummy;
    if (!err) err = &dummy;
    if (Running()) {
        *err = "already running";
        return false;
    }
    UniqueFd s = BindLoopback(port, err);
    if (!s.Valid()) return false;
    // The second socket always takes a free port; it lets a fault plan send replies from an
    // address the client did not send to.
    UniqueFd alt = BindLoopback(0, err);
    if (!alt.Valid()) return false;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // Reads back the bound port, which differs from the argument when port is 0.
    if (::getsockname(s.Get(), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        *err = std::string("getsockname: ") + std::strerror(errno);
        return false;
    }
    int p[2];
    if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) {
        *err = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Members are assigned only after every setup step succeeded, and all are in place before the
    // thread starts reading them.
    wakeRead_.Reset(p[0]);
    wakeWrite_.Reset(p[1]);
    sock_ = std::move(s);
    altSock_ = std::move(alt);
    port_ = ntohs(a.sin_port);
    stop_ = false;
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void SimUdpServer::Stop() {
    // Returns at once when no thread runs, so calling Stop twice, or destroying a server that
    // never started, does nothing.
    if (!thread_.joinable()) return;
    stop_ = true;
    const uint8_t b = 1;
    ssize_t w = ::write(wakeWrite_.Get(), &b, 1);
    (void)w;   // the loop also sees stop_ on its next poll timeout
    thread_.join();
    // Descriptors are reset only after join, so the loop never polls a released descriptor.
    sock_.Reset();
    altSock_.Reset();
    wakeRead_.Reset();
    wakeWrite_.Reset();
}

uint64_t SimUdpServer::Served(uint8_t code) const {
    std::lock_guard<std::mutex> lock(countMu_);
    return counts_[code];
}

uint64_t SimUdpServer::ServedTotal() const {
    std::lock_guard<std::mutex> lock(countMu_);
    uint64_t t = 0;
    for (uint64_t c : counts_) t += c;
    return t;
}

void SimUdpServer::ResetCounts() {
    std::lock_guard<std::mutex> lock(countMu_);
    // order_ is cleared with the counts, so after a reset it again keeps the first kOrderKept
    // codes.
    counts_.fill(0);
    order_.clear();
}

std::vector<uint8_t> SimUdpServer::Requests() const {
    std::lock_guard<std::mutex> lock(countMu_);
    return order_;
}

void SimUdpServer::Loop() {
    std::map<uint64_t, Pending> partial;
    std::vector<Outgoing> queue;
    // 65536 bytes exceeds the largest IPv4 UDP payload, so recvfrom never truncates a datagram.
    std::vector<uint8_t> dgram(65536);

    // Splits the reply into datagrams of at most kMaxDatagram bytes and sends the whole sequence
    // once per copy: 3000 bytes go out as 1400, 1400 and 200.
    auto sendOut = [this](const Outgoing& o) {
        int fd = o.otherPort ? altSock_.Get() : sock_.Get();
        for (int copy = 0; copy < o.copies; ++copy) {
            size_t off = 0;
            do {
                size_t n = std::min(kMaxDatagram, o.bytes.size() - off);
                ::sendto(fd, o.bytes.data() + off, n, 0, reinterpret_cast<const sockaddr*>(&o.to), sizeof o.to);
                off += n;
            } while (off < o.bytes.size());
        }
    };

    auto handle = [&](const std::vector<uint8_t>& frame, const sockaddr_in& from) {
        // n is the 16-bit length field at bytes 3 and 4; the command code at byte 5 is read and
        // counted only when n is at least 1, else code is 0.
        const uint32_t n = rd16(frame.data() + 3);
        const uint8_t code = n >= 1 ? frame[5] : 0;
        if (n >= 1) {
            std::lock_guard<std::mutex> lock(countMu_);
            ++counts_[code];
            if (order_.size() < kOrderKept) order_.push_back(code);
        }
        // The function byte at offset 6 is passed only when the length covers it, else -1.
        FaultPlan plan = faults_.Match(code, n >= 2 && frame.size() > 6 ? frame[6] : -1,
                                       ExtendedFunctionOf(frame.data(), frame.size()));
        std::vector<uint8_t> reply;
        // Silence skips the controller too, so the request leaves no trace in its state, though it
        // was already counted above.
        if (plan.silence) return;
        if (plan.reset) {
            std::lock_guard<std::mutex> lock(ctrlMu_);
            ctrl_.Restart();
            return;
        }
        // A status fault answers with that status frame in place of the controller's reply,
        // without calling HandleFrame.
        if (plan.status) {
            reply = SimReply::Status(plan.status).Frame();
        } else {
            std::lock_guard<std::mutex> lock(ctrlMu_);
            reply = ctrl_.HandleFrame(frame.data(), frame.size());
        }
        // Unlike silence, drop discards a reply the controller has already produced, so the
        // request's effects stay in the state.
        if (reply.empty() || plan.drop) return;
        Outgoing o;
        o.due = Clock::now() + std::chrono::milliseconds(plan.delayMs);
        o.to = from;
        o.bytes = ApplyFrameFaults(plan, std::move(reply));
        o.otherPort = plan.otherPort;
        o.copies = plan.duplicate ? 2 : 1;
        if (plan.delayMs == 0) sendOut(o);
        else queue.push_back(std::move(o));
    };

    while (!stop_) {
        // The 200 ms ceiling keeps the stale sweep and the stop_ check running when nothing
        // arrives; a queued reply shortens it: one due in 35 ms gives 35, an overdue one gives 0.
        int timeout = 200;
        const auto now = Clock::now();
        for (const Outgoing& o : queue) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(o.due - now).count();
            if (ms < timeout) timeout = ms < 0 ? 0 : static_cast<int>(ms);
        }
        pollfd fds[2] = {{sock_.Get(), POLLIN, 0}, {wakeRead_.Get(), POLLIN, 0}};
        int r = ::poll(fds, 2, timeout);
        if (r < 0 && errno != EINTR) break;
        // A byte on the wake pipe or stop_ ends the loop at once; replies still queued are lost
        // with the local queue.
        if (stop_ || (r > 0 && (fds[1].revents & POLLIN))) break;

        if (r > 0 && (fds[0].revents & POLLIN)) {
            sockaddr_in from{};
            socklen_t flen = sizeof from;
            ssize_t got = ::recvfrom(sock_.Get(), dgram.data(), dgram.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &flen);
            if (got >= 0) {
                const uint64_t key = SenderKey(from);
                // operator[] creates the sender's entry on its first datagram; the erase below
                // removes it once nothing is pending.
                Pending& p = partial[key];
                const auto t = Clock::now();
                // A leftover older than kStaleAfter is discarded before the new bytes are
                // appended, so they start a fresh request.
                if (!p.buf.empty() && t - p.last > kStaleAfter) p.buf.clear();
                p.last = t;
                // A request that would outgrow kMaxRequest is dropped whole, the new datagram
                // included.
                if (p.buf.size() + static_cast<size_t>(got) > kMaxRequest) {
                    p.buf.clear();
                } else {
                    p.buf.insert(p.buf.end(), dgram.begin(), dgram.begin() + got);
                }
                // A request frame is complete once its length field is
                // satisfied; bytes after it in the same datagram are dropped.
                std::vector<uint8_t>& b = p.buf;
                // Each header byte is checked as soon as it has arrived, so a wrong first byte
                // discards the buffer without waiting for the rest.
                const bool badHeader = (b.size() >= 1 && b[0] != kFrameHeader0) ||
                                       (b.size() >= 2 && b[1] != kFrameHeader1) ||
                                       (b.size() >= 3 && b[2] != kFrameHeader2);
                if (badHeader) {
                    b.clear();
                } else if (b.size() >= kFrameOverhead) {
                    const uint32_t n = rd16(b.data() + 3);
                    if (n == 0xFFFF) {
                        b.clear();
                    } else if (b.size() >= n + kFrameOverhead) {
                        // The frame is cut at n plus kFrameOverhead bytes and the buffer cleared,
                        // so at most one frame is served per datagram.
                        std::vector<uint8_t> frame(b.begin(), b.begin() + n + kFrameOverhead);
                        b.clear();
                        handle(frame, from);
                    }
                }
                if (b.empty()) partial.erase(key);
            }
        }

        const auto t = Clock::now();
        // The index advances only when nothing was erased, so every due reply is sent, in queue
        // order.
        for (size_t i = 0; i < queue.size();) {
            if (queue[i].due <= t) {
                sendOut(queue[i]);
                queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        // Removes senders that stopped mid-request and never sent again, which the per-datagram
        // check alone would keep.
        for (auto it = partial.begin(); it != partial.end();) {
            if (t - it->second.last > kStaleAfter) it = partial.erase(it);
            else ++it;
        }
    }
}

}  // namespace sim
}  // namespace zv
