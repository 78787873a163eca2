// What the SCSI pass-through transports and the SCSI generic scan touch of
// the operating system: opening and closing device nodes, the SG_IO request,
// and where procfs and sysfs are mounted. It extends the transport platform
// (sleeping, the clock), so every wait of these transports goes through it
// as well.
//
// Production code uses the process-wide instance returned by
// CurrentScsiPlatform(): real system calls on "/proc" and "/sys". A test
// installs a stand-in with SetScsiPlatform() before it creates transports;
// each transport keeps the instance it was created with.
#pragma once
#include <cstdint>
#include <string>

#include <scsi/sg.h>

#include "transport/platform.h"

namespace zv {

class ScsiPlatform : public Platform {
public:
    // open(2): a descriptor, or -1 with the error in LastError().
    virtual int OpenNode(const char* path, int flags);
    virtual int CloseNode(int fd);
    // ioctl(fd, SG_IO, hdr): 0 on success, -1 on failure.
    virtual int SgIo(int fd, sg_io_hdr_t* hdr);
    // Mount points of procfs and sysfs, without a trailing slash.
    virtual std::string ProcRoot();
    virtual std::string SysRoot();
};

// Submits one 10-byte buffer command with `length` bytes of message at
// `data` in `direction`, a 32-byte sense area and the time-out. False when
// the ioctl itself failed; otherwise *hostStatus is the SCSI layer's.
bool SubmitBufferCommand(ScsiPlatform& scsi, int fd, uint8_t* cdb, int direction, void* data,
                         uint32_t length, uint32_t timeoutMs, int* hostStatus);

// The instance new transports and scans use.
ScsiPlatform& CurrentScsiPlatform();
// Installs a stand-in (nullptr: back to the real system). The caller keeps
// ownership and must keep it alive while transports created under it live.
void SetScsiPlatform(ScsiPlatform* platform);

// SCSI generic request number and the data directions the transports use.
constexpr unsigned long kSgIoRequest = 0x2285;
constexpr int kSgDxferToDev = -2;
constexpr int kSgDxferFromDev = -3;
constexpr int kSgDxferToFromDev = -4;

}  // namespace zv
