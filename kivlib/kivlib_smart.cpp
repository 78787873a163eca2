// CKivlibSMART and the SMART decoders.
#include "kivlib/kivlib_smart.h"

#include <cstring>

namespace zv {

CKivlibSMART::~CKivlibSMART() = default;

namespace {
constexpr uint32_t kReplyPageOffset = 2;   // pages follow the two status bytes
constexpr uint32_t kSmartPageLen = 512;
constexpr uint32_t kRwReplyLen = 2;
}  // namespace

uint32_t CKivlibSMART::KivExeSMART(int function, uint8_t drive, uint8_t parameter, void* output) {
    const uint8_t fn = static_cast<uint8_t>(function);
    uint8_t data[kExeSmartRequestBytes] = {0};
    data[0] = fn;
    std::memcpy(data + 1, kPassthroughTag, kPassthroughTagLen);
    data[5] = drive;
    data[6] = (fn == SMART_OFFLINE || fn == SMART_RWTEST_START) ? parameter : 0;

    // The reply is read from a zeroed buffer of the full capacity, so bytes
    // a short reply did not carry read as zero.
    uint8_t reply[kKivReplyCap] = {0};
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_PASSTHRU, data, sizeof data, reply, sizeof reply, len);
    if (rc != KIV_OK) return rc;
    switch (fn) {
        case SMART_READ_DATA:
        case SMART_READ_THRESHOLDS:
            if (output) std::memcpy(output, reply + kReplyPageOffset, kSmartPageLen);
            return KIV_OK;
        case SMART_OFFLINE:
        case SMART_PREPARE:
            return (reply[0] || reply[1]) ? 1u : KIV_OK;
        case SMART_RWTEST_START:
        case SMART_RWTEST_STOP:
            if (output) std::memcpy(output, reply, kRwReplyLen);
            return KIV_OK;
        case SMART_RWTEST_STATUS:
            if (output) std::memcpy(output, reply, sizeof(_RWTEST_STATUS));
            return KIV_OK;
        default:
            return KIV_OK;
    }
}

const char* SmartStateText(SmartState state) {
    switch (state) {
        case SmartState::kFailure: return "Failure";
        case SmartState::kWarning: return "Warning";
        default: return "OK";
    }
}

std::vector<SmartAttrRow> DecodeSmartAttributes(const _SMART_ATTR_DATA& data, const _SMART_ATTR_THRE_DATA& thresholds,
                                                uint8_t solidState) {
    std::vector<SmartAttrRow> rows;
    for (unsigned i = 0; i < kSmartEntries; ++i) {
        const _SMART_ATTR_ENTRY& a = data.attr[i];
        const _SMART_THRESHOLD_ENTRY* t = &thresholds.entry[i];
        if (t->id != a.id) {
            t = &thresholds.entry[kSmartEntries - 1];
            for (unsigned j = 0; j < kSmartEntries; ++j)
                if (thresholds.entry[j].id == a.id) {
                    t = &thresholds.entry[j];
                    break;
                }
        }
        const char* name = FoundAttrString(a.id, solidState);
        if (!name) continue;
        SmartAttrRow r;
        r.id = a.id;
        r.name = name;
        r.flags = a.flags.get();
        r.value = a.value;
        r.worst = a.worst;
        r.threshold = t->threshold;
        for (int b = 5; b >= 0; --b) r.raw = (r.raw << 8) | a.raw[b];
        r.state = a.value < t->threshold   ? SmartState::kFailure
                  : a.worst < t->threshold ? SmartState::kWarning
                                           : SmartState::kOk;
        rows.push_back(r);
    }
    return rows;
}

bool SmartSelfTestRunning(const _SMART_ATTR_DATA& data) { return (data.selfTestStatus & 0xF0) == 0xF0; }

uint8_t SolidStateFlag(const uint8_t* identify) {
    return identify && rd16(identify + kIdentifyRotationOffset) == 1 ? 1 : 0;
}

}  // namespace zv
