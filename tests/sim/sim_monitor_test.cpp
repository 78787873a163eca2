// The simulated firmware's event log and hardware monitor, read through the
// library over UDP on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>

#include "fake_transport.h"
#include "sim_session.h"

namespace zv {
namespace test {
namespace {

// The store holds 64 events. The -1, 0 and 1 sensor values show how missing and on/off readings
// come back through the monitor kinds.
const char kSata[] = R"(
[controller]
interface = 2
slots = 4
event_capacity = 64

[drive 0]
capacity = 1953525168
[drive 1]
capacity = 1953525168
[drive 2]
capacity = 1953525168

[sensor]
kind = fan
name = Fan 1
value = 3100
[sensor]
kind = fan
name = Fan 2
value = -1
[sensor]
kind = voltage
name = 12V
value = 12000
value_b = 12160
[sensor]
kind = temperature
name = Ctrl
value = 48
[sensor]
kind = temperature
name = HDD 1
value = -1
[sensor]
kind = power
name = PSU 1
value = 0
[sensor]
kind = power
name = PSU 2
value = 1
)";

// The first sensor has no enclosure key and belongs to the controller itself; the other two belong
// to enclosure 0.
const char kSas[] = R"(
[controller]
interface = 3

[enclosure 0]
slots = 4

[drive 0:0]
capacity = 1953525168

[sensor]
kind = temperature
name = Ctrl Temp
value = 51
[sensor]
enclosure = 0
kind = voltage
name = 5V
value = 5010
value_b = 7
[sensor]
enclosure = 0
kind = temperature
name = Bay Temp
value = -20
)";

// Collects the first r.count values, each converted to host order by get(), so a reply with no
// values gives an empty vector.
std::vector<uint16_t> Values(const _HWMON_INFO& r) {
    std::vector<uint16_t> v;
    for (unsigned i = 0; i < r.count.get(); ++i) v.push_back(r.value[i].get());
    return v;
}

TEST(SimMonitor, ControllerMonitorKinds) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    s.Configure([](sim::SimRuntime& rt) { rt.batteryLevel = 87; });
    // From the scenario: fan -1 reads as 0xFFFF but temperature -1 reads as 0. Power values 0 and
    // 1 read as 0 and 2, the battery returns the level set just above, and UPS gives no value in
    // this first pass.
    struct Case {
        uint8_t kind;
        std::vector<uint16_t> want;
    } cases[] = {
        {HWM_FANS, {3100, 0xFFFF}},   {HWM_VOLTAGES, {12000, 12160}}, {HWM_TEMPERATURES, {48, 0}},
        {HWM_POWER, {0, 2}},          {HWM_BATTERY, {87}},            {HWM_UPS, {}},
    };
    for (const Case& c : cases) {
        _HWMON_INFO r;
        // A return of 0 means the kind was answered.
        ASSERT_EQ(lib.KivGetHWMon(c.kind, &r), 0u);
        EXPECT_EQ(Values(r), c.want) << int(c.kind);
    }
    // Each Configure call changes one runtime field. After both, the UPS query returns the status
    // 3 as its one value.
    s.Configure([](sim::SimRuntime& rt) { rt.batteryLevel = -1; });
    s.Configure([](sim::SimRuntime& rt) { rt.upsStatus = 3; });
    _HWMON_INFO r;
    ASSERT_EQ(lib.KivGetHWMon(HWM_UPS, &r), 0u);
    EXPECT_EQ(Values(r), (std::vector<uint16_t>{3}));
    sSENSORS sensors;
    // The SATA controller has no enclosure monitor, and 72 is the character code of 'H'.
    EXPECT_EQ(lib.KivGetEnclosureHwMonitor(0, &sensors), 72u);
}

