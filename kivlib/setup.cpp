// Setup data I/O (kivlib/setup.h): layout, page reads, field reads and
// writes, the two settings records.
#include "kivlib/setup.h"

#include <cstring>
#include <memory>
#include <strings.h>

#include "kivlib/kivlib.h"
#include "proto/frame.h"
#include "proto/protocol.h"
#include "util/wipe.h"

namespace zv {

// ---- requests ------------------------------------------------------------------

void BuildSetupPageRequest(uint8_t page, uint8_t (&out)[kSetupPageRequestLen]) {
    const uint8_t params[2] = {0, page};
    BuildExtRequestData(EXT_GET_SETUP_PAGE, params, sizeof params, out, sizeof out);
}

bool BuildSetupWriteLong(uint32_t offset, const uint8_t* chunk, uint32_t length,
                         uint8_t (&out)[kSetupWriteRequestLen]) {
    if (!chunk || length == 0 || length > kSetupChunkLong) return false;
    uint8_t params[7 + kSetupChunkLong];
    params[0] = 1;
    wr32(params + 1, offset);
    wr16(params + 5, static_cast<uint16_t>(length));
    std::memcpy(params + 7, chunk, length);
    return BuildExtRequestData(EXT_WRITE_SETUP_B, params, 7 + length, out, sizeof out) != 0;
}

bool BuildSetupWriteShort(uint32_t offset, const uint8_t* chunk, uint32_t length,
                          uint8_t (&out)[kSetupWriteRequestLen]) {
    if (!chunk || length == 0 || length > kSetupChunkShort || offset > 0xFFFF) return false;
    uint8_t params[4 + kSetupChunkShort];
    params[0] = 1;
    wr16(params + 1, static_cast<uint16_t>(offset));
    params[3] = static_cast<uint8_t>(length);
    std::memcpy(params + 4, chunk, length);
    return BuildExtRequestData(EXT_WRITE_SETUP_A, params, 4 + length, out, sizeof out) != 0;
}

bool FirmwareAboveV142(const uint8_t (&firmwareVersion)[16]) {
    FwText<16> fw(firmwareVersion);
    return strncasecmp(fw.c_str(), "V1.42", 5) > 0;
}

namespace {
// The range inside the field, or 6: anything else would read or overwrite
// the neighbouring settings.
uint32_t InsideField(const CFieldInfo& field, const CFieldInfo& r, CFieldInfo* out) {
    if (r.length <= 0 || r.offset < field.offset || r.offset > field.offset + field.length - r.length)
        return KIV_ERR_PARAM;
    *out = r;
    return KIV_OK;
}

int64_t AdjustedOffset(int64_t offset, const CFieldInfo* adjust) {
    if (!adjust) return offset;
    if (adjust->flags & FI_SET_OFFSET) offset = adjust->offset;
    if (adjust->flags & FI_ADD_OFFSET) offset += adjust->offset;
    if (adjust->flags & FI_SUB_OFFSET) offset -= adjust->offset;
    return offset;
}
}  // namespace

uint32_t AdjustReadRange(const CFieldInfo& field, const CFieldInfo* adjust, CFieldInfo* out) {
    CFieldInfo r(AdjustedOffset(field.offset, adjust), field.length);
    if (adjust) {
        if (adjust->flags & FI_SET_LENGTH) r.length = adjust->length;
        if (adjust->flags & FI_ADD_LENGTH) r.length += adjust->length;
        if (adjust->flags & FI_SUB_LENGTH) r.length -= adjust->length;
    }
    return InsideField(field, r, out);
}

uint32_t AdjustWriteRange(const CFieldInfo& field, const CFieldInfo* adjust, uint32_t length, CFieldInfo* out) {
    return InsideField(field, CFieldInfo(AdjustedOffset(field.offset, adjust), length), out);
}

bool SetupLayoutNeedsProbe(uint8_t platformCode, uint8_t maxVolumeSets) {
    return (platformCode == 8 || platformCode == 9) && maxVolumeSets == 0x80;
}

int SetupLayoutOf(uint32_t model, uint8_t platformCode, uint8_t maxVolumeSets, uint32_t probe) {
    if (ModelHasNoSetupLayout(model)) return -1;
    if (platformCode != 8 && platformCode != 9) return 0;
    if (!SetupLayoutNeedsProbe(platformCode, maxVolumeSets)) return 1;
    // Only what was read decides: a failed probe leaves the layout open.
    if (probe == KIV_ERR_BUFFER_TOO_SMALL) return 3;
    if (probe == KIV_OK) return 2;
    return -1;
}

namespace {

// The secret fields lie at the same place in every layout.
constexpr CFieldInfo kSecretFields[2] = {kSetupFieldTable[FLD_PASSWORD].table[0],
                                         kSetupFieldTable[FLD_SMTP_PASSWORD].table[0]};
static_assert(kSetupFieldTable[FLD_PASSWORD].field == FLD_PASSWORD, "table order");
static_assert(kSetupFieldTable[FLD_SMTP_PASSWORD].field == FLD_SMTP_PASSWORD, "table order");

constexpr bool SecretsAlike() {
    for (int t = 1; t < kSetupLayouts; ++t)
        for (uint32_t f : {FLD_PASSWORD, FLD_SMTP_PASSWORD})
            if (kSetupFieldTable[f].table[t].offset != kSetupFieldTable[f].table[0].offset ||
                kSetupFieldTable[f].table[t].length != kSetupFieldTable[f].table[0].length)
                return false;
    return true;
}
static_assert(SecretsAlike(), "the password fields lie alike in every layout");

// Frame ranges of the secret bytes among `count` setup bytes from setup
// offset `start` that sit at frame offset `at`.
size_t SecretOverlap(uint64_t start, uint64_t count, uint32_t at, uint32_t frameLength, FrameRange (&out)[2]) {
    size_t n = 0;
    for (const CFieldInfo& s : kSecretFields) {
        const uint64_t from = start > static_cast<uint64_t>(s.offset) ? start : static_cast<uint64_t>(s.offset);
        const uint64_t end = start + count;
        const uint64_t sEnd = static_cast<uint64_t>(s.offset + s.length);
        const uint64_t to = end < sEnd ? end : sEnd;
        if (from >= to) continue;
        uint64_t a = at + (from - start), b = at + (to - start);
        if (a >= frameLength) continue;
        if (b > frameLength) b = frameLength;
        out[n++] = FrameRange{static_cast<uint32_t>(a), static_cast<uint32_t>(b)};
    }
    return n;
}

// Whether a frame is a setup request with function fn; the data start at
// frame offset 6.
bool IsSetupRequest(const uint8_t* frame, uint32_t length, uint8_t fn) {
    return frame && length >= 6 + 10 + 1 && frame[5] == CMD_EXTENDED && frame[6] == 8 &&
           std::memcmp(frame + 7, kExtSignature, 8) == 0 && frame[15] == fn;
}

}  // namespace

size_t SetupSecretsInRequest(const uint8_t* frame, uint32_t length, FrameRange (&out)[2]) {
    constexpr uint32_t kData = 6;   // header, length, code
    if (IsSetupRequest(frame, length, EXT_WRITE_SETUP_B) && length > kData + kSetupLongData) {
        const uint32_t offset = rd32(frame + kData + kSetupLongOffset);
        const uint32_t count = rd16(frame + kData + kSetupLongLength);
        return SecretOverlap(offset, count, kData + kSetupLongData, length, out);
    }
    if (IsSetupRequest(frame, length, EXT_WRITE_SETUP_A) && length > kData + kSetupShortData) {
        const uint32_t offset = rd16(frame + kData + kSetupShortOffset);
        const uint32_t count = frame[kData + kSetupShortLength];
        return SecretOverlap(offset, count, kData + kSetupShortData, length, out);
    }
    return 0;
}

size_t SetupSecretsInReply(const uint8_t* request, uint32_t requestLength, const uint8_t* reply,
                           uint32_t replyLength, FrameRange (&out)[2]) {
    if (!reply || !IsSetupRequest(request, requestLength, EXT_GET_SETUP_PAGE) ||
        requestLength <= 6 + kSetupPageByte)
        return 0;
    const uint32_t page = request[6 + kSetupPageByte];
    return SecretOverlap(static_cast<uint64_t>(page) * kSetupPageSize, kSetupPageSize, 5, replyLength, out);
}

void MaskSetupSecrets(uint8_t* data, uint32_t length) {
    if (!data) return;
    FrameRange r[2] = {};
    const size_t n = SecretOverlap(0, length, 0, length, r);
    for (size_t i = 0; i < n; ++i) std::memset(data + r[i].from, '*', r[i].to - r[i].from);
}

// ---- layout and pages -----------------------------------------------------------

int CKivlib::DetermineTableNumber() {
    uint32_t model = 0;
    if (KivGetModelNumber(model) != KIV_OK) return -1;
    if (ModelHasNoSetupLayout(model)) return -1;
    if (m_tableNumber >= 0) return m_tableNumber;
    uint32_t probe = KIV_OK;
    if (SetupLayoutNeedsProbe(m_sysInfo.platformCode, m_sysInfo.maxVolumeSets)) {
        // Only how the read ends tells the layout; the pages are not looked at.
        std::unique_ptr<uint8_t[]> pages(new uint8_t[kSetupLayoutProbeBuffer]);
        WipeOnScopeExit wipe(pages.get(), kSetupLayoutProbeBuffer);   // page 0 holds the password
        probe = KivGetSetupPage(pages.get(), kSetupLayoutProbeBuffer, nullptr);
    }
    const int layout = SetupLayoutOf(model, m_sysInfo.platformCode, m_sysInfo.maxVolumeSets, probe);
    if (layout >= 0) m_tableNumber = layout;
    return layout;
}

uint32_t CKivlib::KivGetSetupPage(uint8_t* buffer, uint32_t capacity, const CFieldInfo* range) {
    if (!buffer || capacity < 1024) return KIV_ERR_PARAM;
    if (!FirmwareAboveV142(m_sysInfo.firmwareVersion)) return KIV_ERR_UNSUPPORTED;
    uint64_t page = 0, last = 0;
    if (range) {
        if (range->offset < 0 || range->length < 0) return KIV_ERR_PARAM;
        page = static_cast<uint64_t>(range->offset) / kSetupPageSize;
        last = static_cast<uint64_t>(range->offset + range->length) / kSetupPageSize;
    }
    std::unique_ptr<uint8_t[]> reply(new uint8_t[kSetupPageReplyCap]);
    // Page 0 holds the controller password; no copy is left behind.
    WipeOnScopeExit wipe(reply.get(), kSetupPageReplyCap);
    uint32_t rc = KIV_OK;
    for (;;) {
        // Pages past 255 cannot be asked for; the wire number would wrap.
        if (page > kSetupMaxPage) {
            rc = KIV_ERR_BUFFER_TOO_SMALL;
            break;
        }
        uint8_t req[kSetupPageRequestLen];
        BuildSetupPageRequest(static_cast<uint8_t>(page), req);
        int32_t len = 0;
        rc = KivCmdReadWrite(CMD_EXTENDED, req, sizeof req, reply.get(), kSetupPageReplyCap, len);
        if (rc != KIV_OK) break;
        ++page;
        if (page * kSetupPageSize > capacity) {
            rc = KIV_ERR_BUFFER_TOO_SMALL;
            break;
        }
        BoundedCopy(buffer + (page - 1) * kSetupPageSize, kSetupPageSize, reply.get(),
                    len > 0 ? static_cast<size_t>(len) : 0);
        if (range && page > last) break;
    }
    return rc == KIV_ERR_END_OF_DATA ? KIV_OK : rc;
}

namespace {
// A field's place in a layout; false when the table or layout lacks it.
bool FieldPlace(int layout, uint32_t field, CFieldInfo* out) {
    return gettablefieldinfo(layout, field, out) && out->Exists();
}
}  // namespace

uint32_t CKivlib::KivReadSetupData(uint32_t field, uint8_t* buffer, uint32_t capacity, uint32_t& length,
                                   const CFieldInfo* adjust) {
    length = 0;
    if (!buffer || capacity == 0) return KIV_ERR_PARAM;
    const int layout = DetermineTableNumber();
    if (layout < 0) return KIV_ERR_UNSUPPORTED;
    CFieldInfo place, range;
    if (!FieldPlace(layout, field, &place)) return KIV_ERR_UNSUPPORTED;
    if (AdjustReadRange(place, adjust, &range) != KIV_OK) return KIV_ERR_PARAM;
    if (static_cast<uint64_t>(capacity) < static_cast<uint64_t>(range.length)) return KIV_ERR_PARAM;
    // Pages land at their own offsets; only the field's bytes are looked
    // at, so only they need to start out zero.
    const uint32_t size = SetupReadBufferSize(layout);
    std::unique_ptr<uint8_t[]> pages(new uint8_t[size]);
    // The pages of the range land here whole (page 0 with the password).
    WipeOnScopeExit wipe(pages.get(), size);
    std::memset(pages.get() + range.offset, 0, static_cast<size_t>(range.length));
    const uint32_t rc = KivGetSetupPage(pages.get(), size, &range);
    if (rc != KIV_OK) return rc;
    std::memcpy(buffer, pages.get() + range.offset, static_cast<size_t>(range.length));
    length = static_cast<uint32_t>(range.length);
    return KIV_OK;
}

uint32_t CKivlib::KivWriteSetupData(uint32_t field, const uint8_t* data, uint32_t length, const CFieldInfo* adjust) {
    if (!data || length == 0) return KIV_ERR_PARAM;
    const int layout = DetermineTableNumber();
    if (layout < 0) return KIV_ERR_UNSUPPORTED;
    CFieldInfo place, at;
    if (!FieldPlace(layout, field, &place)) return KIV_ERR_UNSUPPORTED;
    if (length > place.length) return KIV_ERR_PARAM;
    if (AdjustWriteRange(place, adjust, length, &at) != KIV_OK) return KIV_ERR_PARAM;
    const uint32_t start = static_cast<uint32_t>(at.offset);

    // One pass: the data in chunks of at most `chunk` bytes; the result of
    // the last exchange.
    using Builder = bool (*)(uint32_t, const uint8_t*, uint32_t, uint8_t (&)[kSetupWriteRequestLen]);
    auto pass = [&](uint32_t chunk, Builder build) {
        uint8_t req[kSetupWriteRequestLen];
        uint8_t reply[kSetupWriteReplyCap];
        uint32_t rc = KIV_OK;
        for (uint32_t done = 0; done < length && rc == KIV_OK; done += chunk) {
            const uint32_t n = length - done < chunk ? length - done : chunk;
            build(start + done, data + done, n, req);
            int32_t len = 0;
            rc = KivCmdReadWrite(CMD_EXTENDED, req, sizeof req, reply, sizeof reply, len);
        }
        return rc;
    };
    const uint32_t rc = pass(kSetupChunkLong, &BuildSetupWriteLong);
    if (rc == KIV_OK) return rc;
    // Older firmware: the whole write again with the short form, which
    // addresses 16 bits of offset and 255 bytes per chunk. A write it cannot
    // address is refused before anything is sent.
    if (start + ((length - 1) / kSetupChunkShort) * kSetupChunkShort > 0xFFFFu) return KIV_ERR_PARAM;
    return pass(kSetupChunkShort, &BuildSetupWriteShort);
}

// ---- the two records ------------------------------------------------------------

// Each record byte from the first byte of its field, read in table order;
// a field that could not be read leaves `missing` (0xFF) or the byte as it
// was (missing < 0). A field the controller's layout lacks is simply not
// there (the displays leave it off), but a read that failed is no record:
// the result is that of the first read that failed, and only when none did,
// that of the last read.
template <size_t N>
uint32_t CKivlib::ReadRecordBytes(const SetupRecordByte (&fields)[N], uint8_t* bytes, int missing) {
    uint32_t first = KIV_OK, last = KIV_OK;
    for (const SetupRecordByte& f : fields) {
        uint8_t buf[1024];
        uint32_t len = 0;
        last = KivReadSetupData(f.field, buf, sizeof buf, len);
        if (last == KIV_OK && len > 0) bytes[f.byte] = buf[0];
        else if (missing >= 0) bytes[f.byte] = static_cast<uint8_t>(missing);
        CFieldInfo place;
        const bool absent = last == KIV_ERR_UNSUPPORTED && m_tableNumber >= 0 &&
                            gettablefieldinfo(m_tableNumber, f.field, &place) && !place.Exists();
        if (first == KIV_OK && last != KIV_OK && !absent) first = last;
    }
    return first != KIV_OK ? first : last;
}

uint32_t CKivlib::KivGetSystemConfigInfo(_SYS_CONFIG_INFO* record) {
    if (!record) return KIV_ERR_PARAM;
    return ReadRecordBytes(kSysConfigFields, reinterpret_cast<uint8_t*>(record), 0xFF);
}

uint32_t CKivlib::KivGetAdvancedFeaturesInfo(_SYS_ADVANCED_FEATURES_INFO* record) {
    if (!record) return KIV_ERR_PARAM;
    std::memset(record, 0, sizeof *record);
    return ReadRecordBytes(kAdvancedFeatureFields, reinterpret_cast<uint8_t*>(record), -1);
}

}  // namespace zv
