// Answers the SG_IO requests of another process from simulated devices.
//
// The supervised program runs unmodified under a seccomp filter that turns
// its ioctl(fd, SG_IO, hdr) calls into user notifications. For each one the
// supervisor finds the node the descriptor names (/proc/PID/fd), reads the
// request header, the command block and the data out of the program's
// memory (/proc/PID/mem), lets the device answer, writes the data and the
// status fields back, and completes the call with 0.
//
// The request header is decoded from bytes in the layout of the program's
// architecture (x86-64 or i386), never by casting the program's memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "sim/drv_device.h"
#include "util/le.h"

namespace zv {
namespace sim {

// sg_io_hdr as an x86-64 program lays it out (88 bytes).
struct SgIoHdr64 {
    le32 interfaceId;
    le32 dxferDirection;
    uint8_t cmdLen;
    uint8_t mxSbLen;
    le16 iovecCount;
    le32 dxferLen;
    le64 dxferp;
    le64 cmdp;
    le64 sbp;
    le32 timeout;
    le32 flags;
    le32 packId;
    uint8_t pad52[4];
    le64 usrPtr;
    uint8_t status;
    uint8_t maskedStatus;
    uint8_t msgStatus;
    uint8_t sbLenWr;
    le16 hostStatus;
    le16 driverStatus;
    le32 resid;
    le32 duration;
    le32 info;
    uint8_t pad84[4];
};
static_assert(sizeof(SgIoHdr64) == 88, "x86-64 SG_IO header size");
static_assert(offsetof(SgIoHdr64, dxferp) == 16 && offsetof(SgIoHdr64, cmdp) == 24 &&
                  offsetof(SgIoHdr64, timeout) == 40 && offsetof(SgIoHdr64, status) == 64 &&
                  offsetof(SgIoHdr64, hostStatus) == 68 && offsetof(SgIoHdr64, resid) == 72 &&
                  offsetof(SgIoHdr64, info) == 80,
              "x86-64 SG_IO header layout");

// sg_io_hdr as an i386 program lays it out (64 bytes).
struct SgIoHdr32 {
    le32 interfaceId;
    le32 dxferDirection;
    uint8_t cmdLen;
    uint8_t mxSbLen;
    le16 iovecCount;
    le32 dxferLen;
    le32 dxferp;
    le32 cmdp;
    le32 sbp;
    le32 timeout;
    le32 flags;
    le32 packId;
    le32 usrPtr;
    uint8_t status;
    uint8_t maskedStatus;
    uint8_t msgStatus;
    uint8_t sbLenWr;
    le16 hostStatus;
    le16 driverStatus;
    le32 resid;
    le32 duration;
    le32 info;
};
static_assert(sizeof(SgIoHdr32) == 64, "i386 SG_IO header size");
static_assert(offsetof(SgIoHdr32, dxferp) == 16 && offsetof(SgIoHdr32, timeout) == 28 &&
                  offsetof(SgIoHdr32, status) == 44 && offsetof(SgIoHdr32, hostStatus) == 48 &&
                  offsetof(SgIoHdr32, info) == 60,
              "i386 SG_IO header layout");

// The fields of a request header that matter, in either layout.
struct SgRequest {
    int32_t interfaceId = 0;
    int32_t direction = 0;
    uint8_t cmdLen = 0;
    uint16_t iovecCount = 0;
    uint32_t dxferLen = 0;
    uint64_t dxferp = 0;
    uint64_t cmdp = 0;
};

enum class SgAbi { kX86_64, kI386 };

size_t SgHeaderSize(SgAbi abi);
// Decodes a header of SgHeaderSize(abi) bytes.
SgRequest DecodeSgHeader(SgAbi abi, const uint8_t* bytes);
// Writes the status fields of an outcome into a header's bytes.
void EncodeSgOutcome(SgAbi abi, const SgOutcome& outcome, uint8_t* bytes);

// The memory of the supervised program.
class TargetMemory {
public:
    virtual ~TargetMemory() = default;
    virtual bool Read(uint64_t address, void* out, size_t len) = 0;
    virtual bool Write(uint64_t address, const void* data, size_t len) = 0;
};

// The largest data transfer the stand-ins take.
constexpr uint32_t kMaxSgTransfer = 65536;

// Runs one SG_IO request whose header sits at `hdrAddress` in `mem` against
// `device`. Returns 0 (the ioctl's result) or a negative errno for the call.
int ServeSgIo(TargetMemory& mem, SgAbi abi, uint64_t hdrAddress, SimScsiDevice& device);

// Forks and runs `argv` under the SG_IO filter, answering its requests from
// the devices named by node path, until it ends. Returns its exit status
// (128 + signal when killed), or -1 with a message when it could not start.
//
// Exclusive opens of a node behave as the SCSI generic driver makes them:
// one fails with EBUSY while another process (the program or any process it
// starts) holds the node from an earlier exclusive open; heldRefusals (may
// be null) counts those refusals per node path.
//
// busyOpens (may be null): for each node path, how many exclusive opens of
// it fail with EBUSY, as when a process outside holds the node; the counts
// go down as opens are refused.
int SuperviseProgram(char* const* argv, const std::map<std::string, SimScsiDevice*>& devices,
                     std::map<std::string, int>* busyOpens, std::string* err,
                     std::map<std::string, int>* heldRefusals = nullptr);

// Where the supervisor finds the processes' memory and descriptors: "/proc"
// unless the program's /proc was replaced by a folder of links (a machine
// that shows the procfs tables on a host without them).
void SetSupervisorProcRoot(const std::string& root);

}  // namespace sim
}  // namespace zv
