// Output forms and the JSON document of one command.
//
// In the text form (the default) every line goes to the output stream as it
// is produced. Under output=json each command prints exactly one JSON
// document when it ends: the tool and schema version, the command words,
// the controller, every error and message line, the views it showed (under
// "data"), any other text it printed (under "text") and its result.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/view.h"

namespace zv {

enum class OutputForm : uint8_t { Text, Json };

OutputForm GetOutputForm();
void SetOutputForm(OutputForm form);
// Reads "text" or "json" (any case); false for anything else.
bool ParseOutputForm(const char* word, OutputForm* form);

constexpr int kJsonSchemaVersion = 1;
extern const char kToolVersion[];   // "1.14.2"

// The controller a command ran on, as the document names it.
struct DocController {
    int number = 0;            // from 1
    std::string kind;          // "raid" or "sas"
    std::string model;
    std::string transport;     // "pci" or "udp"
    std::string address;       // "192.0.2.10:7890", "/dev/sg2", ...
};

// Opens the document of one command (JSON form only; does nothing in the
// text form). Output until DocEnd is collected instead of printed.
void DocBegin();
// The words of the command, as it ran.
void DocSetCommand(const std::vector<std::string>& words);
void DocSetController(const DocController& controller);
// Closes the document and prints it, with the command's result (the value
// that becomes the exit status: 0..255).
void DocEnd(int result);
bool DocOpen();

// Whether a note meant for a person is shown now: in a JSON document, and in
// the text form when standard input and output are both terminals. Scripts
// reading text never see such a note.
bool NotesShown();

// Collectors behind the output functions (used by console/output.cpp).
enum class DocLineKind : uint8_t { Error, Message, Plain, Result, Debug };
void DocAddLine(DocLineKind kind, const std::string& text, uint64_t code = 0);
void DocAddText(const std::string& text);

// Shows a view: printed now in the text form, kept for the document in the
// JSON form.
void Emit(const View& view);
// Marks a member of this command's data as a list from its first value on:
// a command that may show a display once per item (one key file per volume
// set) gives a program the same type whether it showed one or several.
void DocListMember(const std::string& key);

// The members of a document's "data", gathered from the views a command
// shows, in the order first shown. A name shown once holds its value; a name
// shown more than once (vsf genkey2 writes one key file per volume set)
// holds the list of its values in the order shown, so no object of the
// document names a member twice.
class DocData {
public:
    void Add(const View& view, std::vector<ViewNote>* notes);
    void AlwaysList(const std::string& key) { m_lists.push_back(key); }
    // The object, braces included ("{}" when nothing was shown).
    std::string Json() const;

private:
    struct Member {
        std::string key;
        std::vector<std::string> values;   // JSON texts
    };
    std::vector<Member> m_members;
    std::vector<std::string> m_lists;   // members that are lists even when shown once
};

// While alive, output takes the text form whatever the user chose, and an
// open document collects nothing (reports written to files stay text).
class TextFormScope {
public:
    TextFormScope();
    ~TextFormScope();
    TextFormScope(const TextFormScope&) = delete;
    TextFormScope& operator=(const TextFormScope&) = delete;

private:
    OutputForm m_saved;
};

}  // namespace zv
