// The simulated firmware refusing malformed configuration requests: wrong
// lengths, bad markers and out-of-range values are "G" and change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proto/frame.h"
#include "fake_transport.h"
#include "sim/firmware.h"
#include "sim/scenario.h"

namespace zv {
namespace test {
namespace {

// Four slots with drives only in 0 to 2, so slot 3 is empty; the "fail, empty slot" case below
// aims at it and expects 'F' rather than 'G'.
const char kSata[] = R"(
[controller]
interface = 2
slots = 4
[drive 0]
capacity = 1953525168
[drive 1]
capacity = 1953525168
[drive 2]
capacity = 1953525168
)";

// One enclosure of four slots with drives at 0:0 and 0:1 only, which leaves slot 3 empty for the
// "identify, empty slot" case.
const char kSas[] = R"(
[controller]
interface = 3
[enclosure 0]
slots = 4
[drive 0:0]
capacity = 1953525168
[drive 0:1]
capacity = 1953525168
)";

// Parses with the source name "t" and sets the manual task clock on the parsed state before the
// controller is built from it. EXPECT_TRUE is used because gtest's fatal assertions only work in
// functions returning void.
sim::SimController Controller(const char* text) {
    sim::Scenario sc;
    std::string err;
    EXPECT_TRUE(sim::ParseScenario(text, "t", &sc, &err)) << err;
    sc.state.runtime.clock = sim::TaskClock::kManual;
    return sim::SimController(sc.state);
}

// The status letter the controller answers to code + data (0 for data).
char Status(sim::SimController& c, uint8_t code, const Bytes& data) {
    // The frame holds the data plus seven bytes of framing, which BuildRequestFrame writes around
    // it.
    Bytes f(data.size() + 7);
    BuildRequestFrame(code, data.data(), static_cast<uint32_t>(data.size()), f.data(), static_cast<uint32_t>(f.size()));
    Bytes r = c.HandleFrame(f.data(), f.size());
    // Only a seven-byte reply whose byte 5 is a letter from 'A' to 'T' counts as a status. A data
    // reply or any other shape gives 0, so a case that expects a letter fails if data comes back.
    return r.size() == 7 && r[5] >= 'A' && r[5] <= 'T' ? static_cast<char>(r[5]) : 0;
}

// Byte 0 holds 8, bytes 1 to 8 the signature, byte 9 the function and bytes from 10 on the
// parameters; the rest stays zero. params must fit in kExtRequestDataLen minus 10 bytes, since
// std::copy does not check.
Bytes Ext(uint8_t fn, const Bytes& params, const char* sig = kExtSignature) {
    Bytes d(kExtRequestDataLen, 0);
    d[0] = 8;
    std::memcpy(d.data() + 1, sig, 8);
    d[9] = fn;
    std::copy(params.begin(), params.end(), d.begin() + 10);
    return d;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

// A request (code and data) and the status letter it must be answered with.
struct Request {
    const char* what;
    uint8_t code;
    Bytes data;
    char want;
};

TEST(SimMalformed, SataRequestsOfTheWrongShapeAreRefused) {
    sim::SimController c = Controller(kSata);
    // Setting byte 0 of the 20-byte form to 0x03 gives the drive selection that the all-zero
    // "create, no drive" case lacks. This request is sent last and must be accepted.
    Bytes create = Zeros(20);
    create[0] = 0x03;
    // 57 bytes is the length expand takes here, since 56 is refused. Only byte 5, the triple flag,
    // is set, and it gets the refused value 2.
    Bytes expandBadFlag = Zeros(57);
    expandBadFlag[5] = 2;
    const Request cases[] = {
        {"create, 19 bytes", CMD_CREATE_RAID, Zeros(19), 'G'},
        {"create, no drive", CMD_CREATE_RAID, Zeros(20), 'G'},
        {"create, 21 bytes", CMD_CREATE_RAID, Bytes(21, 1), 'G'},
        {"expand, 56 bytes", CMD_EXPAND_RAID, Zeros(56), 'G'},
        {"expand, triple flag 2", CMD_EXPAND_RAID, expandBadFlag, 'G'},
        {"spare, 5 bytes", CMD_CREATE_HS, Bytes{1, 0, 0, 0, 0}, 'G'},
        {"spare, empty map", CMD_CREATE_HS, Zeros(4), 'G'},
        {"volume, 40 bytes", CMD_CREATE_VOL, Zeros(40), 'G'},
        {"modify, 36 bytes", CMD_MODIFY_VOL, Zeros(36), 'G'},
        {"pass-through, 6 bytes", CMD_CREATE_PT, Zeros(6), 'G'},
        {"pass-through, 8th byte set", CMD_CREATE_PT, Bytes{0, 0, 0, 0, 1, 1, 4, 9}, 'G'},
        {"pass-through, id 16", CMD_CREATE_PT, Bytes{0, 0, 16, 0, 1, 1, 4}, 'G'},
        {"identify, 4 bytes", CMD_IDENTIFY_DISK, Zeros(4), 'G'},
        {"stop check with data", CMD_STOP_CHECK, Bytes{0}, 'G'},
        {"schedule 11", CMD_EXTENDED, Ext(EXT_SCHEDULE_CHECK, {11, 0, 1, 1}), 'G'},
        {"schedule, wrong signature", CMD_EXTENDED, Ext(EXT_SCHEDULE_CHECK, {1, 0, 1, 1}, "ZVEXTFN2"), 'G'},
        {"composite, 42 bytes", CMD_CREATE_VOL_R5060, Zeros(42), 'G'},
        {"fail, empty slot", CMD_EXTENDED, Ext(EXT_FAIL_DISK, {0, 3}), 'F'},
        {"clear with data", CMD_CLEAR_EVENT, Bytes{1}, 'G'},
        {"event page, 2 bytes", CMD_GET_EVENT, Bytes{0, 0}, 'G'},
    };
    // Every case goes to the same controller in order, and the failure message names the case.
    for (const Request& k : cases) EXPECT_EQ(Status(c, k.code, k.data), k.want) << k.what;
    // None of the refusals may leave behind a set, a volume or a drive outside the free state.
    EXPECT_TRUE(c.State().raidSets.empty());
    EXPECT_TRUE(c.State().volumes.empty());
    for (const auto& d : c.State().drives) EXPECT_EQ(d.second.state, DS_FREE);
    // The well-formed request is carried out.
    EXPECT_EQ(Status(c, CMD_CREATE_RAID, create), 'A');
    // Acceptance after twenty refusals shows the controller still works, and exactly one set
    // results.
    EXPECT_EQ(c.State().raidSets.size(), 1u);
}

TEST(SimMalformed, SasRequestsOfTheWrongShapeAreRefused) {
    sim::SimController c = Controller(kSas);
    Bytes create = Zeros(23);
    create[0] = 1;   // one drive: 21 + 2 bytes
    Bytes createShort = Zeros(23);
    createShort[0] = 2;   // says two drives, carries one
    // badMode differs from the accepted create only at byte 20, so the mode value alone causes its
    // 'G'.
    Bytes badMode = create;
    badMode[20] = 2;
    // Most cases are refused with 'G'. 'D' comes from a spare dedicated to set 4, which does not
    // exist, 'F' from the empty slot 0:3, and 'H' from the monitor request without data and from
    // the battery query.
    const Request cases[] = {
        {"create, count and length disagree", CMD_CREATE_RAID, createShort, 'G'},
        {"create, mode 2", CMD_CREATE_RAID, badMode, 'G'},
        {"create, bit-map form", CMD_CREATE_RAID, Zeros(20), 'G'},
        {"expand, 57 bytes", CMD_EXPAND_RAID, Zeros(57), 'G'},
        {"spare, no marker", CMD_CREATE_HS, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0}, 'G'},
        {"spare, type 3", CMD_CREATE_HS, Bytes{255, 255, 255, 255, 0, 0, 3, 0, 0}, 'G'},
        {"spare, dedicated to a missing set", CMD_CREATE_HS, Bytes{255, 255, 255, 255, 0, 0, 1, 4, 0}, 'D'},
        {"pass-through, 7 bytes", CMD_CREATE_PT, Zeros(7), 'G'},
        {"delete pass-through, 1 byte", CMD_DEL_PT, Zeros(1), 'G'},
        {"identify, mode 3", CMD_IDENTIFY_DISK, Bytes{0, 3, 0, 0}, 'G'},
        {"identify, empty slot", CMD_IDENTIFY_DISK, Bytes{0, 0, 0, 3}, 'F'},
        {"identify, bit-map form", CMD_IDENTIFY_DISK, Zeros(5), 'G'},
        {"monitor without data", CMD_HWMON, Bytes{}, 'H'},
        {"monitor, enclosure 2", CMD_HWMON, Bytes{2, 0}, 'G'},
        {"descriptor kind 5", CMD_HWMON, Bytes{0, 1, 5}, 'G'},
        {"no battery", CMD_HWMON, Bytes{1, 3}, 'H'},
    };
    // The same controller takes all cases in order, and each failure names its case.
    for (const Request& k : cases) EXPECT_EQ(Status(c, k.code, k.data), k.want) << k.what;
    EXPECT_TRUE(c.State().raidSets.empty());
    // Only this well-formed create, sent after all the refusals, makes the first set.
    EXPECT_EQ(Status(c, CMD_CREATE_RAID, create), 'A');
    EXPECT_EQ(c.State().raidSets.size(), 1u);
}

}  // namespace
}  // namespace test
}  // namespace zv
