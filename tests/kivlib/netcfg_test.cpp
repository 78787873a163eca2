// The management port, mail, SNMP and NTP settings of the library: address
// texts, the field each writer writes (offset, width, bytes), the port rule
// (72 without I/O on a controller without the management port), the order
// of the checks, texts cut to their field, the per-recipient bytes of
// fields 99 and 100, the record reads with their pre-fills, and the three
// commands of their own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kivlib/netcfg.h"
#include "setup_rig.h"

namespace zv {
namespace {

using test::Bytes;
using test::Letter;
using test::Rig;

// ---- texts ----------------------------------------------------------------------

TEST(NetText, Ipv4AsTheClassicParserReadsIt) {
    const struct {
        const char* text;
        bool ok;
        uint8_t b[4];
    } cases[] = {
        {"192.168.0.1", true, {0xC0, 0xA8, 0x00, 0x01}},
        {"10.1", true, {10, 0, 0, 1}},                 // the last part fills 24 bits
        {"10.1.2", true, {10, 1, 0, 2}},               // ... or 16
        {"167772161", true, {10, 0, 0, 1}},            // one part: all 32 bits
        {"0x0A.0.0.011", true, {10, 0, 0, 9}},         // hexadecimal and octal parts
        {"0XFF.0377.0.0", true, {255, 255, 0, 0}},
        {"1.2.65535", true, {1, 2, 0xFF, 0xFF}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"255.255.255.254", true, {255, 255, 255, 254}},
        {"10.0.0.256", false, {}},
        {"255.255.255.255", false, {}},                // the parser's failure value
        {"0xffffffff", false, {}},
        {"4294967295", false, {}},
        {"4294967296", false, {}},
        {"1.2.65536", false, {}},
        {"1.16777216", false, {}},
        {"256.1", false, {}},
        {"1.2.3.4.5", false, {}},
        {"1.2.3.", false, {}},
        {"1..3.4", false, {}},
        {".1.2.3", false, {}},
        {"", false, {}},
        {"08.1.1.1", false, {}},                       // 8 is no octal digit
        {"0x.1.1.1", false, {}},
        {"1.2.3.4x", false, {}},
        {"1.2.3.4 ", false, {}},
        {" 1.2.3.4", false, {}},
        {"-1.2.3.4", false, {}},
        {"a.b.c.d", false, {}},
    };
    for (const auto& c : cases) {
        // Pre-filled with 0xEE, so for an accepted text any byte the parser left unwritten shows
        // up in the comparison.
        uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(ParseIpv4Text(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(Bytes(out, out + 4), Bytes(c.b, c.b + 4)) << c.text;
        }
    }
    uint8_t out[4];
    // A null text is refused, like an empty one.
    EXPECT_FALSE(ParseIpv4Text(nullptr, out));
    const uint8_t ip[4] = {192, 168, 1, 20};
    EXPECT_EQ(FormatIpv4(ip), "192.168.1.20");
}

TEST(NetText, HexTextOfExactlyItsLength) {
    uint8_t mac[6];
    // Two hex digits per byte, in either case. Separators, one digit too few or too many, a
    // non-hex digit or a leading space all fail.
    ASSERT_TRUE(ParseHexText("00a0B0c0D0e0", mac, 6));
    EXPECT_EQ(Bytes(mac, mac + 6), (Bytes{0x00, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0}));
    // The MAC is formatted in upper case with hyphens, a form ParseHexText itself refuses.
    EXPECT_EQ(FormatMac(mac), "00-A0-B0-C0-D0-E0");
    for (const char* bad : {"00-A0-B0-C0-D0-E0", "00a0b0c0d0e", "00a0b0c0d0e0f", "00a0b0c0d0eg", "", " 0a0b0c0d0e0"})
        EXPECT_FALSE(ParseHexText(bad, mac, 6)) << bad;
    uint8_t wwn[8];
    ASSERT_TRUE(ParseHexText("1234567890123456", wwn, 8));
    EXPECT_EQ(FormatHex(wwn, 8), "1234567890123456");
    EXPECT_FALSE(ParseHexText("123456789012345", wwn, 8));
}

// Each display table maps an index to its text and turns an index it does not hold, such as 75 or
// 6 here, into Unknown(n).
TEST(NetText, TablesOfTheDisplays) {
    EXPECT_EQ(nettexts::kTimeZone.Of(0), "(GMT-12:00)International Date Line West");
    EXPECT_EQ(nettexts::kTimeZone.Of(60), "(GMT+08:00)Taipei");
    EXPECT_EQ(nettexts::kTimeZone.Of(74), "(GMT+13:00)Nuku'alofa");
    EXPECT_EQ(nettexts::kTimeZone.Of(75), "Unknown(75)");
    EXPECT_EQ(nettexts::kMailLevel.Of(4), "Information(Send All Event)");
    EXPECT_EQ(nettexts::kSnmpTrapLevel.Of(5), "Notification For No Event");
    EXPECT_EQ(nettexts::kSnmpTrapLevel.Of(6), "Unknown(6)");
}

// ---- writers -----------------------------------------------------------------------

// The one setup write a call made: offset, length and data.
struct Write {
    // The offset in the setup image and the bytes written there.
    uint32_t offset;
    Bytes data;
};
// Collects the writes made through EXT_WRITE_SETUP_B. In each payload that Ext returns, the 32-bit
// offset starts at byte 11, the 16-bit length at byte 15 and the data at byte 17. Writes in the
// EXT_WRITE_SETUP_A form are not collected.
std::vector<Write> Writes(const Rig& r) {
    std::vector<Write> out;
    for (const Bytes& d : r.fw->Ext(EXT_WRITE_SETUP_B)) {
        const uint32_t len = rd16(d.data() + 15);
        out.push_back(Write{rd32(d.data() + 11), Bytes(d.begin() + 17, d.begin() + 17 + len)});
    }
    return out;
}

// The bytes of a fixed-width text field: s is cut to width and zero-filled behind, so a text that
// fills the field, such as "ABCDEFGHIJKLMNOP" in 16, has no terminating zero.
Bytes Text(const std::string& s, size_t width) {
    Bytes b(width, 0);
    std::memcpy(b.data(), s.data(), s.size() < width ? s.size() : width);
    return b;
}

TEST(NetWriters, EachWritesItsFieldWhole) {
    using W = std::function<uint32_t(CKivlibALL&)>;
    // Each row holds a writer, its layout-0 offset and the exact bytes. Indexed fields step by
    // their width: trap addresses are 4 bytes from 220, so index 2 is at 228, and trap ports are 2
    // bytes from 232, low byte first (0xABCD gives CD AB). Recipient 1's level and notice sit at
    // 157 and 158; recipients 2 to 4 use one byte each of fields 99 and 100, so recipient 3's
    // level is at 800 and recipient 4's notice at 804.
    const struct {
        const char* name;
        W call;
        uint32_t offset;   // layout 0
        Bytes data;
    } cases[] = {
        {"netmask", [](CKivlibALL& l) { return l.KivSetEthernetMask("255.255.255.0"); }, 20, {255, 255, 255, 0}},
        {"gateway 10.1", [](CKivlibALL& l) { return l.KivSetGatewayIp("10.1"); }, 136, {10, 0, 0, 1}},
        {"smtp server", [](CKivlibALL& l) { return l.KivSetMailSmtpIp("192.168.0.1"); }, 160, {192, 168, 0, 1}},
        {"trap 3", [](CKivlibALL& l) { return l.KivSetSnmpTrapIp(2, "10.0.0.9"); }, 228, {10, 0, 0, 9}},
        {"trap port 1", [](CKivlibALL& l) { return l.KivSetSnmpTrapPort(0, 162); }, 232, {162, 0}},
        {"trap port 2 zero", [](CKivlibALL& l) { return l.KivSetSnmpTrapPort(1, 0); }, 234, {0, 0}},
        {"trap port 3", [](CKivlibALL& l) { return l.KivSetSnmpTrapPort(2, 0xABCD); }, 236, {0xCD, 0xAB}},
        {"community cut to 16", [](CKivlibALL& l) { return l.KivSetSnmpCommunity("ABCDEFGHIJKLMNOPQRST"); }, 626,
         Text("ABCDEFGHIJKLMNOP", 16)},
        {"community empty", [](CKivlibALL& l) { return l.KivSetSnmpCommunity(""); }, 626, Bytes(16, 0)},
        {"contact", [](CKivlibALL& l) { return l.KivSetSnmpContact("ops"); }, 642, Text("ops", 32)},
        {"location cut to 32", [](CKivlibALL& l) { return l.KivSetSnmpLocation(std::string(40, 'L').c_str()); },
         674, Bytes(32, 'L')},
        {"name", [](CKivlibALL& l) { return l.KivSetSnmpName("array"); }, 706, Text("array", 32)},
        {"snmp level", [](CKivlibALL& l) { return l.KivSetSnmpEvtLevel(4); }, 238, {4}},
        {"snmp path", [](CKivlibALL& l) { return l.KivSetSnmpPath(4); }, 797, {4}},
        {"ntp 1", [](CKivlibALL& l) { return l.KivSetNtpIp(0, "129.6.15.28"); }, 744, {129, 6, 15, 28}},
        {"ntp 2", [](CKivlibALL& l) { return l.KivSetNtpIp(1, "1.2.3.4"); }, 748, {1, 2, 3, 4}},
        {"time zone 74", [](CKivlibALL& l) { return l.KivSetTimeZone(74); }, 741, {74}},
        {"daylight saving", [](CKivlibALL& l) { return l.KivSetDayLightSaving(1); }, 742, {1}},
        {"level of recipient 1", [](CKivlibALL& l) { return l.KivSetMailEvtLevel(2, 1); }, 157, {2}},
        {"level of recipient 3", [](CKivlibALL& l) { return l.KivSetMailEvtLevel(3, 3); }, 800, {3}},
        {"level of recipient 4", [](CKivlibALL& l) { return l.KivSetMailEvtLevel(1, 4); }, 801, {1}},
        {"notice of recipient 1", [](CKivlibALL& l) { return l.KivSetMailNoEvtFor24Hours(7, 1); }, 158, {1}},
        {"notice of recipient 2", [](CKivlibALL& l) { return l.KivSetMailNoEvtFor24Hours(1, 2); }, 802, {1}},
        {"notice off, recipient 4", [](CKivlibALL& l) { return l.KivSetMailNoEvtFor24Hours(0, 4); }, 804, {0}},
    };
    for (const auto& c : cases) {
        // Each row gets a fresh rig, so exactly one write is expected from each call.
        Rig r(0);
        ASSERT_EQ(c.call(r.lib), 0u) << c.name;
        const auto w = Writes(r);
        ASSERT_EQ(w.size(), 1u) << c.name;
        EXPECT_EQ(w[0].offset, c.offset) << c.name;
        EXPECT_EQ(w[0].data, c.data) << c.name;
        // The firmware's setup image must also hold the bytes, so the write reached the stored
        // field and not just the wire.
        EXPECT_EQ(Bytes(r.fw->setup.begin() + c.offset, r.fw->setup.begin() + c.offset + c.data.size()), c.data)
            << c.name;
    }
}

TEST(NetWriters, FieldsMoveWithTheLayout) {
    // Layout 3 moves most fields far up the image, and the time zone lands at 642, where layout 0
    // keeps the SNMP contact.
    Rig r(3);
    ASSERT_EQ(r.lib.KivSetMailEvtLevel(3, 3), 0u);   // byte 1 of field 99
    ASSERT_EQ(r.lib.KivSetNtpIp(1, "1.2.3.4"), 0u);
    ASSERT_EQ(r.lib.KivSetTimeZone(60), 0u);
    ASSERT_EQ(r.lib.KivSetSnmpContact("c"), 0u);
    const auto w = Writes(r);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].offset, 86811u);
    EXPECT_EQ(w[1].offset, 86760u);
    EXPECT_EQ(w[2].offset, 642u);
    EXPECT_EQ(w[3].offset, 86660u);
    // The path exists only in layout 0.
    EXPECT_EQ(r.lib.KivSetSnmpPath(4), 72u);
}

TEST(NetWriters, RefusedBeforeAnyExchange) {
    using W = std::function<uint32_t(CKivlibALL&)>;
    // Each row gives the refusal with the management port and without it. 6 comes from an argument
    // check and 72 from the port check, so the pair shows which check runs first: a mail level of
    // 5 gives 6 either way, while a recipient of 5 is checked after the port and gives 72 without
    // it.
    const struct {
        const char* name;
        W call;
        uint32_t withPort, withoutPort;
    } cases[] = {
        // Writers that need the port check it first ...
        {"netmask absent", [](CKivlibALL& l) { return l.KivSetEthernetMask(nullptr); }, 6, 72},
        {"gateway 10.0.0.256", [](CKivlibALL& l) { return l.KivSetGatewayIp("10.0.0.256"); }, 6, 72},
        {"smtp all ones", [](CKivlibALL& l) { return l.KivSetMailSmtpIp("255.255.255.255"); }, 6, 72},
        {"trap index 3", [](CKivlibALL& l) { return l.KivSetSnmpTrapIp(3, "1.2.3.4"); }, 6, 72},
        {"ntp index 2", [](CKivlibALL& l) { return l.KivSetNtpIp(2, "1.2.3.4"); }, 6, 72},
        {"contact absent", [](CKivlibALL& l) { return l.KivSetSnmpContact(nullptr); }, 6, 72},
        {"notice recipient 0", [](CKivlibALL& l) { return l.KivSetMailNoEvtFor24Hours(1, 0); }, 6, 72},
        {"account too long", [](CKivlibALL& l) { return l.KivSetMailSmtpLoginAccount(std::string(50, 'a').c_str(), "pw"); },
         6, 72},
        // ... the level checks come before it ...
        {"mail level 5", [](CKivlibALL& l) { return l.KivSetMailEvtLevel(5, 1); }, 6, 6},
        {"snmp level 5", [](CKivlibALL& l) { return l.KivSetSnmpEvtLevel(5); }, 6, 6},
        {"mail level recipient 5", [](CKivlibALL& l) { return l.KivSetMailEvtLevel(1, 5); }, 6, 72},
        {"mail entry 5", [](CKivlibALL& l) {
             _MAIL_ADDR e{};
             return l.KivSetMailAddr(5, &e);
         }, 6, 6},
        {"mail entry absent", [](CKivlibALL& l) { return l.KivSetMailAddr(0, nullptr); }, 6, 6},
        // ... and these do not need the port at all.
        {"time zone 75", [](CKivlibALL& l) { return l.KivSetTimeZone(75); }, 6, 6},
        {"daylight saving 2", [](CKivlibALL& l) { return l.KivSetDayLightSaving(2); }, 6, 6},
        {"path 5", [](CKivlibALL& l) { return l.KivSetSnmpPath(5); }, 6, 6},
        {"trap port index 3", [](CKivlibALL& l) { return l.KivSetSnmpTrapPort(3, 1); }, 6, 6},
        {"community absent", [](CKivlibALL& l) { return l.KivSetSnmpCommunity(nullptr); }, 6, 6},
        {"dhcp absent address", [](CKivlibALL& l) { return l.KivSetDhcpIp(1, nullptr); }, 6, 6},
        {"dhcp 1.2.3.4.5", [](CKivlibALL& l) { return l.KivSetDhcpIp(1, "1.2.3.4.5"); }, 6, 6},
        {"mac absent", [](CKivlibALL& l) { return l.KivSetMacAddr(nullptr); }, 6, 6},
        {"terminal a=2", [](CKivlibALL& l) { return l.KivSetTermPort(2, 0, 0); }, 6, 6},
        {"terminal b=8", [](CKivlibALL& l) { return l.KivSetTermPort(0, 8, 0); }, 6, 6},
        {"terminal c=2", [](CKivlibALL& l) { return l.KivSetTermPort(0, 0, 2); }, 6, 6},
    };
    // Every row runs with hasEthernet set and cleared, each time on a fresh rig.
    for (bool port : {true, false}) {
        for (const auto& c : cases) {
            Rig r(0);
            r.lib.Sys().hasEthernet = port ? 1 : 0;
            const uint32_t want = port ? c.withPort : c.withoutPort;
            EXPECT_EQ(c.call(r.lib), want) << c.name << (port ? "" : " (no port)");
            // Every row here expects a refusal, and a refused call must not have sent any request.
            if (want != 0) {
                EXPECT_TRUE(r.fw->requests.empty()) << c.name;
            }
        }
    }
}

// With hasEthernet 0, the four ungated writers still write one field each, while the gated writers
// and the network read return 72.
TEST(NetWriters, WithoutThePortOnlyTheUngatedOnesWrite) {
    Rig r(0);
    r.lib.Sys().hasEthernet = 0;
    EXPECT_EQ(r.lib.KivSetSnmpCommunity("pub"), 0u);
    EXPECT_EQ(r.lib.KivSetSnmpTrapPort(0, 162), 0u);
    EXPECT_EQ(r.lib.KivSetTimeZone(3), 0u);
    EXPECT_EQ(r.lib.KivSetSnmpPath(0), 0u);
    EXPECT_EQ(Writes(r).size(), 4u);
    r.Clear();
    EXPECT_EQ(r.lib.KivSetSnmpName("x"), 72u);
    EXPECT_EQ(r.lib.KivSetSnmpTrapIp(0, "1.2.3.4"), 72u);
    EXPECT_EQ(r.lib.KivSetMailEvtLevel(1, 1), 72u);
    EXPECT_EQ(r.lib.KivSetHTTPPort(80), 72u);
    _NET_INFO net;
    // Filled with 0x5A, so the check below shows the refused read wrote nothing into the record.
    std::memset(&net, 0x5A, sizeof net);
    EXPECT_EQ(r.lib.KivGetOnBoardNetInfo(&net), 72u);
    EXPECT_EQ(net.dhcp, 0x5A);   // untouched
    EXPECT_TRUE(r.fw->requests.empty());
}

TEST(NetWriters, LoginAccountIsWrittenWholeOrNotAtAll) {
    {
        Rig r(0);
        // A 49-character name and a 19-character password are the longest accepted. Each is
        // written whole, with a trailing zero, into its 50- and 20-byte field at 164 and 606, name
        // first.
        ASSERT_EQ(r.lib.KivSetMailSmtpLoginAccount(std::string(49, 'n').c_str(), std::string(19, 'p').c_str()), 0u);
        const auto w = Writes(r);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[0].offset, 164u);
        EXPECT_EQ(w[0].data, Text(std::string(49, 'n'), 50));
        EXPECT_EQ(w[1].offset, 606u);
        EXPECT_EQ(w[1].data, Text(std::string(19, 'p'), 20));
    }
    // One more character in either text refuses the whole call with 6 before any exchange, so
    // neither field is written.
    for (const auto& refused : {std::make_pair(std::string(50, 'n'), std::string("pw")),
                                std::make_pair(std::string("name"), std::string(20, 'p'))}) {
        Rig r(0);
        EXPECT_EQ(r.lib.KivSetMailSmtpLoginAccount(refused.first.c_str(), refused.second.c_str()), 6u);
        EXPECT_TRUE(r.fw->requests.empty());
    }
    {
        // A failed name write is returned; the password is not attempted.
        Rig r(0);
        r.fw->longWrites = false;
        r.fw->steps.clear();
        // Every setup write, in either form, answers 'E'. The call returns 69, the code of that
        // letter, and the loops below count password writes at 606 in both forms: a 16-bit offset
        // for A, a 32-bit offset for B.
        r.fw->answer = [&r](const test::FakeTransport::Request& q) {
            if (q.code == CMD_EXTENDED && q.data.size() > 9 && (q.data[9] == EXT_WRITE_SETUP_B || q.data[9] == EXT_WRITE_SETUP_A))
                return Letter('E');
            return r.fw->Setup(q);
        };
        EXPECT_EQ(r.lib.KivSetMailSmtpLoginAccount("name", "pw"), 69u);   // status letter E
        size_t passwordWrites = 0;
        for (const Bytes& d : r.fw->Ext(EXT_WRITE_SETUP_A)) passwordWrites += rd16(d.data() + 11) == 606;
        for (const Bytes& d : r.fw->Ext(EXT_WRITE_SETUP_B)) passwordWrites += rd32(d.data() + 11) == 606;
        EXPECT_EQ(passwordWrites, 0u);
    }
    {
        // Only what is given is written; nothing given writes nothing.
        Rig r(0);
        // A null name skips the name write, leaving only the password write at 606.
        EXPECT_EQ(r.lib.KivSetMailSmtpLoginAccount(nullptr, "pw"), 0u);
        ASSERT_EQ(Writes(r).size(), 1u);
        EXPECT_EQ(Writes(r)[0].offset, 606u);
        r.Clear();
        EXPECT_EQ(r.lib.KivSetMailSmtpLoginAccount(nullptr, nullptr), 0u);
        EXPECT_TRUE(r.fw->requests.empty());
    }
}

