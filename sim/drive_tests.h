// What a simulated drive knows about itself beyond the controller's drive
// record: its IDENTIFY data, SMART attributes and thresholds, the off-line
// self-test and the controller's read/write test running on it, and the
// pass-through requests a scenario makes it fail.
//
// Tests run on the task clock (SimRuntime::ticks): a test remembers the tick
// it started at, and its state is worked out from the clock when asked.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zv {
namespace sim {

struct SimSmartAttr {
    uint8_t id = 0;
    uint16_t flags = 0;
    uint8_t value = 100;
    uint8_t worst = 100;
    uint8_t threshold = 0;
    uint64_t raw = 0;    // 48 bits
};

// Pass-through requests a drive can be made to fail.
enum class DriveOp : uint8_t {
    kIdentify,      // ATA IDENTIFY DEVICE
    kSmartData,     // SMART attribute data (function 0, ATA 0xB0/0xD0)
    kThresholds,    // SMART thresholds (function 1, ATA 0xB0/0xD1)
    kPrepare,       // function 8
    kSelfTest,      // starting an off-line test (function 4, ATA 0xB0/0xD4)
    kRwStart,       // function 16
    kRwStop,        // function 17
    kRwStatus,      // function 18
    kScsi,          // any SCSI command (answered with CHECK CONDITION)
};

struct SimDriveTests {
    bool solidState = false;               // IDENTIFY word 217 = 1
    // Attributes: the defaults of the drive kind (unless cleared), each
    // replaced or joined by the scenario's own, at most 30 in all.
    bool attrsCleared = false;
    std::vector<SimSmartAttr> attrs;

    // Off-line tests: kind 0 data collection, 1 short, 2 extended.
    uint32_t shortTicks = 20;
    uint32_t extendedTicks = 100;
    uint32_t collectTicks = 10;
    uint8_t selfTestResult = 0;            // status nibble a self-test ends with
    int selfTestKind = -1;                 // 1 short, 2 extended; -1 none running or ended
    uint64_t selfTestStart = 0;
    uint8_t selfTestLast = 0;              // self-test status once no test runs (0x10 after an abort)
    bool collecting = false;               // a data collection was started at collectStart
    uint64_t collectStart = 0;

    // Read/write test.
    uint32_t rwTicksPerPercent = 2;
    uint32_t rwReadRate = 0;               // as reported: KB/s divided by 10 (0: from the drive kind)
    uint32_t rwWriteRate = 0;
    uint32_t rwReadErrors = 0;
    uint32_t rwWriteErrors = 0;
    enum class Rw : uint8_t { kNone, kStarted, kStopped } rw = Rw::kNone;
    uint8_t rwPercent = 0;
    uint64_t rwStart = 0;                  // running until rwPercent * rwTicksPerPercent ticks later

    std::set<DriveOp> failing;
    char failStatus = 'O';                 // status letter of a failed request
};

}  // namespace sim
}  // namespace zv
