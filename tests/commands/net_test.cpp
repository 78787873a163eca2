// The net, mail, snmp, ntp and fcc handlers against simulated controllers
// with and without the management port: refusals (nothing sent), the values
// the library refuses, the displays byte for byte and as JSON, what each
// setting writes, the help pages, the network gate and the SMTP password
// kept out of debug dumps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "console/output.h"
#include "golden.h"
#include "kivlib/setup_records.h"
#include "proto/protocol.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::Err;
using zvtest::kFailure;
using zvtest::kNoDevice;
using zvtest::kOk;
using zvtest::kUnsupported;
using zvtest::kWrong;
using zvtest::LineCase;
using zvtest::Rule;
using namespace zv;

namespace {

// The refusal for values that are missing, malformed or out of range.
const std::string kInvalid = Err("Invalid Parameter.");
// The refusal net, mail and ntp give, help included, on a controller without the management port.
const std::string kNoNic = Err("This Controller Has No Onboard NIC.");

// Every line gets its own newline, the last one too, matching output that ends each line.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\n";
    return s;
}

// A controller with the management port (layout 0) and its settings.
std::string PortController(int interface, const std::string& extra = "") {
    // interface sets the mail layout. 2 gives one level and one no-event flag for all recipients;
    // 3 gives each recipient its own (compare MailInfoWithOneLevelForAll and
    // MailInfoPerRecipientOnSas). extra is appended after the [network] keys, and a key repeated
    // there replaces the earlier value, as FullWidthTextsStayInsideTheirField shows.
    return "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\nmax_raidsets = 4\nethernet = 1\n"
           "ip = 192.168.1.20\nmac = 00-1B-4D-02-10-A0\ninterface = " +
           std::to_string(interface) +
           "\n[network]\ndhcp = 0\nlocal_ip = 192.168.1.20\nnetmask = 255.255.255.0\ngateway = 192.168.1.1\n"
           "http_port = 80\ntelnet_port = 23\nsmtp_port = 25\nsmtp_server = 192.168.1.5\nsmtp_account = raidmail\n"
           "smtp_password = MailSecret77\nsender_name = Array\nsender_address = array@example.com\n"
           "mailto1_name = Ops\nmailto1_address = ops@example.com\nmailto3_name = Night\n"
           "mailto3_address = night@example.com\nmail_level1 = 3\nmail_level2 = 4\nmail_no_event1 = 1\n"
           "mail_no_event3 = 1\n" +
           extra;
}

std::string NoPortController() {
    // No management port; in [network], only the SNMP community and contact are set.
    return "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\nmax_raidsets = 4\nethernet = 0\n"
           "interface = 3\n[network]\ncommunity = private\ncontact = nobody\n";
}

// A copy of the controller's setup data (taken while the controller is
// locked).
std::vector<uint8_t> SetupData(CliOnSim& sim) { return sim.server().Controller()->State().setup; }

// The bytes of a setup field of layout 0.
std::vector<uint8_t> Field(CliOnSim& sim, uint32_t field) {
    // Offset and length come from the library's layout-0 table. A failed lookup is recorded but
    // does not stop the test.
    CFieldInfo f;
    EXPECT_TRUE(gettablefieldinfo(0, field, &f));
    const auto s = SetupData(sim);
    // Slices a fresh copy from SetupData, so each call sees the setup as it is at that moment. For
    // example, field 49 is 2 bytes and field 48 is 4.
    return std::vector<uint8_t>(s.begin() + f.offset, s.begin() + f.offset + f.length);
}

// ---- refusals ---------------------------------------------------------------------

