// event and hw displays against simulated controllers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proto/protocol.h"

#include "cli_fixture.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::Rule;
using zvtest::kOk;

namespace {


// Events are listed oldest first; the table shows the newest first.
const char kEvents[] = R"(
[controller]
interface = 2
slots = 12
max_raidsets = 4
max_volumes = 4
event_capacity = 64

[event]
category = volume
code = 5
time = 0x9b928785
elapsed = 36610
name = "Vol A"
[event]
category = volume
code = 7
time = 86400
errors = 3
name = "Vol B"
[event]
category = raidset
code = 5
time = 10
name = "Set C"
[event]
category = device
code = 7
channel = 9
time = 11
[event]
category = host
code = 0
time = 12
[event]
category = hwmon
code = 11
time = 13
[event]
category = other
code = 30
time = 14
name = "Disk 3"
[event]
category = 9
code = 1
time = 15
name = hidden
[event]
category = volume
code = 99
time = 16
name = "Vol D"
)";

// The scenario logs nine events but the table has eight rows, newest first. The event with
// category 9 prints no row: neither its name nor its time appears. The same code reads differently
// by category. Code 5 is Complete Rebuild for a volume but Unknown Event for a raid set, and code
// 99 on a volume is Unknown Event too.
TEST(Event, TableDecodesEveryCategory) {
    CliOnSim sim(kEvents, true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    CliRun r = sim.Run("event info");
    EXPECT_EQ(r.rc, 0);
    // Only the oldest event's time prints as a date; the other times print as plain numbers. The
    // device event on channel 9 shows as IDE Channel #10. Vol B has no elapsed key yet shows
    // 000:00:00 next to its 3 errors. The other rows without elapsed or errors leave both columns
    // blank.
    EXPECT_EQ(r.out,
              "Date-Time            Device           Event Type            Elapsed Time Errors\n" + Rule(79) +
                  "16                   Vol D            Unknown Event                            \n"
                  "14                   Disk 3           HotSpare Created                         \n"
                  "13                   H/W MONITOR      Power#1 Failed                           \n"
                  "12                   HOST             SCSI Bus Reset                           \n"
                  "11                   IDE Channel #10  Device Failed                            \n"
                  "10                   Set C            Unknown Event                            \n"
                  "86400                Vol B            Complete Check        000:00:00    3     \n"
                  "2014-03-09 08:30:05  Vol A            Complete Rebuild      001:01:01          \n" +
                  Rule(79) + kOk);
}

TEST(Event, ClearEmptiesTheLog) {
    CliOnSim sim(kEvents, true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // A clear prints only the OK line, with no table.
    CliRun r = sim.Run("event clear");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, kOk);
    // The whole ring is read again; its empty entries print no line.
    r = sim.Run("event info");
    EXPECT_EQ(r.rc, 0);
    // The two rules follow the header with nothing between them. Not even the events logged before
    // the clear come back.
    EXPECT_EQ(r.out, "Date-Time            Device           Event Type            Elapsed Time Errors\n" + Rule(79) +
                         Rule(79) + kOk);
}

TEST(Event, FailedReadPrintsOnlyItsResult) {
    CliOnSim sim(kEvents, true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The exit code is the number in the message: 0x48 is 72. A failed read prints no header and
    // no rules, only the error line.
    ASSERT_TRUE(sim.host().Fault("status=H,code=26"));
    CliRun r = sim.Run("event info");
    EXPECT_EQ(r.rc, 72);
    EXPECT_EQ(r.out, "GuiErrMsg<0x48>: Unsupported Command.\n");
}

// Builds a scenario for one controller of the given model, platform and slot count. Two raid sets
// and two volumes are fixed, and the sensor sections are appended after the controller keys.
std::string Controller(const std::string& model, int platform, int slots, const std::string& sensors) {
    return "[controller]\ninterface = 2\nmodel = " + model + "\nplatform = " + std::to_string(platform) +
           "\nslots = " + std::to_string(slots) + "\nmax_raidsets = 2\nmax_volumes = 2\n" + sensors;
}

// Two fans, two voltages and three temperatures. Each voltage has a nominal value and a measured
// value_b in millivolts, and the measured one is what prints: 12160 shows as 12.160. A fan reading
// of 65535 prints N.A. instead of a speed.
const char kSensors[] = R"(
[sensor]
kind = fan
value = 3100
[sensor]
kind = fan
value = 65535
[sensor]
kind = voltage
value = 12000
value_b = 12160
[sensor]
kind = voltage
value = 5000
value_b = 4980
[sensor]
kind = temperature
value = 48
[sensor]
kind = temperature
value = 35
[sensor]
kind = temperature
value = 36
)";

// The same sensors print in a different order and with different labels depending on model and
// platform. The standard layout puts voltages first, then treats the first temperature as the
// controller and the rest as drives. Model 7514 on platform 1 names a CPU and a controller
// temperature before the rails. Model 1680 on platform 2 shows every temperature as a drive and no
// voltages at all. The external model 7310 uses narrower labels.
TEST(Hw, ControllerLayouts) {
    struct Case {
        const char* what;
        std::string scenario;
        std::string body;
    } cases[] = {
        {"standard", Controller("KIV-1231", 0, 8, kSensors),
         "Power +12.00V       : 12.160\n"
         "Power +5.00 V       : 4.980\n"
         "Fan#1  Speed (RPM)  : 3100\n"
         "Fan#2  Speed (RPM)  : N.A.\n"
         "Controller Temp     : 48 (Celsius)\n"
         "HDD #1  Temp.       : 35\n"
         "HDD #2  Temp.       : 36\n"},
        {"platform, named rails", Controller("KIV-7514", 1, 8, kSensors),
         "Fan#1 Speed (RPM)   : 3100\n"
         "Fan#2 Speed (RPM)   : N.A.\n"
         "CPU Temperature     : 48 (Celsius)\n"
         "Ctrl Temperature    : 35 (Celsius)\n"
         "Power +12V          : 12.160\n"
         "Power +5V           : 4.980\n"
         "HDD #1  Temp.       : 36\n"},
        {"platform, other model", Controller("KIV-1680", 2, 8, kSensors),
         "Fan#1 Speed (RPM)   : 3100\n"
         "Fan#2 Speed (RPM)   : N.A.\n"
         "HDD #1  Temp.       : 48\n"
         "HDD #2  Temp.       : 35\n"
         "HDD #3  Temp.       : 36\n"},
        {"external subsystem", Controller("KIV-7310", 0, 5, R"(
[sensor]
kind = fan
value = 2900
[sensor]
kind = voltage
value = 12000
value_b = 11950
[sensor]
kind = voltage
value = 5000
value_b = 5020
[sensor]
kind = voltage
value = 3300
value_b = 3310
[sensor]
kind = voltage
value = 1500
value_b = 1490
[sensor]
kind = temperature
value = 51
[sensor]
kind = temperature
value = 33
)"),
         "Controller Temp : 51 (Celsius)\n"
         "BackPlane Temp  : 33 (Celsius)\n"
         "Fan Speed (RPM) : 2900\n"
         "Power +12.00V   : 11.950\n"
         "Power +5.00V    : 5.020\n"
         "Power +3.30V    : 3.310\n"
         "Power +1.50V    : 1.490\n"},
    };
    for (const Case& c : cases) {
        CliOnSim sim(c.scenario, true);
        ASSERT_TRUE(sim.ok()) << c.what << ": " << sim.error();
        CliRun r = sim.Run("hw info");
        EXPECT_EQ(r.rc, 0) << c.what;
        // Every layout shares the same frame: title, a 43-character rule, the body, the rule
        // again, then the OK line.
        EXPECT_EQ(r.out, "The Hardware Monitor Information\n" + Rule(43) + c.body + Rule(43) + kOk) << c.what;
    }
}

// A monitor reply with more sensors than the named rails and a battery tail.
std::vector<uint8_t> BusyMonitor(uint8_t batteryLevel) {
    // The counts come first and the values follow in that order. Sixteen-bit values are stored low
    // byte first, so 0xB8, 0x0B gives 3000.
    std::vector<uint8_t> r = {1, 11, 3, 1};   // fans, voltages, temperatures, power supplies
    r.push_back(0xB8);                        // fan: 3000 RPM
    r.push_back(0x0B);
    // Each voltage takes four bytes: nominal 0x03E8 (1000 mV), then measured 0x03E8 + i. For i = 2
    // the measured bytes are 0xEA, 0x03, which is 1002 and prints as 1.002.
    for (int i = 0; i < 11; ++i) {            // nominal, measured = 1000 + i millivolts
        r.push_back(0xE8);
        r.push_back(0x03);
        r.push_back(static_cast<uint8_t>(0xE8 + i));
        r.push_back(0x03);
    }
    r.push_back(40);                          // CPU
    r.push_back(0x85);                        // controller: bit 0x80 counts as 0
    r.push_back(30);                          // first drive
    r.push_back(0x01);                        // power supply 0 present
    // Only the last of these four bytes, the battery level, changes from case to case.
    r.insert(r.end(), {0x55, 0xAA, 0x01, batteryLevel});
    return r;
}

// The reply carries eleven voltages, but only the first nine get named rows; the last two print
// nothing. The power supply byte produces no row in the output either.
TEST(Hw, PlatformLayoutNamesNineRailsAndShowsTheBattery) {
    struct Case {
        uint8_t level;
        const char* line;
    } cases[] = {{90, "Battery Status      : 90%\n"},
                 {255, "Battery Status      : Not Installed\n"},
                 {254, "Battery Status      : Failed\n"}};
    // A level of 90 prints as a percentage, 255 as Not Installed and 254 as Failed.
    for (const Case& c : cases) {
        CliOnSim sim(Controller("KIV-7526", 2, 8, ""), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        {
            // The controller handle is held only inside this block. The handler set here answers
            // every hardware monitor request with the same fixed reply.
            auto ctrl = sim.server().Controller();
            const std::vector<uint8_t> reply = BusyMonitor(c.level);
            // The lambda captures its own copy of the reply, because it outlives this block.
            ctrl->SetHandler(zv::CMD_HWMON, [reply](zv::sim::SimController&, const uint8_t*, size_t) {
                return zv::sim::SimReply::Data(reply);
            });
        }
        CliRun r = sim.Run("hw info");
        EXPECT_EQ(r.rc, 0);
        // The battery row comes right after the fan and before the temperatures.
        EXPECT_EQ(r.out, "The Hardware Monitor Information\n" + Rule(43) +
                             "Fan#1 Speed (RPM)   : 3000\n" + c.line +
                             "CPU Temperature     : 40 (Celsius)\n"
                             "Ctrl Temperature    : 0 (Celsius)\n"
                             "Power +12V          : 1.000\n"
                             "Power +5V           : 1.001\n"
                             "Power +3.3V         : 1.002\n"
                             "SATA PHY +2.5V      : 1.003\n"
                             "DDR-II +1.8V        : 1.004\n"
                             "PCI-E +1.8V         : 1.005\n"
                             "CPU +1.8V           : 1.006\n"
                             "CPU +1.2V           : 1.007\n"
                             "DDR-II +0.9V        : 1.008\n"
                             "HDD #1  Temp.       : 30\n" +
                             Rule(43) + kOk);
    }
}

TEST(Hw, SasEnclosures) {
    // This uses the shipped sas scenario. Its output uses a 53-character rule and one section per
    // enclosure, each row indented and carrying its unit.
    CliOnSim sim("sas");
    ASSERT_TRUE(sim.ok()) << sim.error();
    CliRun r = sim.Run("hw info");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "The Hardware Monitor Information\n" + Rule(53) +
                         "[Controller H/W Monitor]\n"
                         "[Enclosure#1 : MovraSAS RAID IOP0100]\n"
                         "  Enclosure Temp   : 38 C\n"
                         "[Enclosure#2 : MovraJBOD 12G0210]\n"
                         "  12V              : 12.050 V\n"
                         "  Fan 1            : 5200 RPM\n" +
                         Rule(53) + kOk);
}

TEST(Hw, FailedReadPrintsOnlyItsResult) {
    CliOnSim sim(Controller("KIV-1231", 0, 8, kSensors), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Fault code 27 also ends with exit code 72 and the same message as the event read.
    ASSERT_TRUE(sim.host().Fault("status=H,code=27"));
    CliRun r = sim.Run("hw info");
    EXPECT_EQ(r.rc, 72);
    EXPECT_EQ(r.out, "GuiErrMsg<0x48>: Unsupported Command.\n");
}

}  // namespace
