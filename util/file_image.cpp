#include "util/file_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zv {

namespace {
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};
}  // namespace

ImageRead ReadWholeFile(const char* path, std::vector<uint8_t>* out, uint64_t maxBytes) {
    out->clear();
    if (!path || !*path) return ImageRead::CannotOpen;
    Fd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return ImageRead::CannotOpen;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ImageRead::CannotOpen;
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) return ImageRead::TooLarge;
    out->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out->size()) {
        ssize_t n = ::read(fd.get(), out->data() + got, out->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out->clear();
            return ImageRead::ShortRead;
        }
        got += static_cast<size_t>(n);
    }
    return ImageRead::Ok;
}

}  // namespace zv