// Name then password: a password write that fails puts the stored name
// back, and a name that cannot be read first is not overwritten at all.
TEST(NetWriters, AFailedPasswordWritePutsTheNameBack) {
    // Wraps the rig's current answer function: while *left is above zero, a setup write to the
    // given offset in either form answers 'E' and counts down; everything else goes on to the
    // wrapped function.
    auto failAt = [](Rig& r, uint32_t offset, int* left) {
        auto setup = r.fw->answer;
        r.fw->answer = [setup, offset, left](const test::FakeTransport::Request& q) {
            if (*left > 0 && q.code == CMD_EXTENDED && q.data.size() > 14 &&
                ((q.data[9] == EXT_WRITE_SETUP_B && rd32(q.data.data() + 11) == offset) ||
                 (q.data[9] == EXT_WRITE_SETUP_A && rd16(q.data.data() + 11) == offset))) {
                --*left;
                return Letter('E');
            }
            return setup(q);
        };
    };
    Rig r(0);
    // The stored name that the call must put back.
    std::memcpy(r.fw->setup.data() + 164, "old-name", 8);
    int left = 2;   // both forms of the password write fail
    failAt(r, 606, &left);
    // The password failure comes back as 69 only after the old name, read before the name write,
    // has been put back across all 50 bytes; the password field stays zero.
    EXPECT_EQ(r.lib.KivSetMailSmtpLoginAccount("new-name", "pw"), 69u);
    EXPECT_EQ(Bytes(r.fw->setup.begin() + 164, r.fw->setup.begin() + 214), Text("old-name", 50));
    EXPECT_EQ(Bytes(r.fw->setup.begin() + 606, r.fw->setup.begin() + 626), Bytes(20, 0));

    // The name cannot be read: nothing is written.
    Rig unread(0);
    // Every page read answers 'E', so the stored name cannot be read first; the call returns 69
    // with no setup write at all.
    unread.fw->pageFault = [](uint8_t) { return Letter('E'); };
    unread.Clear();
    EXPECT_EQ(unread.lib.KivSetMailSmtpLoginAccount("new-name", "pw"), 69u);
    EXPECT_TRUE(Writes(unread).empty());
}

