// The keys of the drive-test, SMART and debug handlers of the RAID
// controller command set, pointed at by their command-map entries.
#pragma once
#include <cstdint>

#include "commands/raid_args.h"
#include "console/argtable.h"

namespace zv {

namespace drivetestargs {

constexpr const char* kBadValue = "Invalid Parameter";

// drv= of the list forms: "all", or a list such as 1~4,6. The tables list
// the key once, as text; the handlers read a text that is not "all" again
// as a list.
inline constexpr ArgSpec kDrvText{"drv", ArgKind::Text, kArgNoMin, raidargs::kValueMax, kBadValue,
                                  "Drive# Is Missing"};
inline constexpr ArgSpec kDrvList{"drv", ArgKind::List, kArgNoMin, kArgNoMax, kBadValue};
// drv= of the SAS forms: one number, its whole value (never wrapped).
inline constexpr ArgSpec kDrvOne{"drv", ArgKind::Int, kArgNoMin + 1, kArgNoMax, "Drive# Is Missing",
                                 "Drive# Is Missing"};
// mode= of sttest: the non-SAS form takes the first two words, the SAS form
// all four.
inline constexpr const char* kModeWords[] = {"short", "extended", "full", "abort", nullptr};
inline constexpr const char* kModeWordsNoSas[] = {"short", "extended", nullptr};
inline constexpr ArgSpec kMode{"mode", ArgKind::Choice, kArgNoMin, kArgNoMax, kBadValue, nullptr, kModeWordsNoSas};
inline constexpr ArgSpec kSasMode{"mode", ArgKind::Choice, kArgNoMin, kArgNoMax, kBadValue, nullptr, kModeWords};
// p= of rwtest: a percentage; a value that is not a number means 10.
inline constexpr ArgSpec kPercent{"p", ArgKind::Int, 1, 100, kBadValue};

// Firmware indexes and addresses of the debug actions: one byte each, a
// value that does not fit is refused.
inline constexpr ArgSpec kRaidSetIndex{"p", ArgKind::Int, 0, 255, "Invalid Parameter.", "RaidSet# Is Missing."};
inline constexpr ArgSpec kVolumeIndex{"p", ArgKind::Int, 0, 255, "Invalid Parameter.", "VolumeSet# Is Missing."};
inline constexpr ArgSpec kEnclosure{"enc", ArgKind::Int, 0, 255, "Invalid Parameter.", "Enclosure# Is Missing."};
inline constexpr ArgSpec kSlot{"drv", ArgKind::Int, 0, 255, "Invalid Parameter.", "Slot# Is Missing."};

}  // namespace drivetestargs

// disk
inline constexpr ArgSpec kDiskSmartArgs[] = {drivetestargs::kDrvText};
inline constexpr ArgSpec kDiskDrvListArgs[] = {drivetestargs::kDrvText};   // dctest, abortrwtest, checkrwtest
inline constexpr ArgSpec kDiskSttestArgs[] = {drivetestargs::kMode, drivetestargs::kDrvText};
inline constexpr ArgSpec kDiskRwtestArgs[] = {drivetestargs::kPercent, drivetestargs::kDrvText};
inline constexpr ArgSpec kDiskSasSmartArgs[] = {drivetestargs::kDrvOne};
inline constexpr ArgSpec kDiskSasSttestArgs[] = {drivetestargs::kDrvOne, drivetestargs::kSasMode};

// debug: the dispatchers' tables list the keys of all their actions.
inline constexpr ArgSpec kDebugRaidInfoArgs[] = {drivetestargs::kRaidSetIndex};
inline constexpr ArgSpec kDebugVolInfoArgs[] = {drivetestargs::kVolumeIndex};
inline constexpr ArgSpec kDebugAddressArgs[] = {drivetestargs::kEnclosure, drivetestargs::kSlot};   // diskinfo, atapassthr
inline constexpr ArgSpec kDebugDumpArgs[] = {drivetestargs::kRaidSetIndex, drivetestargs::kEnclosure,
                                             drivetestargs::kSlot};
inline constexpr ArgSpec kDebugTestArgs[] = {drivetestargs::kEnclosure, drivetestargs::kSlot};

}  // namespace zv
