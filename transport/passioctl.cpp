#include "transport/passioctl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zv {

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

constexpr char kSignature[8] = {'R', 'A', 'Z', 'E', 'V', 'A', 0, 0};
constexpr char kVendor[] = "Movra";
constexpr int kVendorLen = 5;
constexpr int32_t kControllerTarget = 16;
constexpr int32_t kProcessorType = 3;

// One line of up to size - 1 characters; the rest of a longer line is
// skipped so that the next call reads the next line. False at the end.
bool ReadLine(FILE* f, char* buf, size_t size) {
    if (!std::fgets(buf, static_cast<int>(size), f)) return false;
    size_t n = std::strlen(buf);
    if (n > 0 && buf[n - 1] == '\n') {
        buf[n - 1] = 0;
        return true;
    }
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
    return true;
}

// Nine decimal numbers separated by blanks, as the procfs devices table has
// them. False when the line holds fewer (or a number out of range).
bool ParseNine(const char* line, int32_t out[9]) {
    const char* p = line;
    for (int i = 0; i < 9; ++i) {
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(p, &end, 10);
        if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
        out[i] = static_cast<int32_t>(v);
        p = end;
    }
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The first blank-separated word of a small file, at most size - 1
// characters. False when the file cannot be opened or holds no word. Read
// with plain system calls: discovery reads one of these per SCSI generic
// node, and a stdio stream would add a buffer and a stat to each.
bool ReadWord(const std::string& path, char* out, size_t size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[512];
    size_t n = 0;
    bool inWord = false, done = false;
    while (!done) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (IsBlank(buf[i])) {
                if (inWord) {
                    done = true;
                    break;
                }
                continue;
            }
            inWord = true;
            if (n + 1 < size) out[n++] = buf[i];
        }
    }
    ::close(fd);
    out[n] = 0;
    return n > 0;
}

// Line n of both procfs tables describes a controller of this driver.
bool ProcLineIsController(const char* strLine, const char* devLine) {
    // The vendor first: on a machine of disks most lines end there, and
    // their nine numbers need not be parsed.
    if (std::strncmp(strLine, kVendor, kVendorLen) != 0) return false;
    int32_t v[9];   // host, channel, target, lun, type, opens, depth, busy, online
    if (!ParseNine(devLine, v)) return false;
    return v[2] == kControllerTarget && v[4] == kProcessorType && v[8] == 1;
}

// The vendor in line n of device_strs is the inquiry vendor the sysfs
// "vendor" file of node n shows (both are the kernel's copy of the same
// eight characters), so the first word of that line is the word the sysfs
// probe would read whenever the vendor holds one. When that word is another
// maker's, the sysfs probe can only fail and its files need not be read:
// with hundreds of disks this spares an open, a read and a close of each.
// A blank vendor (the line's first word is then the model's) proves
// nothing and leaves the decision to sysfs.
bool ProcVendorRulesOutSysfs(const char* strLine) {
    const char* p = strLine;
    while (*p && IsBlank(*p)) ++p;
    return std::strncmp(p, kVendor, kVendorLen) != 0;
}

std::string SysPath(ScsiPlatform& p, int n, const char* suffix) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d", n);
    return p.SysRoot() + "/class/scsi_generic/sg" + buf + suffix;
}

}  // namespace

void BuildPassCdb(uint32_t controlCode, uint8_t cdb[kPassCdbLength]) {
    std::memset(cdb, 0, kPassCdbLength);
    bool read = controlCode == kPassCodeRead || controlCode == kPassCodeFirmSpec;
    cdb[0] = read ? kScsiReadBuffer : kScsiWriteBuffer;
    cdb[1] = kPassCdbMode;
    cdb[2] = kPassCdbBufferId;
    cdb[5] = static_cast<uint8_t>(controlCode >> 24);
    cdb[6] = static_cast<uint8_t>(controlCode >> 16);
    cdb[7] = static_cast<uint8_t>(controlCode >> 8);
    cdb[8] = static_cast<uint8_t>(controlCode);
}

LinuxPassIoctlInterface::LinuxPassIoctlInterface(ScsiPlatform* platform)
    : KivInterface(platform ? platform : &CurrentScsiPlatform()),
      m_scsi(platform ? *platform : CurrentScsiPlatform()) {
    m_timeOut = kDefaultTimeOutSec;
    std::memset(&m_msg, 0, sizeof m_msg);
    std::memset(m_carry, 0, sizeof m_carry);
}

LinuxPassIoctlInterface::~LinuxPassIoctlInterface() {
    DropLock();   // a lock still held closes the node and frees the mutex
    if (m_fd != -1 && m_fd != 0) m_scsi.CloseNode(m_fd);
}

