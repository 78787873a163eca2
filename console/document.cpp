/*
 * Collects a command's output into one JSON document when the JSON form is chosen, and prints
 * straight through in the text form. A single Document value holds the state: DocBegin resets it
 * and opens it only under JSON, the Doc* calls and Emit add command words, controller, lines,
 * views and free text, and DocEnd assembles and prints the object, then resets. The suspended
 * counter, raised by each live TextFormScope, makes DocOpen false and survives every reset, so
 * text written inside such a scope bypasses the document.
 */
#include "console/document.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "console/json.h"
#include "console/output.h"
#include "console/progress.h"

namespace zv {

const char kToolVersion[] = "1.14.2";

namespace {

// The chosen form, read by DocBegin when each command starts; TextFormScope overrides it
// temporarily.
OutputForm g_form = OutputForm::Text;

struct DocLine {
    DocLineKind kind;
    std::string text;
    uint64_t code;
};

struct Document {
    bool open = false;
    // Count of live TextFormScope objects; nonzero hides the document from DocOpen and blocks
    // DocEnd.
    int suspended = 0;
    std::vector<std::string> command;
    bool hasController = false;
    DocController controller;
    std::vector<DocLine> lines;
    std::string text;
    DocData data;
    bool hasResultLine = false;
    uint64_t lastResultCode = 0;
};

// A function-local static, so the document exists on first use.
Document& Doc() {
    static Document d;
    return d;
}

const char* LineKindName(DocLineKind k) {
    switch (k) {
        case DocLineKind::Error: return "error";
        case DocLineKind::Message: return "message";
        case DocLineKind::Plain: return "line";
        case DocLineKind::Result: return "result";
        case DocLineKind::Debug: return "debug";
    }
    return "line";
}

DocLineKind FromNote(NoteKind k) {
    switch (k) {
        case NoteKind::Error: return DocLineKind::Error;
        case NoteKind::Message: return DocLineKind::Message;
        case NoteKind::Plain: return DocLineKind::Plain;
        case NoteKind::Result: return DocLineKind::Result;
    }
    return DocLineKind::Plain;
}

// The text of a result the shell gives itself rather than a library.
const char* ResultText(int code) {
    // 254 and 255 are what DocEnd makes of results -2 and -1; other codes take their text from
    // GetErrorString.
    switch (code) {
        case 254: return "Invalid Command.";
        case 255: return "Exit.";
        default: return GetErrorString(static_cast<uint64_t>(code));
    }
}

}  // namespace

OutputForm GetOutputForm() { return g_form; }
void SetOutputForm(OutputForm form) { g_form = form; }

bool ParseOutputForm(const char* word, OutputForm* form) {
    if (!word) return false;
    if (strcasecmp(word, "text") == 0) {
        *form = OutputForm::Text;
        return true;
    }
    if (strcasecmp(word, "json") == 0) {
        *form = OutputForm::Json;
        return true;
    }
    return false;
}

bool DocOpen() { return Doc().open && Doc().suspended == 0; }

bool NotesShown() {
    if (DocOpen()) return true;
    // The JSON form without an open document, or any suspension, hides notes even at a terminal.
    if (GetOutputForm() == OutputForm::Json || Doc().suspended || g_Fm) return false;
    Terminal& t = CurrentTerminal();
    return t.IsTerminal(0) && t.IsTerminal(1);
}

void DocBegin() {
    Document& d = Doc();
    // The suspension count is carried over the reset because a TextFormScope may still be alive
    // around this command.
    const int suspended = d.suspended;
    d = Document();
    d.suspended = suspended;
    if (g_form != OutputForm::Json) return;
    d.open = true;
}

void DocSetCommand(const std::vector<std::string>& words) {
    if (DocOpen()) Doc().command = words;
}

void DocSetController(const DocController& controller) {
    if (!DocOpen()) return;
    Doc().hasController = true;
    Doc().controller = controller;
}

void DocAddLine(DocLineKind kind, const std::string& text, uint64_t code) {
    Document& d = Doc();
    // A Result line also records its code so DocEnd can reuse the same line's library text for the
    // final result.
    d.lines.push_back(DocLine{kind, text, code});
    if (kind == DocLineKind::Result) {
        d.hasResultLine = true;
        d.lastResultCode = code;
    }
}

void DocAddText(const std::string& text) { Doc().text += text; }

void Emit(const View& view) {
    // Notes the view produces while rendered to JSON become document lines instead of being
    // printed.
    if (!DocOpen()) {
        Output("%s", RenderText(view).c_str());
        return;
    }
    std::vector<ViewNote> notes;
    Doc().data.Add(view, &notes);
    for (const ViewNote& n : notes) DocAddLine(FromNote(n.kind), n.text, n.code);
}

void DocListMember(const std::string& key) {
    if (DocOpen()) Doc().data.AlwaysList(key);
}

void DocData::Add(const View& view, std::vector<ViewNote>* notes) {
    std::vector<JsonMember> shown;
    RenderJsonMemberList(view, &shown, notes);
    for (JsonMember& s : shown) {
        Member* same = nullptr;
        // Linear search by key keeps members in order of first appearance and appends repeats to
        // the same member.
        for (Member& m : m_members)
            if (m.key == s.key) {
                same = &m;
                break;
            }
        if (!same) {
            m_members.push_back(Member{s.key, {}});
            same = &m_members.back();
        }
        same->values.push_back(std::move(s.value));
    }
}

std::string DocData::Json() const {
    std::string out = "{";
    for (const Member& m : m_members) {
        if (out.size() > 1) out += ',';
        out += JsonQuote(m.key);
        out += ':';
        const bool list = std::find(m_lists.begin(), m_lists.end(), m.key) != m_lists.end();
        // One value prints bare; two values, or one under a key marked by DocListMember, print as
        // an array, e.g. a key shown twice becomes "key":[v1,v2].
        if (m.values.size() == 1 && !list) {
            out += m.values[0];
            continue;
        }
        out += '[';
        for (size_t i = 0; i < m.values.size(); ++i) {
            if (i) out += ',';
            out += m.values[i];
        }
        out += ']';
    }
    out += '}';
    return out;
}

void DocEnd(int result) {
    Document& d = Doc();
    if (!d.open || d.suspended) return;
    d.open = false;
    // A negative result keeps only its low byte: -1 becomes 255 and -2 becomes 254, the codes
    // ResultText names.
    const int code = result < 0 ? (result & 0xFF) : result;
    JsonWriter w;
    w.BeginObject();
    w.Key("zodiviz");
    w.BeginObject();
    w.Key("json");
    w.Int(kJsonSchemaVersion);
    w.Key("version");
    w.String(kToolVersion);
    w.EndObject();
    w.Key("command");
    w.BeginArray();
    for (const std::string& s : d.command) w.String(s);
    w.EndArray();
    w.Key("controller");
    if (d.hasController) {
        w.BeginObject();
        w.Key("number");
        w.Int(d.controller.number);
        w.Key("kind");
        w.String(d.controller.kind);
        w.Key("model");
        w.String(d.controller.model);
        w.Key("transport");
        w.String(d.controller.transport);
        w.Key("address");
        w.String(d.controller.address);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("messages");
    w.BeginArray();
    for (const DocLine& l : d.lines) {
        w.BeginObject();
        w.Key("kind");
        w.String(LineKindName(l.kind));
        if (l.kind == DocLineKind::Result) {
            w.Key("code");
            w.UInt(l.code);
        }
        w.Key("text");
        w.String(l.text);
        w.EndObject();
    }
    w.EndArray();
    // The outer object opened by w is still open here; data, text and result are appended as raw
    // JSON and the final "}" closes it.
    std::string out = w.str();
    out += ",\"data\":";
    out += d.data.Json();
    if (!d.text.empty()) {
        JsonWriter t;
        t.BeginArray();
        size_t start = 0;
        // Splits on newlines: "a\nb\n" gives ["a","b"] with no empty last entry, while "a\n\nb"
        // keeps the empty middle line.
        while (start < d.text.size()) {
            size_t nl = d.text.find('\n', start);
            if (nl == std::string::npos) nl = d.text.size();
            t.String(d.text.substr(start, nl - start));
            start = nl + 1;
        }
        t.EndArray();
        out += ",\"text\":";
        out += t.str();
    }
    JsonWriter r;
    r.BeginObject();
    r.Key("code");
    r.Int(code);
    r.Key("text");
    // When the last Result line carried this same code its library text is used; otherwise
    // ResultText gives the shell's own text for 254 and 255.
    r.String(d.hasResultLine && d.lastResultCode == static_cast<uint64_t>(code)
                 ? GetErrorString(d.lastResultCode)
                 : ResultText(code));
    r.EndObject();
    out += ",\"result\":";
    out += r.str();
    out += "}\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    // The document is reset after printing so the next command starts empty, keeping only the
    // suspension count.
    const int suspended = d.suspended;
    d = Document();
    d.suspended = suspended;
}

// Nested scopes each save the form they found, so destroying them in reverse order restores the
// user's choice.
TextFormScope::TextFormScope() : m_saved(g_form) {
    g_form = OutputForm::Text;
    ++Doc().suspended;
}
TextFormScope::~TextFormScope() {
    g_form = m_saved;
    --Doc().suspended;
}

}  // namespace zv
