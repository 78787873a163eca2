// Thin seam over what the transports touch of the operating system: sleeping,
// the clock and the UDP socket calls. Production code uses DefaultPlatform();
// tests may hand a transport a stand-in instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

#include <sys/socket.h>
#include <sys/types.h>

namespace zv {

class Platform {
public:
    virtual ~Platform() = default;

    virtual void SleepMs(uint32_t ms);
    // Monotonic clock in milliseconds.
    virtual uint64_t NowMs();
    // Wall clock: seconds since the epoch, and such a time as calendar
    // fields in UTC or local time (false when it cannot be converted).
    virtual int64_t WallClockSeconds();
    virtual bool CalendarTime(int64_t seconds, bool utc, std::tm* out);
    // Fills buf with n bytes of the operating system's random source
    // (getrandom); false when it cannot deliver them all.
    virtual bool RandomBytes(void* buf, size_t n);

    virtual int Socket(int domain, int type, int protocol);
    virtual int Bind(int fd, const sockaddr* addr, socklen_t len);
    virtual int Connect(int fd, const sockaddr* addr, socklen_t len);
    virtual ssize_t Send(int fd, const void* buf, size_t len, int flags);
    // flags as for recv(2): MSG_DONTWAIT takes only what is there; without
    // it the call waits at most the socket's receive time-out
    // (SetRecvTimeOut) and then fails with EAGAIN.
    virtual ssize_t Recv(int fd, void* buf, size_t len, int flags);
    // Bounds how long a waiting Recv on fd waits for a datagram (the
    // kernel counts in its own ticks and may round the time up or down by
    // one); 0 when set.
    virtual int SetRecvTimeOut(int fd, uint32_t ms);
    // Waits up to timeoutMs (0: just looks) for fd to become readable.
    // > 0 readable, 0 time-out, -1 error.
    virtual int WaitReadable(int fd, int timeoutMs);
    virtual int Shutdown(int fd, int how);
    virtual int Close(int fd);
    // errno of the last failed call of this thread.
    virtual int LastError();
};

// The production implementation (process-wide, stateless).
Platform& DefaultPlatform();

}  // namespace zv
