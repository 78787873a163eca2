// The simulated controller's management port: the [network], [hostname]
// and [hostfilter] sections of scenario files landing in the setup data of
// every layout (and refused where they do not fit), the hardware address
// key, and the commands that set DHCP with the local address, the hardware
// address and the terminal port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kivlib/fibre_records.h"
#include "kivlib/setup_records.h"
#include "sim/firmware.h"
#include "sim_test_util.h"

namespace zv {
namespace {

using Bytes = std::vector<uint8_t>;
using simtest::MustParse;
using simtest::Request;
using simtest::StatusOf;

// Looks up the field's offset and length in the layout's field table and copies those bytes out of
// the state's setup image. A field the layout lacks fails the expectation, and the message names
// the field number.
Bytes FieldBytes(const sim::SimState& st, uint32_t field) {
    CFieldInfo f;
    EXPECT_TRUE(gettablefieldinfo(st.setupLayout, field, &f) && f.Exists()) << field;
    return Bytes(st.setup.begin() + f.offset, st.setup.begin() + f.offset + f.length);
}

// A fibre controller of a layout (1: 16 volume sets; 2 and 3: 128).
std::string Fibre(int layout, const std::string& extra) {
    // Layout 1 comes from 16 volume sets and layout 3 from 128; layout 2 also needs setup_layout,
    // as the setupLayout assertion below checks. Volumes 0 and 7 are the ones the host filter
    // cases refer to.
    std::string s = "[controller]\nfirmware = V1.56\nplatform = 8\nslots = 4\nmax_volumes = " +
                    std::string(layout == 1 ? "16" : "128") + "\n";
    if (layout == 2) s += "setup_layout = 2\n";
    s += "[drive 0]\ncapacity_gb = 100\n[raidset 0]\nmembers = 0\n"
         "[volume 0]\nraidset = 0\ncapacity_gb = 10\nchannel = 1\nid = 1\nlun = 1\n"
         "[volume 7]\nraidset = 0\ncapacity_gb = 10\nchannel = 2\nid = 0\nlun = 3\n";
    return s + extra;
}

TEST(SimNetScenario, NetworkKeysLandInTheirFieldsOnEveryLayout) {
    const std::string keys =
        "[network]\ndhcp = 1\nlocal_ip = 10.0.0.2\nhttp_port = 8080\nsmtp_account = \"mail user\"\n"
        "sender_address = a@b.c\nmailto4_name = Four\nmail_level3 = 2\nmail_no_event2 = 1\ntrap2_port = 1162\n"
        "community = public\nsnmp_name = n1\nntp_server2 = 1.2.3.4\ntime_zone = 74\n";
    // Layout 0 is the plain "[controller]" scenario, and the same keys must land identically in
    // all four layouts.
    for (int layout : {0, 1, 2, 3}) {
        const sim::SimState st = MustParse(layout == 0 ? "[controller]\n" + keys : Fibre(layout, keys)).state;
        ASSERT_EQ(st.setupLayout, layout);
        EXPECT_EQ(FieldBytes(st, FLD_DHCP), Bytes{1}) << layout;
        EXPECT_EQ(FieldBytes(st, FLD_IP_ADDRESS), (Bytes{10, 0, 0, 2})) << layout;
        // 8080 is 0x1F90, stored low byte first.
        EXPECT_EQ(FieldBytes(st, FLD_HTTP_PORT), (Bytes{0x90, 0x1F})) << layout;
        Bytes account(50, 0);
        std::memcpy(account.data(), "mail user", 9);
        // The quotes are dropped and the 50-byte field is padded with zeros.
        EXPECT_EQ(FieldBytes(st, FLD_SMTP_ACCOUNT), account) << layout;
        // Field 66 keeps 20 zero bytes before the sender address.
        const Bytes sender = FieldBytes(st, 66);
        EXPECT_EQ(Bytes(sender.begin(), sender.begin() + 20), Bytes(20, 0)) << layout;
        EXPECT_EQ(std::string(sender.begin() + 20, sender.begin() + 25), "a@b.c") << layout;
        const Bytes mailto4 = FieldBytes(st, 70);
        EXPECT_EQ(std::string(mailto4.begin(), mailto4.begin() + 4), "Four") << layout;
        // mail_level3 = 2 lands in byte 1 of field 99, and mail_no_event2 = 1 lands in byte 0 of
        // field 100.
        EXPECT_EQ(FieldBytes(st, 99), (Bytes{0, 2, 0})) << layout;
        EXPECT_EQ(FieldBytes(st, 100), (Bytes{1, 0, 0})) << layout;
        // trap2_port 1162 is 0x048A, stored low byte first in field 50.
        EXPECT_EQ(FieldBytes(st, 50), (Bytes{0x8A, 0x04})) << layout;
        EXPECT_EQ(FieldBytes(st, FLD_NTP_SERVER2), (Bytes{1, 2, 3, 4})) << layout;
        EXPECT_EQ(FieldBytes(st, FLD_NTP_TIME_ZONE), Bytes{74}) << layout;
    }
}

TEST(SimNetScenario, HostNamesAndFiltersInTheirStoredForm) {
    // Two names, one in colon form and one in dashed form, and three filters. Two filters are on
    // volume 7, the first with mask, type and mode; one is on volume 0.
    const sim::SimState st = MustParse(Fibre(3,
                                             "[hostname]\nwwn = 21:00:00:e0:8b:05:05:04\nnickname = host-a\nflags = 7\n"
                                             "[hostname]\nwwn = 2100-00e0-8b05-0505\n"
                                             "[hostfilter]\nvolume = 7\nwwn = 2100000000000001\nmask = ffffffffffffffff\n"
                                             "type = 1\nmode = 1\n"
                                             "[hostfilter]\nvolume = 7\nwwn = 2100000000000002\n"
                                             "[hostfilter]\nvolume = 0\nwwn = 2100000000000003\n"))
                                 .state;
    const Bytes names = FieldBytes(st, FLD_FIBRE_HOST_NAMES);
    // In layout 3 the name field is 4096 bytes long.
    ASSERT_EQ(names.size(), 4096u);
    _FIBRE_HOST_WWNAME_LIST list;
    EXPECT_EQ(DecodeHostNames(names.data(), names.size(), &list), 2u);
    EXPECT_EQ(list.entry[0].flags, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.entry[0].nickname)), "host-a");
    // The dashed form parses to bytes ending in 0x05, just as the colon form would.
    EXPECT_EQ(list.entry[1].worldWideName[7], 0x05);
    // The bytes 21 00 00 e0 form one word stored low byte first, so byte 0 is 0xE0.
    EXPECT_EQ(names[0], 0xE0);   // first word little-endian
    const Bytes filters = FieldBytes(st, FLD_FIBRE_HOST_FILTERS);
    _FIBRE_VOL_HOST_FILTER_LIST v7;
    // Each volume has a 160-byte block of filters, so volume 7's block starts at 160 x 7 = 1120.
    ASSERT_EQ(DecodeFilters(filters.data() + 160 * 7, 160, &v7), 2);
    EXPECT_EQ(v7.entry[0].type, 1);
    EXPECT_EQ(v7.entry[0].mode, 1);
    // The first filter carries the marker the tool writes: both channels
    // count as port 0, LUN address 0 x 8 + 3.
    EXPECT_EQ(v7.entry[0].marker.get(), 0x8003);
    // The second filter of volume 7 has no marker; volume 0's single filter below has one.
    EXPECT_EQ(v7.entry[1].marker.get(), 0);
    _FIBRE_VOL_HOST_FILTER_LIST v0;
    ASSERT_EQ(DecodeFilters(filters.data(), 160, &v0), 1);
    EXPECT_EQ(v0.entry[0].marker.get(), 0xC009);   // port 1, LUN address 9
}

