// Event log: polling the ring position, reading pages into the event store,
// handing out single events and clearing the log.
//
// The firmware keeps 16 events per 512-byte page; page 0 holds the newest
// events, the newest of all in its entry 15. The store keeps the pages in
// reverse order (page j at (P - 1 - j) * 512), so the newest event is the
// last entry of the store.
#include <cstring>
#include <memory>

#include "kivlib/kivlib.h"

namespace zv {

namespace {
constexpr int kEventReadAttempts = 30;
constexpr uint32_t kEventRetryWaitMs = 1;
}

uint32_t CKivlib::EventStoreCapacity() const {
    if (!m_eventStore) return 0;
    // Sizes in 64 bits: the firmware's count may be anything.
    uint64_t pages = static_cast<uint64_t>(m_sysInfo.eventCapacity.get()) / kEventsPerPage;
    if (pages > kKivMaxEventPages) pages = kKivMaxEventPages;
    const uint64_t allocated = m_eventStoreSize / kKivEventPageSize;
    if (pages > allocated) pages = allocated;
    return static_cast<uint32_t>(pages * kEventsPerPage);
}

uint32_t CKivlib::KivPollEvent(uint32_t* position) {
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_POLL_EVENT, nullptr, 0, reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    if (len < 1) return KIV_ERR_INVALID_DATA;   // the position byte is missing
    m_curEventPos = reply[0];
    if (position) *position = m_curEventPos;
    return KIV_OK;
}

uint32_t CKivlib::KivGetEvent(uint8_t page) {
    if (!m_eventPage) m_eventPage.reset(new uint8_t[kKivEventPageSize]());
    std::memset(m_eventPage.get(), 0, kKivEventPageSize);
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_GET_EVENT, &page, 1, reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    BoundedCopy(m_eventPage.get(), kKivEventPageSize, reply, static_cast<size_t>(len));
    return KIV_OK;
}

uint32_t CKivlib::KivGetReqEventPage(uint8_t newOnly, int32_t* count) {
    if (count) *count = 0;
    const uint32_t capacity = EventStoreCapacity();        // events the store holds
    const uint32_t pages = capacity / kEventsPerPage;
    const uint32_t ringSize = m_sysInfo.eventCapacity.get();
    // Pages are read into a scratch copy first: the store changes only when
    // a read is complete and consistent. Only pages read in the same attempt
    // are copied out of it, so it needs no clearing, and it is made only
    // once the controller has answered.
    std::unique_ptr<uint8_t[]> scratch;

    uint32_t last = KIV_OK;
    for (int attempt = 0; attempt < kEventReadAttempts; ++attempt) {
        uint32_t h1 = 0;
        last = KivPollEvent(&h1);
        if (last != KIV_OK) return last;
        if (!scratch) scratch.reset(new uint8_t[pages ? pages * kKivEventPageSize : 1]);

        uint32_t n = capacity;
        if (newOnly) {
            if (m_lastEventPos == m_curEventPos) return KIV_OK;   // nothing new, count 0
            const uint64_t diff = m_lastEventPos < m_curEventPos
                                      ? static_cast<uint64_t>(m_curEventPos) - m_lastEventPos
                                      : static_cast<uint64_t>(m_curEventPos) + ringSize - m_lastEventPos;
            n = diff < capacity ? static_cast<uint32_t>(diff) : capacity;
        }
        const uint32_t pagesToRead = n ? (n - 1) / kEventsPerPage + 1 : 0;
        for (uint32_t j = 0; j < pagesToRead; ++j) {
            last = KivGetEvent(static_cast<uint8_t>(j));
            // A failed page keeps the previous store, positions and count.
            if (last != KIV_OK) return last;
            std::memcpy(scratch.get() + (pages - 1 - j) * kKivEventPageSize, m_eventPage.get(), kKivEventPageSize);
        }

        uint32_t h2 = 0;
        last = KivPollEvent(&h2);
        if (last != KIV_OK) return last;
        if (h1 == h2) {
            // No event arrived during the read.
            for (uint32_t j = 0; j < pagesToRead; ++j) {
                const size_t off = static_cast<size_t>(pages - 1 - j) * kKivEventPageSize;
                std::memcpy(m_eventStore.get() + off, scratch.get() + off, kKivEventPageSize);
            }
            m_lastEventPos = m_curEventPos;
            m_eventsInStore = n;
            if (count) *count = static_cast<int32_t>(n);
            return KIV_OK;
        }
        if (!newOnly) break;   // a full read is tried once
        if (m_pInterface) m_pInterface->GetPlatform().SleepMs(kEventRetryWaitMs);
    }
    return last;
}

int CKivlib::KivGetEventObject(int32_t index, sEVENT_DATA* record) {
    const uint32_t capacity = EventStoreCapacity();
    if (!record || index < 0 || static_cast<uint32_t>(index) >= capacity) return 0;
    const size_t entry = capacity - 1 - static_cast<uint32_t>(index);
    std::memcpy(record, m_eventStore.get() + entry * kEventEntrySize, sizeof(*record));
    return 1;
}

uint32_t CKivlib::KivClearEvent() {
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_CLEAR_EVENT, nullptr, 0, reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    m_eventsInStore = 0;
    m_lastEventPos = 0;
    return KIV_OK;
}

}  // namespace zv
