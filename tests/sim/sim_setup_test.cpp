// The simulated controller's settings: setup data per layout served in
// pages and written in both forms, the field keys of scenario files, the
// settings sent as commands, the clock and the restart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kivlib/setup_records.h"
#include "sim/firmware.h"
#include "sim_test_util.h"

namespace zv {
namespace {

using simtest::ExtData;
using simtest::MustParse;
using simtest::Payload;
using simtest::Request;
using simtest::StatusOf;
using Bytes = std::vector<uint8_t>;

// Builds a request frame from the code and data and hands it straight to the controller's frame
// handler, with no socket in between, so an empty result means the controller sent no reply at
// all.
Bytes Send(sim::SimController& c, uint8_t code, const Bytes& data = {}) {
    Bytes f = Request(code, data);
    return c.HandleFrame(f.data(), f.size());
}

// ExtData puts the signature length at index 0, the signature at 1 to 8 and the function at 9; the
// page number goes at index 11 and index 10 stays zero.
Bytes PageRequest(uint8_t page) {
    Bytes d = ExtData(EXT_GET_SETUP_PAGE, kExtSignature, 31);
    d[11] = page;
    return d;
}

// Long write form: index 10 is set to 1, a 32-bit offset goes at 11, a 16-bit length at 15 and the
// bytes start at 17, all inside a fixed 1023-byte data block.
Bytes LongWrite(uint32_t offset, const Bytes& data) {
    Bytes d = ExtData(EXT_WRITE_SETUP_B, kExtSignature, 1023);
    d[10] = 1;
    wr32(d.data() + 11, offset);
    wr16(d.data() + 15, static_cast<uint16_t>(data.size()));
    std::copy(data.begin(), data.end(), d.begin() + 17);
    return d;
}

// Short write form: same block, but with a 16-bit offset at 11, a one-byte length at 13 and the
// bytes from 14, so its length field cannot exceed 255.
Bytes ShortWrite(uint16_t offset, const Bytes& data) {
    Bytes d = ExtData(EXT_WRITE_SETUP_A, kExtSignature, 1023);
    d[10] = 1;
    wr16(d.data() + 11, offset);
    d[13] = static_cast<uint8_t>(data.size());
    std::copy(data.begin(), data.end(), d.begin() + 14);
    return d;
}

// The extra text follows the [controller] keys, so it can add controller keys or open further
// sections such as [setup]; the V1.56 firmware string is one under which page reads succeed.
sim::SimController Controller(const std::string& extra) {
    return sim::SimController(MustParse("[controller]\nfirmware = V1.56\n" + extra).state);
}

// No identity keys give layout 0 with 1024 bytes; platform and max_volumes choose layouts 1 or 3;
// setup_layout overrides that choice; this model gives layout -1 with no setup bytes, and [setup]
// size overrides the length.
TEST(SimSetup, LayoutAndSizeFollowTheIdentity) {
    const struct {
        const char* text;
        int layout;
        size_t size;
    } cases[] = {
        {"", 0, 1024},
        {"platform = 8\nmax_volumes = 16\n", 1, 4096},
        {"platform = 9\nmax_volumes = 128\n", 3, 98304},
        {"platform = 8\nmax_volumes = 128\nsetup_layout = 2\n", 2, 32768},
        {"model = KIV-7310\n", -1, 0},
        {"model = KIV-7320\nsetup_layout = 0\n", 0, 1024},
        {"[setup]\nsize = 2048\n", 0, 2048},
    };
    for (const auto& c : cases) {
        // Each case's keys are appended under a bare [controller] header.
        sim::Scenario sc = MustParse(std::string("[controller]\n") + c.text);
        EXPECT_EQ(sc.state.setupLayout, c.layout) << c.text;
        EXPECT_EQ(sc.state.setup.size(), c.size) << c.text;
    }
}

// The [setup] values are hex (0x11 and 0x22). Pages hold 512 bytes, so byte 1023 is index 511 of
// page 1; page 2 would start at 1024, past the end of the data, and is answered with status 'T'.
TEST(SimSetup, PagesUntilEndOfData) {
    auto c = Controller("[setup]\n0 = 11\n1023 = 22\n");
    Bytes p0 = Payload(Send(c, CMD_EXTENDED, PageRequest(0)));
    ASSERT_EQ(p0.size(), 512u);
    EXPECT_EQ(p0[0], 0x11);
    Bytes p1 = Payload(Send(c, CMD_EXTENDED, PageRequest(1)));
    ASSERT_EQ(p1.size(), 512u);
    EXPECT_EQ(p1[511], 0x22);
    EXPECT_EQ(StatusOf(Send(c, CMD_EXTENDED, PageRequest(2))), 'T');
}

TEST(SimSetup, OldFirmwareServesNoPages) {
    // One firmware string carries a date and the other has a lowercase v; both are below the
    // page-serving firmware and get 'H'.
    for (const char* fw : {"V1.42 2008-01-01", "v1.40"}) {
        sim::SimController c(MustParse(std::string("[controller]\nfirmware = \"") + fw + "\"\n").state);
        EXPECT_EQ(StatusOf(Send(c, CMD_EXTENDED, PageRequest(0))), 'H') << fw;
    }
}

// The long write puts 7 and 8 at offsets 242 and 243, and the short write puts 'p' and 'w' at 606
// and 607.
TEST(SimSetup, BothWriteFormsLandAndStayInside) {
    auto c = Controller("");
    EXPECT_EQ(StatusOf(Send(c, CMD_EXTENDED, LongWrite(242, {7, 8}))), 'A');
    EXPECT_EQ(StatusOf(Send(c, CMD_EXTENDED, ShortWrite(606, {'p', 'w'}))), 'A');
    EXPECT_EQ(c.State().setup[242], 7);
    EXPECT_EQ(c.State().setup[243], 8);
    EXPECT_EQ(c.State().setup[607], 'w');
    // Past the end of the data, an empty or oversized chunk: refused.
    EXPECT_EQ(StatusOf(Send(c, CMD_EXTENDED, LongWrite(1023, {1, 2}))), 'G');
    EXPECT_EQ(StatusOf(Send(c, CMD_EXTENDED, LongWrite(0, {}))), 'G');
    Bytes big = LongWrite(0, {1});
    // Only one byte is copied, but the header claims 513, one more than a page, and that claim
    // alone is refused.
    wr16(big.data() + 15, 513);
    EXPECT_EQ(StatusOf(Send(c, CMD_EXTENDED, big)), 'G');
    // 1020 plus 5 bytes also ends at 1025.
    EXPECT_EQ(StatusOf(Send(c, CMD_EXTENDED, ShortWrite(1020, {1, 2, 3, 4, 5}))), 'G');

    // Older firmware: only the short form.
    auto old = Controller("setup_long_writes = 0\n");
    // With setup_long_writes = 0 the long form is unknown ('H') while the short form still lands.
    EXPECT_EQ(StatusOf(Send(old, CMD_EXTENDED, LongWrite(242, {7}))), 'H');
    EXPECT_EQ(StatusOf(Send(old, CMD_EXTENDED, ShortWrite(242, {7}))), 'A');
}

TEST(SimSetup, ScenarioGivesFieldsByNumber) {
    // In layout 1, field.56 lands at offset 242, the quoted field.76 string fills 3948 to 3953,
    // and field.24's two hex bytes start at 644.
    sim::Scenario sc = MustParse(
        "[controller]\nplatform = 8\nmax_volumes = 16\n[setup]\nfield.56 = 0a\nfield.76 = \"UNIT-1\"\n"
        "field.24 = 20 00\n");
    ASSERT_EQ(sc.state.setupLayout, 1);
    EXPECT_EQ(sc.state.setup[242], 0x0A);
    EXPECT_EQ(std::string(sc.state.setup.begin() + 3948, sc.state.setup.begin() + 3954), "UNIT-1");
    EXPECT_EQ(sc.state.setup[644], 0x20);

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"[controller]\n[setup]\nfield.89 = 01\n", nullptr},   // layout 0 has it
        {"[controller]\nplatform = 8\nmax_volumes = 16\n[setup]\nfield.89 = 01\n", "not in setup layout 1"},
        {"[controller]\n[setup]\nfield.56 = 01 02\n", "holds 1 bytes"},
        {"[controller]\n[setup]\nfield.118 = 01\n", "field.0 to field.117"},
        {"[controller]\nmodel = KIV-7310\n[setup]\nfield.15 = 01\n", "no setup layout"},
        {"[controller]\nsetup_layout = 4\n", "0 to 3 or none"},
        {"[controller]\n[setup]\nsize = 100\nfield.56 = 01\n", "beyond its size"},
    };
    for (const auto& b : bad) {
        sim::Scenario s;
        std::string err;
        // ParseScenario is called directly instead of MustParse, so an expected failure does not
        // count as a test failure and its message can be checked.
        const bool ok = sim::ParseScenario(b.text, "t", &s, &err);
        if (!b.error) {
            EXPECT_TRUE(ok) << err;
            continue;
        }
        EXPECT_FALSE(ok) << b.text;
        EXPECT_NE(err.find(b.error), std::string::npos) << err;
    }
}

