// The SAS adapter's flash through the library, the real pass-through
// transport and the simulated adapter: size, the whole-image update with its
// closing checksum, and the identity texts kept in the flash.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "local_env.h"
#include "proto/frame.h"
#include "saslib/kivlib_sas.h"
#include "transport/passioctl_sas.h"
#include "util/deferred_signal.h"
#include "util/signal_hold.h"
#include "util/le.h"

namespace zv {
namespace test {
namespace {

using Bytes = std::vector<uint8_t>;

// Adds the last 256 bytes modulo 256. The update test expects 0 both before and after a write in
// which only the data and the final byte change, so that final byte keeps this tail summing to 0.
// Every flash measured here is at least 256 bytes.
uint8_t SumOfTail(const Bytes& flash) {
    uint8_t sum = 0;
    for (size_t i = flash.size() - 256; i < flash.size(); ++i) sum = static_cast<uint8_t>(sum + flash[i]);
    return sum;
}

// Binds lib_ to a real pass-through transport opened on a simulated machine, so each library call
// below reaches the simulated adapter whose flash, frames and counters the tests then inspect.
class FlashTest : public ::testing::Test {
protected:
    // Position 2 in the device list is the adapter node, which is why init gets 2. release hands
    // the transport to the session, so the unique_ptr no longer deletes it.
    FlashTest() : machine_({sim::DiskNode(0, 0, 0), sim::DiskNode(0, 1, 1), sim::SasNode(1, 4)}) {
        drv_ = machine_.Sas(4);
        std::unique_ptr<LinuxPassIoctlSASInterface> t(new LinuxPassIoctlSASInterface());
        EXPECT_TRUE(t->init(2));
        EXPECT_EQ(0u, lib_.KivInitSession(t.release()));
    }
    sim::SimSasAdapter& adapter() { return drv_->Adapter(); }
    // Code byte and data bytes of the k-th request frame.
    Bytes Request(size_t k) const {
        // at() makes a missing frame fail the test instead of reading past the recorded ones.
        const Bytes& f = drv_->requests.at(k);
        // Drops the five header bytes and the one trailing byte. This leaves the code byte first
        // and the function byte second, e.g. {0xF6, 0x00} for the size request.
        return Bytes(f.begin() + 5, f.end() - 1);
    }

