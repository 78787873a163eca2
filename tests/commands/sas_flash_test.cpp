// sys updatebios against faults of the simulated adapter, through the real
// SAS pass-through transport: a lost or refused reply during the flash is
// tried again, a block that cannot be written is reported with the state it
// leaves the flash in, and image files larger than what their device takes
// are refused before they are read (checked in a child process whose memory
// is limited, where reading them would fail).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "sas_fixture.h"

namespace zv {
namespace test {
namespace {

const char kOk[] = "GuiErrMsg<0x00>: Success.\n";
constexpr uint32_t kFlashBytes = 65536;   // the scenario's flash: 128 blocks

// Runs `body` in a child whose address space may grow by at most `headroom`
// bytes beyond what it has now. Returns the child's exit status, or -1 when
// it did not exit (an allocation that fails unhandled aborts it).
int InChildWithMemoryLimit(size_t headroom, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        unsigned long pages = 0;
        FILE* f = std::fopen("/proc/self/statm", "r");
        if (!f || std::fscanf(f, "%lu", &pages) != 1) _exit(250);
        std::fclose(f);
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
        const rlimit lim = {limit, limit};
        if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(251);
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A sparse file of `size` bytes: it takes no room on the disk, but reading
// it whole takes `size` bytes of memory.
std::string SparseFile(const std::string& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << path;
    if (fd >= 0) {
        EXPECT_EQ(0, ::ftruncate(fd, size)) << path;
        ::close(fd);
    }
    return path;
}

class SasFlashUpdate : public ::testing::Test {
protected:
    SasFlashUpdate() : sim_("hba.scn", true) {}
    // A whole-flash image whose bytes differ from the flash's own.
    std::string Image(uint32_t size = kFlashBytes) {
        image_.assign(size, '\0');
        for (uint32_t i = 0; i < size; ++i) image_[i] = static_cast<char>(i * 13 + 1 + i / 251);
        const std::string p = dir_.path() + "/bios.bin";
        EXPECT_TRUE(WriteText(p, image_));
        return p;
    }
    // The flash holds the whole image, its last byte the closing checksum.
    bool FlashHoldsImage() {
        const std::vector<uint8_t>& flash = sim_.adapter().Flash();
        if (flash.size() != kFlashBytes || image_.size() != kFlashBytes) return false;
        if (std::memcmp(flash.data(), image_.data(), kFlashBytes - 1) != 0) return false;
        uint8_t sum = 0;
        for (uint32_t i = kFlashBytes - 256; i < kFlashBytes; ++i) sum = static_cast<uint8_t>(sum + flash[i]);
        return sum == 0;
    }
    void Fault(const std::string& rule) {
        std::string err;
        ASSERT_TRUE(sim_.drv().Faults().Add(rule, &err)) << err;
    }
    std::string Opening(const std::string& path) const {
        return "Message: Updating..." + path + "\nMessage: Please Wait, It May Take 1 To 5 Minutes\n";
    }

    TempDir dir_;
    SasOnSim sim_;
    std::string image_;
};

// A reply lost or refused now and then costs nothing: the step is tried
// again and the run reads exactly as a clean one.
TEST_F(SasFlashUpdate, StepsTriedAgainAfterALostOrRefusedReply) {
    struct {
        const char* rule;
        int erases;    // erase requests the adapter carried out
    } cases[] = {
        {"drop,code=246,fn=3,after=4,count=1", 1},     // block 5's reply lost once
        {"drop,code=246,fn=3,after=127,count=2", 1},   // the last block's, twice
        {"status=H,code=246,fn=3,after=60,count=2", 1},
        {"drop,code=246,fn=2,count=1", 2},             // the erase was done, its reply lost
        {"status=H,code=246,fn=2,count=1", 1},
    };
    for (const auto& c : cases) {
        sim_.drv().Faults().Clear();
        sim_.adapter().ResetFlash(kFlashBytes);
        sim_.adapter().State().flashErases = 0;
        const std::string img = Image();
        Fault(c.rule);
        const SasRun r = sim_.Run("sys updatebios path=" + img);
        EXPECT_EQ(0, r.rc) << c.rule << "\n" << r.out;
        EXPECT_EQ(Opening(img) + "Message: Please Restart HBA To Take Effect\n" + kOk, r.out) << c.rule;
        EXPECT_TRUE(FlashHoldsImage()) << c.rule;
        EXPECT_EQ(c.erases, sim_.adapter().State().flashErases) << c.rule;
        EXPECT_EQ(0u, sim_.drv().Faults().Size()) << c.rule;
    }
}

// A block that still fails after its tries: the user is told plainly that
// the flash is erased, which block failed and that the command must be run
// again before the adapter restarts; the result is the failure's.
TEST_F(SasFlashUpdate, BlockThatCannotBeWrittenIsReportedWithTheFlashState) {
    const std::string runAgain = "ErrMsg: Run \"sys updatebios\" Again Before The HBA Is Restarted\n";
    const std::string erased = "ErrMsg: The Flash Is Erased And The Image Is Incomplete\n";
    struct {
        const char* rule;
        int rc;
        std::string report;
        int fn;        // the step tried: 2 erase, 3 write
        uint32_t at;   // the write's flash address
    } cases[] = {
        {"drop,code=246,fn=3,after=4", 20,
         "ErrMsg: Failed To Write Flash Block 5 Of 128 At Offset[0x800]\n" + erased + runAgain +
             "GuiErrMsg<0x14>: Timeout.\n",
         3, 0x800},
        {"status=H,code=246,fn=3,after=127", 'H',
         "ErrMsg: Failed To Write Flash Block 128 Of 128 At Offset[0xfe00]\n" + erased + runAgain, 3, 0xfe00},
        {"status=H,code=246,fn=2", 'H',
         "ErrMsg: Failed To Erase The Flash\nErrMsg: The Flash May Be Erased And The Image Is Not Written\n" +
             runAgain,
         2, 0},
    };
    for (const auto& c : cases) {
        sim_.drv().Faults().Clear();
        sim_.adapter().ResetFlash(kFlashBytes);
        const std::string img = Image();
        Fault(c.rule);
        sim_.drv().taken.clear();
        const SasRun r = sim_.Run("sys updatebios path=" + img);
        EXPECT_EQ(c.rc, r.rc) << c.rule;
        ASSERT_EQ(0u, r.out.find(Opening(img) + c.report)) << c.rule << "\n" << r.out;
        // The failing step was tried three times, and nothing came after it.
        size_t tries = 0, later = 0;
        for (const auto& f : sim_.drv().taken) {
            if (f.size() < 7 || f[5] != kSasCmdFlash || f[6] < 2) continue;
            if (f[6] == c.fn && (c.fn == 2 || (f.size() >= 11 && rd32(f.data() + 7) == c.at))) ++tries;
            else if (tries) ++later;
        }
        EXPECT_EQ(3u, tries) << c.rule;
        EXPECT_EQ(0u, later) << c.rule;
        EXPECT_FALSE(FlashHoldsImage()) << c.rule;
    }
}

// The image's size is taken from the opened file before anything is read:
// an image larger than the flash is refused with nothing read or erased,
// even a 1.5 GB one in a process that could never hold it.
TEST_F(SasFlashUpdate, ImageLargerThanTheFlashIsRefusedUnread) {
    struct {
        const char* name;
        off_t size;
        size_t sizeRequests;   // flash size requests made
    } cases[] = {
        {"oneByteOver", kFlashBytes + 1, 1},
        {"largerThanAnyFlash", (16 << 20) + 1, 0},
        {"huge", off_t{1536} << 20, 0},
    };
    for (const auto& c : cases) {
        const std::string big = SparseFile(dir_.path() + "/" + c.name + ".bin", c.size);
        sim_.ClearRequests();
        const int status = InChildWithMemoryLimit(64u << 20, [&] {
            const SasRun r = sim_.Run("sys updatebios path=" + big);
            if (r.out != Opening(big) + "GuiErrMsg<0x06>: The Wrong Parameter(s).\n") return 200;
            if (!sim_.Requests(0xF6, 1).empty() || !sim_.Requests(0xF6, 2).empty() ||
                !sim_.Requests(0xF6, 3).empty())
                return 201;   // something read, erased or written
            if (sim_.Requests(0xF6, 0).size() != c.sizeRequests) return 202;
            return r.rc;
        });
        EXPECT_EQ(6, status) << c.name;
    }
}

// Disk, enclosure and expander images are bounded by what their download
// takes before they are read: 65536 blocks of 512 bytes for a disk (the
// block offset has 16 bits), 16 MiB for an enclosure or expander.
TEST_F(SasFlashUpdate, DeviceImagesBeyondTheirDownloadAreRefusedUnread) {
    const std::string big = SparseFile(dir_.path() + "/device.bin", off_t{200} << 20);
    struct {
        std::string line;
        std::string out;
    } cases[] = {
        {"disk updatefw no=1 path=" + big, Opening(big) + "ErrMsg: Failed To Update Firmware\n"},
        {"enc updatefw no=1 path=" + big, "Message: Updating...Please Wait, It May Take 1 To 5 Minutes\n"},
        {"exp updatefw no=1 type=6 path=" + big, Opening(big)},
    };
    for (const auto& c : cases) {
        sim_.ClearRequests();
        const int status = InChildWithMemoryLimit(64u << 20, [&] {
            const SasRun r = sim_.Run(c.line);
            if (r.out != c.out + "GuiErrMsg<0x06>: The Wrong Parameter(s).\n") return 200;
            for (const auto& q : sim_.Requests(0xFB))
                if (q.size() > 21 && q[21] == kAtaCmdDownloadMicrocode) return 201;
            for (const auto& q : sim_.Requests(0xFA))
                if (q.size() > 15 && q[15] == 0x1D) return 202;   // SEND DIAGNOSTIC: a piece sent
            return r.rc;
        });
        EXPECT_EQ(6, status) << c.line;
    }
}

}  // namespace
}  // namespace test
}  // namespace zv
