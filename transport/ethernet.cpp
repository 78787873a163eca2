#include "transport/ethernet.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>

#include "proto/frame.h"
#include "proto/protocol.h"

namespace zv {

std::string EthernetInterface::AddressText() const {
    char ip[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &m_dest.sin_addr, ip, sizeof ip)) return std::string();
    return std::string(ip) + ":" + std::to_string(ntohs(m_dest.sin_port));
}

namespace {
constexpr size_t kProbeReplyBuffer = 1024;

bool SoftRecvError(int err) {
    // Nothing waiting, or an ICMP error reported on the connected socket
    // (the controller is simply not answering).
    return err == EAGAIN || err == EWOULDBLOCK || err == EINTR || err == ECONNREFUSED;
}
}  // namespace

EthernetInterface::EthernetInterface(Platform* platform) : KivInterface(platform), m_socket(-1) {
    m_timeOut = kDefaultTimeOutSec;
    std::memset(&m_dest, 0, sizeof(m_dest));
}

EthernetInterface::~EthernetInterface() { CloseSocket(); }

void EthernetInterface::CloseSocket() {
    if (m_socket >= 0) {
        platform().Shutdown(m_socket, SHUT_RDWR);
        platform().Close(m_socket);
        m_socket = -1;
    }
    m_recvWaits = m_nextRecvWaits = m_waitSpent = false;
}

bool EthernetInterface::init(const char* address, uint16_t port) {
    CloseSocket();
    std::memset(&m_dest, 0, sizeof(m_dest));
    m_dest.sin_family = AF_INET;
    m_dest.sin_port = htons(port);
    if (!address || inet_aton(address, &m_dest.sin_addr) == 0) return false;

    m_socket = platform().Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (m_socket < 0) {
        m_socket = -1;
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (platform().Bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
        platform().Connect(m_socket, reinterpret_cast<const sockaddr*>(&m_dest), sizeof(m_dest)) != 0) {
        CloseSocket();
        return false;
    }
    m_recvWaits = platform().SetRecvTimeOut(m_socket, kIfPollIntervalMs) == 0;

    // The probe is an identify request without data.
    uint8_t probeFrame[7];
    _IF_CMD_BLOCK probe{};
    probe.writeBuffer = probeFrame;
    probe.writeLength = BuildRequestFrame(CMD_IDENTIFY, nullptr, 0, probeFrame, sizeof probeFrame);
    if (send(&probe) <= 0) return false;

    // Wait up to the time-out for the controller's answer; the first datagram
    // decides. An empty datagram, or an ICMP error for the probe, is no answer.
    long ms = static_cast<long>(m_timeOut) * 1000;
    if (WaitForReply(m_socket, ms / 1000, (ms % 1000) * 1000) <= 0) return false;
    uint8_t reply[kProbeReplyBuffer];
    _IF_CMD_BLOCK in{};
    in.readBuffer = reply;
    in.readLength = sizeof(reply);
    int32_t r = recv(&in);
    return r >= 3 && reply[0] == kFrameHeader0 && reply[1] == kFrameHeader1 &&
           reply[2] == kFrameHeader2;
}

int32_t EthernetInterface::send(_IF_CMD_BLOCK* block) {
    if (!block || m_socket < 0) return -1;
    ssize_t r = platform().Send(m_socket, block->writeBuffer, block->writeLength, 0);
    return r < 0 ? -1 : static_cast<int32_t>(r);
}

int32_t EthernetInterface::recv(_IF_CMD_BLOCK* block) {
    if (!block || m_socket < 0) return -1;
    if (!block->readBuffer || block->readLength == 0) return 0;
    // One datagram; a datagram longer than readLength is cut and the rest
    // is lost. An empty datagram is consumed and yields 0.
    if (!m_nextRecvWaits) {
        // Without waiting.
        ssize_t r = platform().Recv(m_socket, block->readBuffer, block->readLength, MSG_DONTWAIT);
        if (r < 0) return SoftRecvError(platform().LastError()) ? 0 : -1;
        return static_cast<int32_t>(r);
    }
    // The exchange's first receive: waits up to one poll interval. Getting
    // nothing stands for looking and then waiting that interval idle; the
    // loop's idle wait that follows waits only what the socket left over.
    m_nextRecvWaits = false;
    const uint64_t startMs = platform().NowMs();
    ssize_t r;
    do {
        r = platform().Recv(m_socket, block->readBuffer, block->readLength, 0);
    } while (r < 0 && platform().LastError() == EINTR);   // as a poll, wait again
    if (r > 0) return static_cast<int32_t>(r);
    if (r < 0 && !SoftRecvError(platform().LastError())) return -1;
    const uint64_t spentMs = platform().NowMs() - startMs;
    m_waitSpent = true;
    m_waitLeftMs = spentMs >= kIfPollIntervalMs ? 0 : static_cast<uint32_t>(kIfPollIntervalMs - spentMs);
    return 0;
}

int EthernetInterface::WaitForReply(int socket, long seconds, long microseconds) {
    if (seconds < 0) seconds = 0;
    if (microseconds < 0) microseconds = 0;
    long long ms = static_cast<long long>(seconds) * 1000 + (microseconds + 999) / 1000;
    if (ms > 0x7FFFFFFF) ms = 0x7FFFFFFF;
    return platform().WaitReadable(socket, static_cast<int>(ms));
}

void EthernetInterface::IdleWait(bool receiving) {
    if (receiving && m_waitSpent) {
        // The first receive waited already; only what it left over remains.
        m_waitSpent = false;
        if (m_waitLeftMs == 0 || m_socket < 0) return;
        if (platform().WaitReadable(m_socket, static_cast<int>(m_waitLeftMs)) < 0)
            platform().SleepMs(m_waitLeftMs);
        return;
    }
    if (receiving && m_socket >= 0) {
        // Return as soon as a datagram is there, at most one poll interval.
        int w = platform().WaitReadable(m_socket, static_cast<int>(kIfPollIntervalMs));
        if (w >= 0) return;
    }
    platform().SleepMs(kIfPollIntervalMs);
}

void EthernetInterface::DiscardStale() {
    if (m_socket < 0) return;
    uint8_t scratch[kMTU];
    // Bounded: a peer flooding the socket cannot keep us here.
    for (int i = 0; i < 1024; ++i) {
        ssize_t r = platform().Recv(m_socket, scratch, sizeof(scratch), MSG_DONTWAIT);
        if (r < 0 && !(platform().LastError() == ECONNREFUSED)) break;
    }
}

int32_t EthernetInterface::syncSend(_IF_CMD_BLOCK* block) {
    if (!block) return IF_ERR_NO_BLOCK;
    DiscardStale();
    ExchangeParams p;
    p.timeOutMs = block->timeOut;
    p.sendChunk = static_cast<uint32_t>(kMTU);
    p.stagingSize = kIfStagingSize;
    p.negativeSendWaits = true;
    p.passRecvError = false;
    p.clearBuffers = false;
    // With no idle poll to spend (a time-out under one interval) the first
    // receive only looks, as every other receive does.
    m_nextRecvWaits = m_recvWaits && p.timeOutMs >= kIfPollIntervalMs;
    m_waitSpent = false;
    const int32_t r = RunExchange(block, p);
    m_nextRecvWaits = m_waitSpent = false;
    return r;
}

}  // namespace zv
