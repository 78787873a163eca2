// The SAS adapter library: the exchange with adapter firmware, the
// operations on the adapter and its flash memory. Device, enclosure and event
// operations join this class as their command sets arrive.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "kivlib/kivlib.h"
#include "proto/sas_protocol.h"
#include "saslib/sas_records.h"

namespace zv {

// The exchange's answer to a reply the driver delivered with a check
// condition.
constexpr uint32_t KIV_ERR_CHECK_CONDITION = 22;
constexpr int kSasLibVersion = 100;

class CKivlibSAS : public CKivlibBase {
public:
    CKivlibSAS();
    ~CKivlibSAS() override;

    // Binds a transport (the object owns it from now on): time-out 60 s,
    // transfer unit from its MTU (at least 8), a fresh event page buffer.
    // 6 when absent.
    uint32_t KivInitSession(KivInterface* transport) override;
    bool IsValidHandle() const { return m_pInterface != nullptr; }
    KivInterface* KivGetInterface() const { return m_pInterface.get(); }
    static int SASGetLibVersion() { return kSasLibVersion; }

    // One request/reply exchange with the adapter; `unused` is ignored.
    // Returns a result code; replyLen gets the reply frame's length field.
    uint32_t SASCmdReadWrite(uint8_t code, const void* data, uint32_t dataLen, void* reply,
                             uint32_t replyCap, int32_t& replyLen, uint32_t unused = 0);

    // The adapter identity texts (characters only, no terminator) written
    // into the flash 80 (vendor) and 42 (model) bytes before its end.
    virtual uint32_t KivSetVendorString(const char* text);
    virtual uint32_t KivSetModelString(const char* text);

    virtual uint32_t SASGetHBAInfo(_Adapter_Info* info);
    virtual uint32_t SASGetHBAConfig(_Adapter_Config* config);
    virtual uint32_t SASSetHBAConfig(const _Adapter_Config* config);
    // Read-modify-write of the whole flash: `length` bytes of `data` at
    // `offset`, then the closing checksum, erase, and write back. 6 for
    // absent data, a length of 0, or bytes that do not fit in the flash.
    virtual uint32_t KivUpdateFlashData(const char* data, int length, int offset);
    virtual uint32_t KivReDiscovery();

    // Flash primitives (code 0xF6). The size is stored only when the
    // adapter reports a non-zero one (0: result 1); an exchange failure
    // sets it to 0. Reads copy at most 512 reply bytes; writes always send
    // 512 bytes from `buf`.
    uint32_t KivGetFlashSize(uint32_t* size);
    uint32_t KivFlashRead(uint8_t* buf, uint32_t address);
    uint32_t KivFlashWrite(const uint8_t* buf, uint32_t address);
    uint32_t KivFlashErase();

    // The two's complement of the 8-bit sum of `len` bytes.
    static uint8_t ComputeCheckSum(const uint8_t* p, uint32_t len);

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
