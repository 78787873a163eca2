// Fuzzes the decoding of SAS adapter replies: the frame functions, the
// exchange with its status and copy rules, the record readers, and the SAS
// pass-through transport taking whatever the driver writes into its message.
//
// Input: byte 0 picks the path, byte 1 the driver's status, the rest is the
// reply (or the driver's message).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "saslib/kivlib_sas.h"
#include "saslib/sas_frame.h"
#include "sim/drv_device.h"
#include "sim/drv_host.h"
#include "transport/passioctl_sas.h"

namespace {

using namespace zv;

// Hands back the fuzz bytes as the reply of every exchange.
class FuzzTransport : public KivInterface {
public:
    FuzzTransport(const uint8_t* d, size_t n, intptr_t status) : data_(d), size_(n), status_(status) {}
    int32_t syncSend(_IF_CMD_BLOCK* b) override {
        b->status = status_;
        if (size_ == 0) return static_cast<int32_t>(status_ < 0 ? status_ : 0);
        size_t n = size_ < b->readLength ? size_ : b->readLength;
        std::memcpy(b->readBuffer, data_, n);
        return static_cast<int32_t>(n);
    }
    int32_t getMTU() override { return 1031; }
    intptr_t getDeviceHandle() override { return 0; }

private:
    const uint8_t* data_;
    size_t size_;
    intptr_t status_;
};

// A driver that writes the fuzz bytes over its message.
class FuzzDriver : public sim::SimScsiDevice {
public:
    FuzzDriver(const uint8_t* d, size_t n) : data_(d), size_(n) {}
    sim::SgOutcome Command(const uint8_t*, size_t, int, uint8_t* data, size_t len) override {
        size_t n = size_ < len ? size_ : len;
        std::memcpy(data, data_, n);
        sim::SgOutcome o;
        if (++calls_ > 3) std::memset(data + 20, 0, 8);   // then silence: return code 0, length 0
        return o;
    }

private:
    const uint8_t* data_;
    size_t size_;
    int calls_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t path = data[0] % 3;
    const intptr_t status = static_cast<int8_t>(data[1]);
    const uint8_t* body = data + 2;
    const size_t n = size - 2;

    std::vector<uint8_t> copy(body, body + n);
    if (!copy.empty()) {
        sas_get_frame_length(copy.data(), static_cast<uint32_t>(copy.size()));
        SASCkFrameValid(copy.data(), static_cast<uint32_t>(copy.size()));
    }

    if (path == 0 || path == 1) {
        static CKivlibSAS& lib = *new CKivlibSAS;   // one per process: a new session per input
        lib.KivInitSession(new FuzzTransport(body, n, status));
        if (path == 0) {
            _Adapter_Info info;
            std::memset(&info, 0, sizeof info);
            lib.SASGetHBAInfo(&info);
        } else {
            _Adapter_Config cfg;
            std::memset(&cfg, 0, sizeof cfg);
            lib.SASGetHBAConfig(&cfg);
        }
        return 0;
    }

    // The transport against a driver that writes anything into the message.
    sim::SimScsiHost host("/nonexistent");
    host.AddDevice("/dev/sg0", std::unique_ptr<sim::SimScsiDevice>(new FuzzDriver(body, n)));
    int fd = host.OpenNode("/dev/sg0", 0);
    (void)fd;
    LinuxPassIoctlSASInterface t(&host);
    // Not found by the scan here; exchange through recv directly on the
    // node the host opened.
    _IF_CMD_BLOCK b{};
    uint8_t req[8] = {0x5E, 0x01, 0x61, 0x02, 0x00, 0xF0, 0x01, 0xF3};
    std::vector<uint8_t> reply(4200);
    b.writeBuffer = req;
    b.writeLength = sizeof req;
    b.readBuffer = reply.data();
    b.readLength = reply.size();
    b.timeOut = 20;
    t.syncSend(&b);
    return 0;
}
