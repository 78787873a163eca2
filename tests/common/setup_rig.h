// A library object bound to a fake firmware that keeps setup data: page
// reads (function 64) and setup writes (66, 65) on top of the fake
// firmware's records, for the tests of the setup-data operations.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "fake_transport.h"

namespace zv {
namespace test {

// A firmware that keeps setup data and answers page reads (function 64)
// and setup writes (66, 65) on top of the fake firmware's records.
class SetupFirmware : public FakeFirmware {
public:
    Bytes setup;
    bool longWrites = true;                 // function 66 answered
    bool failingIdentify = false;
    std::function<Bytes(uint8_t page)> pageFault;   // non-empty: answers that page

    SetupFirmware(const char* model, size_t size) : setup(size, 0) {
        SetIdentify("Movra RAID Subsystem", model);
        std::memcpy(sys.firmwareVersion, "V1.56 2021-03-02", 16);
        sys.interfaceType = 2;
        sys.hasEthernet = 1;
        sys.utcClock = 1;
        answer = [this](const Request& r) { return Setup(r); };
    }

    Bytes Setup(const Request& r) {
        if (!steps.empty()) return Bytes();   // scripted replies come first
        if (r.code == CMD_IDENTIFY && failingIdentify) return Letter('O');
        if (r.code != CMD_EXTENDED || r.data.size() < 10) return Answer(r.frame);
        const uint8_t* p = r.data.data() + 10;
        switch (r.data[9]) {
            case EXT_GET_SETUP_PAGE: {
                if (pageFault) {
                    Bytes b = pageFault(p[1]);
                    if (!b.empty()) return b;
                }
                const size_t at = p[1] * 512u;
                if (at >= setup.size()) return Letter('T');
                return ReplyFrame(Bytes(setup.begin() + static_cast<long>(at), setup.begin() + static_cast<long>(at + 512)));
            }
            case EXT_WRITE_SETUP_B: {
                if (!longWrites) return Letter('H');
                const uint32_t off = rd32(p + 1), len = rd16(p + 5);
                if (off + len > setup.size()) return Letter('G');
                std::memcpy(setup.data() + off, p + 7, len);
                return Letter('A');
            }
            case EXT_WRITE_SETUP_A: {
                const uint32_t off = rd16(p + 1), len = p[3];
                if (off + len > setup.size()) return Letter('G');
                std::memcpy(setup.data() + off, p + 4, len);
                return Letter('A');
            }
            case EXT_RAIDSET_BITMAP:
            case EXT_VOLSET_BITMAP:
            case EXT_VOLSET_BITMAP_FIRST: return Answer(r.frame);
            default: return Letter('A');
        }
    }

    // The requests with command code 31 and the given function.
    std::vector<Bytes> Ext(uint8_t fn) const {
        std::vector<Bytes> out;
        for (const Bytes& d : Sent(CMD_EXTENDED))
            if (d.size() > 9 && d[9] == fn) out.push_back(d);
        return out;
    }
};

// A library object bound to a setup firmware of layout `layout`.
struct Rig {
    test::TestLib lib;
    SetupFirmware* fw;

    explicit Rig(int layout, const char* model = "KIV-1880") {
        fw = new SetupFirmware(model, kSetupDataBytes[layout >= 0 ? layout : 0]);
        if (layout >= 1) fw->sys.platformCode = 8;
        fw->sys.maxVolumeSets = layout >= 2 ? 128 : 16;
        EXPECT_EQ(lib.KivInitSession(fw), 0u);
        fw->requests.clear();
    }
    void Clear() { fw->requests.clear(); }
};

// The first 10 data bytes of a code-31 request with function fn.
inline Bytes Prefix(uint8_t fn) {
    Bytes b{8};
    b.insert(b.end(), kExtSignature, kExtSignature + 8);
    b.push_back(fn);
    return b;
}

}  // namespace test
}  // namespace zv
