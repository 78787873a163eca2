// The supervisor's handling of one SG_IO request, against a stand-in for the
// supervised program's memory, in both header layouts.
#include <cerrno>
#include <cstring>

#include "local_env.h"
#include "sim/drv_seccomp.h"
#include "transport/passioctl.h"

namespace zv {
namespace test {
namespace {

using sim::SgAbi;

// A window of another program's memory at a fixed address.
class FakeMemory : public sim::TargetMemory {
public:
    // The window starts above 4 GiB and holds 16384 bytes; every other address is outside it.
    static constexpr uint64_t kBase = 0x7f0000001000ull;
    FakeMemory() : bytes(16384, 0) {}
    bool Read(uint64_t a, void* out, size_t len) override {
        // Returns false for any range starting below `kBase` or running past the window.
        // `ServeSgIo` answers such failures with -EFAULT, as `RefusedRequests` checks for both the
        // header and the data.
        if (a < kBase || a - kBase + len > bytes.size()) return false;
        std::memcpy(out, bytes.data() + (a - kBase), len);
        return true;
    }
    bool Write(uint64_t a, const void* data, size_t len) override {
        if (a < kBase || a - kBase + len > bytes.size()) return false;
        std::memcpy(bytes.data() + (a - kBase), data, len);
        return true;
    }
    std::vector<uint8_t> bytes;
};

// The message sits at offset 4096, leaving 12288 bytes. A 1060-byte transfer fits, while the
// 16000-byte case runs past the end.
constexpr uint64_t kHdrAt = FakeMemory::kBase + 0x100;
constexpr uint64_t kCdbAt = FakeMemory::kBase + 0x200;
constexpr uint64_t kMsgAt = FakeMemory::kBase + 0x1000;

// Lays out a request the way the transport does, in the given layout.
void PutRequest(FakeMemory& m, SgAbi abi, uint32_t code, int direction, uint32_t dataLen, int32_t interfaceId = 'S') {
    // Places the 10-byte pass-through CDB for `code` and a message header (length 28, signature,
    // timeout, control code). It then writes an SG_IO header pointing at both, through the record
    // of the chosen layout.
    uint8_t cdb[10];
    BuildPassCdb(code, cdb);
    std::memcpy(m.bytes.data() + (kCdbAt - FakeMemory::kBase), cdb, sizeof cdb);
    _RAZEVA_MSG msg;
    std::memset(&msg, 0, sizeof msg);
    msg.headerLength = 28;
    std::memcpy(msg.signature, "RAZEVA\0\0", 8);
    msg.timeout = 10000;
    msg.controlCode = code;
    std::memcpy(m.bytes.data() + (kMsgAt - FakeMemory::kBase), &msg, sizeof msg);
    uint8_t* h = m.bytes.data() + (kHdrAt - FakeMemory::kBase);
    if (abi == SgAbi::kX86_64) {
        sim::SgIoHdr64 r;
        std::memset(&r, 0, sizeof r);
        r.interfaceId = static_cast<uint32_t>(interfaceId);
        r.dxferDirection = static_cast<uint32_t>(direction);
        r.cmdLen = 10;
        r.mxSbLen = 32;
        r.dxferLen = dataLen;
        r.dxferp = kMsgAt;
        r.cmdp = kCdbAt;
        r.timeout = 60000;
        r.hostStatus = 0x55;   // must be overwritten
        std::memcpy(h, &r, sizeof r);
    } else {
        sim::SgIoHdr32 r;
        std::memset(&r, 0, sizeof r);
        r.interfaceId = static_cast<uint32_t>(interfaceId);
        r.dxferDirection = static_cast<uint32_t>(direction);
        r.cmdLen = 10;
        r.mxSbLen = 32;
        r.dxferLen = dataLen;
        r.dxferp = static_cast<uint32_t>(kMsgAt);   // the fake window is addressed by its low half here
        r.cmdp = static_cast<uint32_t>(kCdbAt);
        r.timeout = 60000;
        r.hostStatus = 0x55;
        std::memcpy(h, &r, sizeof r);
    }
}

// Reads the host status back from the raw header bytes at the layout's field offset, so the check
// sees what `ServeSgIo` wrote into memory.
uint16_t HostStatus(FakeMemory& m, SgAbi abi) {
    const uint8_t* h = m.bytes.data() + (kHdrAt - FakeMemory::kBase);
    return rd16(h + (abi == SgAbi::kX86_64 ? offsetof(sim::SgIoHdr64, hostStatus) : offsetof(sim::SgIoHdr32, hostStatus)));
}

_RAZEVA_MSG Message(FakeMemory& m) {
    _RAZEVA_MSG msg;
    std::memcpy(&msg, m.bytes.data() + (kMsgAt - FakeMemory::kBase), sizeof msg);
    return msg;
}

// Fields set through this build's kernel `sg_io_hdr_t` must decode to the same values, and an
// encoded outcome must read back through it. With 8-byte pointers the x86-64 record is the one
// that must match.
TEST(SgIoServe, HeaderRecordsMatchThisBuildsKernelHeader) {
    sg_io_hdr_t k;
    std::memset(&k, 0, sizeof k);
    k.interface_id = 'S';
    k.dxfer_direction = SG_DXFER_TO_FROM_DEV;
    k.cmd_len = 10;
    k.dxfer_len = 4160;
    uint8_t data[4], cdb[10];
    k.dxferp = data;
    k.cmdp = cdb;
    const SgAbi abi = sizeof(void*) == 8 ? SgAbi::kX86_64 : SgAbi::kI386;
    ASSERT_EQ(sim::SgHeaderSize(abi), sizeof k);
    uint8_t bytes[sizeof k];
    std::memcpy(bytes, &k, sizeof k);
    sim::SgRequest r = sim::DecodeSgHeader(abi, bytes);
    EXPECT_EQ('S', r.interfaceId);
    EXPECT_EQ(SG_DXFER_TO_FROM_DEV, r.direction);
    EXPECT_EQ(10, r.cmdLen);
    EXPECT_EQ(4160u, r.dxferLen);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data), r.dxferp);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cdb), r.cmdp);

    sim::SgOutcome o;
    o.hostStatus = 7;
    o.resid = 3;
    sim::EncodeSgOutcome(abi, o, bytes);
    std::memcpy(&k, bytes, sizeof k);
    EXPECT_EQ(7, k.host_status);
    EXPECT_EQ(3, k.resid);
}

