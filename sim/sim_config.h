// Configuration requests of the simulated firmware: RAID sets, hot spares,
// volume sets (composite ones included), consistency checks, pass-through
// disks, drive identification and failures. Their request decoding is
// sim_config.cpp, what they do to the state is the model of sim_model.h, and
// the calendar and event clock are sim_clock.cpp.
//
// Background tasks (initialisation, rebuild, migration, check) advance on a
// clock of ticks, never on wall time: by default every request is one tick;
// tests can choose other clocks and advance it by hand.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/runtime.h"
#include "sim/state.h"

namespace zv {
namespace sim {

class SimController;

// Installs the handlers of codes 64-67, 80-86, 96-102 and extended functions
// 8 and 10 on the controller (SimController's constructor does).
void InstallConfigHandlers(SimController& c);

// Installs the event log handlers (codes 25, 26, 36) and the hardware
// monitor (code 27) on the controller (SimController's constructor does).
void InstallMonitorHandlers(SimController& c);

// Installs the settings: setup pages and writes (code 31 functions 64 to
// 66), the clock (29, function 7), the LCD title and LEDs (functions 1 to
// 3), beeper, host mode, rebuild priority, ATA mode (48 to 53) and restart
// (54) (SimController's constructor does).
void InstallSetupHandlers(SimController& c);

// Installs the firmware download (code 31 function 0) and its store
// (SimController's constructor does); InstallStagedFirmware is the restart's
// part of it.
void InstallDownloadHandlers(SimController& c);
void InstallStagedFirmware(SimController& c);
// Key files come through the same download (sim_keys.cpp): whether a
// complete download is one, and taking it (checked whole; the volume sets
// it names get their keys and are unlocked).
bool IsKeyFileImage(const std::vector<uint8_t>& image);
struct SimReply;
SimReply TakeKeyFile(SimController& c, const std::vector<uint8_t>& file);
// Installs the management port's commands: DHCP with the local address
// (57), the hardware address (23) and the terminal port (55)
// (SimController's constructor does).
void InstallNetHandlers(SimController& c);

// Advances the background tasks of st (clock in st.runtime) by `ticks`;
// completed tasks leave events.
void AdvanceTasks(SimState& st, uint32_t ticks);

// Appends an event stamped with the simulated clock.
void AppendEvent(SimState& st, uint8_t category, uint8_t code, const std::string& name, uint8_t channel = 0,
                 uint32_t elapsed = 0, uint32_t errors = 0);

// Event codes the model uses.
enum : uint8_t {
    EV_RS_CREATE = 0, EV_RS_DELETE = 1, EV_RS_EXPAND = 2, EV_RS_REBUILD = 3, EV_RS_DEGRADED = 4,
    EV_VOL_START_INIT = 0, EV_VOL_START_REBUILD = 1, EV_VOL_START_MIGRATE = 2, EV_VOL_START_CHECK = 3,
    EV_VOL_COMPLETE_INIT = 4, EV_VOL_COMPLETE_REBUILD = 5, EV_VOL_COMPLETE_MIGRATE = 6,
    EV_VOL_COMPLETE_CHECK = 7, EV_VOL_CREATE = 8, EV_VOL_DELETE = 9, EV_VOL_MODIFY = 10,
    EV_VOL_DEGRADED = 11, EV_VOL_FAILED = 12, EV_VOL_STOP_CHECK = 21,
    EV_DEV_FAILED = 7, EV_DEV_PT_CREATE = 10, EV_DEV_PT_MODIFY = 11, EV_DEV_PT_DELETE = 12,
    EV_NEW_OFFLINED = 7, EV_NEW_HS_CREATE = 30, EV_NEW_HS_DELETE = 31, EV_NEW_HS_USED = 32,
};

}  // namespace sim
}  // namespace zv
