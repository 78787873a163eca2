// CKivlibSMART.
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

}  // namespace zv
