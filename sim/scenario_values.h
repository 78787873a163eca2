// Value readers of scenario files (sim/scenario.cpp), shared by the parsers
// of its sections.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zv {
namespace sim {
namespace scn {

std::string Trim(const std::string& s);
std::string Lower(std::string s);
// Decimal or 0x hexadecimal, at most max.
bool ParseU64(const std::string& s, uint64_t max, uint64_t* out);
// 1/0, yes/no, true/false, on/off.
bool ParseBool(const std::string& s, bool* out);
// A value, or a double-quoted text with \" and \\ escapes; false for an
// unterminated quote.
bool ParseText(const std::string& s, std::string* out);
// Four dotted decimal parts.
bool ParseIpv4(const std::string& s, uint8_t out[4]);
// Hex bytes separated by blanks ("01 a0 ff").
bool ParseHexBytes(const std::string& s, std::vector<uint8_t>* out);

}  // namespace scn
}  // namespace sim
}  // namespace zv
