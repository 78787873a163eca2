// A minimal UDP peer on 127.0.0.1 for the benchmarks' raw round trips: a
// thread that answers every datagram with one fixed reply frame, and the
// median the benchmarks report.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "proto/frame.h"

namespace zvbench {

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Answers every datagram with the reply frame that carries `payload`.
class LoopbackPeer {
public:
    explicit LoopbackPeer(const std::vector<uint8_t>& payload) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        reply_.resize(payload.size() + 6);
        zv::BuildReplyFrame(payload.data(), static_cast<uint32_t>(payload.size()), reply_.data(),
                            static_cast<uint32_t>(reply_.size()));
        thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackPeer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    uint16_t port() const { return port_; }

private:
    void Run() {
        uint8_t buf[2048];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            sockaddr_in from{};
            socklen_t fl = sizeof(from);
            ssize_t n = ::recvfrom(fd_, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n <= 0) continue;
            ::sendto(fd_, reply_.data(), reply_.size(), 0, reinterpret_cast<sockaddr*>(&from), fl);
        }
    }
    int fd_ = -1;
    uint16_t port_ = 0;
    std::vector<uint8_t> reply_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace zvbench
