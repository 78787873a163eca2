// Views of the debug command set.
#include <string>

#include "commands/views_debug.h"
#include "console/output.h"
#include "proto/smart_records.h"

namespace zv {

namespace {

// Builds lowercase hex with two characters per byte, high nibble first. For example, bytes {0x0A,
// 0xF3} give "0af3". A null pointer gives an empty string whatever the length.
std::string Hex(const void* bytes, uint32_t length) {
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    std::string out;
    out.reserve(2u * length);
    for (uint32_t i = 0; p && i < length; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

// The text form comes from DumpText and the JSON form from a group named by key. Both describe the
// same bytes: their length and their hex string.
void AddDump(View& v, const char* key, const void* bytes, uint32_t length) {
    v.Text(DumpText(bytes, length));
    v.Group(key).Json({F("length_bytes", length), F("hex", Hex(bytes, length))});
}

}  // namespace

View DescribeRecordDump(const char* key, const void* bytes, uint32_t length) {
    View v;
    AddDump(v, key, bytes, length);
    return v;
}

// The CliDumpHeading text is added before AddDump runs, so the heading comes first in the text
// output. The JSON gets only the dump group.
void AddCliDump(View& v, const char* key, const void* bytes, uint32_t length) {
    v.Text(CliDumpHeading(bytes, length));
    AddDump(v, key, bytes, length);
}

View DescribeCliDump(const char* key, const void* bytes, uint32_t length) {
    View v;
    AddCliDump(v, key, bytes, length);
    return v;
}

View DescribeClassInfo(int32_t isEnclosure, const sSYSTEM_INFO& info) {
    View v;
    v.Line("m_iIsEnc = %d\n", {F("enclosure_flag", isEnclosure)});
    v.Text("[SYSINFO]\n");
    // Dumps every byte of the struct as laid out in memory, sizeof included, not just its named
    // fields.
    AddDump(v, "system_information", &info, sizeof info);
    return v;
}

View DescribeIdentifyDump(int enclosure, int slot, const uint8_t* identify) {
    View v;
    v.Line("enc = %d, slot = %d\n", {F("enclosure", enclosure), F("slot", slot)});
    // The length is always kIdentifyDataLen, so the caller must supply at least that many bytes.
    AddDump(v, "identify_data", identify, kIdentifyDataLen);
    return v;
}

}  // namespace zv
