/*
 * Implements FileSystem by passing each call straight to the POSIX call of the same name, with
 * errno reported as LastError. DefaultFileSystem hands out one process-wide instance, created on
 * first use.
 */
#include "util/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zv {

// open is retried while a signal interrupts it, so Open never fails with EINTR; the other calls
// return that failure as it comes.
int FileSystem::Open(const char* path, int flags, mode_t mode) {
    for (;;) {
        int fd = ::open(path, flags, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}
int FileSystem::Fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int FileSystem::Lstat(const char* path, struct stat* st) { return ::lstat(path, st); }
ssize_t FileSystem::Read(int fd, void* buf, size_t n) { return ::read(fd, buf, n); }
ssize_t FileSystem::Write(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }
int FileSystem::Fsync(int fd) { return ::fsync(fd); }
int FileSystem::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileSystem::Link(const char* from, const char* to) { return ::link(from, to); }
int FileSystem::Unlink(const char* path) { return ::unlink(path); }
int FileSystem::Close(int fd) { return ::close(fd); }
int FileSystem::LastError() { return errno; }
long FileSystem::ProcessId() { return static_cast<long>(::getpid()); }

FileSystem& DefaultFileSystem() {
    static FileSystem fs;
    return fs;
}

}  // namespace zv