    SimMachine machine_;
    sim::SimSasDriver* drv_ = nullptr;
    CKivlibSAS lib_;
};

TEST_F(FlashTest, SizeIsStoredOnlyWhenTheAdapterReportsOne) {
    struct {
        const char* name;
        void (*apply)(sim::SimSasDriver&);
        uint32_t rc;
        uint32_t size;
    } cases[] = {
        {"reported", [](sim::SimSasDriver&) {}, 0, 64 * 1024},
        {"sizeZero", [](sim::SimSasDriver& d) { d.Adapter().ResetFlash(0); }, 1, 777},   // untouched
        {"adapterGone", [](sim::SimSasDriver& d) { d.gone = true; }, 21, 0},
    };
    // Every case starts from the same state: adapter present, a 64 KiB flash, no recorded frames
    // and no exchanges. Only then does it apply its own change.
    for (const auto& c : cases) {
        drv_->gone = false;
        adapter().ResetFlash(64 * 1024);
        drv_->requests.clear();
        drv_->exchanges = 0;
        c.apply(*drv_);
        // The sizeZero case expects 777 still here, so a zero report leaves the output untouched.
        // A gone adapter overwrites it with 0.
        uint32_t size = 777;
        EXPECT_EQ(c.rc, lib_.KivGetFlashSize(&size)) << c.name;
        EXPECT_EQ(c.size, size) << c.name;
        // One exchange per call whatever the outcome, so the size request is never retried.
        EXPECT_EQ(1, drv_->exchanges) << c.name;
        // A gone adapter's driver keeps no request frame.
        ASSERT_EQ(c.rc == 21 ? 0u : 1u, drv_->requests.size()) << c.name;
        if (!drv_->requests.empty()) {
            EXPECT_EQ((Bytes{0xF6, 0x00}), Request(0)) << c.name;
        }
    }
}

TEST_F(FlashTest, UpdateRewritesOnlyTheGivenBytesAndTheChecksum) {
    const Bytes before = adapter().Flash();
    const uint32_t size = static_cast<uint32_t>(before.size());
    ASSERT_EQ(0u, SumOfTail(before));
    // 42 bytes before the end, inside the checksummed tail. Even for this three-byte change the
    // library must read, erase and rewrite the whole image.
    const uint32_t offset = size - 42;
    ASSERT_EQ(0u, lib_.KivUpdateFlashData("XYZ", 3, static_cast<int>(offset)));

    const Bytes& after = adapter().Flash();
    ASSERT_EQ(size, after.size());
    EXPECT_EQ(0, std::memcmp(after.data() + offset, "XYZ", 3));
    // Compares every byte but the last and skips the written range. The last byte is checked on
    // its own because the checksum must change.
    for (uint32_t i = 0; i < size - 1; ++i) {
        if (i >= offset && i < offset + 3) continue;
        ASSERT_EQ(before[i], after[i]) << i;
    }
    // The last byte absorbs the change so the tail still sums to 0: if the three new bytes add 5
    // more than the ones they replace, the last byte becomes 5 less, modulo 256.
    EXPECT_NE(before[size - 1], after[size - 1]);
    EXPECT_EQ(0u, SumOfTail(after));

    // Size, every block read, one erase, every block written, in order and
    // laid out as the adapter takes them.
    const uint32_t blocks = size / 512;
    // One read and one write per 512-byte block; a 1024-byte flash would give 2 of each.
    EXPECT_EQ(static_cast<int>(blocks), adapter().State().flashReads);
    EXPECT_EQ(1, adapter().State().flashErases);
    EXPECT_EQ(static_cast<int>(blocks), adapter().State().flashWrites);
    // One size request and one erase, plus a read and a write for every block.
    ASSERT_EQ(2u + 2u * blocks, drv_->requests.size());
    EXPECT_EQ((Bytes{0xF6, 0x00}), Request(0));
    for (uint32_t k = 0; k < blocks; ++k) {
        // A read request is 512 bytes of code and data: code, function 1, the block address from
        // offset 2, and zeros after it. Block 3 carries address 1536.
        Bytes read(1 + 511, 0);
        read[0] = 0xF6;
        read[1] = 1;
        wr32(read.data() + 2, k * 512);
        ASSERT_EQ(read, Request(1 + k)) << k;
    }
    EXPECT_EQ((Bytes{0xF6, 0x02}), Request(1 + blocks));
    for (uint32_t k = 0; k < blocks; ++k) {
        // A write request is 528 bytes: code, function 3, the address from offset 2, then zeros,
        // then the block's 512 bytes from offset 16.
        Bytes write(1 + 527, 0);
        write[0] = 0xF6;
        write[1] = 3;
        wr32(write.data() + 2, k * 512);
        // The expected data comes from the final image, so the checksum byte travels with the last
        // block rather than in a separate request.
        std::memcpy(write.data() + 16, after.data() + k * 512, 512);
        ASSERT_EQ(write, Request(2 + blocks + k)) << k;
    }
}

TEST_F(FlashTest, WrongParametersTouchNothing) {
    const Bytes before = adapter().Flash();
    const int size = static_cast<int>(before.size());
    // One byte longer than the flash, for the longerThanFlash case.
    const std::string big(static_cast<size_t>(size) + 1, 'q');
    struct {
        const char* name;
        const char* data;
        int length;
        int offset;
        size_t exchanges;   // only the size is ever asked for
    } cases[] = {
        {"noData", nullptr, 3, 0, 0},
        {"zeroLength", "XYZ", 0, 0, 0},
        {"longerThanFlash", big.c_str(), size + 1, 0, 1},
        {"pastTheEnd", "XYZ", 3, size - 2, 1},
    };
    // noData and zeroLength are refused before any exchange. The other two need the flash size
    // first, so each sends the size request and stops. pastTheEnd ends one byte beyond the flash.
    // All four return 6.
    for (const auto& c : cases) {
        drv_->requests.clear();
        EXPECT_EQ(6u, lib_.KivUpdateFlashData(c.data, c.length, c.offset)) << c.name;
        EXPECT_EQ(c.exchanges, drv_->requests.size()) << c.name;
    }
    // After all four cases, the image and the read, erase and write counters are as they were.
    EXPECT_EQ(before, adapter().Flash());
    EXPECT_EQ(0, adapter().State().flashReads + adapter().State().flashErases + adapter().State().flashWrites);
}

TEST_F(FlashTest, IdentityTextsLandBeforeTheEndOfTheFlash) {
    struct {
        const char* name;
        uint32_t (CKivlibSAS::*set)(const char*);
        uint32_t flashSize;
        uint32_t back;
    } cases[] = {
        {"model", &CKivlibSAS::KivSetModelString, 64 * 1024, 42},
        {"vendor", &CKivlibSAS::KivSetVendorString, 64 * 1024, 80},
        {"modelSmallFlash", &CKivlibSAS::KivSetModelString, 2048, 42},
    };
    for (const auto& c : cases) {
        // Offsets count from the size just set, e.g. 2048 - 42 = 2006 for the small flash.
        adapter().ResetFlash(c.flashSize);
        const Bytes before = adapter().Flash();
        // Nine visible characters. sizeof gives 10 with the terminator, so at + 9 is the byte just
        // after the text.
        const char text[] = "Nerova 8i";
        ASSERT_EQ(0u, (lib_.*c.set)(text)) << c.name;
        const Bytes& after = adapter().Flash();
        const uint32_t at = c.flashSize - c.back;
        EXPECT_EQ(0, std::memcmp(after.data() + at, text, sizeof text - 1)) << c.name;
        EXPECT_EQ(before[at + sizeof text - 1], after[at + sizeof text - 1]) << c.name;   // no terminator
        // The byte before the text keeps its value, so the write does not start early.
        EXPECT_EQ(before[at - 1], after[at - 1]) << c.name;
        // Both offsets, 42 and 80 from the end, fall inside the 256-byte tail, so either write
        // must keep the checksum.
        EXPECT_EQ(0u, SumOfTail(after)) << c.name;
    }
}

TEST_F(FlashTest, FailedSizeReadWritesNothing) {
    struct {
        const char* name;
        uint32_t (CKivlibSAS::*set)(const char*);
        bool gone;
        uint32_t rc;
    } cases[] = {
        {"modelAdapterGone", &CKivlibSAS::KivSetModelString, true, 21},
        {"vendorAdapterGone", &CKivlibSAS::KivSetVendorString, true, 21},
        {"modelNoFlash", &CKivlibSAS::KivSetModelString, false, 1},
    };
    for (const auto& c : cases) {
        // A gone adapter gets a real flash, so the failed size request alone is what stops the
        // work. The no-flash case uses a size of 0, which the size request reports as code 1.
        adapter().ResetFlash(c.gone ? 64 * 1024 : 0);
        drv_->gone = c.gone;
        drv_->exchanges = 0;
        EXPECT_EQ(c.rc, (lib_.*c.set)("XYZ")) << c.name;
        EXPECT_EQ(1, drv_->exchanges) << c.name;   // the size request alone
        EXPECT_EQ(0, adapter().State().flashErases + adapter().State().flashWrites) << c.name;
    }
}

// The real transport to the simulated adapter with some flash answers
// replaced: the read at `shortAt` gets a bare "A", and the size request gets
// `reportedSize` when that is set.
class LyingAdapterTransport : public LinuxPassIoctlSASInterface {
public:
    // Address of the read to cut short, or -1 for none. It is matched against the four address
    // bytes of the request.
    int64_t shortAt = -1;
    // 0 leaves size requests to the adapter. Any other value is answered in its place.
    uint32_t reportedSize = 0;
    int64_t signalAtWrite = -1;   // the write to this address raises `signal` as it is sent
    int signal = 0;
    // Reads the frame's code byte at offset 5, its function at 6 and its address from 7. Eight
    // bytes are needed to reach code and function with the trailer, and twelve to reach the
    // address as well.
    int32_t syncSend(_IF_CMD_BLOCK* b) override {
        const uint8_t* f = b->writeBuffer;
        if (b->writeLength >= 8 && f[5] == kSasCmdFlash) {
            if (f[6] == kSasFlashFnWrite && signalAtWrite >= 0 && b->writeLength >= 12 &&
                rd32(f + 7) == static_cast<uint32_t>(signalAtWrite))
                raise(signal);
            if (f[6] == kSasFlashFnRead && shortAt >= 0 && b->writeLength >= 12 &&
                rd32(f + 7) == static_cast<uint32_t>(shortAt))
                return Answer(b, Bytes{'A'});
            if (f[6] == kSasFlashFnSize && reportedSize) {
                Bytes size(4);
                wr32(size.data(), reportedSize);
                return Answer(b, size);
            }
        }
        return LinuxPassIoctlSASInterface::syncSend(b);
    }

private:
    // Builds a reply frame around payload directly in the caller's read buffer. The exchange
    // returns whatever BuildReplyFrame returns.
    static int32_t Answer(_IF_CMD_BLOCK* b, const Bytes& payload) {
        return static_cast<int32_t>(BuildReplyFrame(payload.data(), static_cast<uint32_t>(payload.size()),
                                                    b->readBuffer, static_cast<uint32_t>(b->readLength)));
    }
};

class LyingAdapterTest : public FlashTest {
protected:
    // Runs after FlashTest's constructor and starts a second session on lib_ with this transport.
    // Later library calls go through t_, and tests set its fields through this pointer.
    LyingAdapterTest() {
        t_ = new LyingAdapterTransport();
        EXPECT_TRUE(t_->init(2));
        EXPECT_EQ(0u, lib_.KivInitSession(t_));
    }
    LyingAdapterTransport* t_;
};

TEST_F(LyingAdapterTest, ShortReadFailsBeforeTheFlashIsErased) {
    // A bare "A" for the second block: taken as 512 zero bytes, it would be
    // written back after the erase.
    adapter().ResetFlash(1024);
    const Bytes before = adapter().Flash();
    t_->shortAt = 512;
    // Code 5, with the image and the erase and write counters unchanged.
    EXPECT_EQ(5u, lib_.KivSetModelString("XYZ"));
    EXPECT_EQ(before, adapter().Flash());
    EXPECT_EQ(0, adapter().State().flashErases + adapter().State().flashWrites);
    // The first block read short fails the same way.
    t_->shortAt = 0;
    // Offset 900 keeps the three bytes inside the 1024-byte flash, so only the short first block
    // can fail this call.
    EXPECT_EQ(5u, lib_.KivUpdateFlashData("XYZ", 3, 900));
    EXPECT_EQ(before, adapter().Flash());
    EXPECT_EQ(0, adapter().State().flashErases + adapter().State().flashWrites);
}

// A termination signal in the middle of the writes waits until the last
// block is in, and is handed on for the shell; acting on it then ends the
// process as the signal does. Each signal in a child process of its own.
TEST_F(LyingAdapterTest, SignalDuringTheWritesWaitsForTheLastBlock) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        // 16 blocks of 512 bytes. The signal goes off at the write to address 4096, the ninth
        // block, leaving seven more to send.
        adapter().ResetFlash(8192);
        adapter().State().flashWrites = 0;
        t_->signalAtWrite = 4096;
        t_->signal = sig;
        int report[2];
        // The child's copy of the simulated adapter changes only in the child's memory after fork.
        // It therefore reports a one-letter verdict through this pipe.
        ASSERT_EQ(0, pipe(report));
        // Flushes stdio so output still buffered is not written again by the child.
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const rlimit noCore = {0, 0};
            // No core file when the child finally dies of SIGQUIT.
            setrlimit(RLIMIT_CORE, &noCore);
            close(report[0]);
            ClearDeferredSignal();
            char verdict = 'k';
            // 'k' only if every check holds: success, all 16 blocks written, the update recorded
            // complete with the held signal, and the signal still deferred. Any other letter names
            // the first check that failed.
            if (lib_.KivSetModelString("XYZ") != 0) verdict = 'r';
            else if (adapter().State().flashWrites != 16) verdict = 'w';   // every block written
            else if (!lib_.LastFlashUpdate().complete || lib_.LastFlashUpdate().heldSignal != sig) verdict = 'o';
            else if (DeferredSignal() != sig) verdict = 'd';
            if (write(report[1], &verdict, 1) != 1) _exit(3);
            // This should end the child by the held signal. _exit(4) is reached only otherwise,
            // and then the parent's status check fails.
            ActOnDeferredSignal();
            _exit(4);
        }
        // With the write end closed here, read returns 0 if the child dies before writing a
        // verdict.
        close(report[1]);
        char verdict = 0;
        const ssize_t got = read(report[0], &verdict, 1);
        close(report[0]);
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_EQ(1, got) << SignalName(sig) << ": the signal ended the flash before the last block";
        EXPECT_EQ('k', verdict) << SignalName(sig);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << SignalName(sig) << " " << status;
    }
}

TEST_F(LyingAdapterTest, SizeNoAdapterHasIsNotBelieved) {
    const Bytes before = adapter().Flash();
    // Each size is a multiple of 512 above kSasFlashMaxSize, the last 512 short of 2^32. Every
    // call must return 1 before any block read, erase or write.
    for (uint32_t size : {kSasFlashMaxSize + 512u, 0x80000000u, 0xFFFFFE00u}) {
        t_->reportedSize = size;
        EXPECT_EQ(1u, lib_.KivUpdateFlashData("XYZ", 3, 0)) << size;
        EXPECT_EQ(1u, lib_.KivSetModelString("XYZ")) << size;
        EXPECT_EQ(1u, lib_.KivSetVendorString("XYZ")) << size;
    }
    EXPECT_EQ(0, adapter().State().flashReads + adapter().State().flashErases + adapter().State().flashWrites);
    EXPECT_EQ(before, adapter().Flash());
}

}  // namespace
}  // namespace test
}  // namespace zv
