// Scenario keys of the task clock, the event clock and the monitor extras,
// and the task clocks at work.
#include <gtest/gtest.h>

#include <string>

#include "fake_transport.h"
#include "sim_session.h"

namespace zv {
namespace test {
namespace {

TEST(SimScenarioKeys, ClockAndMonitorKeysFillTheRuntime) {
    sim::Scenario sc;
    std::string err;
    ASSERT_TRUE(sim::ParseScenario(R"(
[controller]
interface = 3
task_clock = sysinfo
task_step = 250
tick_seconds = 2
clock = "2014-03-09 08:30:05"
battery = 254
ups = 7
[enclosure 0]
slots = 4
battery = 50
)", "keys", &sc, &err)) << err;
    // The [controller] keys fill the runtime. The battery key under [enclosure 0] goes into a map
    // keyed by enclosure index.
    const sim::SimRuntime& rt = sc.state.runtime;
    EXPECT_EQ(rt.clock, sim::TaskClock::kSysInfo);
    EXPECT_EQ(rt.progressStep, 250u);
    EXPECT_EQ(rt.tickSeconds, 2u);
    uint32_t want = 0;
    ASSERT_TRUE(sim::DateToSeconds(2014, 3, 9, 8, 30, 5, &want));
    // clockBase holds the clock key's date as seconds from DateToSeconds.
    EXPECT_EQ(rt.clockBase, want);
    EXPECT_EQ(rt.batteryLevel, 254);
    EXPECT_EQ(rt.upsStatus, 7);
    ASSERT_EQ(rt.enclosureBattery.count(0), 1u);
    EXPECT_EQ(rt.enclosureBattery.at(0), 50);
}

TEST(SimScenarioKeys, BadValuesAreRefusedWithTheirLine) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"task_clock = often", "task_clock must be request, sysinfo or manual"},
        {"task_step = 0", "task_step must be 1 to 1000"},
        {"task_step = 1001", "'task_step' needs a number from 0 to 1000"},
        {"clock = \"2021-02-29 00:00:00\"", "clock needs"},
        {"clock = yesterday", "clock needs"},
        {"ups = 0x55", "ups cannot be 0x55"},
        {"battery = 300", "'battery' needs a number from 0 to 255"},
    };
    for (const Case& c : cases) {
        sim::Scenario sc;
        std::string err;
        EXPECT_FALSE(sim::ParseScenario(std::string("[controller]\n") + c.line + "\n", "bad.scn", &sc, &err)) << c.line;
        EXPECT_NE(err.find("bad.scn:2:"), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// The %s takes the task_clock value.
const char kClocked[] = R"(
[controller]
interface = 2
slots = 4
task_clock = %s
task_step = 250
clock = "2014-03-09 08:30:05"
[drive 0]
capacity = 1953525168
[drive 1]
capacity = 1953525168
)";

std::string Clocked(const char* clock) {
    char buf[512];
    // snprintf fills the template into the 512-byte buffer and cuts any longer text.
    std::snprintf(buf, sizeof buf, kClocked, clock);
    return buf;
}

_VOLUMESET_CAP Mirror() {
    _VOLUMESET_CAP c;
    // All other fields stay zero, so the volume goes on set 0.
    std::memset(&c, 0, sizeof c);
    c.tag = _VOLUMESET_CAP::kTag;
    c.capacity = 100.0;
    c.level = 1;
    c.stripe = 4;
    c.transferMode = 4;
    return c;
}

TEST(SimTaskClock, EveryRequestIsATick) {
    SimSession s(Clocked("request"), false);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    ASSERT_EQ(lib.KivCreateRaidSet(0x3u, "M"), 0u);
    _VOLUMESET_CAP c = Mirror();
    ASSERT_EQ(lib.KivCreateVolSet(&c, 0), 0u);
    // Each read is one more tick of 25 %: the first sees 25 %, the fourth
    // sees the initialisation done.
    const uint32_t want[4] = {250, 500, 750, 0};
    // Progress counts tenths of a percent and rises by the task_step of 250 per tick. The fourth
    // tick ends the initialisation, so progress reads 0 again.
    for (uint32_t w : want) {
        sGUI_VOLUMESET v;
        ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
        EXPECT_EQ(v.progress.get(), w);
    }
    sGUI_VOLUMESET v;
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    // Status is 0 once the initialisation is done.
    EXPECT_EQ(v.volumeStatus.get(), 0u);
    // The completion event carries the elapsed time and the packed date of
    // the simulated clock (tick 0 at 08:30:05).
    int32_t count = 0;
    ASSERT_EQ(lib.KivGetReqEventPage(0, &count), 0u);
    sEVENT_DATA ev;
    ASSERT_EQ(lib.KivGetEventObject(0, &ev), 1);
    EXPECT_EQ(ev.category, EVC_VOLUME);
    EXPECT_EQ(ev.code, 4);
    // elapsed counts tenths of a second: the four ticks of one second that ran the initialisation.
    EXPECT_EQ(ev.elapsed.get(), 40u);
    const uint32_t t = ev.timeStamp.get();
    // The packed time holds year minus 2000 from bit 22, the hour from bit 12 and the minute from
    // bit 6. The low six bits, the seconds, are past 5 because ticks ran after 08:30:05.
    EXPECT_EQ((t >> 22) & 0x1F, 14u);
    EXPECT_EQ((t >> 12) & 0x1F, 8u);
    EXPECT_EQ((t >> 6) & 0x3F, 30u);
    EXPECT_GT(t & 0x3F, 5u);
}

TEST(SimTaskClock, SysInfoClockTicksOncePerSystemInformationRead) {
    SimSession s(Clocked("sysinfo"), false);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    ASSERT_EQ(lib.KivCreateRaidSet(0x3u, "M"), 0u);
    _VOLUMESET_CAP c = Mirror();
    ASSERT_EQ(lib.KivCreateVolSet(&c, 0), 0u);
    sGUI_VOLUMESET v;
    // Reading volume info does not tick this clock, so progress is still 0 after five reads.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    EXPECT_EQ(v.progress.get(), 0u);
    EXPECT_EQ(v.volumeStatus.get(), VS_INITIALIZING);
    sSYSTEM_INFO info;
    ASSERT_EQ(lib.KivGetSysInfo(&info), 0u);
    ASSERT_EQ(lib.KivGetSysInfo(&info), 0u);
    ASSERT_EQ(lib.KivGetVolSetInfo(0, &v), 0u);
    // Two system information reads are two ticks of 250 each.
    EXPECT_EQ(v.progress.get(), 500u);
}

}  // namespace
}  // namespace test
}  // namespace zv
