// SAS adapter scenario files: the adapter and the topology behind it
// (format in sim/scenarios/README.md, "SAS adapter scenarios"). A bad file
// is refused as a whole with "file:line: message".
#pragma once
#include <string>

#include "sim/drv_sas.h"

namespace zv {
namespace sim {

struct SasScenario {
    SimSasAdapterState adapter;
    SimSasTopology topology;
};

bool ParseSasScenario(const std::string& text, const std::string& origin, SasScenario* out, std::string* err);
bool LoadSasScenarioFile(const std::string& path, SasScenario* out, std::string* err);

// A small machine: two SATA disks on a port multiplier, an expander with an
// enclosure holding a SAS and a SATA disk (the SAS one with an extra logical
// unit), fans, temperatures, voltages and power supplies, and a few events.
const char* DefaultSasScenarioText();

// Puts a scenario's adapter and topology into an adapter (the flash anew).
void ApplySasScenario(const SasScenario& sc, SimSasAdapter* adapter);

}  // namespace sim
}  // namespace zv
