// The sys, adsys and hddpwr handlers against a simulated controller: their
// refusals (nothing sent), the values that fit a byte and those the library
// refuses, the displays byte for byte, the settings showing up on the next
// display, the help pages and the secrets a debug dump must not show.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "console/output.h"
#include "proto/protocol.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::Err;
using zvtest::HasLine;
using zvtest::kOk;
using zvtest::kUnsupported;
using zvtest::kWrong;
using zvtest::LineCase;
using zvtest::SettingShown;
using zvtest::Rule;
using namespace zv;

namespace {

// Shared expected output for parameter errors that carry no usage hint, wrapped by Err the same
// way as every other error line in these tests.
const std::string kInvalid = Err("Invalid Parameter.");

// Builds the simulator's configuration text. The caller's keys are appended after the fixed
// controller keys, so they can add more controller keys or open further sections such as [setup],
// [drive n] or [raidset n].
std::string Controller(const std::string& keys) {
    return "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\nmax_raidsets = 4\n" + keys;
}

// Every line here must be turned away by the command layer before any request goes out. A missing
// p= gives a usage line naming the page to read, while malformed, duplicate, unknown or
// out-of-range parameters give the plain invalid message.
TEST(SettingsRefusals, NothingIsSent) {
    CliOnSim sim(Controller("interface = 2\n"), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Both "sys readahead" and "adsys readmargin" point to the adsys page, so the usage hint
    // follows the word and not the command typed.
    const std::string adsysUsage = Err("Invalid Parameter. Use \"adsys -h\" For Details");
    const std::string sysUsage = Err("Invalid Parameter. Use \"sys -h\" For Details");
    const std::string hddpwrUsage = Err("Invalid Parameter. Use \"hddpwr -h\" For Details");
    // Each range case is one past a byte or well beyond it. 256 and 257 are just above 255.
    // 4294967297 is 2^32+1, which a 32-bit truncation would turn into 1, so refusing it shows the
    // range check is made on the full number.
    const LineCase cases[] = {
        {"sys readahead", 1, adsysUsage},
        {"sys diskcache", 1, sysUsage},
        {"hddpwr spindown", 1, hddpwrUsage},
        {"adsys readmargin", 1, adsysUsage},
        // Values that do not fit the byte are refused, not wrapped.
        {"sys readahead p=256", 1, kInvalid},
        {"sys readahead p=300", 1, kInvalid},
        {"adsys readmargin p=286", 1, kInvalid},
        {"sys synctime p=257", 1, kInvalid},
        {"sys readahead p=-1", 1, kInvalid},
        {"sys readahead p=4294967297", 1, kInvalid},
        {"sys readahead p=abc", 1, kInvalid},
        {"sys readahead p=", 1, kInvalid},
        {"sys readahead x=1", 1, kInvalid},
        {"sys readahead p=1 x=2", 1, kInvalid},
        {"sys beeper -h", 1, kInvalid},
        {"sys beeper p=3", 1, kInvalid},
        {"sys beeper p=1 p=2", 1, kInvalid},
        {"sys changept p=4", 1, kInvalid},
        {"sys maxspeed", 1, kInvalid},
        {"sys mode p=2", 1, kInvalid},
        {"sys changepwd", 1, kInvalid},
        {"sys modelname", 1, kInvalid},
        {"sys modelname p=123456789", 1, Err("Model(Controller) Name Should Be <= 8 chars.")},
        {"sys vendorname p=12345678901234567890123456789012345678901", 1,
         Err("Vendor Name Should Be <= 40 chars.")},
        {"sys serial", 1, sysUsage},
        {"sys serial p=12345678901234567", 1, Err("Serial Number Should Be <= 16 chars.")},
        {"sys unitserial p=12345678901234567", 1, Err("Unit Serial Number Should Be <= 16 chars.")},
        {"sys unitserial p=1 q=2", 1, kInvalid},
        {"adsys info -h", 1, adsysUsage},
        {"sys advaninfo x", 1, adsysUsage},
        {"adsys specifichddspeed", 1, adsysUsage},
        {"adsys specifichddspeed vendor=1", 1, kInvalid},
        {"adsys specifichddspeed vendor=1 x=2", 1, Err("Speed Is Missing.")},
        {"adsys specifichddspeed speed=2 x=1", 1, Err("Vendor Is Missing.")},
        {"adsys specifichddspeed speed=x vendor=1", 1, Err("Speed Is Missing.")},
        {"adsys specifichddspeed speed=256 vendor=1", 1, kInvalid},
        {"adsys specifichddspeed speed=1 vendor=300", 1, kInvalid},
    };
    // Taking the total of all served requests, not one command code, means any request of any kind
    // sent by a refused line would fail the check at the end.
    const uint64_t before = sim.server().ServedTotal();
    RunCases(sim, cases, sizeof cases / sizeof cases[0]);
    EXPECT_EQ(sim.server().ServedTotal(), before);
}

// These values fit a byte and parse cleanly, so they get past the command layer. The library then
// refuses them with code 6 and the kWrong line, except synctime, which succeeds.
TEST(SettingsRefusals, ValuesThatFitReachTheLibrary) {
    CliOnSim sim(Controller("interface = 2\n"), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const LineCase cases[] = {
        {"sys readahead p=11", 6, kWrong},
        {"adsys readmargin p=31", 6, kWrong},
        {"hddpwr spoweron p=13", 6, kWrong},
        {"adsys specifichddspeed vendor=3 speed=1", 6, kWrong},
        {"adsys specifichddspeed vendor=1 speed=4", 6, kWrong},
        {"sys changepwd p=ab!c", 6, kWrong},
        {"sys modelname p=", 6, kWrong},
        {"sys unitserial p=", 6, kWrong},
        {"sys synctime p=1", 0, kOk},
    };
    // A snapshot rather than zero, because opening the session may already have used the extended
    // command.
    const uint64_t writes = sim.server().Served(CMD_EXTENDED);
    RunCases(sim, cases, sizeof cases / sizeof cases[0]);
    // Only synctime reached the firmware (code 29): no setup write was sent.
    EXPECT_EQ(sim.server().Served(CMD_EXTENDED), writes);
    // The sim is new to this test, so exactly one set-time request proves synctime p=1 was the
    // only line that reached the controller.
    EXPECT_EQ(sim.server().Served(CMD_SET_TIME), 1u);
}

// ---- displays ---------------------------------------------------------------------

std::string Lines(std::initializer_list<const char*> lines) {
    // Joins lines with a newline after each one, including the last. An empty entry adds a blank
    // line, so {"a", ""} gives "a\n\n". The help test relies on this for the gap between entries.
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\n";
    return s;
}

// Interface 2 and interface 3 produce different line sets. SATA shows Max SATA Mode and SMART
// polling, while SAS adds NCQ, queue depth, SAS mux, SES2, write same, hot-plug and the two smart
// lines.
TEST(SettingsDisplays, ShowCfgOnSataAndSas) {
    CliOnSim sata(Controller("interface = 2\nmax_sata_mode = 1\n[setup]\nfield.15 = 01\nfield.34 = 03\n"
                             "field.103 = 83\nfield.61 = 01\nfield.84 = 02\n"),
                  true);
    ASSERT_TRUE(sata.ok()) << sata.error();
    CliRun r = sata.Run("sys showcfg");
    EXPECT_EQ(r.rc, 0);
    // The comparison is byte for byte: a title line, a 79-wide rule, the lines, a second rule and
    // the OK line. Any change in column padding breaks it.
    EXPECT_EQ(r.out, "The System Configuration\n" + Rule(79) +
                         Lines({"System Beeper Setting           : Enabled",
                                "Background Task Priority        : High(80%)",
                                "JBOD/RAID Configuration         : RAID",
                                "Max SATA Mode Supported         : SATA150+NCQ",
                                "HDD Read Ahead Cache            : Enabled",
                                "Volume Data Read Ahead          : Normal",
                                "HDD SMART Status Polling        : Enabled",
                                "Empty HDD Slot LED              : ON",
                                "CPU Fan Detection               : Enabled",
                                "Max Command Length              : 1M",
                                "Auto Activate Incomplete Raid   : Disabled",
                                "Disk Write Cache Mode           : Auto",
                                "Disk Capacity Truncation Mode   : Multiples Of 10G"}) +
                         Rule(79) + kOk);

    CliOnSim sas(Controller("interface = 3\n[setup]\nfield.85 = 01\nfield.89 = 05\nfield.97 = 02\n"
                            "field.109 = 01\nfield.108 = 0b\nfield.116 = 02\nfield.117 = 07\n"),
                 true);
    ASSERT_TRUE(sas.ok()) << sas.error();
    r = sas.Run("sys showcfg");
    EXPECT_EQ(r.rc, 0);
    // The "Smart Option For HDD" value ends with a trailing space that is part of the expected
    // text.
    EXPECT_EQ(r.out, "The System Configuration\n" + Rule(79) +
                         Lines({"System Beeper Setting           : Disabled",
                                "Background Task Priority        : Ultra Low(5%)",
                                "JBOD/RAID Configuration         : RAID",
                                "SATA NCQ Support                : Disabled",
                                "HDD Read Ahead Cache            : Enabled",
                                "Volume Data Read Ahead          : Normal",
                                "HDD Queue Depth                 : 32",
                                "Empty HDD Slot LED              : ON",
                                "CPU Fan Detection               : Enabled",
                                "SAS Mux Setting                 : External",
                                "SES2 Support                    : Enabled",
                                "Max Command Length              : 148K",
                                "Auto Activate Incomplete Raid   : Disabled",
                                "Disk Write Cache Mode           : Auto",
                                "Write Same For Initialization   : SATA Only",
                                "Hot Plugged Disk For Rebuilding : Unknown(7)",
                                "Disk Capacity Truncation Mode   : Multiples Of 10G",
                                "Smart Option For HDD            : Failed The Drive If Hot Spare Exist ",
                                "Smart Polling Interval          : 12 Hours"}) +
                         Rule(79) + kOk);
}

TEST(SettingsDisplays, ShowCfgSkipsWhatTheLayoutLacksAndStopsOnAFailedLastRead) {
    // Layout 1 (fibre, 16 volume sets) has no queue depth, SAS mux, SES2 or
    // command length fields.
    CliOnSim fibre(Controller("interface = 3\nplatform = 8\nmax_volumes = 16\n"), true);
    // The sim must start cleanly, or the display checks that follow would test nothing.
    ASSERT_TRUE(fibre.ok()) << fibre.error();
    CliRun r = fibre.Run("sys showcfg");
    EXPECT_EQ(r.rc, 0);
    // Each skipped line is checked by its label alone, so a changed value would not hide a line
    // that should have been left out.
    EXPECT_EQ(r.out.find("HDD Queue Depth"), std::string::npos);
    EXPECT_EQ(r.out.find("SAS Mux Setting"), std::string::npos);
    EXPECT_EQ(r.out.find("Max Command Length"), std::string::npos);
    EXPECT_NE(r.out.find("Smart Polling Interval          : On Demand\n"), std::string::npos);

    CliOnSim sim(Controller("interface = 2\n"), true);
    ASSERT_TRUE(sim.ok());
    // The injected fault makes the controller answer with code 31, and it stays in place for the
    // rest of this sim's life because no count is given.
    ASSERT_TRUE(sim.host().Fault("status=O,code=31"));
    r = sim.Run("sys showcfg");
    // Exit code 79 is 0x4F, the number inside the message. The output holds only the error line,
    // so no title or partial table is printed before the failure.
    EXPECT_EQ(r.rc, 79);
    EXPECT_EQ(r.out, "GuiErrMsg<0x4F>: Internal Error.\n");
}

// The two command words must produce the same page byte for byte from one sim, which shows they
// share one display path.
TEST(SettingsDisplays, AdvancedFeatures) {
    CliOnSim sim(Controller("interface = 2\n[setup]\nfield.57 = 04\nfield.59 = 0a\nfield.60 = 01\nfield.58 = 03\n"
                            "field.56 = 20\nfield.64 = 11\nfield.87 = 03\nfield.101 = 02\nfield.104 = 1e\n"
                            "field.105 = 0a\nfield.106 = 01\nfield.111 = 03\nfield.110 = 02\nfield.112 = 01\n"),
                 true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string want = "The Advanced Feature Information\n" + Rule(48) +
                             Lines({"TLER Setting                 : 7 Seconds",
                                    "Timeout Setting              : 32 Seconds",
                                    "Retry Count Setting          : 3 Times",
                                    "Buffer Threshold             : 5%",
                                    "Amount Of Read Ahead         : Unknown(32)",
                                    "Number Of AV Streams         : 256",
                                    "Optimize AV Recoding         : Mode3",
                                    "PHY Status                   : Disabled",
                                    "Read Performance Margin      : 30%",
                                    "Write Performance Margin     : 10%",
                                    "Read And Discard Parity Data : Enabled",
                                    "Hitachi SATA HDD Speed       : 6.0G",
                                    "WDC SATA HDD Speed           : 3.0G",
                                    "Seagate SATA HDD Speed       : 1.5G"}) +
                             Rule(48) + kOk;
    // Both runs use the same sim with no writes in between, so the second run sees the same setup
    // as the first.
    for (const char* line : {"adsys info", "sys advaninfo"}) {
        CliRun r = sim.Run(line);
        EXPECT_EQ(r.rc, 0) << line;
        EXPECT_EQ(r.out, want) << line;
    }
}

// The round-trip test below shows a fourth line, "Time To Hdd Low Power Idle". Here it is missing
// from the expected output, so with this setup the display drops a line it cannot render instead
// of printing it as Unknown.
TEST(SettingsDisplays, HddPowerLeavesOutUnreadableLines) {
    CliOnSim sim(Controller("interface = 2\n[setup]\nfield.77 = 0c\nfield.91 = ff\nfield.92 = 06\nfield.84 = 09\n"),
                 true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    CliRun r = sim.Run("hddpwr info");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "The HDD Power Management Information\n" + Rule(53) +
                         Lines({"Stagger Power On Control      : 6.0",
                                "Time To Hdd Low RPM Mode      : 60",
                                "Time To Spin Down Idle HDD    : 60"}) +
                         Rule(53) + kOk);
}

// Each clock case uses a new sim, because rtc_12h changes how the controller reports the hour.
TEST(SettingsDisplays, ClockAndPowerButton) {
    const struct {
        const char* keys;
        const char* line;
    } clocks[] = {
        {"rtc = \"2014-05-28 13:07:09\"\n", "Message: RTC Time : 2014/05/28 13:07:09\n"},
        {"rtc = \"2014-05-28 23:59:58\"\n", "Message: RTC Time : 2014/05/28 23:59:58\n"},
        {"rtc = \"2014-05-28 12:30:00\"\nrtc_12h = 1\n", "Message: RTC Time : 2014/05/28 12:30:00(PM)\n"},
        {"rtc = \"2099-12-31 00:05:00\"\nrtc_12h = 1\n", "Message: RTC Time : 2099/12/31 12:05:00(AM)\n"},
    };
    // In 12-hour mode, 12:30:00 keeps 12 and gets (PM), while 00:05:00 becomes 12:05:00(AM). In
    // 24-hour mode, 23:59:58 is shown as it is, with no suffix.
    for (const auto& c : clocks) {
        CliOnSim sim(Controller(c.keys), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        CliRun r = sim.Run("sys getrtctime");
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.out, std::string(c.line) + kOk);
    }

    CliOnSim sim(Controller("[setup]\nfield.86 = 02\n"), true);
    ASSERT_TRUE(sim.ok());
    CliRun r = sim.Run("sys getpwrbt");
    EXPECT_EQ(r.rc, 0);
    // A stored value with no name is shown as Unknown with its number, and the success line is not
    // added.
    EXPECT_EQ(r.out, "Message: Power Button State = Unknown(2)\n");
    // After writing 1, the next read names it Off, so the write reaches the stored state that
    // getpwrbt reads.
    EXPECT_EQ(sim.Run("sys setpwrbt p=1").out, kOk);
    EXPECT_EQ(sim.Run("sys getpwrbt").out, "Message: Power Button State = Off\n");
    // "-h" on getpwrbt prints the whole sys page. The first 37 characters are the leading newline
    // and the page title.
    EXPECT_EQ(sim.Run("sys getpwrbt -h").out.substr(0, 37), "\nSub-Command & Parameters Of [ sys ]\n");
    // count=1 limits the fault to a single request, so only the next getpwrbt fails.
    ASSERT_TRUE(sim.host().Fault("status=O,code=31,count=1"));
    r = sim.Run("sys getpwrbt");
    // Unlike the showcfg failure, this read fails with exit code 79 and prints no error line at
    // all.
    EXPECT_EQ(r.rc, 79);
    EXPECT_EQ(r.out, "");   // no result line
}

// ---- settings that show up on the next display ------------------------------------

TEST(SettingsRoundTrip, EveryWriterShowsOnItsDisplay) {
    // Interface 3 is needed so the SAS-only lines (NCQ, SAS mux, SES2) appear. One sim is shared
    // by all cases, so each write stays in place for later displays. No two cases touch the same
    // display line, so their order does not matter.
    CliOnSim sim(Controller("interface = 3\n"), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The three speed cases set different vendors (0, 1 and 2) and give the keys in both orders,
    // so vendor= and speed= are matched by name, not by position.
    const SettingShown cases[] = {
        {"sys beeper p=2", "sys showcfg", "System Beeper Setting           : Enabled"},
        {"sys changept p=2", "sys showcfg", "Background Task Priority        : Medium(50%)"},
        {"sys ncq p=1", "sys showcfg", "SATA NCQ Support                : Disabled"},
        {"sys hddreadahead p=1", "sys showcfg", "HDD Read Ahead Cache            : Disabled Maxtor"},
        {"sys volreadahead p=2", "sys showcfg", "Volume Data Read Ahead          : Conservative"},
        {"sys hddqdepth p=3", "sys showcfg", "HDD Queue Depth                 : 8"},
        {"sys hddled p=1", "sys showcfg", "Empty HDD Slot LED              : OFF"},
        {"sys cpufan p=1", "sys showcfg", "CPU Fan Detection               : Disabled"},
        {"sys sasmux p=1", "sys showcfg", "SAS Mux Setting                 : Internal"},
        {"sys ses2support p=1", "sys showcfg", "SES2 Support                    : Disabled"},
        {"sys maxcmdlen p=5", "sys showcfg", "Max Command Length              : 4M"},
        {"sys autoact p=1", "sys showcfg", "Auto Activate Incomplete Raid   : Enabled"},
        {"sys diskcache p=2", "sys showcfg", "Disk Write Cache Mode           : Disabled"},
        {"sys writesame p=1", "sys showcfg", "Write Same For Initialization   : SAS Only"},
        {"sys hpdforrebuilding p=2", "sys showcfg", "Hot Plugged Disk For Rebuilding : Disabled"},
        {"sys truncation p=1", "sys showcfg", "Disk Capacity Truncation Mode   : Multiples Of 1G"},
        {"sys smartop p=2", "sys showcfg", "Smart Option For HDD            : Alert Only "},
        {"sys smartpi p=7", "sys showcfg", "Smart Polling Interval          : 1 Hour"},
        {"sys tler p=2", "adsys info", "TLER Setting                 : 5 Seconds"},
        {"adsys timeout p=6", "adsys info", "Timeout Setting              : 12 Seconds"},
        {"adsys retrycnt p=1", "adsys info", "Retry Count Setting          : 3 Times"},
        {"adsys bufthre p=2", "adsys info", "Buffer Threshold             : 25%"},
        {"adsys readahead p=10", "adsys info", "Amount Of Read Ahead         : 16MB"},
        {"adsys avstreams p=7", "adsys info", "Number Of AV Streams         : 56"},
        {"adsys optavrec p=2", "adsys info", "Optimize AV Recoding         : Mode2"},
        {"adsys bootphy p=1", "adsys info", "PHY Status                   : Enabled"},
        {"adsys readmargin p=30", "adsys info", "Read Performance Margin      : 30%"},
        {"adsys writemargin p=5", "adsys info", "Write Performance Margin     : 5%"},
        {"adsys readdiscard p=1", "adsys info", "Read And Discard Parity Data : Enabled"},
        {"adsys specifichddspeed vendor=1 speed=3", "adsys info", "Hitachi SATA HDD Speed       : 6.0G"},
        {"adsys specifichddspeed speed=2 vendor=0", "adsys info", "WDC SATA HDD Speed           : 3.0G"},
        {"adsys specifichddspeed vendor=2 speed=1", "adsys info", "Seagate SATA HDD Speed       : 1.5G"},
        {"hddpwr spoweron p=1", "hddpwr info", "Stagger Power On Control      : 0.7"},
        {"hddpwr tlowpwridle p=6", "hddpwr info", "Time To Hdd Low Power Idle    : 7"},
        {"hddpwr tlowrpmmode p=3", "hddpwr info", "Time To Hdd Low RPM Mode      : 30"},
        {"hddpwr spindown p=3", "hddpwr info", "Time To Spin Down Idle HDD    : 5"},
    };
    // Each writer must answer with exactly the OK line and nothing else, before its display is
    // checked.
    for (const auto& c : cases) {
        CliRun set = sim.Run(c.set);
        EXPECT_EQ(set.rc, 0) << c.set;
        EXPECT_EQ(set.out, kOk) << c.set;
        CliRun show = sim.Run(c.show);
        // HasLine looks for a whole line, so a longer value that merely starts with the expected
        // text does not pass. On failure, the write and the full display are printed together.
        EXPECT_TRUE(HasLine(show.out, c.line)) << c.set << "\n" << show.out;
    }
    // Settings of the other sys words, seen in the controller's setup data.
    EXPECT_EQ(sim.Run("sys opthdedit p=4").out, kOk);
    EXPECT_EQ(sim.Run("sys setpwrbt p=1").out, kOk);
    EXPECT_EQ(sim.Run("sys unitserial p=UNIT-42").out, kOk);
    // The setup bytes are read straight from the simulated controller, which checks what was
    // stored independently of how the CLI displays it.
    const std::vector<uint8_t> setup = sim.server().Controller()->State().setup;
    EXPECT_EQ(setup[779], 4);   // field 88
    EXPECT_EQ(setup[251], 1);   // field 86
    // The range from 752 to 768 is 16 bytes: "UNIT-42" is 7 characters followed by 9 spaces, so
    // the serial is space-padded to its full width, not zero-terminated.
    EXPECT_EQ(std::string(setup.begin() + 752, setup.begin() + 768), "UNIT-42         ");
}

TEST(SettingsRoundTrip, HostModeNeedsNoRaidSets) {
    CliOnSim sim(Controller("interface = 2\nslots = 4\n[drive 0]\ncapacity = 1000000\n[drive 1]\ncapacity = 1000000\n"
                            "[raidset 2]\nmembers = 0, 1\n"),
                 true);
    // Two drives and one raid set exist, so switching to JBOD must first be refused.
    ASSERT_TRUE(sim.ok()) << sim.error();
    CliRun r = sim.Run("sys mode p=1");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, Err("All RaidSet Must Be Deleted In Order To Be Configured As JBOD"));
    // The refusal happens before any host-mode request is sent. The raid sets are checked by
    // reading them, not by trying the switch.
    EXPECT_EQ(sim.server().Served(CMD_SET_HOSTMODE), 0u);
    EXPECT_EQ(sim.Run("rsf delete raid=1").out, kOk);
    EXPECT_EQ(sim.Run("sys mode p=1").out, kOk);
    // After the raid set is deleted, the switch succeeds and the showcfg line follows it.
    EXPECT_NE(sim.Run("sys showcfg").out.find("JBOD/RAID Configuration         : JBOD\n"), std::string::npos);
    EXPECT_EQ(sim.Run("sys mode p=0").out, kOk);
    // Switching back to RAID is checked in the controller's own state rather than on a display.
    EXPECT_EQ(sim.server().Controller()->State().sys.hostMode, 0);
    // A read that fails for another reason than "no such set" ends it.
    ASSERT_TRUE(sim.host().Fault("status=O,code=32,count=1"));
    // The one-shot code 32 fault hits the raid-set check that comes before the switch. Only a "no
    // such set" answer counts as an empty list, so any other failure stops the command with code
    // 79.
    r = sim.Run("sys mode p=1");
    EXPECT_EQ(r.rc, 79);
    EXPECT_EQ(r.out, "GuiErrMsg<0x4F>: Internal Error.\n");
}

TEST(SettingsRoundTrip, NoLayoutMeansUnsupported) {
    // Built without the Controller helper, so none of its default keys are present. For this model
    // every setup-based command must answer with code 72.
    CliOnSim sim("[controller]\nmodel = KIV-7310\nfirmware = V1.56\ninterface = 2\n", true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The list covers displays, single-byte writers, the two-key speed writer, a text field and
    // maxcmdlen. All of them depend on the setup layout.
    for (const char* line : {"sys showcfg", "adsys info", "hddpwr info", "sys readahead p=1", "hddpwr spindown p=1",
                             "adsys specifichddspeed vendor=1 speed=1", "sys unitserial p=X", "sys maxcmdlen p=1"}) {
        CliRun r = sim.Run(line);
        EXPECT_EQ(r.rc, 72) << line;
        EXPECT_EQ(r.out, kUnsupported) << line;
    }
    // No extended request is sent at all, so unsupported commands are turned away before any setup
    // read.
    EXPECT_EQ(sim.server().Served(CMD_EXTENDED), 0u);
    // The settings sent as commands of their own still work.
    EXPECT_EQ(sim.Run("sys beeper p=0").out, kOk);
    EXPECT_EQ(sim.Run("sys changept p=1").out, kOk);
}

TEST(SettingsRoundTrip, RestartAndLogout) {
    // reset_ms = 0 is set so the restart takes no time in the simulator.
    CliOnSim sim(Controller("reset_ms = 0\n"), true);
    ASSERT_TRUE(sim.ok());
    CliRun r = sim.Run("sys restartctrl");
    EXPECT_EQ(r.rc, 0);
    // The restart reports OK even though the controller never answers it.
    EXPECT_EQ(r.out, kOk);
    // Requests are handled in order: once logout is answered, the restart
    // (which is never answered) is done.
    EXPECT_EQ(sim.Run("sys logout whatever").out, kOk);
    // Logout accepts the extra word "whatever" and still sends exactly one logout request.
    EXPECT_EQ(sim.server().Served(CMD_LOGOUT), 1u);
    EXPECT_EQ(sim.server().Controller()->Restarts(), 1u);
}

// ---- help pages ---------------------------------------------------------------------

TEST(SettingsHelp, PagesFollowTheInterfaceAndExtendedHelp) {
    // helpex sets the global extended-help switch. sata, sas and extended say which help sections
    // the page is expected to contain for that interface.
    const struct {
        const char* keys;
        bool helpex;
        bool sata, sas, extended;
    } cases[] = {
        {"interface = 2\n", false, true, false, false},
        {"interface = 3\n", false, false, true, false},
        {"interface = 1\n", true, false, false, true},
    };
    for (const auto& c : cases) {
        CliOnSim sim(Controller(c.keys), true);
        ASSERT_TRUE(sim.ok());
        // gHelpEx is a process-wide global, so it is set again for each case and cleared at the
        // end of each pass. Otherwise the next case, or another test, would see extended help.
        zv::gHelpEx = c.helpex ? 1 : 0;
        // The bare word, -help, ?, and -h or -H on any sub-command all print the full sys page.
        // This includes the adsys word tler and the text word unitserial.
        for (const char* line : {"sys", "sys -help", "sys ?", "sys diskcache -h", "adsys tler -H", "sys unitserial -h"}) {
            CliRun r = sim.Run(line);
            EXPECT_EQ(r.rc, 0) << line;
            EXPECT_EQ(r.out.substr(0, 37), "\nSub-Command & Parameters Of [ sys ]\n") << line;
            // Interface 2 shows only the SATA line and interface 3 only the SAS line. Interface 1
            // shows neither, but it is the only case with extended help.
            EXPECT_EQ(r.out.find("maxspeed    Parameter:") != std::string::npos, c.sata) << line;
            EXPECT_EQ(r.out.find("ncq         Parameter:") != std::string::npos, c.sas) << line;
            // The tler example, the advaninfo entry and the bufthre choices appear only when
            // extended help is on.
            EXPECT_EQ(r.out.find("            Command: sys tler p=0 [Enter]\n") != std::string::npos, c.extended);
            EXPECT_EQ(r.out.find("advaninfo   Parameter: None.") != std::string::npos, c.extended);
            EXPECT_EQ(r.out.find("bufthre     Parameter: <p=<0(75%)|1(50%)|2(25%)|3(5%)>>\n") != std::string::npos,
                      c.extended);
            // This example line is on every page, whatever the interface or the help switch.
            EXPECT_NE(r.out.find("            Ex: Update Firmware And File Path Is In [C:\\FW\\KIV7350FIRM.BIN].\n"),
                      std::string::npos);
            const std::string tail = "\n" + Rule(79);
            // Each page ends with a newline followed by a 79-wide rule. The check takes the tail
            // from the end, so page length does not matter.
            EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        }
        CliRun a = sim.Run("adsys");
        // The adsys title is two characters longer than the sys title, so 39 characters are
        // compared here instead of 37.
        EXPECT_EQ(a.out.substr(0, 39), "\nSub-Command & Parameters Of [ adsys ]\n");
        // The adsys page shows smartpoll only on SATA, but it always shows the tler example, even
        // without extended help.
        EXPECT_EQ(a.out.find("smartpoll   Parameter:") != std::string::npos, c.sata);
        EXPECT_NE(a.out.find("            Command: adsys tler p=0 [Enter]\n\n"), std::string::npos);
        zv::gHelpEx = 0;
    }
}

TEST(SettingsHelp, HddPowerPageAndWhichPageEachWordShows) {
    // No extra keys are given, so no interface is set. The hddpwr page does not depend on one.
    CliOnSim sim(Controller(""), true);
    ASSERT_TRUE(sim.ok());
    // The page opens with a title, a "Sub-Command Description" line, a rule, and then spoweron
    // with its choices wrapped over three lines. The empty entry supplies the blank line that
    // separates entries.
    const std::string hddpwr = "\nSub-Command & Parameters Of [ hddpwr ]\nSub-Command Description\n" + Rule(79) +
                               Lines({"spoweron    Parameter: <p=<0(0.4)|1(0.7)|2(1.0)|3(1.5)|4(2.0)|5(2.5)|",
                                      "                        6(3.0)|7(3.5)|8(4.0)|9(4.5)|10(5.0)|11(5.5)|",
                                      "                        12(6.0)>>",
                                      "            Fn: Stagger Power On Control.",
                                      "            Ex: Configure Stagger Power On Control As \"0.7\".",
                                      "            Command: hddpwr spoweron p=1 [Enter]", ""});
    CliRun r = sim.Run("hddpwr ?");
    EXPECT_EQ(r.out.substr(0, hddpwr.size()), hddpwr);
    // The info entry is the last one on the page, because the closing rule follows it directly.
    EXPECT_NE(r.out.find(Lines({"info        Parameter: None.", "            Fn: Display HDD Power Management Info.",
                                "            Command: hddpwr info [Enter]", ""}) +
                         Rule(79)),
              std::string::npos);
    // Each word's -h leads to its own page. spoweron, spindown, readmargin and specifichddspeed
    // show the sys page, while tlowpwridle and tlowrpmmode show the hddpwr page. -HELP in capitals
    // is accepted too.
    const struct {
        const char* line;
        const char* page;
    } words[] = {
        {"hddpwr spoweron -h", "sys"},     {"hddpwr spindown -h", "sys"},  {"hddpwr tlowpwridle -h", "hddpwr"},
        {"hddpwr tlowrpmmode -HELP", "hddpwr"}, {"adsys readmargin -h", "sys"}, {"adsys specifichddspeed -h", "sys"},
    };
    for (const auto& w : words) {
        CliRun h = sim.Run(w.line);
        EXPECT_EQ(h.rc, 0) << w.line;
        const std::string head = std::string("\nSub-Command & Parameters Of [ ") + w.page + " ]\n";
        EXPECT_EQ(h.out.substr(0, head.size()), head) << w.line;
    }
}

// ---- secrets in debug dumps -------------------------------------------------------------

TEST(SettingsSecrets, DumpsOfSetupPagesAndWritesHidePasswords) {
    // The setup holds a login password and a mail password, and the test writes a third secret
    // later. None of the three may appear in the dumped bytes.
    CliOnSim sim(Controller("[setup]\nfield.20 = 09\nfield.21 = \"Pw9Secret\"\nfield.71 = \"MailSecret77\"\n"), true);
    ASSERT_TRUE(sim.ok());
    // The debug callback together with gDebugOutput makes the library dump the data it sends and
    // receives, which CaptureStdout collects.
    sim.cli().KivSetCallBack(zv::dbgcallback);
    zv::gDebugOutput = 1;
    std::string dumps;
    // The buffer is zeroed so that the 9-character password read into it is terminated for the
    // string comparison below.
    uint8_t pw[16] = {0};
    uint32_t rc = 0;
    {
        zvtest::CaptureStdout cap;
        CliRun show = sim.Run("sys showcfg");
        rc = sim.cli().KivGetPassword(pw, sizeof pw);
        // Twenty bytes are written: nine letters followed by eleven zero bytes.
        const uint8_t secret[20] = {'N', 'e', 'w', 'M', 'a', 'i', 'l', 'P', 'w'};
        sim.cli().KivWriteSetupData(zv::FLD_SMTP_PASSWORD, secret, sizeof secret);
        // The dumps are collected inside the block, while the capture is still active.
        dumps = show.out + cap.Text();
    }
    // The global is cleared so later tests do not produce dumps.
    zv::gDebugOutput = 0;
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pw)), "Pw9Secret");   // read, not shown
    EXPECT_NE(dumps.find("RcvdData:"), std::string::npos);
    const std::string bytes = zvtest::DumpedBytes(dumps);
    // More than 10000 dumped bytes shows that the setup pages were actually dumped, so the checks
    // for missing secrets below are not passing on an empty dump.
    EXPECT_GT(bytes.size(), 10000u);
    EXPECT_EQ(bytes.find("Pw9"), std::string::npos);
    EXPECT_EQ(bytes.find("MailSecret"), std::string::npos);
    EXPECT_EQ(bytes.find("NewMail"), std::string::npos);
    // Masked runs must be present as well, one of them as long as the 20-byte write. This shows
    // the secrets were replaced with asterisks rather than dropped from the dump.
    EXPECT_NE(bytes.find(std::string(15, '*')), std::string::npos);
    EXPECT_NE(bytes.find(std::string(20, '*')), std::string::npos);
}

}  // namespace
