// The keys of the net, mail, snmp, ntp and fcc handlers. Every number that
// does not fit the field or byte it goes to is refused here, never wrapped,
// and so is every mail text too long for its field; values that fit but
// that the library does not accept reach the library, which answers 6. The
// SNMP texts (community, name, contact, location) are the exception: a text
// longer than its field is cut to it, as scripts rely on, and a person is
// told what was stored (commands/cli_snmp_ntp.cpp).
#pragma once
#include <cstdint>

#include "console/argtable.h"
#include "kivlib/net_records.h"

namespace zv {

namespace netargs {
constexpr const char* kInvalid = "Invalid Parameter.";
constexpr int64_t kI32Min = INT32_MIN;
constexpr int64_t kI32Max = INT32_MAX;

// p= of every handler that takes one value: required, "Invalid Parameter."
// for a missing or bad one.
constexpr ArgSpec P(ArgKind kind, int64_t min = kArgNoMin, int64_t max = kArgNoMax) {
    return ArgSpec{"p", kind, min, max, kInvalid, kInvalid};
}
constexpr ArgSpec Text(const char* key, int64_t max) { return ArgSpec{key, ArgKind::Text, kArgNoMin, max, kInvalid}; }
constexpr ArgSpec Secret(const char* key, int64_t max) {
    return ArgSpec{key, ArgKind::Text, kArgNoMin, max, kInvalid, nullptr, nullptr, true};
}
}  // namespace netargs

// An address, a hardware address or a text: p as typed (the library or the
// handler checks it).
inline constexpr ArgSpec kPTextArgs[] = {netargs::P(ArgKind::Text)};
// One value of a byte.
inline constexpr ArgSpec kPByteArgs[] = {netargs::P(ArgKind::Int, 0, 255)};

// net
inline constexpr ArgSpec kNetPortArgs[] = {netargs::P(ArgKind::Int, 1, 65535)};

// mail: texts longer than their field are refused.
inline constexpr ArgSpec kMailAccountArgs[] = {
    netargs::Text("name", kMailAccountBytes - 1),
    netargs::Secret("password", kMailPasswordBytes - 1),
};
inline constexpr ArgSpec kMailSenderArgs[] = {
    netargs::Text("name", kMailNameBytes),
    netargs::Text("addr", kMailAddressBytes),
};
// evtlevel and noevtfor24h count only on SAS controllers.
inline constexpr ArgSpec kMailToArgs[] = {
    netargs::Text("name", kMailNameBytes),
    netargs::Text("addr", kMailAddressBytes),
    {"evtlevel", ArgKind::Int, 0, 4, netargs::kInvalid},
    {"noevtfor24h", ArgKind::Int, 0, 1, netargs::kInvalid},
};
inline constexpr ArgSpec kMailLevelArgs[] = {netargs::P(ArgKind::Int, 0, 4)};
inline constexpr ArgSpec kMailNoEventArgs[] = {netargs::P(ArgKind::Int, 0, 1)};

// snmp and ntp
inline constexpr ArgSpec kSnmpPortArgs[] = {netargs::P(ArgKind::Int, 0, 65535)};
inline constexpr ArgSpec kSnmpLevelArgs[] = {netargs::P(ArgKind::Int, 0, 4)};
inline constexpr ArgSpec kSnmpPathArgs[] = {netargs::P(ArgKind::Int, 0, 5)};
inline constexpr ArgSpec kNtpZoneArgs[] = {netargs::P(ArgKind::Int, 0, kTimeZones - 1)};
inline constexpr ArgSpec kNtpDaylightArgs[] = {netargs::P(ArgKind::Int, 0, 2)};

// fcc. A host name comes from wwn= (and nickname=) or, as before, from p=,
// whose value plus 16 must fit the name's bytes.
inline constexpr ArgSpec kFccNameAddArgs[] = {
    {"wwn", ArgKind::Text, kArgNoMin, kArgNoMax, netargs::kInvalid},
    netargs::Text("nickname", 23),
    {"p", ArgKind::Int, -16, 239, netargs::kInvalid},
};
inline constexpr ArgSpec kFccNameDelArgs[] = {
    {"idx", ArgKind::Int, netargs::kI32Min, netargs::kI32Max, "Missing index Number.", "Missing index Number."},
};
inline constexpr ArgSpec kFccVolumeArg{"vol", ArgKind::Int, netargs::kI32Min, netargs::kI32Max,
                                       "VolumeSet# Is Missing.", "VolumeSet# Is Missing."};
inline constexpr ArgSpec kFccFilterInfoArgs[] = {kFccVolumeArg};
inline constexpr ArgSpec kFccFilterAddArgs[] = {
    kFccVolumeArg,
    {"mode", ArgKind::Int, 0, 1, "Invalid Parameter of [mode]."},
    {"type", ArgKind::Int, 0, 1, "Invalid Parameter of [type]."},
    {"wwn", ArgKind::Text, kArgNoMin, kArgNoMax, netargs::kInvalid},
    {"mask", ArgKind::Text, kArgNoMin, kArgNoMax, netargs::kInvalid},
};
inline constexpr ArgSpec kFccFilterDelArgs[] = {
    kFccVolumeArg,
    {"idx", ArgKind::Int, netargs::kI32Min, netargs::kI32Max, "Index Number Is Missing.", "Index Number Is Missing."},
};

}  // namespace zv
