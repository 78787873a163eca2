// A RAID command set bound over UDP to a simulated controller on 127.0.0.1,
// with command lines run through the router and their output captured.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "commands/cli_commands.h"
#include "shell/cli.h"
#include "simhost.h"
#include "tool_texts.h"
#include "transport/ethernet.h"

namespace zvtest {

struct CliRun {
    int rc = -99;
    std::string out;
};

class CliOnSim {
public:
    // scenario: a shipped scenario name, or scenario text with fromText.
    explicit CliOnSim(const std::string& scenario, bool fromText = false) : m_host(scenario, fromText) {
        if (!m_host.ok()) return;
        auto* eth = new zv::EthernetInterface;
        if (!eth->init("127.0.0.1", m_host.port())) {
            delete eth;
            return;
        }
        m_bound = m_cli.KivInitSession(eth) == 0;
    }
    bool ok() const { return m_host.ok() && m_bound; }
    std::string error() const { return m_host.error(); }

    CliRun Run(const std::string& line) {
        zv::WordList words;
        CliRun r;
        if (!zv::CCLI::SeparateToIndividualArgument(words, line.c_str())) return r;
        CaptureOutput cap;
        r.rc = m_cli.CmdRouter(words.count(), words.words());
        r.out = cap.Text();
        return r;
    }

    zv::CKivlibCLI& cli() { return m_cli; }
    SimHost& host() { return m_host; }
    zv::sim::SimUdpServer& server() { return m_host.server(); }

private:
    SimHost m_host;
    zv::CKivlibCLI m_cli;
    bool m_bound = false;
};

// Runs `line` on `sim` and checks its result code and output.
inline void ExpectLine(CliOnSim& sim, const std::string& line, int rc, const std::string& out) {
    const CliRun r = sim.Run(line);
    EXPECT_EQ(rc, r.rc) << line;
    EXPECT_EQ(out, r.out) << line;
}

// A command line and the result code and output it must give.
struct LineCase {
    const char* line;
    int rc;
    std::string out;
};

// Runs each line on `sim` and checks its result code and output.
inline void RunCases(CliOnSim& sim, const LineCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        CliRun r = sim.Run(cases[i].line);
        EXPECT_EQ(r.rc, cases[i].rc) << cases[i].line;
        EXPECT_EQ(r.out, cases[i].out) << cases[i].line;
    }
}

}  // namespace zvtest
