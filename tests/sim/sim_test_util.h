// Helpers for the simulated-controller tests: request frames, a UDP client
// on 127.0.0.1 and temporary folders.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "proto/frame.h"
#include "proto/protocol.h"
#include "sim/scenario.h"
#include "sim/unique_fd.h"

namespace zv {
namespace simtest {

inline std::vector<uint8_t> Request(uint8_t code, const std::vector<uint8_t>& data = {}) {
    std::vector<uint8_t> f(data.size() + 7);
    uint32_t n = BuildRequestFrame(code, data.data(), static_cast<uint32_t>(data.size()), f.data(),
                                   static_cast<uint32_t>(f.size()));
    f.resize(n);
    return f;
}

// Data of an extended request (code 31): signature, function, zero fill.
inline std::vector<uint8_t> ExtData(uint8_t function, const char* sig = kExtSignature, size_t len = kExtRequestDataLen) {
    std::vector<uint8_t> d(len, 0);
    d[0] = 8;
    for (int i = 0; i < 8; ++i) d[1 + i] = static_cast<uint8_t>(sig[i]);
    d[9] = function;
    return d;
}

// Password request: length byte, then the characters.
inline std::vector<uint8_t> PasswordData(const std::string& pw) {
    std::vector<uint8_t> d(16, 0);
    d[0] = static_cast<uint8_t>(pw.size());
    for (size_t i = 0; i < pw.size() && i < 15; ++i) d[1 + i] = static_cast<uint8_t>(pw[i]);
    return d;
}

// Payload of a valid reply frame; empty when the frame is not valid.
inline std::vector<uint8_t> Payload(const std::vector<uint8_t>& frame) {
    if (frame.size() < 6 || !KivCkFrameValid(frame.data(), static_cast<uint32_t>(frame.size()))) return {};
    uint32_t n = rd16(frame.data() + 3);
    return std::vector<uint8_t>(frame.begin() + 5, frame.begin() + 5 + n);
}

// The status letter of a 7-byte status frame, or 0.
inline char StatusOf(const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> p = Payload(frame);
    return frame.size() == 7 && p.size() == 1 && p[0] >= 'A' && p[0] <= 'T' ? static_cast<char>(p[0]) : 0;
}

inline sim::Scenario MustParse(const std::string& text) {
    sim::Scenario sc;
    std::string err;
    if (!sim::ParseScenario(text, "test", &sc, &err)) {
        ADD_FAILURE() << err;
    }
    return sc;
}

inline std::string SourcePath(const std::string& rel) { return std::string(ZV_SOURCE_DIR) + "/" + rel; }

// A UDP socket bound to 127.0.0.1 with a system-chosen port.
class UdpClient {
public:
    UdpClient() : fd_(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = fd_.Valid() && ::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    bool Ok() const { return ok_; }

    // Sends bytes to 127.0.0.1:port in datagrams of at most `chunk` bytes.
    bool Send(uint16_t port, const std::vector<uint8_t>& bytes, size_t chunk = 1400) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        size_t off = 0;
        do {
            size_t n = std::min(chunk, bytes.size() - off);
            if (::sendto(fd_.Get(), bytes.data() + off, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
                static_cast<ssize_t>(n))
                return false;
            off += n;
        } while (off < bytes.size());
        return true;
    }

    // One datagram, waiting up to timeoutMs; false when none came.
    bool Recv(std::vector<uint8_t>* out, int timeoutMs = 3000, uint16_t* fromPort = nullptr) {
        pollfd p{fd_.Get(), POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        std::vector<uint8_t> buf(70000);
        sockaddr_in from{};
        socklen_t flen = sizeof from;
        ssize_t n = ::recvfrom(fd_.Get(), buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &flen);
        if (n < 0) return false;
        buf.resize(static_cast<size_t>(n));
        *out = std::move(buf);
        if (fromPort) *fromPort = ntohs(from.sin_port);
        return true;
    }

    // A whole reply frame assembled from datagrams (the way the transport
    // does it); `datagrams` receives the size of each datagram.
    bool RecvFrame(std::vector<uint8_t>* frame, std::vector<size_t>* datagrams = nullptr) {
        frame->clear();
        std::vector<uint8_t> d;
        while (Recv(&d)) {
            if (datagrams) datagrams->push_back(d.size());
            frame->insert(frame->end(), d.begin(), d.end());
            int32_t total = get_frame_length(frame->data(), static_cast<uint32_t>(frame->size()));
            if (total == -2) return false;
            if (total >= 0 && frame->size() >= static_cast<size_t>(total)) return true;
        }
        return false;
    }

    // Sends a request and returns the reply frame (empty on no reply).
    std::vector<uint8_t> Exchange(uint16_t port, const std::vector<uint8_t>& request) {
        std::vector<uint8_t> f;
        if (!Send(port, request) || !RecvFrame(&f)) f.clear();
        return f;
    }

private:
    sim::UniqueFd fd_;
    bool ok_ = false;
};

// A temporary folder under /tmp, removed with its files at the end.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/zv_sim_test_XXXXXX";
        if (::mkdtemp(tmpl)) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace simtest
}  // namespace zv
