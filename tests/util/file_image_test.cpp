// Whole-file reads and writes on real files in a temporary folder, with a
// file-system stand-in where the fault must be made to happen: reads cut
// short, a file that grows or shrinks while it is read, a failing read,
// write, fsync or link, and a name that appears while the file is written.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "hooked_fs.h"
#include "proc.h"
#include "util/file_image.h"

using namespace zv;
using zvtest::HookedFs;
using zvtest::ReadFile;
using zvtest::TempDir;
using zvtest::WriteFile;

namespace {

// Byte i is (i * 7 + 3) cut to a char, so bytes 0, 1, 2 are 3, 10, 17; the content is not uniform,
// and a dropped, repeated or shifted chunk shows up when compared.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

// Returns a sorted set, so comparisons do not depend on readdir order; a folder that cannot be
// opened gives an empty set.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> out;
    DIR* d = opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") out.insert(n);
    }
    closedir(d);
    return out;
}

// Turns the bytes into a string so they can be compared with Pattern output and printed on
// failure.
std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

TEST(ReadWholeFile, ReadsRegularFilesWholeAndRefusesTheRest) {
    TempDir dir;
    const std::string data = Pattern(3000);
    WriteFile(dir.file("image"), data);
    WriteFile(dir.file("empty"), "");
    // A folder and a fifo give names that exist but are not regular files.
    ASSERT_EQ(0, mkdir(dir.file("folder").c_str(), 0700));
    ASSERT_EQ(0, mkfifo(dir.file("fifo").c_str(), 0600));

    std::vector<uint8_t> out;
    EXPECT_EQ(ImageRead::Ok, ReadWholeFile(dir.file("image").c_str(), &out));
    EXPECT_EQ(data, Str(out));
    EXPECT_EQ(ImageRead::Ok, ReadWholeFile(dir.file("empty").c_str(), &out));
    EXPECT_TRUE(out.empty());

    const struct {
        const char* name;
        ImageRead expected;
    } refused[] = {
        {"missing", ImageRead::CannotOpen},
        {"folder", ImageRead::CannotOpen},
        {"fifo", ImageRead::CannotOpen},   // refused at once, not waited on for a writer
    };
    for (const auto& c : refused) {
        // The output is filled first, so the check below shows that a refusal empties it rather
        // than leaving earlier contents.
        out.assign(5, 1);
        EXPECT_EQ(c.expected, ReadWholeFile(dir.file(c.name).c_str(), &out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
    EXPECT_EQ(ImageRead::CannotOpen, ReadWholeFile("", &out));

    // Too large: refused from its size, before a byte is read.
    HookedFs fs;
    // A limit one under the 3000-byte size is refused with no read counted, and a limit equal to
    // the size passes, so a file exactly at the limit is accepted.
    EXPECT_EQ(ImageRead::TooLarge, ReadWholeFile(dir.file("image").c_str(), &out, 2999, &fs));
    EXPECT_EQ(0, fs.reads);
    EXPECT_EQ(ImageRead::Ok, ReadWholeFile(dir.file("image").c_str(), &out, 3000, &fs));
}

TEST(ReadWholeFile, ShortReadsAndInterruptionsAreCarriedOn) {
    TempDir dir;
    const std::string data = Pattern(5000);
    WriteFile(dir.file("image"), data);
    HookedFs fs;
    bool interrupted = false;
    // The first read fails with EINTR, and every later read is capped at 7 bytes.
    fs.onRead = [&](int fd, void* buf, size_t n, ssize_t* r) {
        if (!interrupted) {
            interrupted = true;
            *r = fs.Fail(EINTR);
            return true;
        }
        fs.error = 0;
        *r = ::read(fd, buf, n < 7 ? n : 7);
        return true;
    };
    std::vector<uint8_t> out;
    ASSERT_EQ(ImageRead::Ok, ReadWholeFile(dir.file("image").c_str(), &out, 1u << 20, &fs));
    EXPECT_EQ(data, Str(out));
    // 5000 bytes at 7 a read need 715 reads plus the interrupted one, so more than 700 shows the
    // cap was in force and the pieces were joined.
    EXPECT_GT(fs.reads, 700);
}

TEST(ReadWholeFile, AFileThatChangesOrFailsWhileReadIsRefused) {
    TempDir dir;
    const std::string path = dir.file("image");
    struct Case {
        const char* what;
        // Acts on the file (or fails the call) at the read numbered `at`.
        std::function<bool(HookedFs&, int fd, void* buf, size_t n, ssize_t* r)> fault;
    };
    // In the second case the first read takes the whole file and 3 bytes are then appended; in the
    // third the file is cut from 4096 to 1000 bytes after 100 were read.
    const Case cases[] = {
        {"grows after the first read",
         [&](HookedFs&, int fd, void* buf, size_t n, ssize_t* r) {
             *r = ::read(fd, buf, n < 100 ? n : 100);
             int a = ::open(path.c_str(), O_WRONLY | O_APPEND);
             EXPECT_EQ(1, ::write(a, "x", 1));
             ::close(a);
             return true;
         }},
        {"grows once every byte was read",
         [&](HookedFs&, int fd, void* buf, size_t n, ssize_t* r) {
             *r = ::read(fd, buf, n);
             int a = ::open(path.c_str(), O_WRONLY | O_APPEND);
             EXPECT_EQ(3, ::write(a, "xyz", 3));
             ::close(a);
             return true;
         }},
        {"shrinks after the first read",
         [&](HookedFs&, int fd, void* buf, size_t n, ssize_t* r) {
             *r = ::read(fd, buf, n < 100 ? n : 100);
             EXPECT_EQ(0, ::truncate(path.c_str(), 1000));
             return true;
         }},
        {"a read fails", [&](HookedFs& fs, int, void*, size_t, ssize_t* r) {
             *r = fs.Fail(EIO);
             return true;
         }},
    };
    for (const Case& c : cases) {
        // Rewritten for each case because earlier cases grew or truncated it.
        WriteFile(path, Pattern(4096));
        HookedFs fs;
        bool done = false;
        fs.onRead = [&](int fd, void* buf, size_t n, ssize_t* r) {
            // Only the first read gets the fault; on later calls the hook returns false.
            if (done) return false;
            done = true;
            return c.fault(fs, fd, buf, n, r);
        };
        // Starts with 3 bytes so the check below shows ShortRead empties the output.
        std::vector<uint8_t> out(3, 1);
        EXPECT_EQ(ImageRead::ShortRead, ReadWholeFile(path.c_str(), &out, 1u << 20, &fs)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(WriteNewFile, WritesACompleteFileOfMode0600) {
    TempDir dir;
    const std::string data = Pattern(40960);
    // With the umask at 0, a mode of 0600 can only come from the write itself; the old umask is
    // restored before any assertion can return early.
    const mode_t old = umask(0);   // the mode must not depend on the umask
    const FileWrite r = WriteNewFile(dir.file("cfg.bin").c_str(), data.data(), data.size());
    umask(old);
    ASSERT_EQ(FileWrite::Ok, r);
    EXPECT_EQ(data, ReadFile(dir.file("cfg.bin")));
    struct stat st;
    ASSERT_EQ(0, lstat(dir.file("cfg.bin").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ(std::set<std::string>{"cfg.bin"}, Names(dir.path())) << "no temporary file is left";

    // A bare name lands in the current folder.
    char cwd[4096];
    // The folder is saved so the test can change back after writing a name without a slash.
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    EXPECT_EQ(FileWrite::Ok, WriteNewFile("bare.bin", "abc", 3));
    ASSERT_EQ(0, chdir(cwd));
    EXPECT_EQ("abc", ReadFile(dir.file("bare.bin")));
}

TEST(WriteNewFile, NeverReplacesOrFollowsWhatIsThere) {
    TempDir dir;
    WriteFile(dir.file("taken"), "keep me");
    // The link points at a name that does not exist, so following it would create that name.
    ASSERT_EQ(0, symlink(dir.file("elsewhere").c_str(), dir.file("dangling").c_str()));
    EXPECT_EQ(FileWrite::Exists, WriteNewFile(dir.file("taken").c_str(), "new", 3));
    EXPECT_EQ("keep me", ReadFile(dir.file("taken")));
    EXPECT_EQ(FileWrite::Exists, WriteNewFile(dir.file("dangling").c_str(), "new", 3));
    EXPECT_TRUE(ReadFile(dir.file("elsewhere")).empty()) << "nothing written through the link";

    // A name that appears while the file is being written is not replaced.
    HookedFs fs;
    // Just before the link, the target name is created by someone else, so the link finds it
    // taken; the other writer's content stays.
    fs.beforeLink = [&](const char*, const char* to) { WriteFile(to, "the other writer's"); };
    EXPECT_EQ(FileWrite::Exists, WriteNewFile(dir.file("race").c_str(), "mine", 4, &fs));
    EXPECT_EQ("the other writer's", ReadFile(dir.file("race")));
    // Only the three names are left: no temporary file remains after the lost race.
    EXPECT_EQ((std::set<std::string>{"taken", "dangling", "race"}), Names(dir.path()));
}

TEST(WriteNewFile, AFailureLeavesNothingBehind) {
    // Large enough that the 50000-byte cut-off comes mid-file and chunked writes take many calls.
    const std::string data = Pattern(98368);
    struct Case {
        const char* what;
        std::function<void(HookedFs&)> arm;
    };
    const Case cases[] = {
        {"the disk fills up halfway",
         [](HookedFs& fs) {
             size_t written = 0;
             // The counter is captured by value in a mutable lambda, so the hook keeps its own
             // total; with 4096-byte writes, 13 succeed (53248 bytes) and the 14th gets ENOSPC.
             fs.onWrite = [&fs, written](int fd, const void* buf, size_t n, ssize_t* r) mutable {
                 if (written >= 50000) {
                     *r = fs.Fail(ENOSPC);
                     return true;
                 }
                 *r = ::write(fd, buf, n < 4096 ? n : 4096);
                 written += static_cast<size_t>(*r);
                 return true;
             };
         }},
        {"a write takes nothing",
         [](HookedFs& fs) {
             // A write that takes no bytes is reported as Failed rather than retried without end.
             fs.onWrite = [](int, const void*, size_t, ssize_t* r) {
                 *r = 0;
                 return true;
             };
         }},
        {"fsync fails",
         [](HookedFs& fs) {
             // Every byte is written, then the fsync fails, and the write still counts as failed.
             fs.onFsync = [&fs](int* r) {
                 *r = static_cast<int>(fs.Fail(EIO));
                 return true;
             };
         }},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so an empty listing shows that the failure left nothing.
        TempDir dir;
        HookedFs fs;
        c.arm(fs);
        EXPECT_EQ(FileWrite::Failed, WriteNewFile(dir.file("cfg.bin").c_str(), data.data(), data.size(), &fs))
            << c.what;
        EXPECT_TRUE(Names(dir.path()).empty()) << c.what;
    }
    // Short writes are carried on.
    TempDir dir;
    HookedFs fs;
    // Capped at 1000 bytes, the 98368 bytes take 99 writes, the last one 368 bytes.
    fs.onWrite = [](int fd, const void* buf, size_t n, ssize_t* r) {
        *r = ::write(fd, buf, n < 1000 ? n : 1000);
        return true;
    };
    EXPECT_EQ(FileWrite::Ok, WriteNewFile(dir.file("cfg.bin").c_str(), data.data(), data.size(), &fs));
    EXPECT_EQ(data, ReadFile(dir.file("cfg.bin")));

    // No folder, or no name.
    EXPECT_EQ(FileWrite::Failed, WriteNewFile(dir.file("no/such/folder/x.bin").c_str(), "a", 1));
    // A trailing slash on a name that does not exist fails.
    EXPECT_EQ(FileWrite::Failed, WriteNewFile(dir.file("newfolder/").c_str(), "a", 1));
    // The folder itself with a slash names something that exists, so it is reported as Exists.
    EXPECT_EQ(FileWrite::Exists, WriteNewFile((dir.path() + "/").c_str(), "a", 1));
    EXPECT_EQ(FileWrite::Failed, WriteNewFile("", "a", 1));
}

namespace {
// Raised in the same thread, the handler only increments this counter.
int gTermsSeen = 0;
void CountTerm(int) { ++gTermsSeen; }
}  // namespace

// A termination signal that comes while the file is written: the file is
// not put in place, the temporary one is removed, and the signal acts only
// then (here a handler counts it; without one it ends the process).
TEST(WriteNewFile, ASignalMidWriteLeavesNothingBehind) {
    const std::string data = Pattern(40960);
    // The old action is saved and put back right after the write, so later tests get it back.
    struct sigaction count = {}, saved = {};
    count.sa_handler = CountTerm;
    sigemptyset(&count.sa_mask);
    ASSERT_EQ(0, sigaction(SIGTERM, &count, &saved));
    gTermsSeen = 0;
    TempDir dir;
    HookedFs fs;
    int seenDuringWrite = -1;
    // After the first chunk is on the disk, SIGTERM is raised and the counter read at once; raise
    // on an unblocked signal runs the handler before returning, so 0 here shows the signal was
    // held back.
    fs.onWrite = [&](int fd, const void* buf, size_t n, ssize_t* r) {
        *r = ::write(fd, buf, n < 4096 ? n : 4096);
        if (seenDuringWrite < 0) {
            raise(SIGTERM);   // half a file on the disk
            seenDuringWrite = gTermsSeen;
        }
        return true;
    };
    const FileWrite r = WriteNewFile(dir.file("cfg.bin").c_str(), data.data(), data.size(), &fs);
    // Read straight after the call returns, so a count of 1 shows the signal was delivered once
    // the write had ended.
    const int seenAfter = gTermsSeen;
    sigaction(SIGTERM, &saved, nullptr);
    EXPECT_EQ(FileWrite::Failed, r);
    EXPECT_TRUE(Names(dir.path()).empty()) << "neither the file nor the temporary one";
    EXPECT_EQ(0, seenDuringWrite) << "the signal waits while the file is written";
    EXPECT_EQ(1, seenAfter) << "and acts once it is gone";
}
