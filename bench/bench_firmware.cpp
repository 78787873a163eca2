// Firmware download benchmark over loopback:
//  (a) raw round trips: a 533-byte request (a full download block: 526 data
//      bytes in a frame) answered by a 7-byte status reply from a minimal
//      peer thread, as many as the image has blocks;
//  (b) KivUpdateFirmware of a 16 MiB image (32768 blocks) through
//      EthernetInterface and the protocol library to the simulated
//      controller served in-process, which keeps the image in its firmware
//      store.
// Each round runs (a), (b), (a) again, so that both see the same load on a
// shared machine: the round's raw round trip is the mean of its two passes
// (a), and its figure b / (blocks x that round trip). The median over the
// rounds is printed.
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
#include "kivlib/kivlib_ex.h"
#include "proto/frame.h"
#include "sim/udp_server.h"
#include "transport/ethernet.h"
#include "util/crc32.h"

namespace {

using Clock = std::chrono::steady_clock;

using zvbench::Median;

// Answers every datagram with the 7-byte status reply "A".
class StatusPeer : public zvbench::LoopbackPeer {
public:
    StatusPeer() : LoopbackPeer(std::vector<uint8_t>{'A'}) {}
};

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "bench_firmware: %s\n", what);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    if (rounds < 1) rounds = 3;
    constexpr uint32_t kImageBytes = 16u << 20;
    constexpr uint32_t kBlocks = kImageBytes / 512;

    std::vector<uint8_t> image(kImageBytes);
    uint32_t x = 12345;
    for (uint8_t& b : image) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    zv::Crc32 crc;
    crc.AddData(image.data(), kImageBytes);

    // (a) the raw peer and a connected socket; the request is a full block's
    // frame (its content does not matter to the peer).
    StatusPeer peer;
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(peer.port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    std::vector<uint8_t> request(526 + 7, 0);
    std::vector<uint8_t> data(526, 0x5A);
    zv::BuildRequestFrame(zv::CMD_EXTENDED, data.data(), 526, request.data(), static_cast<uint32_t>(request.size()));
    uint8_t buf[2048];

    // (b) the library bound to the simulated controller.
    zv::sim::SimState state;
    std::memcpy(state.sys.firmwareVersion, "V1.56 2021-03-02", 16);
    zv::sim::SimUdpServer server{state};
    std::string err;
    if (!server.Start(0, &err)) Die(err.c_str());
    auto* eth = new zv::EthernetInterface;
    if (!eth->init("127.0.0.1", server.Port())) Die("probe failed");
    zv::CKivlibEx lib;
    if (lib.KivInitSession(eth) != 0) Die("session failed");

    std::vector<double> rawUs, downloadMs, figures;
    auto rawPass = [&]() {
        auto t0 = Clock::now();
        for (uint32_t i = 0; i < kBlocks; ++i) {
            if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) Die("raw send");
            if (::recv(fd, buf, sizeof(buf), 0) != 7) Die("raw: unexpected reply");
        }
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kBlocks;
    };
    for (int r = 0; r < rounds; ++r) {
        const double rawBefore = rawPass();
        auto t1 = Clock::now();
        const uint32_t rc = lib.KivUpdateFirmware(image.data(), kImageBytes);
        auto t2 = Clock::now();
        const double raw = (rawBefore + rawPass()) / 2;
        if (rc != 0) Die("download failed");
        {
            auto c = server.Controller();
            const auto& staged = c->State().firmwareStore.staged;
            if (!staged.present || staged.bytes.size() != kImageBytes || staged.crc32 != crc.GetCrc32())
                Die("the simulator did not keep the image");
        }
        const double dl = std::chrono::duration<double, std::milli>(t2 - t1).count();
        rawUs.push_back(raw);
        downloadMs.push_back(dl);
        figures.push_back(dl * 1000.0 / (kBlocks * raw));
        std::printf("round %d: raw round trip %.1f us, download %.0f ms, figure %.2f\n", r + 1, raw, dl,
                    figures.back());
    }
    server.Stop();
    ::close(fd);
    std::printf("blocks: %u (16 MiB)\n", kBlocks);
    std::printf("(a) raw UDP round trip, 533-byte request / 7-byte reply: median of means %.1f us\n", Median(rawUs));
    std::printf("(b) KivUpdateFirmware of 16 MiB to the simulator: median %.0f ms\n", Median(downloadMs));
    std::printf("figure b / (blocks x a): median %.2f (target <= 1.5)\n", Median(figures));
    return 0;
}
