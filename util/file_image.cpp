#include "util/file_image.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "util/signal_hold.h"

namespace zv {

ImageRead ReadWholeFile(const char* path, std::vector<uint8_t>* out, uint64_t maxBytes, FileSystem* fsp) {
    FileSystem& fs = fsp ? *fsp : DefaultFileSystem();
    out->clear();
    if (!path || !*path) return ImageRead::CannotOpen;
    // O_NONBLOCK: a FIFO under this name must not hold the open until a
    // writer comes (it is refused below as not a regular file).
    FileHandle fd(fs, fs.Open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
    if (!fd.ok()) return ImageRead::CannotOpen;
    struct stat st;
    if (fs.Fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ImageRead::CannotOpen;
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) return ImageRead::TooLarge;
    out->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        // After the last expected byte, one more read must find the end: a
        // file that grew meanwhile is not the file whose size was taken.
        uint8_t extra = 0;
        const bool atEnd = got == out->size();
        ssize_t n = atEnd ? fs.Read(fd.get(), &extra, 1) : fs.Read(fd.get(), out->data() + got, out->size() - got);
        if (n < 0 && fs.LastError() == EINTR) continue;
        if (atEnd && n == 0) return ImageRead::Ok;
        if (n <= 0 || atEnd) {
            out->clear();
            return ImageRead::ShortRead;
        }
        got += static_cast<size_t>(n) < out->size() - got ? static_cast<size_t>(n) : out->size() - got;
    }
}

ImageRead ImageFileSize(const char* path, uint64_t* size, FileSystem* fsp) {
    FileSystem& fs = fsp ? *fsp : DefaultFileSystem();
    *size = 0;
    if (!path || !*path) return ImageRead::CannotOpen;
    FileHandle fd(fs, fs.Open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
    if (!fd.ok()) return ImageRead::CannotOpen;
    struct stat st;
    if (fs.Fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return ImageRead::CannotOpen;
    *size = static_cast<uint64_t>(st.st_size);
    return ImageRead::Ok;
}

bool PathExists(const char* path, FileSystem* fsp) {
    FileSystem& fs = fsp ? *fsp : DefaultFileSystem();
    struct stat st;
    return path && fs.Lstat(path, &st) == 0;
}

namespace {

// Writes every byte; false on a failed or empty write.
bool WriteAll(FileSystem& fs, int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = fs.Write(fd, p, n);
        if (w < 0 && fs.LastError() == EINTR) continue;
        if (w <= 0) return false;
        const size_t done = static_cast<size_t>(w) < n ? static_cast<size_t>(w) : n;
        p += done;
        n -= done;
    }
    return true;
}

// The folder part of a path with its slash ("" for a bare name), and the
// name after it.
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
    const size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileWrite WriteNewFile(const char* path, const void* data, size_t length, FileSystem* fsp) {
    FileSystem& fs = fsp ? *fsp : DefaultFileSystem();
    if (!path || !*path || (length && !data)) return FileWrite::Failed;
    if (PathExists(path, &fs)) return FileWrite::Exists;
    std::string folder, name;
    SplitPath(path, &folder, &name);
    if (name.empty() || name == "." || name == "..") return FileWrite::Failed;

    // A short temporary name in the same folder (the link needs the same
    // file system); created exclusively, so nothing that is already there,
    // link or file, is ever opened.
    // A termination signal that comes while the file is written leaves
    // nothing behind: it waits until the temporary file is gone, and the
    // file is not put in place once one is pending.
    SignalHold hold;
    std::string temp;
    int fdRaw = -1;
    for (int attempt = 0; attempt < 100 && fdRaw < 0; ++attempt) {
        temp = folder + ".zvtmp." + std::to_string(fs.ProcessId()) + "." + std::to_string(attempt);
        fdRaw = fs.Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fdRaw < 0 && fs.LastError() != EEXIST) break;
    }
    if (fdRaw < 0) return FileWrite::Failed;
    FileHandle fd(fs, fdRaw);
    // The mode is 0600 whatever the umask says.
    bool ok = fs.Fchmod(fd.get(), 0600) == 0 && WriteAll(fs, fd.get(), static_cast<const uint8_t*>(data), length) &&
              fs.Fsync(fd.get()) == 0;
    ok = fd.Close() == 0 && ok;
    FileWrite result = FileWrite::Failed;
    if (ok && !hold.Pending()) {
        if (fs.Link(temp.c_str(), path) == 0) result = FileWrite::Ok;
        else if (fs.LastError() == EEXIST) result = FileWrite::Exists;   // a name that appeared meanwhile
    }
    fs.Unlink(temp.c_str());
    if (result == FileWrite::Ok) SyncFolderOf(path, &fs);
    return result;
}

void SyncFolderOf(const char* path, FileSystem* fsp) {
    FileSystem& fs = fsp ? *fsp : DefaultFileSystem();
    if (!path) return;
    std::string folder, name;
    SplitPath(path, &folder, &name);
    const std::string dir = folder.empty() ? std::string(".") : folder;
    FileHandle d(fs, fs.Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (d.ok()) fs.Fsync(d.get());
}

}  // namespace zv