TEST(SimNetScenario, HardwareAddressKey) {
    const sim::SimState st = MustParse("[controller]\nmac = 00:1b:4d:02:10:a0\n").state;
    // The six address bytes are stored in fibreNameSeed in the order given.
    EXPECT_EQ(Bytes(st.sys.fibreNameSeed, st.sys.fibreNameSeed + 6), (Bytes{0x00, 0x1B, 0x4D, 0x02, 0x10, 0xA0}));
}

// A scenario that must fail, the line its error must name, and a piece of the message.
struct BadNet {
    std::string text;
    int line;
    const char* fragment;
};

TEST(SimNetScenario, BadSectionsAreRefusedWithTheirLine) {
    // Lines of the fibre controller before its extra sections: a fault in
    // a key names the key's line, a section missing a key names the
    // section's line.
    const std::string head = Fibre(1, "");
    const int f = static_cast<int>(std::count(head.begin(), head.end(), '\n'));
    const BadNet cases[] = {
        {"[controller]\n[network]\nbogus = 1\n", 3, "unknown key 'bogus'"},
        {"[controller]\n[network]\nlocal_ip = 10.0.0\n", 3, "bad IPv4 address"},
        {"[controller]\n[network]\nhttp_port = 65536\n", 3, "port from 0 to 65535"},
        {"[controller]\n[network]\ncommunity = 12345678901234567\n", 3, "longer than 16"},
        {"[controller]\n[network]\ntime_zone = 256\n", 3, "from 0 to 255"},
        {Fibre(1, "[network]\nsnmp_path = 4\n"), f + 2, "snmp_path: setup field 53 is not in"},
        {"[controller]\n[hostname]\nnickname = x\n", 2, "needs its wwn"},
        {"[controller]\n[hostname]\nwwn = 1234\n", 3, "16 hex digits"},
        {"[controller]\n[hostname]\nwwn = 2100000000000001\nnickname = 123456789012345678901234\n", 4,
         "longer than 23"},
        {"[controller]\n[hostname]\nwwn = 2100000000000001\n", 2, "setup field 24 is not in"},
        {Fibre(1, "[hostfilter]\nvolume = 3\nwwn = 2100000000000001\n"), f + 1, "volume 3, which is not defined"},
        {Fibre(1, "[hostfilter]\nwwn = 2100000000000001\n"), f + 1, "needs its volume"},
        {Fibre(1, "[hostfilter]\nvolume = 0\n"), f + 1, "needs its wwn"},
        {Fibre(1, "[hostfilter]\nvolume = 0\nwwn = 21\n"), f + 3, "16 hex digits"},
        {"[controller]\nmac = 00:11:22\n", 2, "six hex bytes"},
    };
    for (const BadNet& c : cases) {
        sim::Scenario sc;
        std::string err;
        ASSERT_FALSE(sim::ParseScenario(c.text, "bad.scn", &sc, &err)) << c.text;
        // rfind starting at 0 can only match at position 0, so this checks that the message begins
        // with the file name and line.
        EXPECT_EQ(err.rfind("bad.scn:" + std::to_string(c.line) + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
    }
    // Nine filters do not fit one volume; twenty-one names do not fit field
    // 24 of layout 1 (20 records).
    std::string nine, names;
    // Fifteen digits plus one gives 16 hex digits for wwns 1 to 9. The names use fourteen digits
    // plus 10 to 30, which makes twenty-one names.
    for (int i = 1; i <= 9; ++i) nine += "[hostfilter]\nvolume = 0\nwwn = 210000000000000" + std::to_string(i) + "\n";
    for (int i = 10; i <= 30; ++i) names += "[hostname]\nwwn = 21000000000000" + std::to_string(i) + "\n";
    sim::Scenario sc;
    std::string err;
    EXPECT_FALSE(sim::ParseScenario(Fibre(1, nine), "bad.scn", &sc, &err));
    EXPECT_NE(err.find("at most 8 host filters"), std::string::npos) << err;
    EXPECT_FALSE(sim::ParseScenario(Fibre(1, names), "bad.scn", &sc, &err));
    EXPECT_NE(err.find("beyond setup field 24"), std::string::npos) << err;
    // Layout 3 takes the same twenty-one names that layout 1 refuses.
    EXPECT_TRUE(sim::ParseScenario(Fibre(3, names), "ok.scn", &sc, &err)) << err;
}

// ---- commands -------------------------------------------------------------------------

Bytes Send(sim::SimController& c, uint8_t code, const Bytes& data) {
    // Request frames the code and data; the raw reply is returned for StatusOf to read.
    Bytes f = Request(code, data);
    return c.HandleFrame(f.data(), f.size());
}

TEST(SimNetCommands, DhcpAndTheLocalAddress) {
    sim::SimController c(MustParse("[controller]\nip = 192.168.0.100\n").state);
    // With flag 1, the setup keeps DHCP on and the given address. The running address
    // sys.ipAddress stays at the scenario's 192.168.0.100.
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_DHCP, {1, 10, 0, 0, 5})), 'A');
    EXPECT_EQ(FieldBytes(c.State(), FLD_DHCP), Bytes{1});
    EXPECT_EQ(FieldBytes(c.State(), FLD_IP_ADDRESS), (Bytes{10, 0, 0, 5}));
    EXPECT_EQ(Bytes(c.State().sys.ipAddress, c.State().sys.ipAddress + 4), (Bytes{192, 168, 0, 100}));
    // With flag 0, the given address becomes the running one and the setup's DHCP flag goes to 0.
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_DHCP, {0, 10, 0, 0, 6})), 'A');
    EXPECT_EQ(Bytes(c.State().sys.ipAddress, c.State().sys.ipAddress + 4), (Bytes{10, 0, 0, 6}));
    EXPECT_EQ(FieldBytes(c.State(), FLD_DHCP), Bytes{0});
    // Refused are a flag of 2, four bytes and six bytes.
    for (const Bytes& bad : {Bytes{2, 1, 2, 3, 4}, Bytes{0, 1, 2, 3}, Bytes{0, 1, 2, 3, 4, 5}})
        EXPECT_EQ(StatusOf(Send(c, CMD_SET_DHCP, bad)), 'G');
    // The refusals leave the last stored address in place.
    EXPECT_EQ(FieldBytes(c.State(), FLD_IP_ADDRESS), (Bytes{10, 0, 0, 6}));
}

