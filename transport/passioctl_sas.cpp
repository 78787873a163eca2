/*
 * Carries request and reply frames between the program and a SAS adapter's driver in one fixed
 * message buffer, m_msg, sent by SG_IO on the adapter's node. init picks a device-list entry at
 * target 136 with vendor "Movra" and keeps its node open until destruction. Message fills the
 * buffer, submits it and reads back the driver's return code and length. recv is the combined
 * command the exchange loop uses, send is a write-only variant, and syncSend runs RunExchange over
 * recv and then wipes the buffer.
 */
#include "transport/passioctl_sas.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "proto/frame.h"
#include "transport/sgscan.h"

namespace zv {

namespace {
constexpr char kSignature[8] = {'D', 'U', 'V', 'A', 'R', 'A', 0, 0};
}

// KivInterface and m_scsi are given the same platform: the one passed in, or else the current
// process-wide one.
LinuxPassIoctlSASInterface::LinuxPassIoctlSASInterface(ScsiPlatform* platform)
    : KivInterface(platform ? platform : &CurrentScsiPlatform()),
      m_scsi(platform ? *platform : CurrentScsiPlatform()) {
    m_timeOut = kDefaultTimeOutSec;
    std::memset(&m_msg, 0, sizeof m_msg);
}

LinuxPassIoctlSASInterface::~LinuxPassIoctlSASInterface() {
    // Descriptor 0 is treated as no node, because init never stores it.
    if (m_fd != -1 && m_fd != 0) m_scsi.CloseNode(m_fd);
}

bool LinuxPassIoctlSASInterface::init(int position) {
    // An interface that already holds an open node refuses a second init, so that node is not
    // replaced.
    if (position < 0 || m_fd > 0) return false;
    SgDeviceList list;
    return init(list, position);
}

bool LinuxPassIoctlSASInterface::init(SgDeviceList& list, int position) {
    if (position < 0 || m_fd > 0 || position >= list.Count()) return false;
    // The target is in the entry's name: other devices cost no file read.
    if (list.Address(position).t != kSasAdapterTarget) return false;
    const _DEVICE_INFO* entry = list.Entry(position);
    if (!entry) return false;
    const _DEVICE_INFO& e = *entry;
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
    // The whole buffer is cleared on each call, so no bytes of an earlier request or reply remain
    // beside the new data.
    std::memset(&m_msg, 0, sizeof m_msg);
    m_msg.headerLength = kPassHeaderLength;
    std::memcpy(m_msg.signature, kSignature, sizeof kSignature);
    m_msg.timeout = kPassMsgTimeout;
    m_msg.controlCode = kPassCodeRead;
    if (dataLen > kSasDataSize) dataLen = kSasDataSize;
    if (data && dataLen) std::memcpy(m_msg.data, data, dataLen);
    // On a read, the length offers the driver the whole data area, 4132 bytes, for its reply; on a
    // write, it is the request length.
    m_msg.length = read ? kSasDataSize : dataLen;

    uint8_t cdb[kPassCdbLength] = {};
    cdb[0] = read ? kScsiReadBuffer : kScsiWriteBuffer;
    if (read) {
        cdb[1] = kPassCdbMode;
        cdb[2] = kPassCdbBufferId;
    }
    int hostStatus = 0;
    // A read moves the buffer both ways: the request goes out and the driver's reply comes back
    // into m_msg.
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
    // Return codes other than kDrvRcOk and kDrvRcError end the call with no data; kDrvRcError
    // still delivers its bytes but sets the status to IF_ERR_SAS_DATA.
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
    // For example, a driver length of 5000 is cut to 4132, and with 1024 bytes of caller room,
    // 1024 bytes are copied; the rest of that reply is not kept.
    uint32_t n = room < got ? static_cast<uint32_t>(room) : got;
    if (n) std::memcpy(block->readBuffer, m_msg.data, n);
    block->status = r.returnCode == kDrvRcOk ? 0 : IF_ERR_SAS_DATA;
    return static_cast<int32_t>(n);
}

int32_t LinuxPassIoctlSASInterface::syncSend(_IF_CMD_BLOCK* block) {
    if (!block) return IF_ERR_NO_BLOCK;
    // The receive half of the shared loop: every recv is one combined
    // command that carries the request (cut to the data area) and brings
    // back what the adapter has answered so far, with its status.
    ExchangeParams p;
    p.timeOutMs = block->timeOut;
    p.stagingSize = kIfStagingSize;
    p.sendHalf = false;
    p.recvWholeRoom = true;
    p.passStatus = true;
    p.passRecvError = true;
    const int32_t r = RunExchange(block, p);
    // The request may carry a password; nothing of it stays in the message.
    std::memset(&m_msg, 0, sizeof m_msg);
    return r;
}

}  // namespace zv
