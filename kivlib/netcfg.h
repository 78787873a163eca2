// Management port, mail, SNMP and NTP settings: the pure pieces. Texts an
// administrator types (addresses, hardware addresses, world-wide names) into
// bytes, bytes into texts, and the value -> text tables of the alert
// displays. They talk to no controller and print nothing.
//
// The operations that read and write these settings are members of the
// library object (kivlib.h, kivlib/netcfg.cpp); almost all of them are
// field reads and writes of the setup data (setup.h):
//
//   field  width  setting                    field  width  setting
//   16     4      local address              42     4      SMTP server
//   17     4      subnet mask                43     50     SMTP account name
//   29     4      gateway                    71     20     SMTP password
//   32     1      DHCP                       66     70     sender
//   44     2      HTTP port                  67..70 70     recipients 1..4
//   55     2      Telnet port                39     1      mail level, recipient 1
//   80     2      SMTP port                  99     3      mail levels, recipients 2..4
//   46..48 4      SNMP trap addresses        40     1      no-event notice, recipient 1
//   49..51 2      SNMP trap ports            100    3      no-event notices, 2..4
//   72     16     SNMP community             52     1      SNMP trap level
//   73     32     SNMP contact               53     1      SNMP path (layout 0 only)
//   74     32     SNMP location              93     1      time zone
//   75     32     SNMP name                  94     1      daylight saving
//   95, 96 4      NTP servers
//
// Three settings travel as commands of their own: DHCP with the local
// address (0x39), the hardware address (0x17) and the terminal port (0x37).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kivlib/decode_setup.h"
#include "kivlib/net_records.h"

namespace zv {

// A dotted IPv4 address as the classic address parser reads it: one to four
// parts, each decimal, octal (leading 0) or hexadecimal (leading 0x); the
// last part fills the bits the others leave (a.b is a, then b in 24 bits).
// Nothing may follow the address. 255.255.255.255 (and every other spelling
// of all ones) is refused: it cannot be told from the parser's failure.
// On success out holds the address most significant part first
// (192.168.0.1 is C0 A8 00 01).
bool ParseIpv4Text(const char* text, uint8_t (&out)[4]);

// Exactly 2n hexadecimal digits (either case), two per byte, first byte
// first. Used for hardware addresses (n = 6) and world-wide names (n = 8).
bool ParseHexText(const char* text, uint8_t* out, size_t n);

// "a.b.c.d" of four stored bytes; "AA-BB-CC-DD-EE-FF" of a hardware
// address; sixteen hexadecimal digits of an eight-byte name.
std::string FormatIpv4(const uint8_t (&ip)[4]);
std::string FormatMac(const uint8_t (&mac)[6]);
std::string FormatHex(const uint8_t* bytes, size_t n);

namespace nettexts {
// Mail event levels: 0 "Disabled(No Event Notification Will Be Sent)" .. 4.
extern const SettingTexts kMailLevel;
// The no-event-within-24-hours notice of the per-recipient display:
// 0 "Disabled", 1 "Enabled(Notify User If No Event Within 24H)".
extern const SettingTexts kMailNoEvent;
// SNMP trap levels: 0 "Disable SNMP Trap" .. 5 "Notification For No Event".
extern const SettingTexts kSnmpTrapLevel;
// Time zones 0..74: "(GMT-12:00)International Date Line West" ...
extern const SettingTexts kTimeZone;
}  // namespace nettexts

// Request data lengths of the three commands (the hardware-address command
// carries kMacSignature, proto/protocol.h).
constexpr uint32_t kSetMacDataLen = 23;
constexpr uint32_t kSetDhcpDataLen = 5;
constexpr uint32_t kSetTermPortDataLen = 6;

// The request data of the three commands.
void BuildSetMacData(const uint8_t (&mac)[6], uint8_t (&out)[kSetMacDataLen]);
void BuildSetDhcpData(uint8_t dhcp, const uint8_t (&ip)[4], uint8_t (&out)[kSetDhcpDataLen]);

}  // namespace zv
