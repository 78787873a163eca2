// The event and hw command sets of the RAID controller command set: the event
// log table and the hardware monitor readings.
#include <cstring>
#include <memory>
#include <string>

#include "commands/cli_commands.h"
#include "commands/views.h"
#include "console/document.h"
#include "console/help.h"
#include "console/output.h"
#include "kivlib/decode_hwmon.h"

namespace zv {

int CKivlibCLI::Exe_Event_Info_Cmd(int, char**) {
    int32_t events = 0;
    // The event count comes from page 0. Each event is then fetched by its index.
    const uint32_t rc = KivGetReqEventPage(0, &events);
    // An empty log takes this path as well. Its message and return value come from rc, which is 0
    // when only the count was empty.
    if (rc != 0 || events <= 0) {
        GuiErrMsg(rc);
        return static_cast<int>(rc);
    }
    EventDisplay d;
    // On SAS controllers the event table is laid out differently.
    d.sas = IsSas(CachedSysInfo());
    for (int32_t i = 0; i < events; ++i) {
        sEVENT_DATA ev;
        std::memset(&ev, 0, sizeof ev);
        // An event whose fetch returns false is left out, and later events are still fetched.
        if (KivGetEventObject(i, &ev)) d.events.push_back(ev);
    }
    Emit(DescribeEventInfo(d));
    GuiErrMsg(rc);
    return static_cast<int>(rc);
}

int CKivlibCLI::Exe_Event_Clear_Cmd(int, char**) {
    const uint32_t rc = KivClearEvent();
    GuiErrMsg(rc);
    return static_cast<int>(rc);
}

int CKivlibCLI::Exe_Hw_Info_Cmd(int count, char** words) {
    const sSYSTEM_INFO& sys = CachedSysInfo();
    // SAS controllers read per-enclosure sensors instead of the fixed records below.
    if (IsSas(sys)) return Exe_SAS_Hw_Info_Cmd(count, words);

    // The buffer is zeroed so that the bytes the library does not fill read as 0 during decoding.
    uint8_t id[kIdentifyRecordLen + 4];
    std::memset(id, 0, sizeof id);
    uint32_t rc = KivGetIdentifyString(id);
    if (rc != 0) {
        GuiErrMsg(rc);
        return static_cast<int>(rc);
    }
    // The model decides the layout. An external subsystem is read as one record; all other models
    // read the separate monitor kinds.
    const IdentifyModel model = DecodeIdentifyModel(id, sizeof id);
    auto d = std::unique_ptr<HwMonDisplay>(new HwMonDisplay());
    d->modelNumber = model.number;
    if (IsExternalSubsystem(model.name)) {
        d->layout = HwMonDisplay::Layout::External;
        rc = KivGetHWMon7310(&d->external);
        if (rc != 0) {
            GuiErrMsg(rc);
            return static_cast<int>(rc);
        }
    } else {
        // Platform codes 1 and 2 select the platform layout, and every other code selects the
        // standard one.
        d->layout = sys.platformCode == 1 || sys.platformCode == 2 ? HwMonDisplay::Layout::Platform
                                                                   : HwMonDisplay::Layout::Standard;
        // The power supplies are read as the firmware expects, not shown.
        _HWMON_INFO power;
        struct Read {
            uint8_t kind;
            _HWMON_INFO* record;
        } const reads[] = {
            {HWM_FANS, &d->fans}, {HWM_TEMPERATURES, &d->temperatures}, {HWM_VOLTAGES, &d->voltages},
            {HWM_BATTERY, &d->battery}, {HWM_POWER, &power},
        };
        // The records are zeroed and read in table order. The first failure shows its message and
        // returns without any display.
        for (const Read& r : reads) {
            std::memset(r.record, 0, sizeof(*r.record));
            rc = KivGetHWMon(r.kind, r.record);
            if (rc != 0) {
                GuiErrMsg(rc);
                return static_cast<int>(rc);
            }
        }
    }
    // The display is shown only after every read has succeeded, and the result is always 0 here.
    Emit(DescribeHwMonInfo(*d));
    GuiErrMsg(0);
    return 0;
}

int CKivlibCLI::Exe_SAS_Hw_Info_Cmd(int, char**) {
    const uint8_t enclosures = CachedSysInfo().enclosureCount;
    auto d = std::unique_ptr<SasHwMonDisplay>(new SasHwMonDisplay());
    // The controller's own sensors are read as enclosure number N.
    uint32_t rc = KivGetEnclosureHwMonitor(enclosures, &d->controller);
    // A failed controller read only hides the controller section; the enclosures are still read.
    d->haveController = rc == 0;
    // Enclosures are read by index from 0 but shown numbered from 1.
    for (unsigned e = 0; e < enclosures; ++e) {
        EnclosureSensorsShown shown;
        shown.number = static_cast<int>(e + 1);
        rc = KivGetEnclosureProperty(static_cast<uint8_t>(e), &shown.property);
        // An enclosure whose property read fails, or whose type is 0, is left out of the display.
        if (rc != 0 || shown.property.enclosureType == 0) continue;
        rc = KivGetEnclosureHwMonitor(static_cast<uint8_t>(e), &shown.sensors);
        // An enclosure whose sensors cannot be read is still shown, without sensors.
        shown.haveSensors = rc == 0;
        d->enclosures.push_back(shown);
    }
    Emit(DescribeSasHwMonInfo(*d));
    // The message and result come from the last library call made. With no enclosures, that call
    // is the controller read.
    GuiErrMsg(rc);
    return static_cast<int>(rc);
}

namespace {

const char kRule60[] = "============================================================";

// Each array holds the lines of a help page in display order, with kRule60 framing the entries.
const char* const kEventHelp[] = {
    "",
    "Sub-Command & Parameters Of [ event ]",
    "Sub-Command Description",
    kRule60,
    "info        Parameter: None.",
    "            Fn: Display System Events.",
    "            Command: event info [Enter]",
    "",
    "clear       Parameter: None.",
    "            Fn: Clear System Events.",
    "            Command: event clear [Enter]",
    kRule60,
    "",
};

const char* const kHwHelp[] = {
    "",
    "Sub-Command & Parameters Of [ hw ]",
    "Sub-Command Description",
    kRule60,
    "info        Parameter: None.",
    "            Fn: Display Hardware Monitor Information.",
    "            Command: hw info [Enter]",
    kRule60,
    "",
};

}  // namespace

// The help handlers ignore their arguments and return whatever ShowHelp returns.
int CKivlibCLI::Display_Event_CMD_Help(int, char**) { return ShowHelp(kEventHelp); }

int CKivlibCLI::Display_Hw_CMD_Help(int, char**) { return ShowHelp(kHwHelp); }

}  // namespace zv