TEST(NetWriters, MailAddressEntryAllSeventyBytes) {
    // A mail entry is 70 bytes: a 20-byte name, then a 50-byte address. Entry 0 starts at 256 and
    // entry n at 256 + 70·n, so entry 4 is at 536. Each entry is written as one 70-byte field.
    Rig r(2);
    _MAIL_ADDR e;
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.name, "Ops", 3);
    std::memset(e.addr, 'a', sizeof e.addr);
    ASSERT_EQ(r.lib.KivSetMailAddr(0, &e), 0u);
    ASSERT_EQ(r.lib.KivSetMailAddr(4, &e), 0u);
    const auto w = Writes(r);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].offset, 256u);
    EXPECT_EQ(w[1].offset, 536u);
    EXPECT_EQ(w[1].data, Bytes(reinterpret_cast<uint8_t*>(&e), reinterpret_cast<uint8_t*>(&e) + 70));
}

TEST(NetCommands, DhcpMacAndTerminalPortBytes) {
    Rig r(0);
    ASSERT_EQ(r.lib.KivSetDhcpIp(1, "192.168.0.100"), 0u);
    ASSERT_EQ(r.lib.KivSetDhcpIp(0, "10.1"), 0u);
    const auto dhcp = r.fw->Sent(CMD_SET_DHCP);
    ASSERT_EQ(dhcp.size(), 2u);
    EXPECT_EQ(dhcp[0], (Bytes{0x01, 0xC0, 0xA8, 0x00, 0x64}));
    EXPECT_EQ(dhcp[1], (Bytes{0x00, 10, 0, 0, 1}));
    const uint8_t mac[6] = {0x00, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
    ASSERT_EQ(r.lib.KivSetMacAddr(mac), 0u);
    // The MAC command is 23 bytes: the byte 8, the 8-byte kMacSignature, zeros up to byte 17, then
    // the six address bytes.
    Bytes want{8};
    want.insert(want.end(), kMacSignature, kMacSignature + 8);
    want.resize(17, 0);
    want.insert(want.end(), mac, mac + 6);
    EXPECT_EQ(r.fw->Sent(CMD_SET_MAC), std::vector<Bytes>{want});
    ASSERT_EQ(r.lib.KivSetTermPort(1, 7, 1), 0u);
    // The three settings go out followed by the bytes 1, 0, 0.
    EXPECT_EQ(r.fw->Sent(CMD_SET_TERMPORT), std::vector<Bytes>{(Bytes{1, 7, 1, 1, 0, 0})});
    // Firmware answers for itself.
    r.fw->Push(Letter('G'));
    EXPECT_EQ(r.lib.KivSetDhcpIp(5, "1.2.3.4"), 71u);
}

// ---- reads ---------------------------------------------------------------------------

void Put(Rig& r, uint32_t offset, const Bytes& b) { std::copy(b.begin(), b.end(), r.fw->setup.begin() + offset); }

TEST(NetReads, NetworkRecordFromFieldsAndCache) {
    // In layout 0, the DHCP flag is read from 150, the address from 16, the mask from 20 and the
    // gateway from 136. The HTTP, Telnet and SMTP ports are low-first 16-bit values at 214, 240
    // and 770 (50 00 is 80). The current address and MAC come from the cached system information.
    Rig r(0);
    Put(r, 150, {1});
    Put(r, 16, {192, 168, 1, 20});
    Put(r, 20, {255, 255, 0, 0});
    Put(r, 136, {192, 168, 1, 1});
    Put(r, 214, {0x50, 0x00});
    Put(r, 240, {0x17, 0x00});
    Put(r, 770, {0x19, 0x00});
    const uint8_t current[4] = {10, 9, 8, 7}, mac[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(r.lib.Sys().ipAddress, current, 4);
    std::memcpy(r.lib.Sys().fibreNameSeed, mac, 6);
    _NET_INFO n;
    std::memset(&n, 0, sizeof n);
    ASSERT_EQ(r.lib.KivGetOnBoardNetInfo(&n), 0u);
    EXPECT_EQ(n.dhcp, 1);
    EXPECT_EQ(FormatIpv4(n.localIp), "192.168.1.20");
    EXPECT_EQ(FormatIpv4(n.subnetMask), "255.255.0.0");
    EXPECT_EQ(FormatIpv4(n.gatewayIp), "192.168.1.1");
    EXPECT_EQ(n.httpPort.get(), 80);
    EXPECT_EQ(n.telnetPort.get(), 23);
    EXPECT_EQ(n.smtpPort.get(), 25);
    EXPECT_EQ(FormatIpv4(n.currentIp), "10.9.8.7");
    EXPECT_EQ(FormatMac(n.macAddress), "01-02-03-04-05-06");
    // A null record is refused with 6.
    EXPECT_EQ(r.lib.KivGetOnBoardNetInfo(nullptr), 6u);
}

TEST(NetReads, MailRecordWithThePerRecipientBytes) {
    // In layout 1, the levels and notices of recipients 2 to 4 start at 3993 and 3996, so each
    // array takes recipient 1 from 157 or 158 and the rest from there: levels 2, 3, 4, 1.
    Rig r(1);
    Put(r, 160, {192, 168, 0, 5});
    // All 50 bytes are filled with no terminator, so the account is compared as bytes rather than
    // as a string.
    std::fill(r.fw->setup.begin() + 164, r.fw->setup.begin() + 214, 'A');   // a full-width account
    Put(r, 606, Text("secret", 20));
    Put(r, 256, Text("Sender", 20));
    Put(r, 326 + 20, Text("one@example.com", 50));
    Put(r, 536, Text("Four", 20));
    Put(r, 157, {2});
    Put(r, 3993, {3, 4, 1});
    Put(r, 158, {1});
    Put(r, 3996, {0, 1, 0});
    _MAIL_CONFIG m;
    ASSERT_EQ(r.lib.KivGetMailInfo(&m), 0u);
    EXPECT_EQ(FormatIpv4(m.smtpServerIp), "192.168.0.5");
    EXPECT_EQ(Bytes(m.account, m.account + 50), Bytes(50, 'A'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.password)), "secret");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.sender.name)), "Sender");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.mailTo[0].addr)), "one@example.com");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.mailTo[3].name)), "Four");
    const uint32_t levels[4] = {2, 3, 4, 1}, notices[4] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.evtLevel[i].get(), levels[i]) << i;
        EXPECT_EQ(m.noEvtFor24h[i].get(), notices[i]) << i;
    }
}