bool LinuxPassIoctlInterface::init(int n) {
    if (n < 0) return false;
    if (!init1(n) && !init2(n)) return false;
    std::snprintf(m_devicePath, sizeof m_devicePath, "%s%d", "/dev/sg", n);
    return true;
}

bool LinuxPassIoctlInterface::init(int n, const SgNodeTable& nodes) {
    if (n < 0) return false;
    const size_t i = static_cast<size_t>(n);
    bool proc = nodes.procfs && i < nodes.devices.size() && i < nodes.strs.size() &&
                ProcLineIsController(nodes.strs[i].c_str(), nodes.devices[i].c_str());
    if (!proc) {
        if (nodes.procfs && i < nodes.strs.size() && ProcVendorRulesOutSysfs(nodes.strs[i].c_str())) return false;
        // A listed class entry exists (what init2 asks of stat first): a
        // dangling one fails at its first file all the same.
        bool listed = std::binary_search(nodes.sysfs.begin(), nodes.sysfs.end(), n);
        if (nodes.sysfsListed ? !(listed && DeviceIsController(n)) : !init2(n)) return false;
    }
    std::snprintf(m_devicePath, sizeof m_devicePath, "%s%d", "/dev/sg", n);
    return true;
}

bool LinuxPassIoctlInterface::init1(int n) {
    std::string dir = m_scsi.ProcRoot() + "/scsi/sg";
    FilePtr devices(std::fopen((dir + "/devices").c_str(), "r"));
    FilePtr strs(std::fopen((dir + "/device_strs").c_str(), "r"));
    if (!devices || !strs) return false;
    char strLine[4096];
    char devLine[512];
    for (int i = 0; i <= n; ++i) {
        if (!ReadLine(strs.get(), strLine, sizeof strLine)) return false;
        if (!ReadLine(devices.get(), devLine, sizeof devLine)) return false;
        if (i < n) continue;
        return ProcLineIsController(strLine, devLine);
    }
    return false;
}

bool LinuxPassIoctlInterface::init2(int n) {
    struct stat st;
    if (stat(SysPath(m_scsi, n, "").c_str(), &st) != 0) return false;
    return DeviceIsController(n);
}

bool LinuxPassIoctlInterface::DeviceIsController(int n) {
    char word[256];
    if (!ReadWord(SysPath(m_scsi, n, "/device/vendor"), word, sizeof word)) return false;
    if (std::strncmp(word, kVendor, kVendorLen) != 0) return false;
    if (!ReadWord(SysPath(m_scsi, n, "/device/state"), word, sizeof word)) return false;
    if (std::strncmp(word, "running", 7) != 0) return false;
    if (!ReadWord(SysPath(m_scsi, n, "/device/type"), word, sizeof word)) return false;
    char* end = nullptr;
    errno = 0;
    long type = std::strtol(word, &end, 10);
    return end != word && errno != ERANGE && type == kProcessorType;
}

LinuxPassIoctlInterface::IoResult LinuxPassIoctlInterface::Message(uint32_t controlCode,
                                                                   const uint8_t* data,
                                                                   uint32_t dataLen,
                                                                   uint32_t sgTimeoutMs) {
    IoResult r;
    std::memset(&m_msg, 0, sizeof m_msg);
    m_msg.headerLength = kPassHeaderLength;
    std::memcpy(m_msg.signature, kSignature, sizeof kSignature);
    m_msg.timeout = kPassMsgTimeout;
    m_msg.controlCode = controlCode;
    if (dataLen > kPassDataSize) dataLen = kPassDataSize;
    if (data && dataLen) std::memcpy(m_msg.data, data, dataLen);
    m_msg.length = data ? dataLen : 0;

    uint8_t cdb[kPassCdbLength];
    BuildPassCdb(controlCode, cdb);
    int hostStatus = 0;
    if (!SubmitBufferCommand(m_scsi, m_fd, cdb, cdb[0] == kScsiReadBuffer ? kSgDxferFromDev : kSgDxferToDev, &m_msg, sizeof m_msg, sgTimeoutMs, &hostStatus))
        return r;
    r.ioctlOk = true;
    r.hostOk = hostStatus == 0;
    r.returnCode = m_msg.returnCode;
    r.length = static_cast<int32_t>(m_msg.length.get());
    return r;
}

int32_t LinuxPassIoctlInterface::send(_IF_CMD_BLOCK* block) {
    if (!block) return IF_ERR_NO_BLOCK;
    if (!(m_flags & kFlagOpen)) return IF_ERR_WRITE;
    uintptr_t want = block->writeBuffer ? block->writeLength : 0;
    uint32_t len = want < kPassDataSize ? static_cast<uint32_t>(want) : kPassDataSize;
    IoResult r = Message(kPassCodeWrite, block->writeBuffer, len, kPassSgTimeoutMs);
    if (!r.ioctlOk) return IF_ERR_IOCTL;
    if (!r.hostOk) return 0;
    if (r.returnCode == kDrvRcGone) return IF_ERR_CTRL_FAILED;
    if (r.returnCode == kDrvRcError) return IF_ERR_WRITE;
    return static_cast<int32_t>(len);
}