// Beeper goes to setup byte 15, host mode to byte 156 and to sys.hostMode, rebuild priority to
// byte 152, and the SATA mode only to sys; a mute only bumps beeperMutes.
TEST(SimSetup, CommandSettingsLandInTheirFields) {
    auto c = Controller("");
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_BEEPER, {1})), 'A');
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_HOSTMODE, {1})), 'A');
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_REBUILD_PRIO, {3})), 'A');
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_MAX_ATA, {2})), 'A');
    EXPECT_EQ(StatusOf(Send(c, CMD_MUTE_BEEPER)), 'A');
    EXPECT_EQ(c.State().setup[15], 1);
    EXPECT_EQ(c.State().setup[156], 1);
    EXPECT_EQ(c.State().sys.hostMode, 1);
    EXPECT_EQ(c.State().setup[152], 3);
    EXPECT_EQ(c.State().sys.maxSataMode, 2);
    EXPECT_EQ(c.State().beeperMutes, 1u);
    // Out of range values are refused with 'G': beeper 2, host mode without its data byte,
    // priority 4 and SATA mode 4.
    for (auto req : {std::make_pair(CMD_SET_BEEPER, Bytes{2}), std::make_pair(CMD_SET_HOSTMODE, Bytes{}),
                     std::make_pair(CMD_SET_REBUILD_PRIO, Bytes{4}), std::make_pair(CMD_SET_MAX_ATA, Bytes{4})})
        EXPECT_EQ(StatusOf(Send(c, req.first, req.second)), 'G') << int(req.first);
}

