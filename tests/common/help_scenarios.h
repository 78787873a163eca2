// Scenario texts of the controllers whose help pages differ: a bare
// controller of each interface type, and one without composite volumes.
#pragma once
#include <string>

namespace zvtest {

// A bare controller of one interface type (1 SCSI, 2 SATA, 3 SAS).
inline std::string BareController(int interfaceType) {
    return "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\ninterface = " +
           std::to_string(interfaceType) + "\n";
}

// A SATA controller without composite (30/50/60) volume sets.
constexpr char kNoCompositeController[] = R"(
[controller]
interface = 2
slots = 4
max_raidsets = 4
max_volumes = 4
composite = 0
[drive 0]
capacity_gb = 100
)";

}  // namespace zvtest
