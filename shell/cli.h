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
#include "transport/kivinterface.h"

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

// How a line or the arguments of a one-shot run were split.
enum class SplitResult {
    Ok,
    WordTooLong,   // a word longer than kMaxWordLength: nothing is kept
    LineTooLong,   // arguments that would not fit one command line
};

// The words of a text: runs of non-whitespace, "&" inside a word becoming a
// space, at most kMaxWords (the rest is ignored).
SplitResult SplitWords(const char* text, WordList* out);
// The command words of a one-shot run, split as the line the arguments
// make when each is followed by one space: LineTooLong when that line would
// not fit kLineBufferSize with its terminator (nothing is split then).
SplitResult SplitArguments(const std::vector<char*>& args, WordList* out);

// The words the shell looks up first (its word table); only Main, Set and
// Exit are acted on by the shell itself, every other word goes to the
// current controller's command set.
enum class ShellWord {
    None = -1,
    Main = 1,
    Set = 2,
    Rsf = 3,
    Vsf = 4,
    Disk = 5,
    Sys = 6,
    Event = 7,
    Hw = 8,
    Exit = 9,
    Net = 10,
    Mail = 11,
    Snmp = 12,
    Ntp = 13,
    Test = 14,
    Debug = 15,
};
ShellWord ShellWordOf(const char* word);

// What a slot of the controller map holds. The numbers are the connection
// kinds of the library objects they hold (an Ethernet controller is a RAID
// controller here).
enum class SlotKind : uint8_t {
    Raid = CONN_PASS_IOCTL,
    Sas = CONN_SAS,
};

// One numbered device of the controller map.
struct ControllerSlot {
    SlotKind kind = SlotKind::Raid;
    int index = 0;   // position in the RAID controllers or the SAS adapters
};

// What a controller address (curctrl=/ctrl= text) may name in a mode: an
// Ethernet controller by an IPv4 address longer than ipv4LongerThan
// characters; with bySasAddress also a RAID controller by its SAS address.
struct AddressRule {
    size_t ipv4LongerThan;
    bool bySasAddress;
};
inline constexpr AddressRule kOneShotAddress = {6, true};
inline constexpr AddressRule kSetAddress = {3, false};

class CCLI {
public:
    CCLI();
    ~CCLI();
    CCLI(const CCLI&) = delete;
    CCLI& operator=(const CCLI&) = delete;

    int StopAllController();

    int RunAsInteractiveMode(int argc, char** argv);
    int RunAsNonInteractiveMode(int argc, char** argv);
    // Splits a line and runs its words.
    int cmdParser(const char* line);
    // Runs the words of one command line: the shell's own words here, every
    // other command on the current controller. 1 without output when there
    // is no word.
    int RunWords(WordList& words);
    // One command line as a mode runs it: its document (JSON form) around
    // the parser, and "Invalid Command." when nothing matched.
    int RunLine(const char* line);

    // Splits a line into at most 30 words; "&" inside a word becomes a
    // space. Returns false (nothing split) when a word is too long.
    static bool SeparateToIndividualArgument(WordList& out, const char* line);
    // The next word starting at *pos; false at the end of the line.
    static bool GetWordString(const char* line, size_t* pos, std::string* word);
    static int GetCatCode(const char* word) { return static_cast<int>(ShellWordOf(word)); }

    int ExeMAINCmd(int count, char** words);
    int ExeExitCmd(int count, char** words);
    int ExeSETCmd(int count, char** words);

    int GenerateCtrlMap();
    int RefreshCtrlMap();
    int GetCtrlCount() const { return static_cast<int>(m_raid.size() + m_sas.size()); }
    uint32_t AddEthernetCtrl(const char* address, uint16_t port);
    uint32_t SaveRaidCfgIntoFile(CKivlibCLI* controller, const char* fileName);

    // Controller map access.
    int SlotCount() const { return static_cast<int>(m_slots.size()); }
    int CurrentSlot() const { return m_curSlot; }
    void SetCurrentSlot(int slot) { m_curSlot = slot; }
    // The RAID controllers (discovered, then Ethernet ones in the order
    // added) and the SAS adapters; null past the end.
    CKivlibCLI* Raid(int index) const;
    CKivlibCLISAS* Sas(int index) const;
    int RaidCount() const { return static_cast<int>(m_raid.size()); }

    // Removes every controller (tests start each case from an empty shell).
    void Reset();
    // The command-line buffer of interactive mode; it holds a line only
    // while the line runs.
    const char* LineBuffer() const { return m_line.get(); }

private:
    // The rows of main's controller list; the result of a read that failed
    // (the list ends there), else 0.
    uint32_t GatherControllerList(ControllerListDisplay* list);
    // A one-shot run: the shell's switches (curctrl=, ctrl=, port=,
    // debugout=, output=) and the command's arguments, in their order.
    int RunOneShot(std::vector<char*>& switches, std::vector<char*>& command);
    DocController DescribeSlot(int slot);
    const ControllerSlot* Current() const;
    // Selects the controller that the address text names under the rule:
    // 0 with *selected when one was, 0 alone when the text is no address
    // of the rule, else the result after its message.
    int SelectByAddress(const char* text, const AddressRule& rule, int count, char** words, bool* selected);
    int SetPasswordOnCurrent(const char* password);
    int StopAllSasAdapters();

    std::vector<std::unique_ptr<CKivlibCLI>> m_raid;
    std::vector<std::unique_ptr<CKivlibCLISAS>> m_sas;
    std::vector<ControllerSlot> m_slots;   // RAID controllers first, at most kMaxControllers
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
