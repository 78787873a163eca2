// The views of the RAID controller command set: pure functions from records
// to what a display shows (console/view.h). They print nothing and talk to
// no controller; handlers gather the records into the structures below, call
// one of these and hand the view to Emit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/view.h"
#include "proto/enclosure.h"
#include "proto/hwmon_records.h"
#include "kivlib/records.h"

namespace zv {

// sys info.
View DescribeSysInfo(const sSYSTEM_INFO& info);

// rsf info: the RAID sets shown, each with the volume sets its state needs.
struct RaidSetShown {
    int number = 0;   // position in the map, from 1
    sGUI_RAIDSET set{};
    std::vector<sGUI_VOLUMESET> volumes;
};
struct RaidSetDisplay {
    bool sas = false;        // interface type 3
    bool detailed = false;   // one set's detail block (rsf info raid=n)
    std::vector<RaidSetShown> sets;
    // The result of the volume-set read that ended the display early; its
    // result line stands where the next set would have been.
    uint32_t stoppedBy = 0;
};
View DescribeRaidSetInfo(const RaidSetDisplay& d);

// vsf info: the volume sets shown, each with its RAID set.
struct VolumeSetShown {
    int number = 0;
    sGUI_VOLUMESET vol{};
    sGUI_RAIDSET set{};
};
struct VolumeSetDisplay {
    bool detailed = false;
    bool jbod = false;   // the controller runs in JBOD host mode
    std::vector<VolumeSetShown> volumes;
};
View DescribeVolumeSetInfo(const VolumeSetDisplay& d);

// disk info: the drives shown, each with what its usage text needs.
struct DriveShown {
    int number = 0;
    uint8_t enclosure = 0;
    uint8_t slot = 0;
    sGUI_PHY_DRV drv{};
    std::string slotName;          // SAS: the enclosure's name of the slot
    bool haveSet = false;          // the RAID set's record could be read
    sGUI_RAIDSET set{};
    std::vector<sGUI_VOLUMESET> volumes;   // the set's volumes that could be read
};
struct DriveDisplay {
    bool sas = false;
    bool detailed = false;
    bool jbod = false;
    std::vector<DriveShown> drives;
};
View DescribeDriveInfo(const DriveDisplay& d);

// event info: the entries of the event ring, oldest first.
struct EventDisplay {
    bool sas = false;
    std::vector<sEVENT_DATA> events;
};
View DescribeEventInfo(const EventDisplay& d);

// hw info of RAID controllers: one of three layouts by model and platform.
struct HwMonDisplay {
    enum class Layout : uint8_t { External, Platform, Standard } layout = Layout::Standard;
    int modelNumber = 0;   // decimal from the identify record (platform layout)
    _HWMON_7310 external{};
    _HWMON_INFO fans{}, temperatures{}, voltages{}, battery{};
};
View DescribeHwMonInfo(const HwMonDisplay& d);

// hw info of SAS controllers: the controller's own sensors and those of
// every enclosure that answered.
struct EnclosureSensorsShown {
    int number = 0;   // from 1
    sGUI_ENC_PROPERTY property{};
    bool haveSensors = false;
    sSENSORS sensors{};
};
struct SasHwMonDisplay {
    bool haveController = false;
    sSENSORS controller{};
    std::vector<EnclosureSensorsShown> enclosures;
};
View DescribeSasHwMonInfo(const SasHwMonDisplay& d);

// main: the banner, and the list of controllers with the current one marked.
View DescribeBanner(int libraryVersion);
// What main shows when discovery found nothing.
View DescribeNoController();
struct ControllerRow {
    bool current = false;
    int number = 0;              // from 1
    std::string name;            // model name
    bool nameFromFirmware = false;
    const char* type = "";       // "Raid Controller", "SAS Adapter"
    const char* interface = "";  // "PCI", "ETHERNET"
};
struct ControllerListDisplay {
    std::vector<ControllerRow> controllers;
    // The result of the read that ended the list early: its result line
    // ends the display (without the closing rule).
    uint32_t stoppedBy = 0;
};
View DescribeControllerList(const ControllerListDisplay& d);

// The set help page of the current controller's command set.
int ShowSetHelp(bool sasAdapter);

}  // namespace zv
