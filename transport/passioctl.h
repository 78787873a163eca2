// Driver pass-through transport: controller frames carried to a local RAID
// controller by its driver, in message buffers that travel in SCSI WRITE
// BUFFER / READ BUFFER commands (SG_IO) on the controller's SCSI generic
// node. The driver shows each controller as a processor device at target 16
// with the vendor "Movra".
#pragma once
#include <cstdint>
#include <mutex>

#include "transport/kivinterface.h"
#include "transport/scsi_platform.h"
#include "transport/sgscan.h"
#include "util/le.h"

namespace zv {

// Control codes of the driver's message buffer.
constexpr uint32_t kPassCodeRead = 0x90000801;       // read a message from the controller
constexpr uint32_t kPassCodeWrite = 0x90000802;      // write a message to the controller
constexpr uint32_t kPassCodeClearRead = 0x90000803;  // clear the driver's read buffer
constexpr uint32_t kPassCodeClearWrite = 0x90000804; // clear the driver's write buffer
constexpr uint32_t kPassCodeFirmSpec = 0x9000080A;   // firmware interface revision

// Return codes the drivers write.
constexpr uint32_t kDrvRcOk = 1;
constexpr uint32_t kDrvRcError = 6;
constexpr uint32_t kDrvRcGone = 136;   // controller failed or inactive

constexpr uint32_t kPassHeaderLength = 28;
constexpr uint32_t kPassMsgTimeout = 10000;
constexpr uint32_t kPassDataSize = 1032;

// The RAID driver's message buffer (1060 bytes, little-endian numbers).
struct _RAZEVA_MSG {
    le32 headerLength;     // 28
    uint8_t signature[8];  // "RAZEVA" and two zero bytes
    le32 timeout;          // 10000
    le32 controlCode;
    le32 returnCode;       // written by the driver
    le32 length;           // data bytes: set by the program on a write, by the driver on a read
    uint8_t data[kPassDataSize];
};
static_assert(sizeof(_RAZEVA_MSG) == 1060, "RAID driver message size");
static_assert(offsetof(_RAZEVA_MSG, signature) == 4 && offsetof(_RAZEVA_MSG, timeout) == 12 &&
                  offsetof(_RAZEVA_MSG, controlCode) == 16 && offsetof(_RAZEVA_MSG, returnCode) == 20 &&
                  offsetof(_RAZEVA_MSG, length) == 24 && offsetof(_RAZEVA_MSG, data) == 28,
              "RAID driver message layout");

constexpr uint8_t kScsiWriteBuffer = 0x3B;
constexpr uint8_t kScsiReadBuffer = 0x3C;
constexpr uint32_t kPassCdbLength = 10;
// Bytes 1 and 2 of the drivers' buffer commands: the vendor-specific buffer
// mode and the buffer the drivers answer on.
constexpr uint8_t kPassCdbMode = 0x01;
constexpr uint8_t kPassCdbBufferId = 0xF0;
constexpr uint32_t kPassSenseLength = 32;
constexpr uint32_t kPassSgTimeoutMs = 60000;

// The 10-byte command block for one control code: WRITE BUFFER for write
// and the clears, READ BUFFER for read and the firmware interface revision.
void BuildPassCdb(uint32_t controlCode, uint8_t cdb[kPassCdbLength]);

class LinuxPassIoctlInterface : public KivInterface {
public:
    static constexpr int32_t kMTU = 1031;
    static constexpr int32_t kDefaultTimeOutSec = 60;
    static constexpr int kOpenAttempts = 180;
    static constexpr uint32_t kOpenRetryMs = 1000;
    static constexpr uintptr_t kFlagOpen = 0x1;
    static constexpr uintptr_t kFlagClosed = 0x2;

    // The platform defaults to CurrentScsiPlatform() at construction.
    explicit LinuxPassIoctlInterface(ScsiPlatform* platform = nullptr);
    ~LinuxPassIoctlInterface() override;

    // True when SCSI generic device n belongs to the RAID driver (procfs
    // probe, else sysfs probe); the device path becomes "/dev/sg<n>". Opens
    // nothing.
    bool init(int n);
    // The same answer as init(n), with the procfs tables taken from `nodes`,
    // which a discovery reads once for all the numbers it tries. The sysfs
    // files of a node whose procfs line shows another maker's vendor are not
    // read: the kernel shows one vendor in both places, so they could only
    // fail the probe.
    bool init(int n, const SgNodeTable& nodes);
    bool init1(int n);
    bool init2(int n);

    int32_t send(_IF_CMD_BLOCK* block) override;
    int32_t recv(_IF_CMD_BLOCK* block) override;
    int32_t syncSend(_IF_CMD_BLOCK* block) override;
    int32_t getMTU() override { return kMTU; }
    intptr_t getDeviceHandle() override { return 0; }
    // Open the node exclusively / close it. A busy node (EBUSY) is tried
    // again a second later, 180 attempts in all; any other error gives up at
    // once (the exchange then fails with -3).
    void requirelock() override;
    void releaselock() override;
    int32_t getFirmSpec() override;

    bool ClearReadBuffer();
    bool ClearWriteBuffer();
    bool ClearReadWriteBuffer() override;

    const char* DevicePath() const { return m_devicePath; }
    std::string AddressText() const override { return m_devicePath; }
    uintptr_t StateFlags() const { return m_flags; }

private:
    // The sysfs files of node n (vendor, state, type) name a controller of
    // this driver; init2 without its first step.
    bool DeviceIsController(int n);

    struct IoResult {
        bool ioctlOk = false;
        bool hostOk = false;
        uint32_t returnCode = 0;
        int32_t length = 0;
    };
    // One message through SG_IO: `data` (dataLen bytes, at most the data
    // area) goes out on a write; on a read the data area comes back in m_msg.
    IoResult Message(uint32_t controlCode, const uint8_t* data, uint32_t dataLen, uint32_t sgTimeoutMs);

    ScsiPlatform& m_scsi;
    int32_t m_fd = -1;
    uintptr_t m_flags = kFlagClosed;
    std::mutex m_lock;
    char m_devicePath[255] = {};
    _RAZEVA_MSG m_msg;
    // Bytes of one read message that did not fit the caller's buffer; they
    // are handed out by the next recv of the same exchange.
    uint8_t m_carry[kPassDataSize];
    uint32_t m_carryLen = 0;
    uint32_t m_carryPos = 0;
};

}  // namespace zv
