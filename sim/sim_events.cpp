// Event log of the simulated firmware: the ring position, its pages and
// clearing. The firmware keeps 16 events per 512-byte page; page 0 holds the
// newest events, the newest of all in its entry 15.
#include "proto/protocol.h"
#include "sim/firmware.h"
#include "sim/sim_config.h"

namespace zv {
namespace sim {

void InstallEventHandlers(SimController& c) {
    using C = SimController;
    // The position counts events appended since the last clear; it travels
    // in one byte.
    c.SetHandler(CMD_POLL_EVENT, [](C& ctl, const uint8_t*, size_t n) {
        if (n != 0) return SimReply::Status('G');
        return SimReply::Data({static_cast<uint8_t>(ctl.State().runtime.eventSerial % 256)});
    });
    c.SetHandler(CMD_GET_EVENT, [](C& ctl, const uint8_t* d, size_t n) {
        if (n != 1) return SimReply::Status('G');
        return SimReply::Data(ctl.EventPage(d[0]));
    });
    c.SetHandler(CMD_CLEAR_EVENT, [](C& ctl, const uint8_t*, size_t n) {
        if (n != 0) return SimReply::Status('G');
        ctl.State().events.clear();
        ctl.State().runtime.eventSerial = 0;
        return SimReply::Status('A');
    });
}

}  // namespace sim
}  // namespace zv
