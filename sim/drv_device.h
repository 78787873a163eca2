// A simulated SCSI device behind a SCSI generic node: it answers one SCSI
// command with its data buffer, the way SG_IO hands both to a driver.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zv {
namespace sim {

// What SG_IO writes back into the request header.
struct SgOutcome {
    uint8_t scsiStatus = 0;
    uint16_t hostStatus = 0;     // non-zero: the SCSI layer reports a host error
    uint16_t driverStatus = 0;
    int32_t resid = 0;
    int ioctlError = 0;          // non-zero: the SG_IO call itself fails with this errno
};

// Host status the stand-ins report for "busy, try again".
constexpr uint16_t kSimHostBusy = 0x02;

// The process whose SG_IO request a device is answering now: set by the
// supervisor of zodiviz-sgsim around each request; 0 when the devices are
// answered in the program's own process.
inline int& SgRequester() {
    static int pid = 0;
    return pid;
}

class SimScsiDevice {
public:
    virtual ~SimScsiDevice() = default;
    // One command: cdb (cdbLen bytes), data direction as SG_IO has it, and
    // the whole data buffer (read for to-device, written for from-device;
    // both for to-and-from).
    virtual SgOutcome Command(const uint8_t* cdb, size_t cdbLen, int direction, uint8_t* data,
                              size_t dataLen) = 0;
};

}  // namespace sim
}  // namespace zv
