// CKivlibALL: the operations only some controller families use: the
// fibre-channel port configuration, host name list and per-volume host
// filters, the parallel-SCSI target settings, the unit serial number, power
// button, LCD title and expander setting of subsystems, the password and
// clock reads. Almost all of them read or rewrite setup fields
// (kivlib/setup.h); a field the layout lacks gives 72.
#pragma once
#include <vector>


#include "kivlib/kivlib_smart.h"

namespace zv {

class CKivlibALL : public CKivlibSMART {
public:
    ~CKivlibALL() override;

    // LCD title of a subsystem: the address shown, most significant byte
    // first on the wire.
    virtual uint32_t KivSetLCDTitleToIPAddress(uint32_t address);

    // Parallel SCSI: QAS per channel (field 45), auto speed down (78), 2TB
    // mode (81). The reader presets 1, 1, 1, 1, 0, 1 and keeps the defaults
    // of fields the layout lacks; its result is that of the last read.
    virtual uint32_t KivGetU320ScsiTargetConfig(_U320_SCSI_TARGET_CONFIG* config);
    virtual uint32_t KivSetQas(uint8_t channel, uint8_t value);   // channel 0..3, value 0..1
    virtual uint32_t KivSetAutoSpeedDown(uint8_t value);          // 0..1
    virtual uint32_t KivSet2TBMode(uint8_t value);                // 0..1
    // SNMP path (field 53, layout 0 only): 0..4, 4 = through the PCI in-band
    // channel.
    virtual uint32_t KivSetSnmpPath(uint8_t path);

    // Fibre channel, ports 0..3 (others give 6).
    virtual uint32_t KivGetFibreConfig(uint8_t port, _FIBRE_CONFIG* config);
    // Each rewrites the port's four bytes of field 23, keeping what it does
    // not set. The loop status (bit 7 of the loop byte) changes only through
    // KivSetFibreConfigLoopStatus.
    virtual uint32_t KivSetFibreConfigSpeed(uint8_t port, uint8_t speed);          // 0..3
    virtual uint32_t KivSetFibreConfigTopology(uint8_t port, uint8_t topology);    // 0..3
    virtual uint32_t KivSetFibreConfigLoopId(uint8_t port, uint8_t loopId);        // 0..14
    virtual uint32_t KivSetFibreConfigLoopStatus(uint8_t port, uint8_t status);    // 0..1
    // Host names (field 24): at most 20, each name once. The list is read
    // through a buffer as large as the field of the layout.
    virtual uint32_t KivGetFibreHostNameList(_FIBRE_HOST_WWNAME_LIST* list);
    virtual uint32_t KivAddFibreHostName(const _FIBRE_HOST_WWNAME* name);
    virtual uint32_t KivDelFibreHostName(uint8_t index);
    // Host filters of the volume set mapped at (port, LUN address = SCSI ID x
    // 8 + LUN) (field 25, 8 per volume set); a volume set presented on both
    // channels (2) is found on port 0 and port 1. No such volume set: an
    // empty list from the reader, 18 from the editors (nothing written).
    virtual uint32_t KivGetFibreHostFilterList(uint8_t port, uint8_t lunAddress, _FIBRE_VOL_HOST_FILTER_LIST* list);
    virtual uint32_t KivAddFibreHostFilter(uint8_t port, uint8_t lunAddress, const _FIBRE_VOL_HOST_FILTER* filter);
    virtual uint32_t KivDelFibreHostFilter(uint8_t port, uint8_t lunAddress, uint8_t index);

    // The controller password as stored (field 21, length in field 20), not
    // terminated; 6 when capacity is below the stored length.
    virtual uint32_t KivGetPassword(uint8_t* buffer, uint32_t capacity);
    // Unit serial number: 1..16 characters, space-filled to 16; a JBOD
    // enclosure takes it as command 0xEF, others in field 76.
    virtual uint32_t KivSetUnitSerial(const char* text, uint32_t length);
    // 16 bytes of field 76 (no terminator); capacity at least 16.
    virtual uint32_t KivGetUnitSerial(uint8_t* buffer, uint32_t capacity);
    // Always command 0xEF: the text (1..16 characters) followed by zeros.
    virtual uint32_t KivSetEnclosureUnitSerialNumber(const char* text, uint32_t length);
    virtual uint32_t KivSetBootPhyStatus(uint8_t value);          // 0..2, field 101
    // Power button control (field 86).
    virtual uint32_t KivGetNumberOfPower(uint8_t* value);
    virtual uint32_t KivSetNumberOfPower(uint8_t value);          // 0..1
    // The clock registers: `length` bytes of the reply (10 for _RTC_INFO).
    virtual uint32_t KivGetRTCInfo(uint8_t* buffer, uint32_t length);
    // Command 0xF4: value, then count (at most 16) bytes of data.
    virtual uint32_t KivSetExpanderDhpm(const uint8_t* data, uint8_t value, uint8_t count);
    uint32_t DebugTest() { return 0; }

protected:
    uint32_t SendUnitSerial(const uint8_t (&field)[16]);

private:
    struct FilterList;
    // The volume set mapped at (port, lunAddress) and its filter records.
    uint32_t ReadFilters(uint8_t port, uint8_t lunAddress, FilterList* out);
    uint32_t ReadHostNames(std::vector<uint8_t>* field, _FIBRE_HOST_WWNAME_LIST* list, uint32_t* stored);
    uint32_t WriteFibrePort(uint8_t port, const _FIBRE_CONFIG& config, bool loopStatus);
    template <typename Change>
    uint32_t UpdateFibrePort(uint8_t port, uint8_t value, uint8_t max, Change change);
};

// The front-panel LEDs and power button of one subsystem model, driven
// through a bound controller object (which must outlive this).
class CKivlibDov {
public:
    explicit CKivlibDov(CKivlibALL& controller) : m_ctl(controller) {}
    uint32_t DovTestLED(uint8_t mode);        // function 3
    uint32_t DovSetLEDCtrl(uint8_t mode);     // function 2
    uint32_t DovReadPwrBtCtrl(uint8_t* value);
    uint32_t DovSetPwrBtCtrl(uint8_t value);  // 0..1

private:
    CKivlibALL& m_ctl;
};

}  // namespace zv
