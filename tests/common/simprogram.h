// The shipped simulator program, zodiviz-sim (through qemu-i386 on the i386
// build), serving one scenario file on a port of the system's choice for
// the length of a test.
#pragma once
#include <sys/types.h>

#include <string>

#include "proc.h"

namespace zvtest {

class SimProgram {
public:
    // Serves scenario text, written to NAME.scn in `dir`.
    SimProgram(const TempDir& dir, const std::string& name, const std::string& scenario);
    // Serves a scenario file as it is (a shipped one: ScenarioPath()).
    explicit SimProgram(const std::string& scenarioFile);
    ~SimProgram();
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    bool Ok() const { return started_ && !port_.empty(); }
    const std::string& Port() const { return port_; }
    // The tool of this build, one command line (words split at blanks) sent
    // to this simulator.
    ProcResult Tool(const std::string& line) const;

private:
    void Start(const std::string& scenarioFile, const std::string& readyFile);

    TempDir own_;
    pid_t pid_ = -1;
    bool started_ = false;
    std::string port_;
};

}  // namespace zvtest
