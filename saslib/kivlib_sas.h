// The SAS adapter library: the exchange with adapter firmware, the
// operations on the adapter and its flash memory, the devices behind it
// (disks, port multipliers, expanders, enclosures through SES pages), the
// pass-through commands, S.M.A.R.T., firmware and the event ring.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "proto/sas_protocol.h"
#include "transport/framed_session.h"
#include "saslib/sas_records.h"
#include "saslib/ses_pages.h"

namespace zv {

// A SCSI command through the adapter: command descriptor block, direction
// (kSasDir*), the caller's data buffer and its length.
struct _SAS_SCSI_PASSTHROUGH_COMMAND {
    uint8_t cdb[16];
    uint8_t direction;
    uint8_t* data;
    uint32_t length;
};

// An ATA command through the adapter: the seven registers, the direction and
// one 512-byte data block.
struct _SAS_ATA_PASSTHROUGH_COMMAND {
    uint8_t features;
    uint8_t sectorCount;
    uint8_t lbaLow;
    uint8_t lbaMid;
    uint8_t lbaHigh;
    uint8_t device;
    uint8_t command;
    uint8_t direction;
    uint8_t data[512];
    uint32_t length;
};

constexpr int kSasLibVersion = 100;
// Results of the SAS operations beyond the shared ones.
constexpr uint32_t kSasRcFailure = 1;          // "Failure."
constexpr uint32_t kSasRcFile = 7;             // "Failed To Open File."
constexpr uint32_t kSasRcInvalidParam = 71;    // "Invalid Parameter."

// Tries of one flash block write (and of the erase) before the update gives
// up: a reply lost on the way is not a block lost.
constexpr int kSasFlashWriteTries = 3;

// How the last flash update of an adapter object ended, for the caller that
// must tell the user what state the flash is in.
struct SasFlashOutcome {
    bool eraseSent = false;     // the erase was asked for: the old image may be gone
    bool erased = false;        // the adapter confirmed the erase
    bool complete = false;      // every block was written after the erase
    uint32_t blocks = 0;        // blocks of the flash
    uint32_t failedBlock = 0;   // number (from 1) of the block that could not be written; 0: none
    uint32_t failedAddress = 0; // its byte address in the flash
    int heldSignal = 0;         // a termination signal that came during the erase and the writes
};

class CKivlibSAS : public FramedSession {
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

    // The exchange, telling how many reply bytes reached `reply` (0 for a
    // status letter or a failure): records are filled only from those.
    uint32_t SASExchange(uint8_t code, const void* data, uint32_t dataLen, void* reply, uint32_t replyCap,
                         uint32_t* copied) {
        int32_t len = 0;
        return Exchange(code, data, dataLen, reply, replyCap, len, copied);
    }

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
    // From the erase to the last block the termination signals are held
    // (one that came is handed to DeferSignal for the shell to act on
    // afterwards), and the erase and each block are tried up to
    // kSasFlashWriteTries times. LastFlashUpdate() tells how it ended.
    virtual uint32_t KivUpdateFlashData(const char* data, int length, int offset);
    const SasFlashOutcome& LastFlashUpdate() const { return m_flashOutcome; }
    virtual uint32_t KivReDiscovery();

    // Devices (code 0xF3). Each fills its record only from reply data, at
    // most the record's size, and returns the exchange's result.
    virtual uint32_t SASGetHDInfo(_HD_Info* info, uint8_t target, uint8_t lun);
    virtual uint32_t SASGetHDLunInfo(_HD_Info* info, uint8_t target, uint8_t lun);
    virtual uint32_t ReportLuns(uint8_t target, _DRV_MAP_SAS* map);
    virtual uint32_t SASGetHDConfig(_HD_Config* config, uint8_t target, uint8_t lun);
    virtual uint32_t SASSetHDConfig(uint8_t op, uint8_t target, uint8_t lun);
    virtual uint32_t SASGetHDSmartStatus(_HD_SmartStatus* status, uint8_t target, uint8_t lun);
    virtual uint32_t SASGetExpInfo(_Exp_Info* info, uint8_t target, uint8_t lun);
    virtual uint32_t SASGetPMInfo(_PM_Info* info, uint8_t target, uint8_t lun);
    virtual uint32_t KivGetPhysicalDriveInfo(_HD_Info* info, uint8_t target, uint8_t lun);
    // Per-disk settings (function 4); 71 without I/O for a value out of range.
    virtual uint32_t KivSetDiskCacheMode(uint8_t mode, uint8_t target, uint8_t lun);
    virtual uint32_t KivSetDiskSmartMode(uint8_t mode, uint8_t target, uint8_t lun);
    virtual uint32_t KivSetDiskSpeedMode(uint8_t mode, uint8_t target, uint8_t lun);
    virtual uint32_t KivSetDiskId(uint8_t id, uint8_t channel, uint8_t target, uint8_t lun);
    // The adapter renumbers its devices.
    virtual uint32_t KivRemapDisk();

    // Maps: disks of targets 0..127 (count not reset), expanders 136..143.
    uint32_t SASHelpBuildDeviceMap(_DRV_MAP_SAS* map);
    uint32_t SASHelpBuildExpanderMap(_EXP_MAP_SAS* map);

