// Management port, mail, SNMP and NTP settings: texts to bytes and back,
// and the value -> text tables of the alert displays (kivlib/netcfg.h).
#include <cstdio>
#include <cstring>

#include "kivlib/netcfg.h"
#include "proto/protocol.h"

namespace zv {

namespace {

// Returns -1 for a character that is not a hex digit. Decimal and octal parsing reuse it and then
// check each digit against the base.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One part of a dotted address: decimal, octal after a leading 0,
// hexadecimal after 0x. The value must fit 32 bits; *p moves past it.
bool ParsePart(const char** p, uint32_t* value) {
    const char* s = *p;
    unsigned base = 10;
    // A part must start with a digit, so signs, spaces and empty parts fail.
    if (*s < '0' || *s > '9') return false;
    // A lone "0" takes the octal path and parses as 0.
    if (*s == '0') {
        if (s[1] == 'x' || s[1] == 'X') {
            base = 16;
            s += 2;
            if (HexDigit(*s) < 0) return false;   // "0x" without digits
        } else {
            base = 8;
        }
    }
    uint64_t v = 0;
    for (;; ++s) {
        int d = HexDigit(*s);
        if (d < 0 || static_cast<unsigned>(d) >= base) break;
        v = v * base + static_cast<unsigned>(d);
        // The 64-bit accumulator catches overflow after each digit; for example, "4294967296"
        // fails.
        if (v > 0xFFFFFFFFull) return false;
    }
    // A digit of another base (089, 0x1g) ends nothing: it is an error.
    if (*s != 0 && *s != '.') return false;
    *value = static_cast<uint32_t>(v);
    *p = s;
    return true;
}

}  // namespace

bool ParseIpv4Text(const char* text, uint8_t (&out)[4]) {
    if (!text) return false;
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t n = 0;
    const char* p = text;
    for (;;) {
        // A fifth part fails. A trailing or doubled dot fails because the next part has no digit.
        if (n == 4 || !ParsePart(&p, &parts[n])) return false;
        ++n;
        if (*p == 0) break;
        ++p;   // the dot
    }
    // The last part fills what the others leave.
    uint32_t value = 0;
    switch (n) {
        case 1: value = parts[0]; break;
        case 2:
            if (parts[0] > 0xFF || parts[1] > 0xFFFFFF) return false;
            value = parts[0] << 24 | parts[1];
            break;
        case 3:
            if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF) return false;
            value = parts[0] << 24 | parts[1] << 16 | parts[2];
            break;
        default:
            for (uint32_t part : parts)
                if (part > 0xFF) return false;
            value = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
            break;
    }
    if (value == 0xFFFFFFFFu) return false;
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
    return true;
}

