// UDP server for one simulated controller on 127.0.0.1.
//
// Requests may arrive in several datagrams; they are reassembled per sender
// (a partial request left alone for a second is dropped). Replies go back to
// the sender's address in datagrams of at most 1400 bytes, after the fault
// rules have had their say.
//
// Typical use from a test:
//   SimUdpServer srv(scenario.state);
//   srv.Start(0, &err);                 // port 0: the system picks one
//   srv.Faults().Add("drop,code=35,count=1", &err);
//   ... talk to 127.0.0.1:srv.Port() ...
//   srv.Controller()->State().volumes  // inspect under the lock
//   srv.Stop();
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/fault.h"
#include "sim/firmware.h"
#include "sim/unique_fd.h"

namespace zv {
namespace sim {

class SimUdpServer {
public:
    static constexpr size_t kMaxDatagram = 1400;

    explicit SimUdpServer(SimState state);
    ~SimUdpServer();
    SimUdpServer(const SimUdpServer&) = delete;
    SimUdpServer& operator=(const SimUdpServer&) = delete;

    // Binds 127.0.0.1:port (0: any free port) and starts serving on a thread
    // of its own. False with a message when the socket cannot be set up.
    bool Start(uint16_t port, std::string* err);
    // Ends the serving thread; pending delayed replies are discarded.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    uint16_t Port() const { return port_; }

    // The controller, locked while the returned handle lives.
    class Locked {
    public:
        Locked(std::mutex& mu, SimController& c) : lock_(mu), c_(c) {}
        SimController* operator->() { return &c_; }
        SimController& operator*() { return c_; }

    private:
        std::unique_lock<std::mutex> lock_;
        SimController& c_;
    };
    Locked Controller() { return Locked(ctrlMu_, ctrl_); }

    FaultSet& Faults() { return faults_; }

    // Complete requests received, per command code and in all.
    uint64_t Served(uint8_t code) const;
    uint64_t ServedTotal() const;
    // The command codes of the complete requests, in the order they came
    // (the first kOrderKept of them).
    std::vector<uint8_t> Requests() const;
    void ResetCounts();
    static constexpr size_t kOrderKept = 100000;

private:
    void Loop();

    SimController ctrl_;
    std::mutex ctrlMu_;
    FaultSet faults_;
    mutable std::mutex countMu_;
    std::array<uint64_t, 256> counts_{};
    std::vector<uint8_t> order_;
    UniqueFd sock_;
    UniqueFd altSock_;     // second socket for replies from another port
    UniqueFd wakeRead_;    // self-pipe that wakes the loop for Stop()
    UniqueFd wakeWrite_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace sim
}  // namespace zv
