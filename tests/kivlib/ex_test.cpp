// Channel/id/lun search, capacity arithmetic and SMART names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "fake_transport.h"

namespace zv {
namespace {

using test::Bytes;
using test::FakeFirmware;
using test::TestLib;

// Builds a 128-byte volume record for the fake firmware: the 32-bit value 100 at offset 16,
// channel at 48, id at 49, LUN at 50 and the mapping flag at 56. The DuplicateCheck cases show
// that a record with mapping 0 never counts as taken.
Bytes Vol(uint8_t ch, uint8_t id, uint8_t lun, uint8_t mapping = 1) {
    Bytes v(128, 0);
    wr32(v.data() + 16, 100);
    v[48] = ch;
    v[49] = id;
    v[50] = lun;
    v[56] = mapping;
    return v;
}

// Before each test the fake firmware is bound, offers 16 volume sets, and system info is read
// once, so the library works with that volume count.
struct ChIdLunFixture : ::testing::Test {
    TestLib lib;
    // Allocated with new and handed to Bind; the fixture never deletes it itself.
    FakeFirmware* fw = new FakeFirmware;
    void SetUp() override {
        lib.Bind(fw);
        fw->sys.maxVolumeSets = 16;
        sSYSTEM_INFO info;
        ASSERT_EQ(lib.KivGetSysInfo(&info), 0u);
    }
    // Passes copies of the three start values and returns whatever GetFreeChIdLun leaves in them,
    // so one result shows both a found slot and the no-slot case.
    std::tuple<int, int, int> Free(uint8_t c, uint8_t i, uint8_t l) {
        lib.GetFreeChIdLun(&c, &i, &l);
        return {c, i, l};
    }
};
using ChIdLun = ChIdLunFixture;

TEST_F(ChIdLun, DuplicateCheck) {
    fw->volumes[0] = Vol(0, 0, 0);
    fw->volumes[3] = Vol(2, 5, 1);
    fw->volumes[4] = Vol(1, 7, 7, 0);   // no mapping flag: holds nothing
    // Channel 2 conflicts with a volume on either channel, and a channel 2 volume conflicts with
    // both: (0,5,1) and (1,5,1) both hit the volume at (2,5,1).
    const struct {
        uint8_t c, i, l;
        int want;
    } cases[] = {
        {0, 0, 0, 1}, {1, 0, 0, 0},
        {2, 0, 0, 1},   // both channels overlap a volume on channel 0
        {0, 5, 1, 1}, {1, 5, 1, 1}, {2, 5, 1, 1}, {0, 5, 2, 0},
        {1, 7, 7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lib.CheckDuplicateOfChIdLun(c.c, c.i, c.l), c.want)
            << int(c.c) << "/" << int(c.i) << "/" << int(c.l);
}

TEST_F(ChIdLun, DuplicateCheckOnlyOnChannelBoth) {
    fw->volumes[2] = Vol(2, 0, 0);
    EXPECT_EQ(lib.CheckDuplicateOfChIdLun(0, 0, 0), 1);
    EXPECT_EQ(lib.CheckDuplicateOfChIdLun(1, 0, 0), 1);
    EXPECT_EQ(lib.CheckDuplicateOfChIdLun(2, 0, 1), 0);
}

// 255 starts the search at 0. With (0,0,0) and (2,0,1) taken, LUNs 0 and 1 on channel 0 are used,
// so (0,0,2) is first. Channel 1 is free at LUN 0, but its LUN 1 is held through the channel 2
// volume, so (1,0,1) moves on to (1,0,2).
TEST_F(ChIdLun, FirstFree) {
    fw->volumes[0] = Vol(0, 0, 0);
    fw->volumes[1] = Vol(2, 0, 1);
    EXPECT_EQ(Free(255, 255, 255), std::make_tuple(0, 0, 2));
    EXPECT_EQ(Free(1, 255, 255), std::make_tuple(1, 0, 0));
    EXPECT_EQ(Free(1, 0, 1), std::make_tuple(1, 0, 2));
    // The inner loops restart at the given values, not at 0.
    EXPECT_EQ(Free(0, 3, 7), std::make_tuple(0, 3, 7));
}

// Channel 2 needs a LUN free on channels 0, 1 and 2 at once: LUN 0, 1 and 2 are each held on one
// of them, so (2,0,3) is the first.
TEST_F(ChIdLun, FirstFreeOnBothChannels) {
    fw->volumes[0] = Vol(0, 0, 0);
    fw->volumes[1] = Vol(1, 0, 1);
    fw->volumes[2] = Vol(2, 0, 2);
    EXPECT_EQ(Free(2, 255, 255), std::make_tuple(2, 0, 3));
    EXPECT_EQ(lib.CheckDuplicateOfChIdLun(2, 0, 3), 0);
    EXPECT_EQ(lib.CheckDuplicateOfChIdLun(2, 0, 1), 1);
}

// All eight LUNs 0..7 of id 15 on channel 1 block channel 1 and, through the overlap, channel 2;
// the result keeps channel and id and shows LUN 0. Channel 0 holds nothing, so (0,15,0) is a real
// hit.
TEST_F(ChIdLun, NothingFreeKeepsInputs) {
    for (unsigned l = 0; l < 8; ++l) fw->volumes[static_cast<uint8_t>(l)] = Vol(1, 15, static_cast<uint8_t>(l));
    EXPECT_EQ(Free(1, 15, 255), std::make_tuple(1, 15, 0));
    EXPECT_EQ(Free(2, 15, 0), std::make_tuple(2, 15, 0));
    EXPECT_EQ(Free(0, 15, 0), std::make_tuple(0, 15, 0)) << "channel 0 is free";
}

// Traced numbers: level 1 with 2 disks gives 1000 × 2; level 3 with 5 disks gives 1000 × 5 / 4 =
// 1250; level 2 with 3 disks and level 4 with 6 disks both give 1500. Level 0 or too few disks
// give 0. Doubling 2^62 gives 2^63, and doubling UINT64_MAX stays at UINT64_MAX rather than
// wrapping.
TEST(KivlibEx, RawCapacity) {
    const struct {
        uint64_t cap;
        int level, disks;
        uint64_t want;
    } cases[] = {
        {1000, 1, 2, 2000}, {1000, 3, 5, 1250}, {1000, 2, 3, 1500}, {1000, 4, 6, 1500},
        {1000, 0, 4, 0},    {1000, 5, 1, 0},    {1000, 3, 1, 0},    {1000, 4, 2, 0},
        {UINT64_C(1) << 62, 1, 2, UINT64_C(1) << 63},
        {UINT64_MAX, 1, 2, UINT64_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKivlibEx::CalculateRawCapacity(c.cap, c.level, c.disks), c.want)
            << c.cap << " level " << c.level << " disks " << c.disks;
}

// One gigabyte is 1,953,125 blocks (10^9 / 512); 10.5 gives 20,507,812.5, truncated. 9e12 gives
// 1.7578125e19, between 2^63 and 2^64. Negative, infinite, NaN or over-2^64 inputs return 6.
TEST(KivlibEx, GigabytesToBlocks) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double gb;
        uint32_t rc;
        uint64_t blocks;
    } cases[] = {
        {10.5, 0, 20507812}, {0.0, 0, 0}, {1.0, 0, 1953125},
        {9.0e12, 0, UINT64_C(17578125000000000000)},   // above 2^63: top bit kept
        {-1.0, 6, 0}, {inf, 6, 0}, {-inf, 6, 0}, {std::nan(""), 6, 0},
        {1.0e13, 6, 0},   // 1.95e19 blocks > 2^64
    };
    for (const auto& c : cases) {
        // Starts at 42 so each case proves the output is written, also to 0 on failure.
        uint64_t b = 42;
        EXPECT_EQ(GigabytesToBlocks(c.gb, b), c.rc) << c.gb;
        EXPECT_EQ(b, c.blocks) << c.gb;
    }
}

// Mode 1 selects the solid-state table; 0 and 2 select the general table, where 231 has its own
// name and 3 is found.
TEST(KivlibEx, SmartNames) {
    auto s = [](const char* p) { return std::string(p ? p : "(none)"); };
    EXPECT_EQ(s(FoundAttrString(231, 1)), "SSD Life Left");
    EXPECT_EQ(s(FoundAttrString(231, 0)), "231 Temperature");
    EXPECT_EQ(s(FoundAttrString(3, 1)), "(none)");
    EXPECT_EQ(s(FoundAttrString(3, 2)), "Spin Up Time") << "only 1 selects the solid-state table";
    EXPECT_EQ(s(FoundAttrString(253, 0)), "Media Error Count");
    EXPECT_EQ(s(FoundAttrString(254, 0)), "Timeout Count");
    EXPECT_EQ(s(FoundAttrString(6, 0)), "(none)");
    EXPECT_EQ(s(FoundSSDAttrString(194)), "Temperature");
    EXPECT_EQ(s(FoundSSDAttrString(11)), "(none)");
    // Counts every id from 0 to 255 in each table: 36 general names and 30 solid-state names.
    int general = 0, ssd = 0;
    for (unsigned id = 0; id < 256; ++id) {
        general += FoundAttrString(static_cast<uint8_t>(id), 0) != nullptr;
        ssd += FoundSSDAttrString(static_cast<uint8_t>(id)) != nullptr;
    }
    EXPECT_EQ(general, 36);
    EXPECT_EQ(ssd, 30);
}

}  // namespace
}  // namespace zv
