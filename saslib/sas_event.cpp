// The adapter's event ring and the firmware image loader of the SAS
// adapter library.
#include <cstring>
#include <vector>

#include "saslib/kivlib_sas.h"
#include "util/file_image.h"

namespace zv {

namespace {
constexpr int kEventFetchAttempts = 30;
}  // namespace

uint32_t CKivlibSAS::KivPollEvent(int32_t* position) {
    const uint8_t fn = kSasEvFnPoll;
    uint8_t reply[4] = {};
    uint32_t copied = 0;
    uint32_t rc = SASExchange(kSasCmdEvent, &fn, 1, reply, sizeof reply, &copied);
    if (rc != KIV_OK) return rc;
    // A reply without the four bytes of a position leaves it as it was.
    if (copied >= 4) {
        m_eventWritePos = static_cast<int32_t>(rd32(reply));
        if (position) *position = m_eventWritePos;
    }
    return rc;
}

uint32_t CKivlibSAS::KivClearEvent() {
    const uint8_t fn = kSasEvFnClear;
    uint8_t reply[4];
    uint32_t copied = 0;
    return SASExchange(kSasCmdEvent, &fn, 1, reply, sizeof reply, &copied);
}

uint32_t CKivlibSAS::KivGetReqEventPage(uint8_t newOnly, int32_t* count) {
    if (!count) return KIV_ERR_PARAM;
    *count = 0;
    if (!m_eventPage) return KIV_ERR_INVALID_INTERFACE;
    uint32_t rc = KIV_OK;
    for (int attempt = 0; attempt < kEventFetchAttempts; ++attempt) {
        int32_t p1 = 0, p2 = 0;
        int32_t n = kSasEventRingEntries;
        rc = KivPollEvent(&p1);
        if (rc == KIV_OK) {
            if (newOnly) {
                if (m_eventReadPos == m_eventWritePos) return KIV_OK;
                n = m_eventWritePos > m_eventReadPos ? m_eventWritePos - m_eventReadPos
                                                     : static_cast<int32_t>(kSasEventRingEntries) + m_eventWritePos -
                                                           m_eventReadPos;
            }
            if (n != 0) {
                const uint8_t fn = kSasEvFnPage;
                std::vector<uint8_t> reply(kSasEventPageSize);
                uint32_t copied = 0;
                // A failed page read leaves the earlier page; the polls decide.
                if (SASExchange(kSasCmdEvent, &fn, 1, reply.data(), kSasEventPageSize, &copied) == KIV_OK && copied)
                    std::memcpy(m_eventPage.get(), reply.data(), copied);
            }
        }
        rc = KivPollEvent(&p2);
        if (rc == KIV_OK && p1 == p2) {
            m_eventReadPos = m_eventWritePos;
            *count = n;
            m_eventsInLastPage = n;
            break;
        }
        if (!newOnly) break;
    }
    return rc;
}

bool CKivlibSAS::KivGetEventObject(int index, _EVENT_ELEMENT* out) {
    if (m_eventsInLastPage < 0 || index < 0 || index >= static_cast<int>(kSasEventRingEntries) || !out ||
        !m_eventPage)
        return false;
    std::memcpy(out, m_eventPage.get() + index * kSasEventEntrySize, sizeof *out);
    const uint16_t target = out->target.get();
    if (out->deviceKind == kSasEvDevExpEnclosure && target >= 128 && target <= 135)
        out->target = static_cast<uint16_t>(target - 128);
    return true;
}

uint32_t CKivlibSAS::KivUpdateFirmware(const char* path) {
    m_flashOutcome = SasFlashOutcome();
    if (!path || !*path) return KIV_ERR_PARAM;
    // The size first, from the opened file: an image the flash cannot hold
    // is refused before a byte of it is read (a huge file is never brought
    // into memory).
    uint64_t fileSize = 0;
    if (ImageFileSize(path, &fileSize) != ImageRead::Ok) return kSasRcFile;
    if (fileSize == 0 || fileSize > kSasFlashMaxSize) return KIV_ERR_PARAM;
    uint32_t flashSize = 0;
    const uint32_t rc = KivGetFlashSize(&flashSize);
    if (rc != KIV_OK) return rc;
    if (fileSize > flashSize) return KIV_ERR_PARAM;
    std::vector<uint8_t> image;
    // The whole image is in memory before anything is erased.
    switch (ReadWholeFile(path, &image, flashSize)) {
        case ImageRead::Ok: break;
        case ImageRead::TooLarge: return KIV_ERR_PARAM;   // it grew since its size was taken
        default: return kSasRcFile;
    }
    if (image.empty()) return KIV_ERR_PARAM;
    return KivUpdateFlashData(reinterpret_cast<const char*>(image.data()), static_cast<int>(image.size()), 0);
}

}  // namespace zv
