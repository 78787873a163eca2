// Stand-in transports for the protocol library tests: a scripted transport
// that returns canned results, and a small fake firmware that answers the
// record reads from tables.
#pragma once
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "proto/frame.h"
#include "kivlib/kivlib_ex.h"

namespace zv {
namespace test {

using Bytes = std::vector<uint8_t>;

// Wraps a payload in a reply frame in a buffer 6 bytes longer than the payload, which
// BuildReplyFrame fills, so a 1-byte payload yields a 7-byte frame.
inline Bytes ReplyFrame(const Bytes& payload) {
    Bytes f(payload.size() + 6);
    BuildReplyFrame(payload.data(), static_cast<uint32_t>(payload.size()), f.data(),
                    static_cast<uint32_t>(f.size()));
    return f;
}
// A reply whose whole payload is one letter: FakeFirmware answers 'O' for objects in its failing
// sets, 'H' for unhandled hardware-monitor and extended sub-functions, and 'A' for any other
// command.
inline Bytes Letter(char c) { return ReplyFrame(Bytes{static_cast<uint8_t>(c)}); }

// Library object with direct access to its binding and cached state.
class TestLib : public CKivlibEx {
public:
    // Replaces the library's bound interface through reset, so a test can attach either transport
    // below before making calls.
    void Bind(KivInterface* t) { m_pInterface.reset(t); }
    // Returns a reference into the library's cached system information, so a test can change
    // fields such as hasEthernet before the next call.
    sSYSTEM_INFO& Sys() { return m_sysInfo; }
    void SetEnc(int v) { m_iIsEnc = v; }
};

// Each syncSend consumes the next scripted step: either a negative code or
// the raw bytes to deliver (returned length = their count).
class ScriptedTransport : public KivInterface {
public:
    // One scripted reply. A negative code is returned and bytes is ignored; otherwise the bytes
    // are copied out as the reply.
    struct Step {
        int32_t code = 0;   // negative: returned as is
        Bytes bytes;
    };
    // What one syncSend was given: the request bytes plus the timeout, flags and read-buffer size
    // from the command block.
    struct Seen {
        Bytes request;
        uintptr_t timeOut;
        uintptr_t flags;
        uintptr_t readLength;
    };
    // Replies still to come, taken from the front, one per syncSend.
    std::deque<Step> steps;
    std::vector<Seen> seen;
    int32_t mtu = 1400;
    // Used for every call once steps is empty, so any extra exchange fails with a receive timeout.
    Step fallback{IF_ERR_RECV_TIMEOUT, {}};

    // Push queues bytes with code 0, so the count of bytes decides the returned length; PushCode
    // queues an error code only.
    void Push(const Bytes& b) { steps.push_back(Step{0, b}); }
    void PushCode(int32_t c) { steps.push_back(Step{c, {}}); }

    int32_t syncSend(_IF_CMD_BLOCK* b) override {
        // The request is logged before a step is taken, so exchanges that fail also appear in
        // seen.
        seen.push_back(Seen{Bytes(b->writeBuffer, b->writeBuffer + b->writeLength), b->timeOut,
                            b->flags, b->readLength});
        Step s = fallback;
        if (!steps.empty()) {
            s = steps.front();
            steps.pop_front();
        }
        if (s.code < 0) return s.code;
        // The reply is cut to the caller's readLength: 10 scripted bytes with readLength 7 copy
        // and return 7. An empty step returns 0.
        size_t n = s.bytes.size() < b->readLength ? s.bytes.size() : b->readLength;
        if (n) std::memcpy(b->readBuffer, s.bytes.data(), n);
        return static_cast<int32_t>(n);
    }
    int32_t getMTU() override { return mtu; }
    intptr_t getDeviceHandle() override { return 0; }
};

// A firmware model: system information, identify text, RAID sets, volume
// sets, drives and enclosures as raw reply payloads. Missing objects answer
// with all-zero records (which the library reads as "no such device").
class FakeFirmware : public KivInterface {
public:
    // The identify payload is 44 bytes, with the text from byte 0 and the model from byte 20.
    Bytes identify = Bytes(44, 0);
    sSYSTEM_INFO sys{};
    std::map<uint8_t, Bytes> raidSets;
    std::map<uint8_t, Bytes> volumes;
    std::map<std::pair<uint8_t, uint8_t>, Bytes> drives;   // (enclosure, slot)
    std::map<uint8_t, Bytes> enclosures;
    std::set<std::pair<uint8_t, uint8_t>> failingDrives;    // answer 'O'
    std::set<uint8_t> failingEnclosures;
    std::set<uint8_t> failingRaidSets;
    std::set<uint8_t> failingVolumes;
    // Payloads for the three bitmap sub-functions, framed as they are, so an empty bitmap gives a
    // frame with an empty payload.
    Bytes raidBitmap, volBitmapFirst, volBitmap;
    // When set, every EXT_VOLSET_BITMAP_FIRST request answers 'O' instead of volBitmapFirst.
    bool failVolBitmapFirst = false;
    // Every request received, including those too short to answer.
    std::vector<Bytes> requests;
    int32_t mtu = 1400;

