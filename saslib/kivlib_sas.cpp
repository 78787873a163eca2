/*
 * CKivlibSAS owns a transport taken over by KivInitSession and sends adapter requests as framed
 * exchanges through FramedExchange, with the SAS frame rules and a 60-second time-out.
 * KivInitSession also clears the event ring positions, sets the transfer unit from the transport's
 * MTU and allocates a zeroed event page. The info and config reads copy reply data into the
 * caller's record, bounded by the record's size. The config write and rediscovery return only the
 * result code.
 */
#include "saslib/kivlib_sas.h"

#include <cstring>

#include "proto/frame.h"
#include "saslib/sas_frame.h"

namespace zv {

namespace {
// The time-out of each exchange in milliseconds; the 60 below is the seconds set on the transport
// at session start.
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
    // Resetting first would destroy the very transport being handed back, so a repeat call returns
    // before touching any state.
    if (transport && transport == m_pInterface.get()) return KIV_ERR_PARAM;   // already ours
    // The previous transport and the event positions are dropped before the null check, so a null
    // call also ends the session.
    m_pInterface.reset();
    m_eventReadPos = m_eventWritePos = m_eventsInLastPage = 0;
    if (!transport) return KIV_ERR_PARAM;
    m_pInterface.reset(transport);
    transport->setTimeOut(kSasSessionTimeOutSec);
    int32_t mtu = transport->getMTU();
    // An MTU below 8, including zero or a negative value, becomes 8, while 4096 stays 4096.
    m_transferUnit = mtu < 8 ? 8 : mtu;
    m_eventPage.reset(new uint8_t[kSasEventPageSize]());
    return KIV_OK;
}

uint32_t CKivlibSAS::SASCmdReadWrite(uint8_t code, const void* data, uint32_t dataLen, void* reply,
                                     uint32_t replyCap, int32_t& replyLen, uint32_t) {
    uint32_t copied = 0;
    // Only the result code reaches the caller; the count of copied bytes is dropped.
    return Exchange(code, data, dataLen, reply, replyCap, replyLen, &copied);
}

const FrameRules& SasFrameRules() {
    // The rules are built once, on the first call, and shared by every exchange.
    static const FrameRules rules = {&sas_get_frame_length, &CalCheckSum, &SASCkFrameValid, true, true, nullptr};
    return rules;
}

uint32_t CKivlibSAS::Exchange(uint8_t code, const void* data, uint32_t dataLen, void* reply,
                              uint32_t replyCap, int32_t& replyLen, uint32_t* copied) {
    // Every code is sent (no enclosure restriction), always with a 60 s
    // time-out and no flags.
    FramedRequest rq;
    rq.code = code;
    rq.data = data;
    rq.dataLen = dataLen;
    rq.timeOutMs = kSasExchangeTimeOutMs;
    rq.flags = 0;
    rq.reply = reply;
    rq.replyCap = replyCap;
    return FramedExchange(SasFrameRules(), rq, replyLen, copied);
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
    // The request is zero-filled: the function goes in byte 0, bytes 1 to 14 stay zero, and the
    // record starts at byte 15.
    uint8_t data[kSasSetConfigDataLen] = {};
    data[0] = kSasFnSetConfig;
    std::memcpy(data + 15, config, sizeof(_Adapter_Config));
    uint8_t reply[kSasReplyCap];
    int32_t len = 0;
    return SASCmdReadWrite(kSasCmdAdapter, data, sizeof data, reply, sizeof reply, len);
}

// The request holds only the function byte, and the reply is discarded.
uint32_t CKivlibSAS::KivReDiscovery() {
    uint8_t reply[kSasReplyCap];
    int32_t len = 0;
    const uint8_t fn = kSasFnRediscover;
    return SASCmdReadWrite(kSasCmdAdapter, &fn, 1, reply, sizeof reply, len);
}

}  // namespace zv
