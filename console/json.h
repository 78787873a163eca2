// A small JSON writer: compact output, keys in the order written, strings
// escaped so that any byte a controller sends yields valid JSON (control
// characters as \uXXXX, bytes that are not UTF-8 as the code point of the
// same value).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the next member of the current object.
    void Key(const char* name);
    void String(const std::string& text);
    void Int(int64_t v);
    void UInt(uint64_t v);
    // decimals < 0: the shortest form that reads back exactly. Infinite and
    // NaN values, which JSON cannot hold, are written as null.
    void Real(double v, int decimals = -1);
    void Bool(bool v);
    void Null();

    const std::string& str() const { return m_out; }

private:
    void BeforeValue();

    struct Level {
        bool object;
        bool first;
    };
    std::string m_out;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
};

// The text as a JSON string, quotes included.
std::string JsonQuote(const std::string& bytes);

}  // namespace zv
