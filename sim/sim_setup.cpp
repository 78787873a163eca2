// Settings of the simulated firmware: the setup data served in 512-byte
// pages and written through functions 66 and 65, the settings that travel
// as commands of their own (and land in their setup fields), the clock, the
// front panel and the restart.
#include <cstring>
#include <strings.h>

#include "kivlib/setup_records.h"
#include "proto/protocol.h"
#include "sim/firmware.h"
#include "sim/sim_config.h"

namespace zv {
namespace sim {

namespace {

// Firmware up to V1.42 serves no setup pages.
bool ServesPages(const SimState& st) {
    char fw[17] = {0};
    std::memcpy(fw, st.sys.firmwareVersion, 16);
    return strncasecmp(fw, "V1.42", 5) > 0;
}

// Writes bytes at a setup offset; false when they do not fit.
bool PutSetup(SimState& st, uint64_t offset, const uint8_t* p, size_t n) {
    if (n == 0 || offset > st.setup.size() || n > st.setup.size() - offset) return false;
    std::memcpy(st.setup.data() + offset, p, n);
    return true;
}

// Stores a setting's byte in its field, where this layout has the field.
void PutField(SimState& st, uint32_t field, uint8_t value) {
    CFieldInfo f;
    if (st.setupLayout < 0 || !gettablefieldinfo(st.setupLayout, field, &f) || !f.Exists()) return;
    PutSetup(st, static_cast<uint64_t>(f.offset), &value, 1);
}

// Request data after the function byte: byte 0 the flag (0 read, 1 write).
SimReply Page(SimController& c, const uint8_t* p, size_t n) {
    SimState& st = c.State();
    if (n < 2) return SimReply::Status('G');
    if (!ServesPages(st)) return SimReply::Status('H');
    const size_t at = static_cast<size_t>(p[1]) * kSetupPageSize;
    if (at >= st.setup.size()) return SimReply::Status('T');   // End Of Data.
    std::vector<uint8_t> page(kSetupPageSize, 0);
    const size_t n2 = st.setup.size() - at < kSetupPageSize ? st.setup.size() - at : kSetupPageSize;
    std::memcpy(page.data(), st.setup.data() + at, n2);
    return SimReply::Data(std::move(page));
}

// Function 66: offset (32 bits), length (16 bits, at most 512), data.
SimReply WriteLong(SimController& c, const uint8_t* p, size_t n) {
    SimState& st = c.State();
    if (!st.setupLongWrites) return SimReply::Status('H');
    if (n < 7 || p[0] != 1) return SimReply::Status('G');
    const uint32_t len = rd16(p + 5);
    if (len == 0 || len > 512 || n < 7u + len) return SimReply::Status('G');
    return SimReply::Status(PutSetup(st, rd32(p + 1), p + 7, len) ? 'A' : 'G');
}

// Function 65: offset (16 bits), length (8 bits), data.
SimReply WriteShort(SimController& c, const uint8_t* p, size_t n) {
    SimState& st = c.State();
    if (n < 4 || p[0] != 1) return SimReply::Status('G');
    const uint32_t len = p[3];
    if (len == 0 || n < 4u + len) return SimReply::Status('G');
    return SimReply::Status(PutSetup(st, rd16(p + 1), p + 4, len) ? 'A' : 'G');
}

// Code 29: guard, year - 2000, month, day, hour, minutes, seconds, and in
// UTC mode 0x55 0xAA.
SimReply SetTime(SimController& c, const uint8_t* d, size_t n) {
    SimState& st = c.State();
    if ((n != 15 && n != 17) || d[0] != 8 || std::memcmp(d + 1, kIdentSignature, 8) != 0)
        return SimReply::Status('G');
    const bool utc = n == 17;
    if (utc && (d[15] != 0x55 || d[16] != 0xAA || !st.sys.utcClock)) return SimReply::Status('G');
    uint32_t t = 0;
    if (!RtcDateToSeconds(2000 + d[9], d[10], d[11], d[12], d[13], d[14], &t)) return SimReply::Status('G');
    st.rtcSeconds = t;
    st.rtcUtc = utc;
    return SimReply::Status('A');
}

// A one-byte setting: 'G' for a missing byte or a value above max.
template <typename F>
SimController::Handler OneByte(uint8_t max, F apply) {
    return [max, apply](SimController& c, const uint8_t* d, size_t n) {
        if (n != 1 || d[0] > max) return SimReply::Status('G');
        apply(c.State(), d[0]);
        return SimReply::Status('A');
    };
}

}  // namespace

void InstallSetupHandlers(SimController& c) {
    using C = SimController;
    c.SetExtHandler(EXT_GET_SETUP_PAGE, &Page);
    c.SetExtHandler(EXT_WRITE_SETUP_B, &WriteLong);
    c.SetExtHandler(EXT_WRITE_SETUP_A, &WriteShort);

    c.SetHandler(CMD_SET_TIME, &SetTime);
    c.SetExtHandler(EXT_GET_RTC, [](C& ctl, const uint8_t*, size_t) {
        uint8_t regs[10];
        RtcRegisters(ctl.State().rtcSeconds, ctl.State().rtc12Hour, regs);
        return SimReply::Data(std::vector<uint8_t>(regs, regs + sizeof regs));
    });

    c.SetExtHandler(EXT_LCD_TITLE, [](C& ctl, const uint8_t* p, size_t n) {
        if (n < 5) return SimReply::Status('G');
        ctl.State().lcdAddress = (static_cast<uint32_t>(p[1]) << 24) | (p[2] << 16) | (p[3] << 8) | p[4];
        return SimReply::Status('A');
    });
    c.SetExtHandler(EXT_LED_CTRL, [](C& ctl, const uint8_t* p, size_t n) {
        if (n < 1) return SimReply::Status('G');
        ctl.State().ledControl = p[0];
        return SimReply::Status('A');
    });
    c.SetExtHandler(EXT_TEST_LED, [](C& ctl, const uint8_t* p, size_t n) {
        if (n < 1) return SimReply::Status('G');
        ctl.State().ledTest = p[0];
        return SimReply::Status('A');
    });

    c.SetHandler(CMD_MUTE_BEEPER, [](C& ctl, const uint8_t*, size_t n) {
        if (n != 0) return SimReply::Status('G');
        ++ctl.State().beeperMutes;
        return SimReply::Status('A');
    });
    c.SetHandler(CMD_SET_BEEPER, OneByte(1, [](SimState& st, uint8_t v) { PutField(st, FLD_BEEPER, v); }));
    c.SetHandler(CMD_SET_HOSTMODE, OneByte(1, [](SimState& st, uint8_t v) {
        st.sys.hostMode = v;
        PutField(st, FLD_HOST_MODE, v);
    }));
    c.SetHandler(CMD_SET_REBUILD_PRIO,
                 OneByte(3, [](SimState& st, uint8_t v) { PutField(st, FLD_BACKGROUND_PRIORITY, v); }));
    c.SetHandler(CMD_SET_MAX_ATA, OneByte(3, [](SimState& st, uint8_t v) { st.sys.maxSataMode = v; }));

    // The restart itself sends no reply.
    c.SetHandler(CMD_RESET, [](C& ctl, const uint8_t*, size_t) {
        ctl.Restart();
        return SimReply::None();
    });
}

}  // namespace sim
}  // namespace zv
