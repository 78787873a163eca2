// Fuzz target: the texts an administrator types for addresses. A dotted
// IPv4 address is read as the platform's classic parser reads it (checked
// against inet_aton on texts of digits, letters of hexadecimal numbers and
// dots) and never as all ones; what is read prints as a dotted address that
// reads back to the same bytes. Hardware addresses and world-wide names are
// exactly two hexadecimal digits per byte, and print back as the same
// digits.
#include <arpa/inet.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kivlib/netcfg.h"

namespace {

bool OnlyAddressCharacters(const std::string& s) {
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'x' && c != 'X') return false;
    return true;
}

void CheckIpv4(const std::string& text) {
    uint8_t ip[4] = {1, 2, 3, 4};
    const bool ok = zv::ParseIpv4Text(text.c_str(), ip);
    if (ok) {
        if (ip[0] == 0xFF && ip[1] == 0xFF && ip[2] == 0xFF && ip[3] == 0xFF) std::abort();
        uint8_t again[4] = {0, 0, 0, 0};
        if (!zv::ParseIpv4Text(zv::FormatIpv4(ip).c_str(), again) || std::memcmp(ip, again, 4) != 0) std::abort();
    }
    if (!OnlyAddressCharacters(text)) return;
    in_addr platform{};
    const bool platformOk = inet_aton(text.c_str(), &platform) != 0 && platform.s_addr != 0xFFFFFFFFu;
    if (ok != platformOk) std::abort();
    if (ok && std::memcmp(ip, &platform.s_addr, 4) != 0) std::abort();   // network order: first part first
}

void CheckHex(const std::string& text, size_t n) {
    uint8_t bytes[8];
    const bool ok = zv::ParseHexText(text.c_str(), bytes, n);
    bool wellFormed = text.size() == 2 * n;
    for (char c : text) wellFormed = wellFormed && std::isxdigit(static_cast<unsigned char>(c));
    if (ok != wellFormed) std::abort();
    if (!ok) return;
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (zv::FormatHex(bytes, n) != upper) std::abort();
    if (n == 6) {
        uint8_t mac[6];
        std::memcpy(mac, bytes, 6);
        std::string dashed = zv::FormatMac(mac);
        std::string digits;
        for (char c : dashed)
            if (c != '-') digits += c;
        if (digits != upper || dashed.size() != 17) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256) return 0;
    // The text as a command word carries it: up to the first NUL.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    CheckIpv4(text);
    CheckHex(text, 6);
    CheckHex(text, 8);
    return 0;
}
