// The tool of this build run end to end, one command line a run, against a
// simulated controller served on 127.0.0.1 whose background tasks (drive
// tests, rebuilds, initialisation) move only when the test says so. The
// parameter picks a SAS (true) or SATA controller.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "proc.h"
#include "sim/sim_config.h"
#include "simhost.h"

namespace zvtest {

// Runs one command line through the binary against `host`; its exit status
// and output.
inline ProcResult ToolOn(const SimHost& host, const std::string& line) {
    return RunTool(ToolArgs(std::to_string(host.port()), line));
}

// Runs one command line against `host` and checks its exit status and output.
inline void ExpectTool(const SimHost& host, const std::string& line, int status, const std::string& out) {
    const ProcResult r = ToolOn(host, line);
    EXPECT_EQ(status, r.status) << line;
    EXPECT_EQ(out, r.out) << line;
}

class ToolAgainstSim : public ::testing::TestWithParam<bool> {
protected:
    // scenario: the scenario text for a SAS (true) or SATA controller.
    explicit ToolAgainstSim(std::string (*scenario)(bool sas)) : host_(scenario(GetParam()), true) {}
    void SetUp() override {
        ASSERT_TRUE(host_.ok()) << host_.error();
        // Background tasks move only when the test says so.
        host_.server().Controller()->State().runtime.clock = zv::sim::TaskClock::kManual;
    }
    bool Sas() const { return GetParam(); }

    // Runs one command line through the binary; its exit status and output.
    ProcResult Tool(const std::string& line) { return ToolOn(host_, line); }
    // Advances the controller's background tasks.
    void Advance(uint32_t ticks) {
        auto c = host_.server().Controller();
        zv::sim::AdvanceTasks(c->State(), ticks);
    }

    SimHost host_;
};

}  // namespace zvtest
