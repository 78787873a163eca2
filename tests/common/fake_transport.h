// Stand-ins for the protocol library tests: one transport that records every
// request and answers from a script or from tables, a small fake firmware
// built on it that answers the record reads, and library objects whose
// binding and cached state the test controls.
#pragma once
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "proto/frame.h"
#include "kivlib/kivlib_ex.h"

namespace zv {
namespace test {

using Bytes = std::vector<uint8_t>;

inline Bytes ReplyFrame(const Bytes& payload) {
    Bytes f(payload.size() + 6);
    BuildReplyFrame(payload.data(), static_cast<uint32_t>(payload.size()), f.data(),
                    static_cast<uint32_t>(f.size()));
    return f;
}
inline Bytes Letter(char c) { return ReplyFrame(Bytes{static_cast<uint8_t>(c)}); }

template <typename T>
Bytes RecordBytes(const T& rec) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&rec);
    return Bytes(p, p + sizeof(T));
}

// Records every request and answers it with the first rule that applies:
//   1. the answer callback, when set and it returns a non-empty reply;
//   2. the next scripted step (Push/PushCode), whatever the command code;
//   3. a queued reply for the command code (used once);
//   4. a fixed reply for the command code (used always);
//   5. the fallback step.
// A step is either a negative transport code, returned as is, a positive
// count returned without delivering anything (what a transport does with
// bytes that cannot start a frame), or the raw bytes to deliver. Requests
// shorter than a frame fail with IF_ERR_WRITE.
class FakeTransport : public KivInterface {
public:
    struct Step {
        int32_t code = 0;   // non-zero: returned as is, nothing delivered
        Bytes bytes;
    };
    struct Request {
        Bytes frame;        // the request as written
        uint8_t code = 0;   // command code
        Bytes data;         // request data after the code, without the checksum
        uintptr_t timeOut = 0;
        uintptr_t flags = 0;
        uintptr_t readLength = 0;
    };
    // What a reply larger than the caller's read length does.
    enum class Oversize {
        kTruncate,    // the first readLength bytes are delivered
        kZero,        // nothing is delivered, the call returns 0
        kReadError,   // the call returns IF_ERR_READ
    };

    std::vector<Request> requests;
    std::deque<Step> steps;                        // scripted, in order
    std::map<uint8_t, std::deque<Bytes>> queued;   // reply frames, used once
    std::map<uint8_t, Bytes> fixed;                // reply frames, used always
    std::function<Bytes(const Request&)> answer;   // consulted first when set
    // Consulted before anything else when set: a non-zero result is the
    // transport's answer to the request (no bytes delivered).
    std::function<int32_t(const Request&)> transportResult;
    Step fallback{IF_ERR_RECV_TIMEOUT, {}};
    Oversize oversize = Oversize::kTruncate;
    int32_t mtu = 1400;
    // The reply area the last request was given: the library's own, which
    // outlives the exchange (a test looks at what it still holds).
    const uint8_t* lastReadBuffer = nullptr;
    uintptr_t lastReadLength = 0;

    explicit FakeTransport(Platform* platform = nullptr) : KivInterface(platform) {}

    void Push(const Bytes& b) { steps.push_back(Step{0, b}); }
    void PushCode(int32_t c) { steps.push_back(Step{c, {}}); }

    int32_t syncSend(_IF_CMD_BLOCK* b) override {
        Request r;
        r.frame.assign(b->writeBuffer, b->writeBuffer + b->writeLength);
        if (r.frame.size() > 5) r.code = r.frame[5];
        if (r.frame.size() >= 7) r.data.assign(r.frame.begin() + 6, r.frame.end() - 1);
        r.timeOut = b->timeOut;
        r.flags = b->flags;
        r.readLength = b->readLength;
        requests.push_back(r);
        lastReadBuffer = b->readBuffer;
        lastReadLength = b->readLength;
        if (r.frame.size() < 7) return IF_ERR_WRITE;
        Step s = Resolve(r);
        if (s.code != 0) return s.code;
        size_t n = s.bytes.size();
        if (n > b->readLength) {
            if (oversize == Oversize::kZero) return 0;
            if (oversize == Oversize::kReadError) return IF_ERR_READ;
            n = b->readLength;
        }
        if (n) std::memcpy(b->readBuffer, s.bytes.data(), n);
        return static_cast<int32_t>(n);
    }
    int32_t getMTU() override { return mtu; }
    intptr_t getDeviceHandle() override { return 0; }

