/*
 * Reads each handler's declared keys out of "key=value" words and checks them against their
 * ArgSpec rows. Parse does the work for one key and fills an ArgValue; PeekArg returns its state
 * silently, ReadArg adds the handler's refusal or missing line, and ArgReader holds one ArgValue
 * per spec so handlers fetch results by key after ReadAll, Read or Peek. The getters return their
 * fallback until the key has been read Ok. ArgTable lets other code look up specs and spot words
 * that carry secret keys.
 */
#include "console/argtable.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/args.h"
#include "console/output.h"
#include "util/wipe.h"

namespace zv {

namespace {

// The value of the first word that carries "key=", or null.
const char* FindValue(int count, char** words, const char* key) {
    if (!words || !key) return nullptr;
    // The '=' is part of the pattern, so key "raid" never matches "raidset=2"; the first word
    // starting with "raid=" wins and the value begins right after the '='.
    std::string pattern(key);
    pattern += '=';
    const int i = FoundTargetArg(count, words, pattern.c_str());
    return i < 0 ? nullptr : words[i] + pattern.size();
}

// A decimal integer read as strtoull reads it (whitespace, sign, digits),
// nothing left over. `exact` receives the whole signed value when it fits
// in 64 bits.
bool ParseDecimal(const char* v, bool* fits, int64_t* exact) {
    if (!v || !*v) return false;
    char* end = nullptr;
    errno = 0;
    // For "-5" strtoull returns 2^64-5 without error, so the sign has to be recovered below;
    // ERANGE only flags magnitudes above 2^64-1.
    const unsigned long long magnitude = std::strtoull(v, &end, 10);
    if (end == v || *end != 0) return false;
    const bool overflow = errno == ERANGE;
    // strtoull negates "-n" in unsigned arithmetic; read the sign back.
    const char* p = v;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    // The whitespace skip mirrors strtoull's own, so '-' is checked at the same place strtoull saw
    // it.
    const bool negative = *p == '-';
    // Negating again restores the magnitude: "-5" gives m = 5, fits is true and exact becomes -5,
    // while "9223372036854775808" is positive with m above INT64_MAX, so fits is false.
    const unsigned long long m = negative ? 0ull - magnitude : magnitude;
    *fits = !overflow && (negative ? m <= 0x8000000000000000ull : m <= 0x7FFFFFFFFFFFFFFFull);
    if (*fits) *exact = negative ? static_cast<int64_t>(0ull - m) : static_cast<int64_t>(m);
    return true;
}

// Either bound alone counts as a range; AnyInteger sets min to kArgNoMin+1 just so this is true
// and its integers are bounded only by 64 bits, not by INT32 limits.
bool HasRange(const ArgSpec& s) { return s.min != kArgNoMin || s.max != kArgNoMax; }

ArgState Parse(int count, char** words, const ArgSpec& spec, ArgValue* out) {
    // Wiped before the reset so an earlier text, possibly a secret, leaves no copy behind when the
    // value is read again.
    out->WipeText();
    *out = ArgValue();
    const char* v = FindValue(count, words, spec.key);
    if (!v) return ArgState::Absent;
    switch (spec.kind) {
        case ArgKind::Int: {
            int64_t exact = 0;
            bool fits = false;
            if (!ParseDecimal(v, &fits, &exact)) return ArgState::Bad;
            // Read whole in 64 bits, never wrapped: a key without a range
            // takes what a 32-bit int holds, the most any handler feeds on.
            const int64_t min = HasRange(spec) ? spec.min : INT32_MIN;
            // Example: "4294967297" fits 64 bits but exceeds INT32_MAX for a key without a range,
            // so it is Bad rather than wrapping to 1.
            const int64_t max = HasRange(spec) ? spec.max : INT32_MAX;
            if (!fits || exact < min || exact > max) return ArgState::Bad;
            out->i = exact;
            break;
        }
        case ArgKind::Number: {
            // An empty value such as "ratio=" is refused; "1.5x" fails because strtod stops before
            // the 'x'.
            if (!*v) return ArgState::Bad;
            char* end = nullptr;
            const double d = std::strtod(v, &end);
            if (end == v || *end != 0) return ArgState::Bad;
            out->d = d;
            break;
        }
        case ArgKind::Text:
            // Only max limits length; an empty text is accepted, whatever min is.
            if (spec.max != kArgNoMax && std::strlen(v) > static_cast<size_t>(spec.max)) return ArgState::Bad;
            out->text = v;
            break;
        case ArgKind::Choice: {
            int64_t index = -1;
            // Case-insensitive, first match wins; a spec with null choices accepts nothing, so
            // every value is Bad.
            for (int64_t k = 0; spec.choices && spec.choices[k]; ++k)
                if (strcasecmp(v, spec.choices[k]) == 0) {
                    index = k;
                    break;
                }
            if (index < 0) return ArgState::Bad;
            out->i = index;
            break;
        }
        case ArgKind::List: {
            std::string key = spec.key;
            // GetArgArrayValue finds the key again itself and fills the list; an unset min or max
            // is INT64_MIN or INT64_MAX, so every int entry passes that side.
            if (!GetArgArrayValue(count, words, key.c_str(), out->list)) return ArgState::Bad;
            for (int x : out->list)
                if (x < spec.min || x > spec.max) return ArgState::Bad;
            break;
        }
    }
    out->state = ArgState::Ok;
    return ArgState::Ok;
}

}  // namespace

ArgState PeekArg(int count, char** words, const ArgSpec& spec, ArgValue* out) {
    ArgValue scratch;
    // With a null out the value is parsed into a local scratch whose destructor wipes any text.
    ArgValue* v = out ? out : &scratch;
    ArgState s = Parse(count, words, spec, v);
    v->state = s;
    return s;
}

ArgState ReadArg(int count, char** words, const ArgSpec& spec, ArgValue* out) {
    ArgState s = PeekArg(count, words, spec, out);
    if (s == ArgState::Bad) {
        ErrMsg("%s", spec.refusal ? spec.refusal : "Invalid Parameter.");
        return s;
    }
    // A required key that is absent becomes Bad, in the returned state and in out, so ReadAll
    // stops there.
    if (s == ArgState::Absent && spec.missing) {
        ErrMsg("%s", spec.missing);
        if (out) out->state = ArgState::Bad;
        return ArgState::Bad;
    }
    return s;
}

// Clamping lets the -1 that CallHandler passes for a line with no sub-command read as no words at
// all.
ArgReader::ArgReader(int count, char** words, const ArgSpec* specs, size_t n)
    : m_count(count < 0 ? 0 : count), m_words(words), m_specs(specs), m_n(n), m_values(n) {}

bool ArgReader::ReadAll() {
    // Stops at the first Bad; specs after it keep the Absent state, so their getters return
    // fallbacks.
    for (size_t i = 0; i < m_n; ++i)
        if (ReadArg(m_count, m_words, m_specs[i], &m_values[i]) == ArgState::Bad) return false;
    return true;
}

ArgState ArgReader::Read(const char* key) {
    // A key missing from the table is Absent and prints nothing.
    for (size_t i = 0; i < m_n; ++i)
        if (std::strcmp(m_specs[i].key, key) == 0) return ReadArg(m_count, m_words, m_specs[i], &m_values[i]);
    return ArgState::Absent;
}

ArgState ArgReader::Peek(const char* key) {
    for (size_t i = 0; i < m_n; ++i)
        if (std::strcmp(m_specs[i].key, key) == 0) return PeekArg(m_count, m_words, m_specs[i], &m_values[i]);
    return ArgState::Absent;
}

ArgState ArgReader::State(const char* key) const {
    const ArgValue* v = Find(key);
    return v ? v->state : ArgState::Absent;
}

const ArgSpec* ArgTable::Find(const char* key) const {
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(specs[i].key, key) == 0) return &specs[i];
    return nullptr;
}

