// Views of the event table and of the hardware monitor readings.
#include <cstdio>
#include <string>

#include "commands/views.h"
#include "kivlib/decode_event.h"
#include "kivlib/decode_hwmon.h"
#include "util/le.h"

namespace zv {

namespace {

const char kRule43[] = "===========================================\n";
const char kRule53[] = "=====================================================\n";
const char kRule79[] = "===============================================================================\n";

// Converts millivolts to volts; 12150 gives 12.150 with the default three decimals. Nominal values
// pass 2 to show 12.15.
Value Volts(uint32_t millivolts, int decimals = 3) { return Value::Real(millivolts / 1000.0, decimals); }

// ---------------------------------------------------------------- RAID controllers

void FanRows(View& v, const _HWMON_INFO& fans, const char* tmpl) {
    // Fans are numbered from 1. A reading equal to kFanNotAvailable becomes null in JSON and
    // "N.A." in the text, so tmpl must take a number and then a text.
    ViewList& rows = v.List("fans");
    for (unsigned i = 0; i < HwMonCount(fans); ++i) {
        const unsigned rpm = fans.value[i].get();
        rows.Row().Line(tmpl, {F("number", i + 1), rpm == kFanNotAvailable ? F("speed_rpm", Value::Null(), "N.A.")
                                                                           : F("speed_rpm", rpm)});
    }
}

void BatteryRows(View& v, const _HWMON_INFO& battery) {
    ViewList& rows = v.List("batteries");
    for (unsigned i = 0; i < HwMonCount(battery); ++i) {
        const unsigned level = battery.value[i].get();
        const BatteryState s = DecodeBattery(level);
        View& row = rows.Row();
        // Only the Charge state shows the level as a percent, with status "Installed". Any other
        // state shows its text and a null charge_percent.
        if (s == BatteryState::Charge)
            row.Line("Battery Status      : %d%%\n", {J("status", "Installed"), F("charge_percent", level)});
        else
            row.Line("Battery Status      : %s\n", {F("status", BatteryStateText(s)), J("charge_percent", Value::Null())});
    }
}

// Rows start at index from, and the shown number is the index plus numberOffset. The platform
// layout passes 2 and -1, so index 2 shows as HDD #1. The standard layout passes 1 and 0, so index
// 1 shows as HDD #1.
void HddTemperatures(View& v, const _HWMON_INFO& temps, unsigned from, int numberOffset) {
    ViewList& rows = v.List("hdd_temperatures");
    for (unsigned i = from; i < HwMonCount(temps); ++i)
        rows.Row().Line("HDD #%-2d Temp.       : %d\n",
                        {F("number", static_cast<int>(i) + numberOffset), F("temperature_c", temps.value[i].get())});
}

void PlatformLayout(View& v, const HwMonDisplay& d) {
    FanRows(v, d.fans, "Fan#%d Speed (RPM)   : %s\n");
    BatteryRows(v, d.battery);
    // Models without named rails show fans, batteries and disk temperatures from index 0, numbered
    // from 1. They get no CPU, controller or voltage lines.
    if (!HasNamedRails(d.modelNumber)) {
        HddTemperatures(v, d.temperatures, 0, 1);
        return;
    }
    // In this layout, temperature slot 0 is the CPU and slot 1 the controller. Disk temperatures
    // start at slot 2.
    v.Line("%-20.20s: %d (Celsius)\n", {T("CPU Temperature"), F("cpu_temperature_c", d.temperatures.value[0].get())});
    v.Line("%-20.20s: %d (Celsius)\n",
           {T("Ctrl Temperature"), F("controller_temperature_c", d.temperatures.value[1].get())});
    ViewList& rails = v.List("voltages");
    // Nine rails have names; further sensors are not shown.
    const unsigned count = HwMonCount(d.voltages) / 2;
    for (unsigned i = 0; i < count && PlatformRailName(i); ++i)
        rails.Row().Line("%-20.20s: %2.3lf\n",
                         {F("name", PlatformRailName(i)), F("measured_v", Volts(d.voltages.value[2 * i + 1].get()))});
    HddTemperatures(v, d.temperatures, 2, -1);
}

void StandardLayout(View& v, const HwMonDisplay& d) {
    ViewList& rails = v.List("voltages");
    // Each pair holds the nominal value in the even slot and the measured value in the odd slot.
    // For example, 12000 and 12150 show "Power +12.00V : 12.150".
    for (unsigned i = 0; i < HwMonCount(d.voltages) / 2; ++i)
        rails.Row().Line("Power +%-5.2lfV       : %2.3lf\n",
                         {F("nominal_v", Volts(d.voltages.value[2 * i].get(), 2)),
                          F("measured_v", Volts(d.voltages.value[2 * i + 1].get()))});
    FanRows(v, d.fans, "Fan#%-2d Speed (RPM)  : %s\n");
    // Slot 0 is the controller, and disks follow from slot 1, numbered from 1.
    v.Line("Controller Temp     : %d (Celsius)\n", {F("controller_temperature_c", d.temperatures.value[0].get())});
    HddTemperatures(v, d.temperatures, 1, 0);
}

void ExternalLayout(View& v, const _HWMON_7310& hw) {
    v.Line("Controller Temp : %d (Celsius)\n", {F("controller_temperature_c", hw.controllerTemp)});
    v.Line("BackPlane Temp  : %d (Celsius)\n", {F("backplane_temperature_c", hw.backplaneTemp)});
    v.Line("Fan Speed (RPM) : %d\n", {F("fan_speed_rpm", hw.fanRpm.get())});
    // This layout has exactly four rails. The nominal values are constants here; only the measured
    // millivolts come from the struct.
    struct Rail {
        const char* label;
        double nominal;
        uint16_t measured;
    } const rails[] = {
        {"Power +12.00V   : ", 12.0, hw.measured12V.get()},
        {"Power +5.00V    : ", 5.0, hw.measured5V.get()},
        {"Power +3.30V    : ", 3.3, hw.measured3V3.get()},
        {"Power +1.50V    : ", 1.5, hw.measured1V5.get()},
    };
    ViewList& rows = v.List("voltages");
    // The label goes to the text only. Each JSON row carries the nominal and measured volts.
    for (const Rail& r : rails)
        rows.Row().Line("%s%2.3lf\n",
                        {T(r.label), J("nominal_v", Value::Real(r.nominal, 2)), F("measured_v", Volts(r.measured))});
}

// ---------------------------------------------------------------- SAS controllers

Value SensorName16(const sSENSOR_GROUP& g, unsigned i) { return Value::Firmware(SensorName(g, i)); }

// Every SAS group lists SensorCount entries, each named by SensorName and showing its first value
// (valueA), here as volts.
void SasVoltages(View& v, const sSENSOR_GROUP& g) {
    ViewList& rows = v.List("voltages");
    for (unsigned i = 0; i < SensorCount(g); ++i)
        rows.Row().Line("  %-16s : %2.3lf V\n", {F("name", SensorName16(g, i)), F("voltage_v", Volts(g.valueA[i].get()))});
}

void SasFans(View& v, const sSENSOR_GROUP& g) {
    ViewList& rows = v.List("fans");
    for (unsigned i = 0; i < SensorCount(g); ++i)
        rows.Row().Line("  %-16s : %u RPM\n", {F("name", SensorName16(g, i)), F("speed_rpm", g.valueA[i].get())});
}

// markUnavailable: -20 means the sensor has no reading (enclosures only).
void SasTemperatures(View& v, const sSENSOR_GROUP& g, bool markUnavailable) {
    // Only when markUnavailable is set does kTemperatureNotAvailable become null and "N.A.". The
    // controller passes false, so the same reading shows as a number there.
    ViewList& rows = v.List("temperatures");
    for (unsigned i = 0; i < SensorCount(g); ++i) {
        // The text shows the unsigned 32-bit value; JSON the signed degrees.
        const Field t = markUnavailable && g.SignedA(i) == kTemperatureNotAvailable
                            ? F("temperature_c", Value::Null(), "N.A.")
                            : F("temperature_c", g.SignedA(i), std::to_string(g.valueA[i].get()) + " C");
        rows.Row().Line("  %-16s : %s\n", {F("name", SensorName16(g, i)), t});
    }
}

void SasBattery(View& v, const sSENSOR_GROUP& g) {
    // An empty group adds no battery object at all. Otherwise only the first sensor is shown.
    if (SensorCount(g) == 0) return;
    const uint32_t level = g.valueA[0].get();
    const BatteryState s = DecodeBattery(level);
    View& b = v.Group("battery");
    if (s == BatteryState::Charge)
        b.Line("  %-16s : %d%%\n", {F("name", SensorName16(g, 0)), J("status", "Installed"), F("charge_percent", level)});
    else
        b.Line("  %-16s : %s\n",
               {F("name", SensorName16(g, 0)), F("status", BatteryStateText(s)), J("charge_percent", Value::Null())});
}

}  // namespace

View DescribeEventInfo(const EventDisplay& d) {
    View v;
    v.Text("Date-Time            Device           Event Type            Elapsed Time Errors\n").Text(kRule79);
    ViewList& rows = v.List("events");
    for (const sEVENT_DATA& ev : d.events) {
        EventRow e;
        // Events that DecodeEvent rejects are dropped, so there can be fewer rows than events.
        if (!DecodeEvent(ev, d.sas, &e)) continue;
        char errors[16] = "";
        // The errors column stays empty unless hasErrors is set. The 16-byte buffer holds any int
        // padded to six places.
        if (e.hasErrors) std::snprintf(errors, sizeof errors, "%-6d", static_cast<int>(e.errors));
        // Packed dates give date_time a value in JSON. Other dates are null there, with the raw
        // seconds in time_s, though the text still shows dateTime. Missing elapsed time or errors
        // give null and an empty column.
        rows.Row().Line(
            "%-20s %-16s %-21s %-12s %-6s\n",
            {e.packedDate ? F("date_time", e.dateTime) : F("date_time", Value::Null(), e.dateTime),
             J("time_s", e.packedDate ? Value::Null() : Value(e.seconds)),
             F("device", e.deviceIsName ? Value::Firmware(e.device) : Value(e.device)), F("event_type", e.type),
             e.hasElapsed ? F("elapsed_s", e.elapsedSeconds, e.elapsed) : F("elapsed_s", Value::Null(), ""),
             e.hasErrors ? F("errors", e.errors, errors) : F("errors", Value::Null(), ""),
             J("category", e.category)});
    }
    v.Text(kRule79);
    return v;
}

View DescribeHwMonInfo(const HwMonDisplay& d) {
    View v;
    v.Text("The Hardware Monitor Information\n").Text(kRule43);
    // The external layout reads only d.external. The platform and standard layouts read the fan,
    // battery, temperature and voltage arrays.
    switch (d.layout) {
    case HwMonDisplay::Layout::External: ExternalLayout(v, d.external); break;
    case HwMonDisplay::Layout::Platform: PlatformLayout(v, d); break;
    case HwMonDisplay::Layout::Standard: StandardLayout(v, d); break;
    }
    v.Text(kRule43);
    return v;
}

View DescribeSasHwMonInfo(const SasHwMonDisplay& d) {
    View v;
    v.Text("The Hardware Monitor Information\n").Text(kRule53).Text("[Controller H/W Monitor]\n");
    // The controller group is added only when haveController is set. The enclosures list is always
    // added, even if empty.
    if (d.haveController) {
        View& c = v.Group("controller");
        SasTemperatures(c, d.controller.temperature, false);
        SasFans(c, d.controller.fan);
        SasVoltages(c, d.controller.voltage);
        SasBattery(c, d.controller.battery);
    }
    ViewList& rows = v.List("enclosures");
    for (const EnclosureSensorsShown& e : d.enclosures) {
        View& row = rows.Row();
        // Vendor, product and revision are fixed-width fields of 8, 16 and 4 bytes, printed back
        // to back with no separator.
        row.Line("[Enclosure#%d : %s%s%s]\n",
                 {F("number", e.number), F("vendor", Value::Firmware(FwText<8>(e.property.vendor).c_str())),
                  F("product", Value::Firmware(FwText<16>(e.property.product).c_str())),
                  F("revision", Value::Firmware(FwText<4>(e.property.revision).c_str()))});
        // An enclosure without sensors still gets its row and heading.
        if (!e.haveSensors) continue;
        SasVoltages(row, e.sensors.voltage);
        SasFans(row, e.sensors.fan);
        SasTemperatures(row, e.sensors.temperature, true);
    }
    v.Text(kRule53);
    return v;
}

}  // namespace zv