    FakeFirmware() { SetIdentify("Movra RAID Subsystem", "KIV-1680"); }

    // Zeroes the record so a shorter text leaves no tail, copies at most 44 bytes of text, then
    // copies up to 8 model bytes over bytes 20 to 27, so a text longer than 20 bytes is
    // overwritten there. A null model leaves the text as it is.
    void SetIdentify(const char* text, const char* model) {
        std::fill(identify.begin(), identify.end(), 0);
        std::memcpy(identify.data(), text, std::min<size_t>(strlen(text), 44));
        if (model) std::memcpy(identify.data() + 20, model, std::min<size_t>(strlen(model), 8));
    }
    // The sys structure byte for byte as the system-information payload, so what a test sets in
    // sys is exactly what the library receives.
    Bytes SysBytes() const {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&sys);
        return Bytes(p, p + sizeof(sys));
    }
    // Commands seen with this code.
    size_t Count(uint8_t code) const {
        size_t n = 0;
        // Byte 5 of a request holds the command code; requests of 5 bytes or fewer are not
        // counted.
        for (const Bytes& r : requests) n += r.size() > 5 && r[5] == code;
        return n;
    }

    static Bytes Record(const void* rec, size_t len) {
        const uint8_t* p = static_cast<const uint8_t*>(rec);
        return Bytes(p, p + len);
    }

    // Builds the reply to one request: byte 5 selects the command and the data starts at byte 6.
    // Object reads check the failing sets before the tables, so a failing object answers 'O' even
    // when a record is stored, and an object with no record gets a zero-filled record of that
    // kind's size.
    Bytes Answer(const Bytes& req) {
        uint8_t code = req[5];
        const uint8_t* d = req.data() + 6;
        switch (code) {
            case CMD_IDENTIFY: return ReplyFrame(identify);
            case CMD_GET_SYSINFO: return ReplyFrame(SysBytes());
            case CMD_GET_RAIDSET: {
                if (failingRaidSets.count(d[0])) return Letter('O');
                auto it = raidSets.find(d[0]);
                return ReplyFrame(it != raidSets.end() ? it->second : Bytes(272, 0));
            }
            case CMD_GET_VOLSET: {
                if (failingVolumes.count(d[0])) return Letter('O');
                auto it = volumes.find(d[0]);
                return ReplyFrame(it != volumes.end() ? it->second : Bytes(128, 0));
            }
            case CMD_GET_PHYDRV: {
                // The key is (enclosure, slot), taken from data bytes 1 and 0 in that order.
                auto key = std::make_pair(d[1], d[0]);
                if (failingDrives.count(key)) return Letter('O');
                auto it = drives.find(key);
                return ReplyFrame(it != drives.end() ? it->second : Bytes(274, 0));
            }
            case CMD_HWMON: {
                // Only a request of at least 9 bytes whose data byte 1 is zero reads the enclosure
                // named in data byte 0.
                if (req.size() >= 9 && d[1] == 0) {
                    if (failingEnclosures.count(d[0])) return Letter('O');
                    auto it = enclosures.find(d[0]);
                    return ReplyFrame(it != enclosures.end() ? it->second : Bytes(64, 0));
                }
                return Letter('H');
            }
            case CMD_EXTENDED: {
                // The extended sub-function sits at data byte 9, which is request byte 15.
                uint8_t fn = d[9];
                if (fn == EXT_RAIDSET_BITMAP) return ReplyFrame(raidBitmap);
                if (fn == EXT_VOLSET_BITMAP_FIRST)
                    return failVolBitmapFirst ? Letter('O') : ReplyFrame(volBitmapFirst);
                if (fn == EXT_VOLSET_BITMAP) return ReplyFrame(volBitmap);
                return Letter('H');
            }
            default: return Letter('A');
        }
    }

    int32_t syncSend(_IF_CMD_BLOCK* b) override {
        Bytes req(b->writeBuffer, b->writeBuffer + b->writeLength);
        requests.push_back(req);
        // A request under 7 bytes has no data after the code; it fails with IF_ERR_WRITE but stays
        // in requests.
        if (req.size() < 7) return IF_ERR_WRITE;
        Bytes rep = Answer(req);
        // Unlike ScriptedTransport, a reply too long for readLength is not cut: nothing is copied
        // and 0 is returned.
        if (rep.size() > b->readLength) return 0;
        std::memcpy(b->readBuffer, rep.data(), rep.size());
        return static_cast<int32_t>(rep.size());
    }
    int32_t getMTU() override { return mtu; }
    intptr_t getDeviceHandle() override { return 0; }
};

}  // namespace test
}  // namespace zv
