// Fuzz target: event polling, paging into the event store and the event
// records handed out of it. The first input bytes choose the controller's
// event capacity; every later exchange is answered with the next piece of
// the input (as a frame's payload, as raw bytes, or as a transport code).
#include <cstdint>
#include <cstring>

#include "kivlib/kivlib_ex.h"
#include "proto/frame.h"
#include "transport/platform.h"

namespace {

// The library waits between event reads through its transport's platform:
// here the waits only move a clock, so a retried read costs no sleeping.
class VirtualClock : public zv::Platform {
public:
    void SleepMs(uint32_t ms) override { now_ += ms; }
    uint64_t NowMs() override { return now_; }

private:
    uint64_t now_ = 0;
};

VirtualClock gClock;

class FuzzTransport : public zv::KivInterface {
public:
    FuzzTransport(const uint8_t* d, size_t n, uint32_t eventCapacity, uint8_t interfaceType)
        : zv::KivInterface(&gClock), data_(d), size_(n), capacity_(eventCapacity), type_(interfaceType) {}

    int32_t syncSend(zv::_IF_CMD_BLOCK* b) override {
        const uint8_t code = b->writeLength > 5 ? b->writeBuffer[5] : 0;
        if (code == zv::CMD_IDENTIFY) return Reply(b, identify_, sizeof identify_);
        if (code == zv::CMD_GET_SYSINFO) {
            zv::sSYSTEM_INFO s{};
            s.eventCapacity = capacity_;
            s.interfaceType = type_;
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
        if (mode & 0x40) {
            size_t n = len < b->readLength ? len : b->readLength;
            if (n) std::memcpy(b->readBuffer, chunk, n);
            return static_cast<int32_t>(n);
        }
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
    uint32_t capacity_;
    uint8_t type_;
    size_t pos_ = 0;
    int exchanges_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > 0x20000) return 0;
    uint32_t capacity = zv::rd32(data);
    if (data[4] & 1) capacity &= 0x3FF;   // mostly small stores, sometimes anything
    static zv::CKivlibEx& lib = *new zv::CKivlibEx;   // one per process: a new session per input
    lib.KivInitSession(new FuzzTransport(data + 5, size - 5, capacity, static_cast<uint8_t>(data[4] >> 1)));

    const uint32_t storeEvents = lib.EventStoreCapacity();
    if (storeEvents * zv::kEventEntrySize > lib.EventStoreSize()) __builtin_trap();
    for (int round = 0; round < 3; ++round) {
        int32_t count = -1;
        lib.KivGetReqEventPage(static_cast<uint8_t>(round & 1), &count);
        if (count < 0 || static_cast<uint32_t>(count) > storeEvents) __builtin_trap();
        for (int32_t i = -1; i <= count && i < 300; ++i) {
            zv::sEVENT_DATA ev;
            const int got = lib.KivGetEventObject(i, &ev);
            if (got && (i < 0 || static_cast<uint32_t>(i) >= storeEvents)) __builtin_trap();
            if (got) {
                zv::FwText<16> name(ev.name);
                (void)name;
            }
        }
        uint32_t pos = 0;
        lib.KivPollEvent(&pos);
        if (pos > 255) __builtin_trap();
    }
    lib.KivClearEvent();
    return 0;
}
