// A library session against an in-process simulated controller, reached
// over real UDP on 127.0.0.1.
#pragma once
#include <memory>
#include <string>

#include "kivlib/kivlib_ex.h"
#include "sim/scenario.h"
#include "sim/sim_config.h"
#include "sim/udp_server.h"
#include "transport/ethernet.h"

namespace zv {
namespace test {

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

}  // namespace test
}  // namespace zv