TEST(SgIoServe, WriteThenReadThroughTheProgramsMemory) {
    const SgAbi abi = SgAbi::kX86_64;
    FakeMemory m;
    sim::SimRaidDriver drv{sim::SimState()};
    // A write message carrying a whole request frame (system information).
    PutRequest(m, abi, kPassCodeWrite, kSgDxferToDev, 1060);
    // The frame is copied just past the 28-byte message header, and its length, 7, is written at
    // offset 24 of the message.
    const uint8_t frame[7] = {0x5E, 0x01, 0x61, 0x01, 0x00, 0x23, 0x24};
    uint8_t* msgBytes = m.bytes.data() + (kMsgAt - FakeMemory::kBase);
    std::memcpy(msgBytes + 28, frame, sizeof frame);
    wr32(msgBytes + 24, sizeof frame);
    ASSERT_EQ(0, sim::ServeSgIo(m, abi, kHdrAt, drv));
    EXPECT_EQ(0, HostStatus(m, abi));
    EXPECT_EQ(kDrvRcOk, Message(m).returnCode.get());
    // The write leaves one request with the driver; the following read message receives the reply,
    // which starts with the frame's first byte.
    ASSERT_EQ(1u, drv.requests.size());

    PutRequest(m, abi, kPassCodeRead, kSgDxferFromDev, 1060);
    ASSERT_EQ(0, sim::ServeSgIo(m, abi, kHdrAt, drv));
    _RAZEVA_MSG reply = Message(m);
    EXPECT_EQ(kDrvRcOk, reply.returnCode.get());
    EXPECT_EQ(262u, reply.length.get());
    EXPECT_EQ(0x5E, reply.data[0]);
}

// The i386 layout, with the program's memory below 4 GiB.
class LowMemory : public FakeMemory {
public:
    // ORs the high half of `kBase` back into each 32-bit address, so the i386 header's truncated
    // pointers reach the same window. For example, 0x1100 | 0x7f00000000 gives `kHdrAt`.
    bool Read(uint64_t a, void* out, size_t len) override { return FakeMemory::Read(a | kHigh, out, len); }
    bool Write(uint64_t a, const void* data, size_t len) override { return FakeMemory::Write(a | kHigh, data, len); }
    static constexpr uint64_t kHigh = FakeMemory::kBase & ~0xFFFFFFFFull;
};

TEST(SgIoServe, I386LayoutRoundTrip) {
    LowMemory m;
    sim::SimRaidDriver drv{sim::SimState()};
    // With `hostBusy` at 1, the first request is answered with `kSimHostBusy` and the repeat goes
    // through, so exactly one clear-read is counted.
    drv.hostBusy = 1;
    PutRequest(m, SgAbi::kI386, kPassCodeClearRead, kSgDxferToDev, 1060);
    ASSERT_EQ(0, sim::ServeSgIo(m, SgAbi::kI386, kHdrAt & 0xFFFFFFFFu, drv));
    EXPECT_EQ(sim::kSimHostBusy, HostStatus(m, SgAbi::kI386));
    ASSERT_EQ(0, sim::ServeSgIo(m, SgAbi::kI386, kHdrAt & 0xFFFFFFFFu, drv));
    EXPECT_EQ(0, HostStatus(m, SgAbi::kI386));
    EXPECT_EQ(1, drv.clearReads);
}

// An interface id other than 'S' gives -ENOSYS. A length above `kMaxSgTransfer` gives -EINVAL.
// Data or a header outside memory (the header case starts 8 bytes below the window) gives -EFAULT.
TEST(SgIoServe, RefusedRequests) {
    sim::SimRaidDriver drv{sim::SimState()};
    struct {
        const char* name;
        int32_t interfaceId;
        uint32_t dataLen;
        uint64_t hdr;
        int want;
    } cases[] = {
        {"interface", 'Q', 1060, kHdrAt, -ENOSYS},
        {"tooLong", 'S', sim::kMaxSgTransfer + 1, kHdrAt, -EINVAL},
        {"dataOutside", 'S', 16000, kHdrAt, -EFAULT},
        {"headerOutside", 'S', 1060, FakeMemory::kBase - 8, -EFAULT},
    };
    for (const auto& c : cases) {
        // Fresh memory per case, but one driver, so the final `reads` of 0 shows that no refused
        // request reached it.
        FakeMemory m;
        PutRequest(m, SgAbi::kX86_64, kPassCodeRead, kSgDxferFromDev, c.dataLen, c.interfaceId);
        EXPECT_EQ(c.want, sim::ServeSgIo(m, SgAbi::kX86_64, c.hdr, drv)) << c.name;
    }
    EXPECT_EQ(0, drv.reads);
}

}  // namespace
}  // namespace test
}  // namespace zv