TEST(SimMonitor, SasEnclosureAndControllerSensors) {
    SimSession s(kSas);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    s.Configure([](sim::SimRuntime& rt) { rt.batteryLevel = 65; });   // 'A' as a byte: must not read as a status
    sSENSORS self;
    ASSERT_EQ(lib.KivGetEnclosureHwMonitor(1, &self), 0u);   // enclosureCount: the controller
    // The controller's own entry holds the sensor without an enclosure key, plus the runtime
    // battery level.
    EXPECT_EQ(self.temperature.count, 1);
    EXPECT_EQ(self.temperature.SignedA(0), 51);
    EXPECT_EQ(std::string(FwText<24>(self.temperature.name[0]).c_str()), "Ctrl Temp");
    EXPECT_EQ(self.battery.count, 1);
    EXPECT_EQ(self.battery.SignedA(0), 65);

    sSENSORS enc;
    ASSERT_EQ(lib.KivGetEnclosureHwMonitor(0, &enc), 0u);
    // The slot entries come from the enclosure's four slots and are named from 1, so index 3 is
    // "Slot 4".
    EXPECT_EQ(enc.slots.count, 4);
    EXPECT_EQ(std::string(FwText<24>(enc.slots.name[3]).c_str()), "Slot 4");
    EXPECT_EQ(enc.voltage.SignedA(0), 5010);
    EXPECT_EQ(enc.voltage.SignedB(0), 7);
    // The scenario's -20 reads back as kTemperatureNotAvailable.
    EXPECT_EQ(enc.temperature.SignedA(0), kTemperatureNotAvailable);
    // No battery is set for enclosure 0 here, so it reports none.
    EXPECT_EQ(enc.battery.count, 0);
    // Index 2 lies past the controller's index 1 and is refused with 6.
    EXPECT_EQ(lib.KivGetEnclosureHwMonitor(2, &enc), 6u);
    _HWMON_INFO r;
    // The SAS controller answers the fan query with 72, 'H'.
    EXPECT_EQ(lib.KivGetHWMon(HWM_FANS, &r), 72u);
}

TEST(SimMonitor, NewEventsArePagedAfterAFullRead) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    int32_t count = 0;
    // Page 0 reports the whole store, 64 entries, even before any event is logged. Page 1 counts
    // only events new since the last read, which is 0 here.
    ASSERT_EQ(lib.KivGetReqEventPage(0, &count), 0u);
    EXPECT_EQ(count, 64);
    ASSERT_EQ(lib.KivGetReqEventPage(1, &count), 0u);
    EXPECT_EQ(count, 0);
    // 20 configuration changes leave 20 events.
    for (int i = 0; i < 10; ++i) {
        // Each create and delete of the spare leaves one event, so ten rounds give twenty.
        ASSERT_EQ(lib.KivCreateHotSpare(0x1u), 0u);
        ASSERT_EQ(lib.KivDeleteHotSpare(0x1u), 0u);
    }
    ASSERT_EQ(lib.KivGetReqEventPage(1, &count), 0u);
    EXPECT_EQ(count, 20);
    sEVENT_DATA newest, oldest;
    // Index 0 is the newest of the twenty and 19 the oldest; the call returns 1 when it fills the
    // record.
    ASSERT_EQ(lib.KivGetEventObject(0, &newest), 1);
    ASSERT_EQ(lib.KivGetEventObject(19, &oldest), 1);
    EXPECT_EQ(newest.code, 31);   // HotSpare Deleted
    EXPECT_EQ(oldest.code, 30);   // HotSpare Created
    EXPECT_EQ(newest.category, EVC_OTHER);
    // Clearing empties the ring and restarts its position.
    ASSERT_EQ(lib.KivClearEvent(), 0u);
    // Starting at 99 shows that the poll really writes the position.
    uint32_t pos = 99;
    ASSERT_EQ(lib.KivPollEvent(&pos), 0u);
    EXPECT_EQ(pos, 0u);
    ASSERT_EQ(lib.KivGetReqEventPage(0, &count), 0u);
    sEVENT_DATA ev;
    // After clearing, page entries are unused places with category EVC_NONE.
    ASSERT_EQ(lib.KivGetEventObject(0, &ev), 1);
    EXPECT_EQ(ev.category, EVC_NONE);
}

TEST(SimMonitor, MoreNewEventsThanTheStoreHolds) {
    SimSession s(kSata);
    ASSERT_TRUE(s.Ok()) << s.Error();
    CKivlib& lib = s.Lib();
    int32_t count = 0;
    ASSERT_EQ(lib.KivGetReqEventPage(0, &count), 0u);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(lib.KivCreateHotSpare(0x2u), 0u);
        ASSERT_EQ(lib.KivDeleteHotSpare(0x2u), 0u);
    }
    // 80 new events, 64 places: the newest 64 are read.
    ASSERT_EQ(lib.KivGetReqEventPage(1, &count), 0u);
    EXPECT_EQ(count, 64);
    // The position counts all 80 events written, not only the 64 kept.
    EXPECT_EQ(lib.CurrentEventPosition(), 80u);
    sEVENT_DATA ev;
    ASSERT_EQ(lib.KivGetEventObject(0, &ev), 1);
    EXPECT_EQ(ev.code, 31);
    // Index 63, the oldest one kept, is a creation. Index 64 lies past the store and returns 0.
    ASSERT_EQ(lib.KivGetEventObject(63, &ev), 1);
    EXPECT_EQ(ev.code, 30);
    EXPECT_EQ(lib.KivGetEventObject(64, &ev), 0);
}

}  // namespace
}  // namespace test
}  // namespace zv
