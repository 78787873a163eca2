/*
 * Binds a controller library object to its transport, runs every firmware request through the
 * shared framed exchange, and builds the identification, password and identity-string requests.
 * KivInitSession owns the transport, first asks IsEnclosure (which narrows KivCmdReadWrite to
 * enclosure commands while it asks), then reads the system information and sizes the event buffers
 * from it. Every command method builds its request bytes and goes through KivCmdReadWrite, which
 * fills a FramedRequest with the time-out, SAS flag and reply buffer. Session state (m_iIsEnc,
 * m_sysInfo) therefore decides how every later request is sent.
 */
#include "kivlib/kivlib.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "kivlib/dump_secrets.h"
#include "util/wipe.h"

namespace zv {

// ---- free helpers -------------------------------------------------------

uintptr_t CommandTimeOutMs(uint8_t code) {
    // Identify-style quick commands get 3 s, a reset gets no time-out, and everything else gets 60
    // s.
    switch (code) {
        case CMD_GET_SYSINFO:
        case CMD_MUTE_BEEPER: return 3000;
        case CMD_RESET: return 0;
        default: return 60000;
    }
}

uintptr_t ExchangeTimeOutMs(const KivInterface& transport, uint8_t code, const void* data, uint32_t dataLen) {
    if (!transport.OwnTimeOutBoundsRequests()) return CommandTimeOutMs(code);
    const uint8_t* d = static_cast<const uint8_t*>(data);
    // The length check comes before reading the function byte, so short or absent data never picks
    // the firmware-block case.
    if (code == CMD_EXTENDED && d && dataLen > kExtFunctionAt && d[kExtFunctionAt] == EXT_UPDATE_FW) return 60000;
    if (code == CMD_RESET) return 0;
    // The transport's time-out is taken in seconds, so 30 gives 30000 ms.
    return static_cast<uintptr_t>(transport.getTimeOut()) * 1000u;
}

bool EnclosureAllowsCommand(uint8_t code) { return IsEnclosureCommand(code); }

uint64_t DoubleToU64(double v) {
    // Written as !(v > 0) so that NaN, which fails every comparison, also lands here.
    if (!(v > 0.0)) return 0;                            // NaN, zero, negatives
    const double two64 = 18446744073709551616.0;
    if (v >= two64) return UINT64_MAX;
    const double two63 = 9223372036854775808.0;
    // Values from 2^63 up are converted as v - 2^63 plus the top bit, so each conversion stays
    // below 2^63.
    if (v >= two63) return static_cast<uint64_t>(v - two63) + (UINT64_C(1) << 63);
    return static_cast<uint64_t>(v);
}

uint32_t GigabytesToBlocks(double gigabytes, uint64_t& blocks) {
    blocks = 0;
    if (!std::isfinite(gigabytes) || gigabytes < 0.0) return KIV_ERR_PARAM;
    // Decimal gigabytes times 10^9 over 512: 1.0 gives 1953125 blocks, and 0.5 gives 976562.5,
    // truncated to 976562.
    double b = gigabytes * 1000.0 * 1000.0 * 1000.0 / 512.0;
    // The product is checked again because a finite but huge input can still overflow to infinity
    // or pass 2^64.
    if (!std::isfinite(b) || b >= 18446744073709551616.0) return KIV_ERR_PARAM;
    blocks = DoubleToU64(b);
    return KIV_OK;
}

// ---- CKivlib: session ----------------------------------------------------

CKivlib::CKivlib() { std::memset(&m_sysInfo, 0, sizeof(m_sysInfo)); }

// The event buffers are released before the transport, and the transfer unit is cleared.
CKivlib::~CKivlib() {
    FreeEventBuffers();
    m_pInterface.reset();
    m_transferUnit = 0;
}

void CKivlib::FreeEventBuffers() {
    m_eventPage.reset();
    m_eventStore.reset();
    m_eventStoreSize = 0;
}

KivInterface* CKivlib::KivGetInterface() { return m_pInterface.get(); }

uint32_t CKivlib::KivInitSession(KivInterface* transport) {
    if (!transport) return KIV_ERR_PARAM;
    // Rebinding the pointer already owned would make the reset below delete it and then own a
    // dangling pointer.
    if (transport == m_pInterface.get()) return KIV_ERR_PARAM;   // already ours
    // Rebinding drops the old transport and clears the event bookkeeping, the enclosure flag and
    // the table number.
    if (m_pInterface) {
        FreeEventBuffers();
        m_pInterface.reset();
        m_eventsInStore = m_lastEventPos = m_curEventPos = 0;
        m_iIsEnc = 0;
        m_tableNumber = -1;
    }
    // The library takes ownership of the transport from here on.
    m_pInterface.reset(transport);
    int32_t mtu = transport->getMTU();
    // The transfer unit never falls below 8 bytes, even for a zero or negative MTU.
    m_transferUnit = mtu < 8 ? 8 : mtu;
    if (IsEnclosure() == 1) m_iIsEnc = 1;

    // The cache is cleared before the read, so a failed read leaves no values from the previous
    // transport.
    std::memset(&m_sysInfo, 0, sizeof(m_sysInfo));
    sSYSTEM_INFO info;
    uint32_t rc = KivGetSysInfo(&info);
    // An enclosure returns here with no event buffers, and a failed system-information read
    // returns its code.
    if (rc != KIV_OK || m_iIsEnc) return rc;

    // 16 events per 512-byte page; page numbers travel as one byte.
    uint64_t pages = static_cast<uint64_t>(m_sysInfo.eventCapacity.get()) / 16u;
    // Example: an eventCapacity of 1024 gives 64 pages (32768 bytes), while 5000 gives 312, which
    // is clamped to 256.
    if (pages > kKivMaxEventPages) pages = kKivMaxEventPages;
    m_eventPage.reset(new uint8_t[kKivEventPageSize]());
    m_eventStoreSize = static_cast<uint32_t>(pages * kKivEventPageSize);
    // At least one byte is allocated, so the store pointer is non-null even with zero pages.
    m_eventStore.reset(new uint8_t[m_eventStoreSize ? m_eventStoreSize : 1]());
    return KIV_OK;
}

namespace {
// Compares strlen(ref) bytes, so text must hold at least that many bytes; callers pass 64-byte
// buffers.
bool HasPrefix(const uint8_t* text, const char* ref) {
    size_t n = std::strlen(ref);
    return std::memcmp(text, ref, n) == 0;
}
}  // namespace

int CKivlib::IsEnclosure() {
    // On a match the flag stays 1 and the session keeps the enclosure command set.
    m_iIsEnc = 1;   // only the enclosure command set while we ask
    uint8_t id[64] = {0};
    if (KivGetIdentifyString(id) != KIV_OK) return 0;
    if (HasPrefix(id, kIdJbodSubsystem) || HasPrefix(id, kId6GJbodSubsystem)) return 1;
    m_iIsEnc = 0;
    return 0;
}

// ---- CKivlib: exchange ---------------------------------------------------

const FrameRules& RaidFrameRules() {
    static const FrameRules rules = {&get_frame_length, &CalCheckSum, &KivCkFrameValid, false, false,
                                     &MaskRaidSecrets};
    return rules;
}

int32_t CKivlib::KivDoIO(_IF_CMD_BLOCK* block) { return FramedSession::ExchangeIO(block); }

uint32_t CKivlib::KivCmdReadWrite(uint8_t code, const void* data, uint32_t dataLen, void* reply,
                                  uint32_t replyCap, int32_t& replyLen) {
    replyLen = 0;
    if (!m_pInterface) return KIV_ERR_INVALID_INTERFACE;
    // In enclosure mode, commands outside the enclosure set are refused before any I/O.
    if (m_iIsEnc && !EnclosureAllowsCommand(code)) return KIV_ERR_UNSUPPORTED;
    FramedRequest rq;
    rq.code = code;
    rq.data = data;
    rq.dataLen = dataLen;
    rq.timeOutMs = ExchangeTimeOutMs(*m_pInterface, code, data, dataLen);
    // The SAS flag comes from the cached system information, so it reflects the last
    // KivGetSysInfo.
    rq.flags = IsSas(m_sysInfo) ? IF_FLAG_SAS : 0;
    rq.reply = reply;
    rq.replyCap = replyCap;
    const uint32_t rc = FramedExchange(RaidFrameRules(), rq, replyLen, nullptr);
    // The controller may restart before it answers a reset properly.
    if (rc == KIV_ERR_INVALID_DATA && code == CMD_RESET) return KIV_OK;
    return rc;
}

uint32_t CKivlib::KivExtRequest(uint8_t fn, const void* params, uint32_t paramLen, uint8_t* reply,
                                uint32_t replyCap, int32_t& replyLen, uint32_t dataLen) {
    replyLen = 0;
    // The buffer is zero-filled to dataLen, so unused parameter bytes go out as zeros.
    std::vector<uint8_t> data(dataLen, 0);
    if (BuildExtRequestData(fn, params, paramLen, data.data(), dataLen) == 0) return KIV_ERR_PARAM;
    const uint32_t rc = KivCmdReadWrite(CMD_EXTENDED, data.data(), dataLen, reply, replyCap, replyLen);
    // The request bytes are cleared after the exchange, whatever its result.
    std::fill(data.begin(), data.end(), 0);
    return rc;
}

// ---- CKivlib: identification and passwords -------------------------------

uint32_t CKivlib::KivGetIdentifyString(uint8_t* record) {
    if (!record) return KIV_ERR_PARAM;
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_IDENTIFY, nullptr, 0, reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    // Only the reply bytes that arrived (len) are copied, and record takes no more than
    // kIdentifyRecordLen of them.
    BoundedCopy(record, kIdentifyRecordLen, reply, static_cast<size_t>(len));
    return KIV_OK;
}

uint32_t CKivlib::KivIdentify() {
    uint8_t id[64] = {0};
    uint32_t rc = KivGetIdentifyString(id);
    if (rc != KIV_OK) return rc;
    // Returns 0 for a recognised RAID or JBOD identity, 1 for any other, and the exchange code on
    // failure.
    if (HasPrefix(id, kIdRaidSubsystem) || HasPrefix(id, kIdJbodSubsystem) ||
        HasPrefix(id, kIdJbod6GSubsystem))
        return 0;
    return 1;
}

uint32_t CKivlib::KivGetModelNumber(uint32_t& number) {
    number = 0;
    uint8_t id[64] = {0};
    uint32_t rc = KivGetIdentifyString(id);
    if (rc != KIV_OK) return rc;
    // The model number starts at byte 24. Leading spaces are skipped and decimal digits read, so "
    // 1880" gives 1880 and no digits gives 0 with success.
    size_t i = 24;
    while (i < sizeof(id) && id[i] == ' ') ++i;
    uint64_t v = 0;
    for (; i < sizeof(id) && id[i] >= '0' && id[i] <= '9'; ++i) {
        v = v * 10 + static_cast<uint64_t>(id[i] - '0');
        // The value saturates at UINT32_MAX instead of wrapping.
        if (v > UINT32_MAX) v = UINT32_MAX;
    }
    number = static_cast<uint32_t>(v);
    return KIV_OK;
}

namespace {
// Password request: length byte, up to 15 characters, zeros.
bool BuildPasswordRequest(const char* pw, uint8_t (&data)[16]) {
    if (!pw) return false;
    // strnlen with 16 stops early, so a password of 16 or more characters is refused. "abc"
    // becomes 03 'a' 'b' 'c' followed by zeros.
    size_t n = strnlen(pw, 16);
    if (n > 15) return false;
    std::memset(data, 0, sizeof(data));
    data[0] = static_cast<uint8_t>(n);
    std::memcpy(data + 1, pw, n);
    return true;
}
bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

uint32_t CKivlib::KivChkPassword(const char* password) {
    uint8_t data[16];
    if (!BuildPasswordRequest(password, data)) return KIV_ERR_PARAM;
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    const uint32_t rc = KivCmdReadWrite(CMD_CHK_PASSWORD, data, sizeof(data), reply, sizeof(reply), len);
    // The cleartext request is wiped after the exchange.
    WipeBytes(data, sizeof data);
    return rc;
}

uint32_t CKivlib::KivSetPassword(const char* password) {
    uint8_t data[16];
    if (!BuildPasswordRequest(password, data)) return KIV_ERR_PARAM;
    uint32_t rc = KIV_OK;
    // Every character must be an ASCII letter or digit. The wipe below still runs when one is not.
    for (uint8_t i = 0; i < data[0]; ++i)
        if (!IsAlnum(password[i])) rc = KIV_ERR_PARAM;
    if (rc == KIV_OK) {
        uint8_t reply[kKivReplyCap];
        int32_t len = 0;
        rc = KivCmdReadWrite(CMD_SET_PASSWORD, data, sizeof(data), reply, sizeof(reply), len);
    }
    WipeBytes(data, sizeof data);
    return rc;
}

uint32_t CKivlib::KivLogOut() {
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    return KivCmdReadWrite(CMD_LOGOUT, nullptr, 0, reply, sizeof(reply), len);
}

namespace {
// Guarded identity request with the 8-byte signature: 8, signature, spaces
// 9..16, then the text padded with spaces to `field` bytes.
uint32_t GuardedText(const char* text, size_t field, uint8_t* data, size_t dataLen) {
    if (!text) return KIV_ERR_PARAM;
    size_t n = strnlen(text, field + 1);
    // Empty text is refused, as is text longer than the field.
    if (n == 0 || n > field) return KIV_ERR_PARAM;
    // The space fill supplies the 9..16 gap and the padding after the text.
    std::memset(data, ' ', dataLen);
    data[0] = 8;
    std::memcpy(data + 1, kIdentSignature, 8);
    std::memcpy(data + 17, text, n);
    return KIV_OK;
}
}  // namespace

uint32_t CKivlib::KivSetModel(const char* model) {
    // 25 bytes: a 17-byte head plus the 8-byte model field; the vendor's 57 is 17 plus 40.
    uint8_t data[25];
    uint32_t rc = GuardedText(model, 8, data, sizeof(data));
    if (rc != KIV_OK) return rc;
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    return KivCmdReadWrite(CMD_SET_MODEL, data, sizeof(data), reply, sizeof(reply), len);
}

uint32_t CKivlib::KivSetVendor(const char* vendor) {
    uint8_t data[57];
    uint32_t rc = GuardedText(vendor, 40, data, sizeof(data));
    if (rc != KIV_OK) return rc;
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    return KivCmdReadWrite(CMD_SET_VENDOR, data, sizeof(data), reply, sizeof(reply), len);
}

uint32_t CKivlib::KivSetSerial(const char* serial) {
    if (!serial) return KIV_ERR_PARAM;
    // Same bounds as GuardedText with a 16-byte field: 1 to 16 characters.
    size_t n = strnlen(serial, 17);
    if (n == 0 || n > 16) return KIV_ERR_PARAM;
    uint8_t data[33];
    std::memset(data, ' ', sizeof(data));
    // Byte 0 gives the signature length 15, the signature fills bytes 1..15, and byte 16 keeps its
    // space.
    data[0] = 15;
    std::memcpy(data + 1, kSerialSignature, 15);
    // The serial field: the characters followed by zero bytes.
    std::memset(data + 17, 0, 16);
    std::memcpy(data + 17, serial, n);
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    return KivCmdReadWrite(CMD_SET_SERIAL, data, sizeof(data), reply, sizeof(reply), len);
}

}  // namespace zv
