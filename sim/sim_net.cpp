// The management port's commands of the simulated firmware. The settings
// they change live where the other settings do: DHCP and the local address
// in setup fields 32 and 16, the hardware address in the system
// information (the six bytes the fibre ports' names are formed from).
#include <cstring>

#include "kivlib/setup_records.h"
#include "proto/protocol.h"
#include "sim/firmware.h"
#include "sim/sim_config.h"

namespace zv {
namespace sim {

namespace {

// Stores bytes at the start of a setup field, where this layout has it.
void PutFieldBytes(SimState& st, uint32_t field, const uint8_t* p, size_t n) {
    CFieldInfo f;
    if (st.setupLayout < 0 || !gettablefieldinfo(st.setupLayout, field, &f) || !f.Exists() ||
        n > static_cast<size_t>(f.length) || static_cast<size_t>(f.offset) + n > st.setup.size())
        return;
    std::memcpy(st.setup.data() + f.offset, p, n);
}

bool AllZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

}  // namespace

void InstallNetHandlers(SimController& c) {
    using C = SimController;
    // 57: DHCP flag (0 or 1), then the local address. With DHCP off the
    // address is the one the port uses from now on; with DHCP on the port
    // keeps the address it has (there is no DHCP server here).
    c.SetHandler(CMD_SET_DHCP, [](C& ctl, const uint8_t* d, size_t n) {
        if (n != 5 || d[0] > 1) return SimReply::Status('G');
        SimState& st = ctl.State();
        PutFieldBytes(st, FLD_DHCP, d, 1);
        PutFieldBytes(st, FLD_IP_ADDRESS, d + 1, 4);
        if (d[0] == 0) std::memcpy(st.sys.ipAddress, d + 1, 4);
        return SimReply::Status('A');
    });
    // 23: 8, the guard signature, eight zero bytes, the six address bytes.
    c.SetHandler(CMD_SET_MAC, [](C& ctl, const uint8_t* d, size_t n) {
        if (n != 23 || d[0] != 8 || std::memcmp(d + 1, kMacSignature, 8) != 0 || !AllZero(d + 9, 8))
            return SimReply::Status('G');
        std::memcpy(ctl.State().sys.fibreNameSeed, d + 17, 6);
        return SimReply::Status('A');
    });
    // 55: selector (0, 1), value (0..7), 1, selector (0, 1), 0, 0.
    c.SetHandler(CMD_SET_TERMPORT, [](C& ctl, const uint8_t* d, size_t n) {
        if (n != 6 || d[0] > 1 || d[1] > 7 || d[2] != 1 || d[3] > 1 || d[4] || d[5]) return SimReply::Status('G');
        SimState& st = ctl.State();
        st.termPort[0] = d[0];
        st.termPort[1] = d[1];
        st.termPort[2] = d[3];
        return SimReply::Status('A');
    });
}

}  // namespace sim
}  // namespace zv
