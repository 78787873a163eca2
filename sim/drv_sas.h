// A simulated SAS adapter and the stand-in for its driver.
//
// SimSasAdapter answers frames of code 0xF0: function 1 (adapter
// information), 2 (read the configuration), 3 (write it) and 6 (rescan the
// topology); and of code 0xF6, its flash memory: function 0 (size, LE32),
// 1 (read the 512 bytes at an address; fewer at the end), 2 (erase: every
// byte 0xFF) and 3 (write a 512-byte block at an address, cut at the end).
// A flash request shorter than its layout, or an address outside the flash,
// gets status "G". A frame with a bad checksum gets status "L", an unknown
// function "G", an unknown code "H"; a frame that is not one (wrong header,
// short) gets no reply.
//
// SimSasDriver takes the "DUVARA" message of a READ BUFFER command (request
// frame in, reply frame out in the same call) and answers return code 1 with
// the reply, 6 when the reply comes with a check condition, 136 when the
// adapter is gone.
//
// The driver carries one request at a time. A request the adapter has not
// answered yet stays in flight: a message carrying the same request frame
// again is a poll for it (the program sends the request with every poll), not
// a new request; it brings the reply once there is one, else length 0. A
// message with another request frame ends the wait for the old one.
//
// Fault rules (sim/fault.h) apply to each new request, as the UDP server
// applies them to datagrams: drop (carried out, the reply is lost: polls get
// nothing), delay (polls get nothing until then), dup (the reply twice in the
// message), badsum, truncate (the rest never comes), oversize, garbage,
// noise, status=L, silence,
// reset (the adapter restarts: the request is lost, later ones are answered),
// drv=RC (the message answers return code RC, with the reply), hosterr (a
// host error instead of the reply) and ioctl (the SG_IO call fails with EIO).
#pragma once
#include <cstdint>
#include <vector>

#include "proto/sas_protocol.h"
#include "saslib/sas_records.h"
#include "sim/drv_device.h"
#include "sim/fault.h"
#include "sim/sas_machine.h"

namespace zv {
namespace sim {

struct SimSasAdapterState {
    uint16_t vendorId = 0x1A2B;
    uint16_t deviceId = kSasDevice6320;
    uint8_t portCount = 8;
    uint8_t chipRevision = 3;
    uint8_t maxDevices = 128;
    uint8_t maxExpanders = 8;
    uint8_t maxPortMultipliers = 8;
    uint32_t configFlags = kHbaCfgNcq | kHbaCfgSmartPolling | (2u << kHbaCfgLinkRateShift);
    uint8_t configCarried[4] = {0x11, 0x22, 0x33, 0x44};
    int rediscoveries = 0;
    // Flash: its size (a multiple of 512) and what it has been asked to do.
    uint32_t flashSize = 64 * 1024;
    int flashReads = 0;
    int flashErases = 0;
    int flashWrites = 0;
};

class SimSasAdapter {
public:
    explicit SimSasAdapter(SimSasAdapterState state = SimSasAdapterState()) : state_(state) {
        ResetFlash(state_.flashSize);
    }
    // The reply frame for one request frame (empty: no reply).
    std::vector<uint8_t> HandleFrame(const uint8_t* frame, size_t len);
    SimSasAdapterState& State() { return state_; }
    std::vector<uint8_t> InfoRecord() const;

    // A fresh flash image of `size` bytes: a fixed pattern whose last 256
    // bytes sum to 0. Size 0 leaves an adapter that reports no flash.
    void ResetFlash(uint32_t size);
    std::vector<uint8_t>& Flash() { return flash_; }
    SimSasTopology& Topology() { return topology_; }

private:
    std::vector<uint8_t> HandleFlash(const uint8_t* data, size_t len);

    SimSasAdapterState state_;
    std::vector<uint8_t> flash_;
    SimSasTopology topology_;
};

class SimSasDriver : public SimScsiDevice {
public:
    explicit SimSasDriver(SimSasAdapter adapter = SimSasAdapter()) : adapter_(adapter) {}

    SgOutcome Command(const uint8_t* cdb, size_t cdbLen, int direction, uint8_t* data,
                      size_t dataLen) override;

    SimSasAdapter& Adapter() { return adapter_; }
    FaultSet& Faults() { return faults_; }

    // Knobs for failures.
    bool gone = false;            // return code 136
    bool silent = false;          // the adapter never answers (length 0)
    int checkCondition = 0;       // this many replies come with return code 6
    int hostErrors = 0;           // this many calls get a host error first
    uint32_t otherCode = 0;       // non-zero: answered instead of 1

    // What the driver has seen.
    int exchanges = 0;                              // READ BUFFER messages
    int writes = 0;                                 // WRITE BUFFER messages
    std::vector<std::vector<uint8_t>> requests;     // request frames, as far as the data area held them
    std::vector<std::vector<uint8_t>> taken;        // new requests of exchanges (polls of one in flight not counted)
    int restarts = 0;                               // adapter resets the fault rules caused

private:
    // What one exchange message brings back.
    struct Answer {
        std::vector<uint8_t> bytes;
        uint32_t returnCode = 0;
        bool hostError = false;
        bool ioctlError = false;
    };
    Answer Exchange(const uint8_t* frame, size_t len);

    SimSasAdapter adapter_;
    FaultSet faults_;
    // The request in flight: its frame, and its answer once due (never, when
    // the reply was lost).
    bool inFlight_ = false;
    bool inFlightNever_ = false;
    uint64_t inFlightDueMs_ = 0;
    std::vector<uint8_t> inFlightFrame_;
    Answer inFlightAnswer_;
};

}  // namespace sim
}  // namespace zv
