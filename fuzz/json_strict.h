// A strict JSON checker (RFC 8259) for the fuzz targets, in-process so that
// an input costs no process start (the tests use tests/common/json_check.py,
// python's parser made strict): one value, whitespace around it only,
// strings of valid UTF-8 without raw control characters, the number grammar
// exactly, and no object with a name twice.
#pragma once
#include <cstddef>
#include <set>
#include <string>

namespace zvtest {

// A recursive-descent checker whose cursor, text pointer and error are reset on each Check, so one
// instance can check several texts in a row, as Verify does.
class StrictJson {
public:
    // True when `text` is exactly one valid JSON value (whitespace around it
    // allowed); otherwise error() says what and where.
    bool Check(const std::string& text) {
        // The pointer refers to the caller's string and is used only while Check runs.
        s_ = &text;
        i_ = 0;
        err_.clear();
        Ws();
        if (!Value(0)) return false;
        Ws();
        // E.g. "1 2": after the 1 and the whitespace, the cursor rests on '2', short of the end.
        if (i_ != text.size()) return Fail("text after the value");
        return true;
    }
    const std::string& error() const { return err_; }

private:
    static constexpr int kMaxDepth = 64;

    bool Fail(const char* what) {
        err_ = std::string(what) + " at byte " + std::to_string(i_);
        return false;
    }
    bool More() const { return i_ < s_->size(); }
    // Returns 0 at the end of text, which matches no case below, so a missing value falls into
    // Number and fails as "value expected".
    unsigned char Peek() const { return More() ? static_cast<unsigned char>((*s_)[i_]) : 0; }
    void Ws() {
        while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++i_;
    }
    bool Literal(const char* word) {
        // The cursor advances per matching character, so the error names the first mismatching
        // byte; "tru" at the end fails because Peek gives 0.
        for (const char* p = word; *p; ++p, ++i_)
            if (Peek() != static_cast<unsigned char>(*p)) return Fail("bad literal");
        return true;
    }
    bool Value(int depth) {
        // The top value has depth 0 and each container adds one, so input like a hundred '[' fails
        // past 64 levels and the recursion stays bounded.
        if (depth > kMaxDepth) return Fail("nested too deep");
        switch (Peek()) {
        case '{': return Object(depth);
        case '[': return Array(depth);
        case '"': {
            std::string ignored;
            return String(&ignored);
        }
        case 't': return Literal("true");
        case 'f': return Literal("false");
        case 'n': return Literal("null");
        default: return Number();
        }
    }
    bool Object(int depth) {
        ++i_;
        Ws();
        std::set<std::string> names;
        if (Peek() == '}') {
            ++i_;
            return true;
        }
        for (;;) {
            if (Peek() != '"') return Fail("member name expected");
            std::string name;
            if (!String(&name)) return false;
            // Fail copies the message into err_ at once, so the temporary string may end right
            // after.
            if (!names.insert(name).second) return Fail(("name given twice: " + name).c_str());
            Ws();
            if (Peek() != ':') return Fail("':' expected");
            ++i_;
            Ws();
            if (!Value(depth + 1)) return false;
            Ws();
            if (Peek() == ',') {
                ++i_;
                Ws();
                continue;
            }
            if (Peek() == '}') {
                ++i_;
                return true;
            }
            return Fail("',' or '}' expected");
        }
    }
    bool Array(int depth) {
        ++i_;
        Ws();
        if (Peek() == ']') {
            ++i_;
            return true;
        }
        for (;;) {
            if (!Value(depth + 1)) return false;
            Ws();
            if (Peek() == ',') {
                ++i_;
                Ws();
                continue;
            }
            if (Peek() == ']') {
                ++i_;
                return true;
            }
            return Fail("',' or ']' expected");
        }
    }
    static bool Hex(unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    // A string; `out` receives its raw bytes (escapes kept as written).
    bool String(std::string* out) {
        ++i_;
        for (;;) {
            if (!More()) return Fail("unterminated string");
            const unsigned char c = Peek();
            if (c == '"') {
                ++i_;
                return true;
            }
            // Only bytes below 0x20 are refused; 0x7F is allowed, as JSON permits.
            if (c < 0x20) return Fail("raw control character in a string");
            if (c == '\\') {
                ++i_;
                // An escape at the end of text peeks 0 and fails as a bad escape.
                const unsigned char e = Peek();
                if (e == 'u') {
                    for (int k = 1; k <= 4; ++k)
                        if (i_ + k >= s_->size() || !Hex(static_cast<unsigned char>((*s_)[i_ + k])))
                            return Fail("bad \\u escape");
                    // Appends backslash, 'u' and four digits: six bytes starting one before the
                    // cursor, which sits on the 'u'.
                    out->append(*s_, i_ - 1, 6);
                    i_ += 5;
                    continue;
                }
                if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't')
                    return Fail("bad escape");
                out->append(*s_, i_ - 1, 2);
                ++i_;
                continue;
            }
            const size_t len = Utf8(c);
            if (len == 0) return Fail("not UTF-8");
            out->append(*s_, i_, len);
            i_ += len;
        }
    }
    // Length of the valid UTF-8 sequence at the current byte, 0 if none.
    size_t Utf8(unsigned char c) const {
        if (c < 0x80) return 1;
        size_t len;
        unsigned cp;
        // The lead byte gives the length and its payload bits; a continuation byte 0x80 to 0xBF or
        // a byte of 0xF8 or more as lead yields 0.
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return 0;
        if (i_ + len > s_->size()) return 0;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char b = static_cast<unsigned char>((*s_)[i_ + k]);
            if ((b & 0xC0) != 0x80) return 0;
            cp = (cp << 6) | (b & 0x3F);
        }
        static const unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, e.g. C0 80 decodes to 0, below the 0x80 minimum for two bytes;
        // surrogates such as ED A0 80 (0xD800); and values past 0x10FFFF such as F4 90 80 80.
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return len;
    }
    bool Digits() {
        // At least one digit is required, so "1." and "1e" fail here.
        if (!(Peek() >= '0' && Peek() <= '9')) return Fail("digit expected");
        while (Peek() >= '0' && Peek() <= '9') ++i_;
        return true;
    }
    bool Number() {
        if (Peek() == '-') ++i_;
        // A leading zero ends the integer part, so in "01" the '1' is left over and the caller
        // fails with trailing text or a missing separator.
        if (Peek() == '0') {
            ++i_;
        } else if (Peek() >= '1' && Peek() <= '9') {
            // The result needs no check: the first character is already known to be a digit.
            Digits();
        } else {
            return Fail("value expected");
        }
        if (Peek() == '.') {
            ++i_;
            if (!Digits()) return false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++i_;
            if (Peek() == '+' || Peek() == '-') ++i_;
            if (!Digits()) return false;
        }
        return true;
    }

    const std::string* s_ = nullptr;
    size_t i_ = 0;
    std::string err_;
};

}  // namespace zvtest
