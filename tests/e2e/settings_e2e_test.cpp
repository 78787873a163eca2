// Settings end to end: the shipped tool, one run per command, against the
// shipped zodiviz-sim serving controllers of every setup layout and one
// whose settings the setup data does not hold (model 7310). What a user
// sets shows up on the next display.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "json_check.h"
#include "proc.h"
#include "simprogram.h"
#include "tool_texts.h"

namespace {

using zvtest::HasLine;
using zvtest::kOk;
using zvtest::kUnsupported;
using zvtest::SettingShown;
using zvtest::SimProgram;

struct Layout {
    const char* name;
    const char* keys;      // [controller] keys
    bool hasQueueDepth;    // field 89
};

const Layout kLayouts[] = {
    {"layout0", "platform = 0\n", true},
    {"layout1", "platform = 8\nmax_volumes = 16\nsetup_long_writes = 0\n", false},   // older firmware
    {"layout2", "platform = 8\nmax_volumes = 128\nsetup_layout = 2\n", true},
    {"layout3", "platform = 9\nmax_volumes = 128\n", true},
};

std::string Scenario(const std::string& keys) {
    return "[controller]\nmodel = KIV-1882\nfirmware = V1.56 2021-03-02\ninterface = 3\nreset_ms = 0\n" + keys;
}

TEST(SettingsBinary, ChangesShowUpOnEveryLayout) {
    zvtest::TempDir dir;
    for (const Layout& l : kLayouts) {
        SimProgram sim(dir, l.name, Scenario(l.keys));
        ASSERT_TRUE(sim.Ok()) << l.name;
        const SettingShown cases[] = {
            {"sys beeper p=2", "sys showcfg", "System Beeper Setting           : Enabled"},
            {"sys volreadahead p=3", "sys showcfg", "Volume Data Read Ahead          : Disabled"},
            {"sys hpdforrebuilding p=1", "sys showcfg", "Hot Plugged Disk For Rebuilding : Always"},
            {"sys readahead p=7", "adsys info", "Amount Of Read Ahead         : 10MB"},
            {"adsys specifichddspeed vendor=1 speed=3", "adsys info", "Hitachi SATA HDD Speed       : 6.0G"},
            {"hddpwr spoweron p=12", "hddpwr info", "Stagger Power On Control      : 6.0"},
            {"hddpwr spindown p=4", "hddpwr info", "Time To Spin Down Idle HDD    : 10"},
        };
        for (const auto& c : cases) {
            zvtest::ProcResult set = sim.Tool(c.set);
            EXPECT_EQ(set.status, 0) << l.name << ": " << c.set;
            EXPECT_EQ(set.out, kOk) << l.name << ": " << c.set;
            zvtest::ProcResult show = sim.Tool(c.show);
            EXPECT_EQ(show.status, 0) << l.name << ": " << c.show;
            EXPECT_TRUE(HasLine(show.out, c.line)) << l.name << ": " << c.set << "\n" << show.out;
        }
        // Queue depth: a field layout 1 lacks.
        zvtest::ProcResult depth = sim.Tool("sys hddqdepth p=4");
        EXPECT_EQ(depth.status, l.hasQueueDepth ? 0 : 72) << l.name;
        EXPECT_EQ(depth.out, l.hasQueueDepth ? kOk : kUnsupported) << l.name;
        zvtest::ProcResult cfg = sim.Tool("sys showcfg");
        EXPECT_EQ(HasLine(cfg.out, "HDD Queue Depth                 : 16"), l.hasQueueDepth)
            << l.name << "\n" << cfg.out;
        EXPECT_EQ(cfg.out.find("HDD Queue Depth") != std::string::npos, l.hasQueueDepth) << l.name;
    }
}

// A record one of whose fields could not be read is not shown with that
// field left off: the display ends with the failed read's result. A field
// the layout lacks is no failure.
TEST(SettingsBinary, FailedFieldReadFailsTheRecord) {
    struct Case {
        const char* keys;   // [controller] keys
        const char* rule;   // fault rule on the setup page reads ("" none)
        const char* line;
        int status;
        const char* out;    // the whole output, or "" for a display that ends in success
    } cases[] = {
        // The fourth field read (79, HDD read ahead cache) gets no reply.
        {"platform = 0\n", "drop,code=31,after=3,count=1", "sys showcfg", 20, "GuiErrMsg<0x14>: Timeout.\n"},
        // The fifth (84, spin-down) and the fourth (59, timeout) refused.
        {"platform = 0\n", "status=G,code=31,after=4,count=1", "hddpwr info", 71,
         "GuiErrMsg<0x47>: Invalid Parameter.\n"},
        {"platform = 0\n", "status=G,code=31,after=3,count=1", "sys advaninfo", 71,
         "GuiErrMsg<0x47>: Invalid Parameter.\n"},
        {"platform = 0\n", "status=G,code=31,after=14,count=1", "adsys info", 71,
         "GuiErrMsg<0x47>: Invalid Parameter.\n"},
        // Layout 1 has no field 89 (HDD queue depth).
        {"platform = 8\nmax_volumes = 16\n", "", "sys showcfg", 0, ""},
    };
    zvtest::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        std::string scenario = Scenario(c.keys);
        if (*c.rule) scenario += std::string("[fault]\nrule = ") + c.rule + "\n";
        SimProgram sim(dir, "fault" + std::to_string(++n), scenario);
        ASSERT_TRUE(sim.Ok()) << c.rule;
        const zvtest::ProcResult r = sim.Tool(c.line);
        EXPECT_EQ(r.status, c.status) << c.line << " " << c.rule;
        if (*c.out) {
            EXPECT_EQ(r.out, c.out) << c.line << " " << c.rule;
        } else {
            EXPECT_TRUE(HasLine(r.out, "HDD Read Ahead Cache            : Enabled")) << r.out;
            EXPECT_EQ(r.out.substr(r.out.size() - std::string(kOk).size()), kOk) << r.out;
        }
    }
}

