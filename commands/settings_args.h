// The keys of the sys, adsys and hddpwr handlers that are not one-setting
// handlers (those read kSettingByteArgs, commands/one_setting.h). Values
// that do not fit the byte the library takes are refused, never wrapped.
#pragma once
#include "console/argtable.h"

namespace zv {

inline constexpr ArgSpec kBeeperArgs[] = {{"p", ArgKind::Int, 0, 2, "Invalid Parameter."}};
// changept and maxspeed.
inline constexpr ArgSpec kPriorityArgs[] = {{"p", ArgKind::Int, 0, 3, "Invalid Parameter."}};
inline constexpr ArgSpec kHostModeArgs[] = {{"p", ArgKind::Int, 0, 1, "Invalid Parameter."}};
inline constexpr ArgSpec kPasswordArgs[] = {
    {"p", ArgKind::Text, kArgNoMin, 511, "Invalid Parameter.", nullptr, nullptr, true}};
// modelname, vendorname, serial, unitserial: the length is the handler's
// own refusal.
inline constexpr ArgSpec kNameArgs[] = {{"p", ArgKind::Text}};
inline constexpr ArgSpec kHddSpeedArgs[] = {
    {"speed", ArgKind::Int, 0, 255, "Invalid Parameter."},
    {"vendor", ArgKind::Int, 0, 255, "Invalid Parameter."},
};

}  // namespace zv
