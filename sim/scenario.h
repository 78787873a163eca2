// Scenario files: the text that describes one simulated controller.
//
// INI-like: "[section]" or "[section INDEX]" headers, "key = value" lines,
// '#' starts a comment (outside double quotes). The format is documented in
// sim/scenarios/README.md. Errors name the file and the line; a bad file is
// refused as a whole.
#pragma once
#include <string>
#include <vector>

#include "sim/fault.h"
#include "sim/state.h"

namespace zv {
namespace sim {

struct Scenario {
    SimState state;
    std::vector<FaultRule> faults;
};

// Parses scenario text; `origin` names it in error messages ("file:line: ...").
bool ParseScenario(const std::string& text, const std::string& origin, Scenario* out, std::string* err);
// Reads and parses a scenario file.
bool LoadScenarioFile(const std::string& path, Scenario* out, std::string* err);

}  // namespace sim
}  // namespace zv