TEST(NetRefusals, NothingIsSent) {
    CliOnSim sim(PortController(2), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Every line fails the command's own checks. The cases cover missing or non-numeric p= values,
    // ports 0 and 65536, MAC text that is not exactly 12 hex digits, names of 50, 21 and 51
    // characters, a 20-character password, WWNs of 15 digits or with non-hex digits, a
    // 24-character nickname, negative indexes, and volume number 2^32 + 1, which is refused rather
    // than read as 1.
    const LineCase cases[] = {
        {"net dhcp", 1, kInvalid},
        {"net dhcp p=abc", 1, kInvalid},
        {"net dhcp p=256", 1, kInvalid},
        {"net dhcp p=-1", 1, kInvalid},
        {"net gateway", 1, kInvalid},
        {"net netmask", 1, kInvalid},
        {"net mac", 1, kInvalid},
        {"net mac p=00-A0-B0-C0-D0-E0", 1, Err("Invalid MAC Address.")},
        {"net mac p=00a0b0c0d0e", 1, Err("Invalid MAC Address.")},
        {"net mac p=00a0b0c0d0eg", 1, Err("Invalid MAC Address.")},
        {"net httpport p=0", 1, kInvalid},
        {"net httpport p=65536", 1, kInvalid},
        {"net telnetport", 1, kInvalid},
        {"net smtpport p=25x", 1, kInvalid},
        {"mail ipaddr", 1, kInvalid},
        {"mail account name=12345678901234567890123456789012345678901234567890", 1, kInvalid},
        {"mail account password=12345678901234567890", 1, kInvalid},
        {"mail sender name=123456789012345678901", 1, kInvalid},
        {"mail sender addr=123456789012345678901234567890123456789012345678901", 1, kInvalid},
        {"mail evtlevel p=5", 1, kInvalid},
        {"mail evtlevel", 1, kInvalid},
        {"mail noevtfor24h p=2", 1, kInvalid},
        {"snmp ipaddr1", 1, kInvalid},
        {"snmp port2 p=65700", 1, kInvalid},
        {"snmp port1 p=-1", 1, kInvalid},
        {"snmp port3 p=x", 1, kInvalid},
        {"snmp community", 1, kInvalid},
        {"snmp evtlevel p=5", 1, kInvalid},
        {"snmp path p=6", 1, kInvalid},
        {"ntp ipaddr2", 1, kInvalid},
        {"ntp timezone p=75", 1, kInvalid},
        {"ntp daylightsaving p=3", 1, kInvalid},
        {"fcc nameadd", 1, Err("Missing P Number.")},
        {"fcc nameadd p=abc", 1, Err("Missing P Number.")},
        {"fcc nameadd p=240", 1, kInvalid},
        {"fcc nameadd p=-17", 1, kInvalid},
        {"fcc nameadd wwn=123456789012345", 1, kInvalid},
        {"fcc nameadd wwn=12345678901234zz", 1, kInvalid},
        {"fcc nameadd wwn=1234567890123456 nickname=123456789012345678901234", 1, kInvalid},
        {"fcc nameadd p=4 nickname=123456789012345678901234", 1, kInvalid},
        {"fcc namedel", 1, Err("Missing index Number.")},
        {"fcc namedel idx=x", 1, Err("Missing index Number.")},
        {"fcc namedel idx=-1", 1, Err("idx cannot < 0.")},
        {"fcc namedel idx=257", 1, kInvalid},
        {"fcc filterinfo", 1, Err("VolumeSet# Is Missing.")},
        {"fcc filterinfo vol=x", 1, Err("VolumeSet# Is Missing.")},
        {"fcc filterinfo vol=4294967297", 1, Err("VolumeSet# Is Missing.")},
        {"fcc filteradd wwn=1234567890123456", 1, Err("VolumeSet# Is Missing.")},
        {"fcc filteradd vol=1 mode=2", 1, Err("Invalid Parameter of [mode].")},
        {"fcc filteradd vol=1 mode=-1", 1, Err("Invalid Parameter of [mode].")},
        {"fcc filteradd vol=1 type=2", 1, Err("Invalid Parameter of [type].")},
        {"fcc filteradd vol=1 wwn=12345678", 1, kInvalid},
        {"fcc filteradd vol=1 wwn=1234567890123456 mask=FFFF", 1, kInvalid},
        {"fcc filterdel vol=1", 1, Err("Index Number Is Missing.")},
        {"fcc filterdel vol=1 idx=-1", 1, Err("Index# Can Not < 0.")},
        {"fcc filterdel vol=1 idx=300", 1, kInvalid},
        {"fcc filterdel idx=1", 1, Err("VolumeSet# Is Missing.")},
    };
    // Counted once before all cases, so the final check covers every one of them.
    const uint64_t before = sim.server().ServedTotal();
    RunCases(sim, cases, sizeof cases / sizeof cases[0]);
    // An unchanged total means every refusal happened without a single request to the controller.
    EXPECT_EQ(sim.server().ServedTotal(), before);
}

TEST(NetRefusals, ValuesThatFitReachTheLibrary) {
    CliOnSim sim(PortController(2), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::vector<uint8_t> before = SetupData(sim);
    // These lines pass the command's checks, so the library or controller decides. The library
    // refuses ports 8191 and 7168 (the reserved range 7168..8191), an address byte of 256, the
    // all-ones netmask, a five-part address, a host name as mail server, path 5, daylight saving 2
    // and an empty NTP address, and p=-16 reaches nameadd. The fcc lines get the controller's
    // answers: no volume set 3 (rc 18) and no lists in layout 0 (rc 72).
    const LineCase cases[] = {
        {"net httpport p=8191", 6, kWrong},
        {"net telnetport p=7168", 6, kWrong},
        {"net gateway p=10.0.0.256", 6, kWrong},
        {"net netmask p=255.255.255.255", 6, kWrong},
        {"net ipaddr p=1.2.3.4.5", 6, kWrong},
        {"mail ipaddr p=mail.example.com", 6, kWrong},
        {"snmp ipaddr3 p=10.1.1", 0, kOk},   // three parts: 10.1.0.1
        {"snmp path p=5", 6, kWrong},
        {"ntp daylightsaving p=2", 6, kWrong},
        {"ntp ipaddr1 p=", 6, kWrong},
        {"fcc nameadd p=-16", 6, kWrong},    // a name whose first word is zero
        {"fcc filterinfo vol=3", 18, kNoDevice},
        // Layout 0 has no fibre-channel lists.
        {"fcc namedel idx=0", 72, kUnsupported},
        {"fcc nameinfo", 72, kUnsupported},
    };
    RunCases(sim, cases, sizeof cases / sizeof cases[0]);
    std::vector<uint8_t> after = SetupData(sim);
    // The three-part address 10.1.1 is stored as 10, 1, 0, 1, because its last part fills the low
    // two bytes.
    EXPECT_EQ(Field(sim, 48), (std::vector<uint8_t>{10, 1, 0, 1}));
    // Bytes 228..231 are the only ones allowed to differ. Copying their old values back lets the
    // whole-setup comparison prove nothing else was written.
    std::copy(before.begin() + 228, before.begin() + 232, after.begin() + 228);
    EXPECT_EQ(after, before);   // nothing else was written
}

TEST(NetRefusals, GateOfTheNetworkSetsAndSnmpOnItsOwn) {
    CliOnSim sim(NoPortController(), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // net, mail and ntp refuse everything here, help included. The snmp writers are refused by the
    // controller with rc 72, except evtlevel p=5, which the range check stops first.
    const LineCase cases[] = {
        {"net info", 1, kNoNic},
        {"net -help", 1, kNoNic},
        {"net", 1, kNoNic},
        {"mail info", 1, kNoNic},
        {"mail ?", 1, kNoNic},
        {"ntp info", 1, kNoNic},
        {"ntp timezone p=1", 1, kNoNic},
        {"snmp contact p=x", 72, kUnsupported},
        {"snmp name p=x", 72, kUnsupported},
        {"snmp location p=x", 72, kUnsupported},
        {"snmp ipaddr1 p=1.2.3.4", 72, kUnsupported},
        {"snmp evtlevel p=1", 72, kUnsupported},
        {"snmp evtlevel p=5", 1, kInvalid},
    };
    const uint64_t before = sim.server().ServedTotal();
    RunCases(sim, cases, sizeof cases / sizeof cases[0]);
    EXPECT_EQ(sim.server().ServedTotal(), before);
    // The ungated writers still write.
    EXPECT_EQ(sim.Run("snmp community p=pub").out, kOk);
    EXPECT_EQ(sim.Run("snmp port1 p=162").out, kOk);
    // 162 is stored low byte first in the 2-byte field.
    EXPECT_EQ(Field(sim, 49), (std::vector<uint8_t>{162, 0}));
    CliRun r = sim.Run("snmp info");
    EXPECT_EQ(r.rc, 0);
    // Only the community line is shown, although the scenario also sets a contact.
    EXPECT_EQ(r.out, "The SNMP Information\n" + Rule(75) + "[SNMP System Configurations]\n" +
                         "  Community               : pub\n" + Rule(75) + kOk);
}

// ---- displays --------------------------------------------------------------------------

TEST(NetDisplays, NetInfo) {
    CliOnSim sim(PortController(2), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    CliRun r = sim.Run("net info");
    EXPECT_EQ(r.rc, 0);
    // The whole display is compared character for character, padding included.
    EXPECT_EQ(r.out, "The EtherNet Information\n" + Rule(75) +
                         Lines({"DHCP                                       : Disabled",
                                "Local IP Address(Used If DHCP Disabled)    : 192.168.1.20",
                                "Gateway IP Address(Used If DHCP Disabled)  : 192.168.1.1",
                                "Subnet Mask(Used If DHCP Disabled)         : 255.255.255.0",
                                "HTTP Port Number(7168..8191 Is Reserved)   : 80",
                                "Telnet Port Number(7168..8191 Is Reserved) : 23",
                                "SMTP Port Number(7168..8191 Is Reserved)   : 25",
                                "Current IP Address                         : 192.168.1.20",
                                "EtherNet MAC Address                       : 00-1B-4D-02-10-A0"}) +
                         Rule(75) + kOk);
}

TEST(NetDisplays, MailInfoWithOneLevelForAll) {
    CliOnSim sim(PortController(2), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    CliRun r = sim.Run("mail info");
    EXPECT_EQ(r.rc, 0);
    // With interface 2, mail_level1 = 3 is the single level, shown as Warning, and mail_no_event1
    // = 1 shows as YES. Recipients 2 and 4, which are unset, show empty values.
    EXPECT_EQ(r.out, "Alert By Mail Configuration\n" + Rule(77) +
                         Lines({"[SMTP Server Configuration]",
                                "  SMTP Server IP Address    : 192.168.1.5         ",
                                "[Mail Address Configurations]",
                                "  Sender Name               : Array",
                                "  Mail Address              : array@example.com",
                                "  Account                   : raidmail",
                                "  MailTo Name1              : Ops",
                                "  MailTo Address1           : ops@example.com",
                                "  MailTo Name2              : ",
                                "  MailTo Address2           : ",
                                "  MailTo Name3              : Night",
                                "  MailTo Address3           : night@example.com",
                                "  MailTo Name4              : ",
                                "  MailTo Address4           : ",
                                "[Event Notification Configurations]",
                                "  Event Notification Level  : Warning(Send Urgent, Serious And Warning Event)",
                                "  Notification For No Event : YES"}) +
                         Rule(77) + kOk);
    // The scenario's SMTP password never appears in the display.
    EXPECT_EQ(r.out.find("MailSecret"), std::string::npos);
}

TEST(NetDisplays, MailInfoPerRecipientOnSas) {
    // With interface 3, each recipient has its own block. mailto2 has level 4 and no flag
    // (Information, Disabled). mailto3 has no level (0, Disabled) but a flag of 1. The level 9 and
    // flag 2 added for mailto4 show as Unknown(9) and Unknown(2).
    CliOnSim sim(PortController(3, "mail_level4 = 9\nmail_no_event4 = 2\n"), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    CliRun r = sim.Run("mail info");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "Alert By Mail Configuration\n" + Rule(77) +
                         Lines({"[SMTP Server Configuration]",
                                "  SMTP Server IP Address    : 192.168.1.5         ",
                                "[Mail Address Configurations]",
                                "  Sender                    : \"Array\"<array@example.com>",
                                "  Account                   : raidmail",
                                "[Event Notification Configurations]",
                                "  MailTo1",
                                "    Recipient               : \"Ops\"<ops@example.com>",
                                "    Notification Level      : Warning(Send Urgent, Serious And Warning Event)",
                                "    For No Event Within 24H : Enabled(Notify User If No Event Within 24H)",
                                "  MailTo2",
                                "    Recipient               : \"\"<>",
                                "    Notification Level      : Information(Send All Event)",
                                "    For No Event Within 24H : Disabled",
                                "  MailTo3",
                                "    Recipient               : \"Night\"<night@example.com>",
                                "    Notification Level      : Disabled(No Event Notification Will Be Sent)",
                                "    For No Event Within 24H : Enabled(Notify User If No Event Within 24H)",
                                "  MailTo4",
                                "    Recipient               : \"\"<>",
                                "    Notification Level      : Unknown(9)",
                                "    For No Event Within 24H : Unknown(2)"}) +
                         Rule(77) + kOk);
}

// Texts as wide as their field print whole and stop there.
TEST(NetDisplays, FullWidthTextsStayInsideTheirField) {
    // Each text is exactly as wide as its display field allows: 50, 20, 50, 16 and 32 characters.
    const std::string account(50, 'A'), name(20, 'N'), address(50, 'E'), community(16, 'C'), contact(32, 'K');
    CliOnSim sim(PortController(2, "smtp_account = " + account + "\nsender_name = " + name +
                                       "\nsender_address = " + address + "\ncommunity = " + community +
                                       "\ncontact = " + contact + "\n"),
                 true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string mail = sim.Run("mail info").out;
    // The newline right after each text shows that nothing runs past the field.
    EXPECT_NE(mail.find("  Sender Name               : " + name + "\n"), std::string::npos);
    EXPECT_NE(mail.find("  Mail Address              : " + address + "\n"), std::string::npos);
    EXPECT_NE(mail.find("  Account                   : " + account + "\n"), std::string::npos);
    const std::string snmp = sim.Run("snmp info").out;
    EXPECT_NE(snmp.find("  Community               : " + community + "\n"), std::string::npos);
    EXPECT_NE(snmp.find("  sysContact.0            : " + contact + "\n"), std::string::npos);
}

TEST(NetDisplays, SnmpInfoFullAndThePath) {
    // snmp_path = 4 selects the PCI inband path. Trap 3 has a port but no address. snmp_level 5
    // shows as notification for no event, although the evtlevel command refuses p=5. The quotes
    // around the location do not reach the display.
    CliOnSim sim(PortController(2, "trap1_ip = 10.0.0.9\ntrap1_port = 162\ntrap3_port = 1162\ncommunity = public\n"
                                   "contact = ops\nsnmp_name = array-1\nlocation = \"Rack 4\"\nsnmp_level = 5\n"
                                   "snmp_path = 4\n"),
                 true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string head = "The SNMP Information\n" + Rule(75) +
                             Lines({"[SNMP Trap Configurations]",
                                    "  SNMP Trap IP Address #1 : 10.0.0.9               port: 162",
                                    "  SNMP Trap IP Address #2 : 0.0.0.0                port: 0",
                                    "  SNMP Trap IP Address #3 : 0.0.0.0                port: 1162",
                                    "[SNMP System Configurations]", "  Community               : public",
                                    "  sysContact.0            : ops", "  sysName.0               : array-1",
                                    "  sysLocation.0           : Rack 4", "[SNMP Trap Notification Configurations]",
                                    "  Event Notification      : Notification For No Event"});
    CliRun r = sim.Run("snmp info");
    EXPECT_EQ(r.rc, 0);
    // Path 4 shows YES. After snmp path p=0 the display shows NO and is otherwise identical.
    EXPECT_EQ(r.out, head + "  SNMP Through PCI Inband : YES (Ethernet SNMP Is Disabled)\n" + Rule(75) + kOk);
    ASSERT_EQ(sim.Run("snmp path p=0").out, kOk);
    r = sim.Run("snmp info");
    EXPECT_EQ(r.out, head + "  SNMP Through PCI Inband : NO (Ethernet SNMP Is Enabled)\n" + Rule(75) + kOk);
}

TEST(NetDisplays, NtpInfo) {
    // time_zone 60 shows as GMT+08:00 and daylight_saving 1 shows as Disabled.
    CliOnSim sim(PortController(2, "ntp_server1 = 129.6.15.28\ntime_zone = 60\ndaylight_saving = 1\n"), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string head = "The NTP Information\n" + Rule(75) +
                             Lines({"[NTP Server Configurations]", "  NTP Server IP Address #1  : 129.6.15.28         ",
                                    "  NTP Server IP Address #2  : 0.0.0.0             ", "[Time Zone Configurations]"});
    CliRun r = sim.Run("ntp info");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, head + "  Time Zone                 : (GMT+08:00)Taipei\n" +
                         "  Automatic Daylight Saving : Disabled\n" + Rule(75) + kOk);
    ASSERT_EQ(sim.Run("ntp timezone p=74").out, kOk);
    // Zone 74 is the last of the 75. p=0 turns daylight saving on: the display reads Enabled
    // afterwards.
    ASSERT_EQ(sim.Run("ntp daylightsaving p=0").out, kOk);
    r = sim.Run("ntp info");
    EXPECT_EQ(r.out, head + "  Time Zone                 : (GMT+13:00)Nuku'alofa\n" +
                         "  Automatic Daylight Saving : Enabled\n" + Rule(75) + kOk);
}

TEST(NetDisplays, HostNamesAndFiltersOfTheShippedFibreController) {
    // The shipped fibre scenario has two host names, with filters on volume sets 1 and 2.
    CliOnSim sim("fibre");
    ASSERT_TRUE(sim.ok()) << sim.error();
    CliRun r = sim.Run("fcc nameinfo");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "Fibre Channel Host Name List\n#    Host WWN            Nick Name\n" + Rule(75) +
                         "1    210000E08B050504    host-a              \n"
                         "2    210000E08B050505    host-b              \n" +
                         Rule(75) + kOk);
    r = sim.Run("fcc filterinfo vol=1");
    EXPECT_EQ(r.rc, 0);
    const std::string head = "#   Type     Mode  Range Mask        Host WWN          Nick Name\n" + Rule(75);
    // The heading shows the channel and LUN of the volume set.
    EXPECT_EQ(r.out, "Fibre Channel Volume Set Host Filters (Ch0/LUN:0,N0.0)\n" + head +
                         "1   Include  R/W   FFFFFFFFFFFFFFFF  210000E08B050504  host-a                  \n"
                         "2   Exclude  RO    FFFFFFFFFFFFFF00  210000E08B050505  host-b                  \n" +
                         Rule(75) + kOk);
    // A filter whose host is not listed shows 23 blanks.
    ASSERT_EQ(sim.Run("fcc namedel idx=2").out, kOk);
    // After host-b is deleted, volume set 2's filter still shows its WWN, but the nickname column
    // is 24 spaces.
    r = sim.Run("fcc filterinfo vol=2");
    EXPECT_EQ(r.out, "Fibre Channel Volume Set Host Filters (Ch1/LUN:1,N0.1)\n" + head +
                         "1   Include  R/W   FFFFFFFFFFFFFFFF  210000E08B050505  " + std::string(24, ' ') + "\n" +
                         Rule(75) + kOk);
    // Volume 3 is on both channels: port 0, no filters yet.
    r = sim.Run("fcc filterinfo vol=3");
    EXPECT_EQ(r.out, "Fibre Channel Volume Set Host Filters (Ch0/LUN:2,N0.2)\n" + head + Rule(75) + kOk);
    r = sim.Run("fcc filterinfo vol=4");
    // Volume set 4 does not exist on this controller.
    EXPECT_EQ(r.rc, 18);
    EXPECT_EQ(r.out, kNoDevice);
}

TEST(NetDisplays, AFailedHostNameReadEndsTheFilterRows) {
    CliOnSim sim("fibre");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The filter list and the first name list are read; the second name
    // list read fails.
    int reads = 0;
    auto page = sim.server().Controller()->GetHandler(CMD_EXTENDED);
    // The wrapper answers the second page-1 setup read with status 'E' and passes every other
    // request to the saved handler. Byte 9 is checked against the extended opcode and byte 11
    // against the page, and both exist only when n > 11. reads is captured by reference and the
    // saved handler by value.
    sim.server().Controller()->SetHandler(CMD_EXTENDED, [&reads, page](sim::SimController& c, const uint8_t* d,
                                                                       size_t n) {
        // Field 24 of layout 1 starts in page 1: the name list reads.
        if (n > 11 && d[9] == EXT_GET_SETUP_PAGE && d[11] == 1 && ++reads == 2) return sim::SimReply::Status('E');
        return page(c, d, n);
    });
    CliRun r = sim.Run("fcc filterinfo vol=1");
    // The first row, whose name was read, is printed and closed with the rule before the error.
    // The failed read gives rc 69.
    EXPECT_EQ(r.rc, 69);
    EXPECT_EQ(r.out, "Fibre Channel Volume Set Host Filters (Ch0/LUN:0,N0.0)\n"
                     "#   Type     Mode  Range Mask        Host WWN          Nick Name\n" +
                         Rule(75) + "1   Include  R/W   FFFFFFFFFFFFFFFF  210000E08B050504  host-a                  \n" +
                         Rule(75) + "GuiErrMsg<0x45>: No VolumeSet.\n");
}

// ---- what the settings write --------------------------------------------------------------

TEST(NetSettings, DhcpAndAddressKeepWhatTheyShouldKeep) {
    // DHCP starts enabled.
    CliOnSim sim(PortController(2, "dhcp = 1\n"), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // dhcp sends the address the port uses now.
    EXPECT_EQ(sim.Run("net dhcp p=0").out, kOk);
    // Turning DHCP off also writes the address the port is using now.
    EXPECT_EQ(Field(sim, FLD_DHCP), std::vector<uint8_t>{0});
    EXPECT_EQ(Field(sim, FLD_IP_ADDRESS), (std::vector<uint8_t>{192, 168, 1, 20}));
    // ipaddr keeps the DHCP setting.
    EXPECT_EQ(sim.Run("net dhcp p=1").out, kOk);
    // ipaddr changes the address and leaves DHCP as it was.
    EXPECT_EQ(sim.Run("net ipaddr p=10.0.0.5").out, kOk);
    EXPECT_EQ(Field(sim, FLD_DHCP), std::vector<uint8_t>{1});
    EXPECT_EQ(Field(sim, FLD_IP_ADDRESS), (std::vector<uint8_t>{10, 0, 0, 5}));
    EXPECT_NE(sim.Run("net info").out.find("DHCP                                       : Enabled\n"),
              std::string::npos);
    // Values other than 0 and 1 go to the firmware, which refuses them.
    CliRun r = sim.Run("net dhcp p=2");
    // 2 passes the command's check and is refused by the firmware with rc 71.
    EXPECT_EQ(r.rc, 71);
    // The hardware address.
    EXPECT_EQ(sim.Run("net mac p=00a0b0c0d0e0").out, kOk);
    std::vector<uint8_t> mac;
    {
        auto ctl = sim.server().Controller();
        // The six bytes of the new hardware address appear in the controller's fibreNameSeed.
        mac.assign(ctl->State().sys.fibreNameSeed, ctl->State().sys.fibreNameSeed + 6);
    }
    EXPECT_EQ(mac, (std::vector<uint8_t>{0x00, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0}));
}

TEST(NetSettings, MailEditsKeepWhatIsNotGiven) {
    CliOnSim sim(PortController(2), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Field 69 is mailto3's entry: 20 bytes of name, then the address.
    const auto recipient3 = Field(sim, 69);
    // NULL clears the name, keeps the address, rewrites the entry.
    EXPECT_EQ(sim.Run("mail mailto3 name=NULL").out, kOk);
    // NULL zeroes the 20 name bytes and leaves the address bytes as they were.
    auto e = Field(sim, 69);
    EXPECT_EQ(std::vector<uint8_t>(e.begin(), e.begin() + 20), std::vector<uint8_t>(20, 0));
    EXPECT_EQ(std::vector<uint8_t>(e.begin() + 20, e.end()), std::vector<uint8_t>(recipient3.begin() + 20, recipient3.end()));
    // The sender with no keys is rewritten unchanged.
    const auto sender = Field(sim, 66);
    // mail sender with no keys writes back the same bytes.
    EXPECT_EQ(sim.Run("mail sender").out, kOk);
    EXPECT_EQ(Field(sim, 66), sender);
    // password=null clears the password and rewrites the name unchanged.
    EXPECT_EQ(sim.Run("mail account password=null").out, kOk);
    EXPECT_EQ(Field(sim, FLD_SMTP_PASSWORD), std::vector<uint8_t>(20, 0));
    auto account = Field(sim, FLD_SMTP_ACCOUNT);
    EXPECT_EQ(std::string(account.begin(), account.begin() + 8), "raidmail");
    // On a controller with one level for all, the per-recipient keys are
    // ignored: nothing is written.
    const std::vector<uint8_t> before = SetupData(sim);
    // On interface 2, evtlevel= and noevtfor24h= after mailtoN are ignored, even noevtfor24h=9: rc
    // is 0 and the setup is unchanged byte for byte.
    CliRun r = sim.Run("mail mailto2 evtlevel=3 noevtfor24h=9");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, kOk);
    EXPECT_EQ(SetupData(sim), before);
    // Names and addresses as wide as the entry fit.
    EXPECT_EQ(sim.Run("mail mailto4 name=" + std::string(20, 'n') + " addr=" + std::string(50, 'a')).out, kOk);
    e = Field(sim, 70);
    EXPECT_EQ(std::string(e.begin(), e.end()), std::string(20, 'n') + std::string(50, 'a'));
    // The one-level commands write their single-byte fields.
    EXPECT_EQ(sim.Run("mail evtlevel p=4").out, kOk);
    EXPECT_EQ(Field(sim, FLD_MAIL_EVENT_LEVEL), std::vector<uint8_t>{4});
    EXPECT_EQ(sim.Run("mail noevtfor24h p=0").out, kOk);
    EXPECT_EQ(Field(sim, FLD_MAIL_NO_EVENT_NOTICE), std::vector<uint8_t>{0});
}

TEST(NetSettings, PerRecipientLevelsOnSas) {
    CliOnSim sim(PortController(3), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Setup byte 799 is byte 0 of field 99, and it is the only byte that changes.
    std::vector<uint8_t> before = SetupData(sim);
    // Only byte 0 of field 99 changes.
    EXPECT_EQ(sim.Run("mail mailto2 evtlevel=3").out, kOk);
    std::vector<uint8_t> after = SetupData(sim);
    EXPECT_EQ(after[799], 3);
    after[799] = before[799];
    EXPECT_EQ(after, before);
    EXPECT_EQ(sim.Run("mail mailto4 noevtfor24h=1 evtlevel=2").out, kOk);
    // Field 99 holds the levels of mailto2, mailto3 and mailto4 in that order, and field 100 their
    // no-event flags. mailto2 has its new 3 and its unset flag 0, mailto3 keeps 0 and the
    // scenario's 1, and mailto4 gets 2 and 1.
    EXPECT_EQ(Field(sim, 99), (std::vector<uint8_t>{3, 0, 2}));
    EXPECT_EQ(Field(sim, 100), (std::vector<uint8_t>{0, 1, 1}));
    // A bad level refuses the whole command before anything is written.
    before = SetupData(sim);
    // Level 5, flag 2 and a 21-character name each stop the whole command with nothing written,
    // even when a valid name=x comes with them.
    CliRun r = sim.Run("mail mailto1 evtlevel=5 name=x");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, kInvalid + kFailure);
    r = sim.Run("mail mailto1 noevtfor24h=2 name=x");
    EXPECT_EQ(r.out, kInvalid + kFailure);
    r = sim.Run("mail mailto1 name=123456789012345678901");
    EXPECT_EQ(r.out, kInvalid + kFailure);
    EXPECT_EQ(SetupData(sim), before);
    // The recipient's level shows under its heading.
    EXPECT_EQ(sim.Run("mail mailto2 evtlevel=4").out, kOk);
    const std::string info = sim.Run("mail info").out;
    EXPECT_NE(info.find("  MailTo2\n    Recipient               : \"\"<>\n"
                        "    Notification Level      : Information(Send All Event)\n"),
              std::string::npos);
}

TEST(NetSettings, FailedReadOfTheMailSettingsEndsTheEdit) {
    CliOnSim sim(PortController(3), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // A single reply with status E fails the first read, and the edit stops with rc 69.
    ASSERT_TRUE(sim.host().Fault("status=E,code=31,count=1"));
    CliRun r = sim.Run("mail mailto1 name=x");
    EXPECT_EQ(r.rc, 69);
    EXPECT_EQ(r.out, "GuiErrMsg<0x45>: No VolumeSet.\n");
    // Only the password's page fails: the account is not rewritten with an
    // empty password.
    int page1 = 0;
    auto ext = sim.server().Controller()->GetHandler(CMD_EXTENDED);
    // This wrapper fails only the first page-1 setup read and passes every later request to the
    // saved handler.
    sim.server().Controller()->SetHandler(CMD_EXTENDED, [&page1, ext](sim::SimController& c, const uint8_t* d,
                                                                      size_t n) {
        if (n > 11 && d[9] == EXT_GET_SETUP_PAGE && d[11] == 1 && ++page1 == 1) return sim::SimReply::Status('E');
        return ext(c, d, n);
    });
    r = sim.Run("mail account name=x");
    EXPECT_EQ(r.out, "GuiErrMsg<0x45>: No VolumeSet.\n");
    // The account was not written: the name still does not start with 'x', and the password keeps
    // the scenario's value.
    EXPECT_NE(Field(sim, FLD_SMTP_ACCOUNT)[0], 'x');
    const auto pw = Field(sim, FLD_SMTP_PASSWORD);
    EXPECT_EQ(std::string(pw.begin(), pw.begin() + 12), "MailSecret77");
}

TEST(NetSettings, SnmpAndNtpValues) {
    CliOnSim sim(PortController(2), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Each of these is accepted. The bytes stored for them are checked below.
    const LineCase cases[] = {
        {"snmp community p=ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, kOk},
        {"snmp location p=Basement", 0, kOk},
        {"snmp location p=null", 0, kOk},
        {"snmp port2 p=65535", 0, kOk},
        {"snmp port1 p=0", 0, kOk},
        {"snmp ipaddr2 p=0x0a.0.0.011", 0, kOk},
        {"snmp evtlevel p=4", 0, kOk},
        {"snmp path p=4", 0, kOk},
        {"ntp ipaddr2 p=10.1", 0, kOk},
        {"ntp timezone p=74", 0, kOk},
    };
    RunCases(sim, cases, sizeof cases / sizeof cases[0]);
    const auto community = Field(sim, FLD_SNMP_COMMUNITY);
    // The 26-letter community is cut to its first 16 letters.
    EXPECT_EQ(std::string(community.begin(), community.end()), "ABCDEFGHIJKLMNOP");
    // location null zeroes all 32 bytes.
    EXPECT_EQ(Field(sim, FLD_SNMP_LOCATION), std::vector<uint8_t>(32, 0));
    // 65535 is stored as FF FF, and port1 0 as two zeros.
    EXPECT_EQ(Field(sim, 50), (std::vector<uint8_t>{0xFF, 0xFF}));
    EXPECT_EQ(Field(sim, 49), (std::vector<uint8_t>{0, 0}));
    // 0x0a.0.0.011 is read with a hex part and an octal part: 0x0a is 10 and 011 is 9, giving 10,
    // 0, 0, 9.
    EXPECT_EQ(Field(sim, 47), (std::vector<uint8_t>{10, 0, 0, 9}));
    EXPECT_EQ(Field(sim, FLD_SNMP_EVENT_LEVEL), std::vector<uint8_t>{4});
    EXPECT_EQ(Field(sim, FLD_SNMP_PATH), std::vector<uint8_t>{4});
    // The two-part 10.1 has a last part that fills the low three bytes, giving 10, 0, 0, 1.
    EXPECT_EQ(Field(sim, FLD_NTP_SERVER2), (std::vector<uint8_t>{10, 0, 0, 1}));
    EXPECT_EQ(Field(sim, FLD_NTP_TIME_ZONE), std::vector<uint8_t>{74});
}

// ---- fibre-channel lists ------------------------------------------------------------------

TEST(NetFibre, NameAddForms) {
    CliOnSim sim("fibre");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The p form builds the host itself: p=4 gives WWN 1414141414141414 and nickname n4.
    EXPECT_EQ(sim.Run("fcc nameadd p=4").out, kOk);
    EXPECT_EQ(sim.Run("fcc nameadd wwn=1234567890abcdef nickname=WWN-1").out, kOk);
    EXPECT_EQ(sim.Run("fcc nameadd wwn=2000000000000001").out, kOk);
    // A second p=4 is refused because that host is already listed. With five entries, idx 0 and
    // idx 6 are refused as well.
    EXPECT_EQ(sim.Run("fcc nameadd p=4").out, kWrong);   // listed already
    EXPECT_EQ(sim.Run("fcc namedel idx=0").out, kWrong);
    EXPECT_EQ(sim.Run("fcc namedel idx=6").out, kWrong);
    const std::string list = sim.Run("fcc nameinfo").out;
    EXPECT_NE(list.find("3    1414141414141414    n4                  \n"), std::string::npos) << list;
    EXPECT_NE(list.find("4    1234567890ABCDEF    WWN-1               \n"), std::string::npos) << list;
    EXPECT_NE(list.find("5    2000000000000001                        \n"), std::string::npos) << list;
    // The p form's nickname: "n4", its zero, then spaces.
    const std::vector<uint8_t> s = SetupData(sim);
    // Host-name records start at setup byte 644 and are 32 bytes each. The third is at 644 + 64 =
    // 708, with its nickname starting at byte 9.
    const size_t third = 644 + 2 * 32;
    EXPECT_EQ(std::string(s.begin() + third + 9, s.begin() + third + 12), std::string("n4\0", 3));
    EXPECT_EQ(std::string(s.begin() + third + 12, s.begin() + third + 32), std::string(20, ' '));
}

TEST(NetFibre, FilterAddTakesWwnAndMaskAndDeleteKeepsTheMarker) {
    CliOnSim sim("fibre");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Without a name the filter is refused by the library.
    EXPECT_EQ(sim.Run("fcc filteradd vol=3 mask=FFFFFFFFFFFFFFFF").out, kWrong);
    // Volume 3 is on both channels (port 0), SCSI ID 0, LUN 2.
    EXPECT_EQ(sim.Run("fcc filteradd vol=3 wwn=210000E08B050504 mask=FFFFFFFFFFFFFFFF mode=1 type=1").out, kOk);
    EXPECT_EQ(sim.Run("fcc filteradd vol=3 wwn=210000E08B050505").out, kOk);
    std::vector<uint8_t> s = SetupData(sim);
    // Filter lists start at 1284 with 160 bytes per volume set, so volume set 3's list is at 1284
    // + 320 = 1604. Each record is 20 bytes.
    const size_t at = 1284 + 160 * 2;
    // The first add, with mode=1 type=1, leaves 0x8002 at offset 18 of record 0. The second, added
    // with defaults, leaves 0 there in record 1.
    EXPECT_EQ(rd16(s.data() + at + 18), 0x8002);
    EXPECT_EQ(rd16(s.data() + at + 20 + 18), 0);
    std::string info = sim.Run("fcc filterinfo vol=3").out;
    // mode=1 type=1 shows as Exclude and RO. The defaults give Include, R/W and a zero mask.
    EXPECT_NE(info.find("1   Exclude  RO    FFFFFFFFFFFFFFFF  210000E08B050504  host-a"), std::string::npos) << info;
    EXPECT_NE(info.find("2   Include  R/W   0000000000000000  210000E08B050505  host-b"), std::string::npos) << info;
    // Deleting filter 1 moves host-b's filter up and zeroes record 1's first four bytes, but
    // record 0 still holds 0x8002 at offset 18.
    EXPECT_EQ(sim.Run("fcc filterdel vol=3 idx=1").out, kOk);
    s = SetupData(sim);
    EXPECT_EQ(rd16(s.data() + at + 18), 0x8002);   // record 0 keeps the marker
    EXPECT_EQ(rd32(s.data() + at + 20), 0u);
    info = sim.Run("fcc filterinfo vol=3").out;
    EXPECT_NE(info.find("1   Include  R/W   0000000000000000  210000E08B050505  host-b"), std::string::npos) << info;
    // Index 2 with one filter left is refused, and so is index 0. Volume set 9 does not exist.
    EXPECT_EQ(sim.Run("fcc filterdel vol=3 idx=2").out, kWrong);
    EXPECT_EQ(sim.Run("fcc filterdel vol=3 idx=0").out, kWrong);
    EXPECT_EQ(sim.Run("fcc filterdel vol=9 idx=1").out, kNoDevice);
    // Volume 1 and 2's lists are untouched.
    EXPECT_NE(sim.Run("fcc filterinfo vol=1").out.find("2   Exclude  RO"), std::string::npos);
}

TEST(NetFibre, FullListOfEightFilters) {
    CliOnSim sim("fibre");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Volume set 2 starts with one filter, so these seven fill its eight 20-byte records. i stays
    // below 10, so each WWN has 16 digits.
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(sim.Run("fcc filteradd vol=2 wwn=30000000000000" + std::string(i < 10 ? "0" : "") +
                          std::to_string(i)).out,
                  kOk)
            << i;
    // A ninth filter is refused by the library.
    EXPECT_EQ(sim.Run("fcc filteradd vol=2 wwn=3000000000000009").out, kWrong);
    const std::string info = sim.Run("fcc filterinfo vol=2").out;
    // Row 8 is the seventh filter added.
    EXPECT_NE(info.find("8   Include  R/W   0000000000000000  3000000000000007"), std::string::npos) << info;
    // Volume 3's list (the next 160 bytes) is untouched.
    EXPECT_EQ(rd32(SetupData(sim).data() + 1284 + 160 * 2), 0u);
}

// ---- help pages ---------------------------------------------------------------------------

TEST(NetHelp, NetPageExactly) {
    CliOnSim sim(PortController(2), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string page = zvtest::Golden("help/sata/net.txt");   // the whole page
    // An empty page would let a missing golden file pass against a command that prints nothing.
    ASSERT_FALSE(page.empty());
    // All four ways of asking for help print the same page.
    for (const char* line : {"net -help", "net ?", "net -h", "net"}) {
        CliRun r = sim.Run(line);
        EXPECT_EQ(r.rc, 0) << line;
        EXPECT_EQ(r.out, page) << line;
    }
    // The page never mentions mac, although net mac works (see
    // DhcpAndAddressKeepWhatTheyShouldKeep).
    EXPECT_EQ(page.find("mac"), std::string::npos);
}

TEST(NetHelp, FccPageExactly) {
    CliOnSim sim("fibre");
    ASSERT_TRUE(sim.ok()) << sim.error();
    CliRun r = sim.Run("fcc ?");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, zvtest::Golden("help/fibre/fcc.txt"));   // the whole page, as one-shot prints it
    // What the page shows works.
    EXPECT_EQ(sim.Run("fcc nameadd wwn=1234567890123456 nickname=WWN-1").out, kOk);
    EXPECT_EQ(sim.Run("fcc filteradd vol=1 wwn=1234567890123456 mask=FFFFFFFFFFFFFFFF mode=0 type=0").out, kOk);
}

// Lines of a page between two markers (both included).
std::string Between(const std::string& page, const std::string& from, const std::string& to) {
    // to is searched only from where from was found, so an earlier match of to is skipped. If
    // either is missing the result is empty, and the comparison with the expected text fails.
    const size_t a = page.find(from);
    const size_t b = page.find(to, a == std::string::npos ? 0 : a);
    if (a == std::string::npos || b == std::string::npos) return "";
    // Both markers are included in the result.
    return page.substr(a, b + to.size() - a);
}

TEST(NetHelp, MailPageFollowsTheLayout) {
    CliOnSim sata(PortController(2), true), sas(PortController(3), true);
    ASSERT_TRUE(sata.ok() && sas.ok());
    // sata uses interface 2 and sas uses interface 3.
    const std::string a = sata.Run("mail -help").out, b = sas.Run("mail -help").out;
    const std::string head = "\nSub-Command & Parameters Of [ mail ]\nSub-Command Description\n" + Rule(79);
    EXPECT_EQ(a.substr(0, head.size()), head);
    const std::string tail = Lines({"info        Parameter: None.", "            Fn: Display Mail Notification Information.",
                                    "            Command: mail info [Enter]", ""}) +
                             Rule(79);
    // Both pages end with the info entry and the rule.
    EXPECT_EQ(a.substr(a.size() - tail.size()), tail);
    EXPECT_EQ(b.substr(b.size() - tail.size()), tail);
    // On interface 2, a mailto entry takes only name and addr; the level and flag have subcommands
    // of their own.
    EXPECT_EQ(Between(a, "mailto2 ", "Mailto2.\n"),
              Lines({"mailto2     Parameter: [name=<xxx | NULL>] [addr=<xxx | NULL>].",
                     "            Fn: MailTo2 Mail Address Setting.",
                     "            Ex: Set The MailTo2 Mail Address Name=RaidAlerts, Addr=raid.alerts@example.com",
                     "            Command: mail mailto2 name=RaidAlerts addr=raid.alerts@example.com[Enter]",
                     "            Note: Use The Value \"NULL\" To Clear The Field Of Mailto2."}));
    EXPECT_NE(a.find("evtlevel    Parameter: <p=0(Disabled) | 1(Urgent) | 2(Serious) | 3(Warning) |\n"
                     "                          4(Information)>\n"),
              std::string::npos);
    EXPECT_NE(a.find("noevtfor24h Parameter: <p=0(Disabled) | 1(Enabled)>\n"), std::string::npos);
    // On interface 3, the mailto entry carries evtlevel and noevtfor24h itself, and the standalone
    // subcommands are absent.
    EXPECT_EQ(Between(b, "mailto3 ", "Mailto3.\n"),
              Lines({"mailto3     Parameter: [name=<xxx | NULL>] ", "                       [addr=<xxx | NULL>] ",
                     "                       [evtlevel=<0(Disabled) | 1(Urgent) | 2(Serious) | ",
                     "                                  3(Warning) | 4(Information)>]",
                     "                       [noevtfor24h=<0(Disabled) | 1(Enabled)>]",
                     "            Fn: MailTo3 Configuration.",
                     "            Ex: Set The MailTo3 Mail Address Name=RaidAlerts, Addr=raid.alerts@example.com",
                     "            Command: mail mailto3 name=RaidAlerts addr=raid.alerts@example.com[Enter]",
                     "            Ex: Set The MailTo3 Event Notification Level To \"WARNING\"",
                     "            Command: mail mailto3 evtlevel=3[Enter]",
                     "            Note: Use The Value \"NULL\" To Clear The Field Of Mailto3."}));
    EXPECT_EQ(b.find("evtlevel    Parameter"), std::string::npos);
    EXPECT_EQ(b.find("noevtfor24h Parameter"), std::string::npos);
    EXPECT_NE(a.find("            Command: mail account name=raidmail password=9517[Enter]\n"), std::string::npos);
}

TEST(NetHelp, SnmpAndNtpPages) {
    CliOnSim sim(PortController(2), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string snmp = sim.Run("snmp ?").out;
    const std::string snmpHead = "\nSub-Command & Parameters Of [ snmp ]\nSub-Command Description\n" + Rule(79);
    EXPECT_EQ(snmp.substr(0, snmpHead.size()), snmpHead);
    // The slice stops at the first [Enter] after port2.
    EXPECT_EQ(Between(snmp, "port2 ", "[Enter]\n"),
              Lines({"port2       Parameter: <p=xxx>", "            Fn: SNMP Port#2 Settings.",
                     "            Ex: Set SNMP Port#2 To [162].", "            Command: snmp port2 p=162 [Enter]"}));
    EXPECT_EQ(Between(snmp, "community ", "Community.\n"),
              Lines({"community   Parameter: <p=xxx>", "            Fn: SNMP Community String Settings.",
                     "            Ex: Set SNMP Community To [quorin].",
                     "            Command: snmp community p=quorin [Enter]",
                     "            Note: Use The Value \"NULL\" To Clear The Field Of Community."}));
    EXPECT_NE(snmp.find("path        Parameter: <p=0(Default) | 4(PCI Inband)\n"), std::string::npos);
    const std::string snmpTail = "            Command: snmp info [Enter]\n" + Rule(79);
    EXPECT_EQ(snmp.substr(snmp.size() - snmpTail.size()), snmpTail);
    const std::string ntp = sim.Run("ntp ?").out;
    EXPECT_NE(ntp.find("timezone    Parameter: <p=xxx>\n            0 = (GMT-12:00)International Date Line West\n"),
              std::string::npos);
    EXPECT_NE(ntp.find("            74 = (GMT+13:00)Nuku'alofa\n            \n            Fn: Time Zone Settings.\n"),
              std::string::npos);
    // The page says p=0 means Enabled, which agrees with what NtpInfo shows.
    EXPECT_NE(ntp.find("\n\ndaylightsaving  Parameter: <p=0(Enabled) | 1(Disabled)>\n"), std::string::npos);
    const std::string ntpTail = "            Command: ntp info [Enter]\n" + Rule(79);
    EXPECT_EQ(ntp.substr(ntp.size() - ntpTail.size()), ntpTail);
    size_t zones = 0;
    // Each hit moves at past its start, so no hit is counted twice. The 75 zones are those
    // numbered 0 to 74.
    for (size_t at = 0; (at = ntp.find(" = (GMT", at)) != std::string::npos; ++at) ++zones;
    EXPECT_EQ(zones, 75u);
}

// ---- the SMTP password in debug dumps ----------------------------------------------------

TEST(NetSecrets, SmtpPasswordStaysOutOfDumps) {
    CliOnSim sim(PortController(2), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Turns on debug dumps for both runs. gDebugOutput is set back to 0 afterwards.
    sim.cli().KivSetCallBack(dbgcallback);
    gDebugOutput = 1;
    std::string dumps;
    {
        zvtest::CaptureStdout cap;
        CliRun info = sim.Run("mail info");
        CliRun set = sim.Run("mail account password=NewMailPw9");
        // Collects both runs' own output and whatever the dumps wrote straight to standard output.
        dumps = info.out + set.out + cap.Text();
    }
    gDebugOutput = 0;
    const std::string bytes = zvtest::DumpedBytes(dumps);
    // More than 10000 dumped bytes shows the dumps really ran.
    EXPECT_GT(bytes.size(), 10000u);
    EXPECT_NE(bytes.find("raidmail"), std::string::npos);   // the account is no secret
    // Neither the scenario's password nor the new one appears, while 20 stars stand in for the
    // password field.
    EXPECT_EQ(bytes.find("MailSecret"), std::string::npos);
    EXPECT_EQ(bytes.find("NewMail"), std::string::npos);
    EXPECT_NE(bytes.find(std::string(20, '*')), std::string::npos);
    // The new password is still written to the controller, only kept out of the dumps.
    auto pw = Field(sim, FLD_SMTP_PASSWORD);
    EXPECT_EQ(std::string(pw.begin(), pw.begin() + 10), "NewMailPw9");
}

}  // namespace