Bytes TimeRequest(std::initializer_list<uint8_t> date, bool utc) {
    // The fill value 8 survives only at index 0, where it is the signature length; the signature
    // then fills 1 to 8 and the date bytes start at 9.
    Bytes d(9 + date.size(), 8);
    std::memcpy(d.data() + 1, kIdentSignature, 8);
    std::copy(date.begin(), date.end(), d.begin() + 9);
    // Two trailing bytes 0x55 0xAA ask for the time to be kept as UTC, which sets rtcUtc.
    if (utc) {
        d.push_back(0x55);
        d.push_back(0xAA);
    }
    return d;
}

TEST(SimSetup, ClockKeepsWhatWasSetInBcd) {
    auto c = Controller("rtc = \"2014-05-28 13:07:09\"\n");
    Bytes regs = Payload(Send(c, CMD_EXTENDED, ExtData(EXT_GET_RTC)));
    ASSERT_EQ(regs.size(), 10u);
    // The registers run seconds, minutes, hours, weekday, day, month and two-digit year, all in
    // BCD, followed by three zero bytes.
    EXPECT_EQ(regs, (Bytes{0x09, 0x07, 0x13, 3, 0x28, 0x05, 0x14, 0, 0, 0}));   // a Wednesday

    // Dates are sent in plain binary, year first, so 21-12-31 23:59:58 reads back as hour 0x23 and
    // year 0x21.
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_TIME, TimeRequest({21, 12, 31, 23, 59, 58}, true))), 'A');
    EXPECT_TRUE(c.State().rtcUtc);
    regs = Payload(Send(c, CMD_EXTENDED, ExtData(EXT_GET_RTC)));
    EXPECT_EQ(regs[2], 0x23);
    EXPECT_EQ(regs[6], 0x21);
    // 2021 is not a leap year, so February 29 is refused, and so is hour 24.
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_TIME, TimeRequest({21, 2, 29, 0, 0, 0}, false))), 'G');
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_TIME, TimeRequest({21, 1, 1, 24, 0, 0}, false))), 'G');

    auto twelve = Controller("rtc = \"2014-05-28 12:30:00\"\nrtc_12h = 1\n");
    regs = Payload(Send(twelve, CMD_EXTENDED, ExtData(EXT_GET_RTC)));
    EXPECT_EQ(regs[2], 0x72);   // 12 PM
    EXPECT_EQ(StatusOf(Send(twelve, CMD_SET_TIME, TimeRequest({14, 5, 28, 0, 15, 0}, false))), 'A');
    regs = Payload(Send(twelve, CMD_EXTENDED, ExtData(EXT_GET_RTC)));
    // Hour 0, set at 00:15, reads back as 12 AM; 0x52 differs from the 12 PM reading 0x72 only by
    // 0x20.
    EXPECT_EQ(regs[2], 0x52);   // 12 AM

    auto noUtc = Controller("utc_clock = 0\n");
    // With utc_clock = 0 the UTC marker makes the whole request fail.
    EXPECT_EQ(StatusOf(Send(noUtc, CMD_SET_TIME, TimeRequest({21, 1, 1, 0, 0, 0}, true))), 'G');
}

