// UDP exchange benchmark over loopback:
//  (a) raw round trip: a 7-byte request answered by a 263-byte reply from a
//      minimal echo peer thread;
//  (b) one KivGetSysInfo through EthernetInterface and the protocol library
//      against the simulated controller served in-process.
// Prints both medians and the ratio b/a.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/loopback_peer.h"
#include "proto/frame.h"
#include "kivlib/kivlib_ex.h"
#include "sim/udp_server.h"
#include "transport/ethernet.h"

namespace {

using Clock = std::chrono::steady_clock;

using zvbench::Median;

// Answers every datagram with a 263-byte frame (257 payload bytes).
class EchoPeer : public zvbench::LoopbackPeer {
public:
    EchoPeer() : LoopbackPeer(std::vector<uint8_t>(257, 0x5A)) {}
};

// Both measurements run interleaved, one sample of each per round, so that
// both see the same load on a shared machine.
struct Medians {
    double raw;
    double lib;
};

Medians Measure(int iterations) {
    EchoPeer peer;
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(peer.port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    const uint8_t req[7] = {0x5E, 0x01, 0x61, 0x01, 0x00, 0x23, 0x24};
    uint8_t buf[2048];

    zv::sim::SimUdpServer server{zv::sim::SimState()};
    std::string err;
    if (!server.Start(0, &err)) {
        std::fprintf(stderr, "simulator: %s\n", err.c_str());
        std::exit(2);
    }
    auto* eth = new zv::EthernetInterface;
    if (!eth->init("127.0.0.1", server.Port())) {
        std::fprintf(stderr, "probe failed\n");
        std::exit(2);
    }
    zv::CKivlibEx lib;
    uint32_t rc = lib.KivInitSession(eth);
    if (rc != 0) {
        std::fprintf(stderr, "session: result %u\n", rc);
        std::exit(2);
    }
    zv::sSYSTEM_INFO info;

    std::vector<double> rawSamples, libSamples;
    for (int i = 0; i < iterations + 100; ++i) {
        auto t0 = Clock::now();
        ::send(fd, req, sizeof(req), 0);
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        auto t1 = Clock::now();
        if (n != 263) {
            std::fprintf(stderr, "raw: unexpected reply of %zd bytes\n", n);
            std::exit(2);
        }
        auto t2 = Clock::now();
        rc = lib.KivGetSysInfo(&info);
        auto t3 = Clock::now();
        if (rc != 0) {
            std::fprintf(stderr, "KivGetSysInfo: result %u\n", rc);
            std::exit(2);
        }
        if (i >= 100) {
            rawSamples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            libSamples.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
        }
    }
    server.Stop();
    ::close(fd);
    return Medians{Median(rawSamples), Median(libSamples)};
}

}  // namespace

int main(int argc, char** argv) {
    int iterations = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (iterations < 1) iterations = 2000;
    Medians m = Measure(iterations);
    double a = m.raw;
    double b = m.lib;
    std::printf("iterations: %d\n", iterations);
    std::printf("(a) raw UDP round trip, 7-byte request / 263-byte reply: median %.1f us\n", a);
    std::printf("(b) KivGetSysInfo via EthernetInterface + CKivlib vs simulator: median %.1f us\n", b);
    std::printf("ratio b/a: %.2f (target <= 2.0)\n", a > 0 ? b / a : 0.0);
    return 0;
}
