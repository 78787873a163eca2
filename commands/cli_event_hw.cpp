// The event and hw command sets of the RAID controller command set: the event
// log table and the hardware monitor readings.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "commands/cli_commands.h"
#include "console/output.h"

namespace zv {

namespace {

const char kRule43[] = "===========================================";
const char kRule53[] = "=====================================================";
const char kRule60[] = "============================================================";
const char kRule79[] = "===============================================================================";

const char* const htmRaidEvent[] = {
    "Create RaidSet", "Delete RaidSet", "Expand RaidSet", "Rebuild RaidSet", "RaidSet Degraded",
};
const char* const htmVolEvent[] = {
    "Start Initialize", "Start Rebuilding", "Start Migrating", "Start Checking", "Complete Init",
    "Complete Rebuild", "Complete Migrate", "Complete Check", "Create Volume", "Delete Volume",
    "Modify Volume", "Volume Degraded", "Volume Failed", "Failed Volume Revived", "Abort Initialization",
    "Abort Rebuilding", "Abort Migration", "Abort Checking", "Stop Initialization", "Stop Rebuilding",
    "Stop Migration", "Stop Checking", "Unsupported Stripe Size", "Start Cloning", "Complete Clone",
    "Abort Cloning", "Stop Cloning",
};
const char* const htmDevEvent[] = {
    "Device Inserted", "Device Removed", "Reading Error", "Writing Error", "ATA Ecc Error",
    "Change ATA Mode", "Time Out Error", "Device Failed", "PCI Parity Error", "Dev Fail (SMART)",
    "PassThrough Disk Created", "PassThrough Disk Modified", "PassThrough Disk Deleted",
};
const char* const htmScsiHostEvent[] = {"SCSI Bus Reset", "SCSI Bus Parity", "SCSI Bus SE<>LVD"};
const char* const htmHwMonEvent[] = {
    "DRAM 1-Bit ECC", "DRAM Fatal Error", "Controller Over Temperature", "Backplane Over Temperature",
    "1.5V Abnormal", "3.3V Abnormal", "5V Abnormal", "12V Abnormal", "1.3V Abnormal", "2.5V Abnormal",
    "1.2V or 1.8V or 1.25V Abnormal", "Power#1 Failed  ", "Fan#1 Failed    ", "Power#2 Failed  ",
    "Fan#2 Failed    ", "Power#3 Failed  ", "Fan#3 Failed    ", "Power#4 Failed  ", "Fan#4 Failed    ",
    "UPS ACPower Loss", "Controller Over Temperature Recovered", "Backplane Over Temperature Recovered",
    "1.5V Abnormal Recovered", "3.3V Abnormal Recovered", "5V Abnormal Recovered", "12V Abnormal Recovered",
    "1.3V Abnormal Recovered", "2.5V Abnormal Recovered", "1.2V or 1.8V or 1.25V Abnormal Recovered",
    "Power#1 Failed Recovered", "Fan#1 Failed Recovered", "Power#2 Failed Recovered", "Fan#2 Failed Recovered",
    "Power#3 Failed Recovered", "Fan#3 Failed Recovered", "Power#4 Failed Recovered", "Fan#4 Failed Recovered",
    "UPS ACPower Loss Recovered", "Raid Powered On", "Test Event", "Power On With Battery Backup",
};
const char* const htmNewEventStr[] = {
    "Recovered", "Over Temp.", "Failed", "Under Voltage", "Over Voltage", "Discovered",
    "Lost Rebuilding/Migration LBA", "Offlined", "HTTP Log In", "Telnet Log In", "VT100 Log In", "API Log In",
    "FC Link Up", "FC Link Down", "In U160 Mode", "Restart Init LBA Point", "Restart Rebuild LBA Point",
    "Restart Migration LBA Point", "One BIT ECC Error", "Multi BIT ECC Error", "Off", "Unknown Error", "Added",
    "Removed", "Mismatch", "Ready", "Restart", "Halted", "Restart Cloning LBA Point", "Renamed",
    "HotSpare Created", "HotSpare Deleted", "HotSpare Used",
};
const char* const eventCat[] = {"NO_EVENT", "RAIDSET", "VOLUMESET", "DEVICE", "HOST", "H/W MONITOR"};

template <size_t N>
const char* EventText(const char* const (&table)[N], uint8_t code) {
    return code < N ? table[code] : "Unknown Event";
}

// Date column: bit 31 set packs a date, else the low 31 bits are seconds.
void FormatTime(uint32_t t, char* out, size_t size) {
    if (t & 0x80000000u) {
        std::snprintf(out, size, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + static_cast<int>((t >> 22) & 0x1F),
                      static_cast<int>((t >> 27) & 0x0F), static_cast<int>((t >> 17) & 0x1F),
                      static_cast<int>((t >> 12) & 0x1F), static_cast<int>((t >> 6) & 0x3F),
                      static_cast<int>(t & 0x3F));
    } else {
        std::snprintf(out, size, "%u", t & 0x7FFFFFFFu);
    }
}

}  // namespace

int CKivlibCLI::Exe_Event_Info_Cmd(int, char**) {
    int32_t events = 0;
    const uint32_t rc = KivGetReqEventPage(0, &events);
    if (rc != 0 || events <= 0) {
        GuiErrMsg(rc);
        return static_cast<int>(rc);
    }
    const bool sas = CachedSysInfo().interfaceType == 3;
    Output("Date-Time            Device           Event Type            Elapsed Time Errors\n");
    Output("%s\n", kRule79);
    for (int32_t i = 0; i < events; ++i) {
        sEVET_DATA ev;
        std::memset(&ev, 0, sizeof ev);
        if (!KivGetEventObject(i, &ev)) continue;
        char date[32] = "", device[32] = "", elapsed[32] = "", errors[16] = "";
        const char* type = "";
        FwText<16> name(ev.name);
        FormatTime(ev.timeStamp.get(), date, sizeof date);
        switch (ev.category) {
        case EVC_RAIDSET:
            std::snprintf(device, sizeof device, "%s", name.c_str());
            type = EventText(htmRaidEvent, ev.code);
            break;
        case EVC_VOLUME:
            std::snprintf(device, sizeof device, "%s", name.c_str());
            type = EventText(htmVolEvent, ev.code);
            if ((ev.code >= 4 && ev.code <= 7) || (ev.code >= 14 && ev.code <= 21)) {
                const uint32_t s = ev.elapsed.get() / 10;
                std::snprintf(elapsed, sizeof elapsed, "%03d:%02d:%02d", static_cast<int>(s / 3600),
                              static_cast<int>(s % 3600 / 60), static_cast<int>(s % 60));
            }
            if (ev.code == 7) std::snprintf(errors, sizeof errors, "%-6d", static_cast<int>(ev.errors.get()));
            break;
        case EVC_DEVICE:
            if (sas) std::snprintf(device, sizeof device, "%s", name.c_str());
            else std::snprintf(device, sizeof device, "IDE Channel #%02d", ev.channel + 1);
            type = EventText(htmDevEvent, ev.code);
            break;
        case EVC_HOST:
            std::snprintf(device, sizeof device, "%s", eventCat[EVC_HOST]);
            type = EventText(htmScsiHostEvent, ev.code);
            break;
        case EVC_HWMON:
            std::snprintf(device, sizeof device, "%s", eventCat[EVC_HWMON]);
            type = EventText(htmHwMonEvent, ev.code);
            break;
        case EVC_OTHER:
            std::snprintf(device, sizeof device, "%s", name.c_str());
            type = EventText(htmNewEventStr, ev.code);
            break;
        default:
            continue;   // empty entries and unknown categories print nothing
        }
        Output("%-20s %-16s %-21s %-12s %-6s\n", date, device, type, elapsed, errors);
    }
    Output("%s\n", kRule79);
    GuiErrMsg(rc);
    return static_cast<int>(rc);
}

int CKivlibCLI::Exe_Event_Clear_Cmd(int, char**) {
    const uint32_t rc = KivClearEvent();
    GuiErrMsg(rc);
    return static_cast<int>(rc);
}

namespace {

unsigned Count(const _HWMON_INFO& r) {
    const unsigned n = r.count.get();
    return n < _HWMON_INFO::kCapacity ? n : _HWMON_INFO::kCapacity;
}

const char* const voltageStr[] = {
    "Power +12V", "Power +5V", "Power +3.3V", "SATA PHY +2.5V", "DDR-II +1.8V",
    "PCI-E +1.8V", "CPU +1.8V", "CPU +1.2V", "DDR-II +0.9V",
};

void PrintBattery(const _HWMON_INFO& battery) {
    for (unsigned i = 0; i < Count(battery); ++i) {
        const unsigned v = battery.value[i].get();
        if (v == kBatteryNotInstalled) Output("Battery Status      : Not Installed\n");
        else if (v == kBatteryFailed) Output("Battery Status      : Failed\n");
        else Output("Battery Status      : %d%%\n", static_cast<int>(v));
    }
}

}  // namespace

int CKivlibCLI::Exe_Hw_Info_Cmd(int count, char** words) {
    const sSYSTEM_INFO& sys = CachedSysInfo();
    if (sys.interfaceType == 3) return Exe_SAS_Hw_Info_Cmd(count, words);

    uint8_t id[kIdentifyRecordLen + 4];
    std::memset(id, 0, sizeof id);
    uint32_t rc = KivGetIdentifyString(id);
    if (rc != 0) {
        GuiErrMsg(rc);
        return static_cast<int>(rc);
    }
    char model[9];
    std::memcpy(model, id + 20, 8);
    model[8] = 0;
    int modelNumber = 0;
    for (int i = 24; i < 28 && id[i] >= '0' && id[i] <= '9'; ++i) modelNumber = modelNumber * 10 + (id[i] - '0');

    const bool external = strcasecmp(model, "KIV-7310") == 0 || strcasecmp(model, "KIV-7320") == 0;
    if (external) {
        _HWMON_7310 hw;
        std::memset(&hw, 0, sizeof hw);
        rc = KivGetHWMon7310(&hw);
        if (rc != 0) {
            GuiErrMsg(rc);
            return static_cast<int>(rc);
        }
        Output("The Hardware Monitor Information\n");
        Output("%s\n", kRule43);
        Output("Controller Temp : %d (Celsius)\n", hw.controllerTemp);
        Output("BackPlane Temp  : %d (Celsius)\n", hw.backplaneTemp);
        Output("Fan Speed (RPM) : %d\n", hw.fanRpm.get());
        Output("Power +12.00V   : %2.3lf\n", hw.measured12V.get() / 1000.0);
        Output("Power +5.00V    : %2.3lf\n", hw.measured5V.get() / 1000.0);
        Output("Power +3.30V    : %2.3lf\n", hw.measured3V3.get() / 1000.0);
        Output("Power +1.50V    : %2.3lf\n", hw.measured1V5.get() / 1000.0);
        Output("%s\n", kRule43);
        GuiErrMsg(0);
        return 0;
    }

    _HWMON_INFO fans, temps, volts, battery, power;
    struct Read {
        uint8_t kind;
        _HWMON_INFO* record;
    } const reads[] = {
        {HWM_FANS, &fans}, {HWM_TEMPERATURES, &temps}, {HWM_VOLTAGES, &volts},
        {HWM_BATTERY, &battery}, {HWM_POWER, &power},
    };
    for (const Read& r : reads) {
        std::memset(r.record, 0, sizeof(*r.record));
        rc = KivGetHWMon(r.kind, r.record);
        if (rc != 0) {
            GuiErrMsg(rc);
            return static_cast<int>(rc);
        }
    }

    Output("The Hardware Monitor Information\n");
    Output("%s\n", kRule43);
    const unsigned nTemps = Count(temps);
    if (sys.platformCode == 1 || sys.platformCode == 2) {
        for (unsigned i = 0; i < Count(fans); ++i) {
            const unsigned rpm = fans.value[i].get();
            if (rpm == kFanNotAvailable) Output("Fan#%d Speed (RPM)   : N.A.\n", static_cast<int>(i + 1));
            else Output("Fan#%d Speed (RPM)   : %d\n", static_cast<int>(i + 1), static_cast<int>(rpm));
        }
        PrintBattery(battery);
        if (modelNumber == 7514 || modelNumber == 7526 || modelNumber == 7538 || modelNumber == 7541) {
            Output("%-20.20s: %d (Celsius)\n", "CPU Temperature", temps.value[0].get());
            Output("%-20.20s: %d (Celsius)\n", "Ctrl Temperature", temps.value[1].get());
            // voltageStr names nine rails; further sensors have no name.
            const unsigned rails = Count(volts) / 2;
            for (unsigned i = 0; i < rails && i < sizeof voltageStr / sizeof voltageStr[0]; ++i)
                Output("%-20.20s: %2.3lf\n", voltageStr[i], volts.value[2 * i + 1].get() / 1000.0);
            for (unsigned i = 2; i < nTemps; ++i)
                Output("HDD #%-2d Temp.       : %d\n", static_cast<int>(i - 1), temps.value[i].get());
        } else {
            for (unsigned i = 0; i < nTemps; ++i)
                Output("HDD #%-2d Temp.       : %d\n", static_cast<int>(i + 1), temps.value[i].get());
        }
    } else {
        const unsigned rails = Count(volts) / 2;
        for (unsigned i = 0; i < rails; ++i)
            Output("Power +%-5.2lfV       : %2.3lf\n", volts.value[2 * i].get() / 1000.0,
                   volts.value[2 * i + 1].get() / 1000.0);
        for (unsigned i = 0; i < Count(fans); ++i) {
            const unsigned rpm = fans.value[i].get();
            if (rpm == kFanNotAvailable) Output("Fan#%-2d Speed (RPM)  : N.A.\n", static_cast<int>(i + 1));
            else Output("Fan#%-2d Speed (RPM)  : %d\n", static_cast<int>(i + 1), static_cast<int>(rpm));
        }
        Output("Controller Temp     : %d (Celsius)\n", temps.value[0].get());
        for (unsigned i = 1; i < nTemps; ++i)
            Output("HDD #%-2d Temp.       : %d\n", static_cast<int>(i), temps.value[i].get());
    }
    Output("%s\n", kRule43);
    GuiErrMsg(0);
    return 0;
}

namespace {

unsigned GroupCount(const sSENSOR_GROUP& g) { return g.count < kSensorsPerKind ? g.count : kSensorsPerKind; }

std::string SensorName(const sSENSOR_GROUP& g, unsigned i) {
    FwText<kSensorNameLen> t(g.name[i]);
    return t.c_str();
}

void PrintVoltages(const sSENSOR_GROUP& g) {
    for (unsigned i = 0; i < GroupCount(g); ++i)
        Output("  %-16s : %2.3lf V\n", SensorName(g, i).c_str(), g.valueA[i].get() / 1000.0);
}

void PrintFans(const sSENSOR_GROUP& g) {
    for (unsigned i = 0; i < GroupCount(g); ++i)
        Output("  %-16s : %lld RPM\n", SensorName(g, i).c_str(), static_cast<long long>(g.valueA[i].get()));
}

void PrintTemperatures(const sSENSOR_GROUP& g, bool markUnavailable) {
    for (unsigned i = 0; i < GroupCount(g); ++i) {
        if (markUnavailable && g.SignedA(i) == kTemperatureNotAvailable)
            Output("  %-16s : %s\n", SensorName(g, i).c_str(), "N.A.");
        else
            Output("  %-16s : %lld C\n", SensorName(g, i).c_str(), static_cast<long long>(g.valueA[i].get()));
    }
}

void PrintBatteryGroup(const sSENSOR_GROUP& g) {
    if (GroupCount(g) == 0) return;
    const std::string name = SensorName(g, 0);
    const uint32_t v = g.valueA[0].get();
    if (v == kBatteryNotInstalled) Output("  %-16s : Not Installed\n", name.c_str());
    else if (v == kBatteryFailed) Output("  %-16s : Failed\n", name.c_str());
    else Output("  %-16s : %d%%\n", name.c_str(), static_cast<int>(v));
}

}  // namespace

int CKivlibCLI::Exe_SAS_Hw_Info_Cmd(int, char**) {
    const uint8_t enclosures = CachedSysInfo().enclosureCount;
    Output("The Hardware Monitor Information\n");
    Output("%s\n", kRule53);
    Output("[Controller H/W Monitor]\n");
    auto sensors = std::unique_ptr<sSENSORS>(new sSENSORS());
    uint32_t rc = KivGetEnclosureHwMonitor(enclosures, sensors.get());
    if (rc == 0) {
        PrintTemperatures(sensors->temperature, false);
        PrintFans(sensors->fan);
        PrintVoltages(sensors->voltage);
        PrintBatteryGroup(sensors->battery);
    }
    for (unsigned e = 0; e < enclosures; ++e) {
        sGUI_ENC_PROPERTY prop;
        std::memset(&prop, 0, sizeof prop);
        rc = KivGetEnclosureProperty(static_cast<uint8_t>(e), &prop);
        if (rc != 0 || prop.enclosureType == 0) continue;
        FwText<8> vendor(prop.vendor);
        FwText<16> product(prop.product);
        FwText<4> revision(prop.revision);
        Output("[Enclosure#%d : %s%s%s]\n", static_cast<int>(e + 1), vendor.c_str(), product.c_str(),
               revision.c_str());
        rc = KivGetEnclosureHwMonitor(static_cast<uint8_t>(e), sensors.get());
        if (rc != 0) continue;
        PrintVoltages(sensors->voltage);
        PrintFans(sensors->fan);
        PrintTemperatures(sensors->temperature, true);
    }
    Output("%s\n", kRule53);
    GuiErrMsg(rc);
    return static_cast<int>(rc);
}

int CKivlibCLI::Display_Event_CMD_Help(int, char**) {
    Output("\n");
    Output("Sub-Command & Parameters Of [ event ]\n");
    Output("Sub-Command Description\n");
    Output("%s\n", kRule60);
    Output("info        Parameter: None.\n");
    Output("            Fn: Display System Events.\n");
    Output("            Command: event info [Enter]\n");
    Output("\n");
    Output("clear       Parameter: None.\n");
    Output("            Fn: Clear System Events.\n");
    Output("            Command: event clear [Enter]\n");
    Output("%s\n", kRule60);
    Output("\n");
    return 0;
}

int CKivlibCLI::Display_Hw_CMD_Help(int, char**) {
    Output("\n");
    Output("Sub-Command & Parameters Of [ hw ]\n");
    Output("Sub-Command Description\n");
    Output("%s\n", kRule60);
    Output("info        Parameter: None.\n");
    Output("            Fn: Display Hardware Monitor Information.\n");
    Output("            Command: hw info [Enter]\n");
    Output("%s\n", kRule60);
    Output("\n");
    return 0;
}

}  // namespace zv