    // Data of the requests with this code, in order.
    std::vector<Bytes> Sent(uint8_t code) const {
        std::vector<Bytes> out;
        for (const Request& r : requests)
            if (r.frame.size() >= 7 && r.code == code) out.push_back(r.data);
        return out;
    }
    // Number of requests with this code.
    size_t Count(uint8_t code) const {
        size_t n = 0;
        for (const Request& r : requests) n += r.frame.size() > 5 && r.code == code;
        return n;
    }

private:
    Step Resolve(const Request& r) {
        if (transportResult) {
            int32_t code = transportResult(r);
            if (code != 0) return Step{code, {}};
        }
        if (answer) {
            Bytes rep = answer(r);
            if (!rep.empty()) return Step{0, rep};
        }
        if (!steps.empty()) {
            Step s = steps.front();
            steps.pop_front();
            return s;
        }
        auto q = queued.find(r.code);
        if (q != queued.end() && !q->second.empty()) {
            Bytes rep = q->second.front();
            q->second.pop_front();
            return Step{0, rep};
        }
        auto f = fixed.find(r.code);
        if (f != fixed.end()) return Step{0, f->second};
        return fallback;
    }
};

// A firmware model on the fake transport: system information, identify
// text, RAID sets, volume sets, drives and enclosures as raw reply payloads.
// Missing objects answer with all-zero records (which the library reads as
// "no such device"); other commands answer "A".
class FakeFirmware : public FakeTransport {
public:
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
    Bytes raidBitmap, volBitmapFirst, volBitmap;
    bool failVolBitmapFirst = false;

    FakeFirmware() {
        SetIdentify("Movra RAID Subsystem", "KIV-1680");
        oversize = Oversize::kZero;
        answer = [this](const Request& r) { return Answer(r.frame); };
    }

    void SetIdentify(const char* text, const char* model) {
        std::fill(identify.begin(), identify.end(), 0);
        std::memcpy(identify.data(), text, std::min<size_t>(strlen(text), 44));
        if (model) std::memcpy(identify.data() + 20, model, std::min<size_t>(strlen(model), 8));
    }
    Bytes SysBytes() const { return RecordBytes(sys); }

    static Bytes Record(const void* rec, size_t len) {
        const uint8_t* p = static_cast<const uint8_t*>(rec);
        return Bytes(p, p + len);
    }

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
                auto key = std::make_pair(d[1], d[0]);
                if (failingDrives.count(key)) return Letter('O');
                auto it = drives.find(key);
                return ReplyFrame(it != drives.end() ? it->second : Bytes(274, 0));
            }
            case CMD_HWMON: {
                if (req.size() >= 9 && d[1] == 0) {
                    if (failingEnclosures.count(d[0])) return Letter('O');
                    auto it = enclosures.find(d[0]);
                    return ReplyFrame(it != enclosures.end() ? it->second : Bytes(64, 0));
                }
                return Letter('H');
            }
            case CMD_EXTENDED: {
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
};

// Library object with direct access to its binding and cached state.
class TestLib : public CKivlibEx {
public:
    void Bind(KivInterface* t) { m_pInterface.reset(t); }
    sSYSTEM_INFO& Sys() { return m_sysInfo; }
    void SetEnc(int v) { m_iIsEnc = v; }
};

// Library object bound to a fake transport that answers unknown commands
// with "A" and fails replies larger than the read length. The constructor
// runs a real session start (identify, system information, event store)
// against it.
class Lib : public TestLib {
public:
    FakeTransport* t = nullptr;

    explicit Lib(uint8_t interfaceType = 2, uint32_t eventCapacity = 256, Platform* platform = nullptr) {
        t = new FakeTransport(platform);
        t->fallback = FakeTransport::Step{0, Letter('A')};
        t->oversize = FakeTransport::Oversize::kReadError;
        sSYSTEM_INFO s{};
        s.interfaceType = interfaceType;
        s.eventCapacity = eventCapacity;
        s.maxRaidSets = 16;
        s.maxVolumeSets = 16;
        s.driveSlotCount = 8;
        s.enclosureCount = 2;
        s.compositeVolumes = 1;
        Bytes id(44, 0);
        std::memcpy(id.data(), "Movra RAID Subsystem", 20);
        t->fixed[CMD_IDENTIFY] = ReplyFrame(id);
        t->fixed[CMD_GET_SYSINFO] = ReplyFrame(RecordBytes(s));
        KivInitSession(t);
        t->requests.clear();
    }
    // Every request sent since the last call.
    std::vector<FakeTransport::Request> Take() {
        std::vector<FakeTransport::Request> r;
        r.swap(t->requests);
        return r;
    }
};

inline _DEVICE_LIST List(std::initializer_list<std::pair<int, int>> drives) {
    _DEVICE_LIST l;
    std::memset(&l, 0, sizeof l);
    for (const auto& d : drives) l.Add(static_cast<uint8_t>(d.first), static_cast<uint8_t>(d.second));
    return l;
}

}  // namespace test
}  // namespace zv
