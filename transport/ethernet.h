// UDP transport to a controller's management port.
//
// Each request frame goes out as datagrams of at most 1400 bytes; the reply
// frame is assembled from the datagrams that come back. The socket is
// connected to the controller's address and port, so only its datagrams are
// taken.
#pragma once
#include <cstdint>

#include <netinet/in.h>

#include "transport/kivinterface.h"

namespace zv {

constexpr uint16_t kDefaultEthernetPort = 7890;

class EthernetInterface : public KivInterface {
public:
    static constexpr int32_t kMTU = 1400;
    static constexpr int32_t kDefaultTimeOutSec = 5;

    explicit EthernetInterface(Platform* platform = nullptr);
    ~EthernetInterface() override;

    // Opens the socket and sends the identify probe; true when the
    // controller answers within the time-out with a frame (5E 01 61 ...).
    bool init(const char* address, uint16_t port);

    int32_t send(_IF_CMD_BLOCK* block) override;
    int32_t recv(_IF_CMD_BLOCK* block) override;
    int32_t syncSend(_IF_CMD_BLOCK* block) override;
    int32_t getMTU() override { return kMTU; }
    intptr_t getDeviceHandle() override { return m_socket; }
    int getSocket() const { return m_socket; }
    std::string AddressText() const override;

    // Waits until `socket` is readable or the time has passed: > 0 readable,
    // 0 time-out, -1 error.
    int WaitForReply(int socket, long seconds, long microseconds);

    bool ClearReadBuffer() { return true; }
    bool ClearWriteBuffer() { return true; }
    bool ClearReadWriteBuffer() override { return true; }

    // The management port's time-out (setTimeOut) bounds the ordinary
    // requests sent over it.
    bool OwnTimeOutBoundsRequests() const override { return true; }

protected:
    void IdleWait(bool receiving) override;

private:
    void CloseSocket();
    // Drops datagrams left over from an earlier exchange.
    void DiscardStale();

    int m_socket;
    sockaddr_in m_dest;

    // The first receive of an exchange waits on the socket itself (its
    // receive time-out is one poll interval) instead of looking, finding
    // nothing and polling: one system call where the reply is on its way.
    // The exchange loop sees the same thing as before: a receive that got
    // the reply, or none followed by one idle wait, which that receive has
    // already spent (m_waitSpent; m_waitLeftMs of the interval remain when
    // the socket gave up early).
    bool m_recvWaits = false;       // the socket has its receive time-out
    bool m_nextRecvWaits = false;   // the next receive is the exchange's first
    bool m_waitSpent = false;
    uint32_t m_waitLeftMs = 0;
};

}  // namespace zv
