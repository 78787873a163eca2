// Views of the SAS adapter command set: pure functions from the records a
// handler gathered to what the display shows. They print nothing and talk
// to no adapter.
#pragma once
#include <string>
#include <vector>

#include "console/view.h"
#include "proto/enclosure.h"
#include "proto/hwmon_records.h"
#include "saslib/sas_decode.h"
#include "saslib/sas_records.h"

namespace zv {

// sys info.
View DescribeSasSysInfo(const _Adapter_Info& info, const _Adapter_Config& config);

// disk info, list form: groups of rows under a port multiplier or an
// enclosure heading.
struct SasDiskRow {
    bool present = false;
    _HD_Info info{};
    std::string location;
};
struct SasDiskGroup {
    enum Kind : uint8_t { kPm, kEnclosure } kind = kPm;
    int number = 0;              // from 1
    int expander = -1;           // Exp# of an enclosure behind an expander
    uint16_t vendorId = 0, deviceId = 0;
    sGUI_ENC_PROPERTY enclosure{};
    std::vector<SasDiskRow> rows;
};
struct SasDiskList {
    std::vector<SasDiskGroup> groups;
    bool complete = true;        // false: a read failed part way; no closing rule
};
View DescribeSasDiskList(const SasDiskList& list);

// disk info no=N: the detail of one device. A failed parent or
// configuration read ends the display where it happened.
struct SasDiskDetail {
    _HD_Info info{};
    bool parentRead = true;
    sGUI_ENC_PROPERTY enclosure{};
    std::string location;
    _PM_Info pm{};
    bool configRead = true;
    _HD_Config config{};
};
View DescribeSasDiskDetail(const SasDiskDetail& d);

// pm info: up to the adapter's number of port multipliers.
View DescribePmInfo(const _PM_Info* pms, int count);
// enclosure info: the nine enclosure targets.
View DescribeEnclosureInfo(const sGUI_ENC_PROPERTY* encs, int count);
// expander info: the list, or the detail of one expander.
View DescribeExpanderList(const _EXP_MAP_SAS& map);
View DescribeExpanderDetail(const _Exp_Info& x);

// hw info: the enclosures whose property and sensors could be read.
struct SasHwEnclosure {
    int number = 0;              // target - 127
    sGUI_ENC_PROPERTY property{};
    bool sensorsRead = false;
    sSENSORS sensors{};
};
View DescribeSasHwInfo(const std::vector<SasHwEnclosure>& encs);

// event info: the events of the ring, oldest first.
View DescribeSasEvents(const std::vector<_EVENT_ELEMENT>& events);

// dbg flashinfo: the size of the adapter's flash.
View DescribeFlashSize(uint32_t size);

// dbg sdinfo: one device record read per target, each with its result; the
// record is shown (as a dump) only when it was read. `spaced`: an empty line
// after each target (the form that reads every target).
struct SasDeviceRead {
    int target = 0;
    uint32_t result = 0;
    _HD_Info record{};
};
View DescribeDeviceReads(const std::vector<SasDeviceRead>& reads, bool spaced);

// The S.M.A.R.T. attribute table of drive `drive`.
View DescribeSmartTable(int drive, const std::vector<SmartRow>& rows);

}  // namespace zv
