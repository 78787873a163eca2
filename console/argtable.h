// Argument tables: each handler declares the keys it reads once (name,
// kind, accepted range, its refusal texts), and one reader takes them from
// the words, printing the handler's own refusal line for a bad value or a
// missing required key.
//
//   static const ArgSpec kArgs[] = {
//       {"raid", ArgKind::Int, 1, 255, "Invalid Parameter.", "RaidSet# Is Missing"},
//       {"name", ArgKind::Text, 0, 16},
//   };
//   ArgReader args(count, words, kArgs);
//   if (!args.ReadAll()) return 1;          // the refusal is printed
//   int raid = static_cast<int>(args.Int("raid"));
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

enum class ArgState : uint8_t { Absent, Ok, Bad };

enum class ArgKind : uint8_t {
    // A decimal integer, read whole in 64 bits: it must lie inside the
    // range, and without a range inside what a 32-bit int holds
    // (4294967297 is refused, never read as 1). Nothing wraps.
    Int,
    // A floating-point number (strtod without anything left over).
    Number,
    // Any text, possibly empty; max (when set) is the most characters.
    Text,
    // An integer list with ranges, "1~3,5"; min/max (when set) bound every
    // entry.
    List,
    // One word of the key's `choices` (any case); the value is its index
    // (Int). {"N", "Y"} reads "y" as 1.
    Choice,
};

constexpr int64_t kArgNoMin = INT64_MIN;
constexpr int64_t kArgNoMax = INT64_MAX;

struct ArgSpec {
    const char* key;
    ArgKind kind;
    int64_t min = kArgNoMin;
    int64_t max = kArgNoMax;
    // The error line for a value that is malformed or out of range; null
    // gives "Invalid Parameter.".
    const char* refusal = nullptr;
    // The error line when the key is absent; null makes the key optional.
    const char* missing = nullptr;
    // Choice: the accepted words, ended by a null entry.
    const char* const* choices = nullptr;
    // A secret (a password): the word that carries it is shown masked
    // wherever command words are shown, and wiped from the program's
    // arguments.
    bool secret = false;
};

// A key read only to tell a number from anything else: every number that
// fits 64 bits reads Ok (the handler's own row then checks its range).
constexpr ArgSpec AnyInteger(const char* key) { return ArgSpec{key, ArgKind::Int, kArgNoMin + 1, kArgNoMax}; }

// The key table of one handler, as its command-map entry points at it (the
// completion and the help generators list the keys from there).
struct ArgTable {
    const ArgSpec* specs = nullptr;
    size_t count = 0;
    constexpr ArgTable() = default;
    template <size_t N>
    constexpr ArgTable(const ArgSpec (&table)[N]) : specs(table), count(N) {}
    const ArgSpec* Find(const char* key) const;
    // Whether `word` ("key=value") carries a key of this table marked
    // secret.
    bool IsSecretWord(const char* word) const;
};

// Words of the common choices.
inline constexpr const char* kNoYesWords[] = {"N", "Y", nullptr};
inline constexpr const char* kOffOnWords[] = {"off", "on", nullptr};

// One key's value as read. A text may be a secret: it is wiped when the
// value is read again or goes.
struct ArgValue {
    ArgValue() = default;
    ArgValue(const ArgValue&) = default;
    ArgValue& operator=(const ArgValue&) = default;
    ~ArgValue() { WipeText(); }
    // Overwrites the text's characters (its whole allocation) and empties it.
    void WipeText();

    ArgState state = ArgState::Absent;
    int64_t i = 0;
    double d = 0;
    std::string text;
    std::vector<int> list;
};

// Reads one key. Bad (after printing the refusal) for a malformed or
// out-of-range value and for a required key that is absent; Absent for an
// optional key that is absent; Ok with the value otherwise.
ArgState ReadArg(int count, char** words, const ArgSpec& spec, ArgValue* out);
// The same without printing anything.
ArgState PeekArg(int count, char** words, const ArgSpec& spec, ArgValue* out);

// The keys of one handler, read from its words.
class ArgReader {
public:
    template <size_t N>
    ArgReader(int count, char** words, const ArgSpec (&specs)[N]) : ArgReader(count, words, specs, N) {}
    ArgReader(int count, char** words, const ArgSpec* specs, size_t n);
    ArgReader(int count, char** words, const ArgTable& table) : ArgReader(count, words, table.specs, table.count) {}

    // Reads every key in table order; false after the first refusal, which
    // is printed.
    bool ReadAll();
    // Reads one key of the table (at the point where the handler checks it).
    ArgState Read(const char* key);
    // Reads one key without printing anything: for keys whose bad value the
    // handler reports later, or not at all.
    ArgState Peek(const char* key);

    bool Has(const char* key) const;   // read and present
    ArgState State(const char* key) const;
    int64_t Int(const char* key, int64_t fallback = 0) const;
    double Number(const char* key, double fallback = 0) const;
    const std::string& Text(const char* key) const;
    const std::vector<int>& List(const char* key) const;

    int count() const { return m_count; }
    char** words() const { return m_words; }

private:
    const ArgValue* Find(const char* key) const;

    int m_count;
    char** m_words;
    const ArgSpec* m_specs;
    size_t m_n;
    std::vector<ArgValue> m_values;
};

}  // namespace zv
