// Fuzzes the decoders of what an adapter or an enclosure sends back about
// the devices behind it: SES configuration, status and element descriptor
// pages (any page code, length and counts), REPORT LUNS lists, device
// records with the views that show them, event ring entries and S.M.A.R.T.
// pages; and the library operations that take such replies through the
// exchange.
//
// Input: byte 0 picks the path, the rest is the page, record or reply.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "commands/views_sas.h"
#include "console/view.h"
#include "proto/frame.h"
#include "saslib/kivlib_sas.h"
#include "saslib/sas_decode.h"
#include "saslib/ses_pages.h"

namespace {

using namespace zv;

// Answers every exchange with one reply frame carrying the fuzz bytes.
class ReplyTransport : public KivInterface {
public:
    // The reply frame is built once, here, so every exchange of the session gets the same bytes.
    // The payload is capped at 4120 bytes, the buffer gets six bytes more than the payload, and it
    // is then cut to the length BuildReplyFrame reports.
    ReplyTransport(const uint8_t* d, size_t n) {
        if (n > 4120) n = 4120;
        frame_.resize(n + 6);
        frame_.resize(BuildReplyFrame(d, static_cast<uint32_t>(n), frame_.data(), static_cast<uint32_t>(frame_.size())));
    }
    // The status is always 0. The frame is cut to the caller's read buffer without notice, and the
    // number of bytes copied is the result.
    int32_t syncSend(_IF_CMD_BLOCK* b) override {
        b->status = 0;
        const size_t n = frame_.size() < b->readLength ? frame_.size() : b->readLength;
        std::memcpy(b->readBuffer, frame_.data(), n);
        return static_cast<int32_t>(n);
    }
    int32_t getMTU() override { return 1031; }
    intptr_t getDeviceHandle() override { return 0; }

private:
    std::vector<uint8_t> frame_;
};

// The same bytes serve as the configuration, status and descriptor pages. The type-header count
// from the configuration parse bounds what each later decoder is told exists.
void SesDecoders(const uint8_t* p, uint32_t n) {
    std::vector<_TYPE_DESC_HDR> h(kSesMaxTypeHeaders);
    uint32_t generation = 0;
    const uint32_t count = SesParseConfiguration(p, n, &generation, h.data(), kSesMaxTypeHeaders);
    sGUI_ENC_PROPERTY prop;
    std::memset(&prop, 0, sizeof prop);
    SesDecodeEnclosureProperty(p, n, h.data(), count, &prop);
    std::unique_ptr<SesSensorNames> names(new SesSensorNames());
    const uint8_t types[] = {kSesTypeArraySlot, kSesTypeVoltage, kSesTypeCooling, kSesTypePowerSupply,
                             kSesTypeTemperature};
    // A sensor kind counts as named only when its descriptor decode returns zero or more. Its text
    // buffer is still handed to the sensor decoder either way.
    for (unsigned k = 0; k < kEnclosureSensorKinds; ++k)
        names->present[k] = SesDecodeDescriptorTexts(p, n, h.data(), count, types[k], names->text[k],
                                                     sizeof names->text[k]) >= 0;
    std::unique_ptr<sSENSORS> s(new sSENSORS());
    SesDecodeSensors(p, n, h.data(), count, *names, s.get());
    std::vector<SasHwEnclosure> hw(1);
    hw[0].property = prop;
    hw[0].sensorsRead = true;
    hw[0].sensors = *s;
    RenderText(DescribeSasHwInfo(hw));
    // The control page is built at the array-slot elements 0, 37, 74 and 111 (i times 37).
    // Whatever offset the lookup returns is passed on unchecked.
    const uint8_t ctl[4] = {0x80, 0x80, 0x02, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        const int32_t at = SesElementOffset(p, n, h.data(), count, kSesTypeArraySlot, i * 37);
        SesBuildControlPage(p, n, at, ctl);
    }
    SesSupportsPage(p, n, kSesPageMicrocode);
    SesDecodeMicrocodeStatus(p, n);
    SesPageBusy(p, n);
}

// One input is laid over several record types in turn. Each copy is clipped to its record's size,
// so a short input leaves the rest of each record as it was constructed or zeroed.
void Records(const uint8_t* p, uint32_t n) {
    SasDiskDetail d;
    std::memcpy(&d.info, p, n < sizeof d.info ? n : sizeof d.info);
    // Up to eight bytes that follow the disk info go to the configuration part.
    if (n > sizeof d.info) std::memcpy(&d.config, p + sizeof d.info, n - sizeof d.info < 8 ? n - sizeof d.info : 8);
    RenderText(DescribeSasDiskDetail(d));
    SasDiskList list;
    list.groups.resize(1);
    list.groups[0].rows.resize(1);
    list.groups[0].rows[0].present = true;
    list.groups[0].rows[0].info = d.info;
    RenderText(DescribeSasDiskList(list));
    std::unique_ptr<_EXP_MAP_SAS> map(new _EXP_MAP_SAS());
    std::memcpy(map.get(), p, n < sizeof *map ? n : sizeof *map);
    RenderText(DescribeExpanderList(*map));
    RenderText(DescribeExpanderDetail(map->entry[0]));
    _PM_Info pm[kSasPmCount];
    std::memset(pm, 0, sizeof pm);
    std::memcpy(pm, p, n < sizeof pm ? n : sizeof pm);
    RenderText(DescribePmInfo(pm, kSasPmCount));
    _Adapter_Info info;
    _Adapter_Config cfg;
    std::memset(&info, 0, sizeof info);
    std::memset(&cfg, 0, sizeof cfg);
    std::memcpy(&info, p, n < sizeof info ? n : sizeof info);
    // The configuration takes the last eight bytes, so it may overlap the info copy. For example,
    // with n = 10 it is read from p + 2.
    if (n >= 8) std::memcpy(&cfg, p + n - 8, 8);
    RenderText(DescribeSasSysInfo(info, cfg));
}

void Events(const uint8_t* p, uint32_t n) {
    std::vector<_EVENT_ELEMENT> events;
    // Only whole elements are read, and a trailing partial element is dropped.
    for (uint32_t at = 0; at + sizeof(_EVENT_ELEMENT) <= n; at += sizeof(_EVENT_ELEMENT)) {
        _EVENT_ELEMENT e;
        std::memcpy(&e, p + at, sizeof e);
        // Times far from now are all fine for the decoder.
        if (SasEventHolds(e)) events.push_back(e);
    }
    RenderText(DescribeSasEvents(events));
}

// The first page-sized piece is the data page and the next, up to one page, is the threshold page.
// Anything shorter is zero-filled, and anything beyond two pages is ignored.
void Smart(const uint8_t* p, uint32_t n) {
    uint8_t data[kSmartPageSize] = {}, thr[kSmartPageSize] = {};
    std::memcpy(data, p, n < kSmartPageSize ? n : kSmartPageSize);
    if (n > kSmartPageSize) std::memcpy(thr, p + kSmartPageSize, n - kSmartPageSize < kSmartPageSize ? n - kSmartPageSize : kSmartPageSize);
    // The length's parity picks the last argument. p[0] is always present because the entry point
    // needs at least two input bytes.
    RenderText(DescribeSmartTable(p[0], DecodeSmartTable(data, thr, n & 1)));
    SmartSelfTestRunning(data);
}

// Each input opens a new session on the one library object. If the session fails, no operation
// runs.
void Library(const uint8_t* p, uint32_t n, uint8_t which) {
    static CKivlibSAS& lib = *new CKivlibSAS;   // one per process: a new session per input
    if (lib.KivInitSession(new ReplyTransport(p, n)) != 0) return;
    // Here which is the first input byte divided by six, so the choice does not depend on the path
    // selector. For example, byte 17 takes the library path (17 % 6 = 5) with which = 2, and so
    // runs the identify calls.
    switch (which % 6) {
        case 0: {
            std::unique_ptr<sSENSORS> s(new sSENSORS());
            lib.KivGetEnclosureHwMonitor(s.get(), 128, 0);
            break;
        }
        case 1: {
            sGUI_ENC_PROPERTY prop;
            std::memset(&prop, 0, sizeof prop);
            lib.KivGetEnclosureProperty(&prop, 128, 0);
            break;
        }
        case 2:
            lib.KivIdentifyDisk(0, 1, 0);
            lib.KivIdentifyEnclosure(0, 128, 0);
            break;
        case 3: {
            std::unique_ptr<_DRV_MAP_SAS> map(new _DRV_MAP_SAS());
            lib.ReportLuns(1, map.get());
            break;
        }
        case 4: {
            int32_t count = 0;
            lib.KivGetReqEventPage(0, &count);
            _EVENT_ELEMENT e;
            for (int i = 0; i < 128; ++i) lib.KivGetEventObject(i, &e);
            break;
        }
        default: {
            uint8_t out[512];
            lib.KivExeSMART(0, 0, out, 1, 0);
            _HD_Info rec;
            lib.SASGetHDInfo(&rec, 1, 0);
            break;
        }
    }
}

}  // namespace

// The upper limit keeps n within uint32_t, and the lower limit leaves at least one byte of body
// after the selector.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 70000) return 0;
    const uint8_t which = data[0];
    const uint8_t* p = data + 1;
    const uint32_t n = static_cast<uint32_t>(size - 1);
    std::vector<uint8_t> copy(p, p + n);   // exact bounds for the sanitizer
    switch (which % 6) {
        case 0: SesDecoders(copy.data(), n); break;
        case 1: ScsiReportLunsList(copy.data(), n); break;
        case 2: Records(copy.data(), n); break;
        case 3: Events(copy.data(), n); break;
        case 4: Smart(copy.data(), n); break;
        default: Library(copy.data(), n, static_cast<uint8_t>(which / 6)); break;
    }
    return 0;
}
