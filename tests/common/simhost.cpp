/*
 * Serves a loaded scenario, with its fault rules, from an in-process UDP server on a port the
 * system picks, until destruction stops it.
 */
#include "simhost.h"

namespace zvtest {

std::string ScenarioPath(const std::string& name) {
    return std::string(ZV_SOURCE_DIR) + "/sim/scenarios/" + name + ".scn";
}

SimHost::SimHost(const std::string& scenario, bool fromText) {
    zv::sim::Scenario sc;
    bool loaded = fromText ? zv::sim::ParseScenario(scenario, "test", &sc, &m_error)
                           : zv::sim::LoadScenarioFile(ScenarioPath(scenario), &sc, &m_error);
    if (!loaded) return;
    std::unique_ptr<zv::sim::SimUdpServer> s(new zv::sim::SimUdpServer(sc.state));
    for (const auto& f : sc.faults) s->Faults().Add(f);
    // m_server is set only after Start succeeds, so ok() is false on any failure and m_error says
    // why.
    if (!s->Start(0, &m_error)) return;
    m_server = std::move(s);
}

SimHost::~SimHost() {
    if (m_server) m_server->Stop();
}

// Also false when no server runs; the parser's message is dropped.
bool SimHost::Fault(const std::string& rule) {
    std::string err;
    return m_server && m_server->Faults().Add(rule, &err);
}

}  // namespace zvtest