int32_t LinuxPassIoctlInterface::recv(_IF_CMD_BLOCK* block) {
    if (!block) return IF_ERR_NO_BLOCK;
    uint8_t* out = block->readBuffer;
    uintptr_t room = out ? block->readLength : 0;
    if (m_carryPos < m_carryLen) {
        uint32_t left = m_carryLen - m_carryPos;
        uint32_t n = room < left ? static_cast<uint32_t>(room) : left;
        if (n) std::memcpy(out, m_carry + m_carryPos, n);
        m_carryPos += n;
        return static_cast<int32_t>(n);
    }
    if (!(m_flags & kFlagOpen)) return IF_ERR_WRITE;
    IoResult r = Message(kPassCodeRead, nullptr, 0, kPassSgTimeoutMs);
    if (!r.ioctlOk) return IF_ERR_IOCTL;
    if (!r.hostOk) return 0;
    if (r.returnCode == kDrvRcGone) return IF_ERR_CTRL_FAILED;
    if (r.returnCode == kDrvRcError) return IF_ERR_READ;
    if (r.length <= 0) return 0;
    // The driver's length is trusted only as far as its data area reaches.
    uint32_t got = static_cast<uint32_t>(r.length) < kPassDataSize ? static_cast<uint32_t>(r.length)
                                                                   : kPassDataSize;
    uint32_t n = room < got ? static_cast<uint32_t>(room) : got;
    if (n) std::memcpy(out, m_msg.data, n);
    if (n < got) {
        m_carryLen = got - n;
        m_carryPos = 0;
        std::memcpy(m_carry, m_msg.data + n, m_carryLen);
    }
    return static_cast<int32_t>(n);
}

int32_t LinuxPassIoctlInterface::syncSend(_IF_CMD_BLOCK* block) {
    if (!block) return IF_ERR_NO_BLOCK;
    // Left-over bytes belong to one exchange only, also while the lock is
    // held across exchanges.
    m_carryLen = m_carryPos = 0;
    ExchangeParams p;
    p.timeOutMs = block->timeOut;
    p.sendChunk = kMTU;
    p.stagingSize = kIfStagingSize;
    p.negativeSendWaits = false;
    p.passRecvError = true;
    p.clearBuffers = true;
    // A node that could not be opened makes both send and recv answer -3,
    // so the exchange ends with -3 before anything is transferred.
    return RunExchange(block, p);
}

void LinuxPassIoctlInterface::requirelock() {
    m_lock.lock();
    m_carryLen = m_carryPos = 0;
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        int fd = m_scsi.OpenNode(m_devicePath, O_RDWR | O_EXCL | O_NONBLOCK);
        if (fd >= 0) {
            m_fd = fd;
            m_flags = kFlagOpen;
            return;
        }
        // Only a node held by another process is worth waiting for; one that
        // vanished or that we may not open fails the exchange at once.
        if (m_scsi.LastError() != EBUSY) break;
        if (attempt < kOpenAttempts) m_scsi.SleepMs(kOpenRetryMs);
    }
    m_fd = -1;
    m_flags = kFlagClosed;
}

void LinuxPassIoctlInterface::releaselock() {
    if (m_flags & kFlagOpen) {
        if (m_fd != -1) m_scsi.CloseNode(m_fd);
        m_fd = -1;
        m_flags = kFlagClosed;
    }
    m_carryLen = m_carryPos = 0;
    m_lock.unlock();
}

bool LinuxPassIoctlInterface::ClearReadBuffer() {
    if (!(m_flags & kFlagOpen)) return false;
    IoResult r = Message(kPassCodeClearRead, nullptr, 0, kPassSgTimeoutMs);
    return r.ioctlOk && r.hostOk;
}

bool LinuxPassIoctlInterface::ClearWriteBuffer() {
    if (!(m_flags & kFlagOpen)) return false;
    IoResult r = Message(kPassCodeClearWrite, nullptr, 0, kPassSgTimeoutMs);
    return r.ioctlOk && r.hostOk;
}

bool LinuxPassIoctlInterface::ClearReadWriteBuffer() {
    ClearWriteBuffer();
    ClearReadBuffer();
    return true;
}

int32_t LinuxPassIoctlInterface::getFirmSpec() {
    if (!(m_flags & kFlagOpen)) return 0;
    IoResult r = Message(kPassCodeFirmSpec, nullptr, 0, 0);
    return r.ioctlOk && r.hostOk ? 1 : 0;
}

}  // namespace zv
