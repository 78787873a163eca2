// Stand-ins for the RAID configuration and monitor tests: a transport that
// records every request and answers from a table, and a library object
// whose cached system information the test sets.
#pragma once
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "proto/frame.h"
#include "kivlib/kivlib_ex.h"
#include "sim/scenario.h"
#include "sim/sim_config.h"
#include "sim/udp_server.h"
#include "transport/ethernet.h"

namespace zv {
namespace raidtest {

using Bytes = std::vector<uint8_t>;

inline Bytes ReplyFrame(const Bytes& payload) {
    Bytes f(payload.size() + 6);
    BuildReplyFrame(payload.data(), static_cast<uint32_t>(payload.size()), f.data(),
                    static_cast<uint32_t>(f.size()));
    return f;
}
inline Bytes Letter(char c) { return ReplyFrame(Bytes{static_cast<uint8_t>(c)}); }

template <typename T>
Bytes RecordBytes(const T& rec) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&rec);
    return Bytes(p, p + sizeof(T));
}

// Records each request; answers with the first matching rule: a queued
// reply for the command code, then a fixed reply for it, then "A".
class CaptureTransport : public KivInterface {
public:
    struct Request {
        uint8_t code;
        Bytes data;   // request data after the code
    };
    std::vector<Request> requests;
    std::map<uint8_t, std::deque<Bytes>> queued;   // reply frames, used once
    std::map<uint8_t, Bytes> fixed;                // reply frames, used always
    std::function<Bytes(const Request&)> answer;   // consulted before the tables when set

    int32_t syncSend(_IF_CMD_BLOCK* b) override {
        Bytes f(b->writeBuffer, b->writeBuffer + b->writeLength);
        if (f.size() < 7) return IF_ERR_WRITE;
        Request r{f[5], Bytes(f.begin() + 6, f.end() - 1)};
        requests.push_back(r);
        Bytes rep;
        if (answer) rep = answer(r);
        if (rep.empty()) {
            auto q = queued.find(r.code);
            if (q != queued.end() && !q->second.empty()) {
                rep = q->second.front();
                q->second.pop_front();
            } else if (fixed.count(r.code)) {
                rep = fixed[r.code];
            } else {
                rep = Letter('A');
            }
        }
        if (rep.size() > b->readLength) return IF_ERR_READ;
        std::memcpy(b->readBuffer, rep.data(), rep.size());
        return static_cast<int32_t>(rep.size());
    }
    int32_t getMTU() override { return 1400; }
    intptr_t getDeviceHandle() override { return 0; }

    // Requests with this code, in order.
    std::vector<Bytes> Sent(uint8_t code) const {
        std::vector<Bytes> out;
        for (const Request& r : requests)
            if (r.code == code) out.push_back(r.data);
        return out;
    }
};

// Library object with its transport and system information under the
// test's control. Start() runs a real session start (identify, system
// information, event store) against the capture transport.
class Lib : public CKivlibEx {
public:
    CaptureTransport* t = nullptr;

    explicit Lib(uint8_t interfaceType = 2, uint32_t eventCapacity = 256) {
        t = new CaptureTransport;
        sSYSTEM_INFO s{};
        s.interfaceType = interfaceType;
        s.eventCapacity = eventCapacity;
        s.maxRaidSets = 16;
        s.maxVolumeSets = 16;
        s.driveSlotCount = 8;
        s.enclosureCount = 2;
        s.compositeVolumes = 1;
        Bytes id(44, 0);
        std::memcpy(id.data(), "Movra RAID Subsystem", 20);
        t->fixed[CMD_IDENTIFY] = ReplyFrame(id);
        t->fixed[CMD_GET_SYSINFO] = ReplyFrame(RecordBytes(s));
        KivInitSession(t);
        t->requests.clear();
    }
    sSYSTEM_INFO& Sys() { return m_sysInfo; }
    // Data bytes of every request sent since the last call.
    std::vector<CaptureTransport::Request> Take() {
        std::vector<CaptureTransport::Request> r;
        r.swap(t->requests);
        return r;
    }
};

inline _DEVICE_LIST List(std::initializer_list<std::pair<int, int>> drives) {
    _DEVICE_LIST l;
    std::memset(&l, 0, sizeof l);
    for (const auto& d : drives) l.Add(static_cast<uint8_t>(d.first), static_cast<uint8_t>(d.second));
    return l;
}

// A library object talking to an in-process simulated controller over UDP
// on 127.0.0.1.
class SimSession {
public:
    // manualClock: background tasks advance only through Advance(); otherwise
    // the scenario's task clock runs.
    explicit SimSession(const std::string& scenarioText, bool manualClock = true) {
        std::string err;
        sim::Scenario sc;
        ok_ = sim::ParseScenario(scenarioText, "test", &sc, &err);
        if (!ok_) {
            err_ = err;
            return;
        }
        srv_.reset(new sim::SimUdpServer(sc.state));
        if (manualClock) Configure([](sim::SimRuntime& rt) { rt.clock = sim::TaskClock::kManual; });
        ok_ = srv_->Start(0, &err);
        if (!ok_) {
            err_ = err;
            return;
        }
        auto* eth = new EthernetInterface();
        ok_ = eth->init("127.0.0.1", srv_->Port());
        if (!ok_) {
            delete eth;
            err_ = "no answer from the simulator";
            return;
        }
        ok_ = lib_.KivInitSession(eth) == KIV_OK;
        if (!ok_) err_ = "session start failed";
    }
    ~SimSession() {
        if (srv_) srv_->Stop();
    }
    bool Ok() const { return ok_; }
    const std::string& Error() const { return err_; }
    CKivlibEx& Lib() { return lib_; }
    sim::SimUdpServer& Server() { return *srv_; }
    // The firmware's run-time state, changed or copied under its lock.
    template <typename F>
    void Configure(F f) {
        auto c = srv_->Controller();
        f(c->State().runtime);
    }
    sim::SimRuntime Runtime() {
        auto c = srv_->Controller();
        return c->State().runtime;
    }
    // Advances the simulated background tasks.
    void Advance(uint32_t ticks) {
        auto c = srv_->Controller();
        sim::AdvanceTasks(c->State(), ticks);
    }

private:
    bool ok_ = false;
    std::string err_;
    std::unique_ptr<sim::SimUdpServer> srv_;
    CKivlibEx lib_;
};

}  // namespace raidtest
}  // namespace zv