TEST(SimNetCommands, HardwareAddressNeedsItsGuard) {
    sim::SimController c(MustParse("[controller]\n").state);
    // The request is 23 bytes: the value 8, the eight-byte signature, zeros up to 17 bytes, then
    // the six address bytes.
    Bytes d{8};
    d.insert(d.end(), kMacSignature, kMacSignature + 8);
    d.resize(17, 0);
    for (uint8_t b : {0x00, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0}) d.push_back(b);
    Bytes wrongGuard = d, padded = d, shortData(d.begin(), d.end() - 1), first = d;
    // wrongGuard flips a bit inside the signature, and padded puts 1 in the zero padding.
    // shortData lacks the last address byte, and first changes byte 0 from 8 to 7.
    wrongGuard[3] ^= 1;
    padded[12] = 1;
    first[0] = 7;
    for (const Bytes& bad : {wrongGuard, padded, shortData, first}) EXPECT_EQ(StatusOf(Send(c, CMD_SET_MAC, bad)), 'G');
    // Byte 1 of the address is still 0 after the refusals; the accepted request then makes it
    // 0xA0.
    EXPECT_EQ(c.State().sys.fibreNameSeed[1], 0);
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_MAC, d)), 'A');
    EXPECT_EQ(Bytes(c.State().sys.fibreNameSeed, c.State().sys.fibreNameSeed + 6),
              (Bytes{0x00, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0}));
}