    // Pass-through (codes 0xFA and 0xFB).
    virtual uint32_t KivSCSIPassthroughCmd(_SAS_SCSI_PASSTHROUGH_COMMAND* cmd, uint8_t target, uint8_t lun);
    virtual uint32_t KivAtaPassthroughCmd(_SAS_ATA_PASSTHROUGH_COMMAND* cmd, uint8_t target, uint8_t lun);
    // Bytes of data in the last SCSI pass-through reply copied to the caller.
    uint32_t LastPassBytes() const { return m_lastPassBytes; }
    // SCSI commands on it; *got (when given) receives the bytes that arrived.
    uint32_t scsi_get_diagnostic_page(uint8_t page, uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun,
                                      uint32_t* got = nullptr);
    uint32_t scsi_set_diagnostic_page(uint8_t page, uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun);
    uint32_t scsi_inquiry(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun);
    uint32_t scsi_report_luns(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun, uint32_t* got = nullptr);
    uint32_t ses_get_supported_diagnostic_pages_dp(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun,
                                                   uint32_t* got = nullptr) {
        return scsi_get_diagnostic_page(kSesPageSupported, buf, len, target, lun, got);
    }
    uint32_t ses_get_configuration_dp(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun, uint32_t* got = nullptr) {
        return scsi_get_diagnostic_page(kSesPageConfiguration, buf, len, target, lun, got);
    }
    uint32_t ses_get_enclosure_status_dp(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun,
                                         uint32_t* got = nullptr) {
        return scsi_get_diagnostic_page(kSesPageStatus, buf, len, target, lun, got);
    }
    uint32_t ses_set_enclosure_status_dp(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun) {
        return scsi_set_diagnostic_page(kSesPageStatus, buf, len, target, lun);
    }
    uint32_t ses_get_element_descriptor_dp(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun,
                                           uint32_t* got = nullptr) {
        return scsi_get_diagnostic_page(kSesPageElementDescriptor, buf, len, target, lun, got);
    }
    uint32_t ses_get_download_microcode_dp(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun,
                                           uint32_t* got = nullptr) {
        return scsi_get_diagnostic_page(kSesPageMicrocode, buf, len, target, lun, got);
    }
    uint32_t ses_set_download_microcode_dp(uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun) {
        return scsi_set_diagnostic_page(kSesPageMicrocode, buf, len, target, lun);
    }
    // The type headers of an enclosure's configuration page (read afresh
    // when buf is null); 0 for a busy enclosure.
    uint32_t ses_parse_configuration_page(const uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun,
                                          uint32_t* generation, _TYPE_DESC_HDR* list, uint32_t cap);

    // Enclosures.
    virtual uint32_t KivGetEnclosureProperty(sGUI_ENC_PROPERTY* prop, uint8_t target, uint8_t lun);
    virtual uint32_t KivGetEnclosureDescriptor(int kind, uint32_t size, uint8_t* out, uint8_t target, uint8_t lun);
    virtual uint32_t KivGetEnclosureHwMonitor(sSENSORS* sensors, uint8_t target, uint8_t lun);
    // Lamps: mode 0 on (enclosure) or toggle (disk slot), 2 off; other modes
    // send nothing. 18 when the element to change is not in the enclosure's
    // pages.
    virtual uint32_t KivIdentifyEnclosure(uint8_t mode, uint8_t target, uint8_t lun);
    virtual uint32_t KivIdentifyDisk(uint8_t mode, uint8_t target, uint8_t lun);

    // Event ring (code 0xF4).
    virtual uint32_t KivPollEvent(int32_t* position);
    virtual uint32_t KivGetReqEventPage(uint8_t newOnly, int32_t* count);
    virtual uint32_t KivClearEvent();
    virtual bool KivGetEventObject(int index, _EVENT_ELEMENT* out);
    int32_t EventReadPosition() const { return m_eventReadPos; }
    void SetEventPositions(int32_t readPos, int32_t writePos) {
        m_eventReadPos = readPos;
        m_eventWritePos = writePos;
    }

    // S.M.A.R.T. and identification of an ATA disk; `out` holds 512 bytes.
    virtual uint32_t KivExeSMART(uint8_t op, uint8_t value, uint8_t* out, uint8_t target, uint8_t lun);
    // The whole image file into the flash from offset 0 (read whole first:
    // 7 when it cannot be opened or read completely). The file's size is
    // taken before anything is read: 6, with nothing read, erased or
    // written, for an empty file or one larger than the flash.
    virtual uint32_t KivUpdateFirmware(const char* path);

    // Flash primitives (code 0xF6). The size is stored only when the
    // adapter reports a non-zero one (0: result 1); an exchange failure
    // sets it to 0. Reads copy at most 512 reply bytes; writes always send
    // 512 bytes from `buf`.
    uint32_t KivGetFlashSize(uint32_t* size);
    uint32_t KivFlashRead(uint8_t* buf, uint32_t address);
    uint32_t KivFlashWrite(const uint8_t* buf, uint32_t address);
    uint32_t KivFlashErase();
    // The read, telling how many bytes reached `buf` (*got).
    uint32_t FlashReadBytes(uint8_t* buf, uint32_t address, uint32_t* got);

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
    uint32_t m_lastPassBytes = 0;
    SasFlashOutcome m_flashOutcome;

private:
    // One step of a flash update, tried up to kSasFlashWriteTries times.
    template <class Step>
    uint32_t Retried(Step step);
    // The exchange; *copied receives the number of payload bytes copied to
    // `reply` (0 for a status letter or a failure).
    uint32_t Exchange(uint8_t code, const void* data, uint32_t dataLen, void* reply, uint32_t replyCap,
                      int32_t& replyLen, uint32_t* copied);
};

// The SAS adapter's frame rules (sas_frame.h): a status keeps its length, a
// check condition is reported.
const FrameRules& SasFrameRules();

}  // namespace zv
