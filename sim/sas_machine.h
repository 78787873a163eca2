// The devices behind a simulated SAS adapter: SAS and SATA disks (some with
// extra logical units), port multipliers, expanders and enclosures that
// answer SES pages, the event ring, and a firmware store per target. The
// adapter hands it every request of codes 0xF3 (devices), 0xF4 (events),
// 0xF6 function 4 (renumbering), 0xFA (SCSI pass-through) and 0xFB (ATA
// pass-through); rules can fail or drop any request first.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "saslib/sas_records.h"

namespace zv {
namespace sim {

struct SimSasDisk {
    uint8_t target = 0;
    bool sata = true;               // else SAS
    uint8_t deviceType = 0;         // SCSI peripheral type
    std::string model, serial, firmware;
    uint64_t blocks = 0;
    uint16_t rotation = 7200;
    uint64_t sasAddress = 0;
    uint32_t capabilities = 0;
    bool inMap = true;
    // Where it sits: direct (0), behind port multiplier `parent` port
    // `port` (2), or in slot `slot` of enclosure target `parent` (3).
    uint8_t attachment = 0;
    uint8_t parent = 0;
    uint8_t port = 0;
    uint8_t slot = 0;
    // Settings.
    bool writeCache = true;
    bool smart = true;
    uint8_t linkRate = 2;           // 1 1.5G, 2 3.0G, 3 6.0G
    uint8_t scsiId = 0;
    uint8_t smartStatus[4] = {};
    // Extra logical units (1..n) and their capacities in blocks.
    std::vector<uint64_t> luns;
    // S.M.A.R.T. attributes: id, value, worst, threshold, raw.
    struct Attr {
        uint8_t id, value, worst, threshold;
        uint64_t raw;
    };
    std::vector<Attr> attrs;
    bool selfTestRunning = false;
    bool downloadMicrocode = true;  // IDENTIFY word 83 bit 0
    // Firmware blocks received (block offset -> 512 bytes).
    std::map<uint32_t, std::vector<uint8_t>> firmwareBlocks;
};

struct SimSasPm {
    uint8_t target = 144;
    uint16_t vendorId = 0, deviceId = 0;
    uint8_t productRev = 0, pmRev = 0, ports = 0;
};

struct SimSasExpander {
    uint8_t target = 136;
    std::string vendor, product, revision;
    uint64_t sasAddress = 0;
    uint8_t phys = 0;
};

struct SimSesSensor {
    std::string name;
    int32_t value = 0;          // mV, rpm, degrees C; for power supplies 1 ok, 0 failed
    uint8_t flags = 0;          // temperatures: status byte 3 (UT/OT warning/failure bits)
    bool reading = true;        // temperatures: false reports no reading
};

struct SimSasEnclosure {
    uint8_t target = 128;
    std::string vendor, product, revision;
    uint8_t expander = 0;       // target of the expander it sits behind (0: none)
    uint8_t slots = 0;
    std::vector<std::string> slotNames;
    std::vector<bool> slotIdent;
    bool ident = false;
    std::vector<SimSesSensor> voltages, fans, supplies, temperatures;
    bool busy = false;              // answers the busy page instead of its configuration
    bool downloadMicrocode = true;  // lists page 0x0E among its pages
    uint8_t microcodeStatus = 0, microcodeAdditional = 0;
    uint32_t generation = 1;
    // Firmware store: buffer identifier -> image bytes received.
    std::map<uint8_t, std::vector<uint8_t>> firmware;
    std::vector<uint32_t> pieceOffsets;
    std::vector<std::vector<uint8_t>> controlPages;   // enclosure control pages received
};

// A rule that fails or drops requests: code, and optionally the function
// byte (the SCSI operation code for 0xFA, the ATA command for 0xFB), the
// target and the diagnostic page.
struct SimSasFault {
    uint8_t code = 0;
    int fn = -1;
    int target = -1;
    int page = -1;
    char status = 'H';
    bool drop = false;
    int skip = 0;       // matching requests let through first
    int count = -1;     // then this many are failed (-1: all)
};

struct SimSasEvent {
    uint32_t time = 0;
    uint16_t target = 0;
    uint8_t kind = 0;
    uint16_t type = 0;
    uint16_t location = 0;
    bool hasError = false;
    uint64_t error = 0;
};

struct SimSasTopology {
    std::map<uint8_t, SimSasDisk> disks;
    std::map<uint8_t, SimSasPm> pms;
    std::map<uint8_t, SimSasExpander> expanders;
    std::map<uint8_t, SimSasEnclosure> enclosures;
    std::vector<SimSasFault> faults;
    // Event ring: 128 entries of 32 bytes and the next write position.
    std::vector<uint8_t> ring = std::vector<uint8_t>(kSasEventRingSize * 32, 0);
    uint32_t writePos = 0;
    uint32_t clock = 0;          // packed time of the next event the firmware logs
    int remaps = 0;
    int clears = 0;

    void AddEvent(const SimSasEvent& e);
};

// Packs a date and time the way the adapter's event entries carry it.
uint32_t SasPackedTime(int year, int month, int day, int hour, int minute, int second);

// Answers the device, event, renumbering and pass-through requests; status
// letters as the adapter gives them ('F' no such device, 'G' a bad request,
// 'H' an unknown one). `handled` is false for codes it does not take.
std::vector<uint8_t> SasMachineRequest(SimSasTopology& t, uint8_t code, const uint8_t* data, size_t len,
                                       bool* handled);
// Applies the fault rules to one request: 0 go on, 1 drop (no reply), 2
// answer with *status.
int SasMachineFault(SimSasTopology& t, uint8_t code, const uint8_t* data, size_t len, char* status);

// The device record the adapter reports for (target, lun).
_HD_Info SasDeviceRecord(const SimSasTopology& t, uint8_t target, uint8_t lun);
// The SES pages of an enclosure.
std::vector<uint8_t> SesPage(const SimSasEnclosure& e, uint8_t page);

}  // namespace sim
}  // namespace zv