// The text must be exactly 2n hex characters in either case. A bad digit fails after earlier bytes
// are already written; for example, "12zz" with n = 2 leaves out[0] set to 0x12.
bool ParseHexText(const char* text, uint8_t* out, size_t n) {
    if (!text || !out || std::strlen(text) != 2 * n) return false;
    for (size_t i = 0; i < n; ++i) {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

std::string FormatIpv4(const uint8_t (&ip)[4]) {
    char s[16];
    std::snprintf(s, sizeof s, "%d.%d.%d.%d", ip[0], ip[1], ip[2], ip[3]);
    return s;
}

std::string FormatMac(const uint8_t (&mac)[6]) {
    // 18 bytes hold six two-digit groups, five dashes and the terminator.
    char s[18];
    std::snprintf(s, sizeof s, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return s;
}

// Each byte becomes two uppercase digits, and n = 0 gives an empty string.
std::string FormatHex(const uint8_t* bytes, size_t n) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        s += b;
    }
    return s;
}

void BuildSetMacData(const uint8_t (&mac)[6], uint8_t (&out)[kSetMacDataLen]) {
    // Byte 0 is 8, bytes 1 to 8 hold kMacSignature and bytes 17 to 22 the address; bytes 9 to 16
    // and any after 22 stay zero.
    std::memset(out, 0, sizeof out);
    out[0] = 8;
    std::memcpy(out + 1, kMacSignature, 8);
    std::memcpy(out + 17, mac, 6);
}

void BuildSetDhcpData(uint8_t dhcp, const uint8_t (&ip)[4], uint8_t (&out)[kSetDhcpDataLen]) {
    // Only bytes 0 to 4 are written: the DHCP flag followed by the four address bytes.
    out[0] = dhcp;
    std::memcpy(out + 1, ip, 4);
}

namespace nettexts {
namespace {

// The index is the mail event level, 0 to 4.
const char* const kMailLevelTexts[] = {
    "Disabled(No Event Notification Will Be Sent)",
    "Urgent(Send Only Urgent Event)",
    "Serious(Send Urgent And Serious Event)",
    "Warning(Send Urgent, Serious And Warning Event)",
    "Information(Send All Event)",
};
// The index is the 24-hour no-event setting, 0 or 1.
const char* const kMailNoEventTexts[] = {"Disabled", "Enabled(Notify User If No Event Within 24H)"};
// The index is the SNMP trap level, and 0 disables traps.
const char* const kSnmpTrapLevelTexts[] = {
    "Disable SNMP Trap",          "Urgent Error Notification", "Serious Error Notification",
    "Warning Error Notification", "Information Notification",  "Notification For No Event",
};
// The index is the time-zone value of setup field 93, 0 to 74.
const char* const kTimeZoneTexts[] = {
    "(GMT-12:00)International Date Line West",  // 0
    "(GMT-11:00)Midway Island, Samoa",  // 1
    "(GMT-10:00)Hawaii",  // 2
    "(GMT-09:00)Alaska",  // 3
    "(GMT-08:00)Pacific Time(US&Canada), Tijuana",  // 4
    "(GMT-07:00)Arizona",  // 5
    "(GMT-07:00)Chihuahua, La Paz, Mazatlan",  // 6
    "(GMT-07:00)Mountain Time(US&Canada)",  // 7
    "(GMT-06:00)Central America",  // 8
    "(GMT-06:00)Central Time(US&Canada)",  // 9
    "(GMT-06:00)Guadalajara, Mexico City, Monterrey",  // 10
    "(GMT-06:00)Saskatchewan",  // 11
    "(GMT-05:00)Bogota, Lima, Quito",  // 12
    "(GMT-05:00)Eastern Time(US&Canada)",  // 13
    "(GMT-05:00)Indiana(East)",  // 14
    "(GMT-04:00)Atlantic Time(Canada)",  // 15
    "(GMT-04:00)Caracas, La Paz",  // 16
    "(GMT-04:00)Santiago",  // 17
    "(GMT-03:30)Newfoundland",  // 18
    "(GMT-03:00)Brasilia",  // 19
    "(GMT-03:00)Buenos Aires, Georgetown",  // 20
    "(GMT-03:00)Greenland",  // 21
    "(GMT-02:00)Mid-Atlantic",  // 22
    "(GMT-01:00)Azores",  // 23
    "(GMT-01:00)Cape Verde Is.",  // 24
    "(GMT)Casablanca, Monrovia",  // 25
    "(GMT)Greenwich Mean Time, Dublin, Edinburgh, Lisbon, London",  // 26
    "(GMT+01:00)Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",  // 27
    "(GMT+01:00)Belgrade, Bratislava, Budapest, Ljubljana, Prague",  // 28
    "(GMT+01:00)Brussels, Copenhagen, Madrid, Paris",  // 29
    "(GMT+01:00)Sarajevo, Skopje, Warsaw, Zagreb",  // 30
    "(GMT+01:00)West Central Africa",  // 31
    "(GMT+02:00)Athens, Beirut, Istanbul, Minsk",  // 32
    "(GMT+02:00)Bucharest",  // 33
    "(GMT+02:00)Cairo",  // 34
    "(GMT+02:00)Harare, Pretoria",  // 35
    "(GMT+02:00)Helsinki, Kyiv, Riga, Sofia, Tallinn, Vilnius",  // 36
    "(GMT+02:00)Jerusalem",  // 37
    "(GMT+03:00)Baghdad",  // 38
    "(GMT+03:00)Kuwait, Riyadh",  // 39
    "(GMT+03:00)Moscow, St. Petersburg, Volgograd",  // 40
    "(GMT+03:00)Nairobi",  // 41
    "(GMT+03:30)Tehran",  // 42
    "(GMT+04:00)Abu Dhabi, Muscat",  // 43
    "(GMT+04:00)Baku, Tbilisi, Yerevan",  // 44
    "(GMT+04:30)Kabul",  // 45
    "(GMT+05:00)Ekaterinburg",  // 46
    "(GMT+05:00)Islamabad, Karachi, Tashkent",  // 47
    "(GMT+05:30)Chennai, Kolkata, Mumbai, New Delhi",  // 48
    "(GMT+05:45)Kathmandu",  // 49
    "(GMT+06:00)Almaty, Novosibirsk",  // 50
    "(GMT+06:00)Astana, Dhaka",  // 51
    "(GMT+06:00)Sri Jayawardenepura",  // 52
    "(GMT+06:30)Rangoon",  // 53
    "(GMT+07:00)Bangkok, Hanoi, Jakarta",  // 54
    "(GMT+07:00)Krasnoyarsk",  // 55
    "(GMT+08:00)Beijing, Chongging, Hong Kong, Urumqi",  // 56
    "(GMT+08:00)Irkutsk, Ulaan Bataar",  // 57
    "(GMT+08:00)Kuala Lumpur, Singapore",  // 58
    "(GMT+08:00)Perth",  // 59
    "(GMT+08:00)Taipei",  // 60
    "(GMT+09:00)Osaka, Sapporo, Tokyo",  // 61
    "(GMT+09:00)Seoul",  // 62
    "(GMT+09:00)Yakutsk",  // 63
    "(GMT+09:30)Adelaide",  // 64
    "(GMT+09:30)Darwin",  // 65
    "(GMT+10:00)Brisbane",  // 66
    "(GMT+10:00)Canberra, Melbourne, Sydney",  // 67
    "(GMT+10:00)Guam, Port Moresby",  // 68
    "(GMT+10:00)Hobart",  // 69
    "(GMT+10:00)Vladivostok",  // 70
    "(GMT+11:00)Magadan, Solomon Is., New Caledonia",  // 71
    "(GMT+12:00)Auckland, Wellington",  // 72
    "(GMT+12:00)Fiji, Kamchatka, Marshall Is.",  // 73
    "(GMT+13:00)Nuku'alofa",  // 74
};
// Keeps the table's length equal to kTimeZones, so every valid zone value has a text.
static_assert(sizeof kTimeZoneTexts / sizeof kTimeZoneTexts[0] == kTimeZones, "one text per time zone");

}  // namespace

// The counts are taken from the arrays, so adding a text updates its count. The no-event count of
// 2 matches its two texts.
const SettingTexts kMailLevel{kMailLevelTexts, sizeof kMailLevelTexts / sizeof kMailLevelTexts[0]};
const SettingTexts kMailNoEvent{kMailNoEventTexts, 2};
const SettingTexts kSnmpTrapLevel{kSnmpTrapLevelTexts, sizeof kSnmpTrapLevelTexts / sizeof kSnmpTrapLevelTexts[0]};
const SettingTexts kTimeZone{kTimeZoneTexts, kTimeZones};

}  // namespace nettexts

}  // namespace zv