TEST(SimNetCommands, TerminalPort) {
    sim::SimController c(MustParse("[controller]\n").state);
    // Of the six bytes, the first three are stored in termPort.
    EXPECT_EQ(StatusOf(Send(c, CMD_SET_TERMPORT, {1, 7, 1, 1, 0, 0})), 'A');
    EXPECT_EQ(Bytes(c.State().termPort, c.State().termPort + 3), (Bytes{1, 7, 1}));
    // Each refused case differs from an accepted shape in one place: byte 0 at 2, byte 1 at 8,
    // byte 2 at 0, byte 3 at 2, byte 4 at 1, or only five bytes.
    for (const Bytes& bad : {Bytes{2, 0, 1, 0, 0, 0}, Bytes{0, 8, 1, 0, 0, 0}, Bytes{0, 0, 0, 0, 0, 0},
                             Bytes{0, 0, 1, 2, 0, 0}, Bytes{0, 0, 1, 0, 1, 0}, Bytes{0, 0, 1, 0, 0}})
        EXPECT_EQ(StatusOf(Send(c, CMD_SET_TERMPORT, bad)), 'G');
    // The refusals leave the first port setting in place.
    EXPECT_EQ(Bytes(c.State().termPort, c.State().termPort + 3), (Bytes{1, 7, 1}));
}

}  // namespace
}  // namespace zv
