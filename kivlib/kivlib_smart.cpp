// CKivlibSMART and the SMART decoders.
#include "kivlib/kivlib_smart.h"

#include <cstddef>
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

std::vector<SmartRow> DecodeSmartTable(const uint8_t* data, const uint8_t* thresholds, bool solidState) {
    std::vector<SmartRow> rows;
    if (!data || !thresholds) return rows;
    for (uint32_t i = 0; i < kSmartEntries; ++i) {
        const uint8_t* a = data + 2 + 12 * i;
        const uint8_t* t = thresholds + 2 + 12 * i;
        if (t[0] != a[0]) {
            // The threshold entry of the same identifier, else the last one.
            t = thresholds + 2 + 12 * (kSmartEntries - 1);
            for (uint32_t j = 0; j < kSmartEntries; ++j)
                if (thresholds[2 + 12 * j] == a[0]) {
                    t = thresholds + 2 + 12 * j;
                    break;
                }
        }
        SmartRow r;
        r.id = a[0];
        r.name = FoundAttrString(a[0], solidState ? 1 : 0);
        if (!r.name) continue;
        r.flags = rd16(a + 1);
        r.value = a[3];
        r.worst = a[4];
        r.threshold = t[1];
        for (int k = 5; k >= 0; --k) r.raw = (r.raw << 8) | a[5 + k];
        r.state = r.value < r.threshold ? "Failure" : r.worst < r.threshold ? "Warning" : "OK";
        rows.push_back(r);
    }
    return rows;
}

std::vector<SmartRow> DecodeSmartTable(const _SMART_ATTR_DATA& data, const _SMART_ATTR_THRE_DATA& thresholds,
                                       bool solidState) {
    return DecodeSmartTable(reinterpret_cast<const uint8_t*>(&data), reinterpret_cast<const uint8_t*>(&thresholds),
                            solidState);
}

bool SmartSelfTestRunning(const uint8_t* data) {
    return data && (data[offsetof(_SMART_ATTR_DATA, selfTestStatus)] & 0xF0) == 0xF0;
}

bool SmartSelfTestRunning(const _SMART_ATTR_DATA& data) { return (data.selfTestStatus & 0xF0) == 0xF0; }

uint8_t SolidStateFlag(const uint8_t* identify) {
    return identify && rd16(identify + kIdentifyRotationOffset) == 1 ? 1 : 0;
}

}  // namespace zv
