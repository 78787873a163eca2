#include "transport/scsi_platform.h"

#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zv {

// The header's own constants must equal the kernel's, so any mismatch stops the build.
static_assert(SG_IO == kSgIoRequest, "SG_IO request number");
static_assert(SG_DXFER_TO_DEV == kSgDxferToDev && SG_DXFER_FROM_DEV == kSgDxferFromDev &&
                  SG_DXFER_TO_FROM_DEV == kSgDxferToFromDev,
              "SG_IO data directions");

// O_CLOEXEC keeps the node out of programs this process starts by exec.
int ScsiPlatform::OpenNode(const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); }
int ScsiPlatform::CloseNode(int fd) { return ::close(fd); }
int ScsiPlatform::SgIo(int fd, sg_io_hdr_t* hdr) { return ::ioctl(fd, SG_IO, hdr); }
std::string ScsiPlatform::ProcRoot() { return "/proc"; }
std::string ScsiPlatform::SysRoot() { return "/sys"; }

namespace {
ScsiPlatform* g_override = nullptr;
}

ScsiPlatform& CurrentScsiPlatform() {
    // Never destroyed: transports owned by the shell's global object close
    // their nodes through it while static objects are torn down at exit.
    static ScsiPlatform* const real = new ScsiPlatform();
    return g_override ? *g_override : *real;
}

void SetScsiPlatform(ScsiPlatform* platform) { g_override = platform; }

bool SubmitBufferCommand(ScsiPlatform& scsi, int fd, uint8_t* cdb, int direction, void* data,
                         uint32_t length, uint32_t timeoutMs, int* hostStatus) {
    uint8_t sense[32] = {};
    sg_io_hdr_t hdr;
    std::memset(&hdr, 0, sizeof hdr);
    // 'S' selects the SG_IO v3 header; cmd_len 10 matches the 10-byte buffer command blocks.
    hdr.interface_id = 'S';
    hdr.dxfer_direction = direction;
    hdr.cmd_len = 10;
    hdr.mx_sb_len = sizeof sense;
    hdr.dxfer_len = length;
    hdr.dxferp = data;
    hdr.cmdp = cdb;
    hdr.sbp = sense;
    hdr.timeout = timeoutMs;
    // On failure, *hostStatus is left untouched; the sense bytes are never passed back to the
    // caller.
    if (scsi.SgIo(fd, &hdr) < 0) return false;
    *hostStatus = hdr.host_status;
    return true;
}

}  // namespace zv
