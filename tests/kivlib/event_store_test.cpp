// Event polling, paging into the event store, single events and clearing.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "fake_transport.h"

namespace zv {
namespace test {
namespace {

// Firmware stand-in for the event commands: polls answer from a script of
// positions (the last one repeats), page p holds entries whose code byte is
// p and whose channel byte is the entry number.
struct EventPeer {
    std::deque<uint8_t> positions{0};
    std::set<uint8_t> failingPages;
    std::vector<uint8_t> pagesAsked;

    void Attach(FakeTransport& t) {
        t.answer = [this](const FakeTransport::Request& r) -> Bytes {
            if (r.code == CMD_POLL_EVENT) {
                uint8_t p = positions.front();
                if (positions.size() > 1) positions.pop_front();
                return ReplyFrame(Bytes{p});
            }
            if (r.code == CMD_GET_EVENT) {
                pagesAsked.push_back(r.data.at(0));
                if (failingPages.count(r.data[0])) return Letter('O');
                Bytes page(512, 0);
                for (int e = 0; e < 16; ++e) {
                    page[e * 32] = EVC_VOLUME;
                    page[e * 32 + 1] = r.data[0];
                    page[e * 32 + 2] = static_cast<uint8_t>(e);
                }
                return ReplyFrame(page);
            }
            return Bytes();
        };
    }
};

TEST(EventStore, FullReadStoresPagesInReverseOrder) {
    Lib lib(2, 256);
    EventPeer peer;
    peer.Attach(*lib.t);
    int32_t count = -1;
    ASSERT_EQ(lib.KivGetReqEventPage(0, &count), 0u);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(peer.pagesAsked.size(), 16u);
    EXPECT_EQ(peer.pagesAsked.back(), 15);
    // Index 0 is entry 15 of page 0 (the last 32 bytes of the store); index
    // 16 is entry 15 of page 1; index 15 is entry 0 of page 0.
    struct Case {
        int32_t index;
        uint8_t page, entry;
    } cases[] = {{0, 0, 15}, {15, 0, 0}, {16, 1, 15}, {255, 15, 0}};
    for (const Case& c : cases) {
        sEVENT_DATA ev;
        ASSERT_EQ(lib.KivGetEventObject(c.index, &ev), 1) << c.index;
        EXPECT_EQ(ev.code, c.page) << c.index;
        EXPECT_EQ(ev.channel, c.entry) << c.index;
    }
}

// The platform seam with a clock that moves only when something waits.
struct CountingClock : Platform {
    std::vector<uint32_t> sleeps;
    uint64_t now = 0;
    void SleepMs(uint32_t ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
    uint64_t NowMs() override { return now; }
};

TEST(EventStore, RetriesWaitThroughThePlatform) {
    // New events arrive during every read: the position moves between the
    // two polls of each of the 30 attempts.
    CountingClock clock;
    Lib lib(2, 256, &clock);
    EventPeer peer;
    peer.Attach(*lib.t);
    peer.positions.clear();
    for (int i = 1; i <= 70; ++i) peer.positions.push_back(static_cast<uint8_t>(i));
    int32_t count = -1;
    EXPECT_EQ(lib.KivGetReqEventPage(1, &count), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(clock.sleeps, std::vector<uint32_t>(30, 1u));
}

TEST(EventStore, EventObjectBounds) {
    Lib lib(2, 256);
    EventPeer peer;
    peer.Attach(*lib.t);
    sEVENT_DATA ev;
    ASSERT_EQ(lib.KivGetReqEventPage(0, nullptr), 0u);
    EXPECT_EQ(lib.KivGetEventObject(-1, &ev), 0);
    EXPECT_EQ(lib.KivGetEventObject(256, &ev), 0);
    EXPECT_EQ(lib.KivGetEventObject(0, nullptr), 0);
    EXPECT_EQ(lib.KivGetEventObject(255, &ev), 1);
}

TEST(EventStore, CapacityIsBoundedByTheAllocatedStore) {
    // 250 entries make 15 whole pages: the store holds 240 events.
    Lib odd(2, 250);
    EventPeer peer;
    peer.Attach(*odd.t);
    int32_t count = 0;
    ASSERT_EQ(odd.KivGetReqEventPage(0, &count), 0u);
    EXPECT_EQ(count, 240);
    EXPECT_EQ(peer.pagesAsked.size(), 15u);
    sEVENT_DATA ev;
    EXPECT_EQ(odd.KivGetEventObject(239, &ev), 1);
    EXPECT_EQ(odd.KivGetEventObject(240, &ev), 0);
    EXPECT_EQ(odd.KivGetEventObject(249, &ev), 0);

    // A huge capacity is held to 256 pages; a 2^32 - 1 capacity does not
    // overflow the size computation.
    for (uint32_t cap : {100000u, 0xFFFFFFFFu}) {
        Lib big(2, cap);
        EXPECT_EQ(big.EventStoreSize(), 256u * 512u);
        EXPECT_EQ(big.EventStoreCapacity(), 4096u);
        EXPECT_EQ(big.KivGetEventObject(4095, &ev), 1);
        EXPECT_EQ(big.KivGetEventObject(4096, &ev), 0);
    }
    // No capacity, no store: a full read asks for no page.
    Lib none(2, 0);
    EventPeer p0;
    p0.Attach(*none.t);
    ASSERT_EQ(none.KivGetReqEventPage(0, &count), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(p0.pagesAsked.empty());
    EXPECT_EQ(none.KivGetEventObject(0, &ev), 0);
}

TEST(EventStore, NewEventsAcrossTheRingEnd) {
    Lib lib(2, 256);
    EventPeer peer;
    peer.Attach(*lib.t);
    peer.positions = {250};
    ASSERT_EQ(lib.KivGetReqEventPage(0, nullptr), 0u);
    EXPECT_EQ(lib.LastEventPosition(), 250u);

    peer.pagesAsked.clear();
    peer.positions = {4};
    int32_t count = 0;
    ASSERT_EQ(lib.KivGetReqEventPage(1, &count), 0u);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(peer.pagesAsked, (std::vector<uint8_t>{0}));
    EXPECT_EQ(lib.LastEventPosition(), 4u);

    // Nothing new: no page is read and the count is 0.
    peer.pagesAsked.clear();
    ASSERT_EQ(lib.KivGetReqEventPage(1, &count), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(peer.pagesAsked.empty());
}

TEST(EventStore, FailedPageKeepsStorePositionAndCount) {
    Lib lib(2, 64);
    EventPeer peer;
    peer.Attach(*lib.t);
    peer.positions = {7};
    ASSERT_EQ(lib.KivGetReqEventPage(0, nullptr), 0u);
    sEVENT_DATA before;
    ASSERT_EQ(lib.KivGetEventObject(0, &before), 1);

    peer.positions = {20};
    peer.failingPages = {1};
    int32_t count = -1;
    EXPECT_EQ(lib.KivGetReqEventPage(0, &count), 79u);   // "O"
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lib.LastEventPosition(), 7u);
    EXPECT_EQ(lib.EventsInStore(), 64u);
    sEVENT_DATA after;
    ASSERT_EQ(lib.KivGetEventObject(0, &after), 1);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST(EventStore, ChangingPositionDuringFullReadGivesNoEvents) {
    Lib lib(2, 32);
    EventPeer peer;
    peer.Attach(*lib.t);
    peer.positions = {1, 2};
    int32_t count = -1;
    EXPECT_EQ(lib.KivGetReqEventPage(0, &count), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(peer.pagesAsked.size(), 2u);   // one attempt only
    EXPECT_EQ(lib.LastEventPosition(), 0u);

    // New-only reads try again until the positions agree.
    peer.pagesAsked.clear();
    peer.positions = {3, 4, 4};
    ASSERT_EQ(lib.KivGetReqEventPage(1, &count), 0u);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(lib.LastEventPosition(), 4u);
}

TEST(EventStore, PollFailureAndShortPollAreReturned) {
    Lib lib(2, 32);
    lib.t->fixed[CMD_POLL_EVENT] = ReplyFrame(Bytes{});
    int32_t count = -1;
    EXPECT_EQ(lib.KivGetReqEventPage(0, &count), 2u);
    EXPECT_EQ(count, 0);
    lib.t->fixed[CMD_POLL_EVENT] = ReplyFrame(Bytes{'A'});   // one data byte, not a status
    uint32_t pos = 0;
    EXPECT_EQ(lib.KivPollEvent(&pos), 0u);
    EXPECT_EQ(pos, uint32_t('A'));
}

TEST(EventStore, ClearResetsTheBookkeeping) {
    Lib lib(2, 32);
    EventPeer peer;
    peer.Attach(*lib.t);
    peer.positions = {9};
    ASSERT_EQ(lib.KivGetReqEventPage(0, nullptr), 0u);
    ASSERT_EQ(lib.KivClearEvent(), 0u);
    EXPECT_EQ(lib.t->Sent(CMD_CLEAR_EVENT).size(), 1u);
    EXPECT_EQ(lib.EventsInStore(), 0u);
    EXPECT_EQ(lib.LastEventPosition(), 0u);
    lib.t->answer = nullptr;
    lib.t->fixed[CMD_CLEAR_EVENT] = Letter('H');
    EXPECT_EQ(lib.KivClearEvent(), 72u);
}

}  // namespace
}  // namespace test
}  // namespace zv
