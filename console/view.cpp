/*
 * Builds output as a tree of nodes and renders it in two forms. A View holds lines (a printf-style
 * template with fields), literal text, keyed groups, lists of row Views, and notes. Each Field
 * carries a text value and a JSON value, with flags saying which form uses it. RenderText walks
 * the tree and fills templates with the text values in order. RenderJsonMembers and
 * RenderJsonMemberList turn keyed fields, groups and lists into JSON members and collect notes
 * separately. Literal text appears only in the text form.
 */
#include "console/view.h"

#include <cstdio>
#include <cstring>

#include "console/json.h"
#include "console/output.h"

namespace zv {

// ---------------------------------------------------------------- values

Value Value::Bool(bool b) {
    Value v;
    v.m_kind = Kind::Bool;
    v.m_b = b;
    return v;
}

Value Value::Real(double d, int decimals) {
    // Decimals affect only the JSON form; TextForm always uses %g.
    Value v(d);
    v.m_decimals = decimals;
    return v;
}

Value Value::Firmware(std::string s) {
    Value v(std::move(s));
    // The firmware mark makes the text form replace control bytes with '?'; JSON gets the raw
    // text, escaped by JsonQuote.
    v.m_firmware = true;
    return v;
}

namespace {

// Bytes a terminal would take as control: below 0x20, DEL, and 0x80 to
// 0x9F (an 8-bit terminal reads 0x9B as the start of an escape sequence).
bool IsControlByte(int c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

std::string Printable(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        if (IsControlByte(static_cast<unsigned char>(c))) c = '?';
    return out;
}

}  // namespace

std::string Value::TextForm() const {
    switch (m_kind) {
        case Kind::Null: return "";
        // Booleans print as 1 or 0 in the text form, where JSON writes true or false.
        case Kind::Bool: return m_b ? "1" : "0";
        case Kind::Int: return std::to_string(m_i);
        case Kind::UInt: return std::to_string(m_u);
        case Kind::Real: {
            char buf[64];
            // %g keeps six significant digits, so 3.14159265 prints as 3.14159.
            std::snprintf(buf, sizeof buf, "%g", m_d);
            return buf;
        }
        case Kind::Text: return m_firmware ? Printable(m_s) : m_s;
    }
    return "";
}

Field F(const char* key, Value v) {
    Field f;
    f.key = key;
    // Copied before the move below, so both forms get the same value.
    f.text = v;
    f.json = std::move(v);
    return f;
}

Field F(const char* key, Value json, Value text) {
    Field f;
    f.key = key;
    f.json = std::move(json);
    f.text = std::move(text);
    return f;
}

Field T(Value text) {
    Field f;
    f.text = std::move(text);
    // Text-only: the field fills a template slot but never becomes a JSON member.
    f.inJson = false;
    return f;
}

Field J(const char* key, Value v) {
    Field f;
    f.key = key;
    f.json = std::move(v);
    // JSON-only: the field is skipped when template arguments are collected, so it takes no slot.
    f.inText = false;
    return f;
}

// ---------------------------------------------------------------- building

View& ViewList::Row() {
    // Each row is a fresh, empty View appended to the list; it is allocated on its own, so the
    // reference stays valid as more rows are added.
    m_rows.emplace_back(new View());
    return *m_rows.back();
}

View& View::Line(const char* tmpl, std::initializer_list<Field> fields) {
    return Line(tmpl, std::vector<Field>(fields));
}

View& View::Line(const char* tmpl, std::vector<Field> fields) {
    Node n;
    n.kind = Node::Kind::Line;
    // A null template is stored as empty, which renders nothing and consumes no argument.
    n.text = tmpl ? tmpl : "";
    n.fields = std::move(fields);
    m_nodes.push_back(std::move(n));
    return *this;
}

View& View::Text(std::string literal) {
    Node n;
    n.kind = Node::Kind::Literal;
    n.text = std::move(literal);
    m_nodes.push_back(std::move(n));
    return *this;
}

View& View::Json(std::initializer_list<Field> fields) {
    std::vector<Field> v(fields);
    // With an empty template and no text fields, the line prints nothing and only adds JSON
    // members.
    for (Field& f : v) f.inText = false;
    return Line("", std::move(v));
}

View& View::Group(const char* key) {
    Node n;
    n.kind = Node::Kind::Group;
    n.key = key;
    n.group.reset(new View());
    m_nodes.push_back(std::move(n));
    // The child is allocated separately, so the returned reference stays valid when later nodes
    // grow m_nodes.
    return *m_nodes.back().group;
}

ViewList& View::List(const char* key) {
    Node n;
    n.kind = Node::Kind::List;
    n.key = key;
    n.list.reset(new ViewList());
    m_nodes.push_back(std::move(n));
    return *m_nodes.back().list;
}

View& View::Note(NoteKind kind, std::string text) {
    Node n;
    n.kind = Node::Kind::Note;
    n.text = std::move(text);
    n.note = kind;
    m_nodes.push_back(std::move(n));
    return *this;
}

View& View::Result(uint64_t code) {
    Node n;
    n.kind = Node::Kind::Note;
    // The note text comes from the error table, so the code alone decides it.
    n.text = GetErrorString(code);
    n.note = NoteKind::Result;
    n.code = code;
    m_nodes.push_back(std::move(n));
    return *this;
}

// ---------------------------------------------------------------- text form

namespace {

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool IsLengthModifier(char c) {
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}

// Formats one conversion (flags, width and precision in `spec`, without the
// conversion character and length modifiers) with a value.
std::string FormatOne(const std::string& spec, char conv, const Value* v) {
    char buf[512];
    // The caller has already dropped the length modifiers; each case appends its own, so the
    // printf type always matches the argument passed.
    std::string fmt = "%" + spec;
    static const Value kNull;
    // A missing argument formats as Null, whose text form is empty, so "%5d" with no value gives
    // five spaces through the 's' fallback.
    if (!v) v = &kNull;
    switch (conv) {
        case 'd':
        case 'i': {
            long long x = 0;
            switch (v->kind()) {
                case Value::Kind::Int: x = v->i(); break;
                case Value::Kind::UInt: x = static_cast<long long>(v->u()); break;
                case Value::Kind::Bool: x = v->boolean(); break;
                // Reals are truncated toward zero: 2.9 with %d prints 2.
                case Value::Kind::Real: x = static_cast<long long>(v->d()); break;
                // Text and Null fall back to %s with the same flags and width.
                default: return FormatOne(spec, 's', v);
            }
            fmt += "lld";
            std::snprintf(buf, sizeof buf, fmt.c_str(), x);
            return buf;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            unsigned long long x = 0;
            switch (v->kind()) {
                case Value::Kind::UInt: x = v->u(); break;
                // For example, -1 with %x prints ffffffff, while values below INT32_MIN keep their
                // 64-bit pattern.
                case Value::Kind::Int:
                    // A negative 32-bit value reads as its unsigned 32-bit
                    // pattern, as C's int to unsigned conversion gives it.
                    x = v->i() < 0 && v->i() >= INT32_MIN ? static_cast<uint32_t>(v->i())
                                                         : static_cast<unsigned long long>(v->i());
                    break;
                case Value::Kind::Bool: x = v->boolean(); break;
                default: return FormatOne(spec, 's', v);
            }
            fmt += "ll";
            fmt += conv;
            std::snprintf(buf, sizeof buf, fmt.c_str(), x);
            return buf;
        }
        case 'c': {
            int c = 0;
            if (v->kind() == Value::Kind::Int) c = static_cast<int>(v->i());
            else if (v->kind() == Value::Kind::UInt) c = static_cast<int>(v->u());
            else if (v->kind() == Value::Kind::Text && !v->s().empty()) c = static_cast<unsigned char>(v->s()[0]);
            // Only values marked as firmware are masked; a plain Int of 7 still prints the raw
            // byte.
            if (v->firmware() && IsControlByte(c & 0xFF)) c = '?';
            fmt += 'c';
            std::snprintf(buf, sizeof buf, fmt.c_str(), c);
            return buf;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            double d = 0;
            switch (v->kind()) {
                case Value::Kind::Real: d = v->d(); break;
                case Value::Kind::Int: d = static_cast<double>(v->i()); break;
                case Value::Kind::UInt: d = static_cast<double>(v->u()); break;
                default: return FormatOne(spec, 's', v);
            }
            fmt += conv;
            std::snprintf(buf, sizeof buf, fmt.c_str(), d);
            return buf;
        }
        default: {   // 's' and anything unknown
            const std::string text = v->TextForm();
            fmt += 's';
            // Strings are measured first, so long texts are never cut by a fixed buffer; on a
            // formatting error the unpadded text is returned.
            const int n = std::snprintf(nullptr, 0, fmt.c_str(), text.c_str());
            if (n < 0) return text;
            std::string out(static_cast<size_t>(n) + 1, '\0');
            std::snprintf(&out[0], out.size(), fmt.c_str(), text.c_str());
            out.resize(static_cast<size_t>(n));
            return out;
        }
    }
}

void RenderTextInto(const View& v, std::string& out) {
    for (const View::Node& n : v.nodes()) {
        switch (n.kind) {
            case View::Node::Kind::Line: {
                std::vector<const Value*> args;
                for (const Field& f : n.fields)
                    if (f.inText) args.push_back(&f.text);
                out += FormatTemplate(n.text, args);
                break;
            }
            case View::Node::Kind::Literal: out += n.text; break;
            case View::Node::Kind::Group: RenderTextInto(*n.group, out); break;
            case View::Node::Kind::List:
                for (size_t i = 0; i < n.list->size(); ++i) RenderTextInto(n.list->at(i), out);
                break;
            case View::Node::Kind::Note: {
                // Cut to 255 characters, matching the limit on printed message lines.
                std::string text = n.text.substr(0, kMaxMsgText);
                switch (n.note) {
                    case NoteKind::Error: out += "ErrMsg: " + text + "\n"; break;
                    case NoteKind::Message: out += "Message: " + text + "\n"; break;
                    case NoteKind::Plain: out += text + "\n"; break;
                    case NoteKind::Result: {
                        char buf[32];
                        std::snprintf(buf, sizeof buf, "GuiErrMsg<0x%02llX>: ",
                                      static_cast<unsigned long long>(n.code));
                        // The full table text follows the code prefix, as GuiErrMsg prints it.
                        out += buf + n.text + "\n";
                        break;
                    }
                }
                break;
            }
        }
    }
}

void WriteJsonValue(JsonWriter& w, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: w.Null(); break;
        case Value::Kind::Bool: w.Bool(v.boolean()); break;
        case Value::Kind::Int: w.Int(v.i()); break;
        case Value::Kind::UInt: w.UInt(v.u()); break;
        case Value::Kind::Real: w.Real(v.d(), v.decimals()); break;
        case Value::Kind::Text: w.String(v.s()); break;
    }
}

}  // namespace

std::string FormatTemplate(const std::string& tmpl, const std::vector<const Value*>& args) {
    std::string out;
    size_t next = 0;
    const size_t n = tmpl.size();
    for (size_t i = 0; i < n;) {
        const char c = tmpl[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        // "%%" becomes a single '%' and consumes no argument.
        if (i + 1 < n && tmpl[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        std::string spec;
        while (j < n && IsFlag(tmpl[j])) spec += tmpl[j++];
        while (j < n && tmpl[j] >= '0' && tmpl[j] <= '9') spec += tmpl[j++];
        // A precision keeps its dot, so "%.2f" passes ".2" on in spec.
        if (j < n && tmpl[j] == '.') {
            spec += tmpl[j++];
            while (j < n && tmpl[j] >= '0' && tmpl[j] <= '9') spec += tmpl[j++];
        }
        while (j < n && IsLengthModifier(tmpl[j])) ++j;
        if (j >= n) {   // a lone "%" at the end prints as it is
            out.append(tmpl, i, std::string::npos);
            break;
        }
        const char conv = tmpl[j];
        // Arguments are used in order; extra ones are ignored, and missing ones format as empty.
        out += FormatOne(spec, conv, next < args.size() ? args[next] : nullptr);
        ++next;
        i = j + 1;
    }
    return out;
}

std::string RenderText(const View& v) {
    std::string out;
    RenderTextInto(v, out);
    return out;
}

namespace {

// The value of a group or list node.
void WriteNodeValue(const View::Node& n, JsonWriter& w, std::vector<ViewNote>* notes) {
    if (n.kind == View::Node::Kind::Group) {
        w.BeginObject();
        // Notes inside groups and rows go to the same collector, in tree order.
        RenderJsonMembers(*n.group, w, notes);
        w.EndObject();
        return;
    }
    w.BeginArray();
    for (size_t i = 0; i < n.list->size(); ++i) {
        w.BeginObject();
        // Each row becomes one object in the array; a row with no JSON fields gives {}.
        RenderJsonMembers(n.list->at(i), w, notes);
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

// Writes members into an object the caller has already opened; fields without a key or marked
// text-only are skipped.
void RenderJsonMembers(const View& v, JsonWriter& w, std::vector<ViewNote>* notes) {
    for (const View::Node& n : v.nodes()) {
        switch (n.kind) {
            case View::Node::Kind::Line:
                for (const Field& f : n.fields) {
                    if (!f.inJson || !f.key) continue;
                    w.Key(f.key);
                    WriteJsonValue(w, f.json);
                }
                break;
            case View::Node::Kind::Literal: break;
            case View::Node::Kind::Group:
            case View::Node::Kind::List:
                // Group and list keys go through Key, which writes "" for a null key.
                w.Key(n.key);
                WriteNodeValue(n, w, notes);
                break;
            case View::Node::Kind::Note:
                // Notes are not members: they are collected in order when notes is non-null and
                // dropped otherwise.
                if (notes) notes->push_back(ViewNote{n.note, n.text, n.code});
                break;
        }
    }
}

// Works like RenderJsonMembers, but serialises each member on its own as a key plus a JSON value
// string, so the caller can place or merge them. members must be non-null.
void RenderJsonMemberList(const View& v, std::vector<JsonMember>* members, std::vector<ViewNote>* notes) {
    for (const View::Node& n : v.nodes()) {
        switch (n.kind) {
            case View::Node::Kind::Line:
                for (const Field& f : n.fields) {
                    if (!f.inJson || !f.key) continue;
                    JsonWriter w;
                    WriteJsonValue(w, f.json);
                    members->push_back(JsonMember{f.key, w.str()});
                }
                break;
            case View::Node::Kind::Literal: break;
            case View::Node::Kind::Group:
            case View::Node::Kind::List: {
                JsonWriter w;
                WriteNodeValue(n, w, notes);
                // A null node key becomes an empty member name, as Key does in the streamed form.
                members->push_back(JsonMember{n.key ? n.key : "", w.str()});
                break;
            }
            case View::Node::Kind::Note:
                if (notes) notes->push_back(ViewNote{n.note, n.text, n.code});
                break;
        }
    }
}

}  // namespace zv
