// Fuzz target: the two reply paths below the exchange, each with the real
// transport over a stand-in of the system: UDP datagrams as the socket hands
// them to the Ethernet transport, and driver messages (host status, return
// code, length, data) as SG_IO hands them to the driver pass-through. The
// library then runs a session and a few reads on top. Time is virtual, so a
// silent peer costs no waiting.
//
// Input: byte 0 picks the path. UDP: batches of datagrams, each batch
// released by the next request sent: [count] then count times [len lo, len
// hi, bytes]. Driver: one record per SG_IO call: [host status, return code,
// len lo, len hi, bytes].
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "kivlib/kivlib_ex.h"
#include "transport/ethernet.h"
#include "transport/passioctl.h"
#include "transport/scsi_platform.h"

namespace {

struct Feed {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool Byte(uint8_t* b) {
        if (pos >= size) return false;
        *b = data[pos++];
        return true;
    }
    std::vector<uint8_t> Bytes(size_t n) {
        if (n > size - pos) n = size - pos;
        std::vector<uint8_t> v(data + pos, data + pos + n);
        pos += n;
        return v;
    }
    size_t Len() {
        uint8_t lo = 0, hi = 0;
        Byte(&lo);
        Byte(&hi);
        return static_cast<size_t>(lo) | static_cast<size_t>(hi) << 8;
    }
};

class UdpPlatform : public zv::Platform {
public:
    void Reset(Feed* f) {
        feed_ = f;
        queue_.clear();
        now_ = 0;
        err_ = 0;
    }
    void SleepMs(uint32_t ms) override { now_ += ms; }
    uint64_t NowMs() override { return now_; }
    int Socket(int, int, int) override { return 7; }
    int Bind(int, const sockaddr*, socklen_t) override { return 0; }
    int Connect(int, const sockaddr*, socklen_t) override { return 0; }
    ssize_t Send(int, const void*, size_t len, int) override {
        uint8_t count = 0;
        if (feed_->Byte(&count))
            for (uint8_t i = 0; i < count && feed_->pos < feed_->size; ++i) queue_.push_back(feed_->Bytes(feed_->Len()));
        return static_cast<ssize_t>(len);
    }
    ssize_t Recv(int, void* buf, size_t len, int flags) override {
        if (queue_.empty()) {
            err_ = EAGAIN;
            return -1;
        }
        const std::vector<uint8_t>& d = queue_.front();
        const size_t n = d.size() < len ? d.size() : len;
        if (n) std::memcpy(buf, d.data(), n);
        const ssize_t whole = static_cast<ssize_t>(d.size());
        if (!(flags & MSG_PEEK)) queue_.pop_front();
        return (flags & MSG_TRUNC) ? whole : static_cast<ssize_t>(n);
    }
    int WaitReadable(int, int timeoutMs) override {
        if (!queue_.empty()) return 1;
        // Once the input is used up nothing more arrives; a wait then lasts
        // a thousand times as long, so the exchange still ends by its time
        // bound, after a few polls instead of hundreds that repeat one path.
        const uint64_t wait = timeoutMs > 0 ? static_cast<uint64_t>(timeoutMs) : 0;
        now_ += feed_->pos < feed_->size ? wait : wait * 1000u;
        return 0;
    }
    int Shutdown(int, int) override { return 0; }
    int Close(int) override { return 0; }
    int LastError() override { return err_; }

private:
    Feed* feed_ = nullptr;
    std::deque<std::vector<uint8_t>> queue_;
    uint64_t now_ = 0;
    int err_ = 0;
};

class DriverPlatform : public zv::ScsiPlatform {
public:
    void Reset(Feed* f) {
        feed_ = f;
        now_ = 0;
    }
    // Once the input is used up the driver only ever answers "nothing yet";
    // a wait then lasts a thousand times as long (see UdpPlatform).
    void SleepMs(uint32_t ms) override { now_ += feed_->pos < feed_->size ? ms : ms * 1000u; }
    uint64_t NowMs() override { return now_; }
    int OpenNode(const char*, int) override { return 5; }
    int CloseNode(int) override { return 0; }
    int SgIo(int, sg_io_hdr_t* hdr) override {
        uint8_t host = 0, rc = 1;
        feed_->Byte(&host);
        feed_->Byte(&rc);
        hdr->host_status = host & 0x07 ? 0 : host;   // mostly no host error
        if (!hdr->dxferp || hdr->dxfer_len < sizeof(zv::_RAZEVA_MSG)) return 0;
        zv::_RAZEVA_MSG msg;
        std::memcpy(&msg, hdr->dxferp, sizeof msg);
        const size_t len = feed_->Len();
        const std::vector<uint8_t> bytes = feed_->Bytes(len < sizeof msg.data ? len : sizeof msg.data);
        msg.returnCode = rc;
        msg.length = static_cast<uint32_t>(len);   // may claim more than the data area holds
        std::memset(msg.data, 0, sizeof msg.data);
        if (!bytes.empty()) std::memcpy(msg.data, bytes.data(), bytes.size());
        std::memcpy(hdr->dxferp, &msg, sizeof msg);
        return 0;
    }

private:
    Feed* feed_ = nullptr;
    uint64_t now_ = 0;
};

void Session(zv::KivInterface* transport) {
    static zv::CKivlibEx& lib = *new zv::CKivlibEx;   // one per process: a new session per input
    lib.KivInitSession(transport);
    zv::sSYSTEM_INFO info;
    lib.KivGetSysInfo(&info);
    zv::sGUI_RAIDSET set;
    lib.KivGetRaidSetInfo(0, &set);
    auto raid = std::make_unique<zv::_RAID_MAP>();
    lib.KivHelpBuildRaidSetMap(raid.get());
    if (raid->count.get() > zv::_RAID_MAP::kCapacity) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x20000) return 0;
    // The platforms live as long as the library, which keeps the last
    // input's transport until the next session replaces it.
    static DriverPlatform& driver = *new DriverPlatform;
    static UdpPlatform& udp = *new UdpPlatform;
    Feed feed{data + 1, size - 1};
    if (data[0] & 1) {
        driver.Reset(&feed);
        Session(new zv::LinuxPassIoctlInterface(&driver));
    } else {
        udp.Reset(&feed);
        auto* eth = new zv::EthernetInterface(&udp);
        if (!eth->init("127.0.0.1", 7890)) {
            delete eth;
            return 0;
        }
        Session(eth);
    }
    return 0;
}
