/*
 * Production Platform: each method passes straight to the C++ library or the matching POSIX call,
 * with small adjustments to flags, units and retries.
 */
#include "transport/platform.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <poll.h>
#include <sys/random.h>
#include <sys/time.h>
#include <unistd.h>

namespace zv {

void Platform::SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t Platform::NowMs() {
    using namespace std::chrono;
    // steady_clock does not jump when the wall clock is set, so differences between NowMs values
    // measure elapsed time.
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t Platform::WallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

bool Platform::CalendarTime(int64_t seconds, bool utc, std::tm* out) {
    if (!out) return false;
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (static_cast<int64_t>(t) != seconds) return false;   // beyond a 32-bit time_t
    return (utc ? gmtime_r(&t, out) : localtime_r(&t, out)) != nullptr;
}

bool Platform::RandomBytes(void* buf, size_t n) {
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (n > 0) {
        // getrandom may return fewer bytes than asked, so the loop advances by what came; an
        // interrupted call is retried, and 0 or any other error fails.
        const ssize_t r = ::getrandom(p, n, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

int Platform::Socket(int domain, int type, int protocol) { return ::socket(domain, type, protocol); }
int Platform::Bind(int fd, const sockaddr* addr, socklen_t len) { return ::bind(fd, addr, len); }
int Platform::Connect(int fd, const sockaddr* addr, socklen_t len) { return ::connect(fd, addr, len); }
ssize_t Platform::Send(int fd, const void* buf, size_t len, int flags) {
    // MSG_NOSIGNAL makes a send on a broken connection fail with EPIPE instead of raising SIGPIPE.
    return ::send(fd, buf, len, flags | MSG_NOSIGNAL);
}
ssize_t Platform::Recv(int fd, void* buf, size_t len, int flags) { return ::recv(fd, buf, len, flags); }
int Platform::SetRecvTimeOut(int fd, uint32_t ms) {
    timeval tv{};
    // For example, 2500 ms gives 2 seconds and 500000 microseconds.
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

int Platform::WaitReadable(int fd, int timeoutMs) {
    if (fd < 0) return -1;
    pollfd p{};
    p.fd = fd;
    p.events = POLLIN;
    for (;;) {
        // A negative time-out is turned into 0, a single look, because poll would otherwise wait
        // without limit.
        int r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (r < 0 && errno == EINTR) continue;   // the wait is short; just wait again
        // POLLNVAL means fd is not an open descriptor; it counts as an error, not as readable.
        if (r > 0 && (p.revents & POLLNVAL)) return -1;
        return r;
    }
}

int Platform::Shutdown(int fd, int how) { return ::shutdown(fd, how); }
int Platform::Close(int fd) { return ::close(fd); }
int Platform::LastError() { return errno; }

Platform& DefaultPlatform() {
    // Never destroyed: transports owned by the global shell object still use
    // it while that object is torn down at exit.
    static Platform* instance = new Platform();
    return *instance;
}

}  // namespace zv
