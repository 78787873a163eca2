// One framed-exchange session: a bound transport and the exchange that every
// firmware request of both libraries goes through. The RAID controller
// library (CKivlib::KivCmdReadWrite) and the SAS adapter library
// (CKivlibSAS::SASCmdReadWrite) differ only in their FrameRules. One request
// frame is built, the bound transport carries it (sent again when the
// transport asks for it, a bounded number of times), and the reply is checked
// and decoded: transport codes and firmware status letters become result
// codes, reply data reach the caller's buffer. The caller sets the
// exchange's time-out; every transport obeys it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "proto/kiv_result.h"
#include "transport/kivinterface.h"

namespace zv {

constexpr uint32_t kKivMaxResends = 8;   // resends of one frame on -4
// The debug dump shows at most this many bytes of the reply area.
constexpr uint32_t kDumpReplyBytes = 512;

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
    // For a debug dump of one exchange: when its request or the start of
    // its reply area holds secrets, copies of both with those bytes
    // overwritten by '*' (true); else false, and the bytes are shown as they
    // are. nullptr: the family's frames carry no secrets.
    bool (*maskSecrets)(const uint8_t* sent, uint32_t sentLen, const uint8_t* received, uint32_t receivedLen,
                        std::vector<uint8_t>& maskedSent, std::vector<uint8_t>& maskedReceived);
};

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

// Called after every exchange attempt with the request frame and the start
// of the reply area (at most kDumpReplyBytes), secrets already masked.
using KivDebugCallback = void (*)(const uint8_t* sent, uint32_t sentLen, const uint8_t* received,
                                  uint32_t receivedLen);

class FramedSession {
public:
    FramedSession() = default;
    virtual ~FramedSession();   // deletes a transport still bound
    FramedSession(const FramedSession&) = delete;
    FramedSession& operator=(const FramedSession&) = delete;

    // The transport the session was found on (CONN_*).
    void SetConnectionKind(int64_t kind) { m_connectionKind = kind; }
    int64_t GetConnectionKind() const { return m_connectionKind; }

    void KivSetCallBack(KivDebugCallback callback) { m_callback = callback; }
    // Binds a transport; the session owns it from now on. 6 when absent.
    // The libraries add their own set-up on binding.
    virtual uint32_t KivInitSession(KivInterface* transport);

protected:
    // The framed exchange: 17 without a bound transport, 6 for data it
    // cannot frame, else the result of the transport, the frame check and
    // the reply. replyLen gets the reply's data length (also when it does
    // not fit: 12); *copied, when given, the number of bytes that reached
    // the caller's buffer (0 for a status letter or a failure). The reply
    // area is cleared before every attempt, so bytes that cannot start a
    // frame never pass for an earlier reply, and the request is wiped once
    // it has gone out.
    uint32_t FramedExchange(const FrameRules& rules, const FramedRequest& request, int32_t& replyLen,
                            uint32_t* copied);
    // Carries one command block: the transport's syncSend (-6 without one).
    // A seam: a recorder of replies may stand in between.
    virtual int32_t ExchangeIO(_IF_CMD_BLOCK* block);

    std::unique_ptr<KivInterface> m_pInterface;
    KivDebugCallback m_callback = nullptr;
    int64_t m_connectionKind = CONN_NONE;

private:
    // Hands one exchange to the debug callback, secrets masked.
    void ShowExchange(const FrameRules& rules, const _IF_CMD_BLOCK& block);

    std::vector<uint8_t> m_exchangeRequest;
    std::vector<uint8_t> m_exchangeReply;   // one reply area, reused
    uint32_t m_exchangeReplyDirty = 0;      // its leading bytes that may hold an earlier reply
    std::vector<uint8_t> m_dumpSent;        // masked copies for the debug callback
    std::vector<uint8_t> m_dumpReceived;
};

}  // namespace zv
