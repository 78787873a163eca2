// Thin seam over the file calls that whole-file reads and writes make
// (firmware images, configuration files): production code uses
// DefaultFileSystem(); tests hand a stand-in that shortens reads, lets a
// file grow while it is read, or fails a write, an fsync or a link.
#pragma once
#include <cstddef>
#include <cstdint>

#include <sys/stat.h>
#include <sys/types.h>

namespace zv {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // As the system calls of the same names; -1 with LastError() on failure.
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual int Fstat(int fd, struct stat* st);
    virtual int Lstat(const char* path, struct stat* st);
    virtual ssize_t Read(int fd, void* buf, size_t n);
    virtual ssize_t Write(int fd, const void* buf, size_t n);
    virtual int Fsync(int fd);
    virtual int Fchmod(int fd, mode_t mode);
    virtual int Link(const char* from, const char* to);
    virtual int Unlink(const char* path);
    virtual int Close(int fd);
    // errno of the last failed call of this thread.
    virtual int LastError();
    // A number that tells this process's temporary names from another's.
    virtual long ProcessId();
};

// The production implementation (process-wide, stateless).
FileSystem& DefaultFileSystem();

// An open descriptor, closed through its file system when the owner goes.
class FileHandle {
public:
    FileHandle(FileSystem& fs, int fd) : m_fs(fs), m_fd(fd) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }
    // Closes now; the result of close (0 when nothing was open).
    int Close() {
        int r = 0;
        if (m_fd >= 0) r = m_fs.Close(m_fd);
        m_fd = -1;
        return r;
    }

private:
    FileSystem& m_fs;
    int m_fd;
};

}  // namespace zv
