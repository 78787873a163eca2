// The SAS adapter library: the exchange with adapter firmware and the
// operations on the adapter. Device, enclosure, flash and event operations
// join this class as their command sets arrive.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "kivlib/kivlib.h"
#include "saslib/sas_records.h"

namespace zv {

// The exchange's answer to a reply the driver delivered with a check
// condition.
constexpr uint32_t KIV_ERR_CHECK_CONDITION = 22;
constexpr int kSasLibVersion = 100;
constexpr uint32_t kSasEventPageSize = 4096;

class CKivlibSAS : public CKivlibBase {
public:
    CKivlibSAS();
    ~CKivlibSAS() override;

    // Binds a transport (the object owns it from now on): time-out 60 s,
    // transfer unit from its MTU (at least 8), a fresh event page buffer.
    // 6 when absent.
    uint32_t KivInitSession(KivInterface* transport) override;
    bool IsValidHandle() const { return m_pInterface != nullptr; }
    static int SASGetLibVersion() { return kSasLibVersion; }

    // One request/reply exchange with the adapter; `unused` is ignored.
    // Returns a result code; replyLen gets the reply frame's length field.
    uint32_t SASCmdReadWrite(uint8_t code, const void* data, uint32_t dataLen, void* reply,
                             uint32_t replyCap, int32_t& replyLen, uint32_t unused = 0);

    virtual uint32_t SASGetHBAInfo(_Adapter_Info* info);
    virtual uint32_t SASGetHBAConfig(_Adapter_Config* config);
    virtual uint32_t SASSetHBAConfig(const _Adapter_Config* config);
    virtual uint32_t KivReDiscovery();

    int32_t TransferUnit() const { return m_transferUnit; }
    bool HasEventPage() const { return m_eventPage != nullptr; }

protected:
    int32_t m_eventReadPos = 0;
    int32_t m_eventWritePos = 0;
    int32_t m_eventsInLastPage = 0;
    std::unique_ptr<uint8_t[]> m_eventPage;
    int32_t m_transferUnit = 0;

private:
    // The exchange; *copied receives the number of payload bytes copied to
    // `reply` (0 for a status letter or a failure).
    uint32_t Exchange(uint8_t code, const void* data, uint32_t dataLen, void* reply, uint32_t replyCap,
                      int32_t& replyLen, uint32_t* copied);

    std::vector<uint8_t> m_request;
    std::vector<uint8_t> m_reply;
};

}  // namespace zv
