#include "console/args.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zv {

namespace {

// Pointer to the value of the first word that carries "key=", or null.
const char* FindValue(int count, char** words, const char* key) {
    if (!words || !key) return nullptr;
    std::string pattern(key);
    pattern += '=';
    int i = FoundTargetArg(count, words, pattern.c_str());
    return i < 0 ? nullptr : words[i] + pattern.size();
}

}  // namespace

int FoundTargetArg(int count, char** words, const char* pattern) {
    if (!words || !pattern) return -1;
    size_t n = std::strlen(pattern);
    for (int i = 0; i < count; ++i) {
        if (words[i] && std::strncmp(words[i], pattern, n) == 0) return i;
    }
    return -1;
}

bool GetArgStringValue(int count, char** words, const char* key, char* out, size_t outSize) {
    const char* v = FindValue(count, words, key);
    if (!v || !out || outSize == 0) return false;
    size_t len = std::strlen(v);
    if (len >= outSize) return false;
    std::memcpy(out, v, len + 1);
    return true;
}

bool GetArgIntValue(int count, char** words, const char* key, int* out) {
    const char* v = FindValue(count, words, key);
    if (!v || !*v || !out) return false;
    char* end = nullptr;
    // Read in 64 bits on both builds, then keep the low 32: the same number
    // gives the same value on x86-64 and i386 (4294967297 reads as 1).
    unsigned long long value = std::strtoull(v, &end, 10);
    if (end == v || *end != 0) return false;
    *out = static_cast<int>(static_cast<uint32_t>(value));
    return true;
}

bool GetArgDoubleValue(int count, char** words, const char* key, double* out) {
    const char* v = FindValue(count, words, key);
    if (!v || !*v || !out) return false;
    char* end = nullptr;
    double value = std::strtod(v, &end);
    if (end == v || *end != 0) return false;
    *out = value;
    return true;
}

bool GetArgArrayValue(int count, char** words, const char* key, std::vector<int>& list) {
    list.clear();
    const char* v = FindValue(count, words, key);
    if (!v || !IsDigit(v[0])) return false;
    const char* p = v;
    // Numbers, widths and counters in 64 bits on both builds: a range of
    // the whole 32-bit span must be measured, and refused, the same way on
    // i386 as on x86-64.
    auto readNumber = [](const char*& q, int64_t* value) {
        char* end = nullptr;
        errno = 0;
        long long a = std::strtoll(q, &end, 10);
        if (*q != '0' && a == 0) return false;   // no number here
        if (errno == ERANGE || a > INT32_MAX || a < INT32_MIN) return false;
        *value = a;
        q = end;
        return true;
    };
    while (*p) {
        if (*p == ',') {
            ++p;
            continue;
        }
        int64_t a = 0;
        if (!readNumber(p, &a)) return false;
        if (*p == '~') {
            ++p;
            int64_t b = 0;
            if (!readNumber(p, &b)) return false;
            // A list that would grow past a sane bound is refused rather than
            // exhausting memory.
            if (b >= a && static_cast<uint64_t>(b - a) + 1 + list.size() > kMaxArrayEntries)
                return false;
            for (int64_t x = a; x <= b; ++x) list.push_back(static_cast<int>(x));
        } else {
            if (list.size() + 1 > kMaxArrayEntries) return false;
            list.push_back(static_cast<int>(a));
        }
    }
    return true;
}

int find_match_str_amount(const char* a, const char* b) {
    if (!a || !b) return 0;
    int n = 0;
    while (a[n] && b[n] && a[n] == b[n]) ++n;
    return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsXDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsValidSASAddress(const char* text) {
    if (!text || std::strlen(text) != 16) return false;
    for (int i = 0; i < 16; ++i)
        if (!IsXDigit(text[i])) return false;
    return true;
}

uint64_t atoui64(const char* text) {
    if (!text) return 0;
    return static_cast<uint64_t>(std::strtoull(text, nullptr, 16));
}

uint64_t MakeUint64(uint32_t low, uint32_t high) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

char* itoa(int value, char* buffer, int /*radix*/) {
    if (buffer) std::sprintf(buffer, "%d", value);
    return buffer;
}

}  // namespace zv
