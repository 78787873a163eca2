// Enclosures behind the SAS adapter: properties, element descriptor texts,
// sensors and identification lamps, all from SES diagnostic pages.
#include <cstring>
#include <memory>
#include <vector>

#include "saslib/kivlib_sas.h"

namespace zv {

namespace {

constexpr uint32_t kPageBuffer = kSasPassReplyCap;   // 4160

// A page read into a zeroed buffer, with the bytes that arrived.
struct Page {
    // The buffer starts zeroed, so bytes past those that arrived read as zero to the decoders.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kPageBuffer, 0);
    uint32_t got = 0;
    uint8_t* data() { return bytes.data(); }
    uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }
};

struct Headers {
    _TYPE_DESC_HDR list[kSesMaxTypeHeaders];
    uint32_t n = 0;
};

// Kinds of KivGetEnclosureDescriptor and their element types.
constexpr uint8_t kKindTypes[kEnclosureSensorKinds] = {kSesTypeArraySlot, kSesTypeVoltage, kSesTypeCooling,
                                                        kSesTypePowerSupply, kSesTypeTemperature};

}  // namespace

uint32_t CKivlibSAS::ses_parse_configuration_page(const uint8_t* buf, uint32_t len, uint8_t target, uint8_t lun,
                                                  uint32_t* generation, _TYPE_DESC_HDR* list, uint32_t cap) {
    // A caller's buffer is parsed as it is. A null buffer or a length of 0 reads the configuration
    // page from the device. The return is the number of headers placed in `list`.
    if (buf && len) return SesParseConfiguration(buf, len, generation, list, cap);
    Page p;
    // A failed read leaves zeros, which hold no headers.
    ses_get_configuration_dp(p.data(), p.size(), target, lun, &p.got);
    return SesParseConfiguration(p.data(), p.got, generation, list, cap);
}

uint32_t CKivlibSAS::KivGetEnclosureProperty(sGUI_ENC_PROPERTY* prop, uint8_t target, uint8_t lun) {
    if (!prop) return KIV_ERR_PARAM;
    Page inquiry;
    // Only the result of the INQUIRY matters here: a failure ends the call before the
    // configuration page is read.
    uint32_t rc = scsi_inquiry(inquiry.data(), inquiry.size(), target, lun);
    if (rc != KIV_OK) return rc;
    Page cfg;
    rc = ses_get_configuration_dp(cfg.data(), cfg.size(), target, lun, &cfg.got);
    if (rc != KIV_OK) return rc;
    // A busy enclosure yields result 1 and leaves the record unchanged.
    if (SesPageBusy(cfg.data(), cfg.got)) return kSasRcFailure;
    Headers h;
    h.n = SesParseConfiguration(cfg.data(), cfg.got, nullptr, h.list, kSesMaxTypeHeaders);
    // A page too short to name the enclosure leaves the record as it was.
    SesDecodeEnclosureProperty(cfg.data(), cfg.got, h.list, h.n, prop);
    return KIV_OK;
}

uint32_t CKivlibSAS::KivGetEnclosureDescriptor(int kind, uint32_t size, uint8_t* out, uint8_t target, uint8_t lun) {
    // The kind must index kKindTypes. A size of 0 may come with a null output buffer.
    if (kind < 0 || kind >= static_cast<int>(kEnclosureSensorKinds) || (size && !out)) return KIV_ERR_PARAM;
    Headers h;
    // A failed configuration read gives zero headers, yet the descriptor page is still read and
    // decoded.
    h.n = ses_parse_configuration_page(nullptr, 0, target, lun, nullptr, h.list, kSesMaxTypeHeaders);
    Page desc;
    uint32_t rc = ses_get_element_descriptor_dp(desc.data(), desc.size(), target, lun, &desc.got);
    if (rc != KIV_OK) return rc;
    SesDecodeDescriptorTexts(desc.data(), desc.got, h.list, h.n, kKindTypes[kind], out, size);
    return KIV_OK;
}

