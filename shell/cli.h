// The shell: program modes, the command-line splitter, the shell's own words
// (main, set, exit) and the controller map.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/cli_commands.h"
#include "console/argtable.h"
#include "console/document.h"
#include "commands/sas_commands.h"
#include "commands/views.h"
#include "transport/controller_set.h"

namespace zv {

class KivInterface;

// The keys the set command reads (which combinations count is set's own
// rule; the switches are read from this table).
inline constexpr const char* kOutputFormWords[] = {"text", "json", nullptr};   // OutputForm order
inline constexpr ArgSpec kSetArgs[] = {
    {"curctrl", ArgKind::Text},
    {"ctrl", ArgKind::Text},
    {"port", ArgKind::Int, 1, 65535},
    {"password", ArgKind::Text, kArgNoMin, kArgNoMax, nullptr, nullptr, nullptr, true},
    {"output", ArgKind::Choice, kArgNoMin, kArgNoMax, "Invalid Parameter.", nullptr, kOutputFormWords},
    {"helpex", ArgKind::Choice, kArgNoMin, kArgNoMax, "Invalid Parameter.", nullptr, kOffOnWords},
    {"debugout", ArgKind::Choice, kArgNoMin, kArgNoMax, "Invalid Parameter.", nullptr, kOffOnWords},
    {"path", ArgKind::Text},
};

constexpr int kMaxWords = 30;
constexpr size_t kLineBufferSize = 2048;     // one command line, terminator included
constexpr size_t kMaxWordLength = 511;
constexpr size_t kMaxCtrlValueLength = 1023;
constexpr uint16_t kDefaultPort = 7890;

// Words of one command line; owns their storage, which is wiped when the
// words go (a word may carry a password).
class WordList {
public:
    WordList() = default;
    ~WordList() { Clear(); }
    WordList(const WordList&) = delete;
    WordList& operator=(const WordList&) = delete;
    int count() const { return static_cast<int>(m_ptrs.size()); }
    char** words() { return m_ptrs.empty() ? nullptr : m_ptrs.data(); }
    void Add(const std::string& w);
    void Clear();

private:
    std::vector<std::unique_ptr<char[]>> m_store;
    std::vector<char*> m_ptrs;
};

class CCLI {
public:
    CCLI();
    virtual ~CCLI();
    CCLI(const CCLI&) = delete;
    CCLI& operator=(const CCLI&) = delete;

    virtual int OnInit() { return 1; }
    virtual int StopAllController();

    int RunAsInteractiveMode(int argc, char** argv);
    int RunAsNonInteractiveMode(int argc, char** argv);
    int cmdParser(const char* line);
    // One command line as a mode runs it: its document (JSON form) around
    // the parser, and "Invalid Command." when nothing matched.
    int RunLine(const char* line);

    // Splits a line into at most 30 words; "&" inside a word becomes a
    // space. Returns false (nothing split) when a word is too long.
    static bool SeparateToIndividualArgument(WordList& out, const char* line);
    // The next word starting at *pos; false at the end of the line.
    static bool GetWordString(const char* line, size_t* pos, std::string* word);
    static int GetCatCode(const char* word);

    int ExeMAINCmd(int count, char** words);
    int ExeExitCmd(int count, char** words);
    int ExeSETCmd(int count, char** words);

    int GenerateCtrlMap();
    int RefreshCtrlMap();
    int GetCtrlCount() const;
    uint32_t AddEthernetCtrl(const char* address, uint16_t port);
    uint32_t SaveRaidCfgIntoFile(CKivlibCLI* controller, const char* fileName);

    // Controller map access.
    int SlotCount() const { return m_slotCount; }
    int CurrentSlot() const { return m_curSlot; }
    void SetCurrentSlot(int slot) { m_curSlot = slot; }
    uint8_t SlotKind(int slot) const { return m_slots[slot][0]; }
    uint8_t SlotIndex(int slot) const { return m_slots[slot][1]; }

    CControllerSetCLI<CKivlibBase, CKivlibCLI>& RaidSet() { return m_raidSet; }
    CControllerSetCLI<CKivlibBase, CKivlibCLISAS>& SasSet() { return m_sasSet; }

    // Removes every controller (tests start each case from an empty shell).
    void Reset();
    // The command-line buffer; it holds a line only while the line runs.
    const char* LineBuffer() const { return m_line.get(); }

private:
    // The rows of main's controller list; the result of a read that failed
    // (the list ends there), else 0.
    uint32_t GatherControllerList(ControllerListDisplay* list);
    int RunOneShot(int argc, char** argv);
    static bool IsShellSwitch(const char* arg);
    DocController DescribeSlot(int slot);
    int SelectByAddress(const char* text, uint16_t port, bool* selected);
    int SetPasswordOnCurrent(const char* password);
    int StopAllSasAdapters();

    CControllerSetCLI<CKivlibBase, CKivlibCLI> m_raidSet;
    CControllerSetCLI<CKivlibBase, CKivlibCLISAS> m_sasSet;
    int32_t m_slotCount = 0;
    uint8_t m_slots[kMaxControllers][2] = {};
    int32_t m_curSlot = -1;
    std::unique_ptr<char[]> m_line;
};

extern CCLI g_cli;

// The shell's own vocabulary, for the completion and the manual page:
// the words it handles itself, the switches of a one-shot command line,
// the words of `set`, which word may follow which under `set`, and the
// values of the on/off and output keys. Lists end with a null entry.
struct WordPair {
    const char* first;
    const char* second;
};
struct ShellVocabulary {
    const char* const* commands;
    const char* const* switches;
    const char* const* setWords;
    const WordPair* setFollowers;
    const WordPair* values;
};
const ShellVocabulary& GetShellVocabulary();

// Whole-program entry, shared by main() and the tests.
int ZvMain(int argc, char** argv);

// What the program sets up for its whole run before anything else: no core
// dump (it could hold a password), and a file-size limit reached while a
// report is written fails that write (and the report) instead of killing
// the program.
void ProcessStartUp();

// Whether words[at] of a command line (command word first) carries a key
// that the argument table of the command it names marks secret: set's
// password=, changepwd's p=, mail account's password=. A line that names no
// command counts every key marked secret anywhere.
bool IsSecretWord(char** words, int count, int at);

// The words as they may be shown or kept: the value of a secret word is
// replaced by asterisks ("p=********").
std::vector<std::string> ShownWords(char** words, int count);

// Overwrites the value of every secret word in place (the program's
// argument memory, so that the secret is no longer readable in its command
// line).
void WipeSecretWords(char** words, int count);

// Reads an IPv4 address in numbers-and-dots notation as the platform's
// inet_addr does; 0 and 255.255.255.255 count as invalid.
bool ParseIPv4(const char* text, uint32_t* networkOrder);

}  // namespace zv
