/*
 * Writes compact JSON into a string. JsonQuote escapes text byte by byte. JsonWriter keeps a stack
 * of open objects and arrays so that each key or value gets the comma it needs. A Key call sets a
 * flag that lets the next value follow the colon without a comma. Begin calls push a level and End
 * calls pop it, so they must pair up in order.
 */
#include "console/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zv {

namespace {

// Length of the valid UTF-8 sequence at p (at most n bytes), 0 if none.
size_t Utf8Length(const unsigned char* p, size_t n) {
    const unsigned char c = p[0];
    size_t len;
    uint32_t min;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) { len = 2; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; min = 0x10000; }
    else return 0;
    if (n < len) return 0;
    // These are the lead byte's payload bits: 0x7F >> len keeps 5 bits for len 2, 4 bits for len 3
    // and 3 bits for len 4.
    uint32_t cp = c & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), surrogates, and values
    // past U+10FFFF.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

void AppendEscape(std::string& out, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", value);
    out += buf;
}

}  // namespace

std::string JsonQuote(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c == '"') { out += "\\\""; ++i; continue; }
        if (c == '\\') { out += "\\\\"; ++i; continue; }
        if (c == '\n') { out += "\\n"; ++i; continue; }
        if (c == '\t') { out += "\\t"; ++i; continue; }
        if (c == '\r') { out += "\\r"; ++i; continue; }
        if (c < 0x20 || c == 0x7F) { AppendEscape(out, c); ++i; continue; }
        const size_t len = Utf8Length(p + i, n - i);
        if (len == 0) {   // not UTF-8: the byte as the code point of its value
            AppendEscape(out, c);
            ++i;
            continue;
        }
        out.append(bytes, i, len);
        i += len;
    }
    out += '"';
    return out;
}

void JsonWriter::BeforeValue() {
    // A value right after a key needs no comma, because the key already took its place in the
    // level.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // Top-level values have no enclosing level and get no separator.
    if (m_levels.empty()) return;
    Level& l = m_levels.back();
    if (!l.first) m_out += ',';
    l.first = false;
}

void JsonWriter::BeginObject() {
    BeforeValue();
    m_out += '{';
    m_levels.push_back(Level{true, true});
}

void JsonWriter::EndObject() {
    m_out += '}';
    if (!m_levels.empty()) m_levels.pop_back();
}

void JsonWriter::BeginArray() {
    BeforeValue();
    m_out += '[';
    m_levels.push_back(Level{false, true});
}

void JsonWriter::EndArray() {
    m_out += ']';
    if (!m_levels.empty()) m_levels.pop_back();
}

void JsonWriter::Key(const char* name) {
    if (!m_levels.empty()) {
        Level& l = m_levels.back();
        if (!l.first) m_out += ',';
        l.first = false;
    }
    m_out += JsonQuote(name ? name : "");
    m_out += ':';
    m_afterKey = true;
}

void JsonWriter::String(const std::string& text) {
    BeforeValue();
    m_out += JsonQuote(text);
}

void JsonWriter::Int(int64_t v) {
    BeforeValue();
    m_out += std::to_string(v);
}

void JsonWriter::UInt(uint64_t v) {
    BeforeValue();
    m_out += std::to_string(v);
}

void JsonWriter::Real(double v, int decimals) {
    BeforeValue();
    if (!std::isfinite(v)) {
        m_out += "null";
        return;
    }
    char buf[64];
    if (decimals >= 0) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals > 17 ? 17 : decimals, v);
    } else {
        // The shortest of 15..17 significant digits that reads back exactly.
        for (int prec = 15; prec <= 17; ++prec) {
            std::snprintf(buf, sizeof buf, "%.*g", prec, v);
            // Stops at the first precision that reads back to v; 0.1 stops at 15 as "0.1". If
            // neither 15 nor 16 digits read back, the 17-digit form is left in buf.
            if (std::strtod(buf, nullptr) == v) break;
        }
    }
    m_out += buf;
}

void JsonWriter::Bool(bool v) {
    BeforeValue();
    m_out += v ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    m_out += "null";
}

}  // namespace zv
