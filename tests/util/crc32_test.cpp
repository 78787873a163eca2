#include <gtest/gtest.h>

#include <vector>

#include "util/crc32.h"

using zv::Crc32;

TEST(Crc32, KnownValuesAndPieces) {
    Crc32 c;
    EXPECT_EQ(c.GetCrc32(), 0u);
    c.AddData("abc", 3);
    EXPECT_EQ(c.GetCrc32(), 0x352441C2u);
    Crc32 pieces;
    pieces.AddData("ab", 2);
    EXPECT_NE(pieces.GetCrc32(), 0x352441C2u);   // reading does not end the sum
    pieces.AddData("c", 1);
    EXPECT_EQ(pieces.GetCrc32(), 0x352441C2u);
    Crc32 check;
    check.AddData("123456789", 9);
    EXPECT_EQ(check.GetCrc32(), 0xCBF43926u);
    check.Reset();
    EXPECT_EQ(check.GetCrc32(), 0u);
}

// Eight bytes are taken per step: every length and alignment gives what one
// byte at a time gives (the reference below is the textbook bitwise form).
TEST(Crc32, EveryLengthAndAlignmentAsBitByBit) {
    std::vector<uint8_t> data(300);
    uint32_t x = 1;
    for (uint8_t& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 23);
    }
    auto reference = [&](size_t from, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = from; i < from + n; ++i) {
            c ^= data[i];
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        }
        return c ^ 0xFFFFFFFFu;
    };
    for (size_t from = 0; from < 9; ++from) {
        for (size_t n = 0; n + from <= data.size(); n += (n < 40 ? 1 : 37)) {
            Crc32 c;
            c.AddData(data.data() + from, static_cast<uint32_t>(n));
            ASSERT_EQ(reference(from, n), c.GetCrc32()) << from << "+" << n;
            // In two pieces, split anywhere.
            Crc32 two;
            two.AddData(data.data() + from, static_cast<uint32_t>(n / 3));
            two.AddData(data.data() + from + n / 3, static_cast<uint32_t>(n - n / 3));
            ASSERT_EQ(reference(from, n), two.GetCrc32()) << from << "+" << n << " in pieces";
        }
    }
}
