// The framed exchange that every firmware request of both libraries goes
// through: the RAID controller library (CKivlib::KivCmdReadWrite) and the SAS
// adapter library (CKivlibSAS::SASCmdReadWrite) differ only in the rules
// below. One request frame is built, the bound transport carries it (sent
// again when the transport asks for it, a bounded number of times), and the
// reply is checked and decoded: transport codes and firmware status letters
// become result codes, reply data reach the caller's buffer.
#pragma once
#include <cstdint>

#include "kivlib/kiv_result.h"
#include "transport/kivinterface.h"

namespace zv {

constexpr uint32_t kKivMaxResends = 8;   // resends of one frame on -4

// Result code of a firmware status letter 'A'..'T' (0 for other bytes).
uint32_t StatusLetterResult(uint8_t letter);
// Result code of a negative transport code (the resend code is not mapped).
uint32_t TransportCodeResult(int32_t code);

// What one firmware family's frames and replies look like.
struct FrameRules {
    int32_t (*frameLength)(uint8_t* bytes, uint32_t count);
    uint8_t (*checkSum)(const uint8_t* bytes, uint32_t length);
    int (*frameValid)(const uint8_t* bytes, uint32_t length);
    // A status reply leaves its frame's length (1) as the reply length
    // (otherwise the reply length stays 0).
    bool statusKeepsLength;
    // A reply the driver delivered with a check condition is decoded and
    // reported as 22.
    bool checkConditionReported;
};

// The controller frame rules (proto/frame.h).
const FrameRules& RaidFrameRules();

// One request of the exchange.
struct FramedRequest {
    uint8_t code = 0;
    const void* data = nullptr;   // may be null when dataLen is 0
    uint32_t dataLen = 0;
    uintptr_t timeOutMs = 0;      // the command block's time-out
    uintptr_t flags = 0;          // the command block's flags
    void* reply = nullptr;        // the caller's reply buffer
    uint32_t replyCap = 0;        // and its capacity
};

}  // namespace zv
