// Drive-level services of the simulated firmware (code 28): ATA commands
// (IDENTIFY DEVICE, SMART) and SCSI commands passed to one drive, the
// firmware's numbered SMART functions, its off-line self-tests and its
// read/write test. State per drive lives in SimDrive::tests
// (sim/drive_tests.h); tests run on the task clock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/state.h"

namespace zv {
namespace sim {

class SimController;

// Installs the code-28 handler (SimController's constructor does).
void InstallDriveHandlers(SimController& c);

// A [drive] key of the drive tests: kUnknown when the key is not one of
// them, kBad with a message when its value is wrong.
enum class DriveKey : uint8_t { kUnknown, kOk, kBad };
DriveKey ParseDriveTestKey(const std::string& key, const std::string& value, SimDriveTests* tests, std::string* msg);

// The drive's pages as it answers them (512 bytes each); `tick` is the task
// clock, which decides the state of a running test.
std::vector<uint8_t> DriveIdentifyData(const SimDrive& d);
std::vector<uint8_t> DriveSmartData(const SimDrive& d, uint64_t tick);
std::vector<uint8_t> DriveSmartThresholds(const SimDrive& d);
// Its attributes: the defaults of its kind with the scenario's changes.
std::vector<SimSmartAttr> DriveAttributes(const SimDrive& d);
// Self-test execution status byte (upper four bits 0xF while one runs).
uint8_t DriveSelfTestStatus(const SimDriveTests& t, uint64_t tick);
// The 18-byte read/write test status.
std::vector<uint8_t> DriveRwTestStatus(const SimDrive& d, uint64_t tick);

// The drive a firmware drive index names: the slot on interface types 1 and
// 2; on type 3 the position in the drive map (enclosures of types 1 to 3 in
// order, every slot of each, empty ones included). False past the end.
bool DriveOfIndex(const SimState& st, uint8_t index, DriveAddr* out);

}  // namespace sim
}  // namespace zv
