// Stand-in for the RAID controller driver: it takes message buffers in
// WRITE BUFFER / READ BUFFER commands and carries the frames in them to a
// simulated controller, the way the real driver carries them to the card.
//
// Write messages are collected until they hold a whole request frame, which
// goes to the controller; its reply frame waits in the read buffer and is
// handed out in read messages of at most 1032 bytes. The driver answers
// return code 1 when all went well, 6 for a message it cannot take (wrong
// signature, unknown control code, a request too large for its buffer) and
// 136 when the controller is gone.
//
// Fault rules (sim/fault.h) apply to each request frame the driver hands to
// the controller, as the UDP server applies them to datagrams; drv=RC,
// hosterr and ioctl change the read messages that would carry the reply.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "sim/drv_device.h"
#include "sim/fault.h"
#include "sim/firmware.h"

namespace zv {
namespace sim {

class SimRaidDriver : public SimScsiDevice {
public:
    explicit SimRaidDriver(SimState state);

    SgOutcome Command(const uint8_t* cdb, size_t cdbLen, int direction, uint8_t* data,
                      size_t dataLen) override;

    SimController& Controller() { return ctrl_; }
    FaultSet& Faults() { return faults_; }

    // Knobs for failures.
    bool gone = false;              // every message answers 136
    bool readGone = false;          // read messages answer 136 (it failed while working)
    int hostBusy = 0;               // this many messages get a host error first
    int emptyReads = 0;             // this many read messages report length 0 first
    uint32_t readChunk = 1032;      // most bytes one read message delivers
    uint32_t writeErrorOn = 0;      // the n-th write message (1-based) answers 6
    int readErrors = 0;             // this many read messages answer 6 first

    // What the driver has seen.
    std::vector<uint32_t> writeLengths;   // data length of every write message
    int reads = 0;
    int clearReads = 0;
    int clearWrites = 0;
    int firmSpecs = 0;
    int badMessages = 0;
    std::vector<std::vector<uint8_t>> requests;   // every whole frame handed to the controller

    static constexpr size_t kMaxPending = 65536 + 16;

private:
    uint32_t Dispatch(uint32_t code, uint8_t* msgData, uint32_t length, uint32_t* outLength);
    void TakeFrames();

    // A delayed reply joins the read buffer once its time has come.
    void ReleaseDelayed();

    SimController ctrl_;
    FaultSet faults_;
    std::vector<uint8_t> writeBuf_;
    std::deque<uint8_t> readBuf_;
    std::vector<uint8_t> delayed_;
    uint64_t delayedDueMs_ = 0;
    uint32_t replyCode_ = 0;      // return code of the read messages of the current request (0: none)
    bool replyHostError_ = false; // its read messages fail with a host error
    bool replyIoctlError_ = false; // its read messages fail the SG_IO call itself
};

}  // namespace sim
}  // namespace zv
