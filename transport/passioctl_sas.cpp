#include "transport/passioctl_sas.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "proto/frame.h"
#include "transport/sgscan.h"

namespace zv {

namespace {
constexpr char kSignature[8] = {'D', 'U', 'V', 'A', 'R', 'A', 0, 0};
}

LinuxPassIoctlSASInterface::LinuxPassIoctlSASInterface(ScsiPlatform* platform)
    : KivInterface(platform ? platform : &CurrentScsiPlatform()),
      m_scsi(platform ? *platform : CurrentScsiPlatform()) {
    m_timeOut = kDefaultTimeOutSec;
    std::memset(&m_msg, 0, sizeof m_msg);
}

LinuxPassIoctlSASInterface::~LinuxPassIoctlSASInterface() {
    if (m_fd != -1 && m_fd != 0) m_scsi.CloseNode(m_fd);
}

bool LinuxPassIoctlSASInterface::init(int position) {
    if (position < 0 || m_fd > 0) return false;
    DeviceList list;
    int count = list_sg_devices(&list);
    if (position >= count) return false;
    const _DEVICE_INFO& e = list[position];
    if (e.hctl.t != kSasAdapterTarget || std::strncmp(e.vendor, "Movra", 5) != 0) return false;
    std::snprintf(m_devicePath, sizeof m_devicePath, "%.254s", e.devicePath);
    int fd = m_scsi.OpenNode(m_devicePath, O_RDWR | O_NONBLOCK);
    if (fd == 0) {
        // Descriptor 0 is never taken for the adapter.
        m_scsi.CloseNode(fd);
        fd = -1;
    }
    m_fd = fd;
    return m_fd != -1;
}

LinuxPassIoctlSASInterface::IoResult LinuxPassIoctlSASInterface::Message(bool read, const uint8_t* data,
                                                                         uint32_t dataLen) {
    IoResult r;
    std::memset(&m_msg, 0, sizeof m_msg);
    m_msg.headerLength = kPassHeaderLength;
    std::memcpy(m_msg.signature, kSignature, sizeof kSignature);
    m_msg.timeout = kPassMsgTimeout;
    m_msg.controlCode = kPassCodeRead;
    if (dataLen > kSasDataSize) dataLen = kSasDataSize;
    if (data && dataLen) std::memcpy(m_msg.data, data, dataLen);
    m_msg.length = read ? kSasDataSize : dataLen;

    uint8_t cdb[kPassCdbLength] = {};
    cdb[0] = read ? kScsiReadBuffer : kScsiWriteBuffer;
    if (read) {
        cdb[1] = 0x01;
        cdb[2] = 0xF0;
    }
    int hostStatus = 0;
    if (!SubmitBufferCommand(m_scsi, m_fd, cdb, read ? kSgDxferToFromDev : kSgDxferToDev, &m_msg, sizeof m_msg, kPassSgTimeoutMs, &hostStatus))
        return r;
    r.ioctlOk = true;
    r.hostOk = hostStatus == 0;
    r.returnCode = m_msg.returnCode;
    r.length = static_cast<int32_t>(m_msg.length.get());
    return r;
}

int32_t LinuxPassIoctlSASInterface::send(_IF_CMD_BLOCK* block) {
    if (!block) return IF_ERR_NO_BLOCK;
    uintptr_t want = block->writeBuffer ? block->writeLength : 0;
    uint32_t len = want < kSasDataSize ? static_cast<uint32_t>(want) : kSasDataSize;
    IoResult r = Message(false, block->writeBuffer, len);
    if (!r.ioctlOk) return IF_ERR_IOCTL;
    if (!r.hostOk) return 0;
    if (r.returnCode == kDrvRcGone) return IF_ERR_CTRL_FAILED;
    return static_cast<int32_t>(len);
}

int32_t LinuxPassIoctlSASInterface::recv(_IF_CMD_BLOCK* block) {
    if (!block) return IF_ERR_NO_BLOCK;
    uintptr_t want = block->writeBuffer ? block->writeLength : 0;
    uint32_t len = want < kSasDataSize ? static_cast<uint32_t>(want) : kSasDataSize;
    IoResult r = Message(true, block->writeBuffer, len);
    if (!r.ioctlOk) return IF_ERR_IOCTL;
    if (!r.hostOk) {
        block->status = IF_ERR_SAS_OTHER;
        return IF_ERR_SAS_OTHER;
    }
    if (r.returnCode != kDrvRcOk && r.returnCode != kDrvRcError) {
        int32_t code = r.returnCode == kDrvRcGone ? IF_ERR_CTRL_FAILED : IF_ERR_SAS_OTHER;
        block->status = code;
        return code;
    }
    if (r.length <= 0) return 0;
    // The driver's length is trusted only as far as its data area and the
    // caller's buffer reach.
    uint32_t got = static_cast<uint32_t>(r.length) < kSasDataSize ? static_cast<uint32_t>(r.length)
                                                                  : kSasDataSize;
    uintptr_t room = block->readBuffer ? block->readLength : 0;
    uint32_t n = room < got ? static_cast<uint32_t>(room) : got;
    if (n) std::memcpy(block->readBuffer, m_msg.data, n);
    block->status = r.returnCode == kDrvRcOk ? 0 : IF_ERR_SAS_DATA;
    return static_cast<int32_t>(n);
}

int32_t LinuxPassIoctlSASInterface::syncSend(_IF_CMD_BLOCK* block) {
    if (!block) return IF_ERR_NO_BLOCK;
    int32_t (*frameLength)(uint8_t*, uint32_t) =
        block->getFrameLength ? block->getFrameLength : &get_frame_length;
    const int64_t budgetFull = static_cast<int64_t>(block->timeOut / kIfPollIntervalMs);
    int64_t budget = budgetFull;

    std::vector<uint8_t> staging(kIfStagingSize, 0);
    _IF_CMD_BLOCK local = *block;
    local.writeLength = block->writeBuffer ? (block->writeLength < kSasDataSize ? block->writeLength
                                                                                : kSasDataSize)
                                           : 0;
    local.status = 0;
    uint32_t total = 0;
    int64_t expected = -1;
    for (;;) {
        uint32_t room = kIfStagingSize - total;
        if (room == 0) return IF_ERR_READ;   // the reply does not fit the staging buffer
        local.readBuffer = staging.data() + total;
        local.readLength = room;
        int32_t r = recv(&local);
        if (r < 0) {
            block->status = local.status;
            return r;
        }
        if (r == 0) {
            IdleWait(true);
            if (--budget < 0) return IF_ERR_RECV_TIMEOUT;
            continue;
        }
        budget = budgetFull;
        total += static_cast<uint32_t>(r) < room ? static_cast<uint32_t>(r) : room;
        if (expected < 0) {
            int32_t e = frameLength(staging.data(), total);
            if (e == -1) continue;
            if (e < -1) return static_cast<int32_t>(total);
            expected = e;
            if (static_cast<uint64_t>(expected) > kIfStagingSize) return IF_ERR_READ;
        }
        if (total >= static_cast<uint64_t>(expected)) {
            block->status = local.status;
            uintptr_t cap = block->readBuffer ? block->readLength : 0;
            if (total > cap) return 0;
            std::memcpy(block->readBuffer, staging.data(), total);
            return static_cast<int32_t>(total);
        }
    }
}

}  // namespace zv
