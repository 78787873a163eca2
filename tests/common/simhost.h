// A simulated controller served on 127.0.0.1 for the length of a test.
#pragma once
#include <memory>
#include <string>

#include "sim/scenario.h"
#include "sim/udp_server.h"

namespace zvtest {

// The path of a shipped scenario file ("sata", "sas", "jbod").
std::string ScenarioPath(const std::string& name);

class SimHost {
public:
    // Loads a shipped scenario (or, with fromText, scenario text) and starts
    // serving it on a free port. ok() tells whether that worked.
    explicit SimHost(const std::string& scenario, bool fromText = false);
    ~SimHost();
    bool ok() const { return m_server != nullptr; }
    const std::string& error() const { return m_error; }
    uint16_t port() const { return m_server ? m_server->Port() : 0; }
    std::string portArg() const { return "port=" + std::to_string(port()); }
    zv::sim::SimUdpServer& server() { return *m_server; }
    // Adds a fault rule in its text form ("drop,code=35,count=1").
    bool Fault(const std::string& rule);

private:
    std::unique_ptr<zv::sim::SimUdpServer> m_server;
    std::string m_error;
};

}  // namespace zvtest