// A field that cannot be read keeps its pre-fill, the later fields are
// still read, and the record is not passed off as read.
TEST(NetReads, AFailedFieldFailsTheRecord) {
    Rig r(0);
    Put(r, 164, Text("raidmail", 50));
    Put(r, 606, Text("secret", 20));
    Put(r, 802, {1, 1, 1});
    // Only the first read of page 1 answers 'E'; later reads of it, and reads of other pages, go
    // through.
    int page1 = 0;
    r.fw->pageFault = [&page1](uint8_t page) { return page == 1 && ++page1 == 1 ? Letter('E') : Bytes(); };
    _MAIL_CONFIG m;
    EXPECT_EQ(r.lib.KivGetMailInfo(&m), 69u);   // the password read (page 1) failed
    // The account is read before the failure and keeps its value; the password keeps its zero
    // pre-fill.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.account)), "raidmail");
    EXPECT_EQ(m.password[0], 0);
    EXPECT_EQ(m.noEvtFor24h[3].get(), 1u);      // read after the failure
    page1 = 0;
    Put(r, 150, {1});
    // Now every page-0 read fails: the network read returns 69 and the DHCP flag stays 0, although
    // byte 150 holds 1.
    r.fw->pageFault = [](uint8_t page) { return page == 0 ? Letter('E') : Bytes(); };
    _NET_INFO n;
    std::memset(&n, 0, sizeof n);
    EXPECT_EQ(r.lib.KivGetOnBoardNetInfo(&n), 69u);
    EXPECT_EQ(n.dhcp, 0);
    EXPECT_EQ(n.smtpPort.get(), 0u);
}

