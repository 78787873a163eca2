// A file system that makes the real calls, with hooks where a test makes a
// fault happen: a read cut short or failing, a file changed while it is
// read, a write, fsync or link that fails, a name that appears meanwhile.
#pragma once
#include <unistd.h>

#include <functional>

#include "util/file_system.h"

namespace zvtest {

// The real calls, with hooks that may take over a call (return true with
// the result) or act before it.
class HookedFs : public zv::FileSystem {
public:
    std::function<bool(int fd, void* buf, size_t n, ssize_t* r)> onRead;
    std::function<bool(int fd, const void* buf, size_t n, ssize_t* r)> onWrite;
    std::function<bool(int* r)> onFsync;
    std::function<void(int fd)> beforeFsync;
    std::function<void(const char* from, const char* to)> beforeLink;
    int reads = 0;
    int error = 0;   // errno a hook sets

    ssize_t Read(int fd, void* buf, size_t n) override {
        ++reads;
        ssize_t r = 0;
        if (onRead && onRead(fd, buf, n, &r)) return r;
        return zv::FileSystem::Read(fd, buf, n);
    }
    ssize_t Write(int fd, const void* buf, size_t n) override {
        ssize_t r = 0;
        if (onWrite && onWrite(fd, buf, n, &r)) return r;
        return zv::FileSystem::Write(fd, buf, n);
    }
    int Fsync(int fd) override {
        if (beforeFsync) beforeFsync(fd);
        int r = 0;
        if (onFsync && onFsync(&r)) return r;
        return zv::FileSystem::Fsync(fd);
    }
    int Link(const char* from, const char* to) override {
        if (beforeLink) beforeLink(from, to);
        return zv::FileSystem::Link(from, to);
    }
    int LastError() override { return error ? error : zv::FileSystem::LastError(); }
    // A hook's failure: -1 with this errno.
    ssize_t Fail(int e) {
        error = e;
        return -1;
    }
};

}  // namespace zvtest
