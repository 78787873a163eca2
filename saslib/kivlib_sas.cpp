#include "saslib/kivlib_sas.h"

#include <cstring>

#include "proto/frame.h"
#include "proto/protocol.h"
#include "saslib/sas_frame.h"

namespace zv {

namespace {
constexpr uintptr_t kSasExchangeTimeOutMs = 60000;
constexpr int32_t kSasSessionTimeOutSec = 60;
constexpr uint32_t kSasReplyCap = 2048;

// Copies min(srcLen, dstSize) bytes; the rest of dst stays as the caller
// prepared it.
void BoundedCopyInto(void* dst, size_t dstSize, const void* src, size_t srcLen) {
    size_t n = srcLen < dstSize ? srcLen : dstSize;
    if (n) std::memcpy(dst, src, n);
}
}  // namespace

CKivlibSAS::CKivlibSAS() = default;

CKivlibSAS::~CKivlibSAS() {
    m_eventPage.reset();
    m_pInterface.reset();
    m_transferUnit = 0;
}

uint32_t CKivlibSAS::KivInitSession(KivInterface* transport) {
    if (transport && transport == m_pInterface.get()) return KIV_ERR_PARAM;   // already ours
    m_pInterface.reset();
    m_eventReadPos = m_eventWritePos = m_eventsInLastPage = 0;
    if (!transport) return KIV_ERR_PARAM;
    m_pInterface.reset(transport);
    transport->setTimeOut(kSasSessionTimeOutSec);
    int32_t mtu = transport->getMTU();
    m_transferUnit = mtu < 8 ? 8 : mtu;
    m_eventPage.reset(new uint8_t[kSasEventPageSize]());
    return KIV_OK;
}

uint32_t CKivlibSAS::SASCmdReadWrite(uint8_t code, const void* data, uint32_t dataLen, void* reply,
                                     uint32_t replyCap, int32_t& replyLen, uint32_t) {
    uint32_t copied = 0;
    return Exchange(code, data, dataLen, reply, replyCap, replyLen, &copied);
}

uint32_t CKivlibSAS::Exchange(uint8_t code, const void* data, uint32_t dataLen, void* reply,
                              uint32_t replyCap, int32_t& replyLen, uint32_t* copied) {
    replyLen = 0;
    *copied = 0;
    if (!m_pInterface) return KIV_ERR_INVALID_INTERFACE;
    if ((dataLen && !data) || dataLen > 0xFFFDu) return KIV_ERR_PARAM;
    m_request.assign(dataLen + 7u, 0);
    if (m_reply.size() != kExchangeBufferSize) m_reply.assign(kExchangeBufferSize, 0);
    uint8_t* req = m_request.data();
    uint8_t* rep = m_reply.data();
    const uint32_t frameLen = BuildRequestFrame(code, data, dataLen, req, dataLen + 7u);
    if (frameLen == 0) return KIV_ERR_PARAM;

    _IF_CMD_BLOCK block{};
    int32_t r = 0;
    for (uint32_t attempt = 0;; ++attempt) {
        // Never let an earlier reply pass for this one (see KivCmdReadWrite).
        std::memset(rep, 0, kExchangeBufferSize);
        block = _IF_CMD_BLOCK{};
        block.timeOut = kSasExchangeTimeOutMs;
        block.flags = 0;
        block.writeBuffer = req;
        block.writeLength = frameLen;
        block.readBuffer = rep;
        block.readLength = kExchangeBufferSize;
        block.getFrameLength = &sas_get_frame_length;
        block.calCheckSum = &CalCheckSum;
        r = m_pInterface->syncSend(&block);
        if (m_callback) m_callback(&block);
        if (r != IF_ERR_RESEND) break;
        // The frame goes out again, but not forever.
        if (attempt >= kKivMaxResends) return KIV_ERR_UNKNOWN_STATUS;
    }
    // A reply delivered with a check condition: decoded, and reported.
    const bool checkCondition = r == IF_ERR_SAS_DATA || (r >= 0 && block.status == IF_ERR_SAS_DATA);
    if (r == IF_ERR_SAS_DATA) return KIV_ERR_CHECK_CONDITION;   // no byte count came with it
    if (r < 0) return TransportCodeResult(r);
    if (r < 6) return KIV_ERR_READ_MEDIA;
    uint32_t got = static_cast<uint32_t>(r) < kExchangeBufferSize ? static_cast<uint32_t>(r)
                                                                  : kExchangeBufferSize;
    if (!SASCkFrameValid(rep, got)) return KIV_ERR_INVALID_DATA;
    const uint32_t n = rd16(rep + 3);
    replyLen = static_cast<int32_t>(n);
    uint32_t rc = KIV_OK;
    if (n == 1 && code != CMD_POLL_EVENT && rep[5] >= 'A' && rep[5] <= 'T') {
        rc = StatusLetterResult(rep[5]);
    } else if (n > replyCap || (n && !reply)) {
        rc = KIV_ERR_BUFFER_TOO_SMALL;
    } else if (n) {
        std::memcpy(reply, rep + 5, n);
        *copied = n;
    }
    return checkCondition ? KIV_ERR_CHECK_CONDITION : rc;
}

uint32_t CKivlibSAS::SASGetHBAInfo(_Adapter_Info* info) {
    if (!info) return KIV_ERR_PARAM;
    uint8_t reply[kSasReplyCap];
    int32_t len = 0;
    const uint8_t fn = kSasFnGetInfo;
    uint32_t copied = 0;
    uint32_t rc = Exchange(kSasCmdAdapter, &fn, 1, reply, sizeof reply, len, &copied);
    // Only reply data reaches the record (a status letter leaves it alone),
    // and never more than the record holds.
    if (copied) BoundedCopyInto(info, sizeof(_Adapter_Info), reply, copied);
    return rc;
}

uint32_t CKivlibSAS::SASGetHBAConfig(_Adapter_Config* config) {
    if (!config) return KIV_ERR_PARAM;
    uint8_t reply[kSasReplyCap];
    int32_t len = 0;
    const uint8_t fn = kSasFnGetConfig;
    uint32_t copied = 0;
    uint32_t rc = Exchange(kSasCmdAdapter, &fn, 1, reply, sizeof reply, len, &copied);
    if (copied) BoundedCopyInto(config, sizeof(_Adapter_Config), reply, copied);
    return rc;
}

uint32_t CKivlibSAS::SASSetHBAConfig(const _Adapter_Config* config) {
    if (!config) return KIV_ERR_PARAM;
    uint8_t data[kSasSetConfigDataLen] = {};
    data[0] = kSasFnSetConfig;
    std::memcpy(data + 15, config, sizeof(_Adapter_Config));
    uint8_t reply[kSasReplyCap];
    int32_t len = 0;
    return SASCmdReadWrite(kSasCmdAdapter, data, sizeof data, reply, sizeof reply, len);
}

uint32_t CKivlibSAS::KivReDiscovery() {
    uint8_t reply[kSasReplyCap];
    int32_t len = 0;
    const uint8_t fn = kSasFnRediscover;
    return SASCmdReadWrite(kSasCmdAdapter, &fn, 1, reply, sizeof reply, len);
}

}  // namespace zv