TEST(SettingsBinary, NoLayoutModelRefusesTheSetupSettings) {
    zvtest::TempDir dir;
    SimProgram sim(dir, "ext", "[controller]\nmodel = KIV-7310\nfirmware = V1.56\ninterface = 2\n");
    ASSERT_TRUE(sim.Ok());
    for (const char* line : {"sys readahead p=7", "sys showcfg", "adsys info", "hddpwr info", "hddpwr spindown p=1"}) {
        zvtest::ProcResult r = sim.Tool(line);
        EXPECT_EQ(r.status, 72) << line;
        EXPECT_EQ(r.out, kUnsupported) << line;
    }
    zvtest::ProcResult beep = sim.Tool("sys beeper p=0");
    EXPECT_EQ(beep.status, 0);
    EXPECT_EQ(beep.out, kOk);
}

TEST(SettingsBinary, ClockSyncRestartAndRefusals) {
    zvtest::TempDir dir;
    SimProgram sim(dir, "clock", Scenario("rtc = \"2014-05-28 13:07:09\"\n"));
    ASSERT_TRUE(sim.Ok());
    zvtest::ProcResult r = sim.Tool("sys getrtctime");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("Message: RTC Time : 2014/05/28 13:07:09\n") + kOk);

    // The clock takes the host's local date.
    char before[16], after[16];
    std::time_t t0 = std::time(nullptr);
    std::strftime(before, sizeof before, "%Y/%m/%d", std::localtime(&t0));
    EXPECT_EQ(sim.Tool("sys synctime p=0").out, kOk);
    r = sim.Tool("sys getrtctime");
    std::time_t t1 = std::time(nullptr);
    std::strftime(after, sizeof after, "%Y/%m/%d", std::localtime(&t1));
    const std::string date = r.out.substr(std::string("Message: RTC Time : ").size(), 10);
    EXPECT_TRUE(date == before || date == after) << r.out;

    EXPECT_EQ(sim.Tool("sys restartctrl").out, kOk);
    EXPECT_EQ(sim.Tool("sys getrtctime").status, 0);   // answering again

    r = sim.Tool("adsys readmargin p=286");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ErrMsg: Invalid Parameter.\n");
    r = sim.Tool("adsys readmargin p=31");
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.out, "GuiErrMsg<0x06>: The Wrong Parameter(s).\n");
    r = sim.Tool("hddpwr tlowpwridle -h");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 40), "\nSub-Command & Parameters Of [ hddpwr ]\n");
}

TEST(SettingsBinary, JsonCarriesWhatTheTextShows) {
    zvtest::TempDir dir;
    SimProgram sim(dir, "json", Scenario("[setup]\nfield.91 = 03\n"));
    ASSERT_TRUE(sim.Ok());
    zvtest::ProcResult text = sim.Tool("hddpwr info");
    zvtest::ProcResult json = sim.Tool("output=json hddpwr info");
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(zvtest::CheckJson({json.out, json.status}), "");   // strictly: no name twice
    EXPECT_TRUE(HasLine(text.out, "Time To Hdd Low Power Idle    : 4"));
    EXPECT_NE(json.out.find("\"time_to_low_power_idle\":{\"text\":\"4\",\"value\":3}"), std::string::npos)
        << json.out;
}

}  // namespace
