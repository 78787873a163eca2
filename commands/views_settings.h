// The views of the settings displays (sys showcfg, adsys info / sys
// advaninfo, hddpwr info, sys getrtctime, sys getpwrbt): pure functions
// from the settings records to what the display shows.
#pragma once
#include <cstdint>

#include "console/view.h"
#include "kivlib/setup_records.h"

namespace zv {

// sys showcfg: the system configuration record and what the cached system
// information adds (the interface decides which lines show).
struct SystemConfigDisplay {
    _SYS_CONFIG_INFO config{};
    uint8_t interfaceType = 0;
    uint8_t maxSataMode = 0;
};
View DescribeSystemConfig(const SystemConfigDisplay& d);

// adsys info and sys advaninfo.
View DescribeAdvancedFeatures(const _SYS_ADVANCED_FEATURES_INFO& a);

// hddpwr info: the four power settings of the system configuration record.
View DescribeHddPower(const _SYS_CONFIG_INFO& c);

// sys getrtctime: one message line with the clock's date.
View DescribeRtcTime(const _RTC_INFO& rtc);

// sys getpwrbt: one message line.
View DescribePowerButton(uint8_t state);

}  // namespace zv
