#include <gtest/gtest.h>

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