bool ArgTable::IsSecretWord(const char* word) const {
    if (!word) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!specs[i].secret) continue;
        const size_t n = std::strlen(specs[i].key);
        // The character after the key must be '=': for secret key "pass", "password=x" is not a
        // secret word but "pass=x" is.
        if (std::strncmp(word, specs[i].key, n) == 0 && word[n] == '=') return true;
    }
    return false;
}

void ArgValue::WipeText() {
    if (text.capacity() == 0) return;
    // Growing to capacity exposes every byte of the allocation, including any left from a longer
    // earlier text; clear then keeps that capacity.
    text.resize(text.capacity());
    WipeBytes(&text[0], text.size());
    text.clear();
}

const ArgValue* ArgReader::Find(const char* key) const {
    for (size_t i = 0; i < m_n; ++i)
        if (std::strcmp(m_specs[i].key, key) == 0) return &m_values[i];
    return nullptr;
}

bool ArgReader::Has(const char* key) const {
    const ArgValue* v = Find(key);
    return v && v->state == ArgState::Ok;
}

int64_t ArgReader::Int(const char* key, int64_t fallback) const {
    const ArgValue* v = Find(key);
    // Bad and Absent both give the fallback, so a handler cannot tell them apart here; State does.
    return v && v->state == ArgState::Ok ? v->i : fallback;
}

double ArgReader::Number(const char* key, double fallback) const {
    const ArgValue* v = Find(key);
    return v && v->state == ArgState::Ok ? v->d : fallback;
}

const std::string& ArgReader::Text(const char* key) const {
    // A static empty string, so the returned reference outlives the call when the key is not Ok.
    static const std::string kEmpty;
    const ArgValue* v = Find(key);
    return v && v->state == ArgState::Ok ? v->text : kEmpty;
}

const std::vector<int>& ArgReader::List(const char* key) const {
    static const std::vector<int> kEmpty;
    const ArgValue* v = Find(key);
    return v && v->state == ArgState::Ok ? v->list : kEmpty;
}

}  // namespace zv
