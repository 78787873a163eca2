// The keys every handler of the RAID controller command set reads: one table
// per handler, read by the one reader (console/argtable.h) and pointed at by
// the handler's command-map entry. Rows shared by several handlers are
// defined once below.
#pragma once
#include <cstdint>

#include "console/argtable.h"

namespace zv {

namespace raidargs {

constexpr int64_t kI32Min = INT32_MIN;
constexpr int64_t kI32Max = INT32_MAX;
constexpr int64_t kValueMax = 1023;   // longest drv=/name= value taken

// A map position typed by the user (RAID set, volume set, drive): any int,
// whole (a number beyond 32 bits is refused, never wrapped onto another
// position); the map decides whether it names anything.
constexpr ArgSpec Position(const char* key, const char* missing) {
    return ArgSpec{key, ArgKind::Int, kI32Min, kI32Max, missing, missing};
}
// The optional position of an info display: from 1, nothing else accepted.
constexpr ArgSpec InfoPosition(const char* key) {
    return ArgSpec{key, ArgKind::Int, 1, kI32Max, "Invalid Parameter.", "Invalid Parameter."};
}
constexpr ArgSpec YesNo(const char* key, const char* refusal) {
    return ArgSpec{key, ArgKind::Choice, kArgNoMin, kArgNoMax, refusal, nullptr, kNoYesWords};
}

// The address a volume or pass-through disk is presented on.
inline constexpr ArgSpec kCh{"ch", ArgKind::Int, 0, 2, "Unsupported SCSI Channel"};
inline constexpr ArgSpec kId{"id", ArgKind::Int, 0, 15, "Unsupported SCSI ID"};
inline constexpr ArgSpec kLun{"lun", ArgKind::Int, 0, 7, "Unsupported SCSI LUN"};
// tag= and cache= of modify and of pass-through disks.
inline constexpr ArgSpec kTag = YesNo("tag", "\"tag\" Value Should Be \"Y\" Or \"N\"");
inline constexpr ArgSpec kCache = YesNo("cache", "\"cache\" Value Should Be \"Y\" Or \"N\"");
inline constexpr ArgSpec kName{"name", ArgKind::Text, kArgNoMin, kValueMax};
// Only the sizes of the stripe table are accepted; the handler maps them.
inline constexpr ArgSpec kStripe{"stripe", ArgKind::Int, 0, 1024, "Unsupported Stripe Size"};
inline constexpr ArgSpec kCapacity{"capacity", ArgKind::Number};

inline constexpr ArgSpec kRsfRaid = Position("raid", "RaidSet# Is Missing");
inline constexpr ArgSpec kRsfDrv{"drv", ArgKind::Text, kArgNoMin, kValueMax, "Drive# Is Missing",
                                 "Drive# Is Missing"};
inline constexpr ArgSpec kVsfRaid = Position("raid", "RaidSet# Is Missing.");
inline constexpr ArgSpec kVsfLevel = Position("level", "Raidlevel Is Missing.");
inline constexpr ArgSpec kVsfVol = Position("vol", "VolumeSet# Is Missing.");
inline constexpr ArgSpec kDiskDrv = Position("drv", "Drive# Is Missing.");

// Options of vsf create and create5060 (their yes/no texts are their own).
inline constexpr ArgSpec kCreateTag = YesNo("tag", "tag value should be \"Y\" or \"N\"");
inline constexpr ArgSpec kCreateCache = YesNo("cache", "cache value should be \"Y\" or \"N\"");
inline constexpr ArgSpec kCreateFgInit = YesNo("fginit", "fginit value should be \"Y\" or \"N\"");
inline constexpr const char* kGt2tbWords[] = {"64BIT", "WIN", nullptr};
inline constexpr ArgSpec kGt2tb{"gt2tb", ArgKind::Choice, kArgNoMin, kArgNoMax,
                                "gt2tb value should be \"64BIT\" or \"WIN\"", nullptr, kGt2tbWords};

}  // namespace raidargs

// rsf
inline constexpr ArgSpec kRsfCreateArgs[] = {
    raidargs::kRsfDrv, {"mode", ArgKind::Int, 0, 1, "Invalid Parameter"}, raidargs::kName};
inline constexpr ArgSpec kRsfRaidArgs[] = {raidargs::kRsfRaid};   // delete, activate, offline
inline constexpr ArgSpec kRsfExpandArgs[] = {
    raidargs::kRsfRaid, raidargs::kRsfDrv,
    {"vol", ArgKind::List, kArgNoMin, kArgNoMax, "Invalid Parameter"},
    {"newlevel", ArgKind::List, kArgNoMin, kArgNoMax, "Invalid Parameter"},
    {"newstripe", ArgKind::List, kArgNoMin, kArgNoMax, "Invalid Parameter"},
};
inline constexpr ArgSpec kRsfCreateHsArgs[] = {
    raidargs::kRsfDrv, {"type", ArgKind::Int, 0, 3, "Invalid Type"},
    {"raid", ArgKind::Int, raidargs::kI32Min, raidargs::kI32Max}};
inline constexpr ArgSpec kRsfDeleteHsArgs[] = {raidargs::kRsfDrv};
inline constexpr ArgSpec kRsfInfoArgs[] = {raidargs::InfoPosition("raid")};

// vsf
inline constexpr ArgSpec kVsfCreateArgs[] = {
    raidargs::kVsfRaid,   raidargs::kCapacity,   raidargs::kVsfLevel,     raidargs::kCh,
    raidargs::kId,        raidargs::kLun,        raidargs::kName,         raidargs::kStripe,
    raidargs::kCreateTag, raidargs::kCreateCache, raidargs::kCreateFgInit, raidargs::kGt2tb,
    {"entype", ArgKind::Int, 0, 4, "Unsupported Encryption Type"},
};
inline constexpr ArgSpec kVsfCreate5060Args[] = {
    {"raid", ArgKind::List, kArgNoMin, kArgNoMax, "RaidSet# Is Missing.", "RaidSet# Is Missing."},
    raidargs::kCapacity,  raidargs::kVsfLevel,    raidargs::kCh,           raidargs::kId,
    raidargs::kLun,       raidargs::kName,        raidargs::kStripe,       raidargs::kCreateTag,
    raidargs::kCreateCache, raidargs::kCreateFgInit, raidargs::kGt2tb,
};
inline constexpr ArgSpec kVsfModifyArgs[] = {
    raidargs::kVsfVol, {"level", ArgKind::Int, raidargs::kI32Min, raidargs::kI32Max, "Unsupported Raid Level"},
    raidargs::kName,   raidargs::kStripe, raidargs::kCh, raidargs::kId, raidargs::kLun,
    raidargs::kTag,    raidargs::kCache,  raidargs::kCapacity,
};
inline constexpr ArgSpec kVsfVolArgs[] = {raidargs::kVsfVol};   // delete, check
inline constexpr ArgSpec kVsfScheduleArgs[] = {
    {"scheduler", ArgKind::Int, 0, 10, "Invalid scheduler", "Scheduler Is Missing"},
    {"idle", ArgKind::Int, 0, 9, "Invalid idle"},
    {"scrubbadblock", ArgKind::Int, 0, 1, "Invalid scrubbadblock"},
    {"recomputeparity", ArgKind::Int, 0, 1, "Invalid recomputeparity"},
};
inline constexpr ArgSpec kVsfInfoArgs[] = {raidargs::InfoPosition("vol")};

// disk
inline constexpr ArgSpec kDiskCreateArgs[] = {
    raidargs::kDiskDrv, raidargs::kCh, raidargs::kId, raidargs::kLun, raidargs::kTag, raidargs::kCache};
inline constexpr ArgSpec kDiskDrvArgs[] = {raidargs::kDiskDrv};   // delete, fail
inline constexpr ArgSpec kDiskModifyArgs[] = {
    raidargs::kDiskDrv, raidargs::kCh,    raidargs::kId, raidargs::kLun, raidargs::kTag, raidargs::kCache,
    // Any mode byte is passed on; 255 would mean "keep" and is refused.
    {"speed", ArgKind::Int, 0, 254, "Invalid Parameter."},
};
// A drive (0: all) or an enclosure number: the handler checks it against the
// map; anything beyond an int is refused here.
inline constexpr ArgSpec kDiskIdentifyArgs[] = {{"drv", ArgKind::Int, raidargs::kI32Min, raidargs::kI32Max},
                                                {"enc", ArgKind::Int, raidargs::kI32Min, raidargs::kI32Max}};
inline constexpr ArgSpec kDiskInfoArgs[] = {raidargs::InfoPosition("drv")};

}  // namespace zv
