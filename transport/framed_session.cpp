// The framed exchange and the session around it.
#include "transport/framed_session.h"

#include <cstring>

#include "proto/frame.h"
#include "proto/protocol.h"
#include "util/le.h"
#include "util/wipe.h"

namespace zv {

uint32_t StatusLetterResult(uint8_t letter) {
    if (letter < 'A' || letter > 'T') return 0;
    if (letter == 'A') return KIV_OK;
    if (letter == 'M') return KIV_ERR_PASSWORD_REQUIRED;
    return letter;
}

uint32_t TransportCodeResult(int32_t code) {
    switch (code) {
        case IF_ERR_WRITE: return KIV_ERR_WRITE_MEDIA;
        case IF_ERR_READ: return KIV_ERR_READ_MEDIA;
        case IF_ERR_WRITE_MSG: return KIV_ERR_WRITE_MEDIA;
        case IF_ERR_RECV_TIMEOUT: return KIV_ERR_RECV_TIMEOUT;
        case IF_ERR_SEND_TIMEOUT: return KIV_ERR_SEND_TIMEOUT;
        case IF_ERR_CTRL_FAILED: return KIV_ERR_CTRL_FAILED;
        default: return KIV_ERR_UNKNOWN_STATUS;
    }
}

FramedSession::~FramedSession() = default;

uint32_t FramedSession::KivInitSession(KivInterface* transport) {
    if (!transport) return KIV_ERR_PARAM;
    m_pInterface.reset(transport);
    return KIV_OK;
}

int32_t FramedSession::ExchangeIO(_IF_CMD_BLOCK* block) {
    if (!block || !m_pInterface) return IF_ERR_NO_BLOCK;
    return m_pInterface->syncSend(block);
}

void FramedSession::ShowExchange(const FrameRules& rules, const _IF_CMD_BLOCK& block) {
    const uint8_t* sent = block.writeBuffer;
    const uint32_t sentLen = sent ? static_cast<uint32_t>(block.writeLength) : 0;
    const uint8_t* received = block.readBuffer;
    const uint32_t receivedLen =
        !received ? 0 : block.readLength < kDumpReplyBytes ? static_cast<uint32_t>(block.readLength) : kDumpReplyBytes;
    if (!rules.maskSecrets || !rules.maskSecrets(sent, sentLen, received, receivedLen, m_dumpSent, m_dumpReceived)) {
        m_callback(sent, sentLen, received, receivedLen);
        return;
    }
    m_callback(m_dumpSent.data(), static_cast<uint32_t>(m_dumpSent.size()), m_dumpReceived.data(),
               static_cast<uint32_t>(m_dumpReceived.size()));
    // Only the secrets were masked: the rest need not stay on the heap.
    WipeBytes(m_dumpSent.data(), m_dumpSent.size());
    WipeBytes(m_dumpReceived.data(), m_dumpReceived.size());
}

namespace {
// Wipes the request on every way out: it may carry a password.
struct WipeOnExit {
    uint8_t* p;
    size_t n;
    ~WipeOnExit() { WipeBytes(p, n); }
};
}  // namespace

uint32_t FramedSession::FramedExchange(const FrameRules& rules, const FramedRequest& rq, int32_t& replyLen,
                                     uint32_t* copied) {
    replyLen = 0;
    if (copied) *copied = 0;
    if (!m_pInterface) return KIV_ERR_INVALID_INTERFACE;
    if ((rq.dataLen && !rq.data) || rq.dataLen > 0xFFFDu) return KIV_ERR_PARAM;

    m_exchangeRequest.assign(rq.dataLen + 7u, 0);
    if (m_exchangeReply.size() != kExchangeBufferSize) {
        m_exchangeReply.assign(kExchangeBufferSize, 0);
        m_exchangeReplyDirty = 0;
    }
    uint8_t* const req = m_exchangeRequest.data();
    uint8_t* const rep = m_exchangeReply.data();
    WipeOnExit wipe{req, m_exchangeRequest.size()};
    // The reply frame is wiped once its payload is copied out, on every way
    // out: a setup page carries the password, and the area outlives the
    // exchange.
    struct WipeReply {
        std::vector<uint8_t>& area;
        uint32_t& dirty;
        ~WipeReply() {
            WipeBytes(area.data(), dirty);
            dirty = 0;
        }
    } wipeReply{m_exchangeReply, m_exchangeReplyDirty};
    const uint32_t frameLen = BuildRequestFrame(rq.code, rq.data, rq.dataLen, req, rq.dataLen + 7u);
    if (frameLen == 0) return KIV_ERR_PARAM;

    _IF_CMD_BLOCK block{};
    int32_t r = 0;
    for (uint32_t attempt = 0;; ++attempt) {
        // A transport hands back a count without copying anything when the
        // bytes cannot start a frame: the reply area must not still hold the
        // previous exchange's frame then. Only the bytes an earlier exchange
        // may have written are cleared (the whole area after a failure).
        std::memset(rep, 0, m_exchangeReplyDirty);
        m_exchangeReplyDirty = 0;
        block = _IF_CMD_BLOCK{};
        block.timeOut = rq.timeOutMs;
        block.flags = rq.flags;
        block.writeBuffer = req;
        block.writeLength = frameLen;
        block.readBuffer = rep;
        block.readLength = kExchangeBufferSize;
        block.getFrameLength = rules.frameLength;
        block.calCheckSum = rules.checkSum;
        r = ExchangeIO(&block);
        if (m_callback) ShowExchange(rules, block);
        const uint32_t written = r < 0 ? kExchangeBufferSize
                                       : static_cast<uint32_t>(r) < kExchangeBufferSize ? static_cast<uint32_t>(r)
                                                                                        : kExchangeBufferSize;
        if (written > m_exchangeReplyDirty) m_exchangeReplyDirty = written;
        if (r != IF_ERR_RESEND) break;
        // The frame goes out again, but not forever: 1 send + 8 resends.
        if (attempt >= kKivMaxResends) return KIV_ERR_UNKNOWN_STATUS;
    }

    // A reply delivered with a check condition: decoded, and reported.
    const bool checkCondition = rules.checkConditionReported &&
                                (r == IF_ERR_SAS_DATA || (r >= 0 && block.status == IF_ERR_SAS_DATA));
    if (checkCondition && r == IF_ERR_SAS_DATA) return KIV_ERR_CHECK_CONDITION;   // no byte count came with it
    if (r < 0) return TransportCodeResult(r);
    if (r <= 5) return KIV_ERR_READ_MEDIA;
    const uint32_t got = static_cast<uint32_t>(r) < kExchangeBufferSize ? static_cast<uint32_t>(r)
                                                                        : kExchangeBufferSize;
    if (!rules.frameValid(rep, got)) return KIV_ERR_INVALID_DATA;

    // The payload is the frame's own length; bytes after the frame are not
    // payload.
    const uint32_t n = rd16(rep + 3);
    uint32_t rc = KIV_OK;
    if (n == 1 && rq.code != CMD_POLL_EVENT && rep[5] >= 'A' && rep[5] <= 'T') {
        if (rules.statusKeepsLength) replyLen = 1;
        rc = StatusLetterResult(rep[5]);
    } else {
        replyLen = static_cast<int32_t>(n);
        if (n > rq.replyCap || (n && !rq.reply)) {
            rc = KIV_ERR_BUFFER_TOO_SMALL;
        } else if (n) {
            std::memcpy(rq.reply, rep + 5, n);
            if (copied) *copied = n;
        }
    }
    return checkCondition ? KIV_ERR_CHECK_CONDITION : rc;
}

}  // namespace zv
