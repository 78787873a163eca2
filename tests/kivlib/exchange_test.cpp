// KivCmdReadWrite against a scripted stand-in transport.
#include <gtest/gtest.h>

#include "fake_transport.h"

namespace zv {
namespace {

using test::Bytes;
using test::ReplyFrame;
using test::FakeTransport;
using test::TestLib;

// The reply buffer is filled with 0xCC before each test, so a check on reply[0] tells whether any
// byte was copied.
struct Fixture : ::testing::Test {
    TestLib lib;
    FakeTransport* t = new FakeTransport;
    uint8_t reply[64];
    // Starts at -1 so that each test proves the call wrote the length.
    int32_t len = -1;
    void SetUp() override {
        lib.Bind(t);
        std::memset(reply, 0xCC, sizeof(reply));
    }
    // Sends no request data; cap lets a test offer less room than the 64-byte buffer.
    uint32_t Run(uint8_t code, uint32_t cap = sizeof(reply)) {
        return lib.KivCmdReadWrite(code, nullptr, 0, reply, cap, len);
    }
};

using Exchange = Fixture;

// Without a bound transport the call returns 17 and still sets the length to 0.
TEST_F(Exchange, NoTransportIs17) {
    TestLib unbound;
    int32_t n = 5;
    EXPECT_EQ(unbound.KivCmdReadWrite(35, nullptr, 0, nullptr, 0, n), 17u);
    EXPECT_EQ(n, 0);
}

// A reply of one status letter maps to a result: most letters to their character code ('B' 66, 'O'
// 79), 'A' to success 0 and 'M' to 8. No data is copied and the length is 0.
TEST_F(Exchange, StatusLetters) {
    const struct {
        char letter;
        uint32_t want;
    } cases[] = {{'A', 0}, {'B', 66}, {'F', 70}, {'H', 72}, {'L', 76}, {'M', 8},
                 {'N', 78}, {'O', 79}, {'S', 83}, {'T', 84}};
    for (const auto& c : cases) {
        t->Push(test::Letter(c.letter));
        EXPECT_EQ(Run(35), c.want) << c.letter;
        EXPECT_EQ(len, 0) << c.letter;
        EXPECT_EQ(reply[0], 0xCC) << "nothing copied for " << c.letter;
    }
}

// A single byte that is no status letter is treated as one byte of data, copied with length 1.
TEST_F(Exchange, OneByteThatIsNoStatusLetterIsData) {
    for (char c : {'Z', '5', '@', 'U'}) {
        t->Push(test::Letter(c));
        EXPECT_EQ(Run(35), 0u) << c;
        EXPECT_EQ(len, 1);
        EXPECT_EQ(reply[0], static_cast<uint8_t>(c));
    }
    // The event poll's one-byte reply is always data.
    t->Push(test::Letter('A'));
    // For CMD_POLL_EVENT even 'A' is data, so a poll position equal to a status letter still reads
    // back correctly.
    EXPECT_EQ(Run(CMD_POLL_EVENT), 0u);
    EXPECT_EQ(len, 1);
    EXPECT_EQ(reply[0], 'A');
}

// The frame's length field bounds the copy: the three trailing 9s never reach reply, and reply[4]
// keeps 0xCC.
TEST_F(Exchange, PayloadCopiedAndTrailingBytesIgnored) {
    Bytes f = ReplyFrame({1, 2, 3, 4});
    f.insert(f.end(), {9, 9, 9});   // same read, after the frame
    t->Push(f);
    EXPECT_EQ(Run(32), 0u);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(Bytes(reply, reply + 5), (Bytes{1, 2, 3, 4, 0xCC}));
}

TEST_F(Exchange, EmptyFrameIsZeroBytesOfData) {
    // Header 5E 01 61, a 16-bit length of 0 and a checksum byte of 0: a valid frame with no
    // payload.
    t->Push({0x5E, 0x01, 0x61, 0, 0, 0});
    EXPECT_EQ(Run(35), 0u);
    EXPECT_EQ(len, 0);
}

// Fewer than six bytes give 5; a bad checksum, a length beyond the bytes received or a bad header
// give 2. A reset accepts the damaged reply as success.
TEST_F(Exchange, ShortDamagedAndOversizedReplies) {
    Bytes ok = ReplyFrame({1, 2, 3});
    Bytes badSum = ok;
    badSum.back() ^= 0x40;
    Bytes truncated(ok.begin(), ok.end() - 1);
    Bytes badHdr = ok;
    badHdr[0] = 0x5F;
    const struct {
        const char* name;
        Bytes bytes;
        uint8_t code;
        uint32_t want;
    } cases[] = {
        {"nothing", {}, 35, 5},
        {"five bytes", {0x5E, 0x01, 0x61, 0, 0}, 35, 5},
        {"bad checksum", badSum, 35, 2},
        {"length claims more than received", truncated, 35, 2},
        {"bad header", badHdr, 35, 2},
        {"reset tolerates a damaged reply", badSum, CMD_RESET, 0},
    };
    for (const auto& c : cases) {
        t->Push(c.bytes);
        EXPECT_EQ(Run(c.code), c.want) << c.name;
        EXPECT_EQ(len, 0) << c.name;
    }
    // Larger than the caller's buffer: 12, the needed size reported, buffer untouched.
    t->Push(ReplyFrame(Bytes(100, 7)));
    // The payload of 100 bytes does not fit in 64: the result is 12, len reports the 100 needed,
    // and nothing is copied.
    EXPECT_EQ(Run(35, 64), 12u);
    EXPECT_EQ(len, 100);
    EXPECT_EQ(reply[0], 0xCC);
}

// A positive transport code is a count of bytes received that could not start a frame. The result
// must be 2 with len 0 even though the reply area still holds the earlier valid 40-byte frame.
TEST_F(Exchange, ReplyThatStartsNoFrameNeverPassesForThePreviousOne) {
    // A good reply first, so that the reply area holds a valid frame.
    t->Push(ReplyFrame(Bytes(40, 'N')));
    ASSERT_EQ(Run(35), 0u);
    ASSERT_EQ(len, 40);
    // Then a transport that received bytes which could not start a frame: it
    // reports their count and copies nothing.
    for (int32_t count : {6, 46, 1400}) {
        // Refilled each round so a copy from the stale frame would show.
        std::memset(reply, 0xCC, sizeof(reply));
        t->PushCode(count);
        EXPECT_EQ(Run(CMD_GET_RAIDSET), 2u) << count;
        EXPECT_EQ(len, 0) << count;
        EXPECT_EQ(reply[0], 0xCC) << count;
        // The same for a command without reply data: no "Success" either.
        t->PushCode(count);
        EXPECT_EQ(Run(CMD_STOP_CHECK), 2u) << count;
    }
    // A reset is the exception it always was: its damaged answer is taken.
    t->PushCode(46);
    // CMD_RESET succeeds here too, matching its handling of a bad checksum above.
    EXPECT_EQ(Run(CMD_RESET), 0u);
}

// Negative transport codes map as -2 to 5, -3 and -5 to 4, -7 to 20, -8 to 19 and -9 to 21; every
// other listed code, including -100, gives 63.
TEST_F(Exchange, TransportCodes) {
    const struct {
        int32_t code;
        uint32_t want;
    } cases[] = {{-1, 63}, {-2, 5}, {-3, 4}, {-5, 4}, {-6, 63}, {-7, 20},
                 {-8, 19}, {-9, 21}, {-12, 63}, {-100, 63}};
    for (const auto& c : cases) {
        t->PushCode(c.code);
        EXPECT_EQ(Run(35), c.want) << c.code;
    }
}

// Code -4 asks for a resend; the request list shows the third send repeats the first frame
// unchanged.
TEST_F(Exchange, ResendIsBounded) {
    // Two resends, then an answer: the same frame each time.
    t->PushCode(-4);
    t->PushCode(-4);
    t->Push(test::Letter('A'));
    const uint8_t data[2] = {3, 4};
    EXPECT_EQ(lib.KivCmdReadWrite(34, data, 2, reply, sizeof(reply), len), 0u);
    ASSERT_EQ(t->requests.size(), 3u);
    EXPECT_EQ(t->requests[0].frame, t->requests[2].frame);

    // A transport that always asks for a resend: 1 send + 8 resends, then 63.
    t->requests.clear();
    t->steps.clear();
    // With -4 as the answer to every send, the library stops after 9 requests and returns 63.
    t->fallback = FakeTransport::Step{-4, {}};
    EXPECT_EQ(Run(35), 63u);
    EXPECT_EQ(t->requests.size(), 9u);
}

// Timeouts per command code: 3000 for 35 and 48, 0 for 54, 60000 for 32, 31 and 19. Flags stay 0
// and the read length is always kExchangeBufferSize.
TEST_F(Exchange, BlockFieldsPerCommand) {
    const struct {
        uint8_t code;
        uintptr_t timeOut;
    } cases[] = {{35, 3000}, {48, 3000}, {54, 0}, {32, 60000}, {31, 60000}, {19, 60000}};
    for (const auto& c : cases) {
        t->Push(test::Letter('A'));
        Run(c.code);
        EXPECT_EQ(t->requests.back().timeOut, c.timeOut) << unsigned(c.code);
        EXPECT_EQ(t->requests.back().flags, 0u);
        EXPECT_EQ(t->requests.back().readLength, kExchangeBufferSize);
    }
    // Interface type 3 adds flag 0x10 to the request.
    lib.Sys().interfaceType = 3;
    t->Push(test::Letter('A'));
    Run(35);
    EXPECT_EQ(t->requests.back().flags, 0x10u);
}

// Frame: 5E 01 61, little-endian length 4 (the code byte plus 3 data bytes), code 33, data, then a
// checksum that sums the length, code and data bytes into one byte.
TEST_F(Exchange, RequestFrameLayout) {
    const uint8_t data[3] = {0x10, 0x20, 0x30};
    t->Push(test::Letter('A'));
    ASSERT_EQ(lib.KivCmdReadWrite(33, data, 3, reply, sizeof(reply), len), 0u);
    EXPECT_EQ(t->requests.back().frame,
              (Bytes{0x5E, 0x01, 0x61, 4, 0, 33, 0x10, 0x20, 0x30,
                     static_cast<uint8_t>(4 + 33 + 0x10 + 0x20 + 0x30)}));
}

// With enclosure set to 1, the listed codes return 72 before anything reaches the transport; the
// other ten codes are sent normally.
TEST_F(Exchange, EnclosureRestriction) {
    lib.SetEnc(1);
    sGUI_RAIDSET set;
    EXPECT_EQ(lib.KivGetRaidSetInfo(0, &set), 72u);
    for (uint8_t code : {32, 33, 34, 25, 27, 31, 54}) EXPECT_EQ(Run(code), 72u) << unsigned(code);
    EXPECT_TRUE(t->requests.empty()) << "nothing is sent";
    for (uint8_t code : {16, 17, 18, 19, 21, 23, 35, 50, 239, 244}) {
        t->Push(test::Letter('A'));
        EXPECT_EQ(Run(code), 0u) << unsigned(code);
    }
    EXPECT_EQ(t->requests.size(), 10u);
}

// Global so the plain function pointer given to KivSetCallBack can count into it.
int g_callbacks = 0;
// Counts the exchanges shown with their request frame (code 35) and the
// start of the reply area.
void CountingCallback(const uint8_t* sent, uint32_t sentLen, const uint8_t* received, uint32_t receivedLen) {
    // Seven bytes is a frame with no data: 3 header, 2 length, 1 code, 1 checksum; sent[5] is the
    // code.
    if (sent && sentLen == 7 && sent[5] == 35 && received && receivedLen == kDumpReplyBytes) ++g_callbacks;
}

// The callback runs for the answered exchange and for the one that failed with -7, so the count is
// 2.
TEST_F(Exchange, DebugCallbackAfterEveryExchange) {
    g_callbacks = 0;
    lib.KivSetCallBack(&CountingCallback);
    t->Push(test::Letter('A'));
    t->PushCode(-7);
    Run(35);
    Run(35);
    EXPECT_EQ(g_callbacks, 2);
    // KivDoIO with no argument returns -6.
    EXPECT_EQ(lib.KivDoIO(nullptr), -6);
}

}  // namespace
}  // namespace zv
