// Restarting the controller and setting its clock from the host's.
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "kivlib/kivlib.h"

namespace zv {

uint32_t CKivlib::KivResetController() {
    constexpr uint32_t kResetReplyCap = 10240;
    std::unique_ptr<uint8_t[]> reply(new (std::nothrow) uint8_t[kResetReplyCap]);
    if (!reply) return KIV_ERR_ALLOC;
    int32_t len = 0;
    const uint32_t rc = KivCmdReadWrite(CMD_RESET, nullptr, 0, reply.get(), kResetReplyCap, len);
    // The controller restarts instead of answering.
    return rc == KIV_ERR_RECV_TIMEOUT ? KIV_OK : rc;
}

uint32_t CKivlib::KivSetTime(uint8_t utc) {
    if (utc && m_sysInfo.utcClock == 0) return KIV_ERR_PARAM;
    Platform& host = m_hostPlatform ? *m_hostPlatform : DefaultPlatform();
    std::tm now{};
    if (!host.CalendarTime(host.WallClockSeconds(), utc != 0, &now)) return KIV_ERR_PARAM;
    // The year travels as one byte counted from 2000.
    const int year = now.tm_year + 1900;
    if (year < 2000 || year > 2000 + 255) return KIV_ERR_PARAM;
    uint8_t data[17];
    data[0] = 8;
    std::memcpy(data + 1, kIdentSignature, 8);
    data[9] = static_cast<uint8_t>(year - 2000);
    data[10] = static_cast<uint8_t>(now.tm_mon + 1);
    data[11] = static_cast<uint8_t>(now.tm_mday);
    data[12] = static_cast<uint8_t>(now.tm_hour);
    data[13] = static_cast<uint8_t>(now.tm_min);
    data[14] = static_cast<uint8_t>(now.tm_sec);
    data[15] = 0x55;   // UTC mode marker
    data[16] = 0xAA;
    return SendCommand(CMD_SET_TIME, data, utc ? 17u : 15u);
}

}  // namespace zv
