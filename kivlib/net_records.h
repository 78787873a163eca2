// Records of the management port and of the alerts the firmware sends
// through it (mail, SNMP traps, NTP), gathered from setup fields. They live
// only in memory: each holds its setup fields in order, at their widths,
// numbers little-endian as the setup data keeps them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "util/le.h"

namespace zv {

// Widths of the texts in the setup data. A text as long as its field fills
// it without a terminating zero.
enum : uint32_t {
    kMailNameBytes = 20,
    kMailAddressBytes = 50,
    kMailAccountBytes = 50,
    kMailPasswordBytes = 20,
    kMailRecipients = 4,
    kSnmpTraps = 3,
    kSnmpCommunityBytes = 16,
    kSnmpTextBytes = 32,          // contact, location, name
    kNtpServers = 2,
    kTimeZones = 75,              // indexes 0..74
    kMacAddressBytes = 6,
};

// The management port (KivGetOnBoardNetInfo).
struct _NET_INFO {
    uint8_t dhcp;                 // field 32: 0 disabled, 1 enabled
    uint8_t localIp[4];           // field 16, dotted order
    uint8_t gatewayIp[4];         // field 29
    uint8_t subnetMask[4];        // field 17
    le16 httpPort;                // field 44
    le16 telnetPort;              // field 55
    le16 smtpPort;                // field 80
    uint8_t currentIp[4];         // the system information's address
    uint8_t macAddress[6];        // the system information's hardware address
};
static_assert(sizeof(_NET_INFO) == 29, "_NET_INFO size");
static_assert(offsetof(_NET_INFO, httpPort) == 13, "httpPort");
static_assert(offsetof(_NET_INFO, currentIp) == 19, "currentIp");
static_assert(offsetof(_NET_INFO, macAddress) == 23, "macAddress");

// One stored mail address (setup fields 66 to 70).
struct _MAIL_ADDR {
    uint8_t name[kMailNameBytes];
    uint8_t addr[kMailAddressBytes];
};
static_assert(sizeof(_MAIL_ADDR) == 70, "_MAIL_ADDR size");
static_assert(offsetof(_MAIL_ADDR, addr) == 20, "addr");

// Mail alerts (KivGetMailInfo). Holds the SMTP password: callers wipe it.
struct _MAIL_CONFIG {
    uint8_t smtpServerIp[4];                  // field 42
    uint8_t account[kMailAccountBytes];       // field 43
    uint8_t password[kMailPasswordBytes];     // field 71
    _MAIL_ADDR sender;                        // field 66
    _MAIL_ADDR mailTo[kMailRecipients];       // fields 67..70
    le32 evtLevel[kMailRecipients];           // field 39, then the bytes of field 99
    le32 noEvtFor24h[kMailRecipients];        // field 40, then the bytes of field 100
};
static_assert(sizeof(_MAIL_CONFIG) == 456, "_MAIL_CONFIG size");
static_assert(offsetof(_MAIL_CONFIG, password) == 54, "password");
static_assert(offsetof(_MAIL_CONFIG, sender) == 74, "sender");
static_assert(offsetof(_MAIL_CONFIG, mailTo) == 144, "mailTo");
static_assert(offsetof(_MAIL_CONFIG, evtLevel) == 424, "evtLevel");
static_assert(offsetof(_MAIL_CONFIG, noEvtFor24h) == 440, "noEvtFor24h");

// SNMP (KivGetSnmpInfo).
struct _SNMP_CONFIG {
    uint8_t trapIp[kSnmpTraps][4];            // fields 46..48
    le16 trapPort[kSnmpTraps];                // fields 49..51
    uint8_t community[kSnmpCommunityBytes];   // field 72
    uint8_t contact[kSnmpTextBytes];          // field 73
    uint8_t location[kSnmpTextBytes];         // field 74
    uint8_t name[kSnmpTextBytes];             // field 75
    le32 evtLevel;                            // field 52 (one byte, widened)
    uint8_t path;                             // field 53: 4 = through the PCI in-band channel
};
static_assert(sizeof(_SNMP_CONFIG) == 135, "_SNMP_CONFIG size");
static_assert(offsetof(_SNMP_CONFIG, trapPort) == 12, "trapPort");
static_assert(offsetof(_SNMP_CONFIG, community) == 18, "community");
static_assert(offsetof(_SNMP_CONFIG, evtLevel) == 130, "evtLevel");
static_assert(offsetof(_SNMP_CONFIG, path) == 134, "path");

// NTP (KivGetNtpInfo).
struct _NTP_CONFIG {
    uint8_t ntpServerIp[kNtpServers][4];      // fields 95, 96
    uint8_t timeZone;                         // field 93: 0..74
    uint8_t dayLightSaving;                   // field 94: 0 enabled, 1 disabled
};
static_assert(sizeof(_NTP_CONFIG) == 10, "_NTP_CONFIG size");

// The SNMP path that sends SNMP through the PCI in-band channel.
constexpr uint8_t kSnmpPathPciInband = 4;

}  // namespace zv
