// SAS driver pass-through transport: each exchange is one READ BUFFER
// command (SG_IO) on the adapter's virtual device (target 136, vendor
// "Movra") that carries the request frame to the SAS adapter's driver and
// brings the reply back in the same call.
#pragma once
#include <cstdint>

#include "transport/kivinterface.h"
#include "transport/passioctl.h"
#include "transport/scsi_platform.h"
#include "transport/sgscan.h"
#include "util/le.h"

namespace zv {

constexpr uint32_t kSasDataSize = 4132;

// The SAS driver's message buffer (4160 bytes, little-endian numbers).
struct _DUVARA_MSG {
    le32 headerLength;     // 28
    uint8_t signature[8];  // "DUVARA" and two zero bytes
    le32 timeout;          // 10000
    le32 controlCode;      // 0x90000801
    le32 returnCode;       // written by the driver
    le32 length;           // 4132 (recv) or the request length (send); on return the reply bytes
    uint8_t data[kSasDataSize];
};
static_assert(sizeof(_DUVARA_MSG) == 4160, "SAS driver message size");
static_assert(offsetof(_DUVARA_MSG, controlCode) == 16 && offsetof(_DUVARA_MSG, returnCode) == 20 &&
                  offsetof(_DUVARA_MSG, length) == 24 && offsetof(_DUVARA_MSG, data) == 28,
              "SAS driver message layout");

constexpr int32_t kSasAdapterTarget = 136;

class LinuxPassIoctlSASInterface : public KivInterface {
public:
    static constexpr int32_t kMTU = 1031;
    static constexpr int32_t kDefaultTimeOutSec = 60;

    explicit LinuxPassIoctlSASInterface(ScsiPlatform* platform = nullptr);
    ~LinuxPassIoctlSASInterface() override;

    // Looks at entry `position` of the SCSI device list; true when it is a
    // SAS adapter and its node could be opened (it stays open).
    bool init(int position);
    // The same with the list a discovery scanned once for all positions.
    bool init(SgDeviceList& list, int position);

    // One combined exchange: the request out, reply bytes back.
    int32_t recv(_IF_CMD_BLOCK* block) override;
    // One write message with the request (not used by the exchange).
    int32_t send(_IF_CMD_BLOCK* block) override;
    int32_t syncSend(_IF_CMD_BLOCK* block) override;
    int32_t getMTU() override { return kMTU; }
    intptr_t getDeviceHandle() override { return m_fd; }
    int32_t getFirmSpec() override { return 0; }

    bool ClearReadBuffer() { return true; }
    bool ClearWriteBuffer() { return true; }
    bool ClearReadWriteBuffer() override { return true; }

    const char* DevicePath() const { return m_devicePath; }
    std::string AddressText() const override { return m_devicePath; }

private:
    struct IoResult {
        bool ioctlOk = false;
        bool hostOk = false;
        uint32_t returnCode = 0;
        int32_t length = 0;
    };
    IoResult Message(bool read, const uint8_t* data, uint32_t dataLen);

    ScsiPlatform& m_scsi;
    int32_t m_fd = -1;
    char m_devicePath[255] = {};
    _DUVARA_MSG m_msg;
};

}  // namespace zv