TEST(NetReads, SnmpRecordPrefillAndTheMissingPath) {
    {
        Rig r(0);
        Put(r, 220, {10, 0, 0, 1});
        // The second trap port at 234 reads A2 00 as 162, and a community that fills all 16 bytes
        // comes back with no terminator.
        Put(r, 234, {0xA2, 0x00});
        Put(r, 626, Bytes(16, 'C'));   // a full-width community
        Put(r, 238, {3});
        Put(r, 797, {4});
        _SNMP_CONFIG s;
        ASSERT_EQ(r.lib.KivGetSnmpInfo(&s), 0u);
        EXPECT_EQ(FormatIpv4(s.trapIp[0]), "10.0.0.1");
        EXPECT_EQ(s.trapPort[1].get(), 162);
        EXPECT_EQ(Bytes(s.community, s.community + 16), Bytes(16, 'C'));
        EXPECT_EQ(s.evtLevel.get(), 3u);
        EXPECT_EQ(s.path, 4);
    }
    {
        // Layout 1 has no path: every other field is read, the path keeps
        // its blank pre-fill, and the read succeeds.
        Rig r(1);
        Put(r, 238, {2});
        Put(r, 3844, Text("contact", 32));
        _SNMP_CONFIG s;
        ASSERT_EQ(r.lib.KivGetSnmpInfo(&s), 0u);
        // 0x20, a space, is the pre-fill the path keeps.
        EXPECT_EQ(s.path, 0x20);
        EXPECT_EQ(s.evtLevel.get(), 2u);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(s.contact)), "contact");
    }
    {
        // Without any layout every field stays blank and the read fails.
        Rig r(-1, "KIV-7310");
        _SNMP_CONFIG s;
        EXPECT_EQ(r.lib.KivGetSnmpInfo(&s), 72u);
        EXPECT_EQ(s.community[0], 0x20);
        EXPECT_EQ(s.evtLevel.get(), 0u);
    }
}

TEST(NetReads, NtpRecordReadsAsBlanksWhenNothingArrives) {
    // In layout 2, the first NTP server is at 21860, and the time zone and daylight-saving flag
    // are the two bytes at 642, so {74, 1} reads as zone 74 with saving on.
    Rig r(2);
    Put(r, 21860, {129, 6, 15, 28});
    Put(r, 642, {74, 1});
    _NTP_CONFIG n;
    ASSERT_EQ(r.lib.KivGetNtpInfo(&n), 0u);
    EXPECT_EQ(FormatIpv4(n.ntpServerIp[0]), "129.6.15.28");
    EXPECT_EQ(FormatIpv4(n.ntpServerIp[1]), "0.0.0.0");
    EXPECT_EQ(n.timeZone, 74);
    EXPECT_EQ(n.dayLightSaving, 1);
    Rig none(-1, "KIV-7320");
    EXPECT_EQ(none.lib.KivGetNtpInfo(&n), 72u);
    EXPECT_EQ(FormatIpv4(n.ntpServerIp[1]), "32.32.32.32");
    EXPECT_EQ(n.timeZone, 0);
}

}  // namespace
}  // namespace zv
