#include "sim/drv_seccomp.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <vector>

#include "sim/unique_fd.h"
#include "transport/scsi_platform.h"

namespace zv {
namespace sim {

size_t SgHeaderSize(SgAbi abi) { return abi == SgAbi::kX86_64 ? sizeof(SgIoHdr64) : sizeof(SgIoHdr32); }

SgRequest DecodeSgHeader(SgAbi abi, const uint8_t* bytes) {
    SgRequest r;
    if (abi == SgAbi::kX86_64) {
        SgIoHdr64 h;
        std::memcpy(&h, bytes, sizeof h);
        r.interfaceId = static_cast<int32_t>(h.interfaceId.get());
        r.direction = static_cast<int32_t>(h.dxferDirection.get());
        r.cmdLen = h.cmdLen;
        r.iovecCount = h.iovecCount;
        r.dxferLen = h.dxferLen;
        r.dxferp = h.dxferp;
        r.cmdp = h.cmdp;
    } else {
        SgIoHdr32 h;
        std::memcpy(&h, bytes, sizeof h);
        r.interfaceId = static_cast<int32_t>(h.interfaceId.get());
        r.direction = static_cast<int32_t>(h.dxferDirection.get());
        r.cmdLen = h.cmdLen;
        r.iovecCount = h.iovecCount;
        r.dxferLen = h.dxferLen;
        r.dxferp = h.dxferp.get();
        r.cmdp = h.cmdp.get();
    }
    return r;
}

namespace {

template <class H>
void EncodeInto(const SgOutcome& o, uint8_t* bytes) {
    H h;
    std::memcpy(&h, bytes, sizeof h);
    h.status = o.scsiStatus;
    h.maskedStatus = static_cast<uint8_t>((o.scsiStatus >> 1) & 0x7F);
    h.msgStatus = 0;
    h.sbLenWr = 0;
    h.hostStatus = o.hostStatus;
    h.driverStatus = o.driverStatus;
    h.resid = static_cast<uint32_t>(o.resid);
    h.duration = 0;
    h.info = (o.scsiStatus || o.hostStatus || o.driverStatus) ? 1u : 0u;   // SG_INFO_CHECK
    std::memcpy(bytes, &h, sizeof h);
}

// Start and length of the fields a request writes back.
void OutcomeRegion(SgAbi abi, size_t* from, size_t* len) {
    if (abi == SgAbi::kX86_64) {
        *from = offsetof(SgIoHdr64, status);
        *len = offsetof(SgIoHdr64, pad84) - *from;
    } else {
        *from = offsetof(SgIoHdr32, status);
        *len = sizeof(SgIoHdr32) - *from;
    }
}

}  // namespace

void EncodeSgOutcome(SgAbi abi, const SgOutcome& outcome, uint8_t* bytes) {
    if (abi == SgAbi::kX86_64) EncodeInto<SgIoHdr64>(outcome, bytes);
    else EncodeInto<SgIoHdr32>(outcome, bytes);
}

int ServeSgIo(TargetMemory& mem, SgAbi abi, uint64_t hdrAddress, SimScsiDevice& device) {
    uint8_t hdr[sizeof(SgIoHdr64)] = {};
    const size_t hs = SgHeaderSize(abi);
    if (!mem.Read(hdrAddress, hdr, hs)) return -EFAULT;
    SgRequest r = DecodeSgHeader(abi, hdr);
    if (r.interfaceId != 'S') return -ENOSYS;
    if (r.iovecCount != 0 || r.cmdLen < 6 || r.cmdLen > 16 || r.dxferLen > kMaxSgTransfer) return -EINVAL;
    const bool toDevice = r.direction == kSgDxferToDev || r.direction == kSgDxferToFromDev;
    const bool fromDevice = r.direction == kSgDxferFromDev || r.direction == kSgDxferToFromDev;
    if (!toDevice && !fromDevice && r.direction != -1) return -EINVAL;   // -1: no data
    uint8_t cdb[16] = {};
    if (!mem.Read(r.cmdp, cdb, r.cmdLen)) return -EFAULT;
    const size_t len = (toDevice || fromDevice) ? r.dxferLen : 0;
    std::vector<uint8_t> data(len, 0);
    // The whole buffer must be there before the device sees the command; a
    // transfer from the device then starts from an empty buffer.
    if (len && !mem.Read(r.dxferp, data.data(), len)) return -EFAULT;
    if (!toDevice) std::fill(data.begin(), data.end(), 0);
    SgOutcome o = device.Command(cdb, r.cmdLen, r.direction, data.data(), data.size());
    if (o.ioctlError) return -o.ioctlError;   // the call fails: nothing is written back
    // The drivers answer in the message buffer whatever the direction (the
    // return code of a WRITE BUFFER included), as a mapped buffer shows it.
    if (len && !mem.Write(r.dxferp, data.data(), len)) return -EFAULT;
    EncodeSgOutcome(abi, o, hdr);
    size_t from = 0, n = 0;
    OutcomeRegion(abi, &from, &n);
    if (!mem.Write(hdrAddress + from, hdr + from, n)) return -EFAULT;
    return 0;
}

// ---- the supervisor --------------------------------------------------------

namespace {

std::string& ProcRoot() {
    static std::string root = "/proc";
    return root;
}

class ProcMemory : public TargetMemory {
public:
    explicit ProcMemory(pid_t pid) {
        std::string path = ProcRoot() + "/" + std::to_string(pid) + "/mem";
        fd_.Reset(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    }
    bool Ok() const { return fd_.Valid(); }
    bool Read(uint64_t address, void* out, size_t len) override { return Io(address, out, len, false); }
    bool Write(uint64_t address, const void* data, size_t len) override {
        return Io(address, const_cast<void*>(data), len, true);
    }

private:
    bool Io(uint64_t address, void* buf, size_t len, bool write) {
        if (sizeof(off_t) < 8 && address + len > static_cast<uint64_t>(LONG_MAX)) return false;
        size_t done = 0;
        while (done < len) {
            off_t at = static_cast<off_t>(address + done);
            ssize_t n = write ? ::pwrite(fd_.Get(), static_cast<uint8_t*>(buf) + done, len - done, at)
                              : ::pread(fd_.Get(), static_cast<uint8_t*>(buf) + done, len - done, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    UniqueFd fd_;
};

int Seccomp(unsigned op, unsigned flags, void* args) {
    return static_cast<int>(::syscall(SYS_seccomp, op, flags, args));
}

// System call numbers the filter looks at.
constexpr uint32_t kNrIoctl64 = 16, kNrOpen64 = 2, kNrOpenat64 = 257;
constexpr uint32_t kNrIoctl32 = 54, kNrOpen32 = 5, kNrOpenat32 = 295;

// ioctl(fd, SG_IO, ...) of x86-64 and i386 programs becomes a notification;
// with trapOpens, so do exclusive opens (open and openat with O_EXCL), the
// only opens the supervisor has to decide. Every other open goes on without
// a round trip to the supervisor: a discovery reads a few sysfs files for
// each of hundreds of SCSI generic nodes.
int InstallFilter(bool trapOpens) {
    constexpr uint32_t kArg1Low = offsetof(struct seccomp_data, args) + sizeof(uint64_t);       // args[1], low half
    constexpr uint32_t kArg2Low = offsetof(struct seccomp_data, args) + 2 * sizeof(uint64_t);   // args[2], low half
    const uint32_t exclusive = trapOpens ? static_cast<uint32_t>(O_EXCL) : 0u;   // same bit on both
    // Jumps count instructions after the next one: 17 allows, 18 notifies.
    struct sock_filter f[] = {
        /*  0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        /*  1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 4),
        /*  2 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        /*  3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNrIoctl64, 7, 0),
        /*  4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNrOpen64, 8, 0),
        /*  5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNrOpenat64, 9, 11),
        /*  6 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_I386, 0, 10),
        /*  7 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        /*  8 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNrIoctl32, 2, 0),
        /*  9 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNrOpen32, 3, 0),
        /* 10 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNrOpenat32, 4, 6),
        /* 11 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArg1Low),   // ioctl: the request
        /* 12 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(kSgIoRequest), 5, 4),
        /* 13 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArg1Low),   // open: the flags
        /* 14 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, exclusive, 3, 2),
        /* 15 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArg2Low),   // openat: the flags
        /* 16 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, exclusive, 1, 0),
        /* 17 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 18 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
    };
    struct sock_fprog prog;
    prog.len = static_cast<unsigned short>(sizeof f / sizeof f[0]);
    prog.filter = f;
    return Seccomp(SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog);
}

// A NUL-terminated string of the program, at most PATH_MAX bytes, read a
// page at a time so that the read never runs into an unmapped page.
bool ReadString(TargetMemory& mem, uint64_t address, std::string* out) {
    out->clear();
    while (out->size() < PATH_MAX) {
        size_t chunk = static_cast<size_t>(4096 - (address & 4095));
        char buf[4096];
        if (!mem.Read(address, buf, chunk)) return false;
        for (size_t i = 0; i < chunk; ++i) {
            if (buf[i] == 0) return true;
            out->push_back(buf[i]);
        }
        address += chunk;
    }
    return false;
}

bool SendFd(int sock, int fd) {
    char dummy = 'L';
    iovec iov{&dummy, 1};
    alignas(cmsghdr) char ctl[CMSG_SPACE(sizeof(int))] = {};
    msghdr m{};
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = ctl;
    m.msg_controllen = sizeof ctl;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    return ::sendmsg(sock, &m, 0) == 1;
}

int RecvFd(int sock) {
    char dummy = 0;
    iovec iov{&dummy, 1};
    alignas(cmsghdr) char ctl[CMSG_SPACE(sizeof(int))] = {};
    msghdr m{};
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = ctl;
    m.msg_controllen = sizeof ctl;
    if (::recvmsg(sock, &m, MSG_CMSG_CLOEXEC) != 1) return -1;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    if (!c || c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS || c->cmsg_len != CMSG_LEN(sizeof(int)))
        return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    return fd;
}

std::string FdPath(pid_t pid, uint64_t fd) {
    if (fd > INT_MAX) return std::string();
    std::string link = ProcRoot() + "/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    char buf[PATH_MAX];
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

// Whether process `pid` has `path` open.
bool HasOpen(pid_t pid, const std::string& path) {
    const std::string dir = ProcRoot() + "/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char buf[PATH_MAX];
        const std::string link = dir + "/" + e->d_name;
        ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
        if (n > 0 && path.compare(0, std::string::npos, buf, static_cast<size_t>(n)) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// Exclusive opens of the nodes, as the SCSI generic driver keeps them: an
// exclusive open fails (EBUSY) while a process holds the node open from an
// earlier exclusive open.
struct ExclusiveOpens {
    std::map<std::string, std::set<pid_t>> holders;   // node -> processes that opened it exclusively
    std::map<std::string, int>* refused = nullptr;    // node -> opens refused for it

    // True when the open must fail; otherwise `pid` becomes a holder.
    bool Refuse(const std::string& path, pid_t pid) {
        std::set<pid_t>& h = holders[path];
        for (auto it = h.begin(); it != h.end();) {
            if (!HasOpen(*it, path)) it = h.erase(it);
            else ++it;
        }
        if (!h.empty()) {
            if (refused) ++(*refused)[path];
            return true;
        }
        h.insert(pid);
        return false;
    }
    // An open granted by Refuse that did not happen after all.
    void Forget(const std::string& path, pid_t pid) { holders[path].erase(pid); }
};

// Answers one notification; false when the listener is gone.
bool ServeOne(int listener, const std::map<std::string, SimScsiDevice*>& devices,
              std::map<std::string, int>* busyOpens, ExclusiveOpens& exclusive, std::vector<uint8_t>& reqBuf,
              std::vector<uint8_t>& respBuf) {
    std::fill(reqBuf.begin(), reqBuf.end(), 0);
    auto* req = reinterpret_cast<seccomp_notif*>(reqBuf.data());
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, req) != 0) return errno == EINTR || errno == ENOENT;
    std::fill(respBuf.begin(), respBuf.end(), 0);
    auto* resp = reinterpret_cast<seccomp_notif_resp*>(respBuf.data());
    resp->id = req->id;
    resp->val = 0;
    resp->error = -ENOTTY;

    const bool i386 = req->data.arch == AUDIT_ARCH_I386;
    const SgAbi abi = i386 ? SgAbi::kI386 : SgAbi::kX86_64;
    auto arg = [&](int i) { return i386 ? (req->data.args[i] & 0xFFFFFFFFu) : req->data.args[i]; };
    const uint32_t nr = static_cast<uint32_t>(req->data.nr);
    const bool isOpen = nr == (i386 ? kNrOpen32 : kNrOpen64);
    const bool isOpenat = nr == (i386 ? kNrOpenat32 : kNrOpenat64);
    if (isOpen || isOpenat) {
        // Exclusive opens of a node marked busy, or held by an earlier
        // exclusive open, fail; everything else goes on as the program asked.
        resp->error = 0;
        resp->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        const uint64_t flags = arg(isOpen ? 1 : 2);
        ProcMemory mem(static_cast<pid_t>(req->pid));
        std::string path;
        if ((flags & O_EXCL) && mem.Ok() && ReadString(mem, arg(isOpen ? 0 : 1), &path) &&
            ::ioctl(listener, SECCOMP_IOCTL_NOTIF_ID_VALID, &req->id) == 0) {
            auto it = busyOpens ? busyOpens->find(path) : std::map<std::string, int>::iterator();
            if (busyOpens && it != busyOpens->end() && it->second > 0) {
                --it->second;
                resp->flags = 0;
                resp->error = -EBUSY;
            } else if (devices.count(path)) {
                if (exclusive.Refuse(path, static_cast<pid_t>(req->pid))) {
                    resp->flags = 0;
                    resp->error = -EBUSY;
                } else {
                    // The node is opened here and handed over before the
                    // program runs on: let through, its open would happen
                    // only later and a second process could slip in between.
                    UniqueFd node(::open(path.c_str(), static_cast<int>(flags & (O_ACCMODE | O_NONBLOCK)) | O_CLOEXEC));
                    if (!node.Valid()) {
                        exclusive.Forget(path, static_cast<pid_t>(req->pid));
                        resp->flags = 0;
                        resp->error = -errno;
                    } else {
                        seccomp_notif_addfd add{};
                        add.id = req->id;
                        add.flags = SECCOMP_ADDFD_FLAG_SEND;
                        add.srcfd = static_cast<uint32_t>(node.Get());
                        add.newfd_flags = static_cast<uint32_t>(flags & O_CLOEXEC);
                        // The call completes with the new descriptor; nothing is left to send.
                        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_ADDFD, &add) >= 0) return true;
                        exclusive.Forget(path, static_cast<pid_t>(req->pid));
                        if (errno == ENOENT) return true;   // the call was interrupted
                        resp->flags = 0;
                        resp->error = -EMFILE;
                    }
                }
            }
        }
    } else {
        auto it = devices.find(FdPath(static_cast<pid_t>(req->pid), arg(0)));
        if (it != devices.end()) {
            ProcMemory mem(static_cast<pid_t>(req->pid));
            // The request must still be pending once its memory is open: the
            // thread could have died and its number been taken by another.
            if (!mem.Ok() || ::ioctl(listener, SECCOMP_IOCTL_NOTIF_ID_VALID, &req->id) != 0) return true;
            SgRequester() = static_cast<int>(req->pid);
            resp->error = ServeSgIo(mem, abi, arg(2), *it->second);
            SgRequester() = 0;
        }
    }
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, resp) != 0 && errno != ENOENT) return errno == EINTR;
    return true;
}

}  // namespace

void SetSupervisorProcRoot(const std::string& root) { ProcRoot() = root; }

int SuperviseProgram(char* const* argv, const std::map<std::string, SimScsiDevice*>& devices,
                     std::map<std::string, int>* busyOpens, std::string* err, std::map<std::string, int>* heldRefusals) {
    // Opens are watched for the exclusive opens of the nodes.
    const bool trapOpens = true;
    ExclusiveOpens exclusive;
    exclusive.refused = heldRefusals;
    struct seccomp_notif_sizes sizes {};
    if (Seccomp(SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) {
        *err = std::string("seccomp notifications are not available: ") + std::strerror(errno);
        return -1;
    }
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        *err = std::string("socketpair: ") + std::strerror(errno);
        return -1;
    }
    UniqueFd parentEnd(sv[0]), childEnd(sv[1]);
    pid_t pid = ::fork();
    if (pid < 0) {
        *err = std::string("fork: ") + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        parentEnd.Reset();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(126);
        int listener = InstallFilter(trapOpens);
        if (listener < 0 || !SendFd(childEnd.Get(), listener)) _exit(126);
        ::close(listener);
        childEnd.Reset();
        ::execv(argv[0], argv);
        _exit(127);
    }
    childEnd.Reset();
    UniqueFd listener(RecvFd(parentEnd.Get()));
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!listener.Valid() || !pidfd.Valid()) {
        *err = "the program could not be put under the filter";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    std::vector<uint8_t> reqBuf(sizes.seccomp_notif > sizeof(seccomp_notif) ? sizes.seccomp_notif
                                                                            : sizeof(seccomp_notif));
    std::vector<uint8_t> respBuf(sizes.seccomp_notif_resp > sizeof(seccomp_notif_resp)
                                     ? sizes.seccomp_notif_resp
                                     : sizeof(seccomp_notif_resp));
    bool listening = true;
    for (;;) {
        pollfd p[2] = {{pidfd.Get(), POLLIN, 0}, {listener.Get(), POLLIN, 0}};
        int n = ::poll(p, listening ? 2 : 1, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (listening && (p[1].revents & POLLIN)) {
            if (!ServeOne(listener.Get(), devices, busyOpens, exclusive, reqBuf, respBuf)) listening = false;
            continue;
        }
        if (listening && (p[1].revents & (POLLHUP | POLLERR | POLLNVAL))) listening = false;
        if (p[0].revents & POLLIN) break;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 127) *err = std::string("cannot run ") + argv[0];
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace sim
}  // namespace zv