TEST(SimSetup, RestartIsSilentForAWhile) {
    auto c = Controller("reset_ms = 500\n");
    uint64_t now = 1000;
    // An injected clock lets the test step through the silent period without sleeping.
    c.SetMillisecondClock([&now] { return now; });
    EXPECT_TRUE(Send(c, CMD_RESET).empty());
    EXPECT_EQ(c.Restarts(), 1u);
    // 1000 plus 499 is still short of the 500 ms silence, so requests get no reply and are not
    // carried out.
    now += 499;
    EXPECT_TRUE(Send(c, CMD_GET_SYSINFO).empty());
    EXPECT_TRUE(Send(c, CMD_SET_BEEPER, {1}).empty());
    EXPECT_EQ(c.State().setup[15], 0);   // nothing is carried out meanwhile
    // At exactly 500 ms after the reset, replies resume.
    now += 1;
    EXPECT_EQ(Payload(Send(c, CMD_GET_SYSINFO)).size(), 256u);

    // With reset_ms = 0 the reset itself still gets no reply, but the next request is answered.
    auto quick = Controller("reset_ms = 0\n");
    EXPECT_TRUE(Send(quick, CMD_RESET).empty());
    EXPECT_EQ(Payload(Send(quick, CMD_GET_SYSINFO)).size(), 256u);
}

TEST(SimSetup, FrontPanelRequests) {
    auto c = Controller("");
    Bytes lcd = ExtData(EXT_LCD_TITLE);
    // Bytes 11 to 14 are read big-endian as the 32-bit address: 10, 0, 0, 7 give 0x0A000007.
    lcd[11] = 10;
    lcd[12] = 0;
    lcd[13] = 0;
    lcd[14] = 7;
    EXPECT_EQ(StatusOf(Send(c, CMD_EXTENDED, lcd)), 'A');
    EXPECT_EQ(c.State().lcdAddress, 0x0A000007u);
    Bytes led = ExtData(EXT_LED_CTRL);
    // The LED setting is taken from index 10, just after the function byte.
    led[10] = 3;
    EXPECT_EQ(StatusOf(Send(c, CMD_EXTENDED, led)), 'A');
    EXPECT_EQ(c.State().ledControl, 3);
}

}  // namespace
}  // namespace zv
