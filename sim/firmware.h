// Firmware model of one simulated RAID controller.
//
// SimController answers complete request frames with reply frames, the way
// controller firmware does behind its management port. Requests are
// dispatched through a table of handlers keyed by command code, and code 31
// through a second table keyed by its function number, so new commands are
// added by registering a handler.
//
// The configuration requests, the event log, the hardware monitor and the
// settings (setup data, clock, restart) are handled by sim_config.cpp,
// sim_events.cpp, sim_hwmon.cpp and sim_setup.cpp, installed by the
// constructor. Every request first advances the task clock
// when SimState::runtime says it is a tick (see sim/runtime.h).
//
// Frames that cannot be trusted are answered as follows:
//   - wrong header, fewer bytes than the length field announces, or the
//     reserved length 0xFFFF: no reply (the frame is dropped);
//   - bad checksum: status "L" (checksum error);
//   - a payload without a command code (length 0): status "G".
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/state.h"

namespace zv {
namespace sim {

// What a handler answers: reply data, a status letter, or nothing at all.
struct SimReply {
    enum Kind { kData, kStatus, kNone };
    Kind kind = kNone;
    char status = 0;
    std::vector<uint8_t> data;

    static SimReply Status(char letter) {
        SimReply r;
        r.kind = kStatus;
        r.status = letter;
        return r;
    }
    static SimReply Data(std::vector<uint8_t> bytes) {
        SimReply r;
        r.kind = kData;
        r.data = std::move(bytes);
        return r;
    }
    static SimReply None() { return SimReply(); }
    // The reply frame (empty for kNone).
    std::vector<uint8_t> Frame() const;
};

// Milliseconds on the host's steady clock: the time of faults, silences
// and requests in flight.
uint64_t SteadyNowMs();

class SimController {
public:
    // A handler gets the request data after the command code.
    using Handler = std::function<SimReply(SimController&, const uint8_t* data, size_t len)>;

    explicit SimController(SimState state);

    // Validates one complete request frame and returns the reply frame
    // (empty when no reply is sent; rules in the header comment).
    std::vector<uint8_t> HandleFrame(const uint8_t* frame, size_t len);
    // Runs one command whose frame has already been validated.
    SimReply Handle(uint8_t code, const uint8_t* data, size_t len);

    // Keeps `rt` and the state's run-time data the same: copied in before
    // and out after every request (for callers that hold the run-time state
    // on their own; nullptr ends it).

    void SetHandler(uint8_t code, Handler h) { handlers_[code] = std::move(h); }
    void SetExtHandler(uint8_t function, Handler h) { extHandlers_[function] = std::move(h); }
    bool HasHandler(uint8_t code) const { return handlers_.count(code) != 0; }
    // The handler installed for a code (empty when none), so that a test can
    // wrap it.
    Handler GetHandler(uint8_t code) const {
        auto it = handlers_.find(code);
        return it == handlers_.end() ? Handler() : it->second;
    }

    // Restarts the controller (code 54): logged out, and silent, answering
    // nothing and doing nothing, for state.resetSilenceMs on its clock. A
    // staged firmware image is installed; a download in progress is lost.
    void Restart();
    // Where the firmware reports what it does to its firmware store (the
    // simulator prints it; empty: nowhere).
    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    void Log(const std::string& line) const {
        if (log_) log_(line);
    }
    bool Silent();
    // The controller's millisecond clock (a steady clock unless a test
    // hands one).
    void SetMillisecondClock(std::function<uint64_t()> clock) { nowMs_ = std::move(clock); }
    uint32_t Restarts() const { return restarts_; }

    SimState& State() { return state_; }
    const SimState& State() const { return state_; }
    bool LoggedIn() const { return loggedIn_; }
    void SetLoggedIn(bool v) { loggedIn_ = v; }

    // Reply records as the firmware lays them out.
    std::vector<uint8_t> IdentifyRecord() const;
    std::vector<uint8_t> SysInfoRecord() const;
    std::vector<uint8_t> RaidSetRecord(uint8_t index) const;
    std::vector<uint8_t> VolumeRecord(uint8_t index) const;   // 64 or 120 bytes
    std::vector<uint8_t> DriveRecord(uint8_t enclosure, uint8_t slot) const;
    std::vector<uint8_t> EnclosurePropertyRecord(uint8_t enclosure) const;
    // Bit maps of code 31 functions 4, 5 and 6.
    std::vector<uint8_t> RaidSetBitmap() const;
    std::vector<uint8_t> VolumeBitmap(bool compositeOnly) const;
    // One 512-byte event page: page 0 holds the newest 16 events, the newest
    // of all in entry 15.
    std::vector<uint8_t> EventPage(uint8_t page) const;

    // Commands a JBOD enclosure answers; others get "H".
    static bool IsEnclosureCommand(uint8_t code);

    static constexpr size_t kBitmapBytes = 32;

private:
    void InstallHandlers();
    // Advances the background tasks when the task clock says this request
    // is a tick.
    void Tick(uint8_t code);
    SimReply Dispatch(uint8_t code, const uint8_t* data, size_t len);

    SimState state_;
    bool loggedIn_ = false;
    std::map<uint8_t, Handler> handlers_;
    std::map<uint8_t, Handler> extHandlers_;
    std::function<uint64_t()> nowMs_;
    uint64_t silentUntilMs_ = 0;
    bool silent_ = false;
    uint32_t restarts_ = 0;
    std::function<void(const std::string&)> log_;
};

}  // namespace sim
}  // namespace zv