uint32_t CKivlibSAS::KivGetEnclosureHwMonitor(sSENSORS* sensors, uint8_t target, uint8_t lun) {
    if (!sensors) return KIV_ERR_PARAM;
    // The sensors are zeroed first, so every early return leaves them cleared.
    std::memset(sensors, 0, sizeof *sensors);
    Headers h;
    h.n = ses_parse_configuration_page(nullptr, 0, target, lun, nullptr, h.list, kSesMaxTypeHeaders);
    Page status;
    uint32_t rc = ses_get_enclosure_status_dp(status.data(), status.size(), target, lun, &status.got);
    if (rc != KIV_OK) return rc;
    // The names of each sensor group the enclosure has, in page order.
    std::unique_ptr<SesSensorNames> names(new SesSensorNames());
    for (uint32_t t = 0; t < h.n; ++t) {
        for (uint32_t kind = 0; kind < kEnclosureSensorKinds; ++kind) {
            // Each sensor kind is fetched once, at the first header of its element type. Every
            // fetch rereads both the configuration page and the descriptor page.
            if (h.list[t].type != kKindTypes[kind] || names->present[kind]) continue;
            rc = KivGetEnclosureDescriptor(static_cast<int>(kind), sizeof names->text[kind], names->text[kind],
                                           target, lun);
            // A non-transport failure only leaves that group unnamed; the loop goes on to the next
            // header.
            names->present[kind] = rc == KIV_OK;
            // A lost adapter answers no further page either.
            if (IsTransportFailure(rc)) return rc;
        }
    }
    SesDecodeSensors(status.data(), status.got, h.list, h.n, *names, sensors);
    // The result is that of the last descriptor fetch, or of the status read when no sensor group
    // was found.
    return rc;
}

uint32_t CKivlibSAS::KivIdentifyEnclosure(uint8_t mode, uint8_t target, uint8_t lun) {
    _HD_Info rec;
    std::memset(&rec, 0, sizeof rec);
    uint32_t rc = SASGetHDInfo(&rec, target, lun);
    if (rc != KIV_OK) return rc;
    Headers h;
    h.n = ses_parse_configuration_page(nullptr, 0, target, lun, nullptr, h.list, kSesMaxTypeHeaders);
    Page status;
    rc = ses_get_enclosure_status_dp(status.data(), status.size(), target, lun, &status.got);
    if (rc != KIV_OK) return rc;
    uint8_t control[4] = {0x80, 0, 0, 0};
    // Mode 0 sets byte 1 of the control element to 0x80; mode 2 leaves it 0.
    if (mode == 0) control[1] = 0x80;
    else if (mode != 2) return KIV_OK;
    // The control is aimed at the first element of the enclosure type. If no page can be built
    // around that element, the call fails with no-such-device.
    const int32_t at = SesElementOffset(status.data(), status.got, h.list, h.n, kSesTypeEnclosure, 0);
    std::vector<uint8_t> page = SesBuildControlPage(status.data(), status.got, at, control);
    if (page.empty()) return KIV_ERR_NO_SUCH_DEVICE;
    return ses_set_enclosure_status_dp(page.data(), static_cast<uint32_t>(page.size()), target, lun);
}

uint32_t CKivlibSAS::KivIdentifyDisk(uint8_t mode, uint8_t target, uint8_t lun) {
    _HD_Info rec;
    std::memset(&rec, 0, sizeof rec);
    uint32_t rc = SASGetHDInfo(&rec, target, lun);
    if (rc != KIV_OK) return rc;
    if (rec.capacity.get() == 0) return KIV_ERR_NO_SUCH_DEVICE;
    // A disk behind a port multiplier returns success with nothing changed.
    if (rec.attachment == kSasAttachPm) return KIV_OK;   // no lamp behind a port multiplier
    if (mode != 0 && mode != 2) return KIV_OK;
    // The pages are read from the enclosure named in the disk record, not from the disk's own
    // target and lun.
    const uint8_t encTarget = rec.encTarget, encLun = rec.EncLun();
    Headers h;
    h.n = ses_parse_configuration_page(nullptr, 0, encTarget, encLun, nullptr, h.list, kSesMaxTypeHeaders);
    Page status;
    rc = ses_get_enclosure_status_dp(status.data(), status.size(), encTarget, encLun, &status.got);
    if (rc != KIV_OK) return rc;
    const int32_t at = SesElementOffset(status.data(), status.got, h.list, h.n, kSesTypeArraySlot, rec.slot);
    if (at < 0) return KIV_ERR_NO_SUCH_DEVICE;   // a slot the enclosure does not report
    // The current lamp state is bit 0x02 of byte 2 of the slot's status element.
    const bool lit = (status.bytes[static_cast<uint32_t>(at) + 2] & 0x02) != 0;
    if (mode == 2 && !lit) return KIV_OK;
    // The control inverts that bit. Mode 0 turns a dark lamp on and a lit one off; mode 2 reaches
    // this point only for a lit lamp and turns it off.
    const uint8_t control[4] = {0x80, 0x80, static_cast<uint8_t>(lit ? 0 : 0x02), 0};
    std::vector<uint8_t> page = SesBuildControlPage(status.data(), status.got, at, control);
    if (page.empty()) return KIV_ERR_NO_SUCH_DEVICE;
    return ses_set_enclosure_status_dp(page.data(), static_cast<uint32_t>(page.size()), encTarget, encLun);
}

}  // namespace zv
