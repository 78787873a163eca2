// Fuzz target: the hardware-monitor decoders and the enclosure sensor read.
// The input is fed both straight to the decoders and, piece by piece, as the
// replies of a SAS controller whose enclosure sensors are read.
#include <cstdint>
#include <cstring>

#include "proto/frame.h"
#include "kivlib/kivlib_ex.h"

namespace {

class FuzzTransport : public zv::KivInterface {
public:
    FuzzTransport(const uint8_t* d, size_t n, uint8_t interfaceType, uint8_t enclosures, uint8_t slots)
        : data_(d), size_(n), type_(interfaceType), enclosures_(enclosures), slots_(slots) {}

    int32_t syncSend(zv::_IF_CMD_BLOCK* b) override {
        const uint8_t code = b->writeLength > 5 ? b->writeBuffer[5] : 0;
        if (code == zv::CMD_IDENTIFY) return Reply(b, identify_, sizeof identify_);
        if (code == zv::CMD_GET_SYSINFO) {
            zv::sSYSTEM_INFO s{};
            s.interfaceType = type_;
            s.enclosureCount = enclosures_;
            s.driveSlotCount = slots_;
            return Reply(b, reinterpret_cast<const uint8_t*>(&s), sizeof s);
        }
        // Past the end of the input (or the cap) the controller answers with
        // nothing: an empty read fails the exchange as a time-out does, but
        // leaves nothing in the reply area to clear, so the library's loops
        // over every volume set or page stay cheap. Time-outs and the other
        // transport codes come from the input itself.
        if (++exchanges_ > 5000 || pos_ + 3 > size_) return 0;
        const uint8_t mode = data_[pos_];
        size_t len = static_cast<size_t>(data_[pos_ + 1]) | (static_cast<size_t>(data_[pos_ + 2]) << 8);
        pos_ += 3;
        if (len > size_ - pos_) len = size_ - pos_;
        const uint8_t* chunk = data_ + pos_;
        pos_ += len;
        if (mode & 0x80) return -static_cast<int32_t>(mode & 0x0F);
        return Reply(b, chunk, len);
    }
    int32_t getMTU() override { return 1400; }
    intptr_t getDeviceHandle() override { return 0; }

private:
    static int32_t Reply(zv::_IF_CMD_BLOCK* b, const uint8_t* p, size_t n) {
        return static_cast<int32_t>(zv::BuildReplyFrame(p, static_cast<uint32_t>(n), b->readBuffer,
                                                        static_cast<uint32_t>(b->readLength)));
    }
    uint8_t identify_[44] = {'M', 'o', 'v', 'r', 'a', ' ', 'R', 'A', 'I', 'D', ' ',
                             'S', 'u', 'b', 's', 'y', 's', 't', 'e', 'm'};
    const uint8_t* data_;
    size_t size_;
    uint8_t type_, enclosures_, slots_;
    size_t pos_ = 0;
    int exchanges_ = 0;
};

void CheckGroup(const zv::sSENSOR_GROUP& g) {
    if (g.count > zv::kSensorsPerKind) __builtin_trap();
    for (unsigned i = 0; i < g.count; ++i) {
        zv::FwText<zv::kSensorNameLen> name(g.name[i]);
        (void)name;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 0x20000) return 0;
    // The decoders on their own, every kind, on the whole input.
    for (uint8_t kind = 0; kind <= 8; ++kind) {
        zv::_HWMON_INFO r;
        zv::DecodeHWMonReply(data, static_cast<uint32_t>(size), kind, &r);
        if (r.count.get() > zv::_HWMON_INFO::kCapacity) __builtin_trap();
    }
    zv::sSENSOR_GROUP g;
    std::memset(&g, 0, sizeof g);
    uint32_t offset = data[0];
    zv::DecodeSensorReadings(data, static_cast<uint32_t>(size), &offset, data[1], &g);

    // Through the library: a controller of either family.
    const uint8_t type = (data[0] & 1) ? 3 : 2;
    static zv::CKivlibEx& lib = *new zv::CKivlibEx;   // one per process: a new session per input
    lib.KivInitSession(new FuzzTransport(data + 3, size - 3, type, data[1] & 7, data[2]));
    for (uint8_t kind = 1; kind <= 7; ++kind) {
        zv::_HWMON_INFO r;
        std::memset(&r, 0, sizeof r);   // refusals leave the record untouched
        lib.KivGetHWMon(kind, &r);
        if (r.count.get() > zv::_HWMON_INFO::kCapacity) __builtin_trap();
    }
    zv::_HWMON_7310 rec;
    lib.KivGetHWMon7310(&rec);
    for (uint8_t e = 0; e <= (data[1] & 7) + 1; ++e) {
        zv::sSENSORS s;
        std::memset(&s, 0, sizeof s);   // refusals leave the record untouched
        lib.KivGetEnclosureHwMonitor(e, &s);
        if (s.slots.count > zv::kSensorsPerKind) __builtin_trap();
        CheckGroup(s.voltage);
        CheckGroup(s.fan);
        CheckGroup(s.other);
        CheckGroup(s.temperature);
        CheckGroup(s.battery);
        uint8_t desc[64];
        lib.KivGetEnclosureDescriptor(e, data[2] % 6, desc, sizeof desc);
    }
    return 0;
}
