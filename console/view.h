// Views: what one display shows, gathered and decoded first, printed
// nowhere. A printer renders a view: the text printer as the command's exact
// text, the JSON printer as part of the command's JSON document. Both read
// the same lines and fields, so the JSON form never lacks what the text
// shows.
//
// A view is an ordered list of nodes:
//   - a line: a printf-style template for the text form and the fields it
//     takes, each with its JSON name (snake_case, unit in the name) and a
//     typed value;
//   - a group: a named nested view (a JSON object);
//   - a list: a named sequence of views (a JSON array of objects), such as
//     the rows of a table;
//   - a note: an error, message or result line at its place in the text;
//     the JSON form carries it in the document's messages.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace zv {

class JsonWriter;

// One typed value of a view.
class Value {
public:
    enum class Kind : uint8_t { Null, Bool, Int, UInt, Real, Text };

    Value() = default;
    template <typename T, typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value &&
                                                      std::is_signed<T>::value,
                                                  int>::type = 0>
    Value(T v) : m_kind(Kind::Int), m_i(static_cast<int64_t>(v)) {}
    template <typename T, typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value &&
                                                      std::is_unsigned<T>::value,
                                                  int>::type = 0>
    Value(T v) : m_kind(Kind::UInt), m_u(static_cast<uint64_t>(v)) {}
    Value(double v) : m_kind(Kind::Real), m_d(v) {}
    Value(const char* s) : m_kind(s ? Kind::Text : Kind::Null), m_s(s ? s : "") {}
    Value(std::string s) : m_kind(Kind::Text), m_s(std::move(s)) {}

    static Value Null() { return Value(); }
    static Value Bool(bool b);
    // decimals: digits after the point in the JSON form; -1 gives the
    // shortest form that reads back exactly.
    static Value Real(double v, int decimals);
    // A text that came from a controller (names, models, serials, event
    // texts): in the text form every byte below 0x20, 0x7F and every byte
    // from 0x80 to 0x9F prints as "?", so firmware cannot drive the terminal.
    static Value Firmware(std::string s);

    Kind kind() const { return m_kind; }
    bool boolean() const { return m_b; }
    int64_t i() const { return m_i; }
    uint64_t u() const { return m_u; }
    double d() const { return m_d; }
    const std::string& s() const { return m_s; }
    bool firmware() const { return m_firmware; }
    int decimals() const { return m_decimals; }

    // The value as the text form shows it under %s.
    std::string TextForm() const;

private:
    Kind m_kind = Kind::Null;
    bool m_b = false;
    bool m_firmware = false;
    int m_decimals = -1;
    int64_t m_i = 0;
    uint64_t m_u = 0;
    double m_d = 0;
    std::string m_s;
};

// One field of a line: the value the text template takes and its JSON name
// and value (they differ where the text shows a value as a word, such as
// "/ECC" for a flag).
struct Field {
    const char* key = nullptr;   // JSON name; null: text only
    Value json;
    Value text;
    bool inText = true;          // taken by the line's template
    bool inJson = true;
};

// A field shown in both forms.
Field F(const char* key, Value v);
// A field whose text form differs from its JSON value.
Field F(const char* key, Value json, Value text);
// A value the text form shows that has no JSON name (its content is carried
// by other fields).
Field T(Value text);
// A field of the JSON form only.
Field J(const char* key, Value v);

enum class NoteKind : uint8_t { Error, Message, Plain, Result };

class View;

// A named list of views: the rows of a table, one JSON object each.
class ViewList {
public:
    View& Row();
    size_t size() const { return m_rows.size(); }
    const View& at(size_t i) const { return *m_rows[i]; }

private:
    std::vector<std::unique_ptr<View>> m_rows;
};

class View {
public:
    struct Node {
        enum class Kind : uint8_t { Line, Literal, Group, List, Note } kind = Kind::Line;
        std::string text;                  // Line: template; Literal/Note: the text
        std::vector<Field> fields;         // Line
        const char* key = nullptr;         // Group, List
        std::unique_ptr<View> group;       // Group
        std::unique_ptr<ViewList> list;    // List
        NoteKind note = NoteKind::Plain;   // Note
        uint64_t code = 0;                 // Note of kind Result
    };

    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    View(View&&) = default;
    View& operator=(View&&) = default;

    // A line: the template takes the text-form fields in order, as printf
    // does (%d %u %x %s %c %f %e %g with flags, width and precision; length
    // modifiers are ignored, the value's own type decides).
    View& Line(const char* tmpl, std::initializer_list<Field> fields = {});
    View& Line(const char* tmpl, std::vector<Field> fields);
    // Text printed as it is (no conversions), and nothing in JSON.
    View& Text(std::string literal);
    // Fields of the JSON form only.
    View& Json(std::initializer_list<Field> fields);
    // A nested object.
    View& Group(const char* key);
    // A list of objects.
    ViewList& List(const char* key);
    // An error line ("ErrMsg: "), a message line ("Message: "), a plain line
    // (SimpleMsg) or a result line, at this place of the text.
    View& Note(NoteKind kind, std::string text);
    View& Result(uint64_t code);

    const std::vector<Node>& nodes() const { return m_nodes; }
    bool empty() const { return m_nodes.empty(); }

private:
    std::vector<Node> m_nodes;
};

// Formats one line template with its text-form fields.
std::string FormatTemplate(const std::string& tmpl, const std::vector<const Value*>& args);

// The text form of a view, exactly as the command has always printed it.
std::string RenderText(const View& v);

// Writes the members of the view's object (no braces) to the writer, and
// appends its notes to `notes` in order.
struct ViewNote {
    NoteKind kind;
    std::string text;
    uint64_t code;
};
void RenderJsonMembers(const View& v, JsonWriter& w, std::vector<ViewNote>* notes);

// The members of the view's object one by one: each name with its value as
// JSON text, in order (a view may name a member more than once; the document
// decides what to make of that). Notes are appended as above.
struct JsonMember {
    std::string key;
    std::string value;
};
void RenderJsonMemberList(const View& v, std::vector<JsonMember>* members, std::vector<ViewNote>* notes);

}  // namespace zv
