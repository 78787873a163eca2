/*
 * Unit tests for the frame layer: building request frames and extended request data, the checksum,
 * reading a frame's total length from a partly received buffer, and checking a received frame.
 * Each frame checked here starts 5E 01 61 and has a two-byte little-endian length that counts the
 * code and data. It ends with a one-byte sum of the bytes from the length field up to the
 * checksum. Each test builds the expected bytes by hand and compares them with what the functions
 * write or return.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "proto/frame.h"
#include "proto/protocol.h"
#include "fake_transport.h"

namespace zv {
namespace {

using test::Bytes;

// The length field is 1 (the code alone), so the checksum is 1 + code cut to a byte; for 0xFF it
// wraps to 0x00.
TEST(Frame, EmptyRequestIsSevenBytesWithCodeChecksum) {
    for (unsigned code : {0u, 0x13u, 35u, 0xFFu}) {
        uint8_t out[16] = {0};
        ASSERT_EQ(BuildRequestFrame(static_cast<uint8_t>(code), nullptr, 0, out, sizeof(out)), 7u);
        Bytes want = {0x5E, 0x01, 0x61, 0x01, 0x00, static_cast<uint8_t>(code),
                      static_cast<uint8_t>((1 + code) & 0xFF)};
        EXPECT_EQ(Bytes(out, out + 7), want) << code;
        EXPECT_EQ(KivCkFrameValid(out, 7), 1);
    }
}

TEST(Frame, RequestWithDataAndLimits) {
    const uint8_t data[3] = {0xFF, 0x01, 0x02};
    uint8_t out[10];
    // Ten bytes: the header and length (five), the code, three data bytes and the checksum; the
    // length field counts code plus data, here 4.
    ASSERT_EQ(BuildRequestFrame(0x22, data, 3, out, sizeof(out)), 10u);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[9], static_cast<uint8_t>(4 + 0x22 + 0xFF + 1 + 2));
    EXPECT_EQ(BuildRequestFrame(0x22, data, 3, out, 9), 0u) << "does not fit";
    EXPECT_EQ(BuildRequestFrame(0x22, nullptr, 3, out, sizeof(out)), 0u) << "missing data";
    // Data of 0xFFFE bytes would make the length field 0xFFFF, the value get_frame_length reads as
    // an extended length, so the build returns 0.
    std::vector<uint8_t> big(0x10000 + 8);
    EXPECT_EQ(BuildRequestFrame(1, big.data(), 0xFFFE, big.data(), static_cast<uint32_t>(big.size())), 0u)
        << "length field 0xFFFF is reserved";
}

TEST(Frame, ExtendedRequestData) {
    // 8, the signature, the function, the parameters, zeros to the length.
    const uint8_t params[3] = {7, 8, 9};
    // Filled with 0xEE first, so the comparison proves that everything after the parameters is
    // written as zero.
    Bytes out(525, 0xEE);
    ASSERT_EQ(BuildExtRequestData(EXT_FAIL_DISK, params, 3, out.data(), 525), 525u);
    Bytes want(525, 0);
    want[0] = 8;
    std::memcpy(&want[1], kExtSignature, 8);
    want[9] = EXT_FAIL_DISK;
    want[10] = 7;
    want[11] = 8;
    want[12] = 9;
    EXPECT_EQ(out, want);
    // Other lengths (the setup-page read takes 31 bytes), parameters that
    // exactly fill it, and the refusals.
    Bytes small(31, 0xEE);
    // 21 parameters start at byte 10 and end at byte 30, the last of 31 bytes: 10 + 21 = 31.
    Bytes fill(21, 0x44);
    ASSERT_EQ(BuildExtRequestData(EXT_GET_SETUP_PAGE, fill.data(), 21, small.data(), 31), 31u);
    EXPECT_EQ(small[9], EXT_GET_SETUP_PAGE);
    EXPECT_EQ(small[30], 0x44);
    EXPECT_EQ(BuildExtRequestData(1, fill.data(), 22, small.data(), 31), 0u) << "parameters past the end";
    EXPECT_EQ(BuildExtRequestData(1, nullptr, 0, small.data(), 9), 0u) << "no room for the function";
    EXPECT_EQ(BuildExtRequestData(1, nullptr, 1, small.data(), 31), 0u) << "missing parameters";
    EXPECT_EQ(BuildExtRequestData(1, nullptr, 0, nullptr, 31), 0u);
    EXPECT_EQ(BuildExtRequestData(1, nullptr, 0, small.data(), 10), 10u);
}

TEST(Frame, CalCheckSumSumsBetweenHeaderAndChecksum) {
    const uint8_t f[] = {0x5E, 0x01, 0x61, 0x02, 0x00, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(CalCheckSum(f, sizeof(f)), static_cast<uint8_t>(2 + 0xFF + 0xFF));
    // At length 6 only bytes 3 and 4 are summed (2 + 0); at length 4 the range from 3 to 2 is
    // empty, so the sum is 0.
    EXPECT_EQ(CalCheckSum(f, 6), 2) << "frame of 6 bytes: only the length bytes";
    EXPECT_EQ(CalCheckSum(f, 4), 0);
}

// Every length, short and long, sums exactly bytes 3 to length - 2: none
// before the length field, not the checksum byte, none past the frame.
TEST(Frame, CalCheckSumCoversExactlyTheFrameAtEveryLength) {
    std::vector<uint8_t> bytes(80);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    for (uint32_t total = 5; total <= 64; ++total) {
        unsigned want = 0;
        for (uint32_t i = 3; i + 1 < total; ++i) want += bytes[i];
        EXPECT_EQ(CalCheckSum(bytes.data(), total), static_cast<uint8_t>(want)) << total;
        std::vector<uint8_t> exact(bytes.begin(), bytes.begin() + total);   // ASan sees a read past it
        EXPECT_EQ(CalCheckSum(exact.data(), total), static_cast<uint8_t>(want)) << total;
    }
}

struct LenCase {
    const char* name;
    Bytes bytes;
    uint32_t count;
    int32_t want;
};

TEST(Frame, GetFrameLengthTable) {
    const Bytes good = {0x5E, 0x01, 0x61, 0x10, 0x00, 1, 2, 3, 4, 5};
    const Bytes ext = {0x5E, 0x01, 0x61, 0xFF, 0xFF, 0x00, 0x01, 0x02, 9, 9};
    // count is how many bytes have arrived. A result of -1 asks for more bytes, -2 rejects the
    // header, and any other value is the total frame size, the length field plus 6. A length of
    // 0xFFFF means a three-byte length follows at bytes 5 to 7, so 8 bytes are needed: 00 01 02
    // gives 0x020100 + 6.
    const std::vector<LenCase> cases = {
        {"nothing yet", good, 0, -1},
        {"valid header, 5 bytes", good, 5, -1},
        {"six bytes: length known", good, 6, 0x10 + 6},
        {"bad header", {0x5E, 0x02, 0x61, 0, 0, 0}, 6, -2},
        {"garbage", {'h', 'e', 'l', 'l', 'o', '!'}, 6, -2},
        {"extended, 6 bytes: wait", ext, 6, -1},
        {"extended, 7 bytes: wait", ext, 7, -1},
        {"extended, 8 bytes", ext, 8, 0x020100 + 6},
        {"extended, 10 bytes", ext, 10, 0x020100 + 6},
        {"length 0", {0x5E, 0x01, 0x61, 0, 0, 0}, 6, 6},
        {"length 0xFFFE", {0x5E, 0x01, 0x61, 0xFE, 0xFF, 0}, 6, 0xFFFE + 6},
    };
    for (const LenCase& c : cases) {
        Bytes buf = c.bytes;
        // The 0xAA padding past count checks that bytes not yet received are never read into the
        // length.
        buf.resize(16, 0xAA);
        EXPECT_EQ(get_frame_length(buf.data(), c.count), c.want) << c.name;
    }
}

TEST(Frame, ExtendedFrameRewritesOnlyReceivedBytes) {
    Bytes buf = {0x5E, 0x01, 0x61, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x77, 0x77};
    // The extended length 10 00 00 gives 0x10 + 6. Bytes 5 to 8 are then rewritten in place toward
    // "HTTP", but only up to count.
    EXPECT_EQ(get_frame_length(buf.data(), 8), 0x10 + 6);
    EXPECT_EQ(Bytes(buf.begin() + 5, buf.begin() + 9), (Bytes{'H', 'T', 'T', 0x77}))
        << "byte 8 has not arrived and is not written";
    Bytes buf2 = {0x5E, 0x01, 0x61, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x77, 0x77};
    EXPECT_EQ(get_frame_length(buf2.data(), 9), 0x10 + 6);
    EXPECT_EQ(Bytes(buf2.begin() + 5, buf2.begin() + 9), (Bytes{'H', 'T', 'T', 'P'}));
}

struct ValidCase {
    const char* name;
    Bytes bytes;
    uint32_t length;
    int want;
};

TEST(Frame, KivCkFrameValidTable) {
    // A three-byte payload makes a nine-byte frame. Bytes after the frame are accepted. A length
    // shorter than the frame claims is rejected, and at least six bytes are needed.
    Bytes ok = test::ReplyFrame({1, 2, 3});
    Bytes badSum = ok;
    badSum.back() ^= 1;
    Bytes badHdr = ok;
    badHdr[2] = 0x62;
    Bytes trailing = ok;
    trailing.push_back(0xEE);
    const std::vector<ValidCase> cases = {
        {"good", ok, 9, 1},
        {"good, bytes after the frame", trailing, 10, 1},
        {"bad checksum", badSum, 9, 0},
        {"bad header", badHdr, 9, 0},
        {"length field claims more than received", ok, 8, 0},
        {"empty frame, checksum 0", {0x5E, 0x01, 0x61, 0, 0, 0}, 6, 1},
        {"empty frame, bad checksum", {0x5E, 0x01, 0x61, 0, 0, 1}, 6, 0},
        {"five bytes", {0x5E, 0x01, 0x61, 0, 0}, 5, 0},
    };
    for (const ValidCase& c : cases) EXPECT_EQ(KivCkFrameValid(c.bytes.data(), c.length), c.want) << c.name;
}

}  // namespace
}  // namespace zv
