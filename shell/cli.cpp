#include "shell/cli.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "console/args.h"
#include "console/argtable.h"
#include "console/document.h"
#include "commands/views.h"
#include "console/output.h"
#include "saslib/decode_adapter.h"
#include "transport/ethernet.h"
#include "util/deferred_signal.h"
#include "util/signal_hold.h"
#include "util/wipe.h"

namespace zv {

CCLI g_cli;

namespace {

struct CatWord {
    ShellWord code;
    const char* word;
};

// The shell's word table, searched in order; only Main, Set and Exit are
// the shell's own, every other word goes to the current controller.
const CatWord CAT[] = {
    {ShellWord::Main, "main"}, {ShellWord::Main, "help"}, {ShellWord::Main, "dir"},
    {ShellWord::Main, "ls"}, {ShellWord::Main, "?"},
    {ShellWord::Set, "set"},
    {ShellWord::Rsf, "rsf"}, {ShellWord::Vsf, "vsf"}, {ShellWord::Disk, "disk"},
    {ShellWord::Sys, "sys"}, {ShellWord::Event, "event"}, {ShellWord::Hw, "hw"},
    {ShellWord::Exit, "exit"}, {ShellWord::Exit, "bye"}, {ShellWord::Exit, "quit"}, {ShellWord::Exit, "q"},
    {ShellWord::Net, "net"}, {ShellWord::Mail, "mail"}, {ShellWord::Snmp, "snmp"},
    {ShellWord::Ntp, "ntp"}, {ShellWord::Test, "test"}, {ShellWord::Debug, "debug"},
    {ShellWord::None, nullptr},
};

bool IsShellOwn(ShellWord w) { return w == ShellWord::Main || w == ShellWord::Set || w == ShellWord::Exit; }

// Interface names, by connection kind.
const char* InterfaceName(int64_t kind) {
    switch (kind) {
        case CONN_PASS_IOCTL: return "PCI";
        case CONN_ETHERNET: return "ETHERNET";
        case CONN_SAS: return "PCI";
        default: return "";
    }
}

// The switches a one-shot command line may hold anywhere.
const char* const kShellSwitches[] = {"curctrl=", "ctrl=", "port=", "debugout=", "output=", nullptr};

const char kSetUsage[] = "Invalid Parameter. Use \"set -h\" For Details.";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool StartsWith(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// "on"/"off" in any case; false for anything else.
bool ParseOnOff(const char* v, int* out) {
    if (strcasecmp(v, "on") == 0) { *out = 1; return true; }
    if (strcasecmp(v, "off") == 0) { *out = 0; return true; }
    return false;
}

// Port from the "port" key: 7890 when absent; false for anything that is
// not a UDP port read whole (a typo, or a number that would wrap, would
// silently address whichever controller answers on another port).
bool ReadPort(int count, char** words, uint16_t* port) {
    *port = kDefaultPort;
    ArgValue v;
    const ArgState st = PeekArg(count, words, *ArgTable(kSetArgs).Find("port"), &v);
    if (st == ArgState::Absent) return true;
    if (st != ArgState::Ok) return false;
    *port = static_cast<uint16_t>(v.i);
    return true;
}

// The controller number that `key` holds, read whole: false when it lies
// outside 1..count (a number beyond 64 bits included), never wrapped onto
// another controller.
bool ControllerNumber(int words, char** list, const char* key, int count, int* slot) {
    ArgValue v;
    if (PeekArg(words, list, AnyInteger(key), &v) != ArgState::Ok || v.i < 1 || v.i > count) return false;
    *slot = static_cast<int>(v.i) - 1;
    return true;
}

// curctrl=, else ctrl=, as a controller number: 0 when neither holds a
// number (nothing is selected), 1 with *slot, -1 after "Invalid
// Controller#.".
int ReadControllerNumber(int words, char** list, int count, int* slot) {
    for (const char* key : {"curctrl", "ctrl"}) {
        int typed = 0;
        if (!GetArgIntValue(words, list, key, &typed)) continue;   // not a number
        if (ControllerNumber(words, list, key, count, slot)) return 1;
        ErrMsg("Invalid Controller#.");
        return -1;
    }
    return 0;
}

// A report being written: a new file of our own (created exclusively, mode
// 0600) next to the report's name, renamed over that name only when the
// whole report has been written and flushed. On every other way out the new
// file is closed and removed, so the name keeps what it had (the previous
// report, or nothing). While the new file exists the termination signals
// wait: one that comes ends the report (Interrupted()), the new file is
// removed, and then the signal acts.
class ReportFile {
public:
    explicit ReportFile(std::string name) : m_name(std::move(name)) {}
    ~ReportFile() {
        if (m_file) fclose(m_file);
        if (!m_temp.empty()) unlink(m_temp.c_str());
        m_hold.reset();
    }
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    bool Create() {
        const size_t slash = m_name.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string() : m_name.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? m_name : m_name.substr(slash + 1);
        std::string pattern = dir + "." + base + ".XXXXXX";
        std::vector<char> path(pattern.begin(), pattern.end());
        path.push_back('\0');
        m_hold.reset(new SignalHold);
        int fd = mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) return false;
        m_temp = path.data();
        m_file = fdopen(fd, "w");
        if (!m_file) {
            close(fd);
            return false;
        }
        return true;
    }
    FILE* stream() const { return m_file; }
    // Whether a termination signal waits.
    bool Interrupted() const { return m_hold && m_hold->Pending(); }
    // Flushes and closes the new file and puts it in place; false when any
    // write failed (the new file is then removed by the destructor).
    bool Commit() {
        bool ok = fflush(m_file) == 0 && !ferror(m_file);
        ok = fsync(fileno(m_file)) == 0 && ok;
        ok = fclose(m_file) == 0 && ok;
        m_file = nullptr;
        if (!ok || Interrupted() || rename(m_temp.c_str(), m_name.c_str()) != 0) return false;
        m_temp.clear();
        return true;
    }

private:
    std::string m_name;
    std::string m_temp;
    FILE* m_file = nullptr;
    std::unique_ptr<SignalHold> m_hold;
};

// Output goes to a stream of the caller's while it lives; then back to
// where it went before.
class OutputTo {
public:
    explicit OutputTo(FILE* stream) : m_previous(g_Fm) { SetOutput(stream); }
    ~OutputTo() { SetOutput(m_previous); }
    OutputTo(const OutputTo&) = delete;
    OutputTo& operator=(const OutputTo&) = delete;

private:
    FILE* m_previous;
};

}  // namespace

bool ParseIPv4(const char* text, uint32_t* networkOrder) {
    if (!text || !*text) return false;
    in_addr_t a = inet_addr(text);
    if (a == INADDR_NONE || a == 0) return false;
    if (networkOrder) *networkOrder = a;
    return true;
}

// ---------------------------------------------------------------- words

void WordList::Add(const std::string& w) {
    std::unique_ptr<char[]> p(new char[w.size() + 1]);
    std::memcpy(p.get(), w.c_str(), w.size() + 1);
    m_ptrs.push_back(p.get());
    m_store.push_back(std::move(p));
}

void WordList::Clear() {
    for (char* p : m_ptrs) WipeText(p);
    m_ptrs.clear();
    m_store.clear();
}

bool CCLI::GetWordString(const char* line, size_t* pos, std::string* word) {
    size_t i = *pos;
    while (line[i] && IsSpace(line[i])) ++i;
    if (!line[i]) {
        *pos = i;
        return false;
    }
    size_t start = i;
    while (line[i] && !IsSpace(line[i])) ++i;
    word->assign(line + start, i - start);
    for (char& c : *word)
        if (c == '&') c = ' ';
    *pos = i;
    return true;
}

namespace {

// Adds the words of text to out until it holds kMaxWords; false when a word
// is too long.
bool AddWordsOf(const char* text, WordList* out) {
    size_t pos = 0;
    // One scratch word large enough for any word of the text (so it is never
    // moved), wiped when done.
    std::string w;
    w.reserve(std::strlen(text) + 1);
    struct Wipe {
        std::string& s;
        ~Wipe() { s.assign(s.capacity(), '\0'); }
    } wipe{w};
    while (out->count() < kMaxWords && CCLI::GetWordString(text, &pos, &w)) {
        if (w.size() > kMaxWordLength) return false;
        out->Add(w);
    }
    return true;
}

}  // namespace

SplitResult SplitWords(const char* text, WordList* out) {
    out->Clear();
    if (!text) return SplitResult::Ok;
    if (!AddWordsOf(text, out)) {
        out->Clear();
        return SplitResult::WordTooLong;
    }
    return SplitResult::Ok;
}

SplitResult SplitArguments(const std::vector<char*>& args, WordList* out) {
    out->Clear();
    // The arguments, each followed by one space, make one command line.
    size_t line = 0;
    for (const char* a : args) line += std::strlen(a) + 1;
    if (line > kLineBufferSize - 1) return SplitResult::LineTooLong;
    // Whitespace ends a word, so an argument splits on its own as it would
    // inside the line.
    for (const char* a : args) {
        if (out->count() >= kMaxWords) break;
        if (!AddWordsOf(a, out)) {
            out->Clear();
            return SplitResult::WordTooLong;
        }
    }
    return SplitResult::Ok;
}

bool CCLI::SeparateToIndividualArgument(WordList& out, const char* line) {
    return SplitWords(line, &out) == SplitResult::Ok;
}

bool IsSecretWord(char** words, int count, int at) {
    if (!words || at < 0 || at >= count || !words[at] || !words[0]) return false;
    const ArgTable set(kSetArgs);
    if (ShellWordOf(words[0]) == ShellWord::Set) return set.IsSecretWord(words[at]);
    // Each command set the line means something to has its say: the table
    // of the command it names, or, where it is ambiguous, every table.
    SubMatch raidMatch = SubMatch::None, sasMatch = SubMatch::None;
    const bool raid = IsSecretWordIn(RaidCommandMap(), SubMatchRule::StopAtExact, count, words, at, &raidMatch);
    const bool sas = IsSecretWordIn(SasCommandMap(), SubMatchRule::CountAll, count, words, at, &sasMatch);
    if (raidMatch != SubMatch::None || sasMatch != SubMatch::None)
        return (raidMatch != SubMatch::None && raid) || (sasMatch != SubMatch::None && sas);
    return raid || sas || set.IsSecretWord(words[at]);
}

std::vector<std::string> ShownWords(char** words, int count) {
    std::vector<std::string> shown;
    for (int i = 0; words && i < count; ++i) {
        if (!words[i]) continue;
        if (IsSecretWord(words, count, i)) {
            const char* eq = std::strchr(words[i], '=');
            shown.push_back(std::string(words[i], static_cast<size_t>(eq - words[i])) + "=********");
        } else {
            shown.push_back(words[i]);
        }
    }
    return shown;
}

void WipeSecretWords(char** words, int count) {
    // Marked first, wiped after: a wiped word could change what the line
    // names.
    std::vector<char*> secret;
    for (int i = 0; words && i < count; ++i)
        if (IsSecretWord(words, count, i)) secret.push_back(std::strchr(words[i], '=') + 1);
    for (char* value : secret) WipeText(value);
}

ShellWord ShellWordOf(const char* word) {
    if (!word) return ShellWord::None;
    for (const CatWord* c = CAT; c->word; ++c)
        if (strcasecmp(c->word, word) == 0) return c->code;
    return ShellWord::None;
}

// ---------------------------------------------------------------- shell object

CCLI::CCLI() : m_line(new char[kLineBufferSize]()) {}

CCLI::~CCLI() {
    StopAllController();
    StopAllSasAdapters();
}

int CCLI::StopAllController() {
    m_raid.clear();
    return 1;
}

int CCLI::StopAllSasAdapters() {
    m_sas.clear();
    return 1;
}

void CCLI::Reset() {
    StopAllController();
    StopAllSasAdapters();
    m_slots.clear();
    m_curSlot = -1;
}

CKivlibCLI* CCLI::Raid(int index) const {
    return index < 0 || index >= RaidCount() ? nullptr : m_raid[static_cast<size_t>(index)].get();
}

CKivlibCLISAS* CCLI::Sas(int index) const {
    return index < 0 || index >= static_cast<int>(m_sas.size()) ? nullptr : m_sas[static_cast<size_t>(index)].get();
}

const ControllerSlot* CCLI::Current() const {
    return m_curSlot >= 0 && m_curSlot < SlotCount() ? &m_slots[static_cast<size_t>(m_curSlot)] : nullptr;
}

int CCLI::GenerateCtrlMap() {
    // A controller whose session cannot be set up is kept: it reports its
    // error when used.
    for (std::unique_ptr<KivInterface>& t : DiscoverRaidTransports()) {
        std::unique_ptr<CKivlibCLI> ctrl(new CKivlibCLI());
        ctrl->SetConnectionKind(CONN_PASS_IOCTL);
        ctrl->KivInitSession(t.release());
        m_raid.push_back(std::move(ctrl));
    }
    for (std::unique_ptr<KivInterface>& t : DiscoverSasTransports()) {
        std::unique_ptr<CKivlibCLISAS> sas(new CKivlibCLISAS());
        sas->SetConnectionKind(CONN_SAS);
        sas->KivInitSession(t.release());
        m_sas.push_back(std::move(sas));
    }
    int count = GetCtrlCount();
    if (count > 0) RefreshCtrlMap();
    return count;
}

int CCLI::RefreshCtrlMap() {
    m_slots.clear();
    for (int i = 0; i < RaidCount() && SlotCount() < kMaxControllers; ++i) m_slots.push_back({SlotKind::Raid, i});
    for (int j = 0; j < static_cast<int>(m_sas.size()) && SlotCount() < kMaxControllers; ++j)
        m_slots.push_back({SlotKind::Sas, j});
    return SlotCount();
}

uint32_t CCLI::AddEthernetCtrl(const char* address, uint16_t port) {
    // The map has 64 slots; a 65th device is refused.
    if (GetCtrlCount() >= kMaxControllers) return 1;
    std::unique_ptr<EthernetInterface> transport(new EthernetInterface());
    if (!transport->init(address, port)) return 1;
    std::unique_ptr<CKivlibCLI> ctrl(new CKivlibCLI());
    ctrl->SetConnectionKind(CONN_ETHERNET);
    uint32_t rc = ctrl->KivInitSession(transport.release());
    if (rc != 0) return rc;
    m_raid.push_back(std::move(ctrl));
    RefreshCtrlMap();
    return 0;
}

// ---------------------------------------------------------------- dispatch

int CCLI::cmdParser(const char* line) {
    WordList w;
    if (SplitWords(line, &w) != SplitResult::Ok) {
        ErrMsg("Invalid Parameter.");
        return 1;
    }
    return RunWords(w);
}

int CCLI::RunWords(WordList& w) {
    if (w.count() == 0) return 1;
    char** words = w.words();
    DocSetCommand(ShownWords(words, w.count()));
    switch (ShellWordOf(words[0])) {
        case ShellWord::Set: return ExeSETCmd(w.count() - 1, words + 1);
        case ShellWord::Exit: return ExeExitCmd(w.count() - 1, words + 1);
        case ShellWord::Main: return ExeMAINCmd(w.count() - 1, words + 1);
        default: break;
    }
    const ControllerSlot* slot = Current();
    if (slot && slot->kind == SlotKind::Sas) {
        if (CKivlibCLISAS* sas = Sas(slot->index)) {
            sas->KivSetCallBack(dbgcallback);
            if (DocOpen()) DocSetController(DescribeSlot(m_curSlot));
            return sas->CmdRouter(w.count(), words);
        }
    } else if (slot) {
        if (CKivlibCLI* raid = Raid(slot->index)) {
            raid->KivSetCallBack(dbgcallback);
            if (DocOpen()) DocSetController(DescribeSlot(m_curSlot));
            return raid->CmdRouter(w.count(), words);
        }
    }
    ErrMsg("No Controller Found.");
    return 1;
}

// ---------------------------------------------------------------- modes

int CCLI::RunAsInteractiveMode(int, char**) {
    if (GetCtrlCount() > 0) m_curSlot = 0;
    if (ExeMAINCmd(0, nullptr) == -1) return -1;
    char* buf = m_line.get();
    int readFailures = 0;
    for (;;) {
        // A JSON document per command, one per line, and no prompt between.
        const bool json = GetOutputForm() == OutputForm::Json;
        if (!json) Output("CLI> ");
        if (!fgets(buf, static_cast<int>(kLineBufferSize), stdin)) {
            // End of input leaves the shell as exit does.
            if (feof(stdin)) return -1;
            if (!json) Output("\n\n");
            clearerr(stdin);
            if (++readFailures > 100) return -1;
            continue;
        }
        readFailures = 0;
        size_t len = std::strlen(buf);
        if (len == kLineBufferSize - 1 && buf[len - 1] != '\n' && !feof(stdin)) {
            // Longer than a command line can be: drop the whole line rather
            // than run its pieces as commands of their own.
            int c;
            while ((c = fgetc(stdin)) != EOF && c != '\n') {
            }
            WipeBytes(buf, kLineBufferSize);
            DocBegin();
            ErrMsg("Invalid Parameter.");
            DocEnd(1);
            if (!json) Output("\n");
            continue;
        }
        if (buf[0] != 0) {
            int r = RunLine(buf);
            // The line may have carried a password.
            WipeBytes(buf, kLineBufferSize);
            // A signal a command held (a flash must not be cut in two) acts
            // now that the command has said how it ended.
            ActOnDeferredSignal();
            if (r == -1) return -1;
        }
        if (!json) Output("\n");
    }
}

int CCLI::RunLine(const char* line) {
    DocBegin();
    int r = cmdParser(line);
    if (r == -2) ErrMsg("Invalid Command.");
    DocEnd(r);
    return r;
}

// What a document says of the controller in a slot. The SAS adapter's model
// comes from its identity record, which costs an exchange: callers ask only
// when a document is open.
DocController CCLI::DescribeSlot(int slot) {
    DocController c;
    if (slot < 0 || slot >= SlotCount()) return c;
    c.number = slot + 1;
    const ControllerSlot& s = m_slots[static_cast<size_t>(slot)];
    if (s.kind == SlotKind::Sas) {
        c.kind = "sas";
        c.transport = "pci";
        if (CKivlibCLISAS* sas = Sas(s.index)) {
            if (KivInterface* t = sas->KivGetInterface()) c.address = t->AddressText();
            _Adapter_Info hba;
            std::memset(&hba, 0, sizeof hba);
            if (sas->SASGetHBAInfo(&hba) == 0) c.model = SasAdapterModelName(hba.deviceId.get());
        }
        return c;
    }
    c.kind = "raid";
    if (CKivlibCLI* raid = Raid(s.index)) {
        c.model = FwText<8>(raid->CachedSysInfo().controllerName).c_str();
        c.transport = raid->GetConnectionKind() == CONN_ETHERNET ? "udp" : "pci";
        if (KivInterface* t = raid->KivGetInterface()) c.address = t->AddressText();
    }
    return c;
}

int CCLI::SelectByAddress(const char* text, const AddressRule& rule, int count, char** words, bool* selected) {
    *selected = false;
    if (std::strlen(text) > rule.ipv4LongerThan && ParseIPv4(text, nullptr)) {
        uint16_t port = kDefaultPort;
        if (!ReadPort(count, words, &port)) {
            ErrMsg("Invalid Parameter.");
            return 1;
        }
        if (AddEthernetCtrl(text, port) != 0) {
            ErrMsg("Invalid Controller#.");
            return 1;
        }
        m_curSlot = RaidCount() - 1;
        *selected = true;
        return 0;
    }
    if (rule.bySasAddress && IsValidSASAddress(text)) {
        uint64_t want = atoui64(text);
        for (int i = 0; i < RaidCount(); ++i) {
            sSYSTEM_INFO info;
            uint32_t rc = Raid(i)->KivGetSysInfo(&info);
            if (rc != 0) {
                GuiErrMsg(rc);
                return static_cast<int>(rc);
            }
            if (info.controllerSasAddress.get() == want) {
                m_curSlot = i;
                *selected = true;
                return 0;
            }
        }
        ErrMsg("Invalid Controller#.");
        return 1;
    }
    return 0;
}

int CCLI::RunAsNonInteractiveMode(int argc, char** argv) {
    // The arguments are sorted once: the shell's switches, and the words of
    // the command. The output form comes first: everything after it is
    // printed in it.
    bool badForm = false;
    std::vector<char*> switches;
    std::vector<char*> command;
    for (int i = 1; i < argc; ++i) {
        bool isSwitch = false;
        for (const char* const* s = kShellSwitches; *s && !isSwitch; ++s) isSwitch = StartsWith(argv[i], *s);
        if (!isSwitch) {
            command.push_back(argv[i]);
            continue;
        }
        switches.push_back(argv[i]);
        if (StartsWith(argv[i], "output=")) {
            OutputForm form;
            if (ParseOutputForm(argv[i] + std::strlen("output="), &form))
                SetOutputForm(form);
            else
                badForm = true;
        }
    }
    DocBegin();
    DocSetCommand(ShownWords(command.data(), static_cast<int>(command.size())));
    if (badForm) ErrMsg("Invalid Parameter.");
    int r = RunOneShot(switches, command);
    WipeSecretWords(command.data(), static_cast<int>(command.size()));   // also when the run ended early
    DocEnd(r);
    return r;
}

int CCLI::RunOneShot(std::vector<char*>& switchList, std::vector<char*>& command) {
    int n = GetCtrlCount();
    m_curSlot = 0;
    const int count = static_cast<int>(switchList.size());
    char** switches = switchList.data();

    // Inputs that would not fit are refused before anything is contacted.
    for (const char* a : switchList) {
        if ((StartsWith(a, "curctrl=") || StartsWith(a, "ctrl=")) &&
            std::strlen(std::strchr(a, '=') + 1) > kMaxCtrlValueLength) {
            ErrMsg("Invalid Parameter.");
            return 1;
        }
    }
    // The words are copies: a secret goes from the argument memory before
    // anything is contacted, and from the words once the command has run
    // (or the run ends early).
    WordList words;
    const SplitResult split = SplitArguments(command, &words);
    if (split == SplitResult::LineTooLong) {
        ErrMsg("Invalid Parameter.");
        return 1;
    }
    WipeSecretWords(command.data(), static_cast<int>(command.size()));

    char value[kMaxCtrlValueLength + 1];
    bool selected = false;
    if (GetArgStringValue(count, switches, "curctrl", value, sizeof value) ||
        GetArgStringValue(count, switches, "ctrl", value, sizeof value)) {
        // A port that is not one refuses the line, whatever the address.
        uint16_t port = kDefaultPort;
        if (!ReadPort(count, switches, &port)) {
            ErrMsg("Invalid Parameter.");
            return 1;
        }
        int rc = SelectByAddress(value, kOneShotAddress, count, switches, &selected);
        if (rc != 0) return rc;
    }
    if (!selected) {
        int slot = 0;
        const int got = ReadControllerNumber(count, switches, n, &slot);
        if (got < 0) return 1;
        if (got > 0) m_curSlot = slot;
    }
    char dbg[128];
    if (GetArgStringValue(count, switches, "debugout", dbg, sizeof dbg)) {
        if (!ParseOnOff(dbg, &gDebugOutput)) ErrMsg("Invalid Parameter.");
    } else if (FoundTargetArg(count, switches, "debugout=") >= 0) {
        ErrMsg("Invalid Parameter.");
    }

    if (split == SplitResult::WordTooLong) {
        ErrMsg("Invalid Parameter.");
        return 1;
    }
    int r = RunWords(words);
    if (r == -2) ErrMsg("Invalid Command.");
    return r;
}

// ---------------------------------------------------------------- main, exit

uint32_t CCLI::GatherControllerList(ControllerListDisplay* list) {
    for (int i = 0; i < SlotCount(); ++i) {
        ControllerRow row;
        row.current = i == m_curSlot;
        row.number = i + 1;
        const ControllerSlot& s = m_slots[static_cast<size_t>(i)];
        if (s.kind == SlotKind::Sas) {
            CKivlibCLISAS* sas = Sas(s.index);
            if (!sas) continue;
            sas->KivSetCallBack(dbgcallback);
            _Adapter_Info hba;
            std::memset(&hba, 0, sizeof hba);
            const uint32_t rc = sas->SASGetHBAInfo(&hba);
            if (rc != 0) return list->stoppedBy = rc;
            row.name = SasAdapterModelName(hba.deviceId.get());
            row.type = "SAS Adapter";
            row.interface = InterfaceName(CONN_SAS);
            list->controllers.push_back(row);
            continue;
        }
        CKivlibCLI* raid = Raid(s.index);
        if (!raid) continue;
        sSYSTEM_INFO info;
        const uint32_t rc = raid->KivGetSysInfo(&info);
        if (rc != 0) return list->stoppedBy = rc;
        raid->KivSetCallBack(dbgcallback);
        row.name = FwText<8>(info.controllerName).c_str();
        row.nameFromFirmware = true;
        row.type = "Raid Controller";
        row.interface = InterfaceName(raid->GetConnectionKind());
        list->controllers.push_back(row);
    }
    return 0;
}

int CCLI::ExeMAINCmd(int count, char**) {
    if (count > 0) {
        ErrMsg("Invalid Parameter.");
        return 1;
    }
    // A JSON document has no screen to clear.
    if (!DocOpen()) clearscreen(true);
    Emit(DescribeBanner(CKivlib::KivGetLibVersion()));
    if (GetCtrlCount() == 0) {
        Emit(DescribeNoController());
        return -1;
    }
    ControllerListDisplay list;
    const uint32_t rc = GatherControllerList(&list);
    Emit(DescribeControllerList(list));
    if (rc != 0) return static_cast<int>(rc);
    const ControllerSlot* slot = Current();
    if (slot && slot->kind == SlotKind::Sas) {
        if (CKivlibCLISAS* sas = Sas(slot->index)) sas->Display_Main_CMD_Help();
    } else {
        if (CKivlibCLI* raid = Raid(slot ? slot->index : 0)) raid->Display_Main_CMD_Help();
    }
    return 0;
}

int CCLI::ExeExitCmd(int count, char**) {
    if (count <= 0) return -1;
    ErrMsg("No Addtional Options Required.");
    return 1;
}

// ---------------------------------------------------------------- set

int CCLI::SetPasswordOnCurrent(const char* password) {
    const ControllerSlot* slot = Current();
    if (!slot) {
        ErrMsg("No Controller Found.");
        return 1;
    }
    if (slot->kind == SlotKind::Sas) {
        ErrMsg("A SAS Adapter Takes No Password.");
        return 1;
    }
    CKivlibCLI* raid = Raid(slot->index);
    if (!raid) {
        ErrMsg("No Controller Found.");
        return 1;
    }
    raid->KivSetCallBack(dbgcallback);
    raid->SavePassword(password);
    uint32_t rc = raid->KivChkPassword(password);
    GuiErrMsg(rc);
    return static_cast<int>(rc);
}

int CCLI::ExeSETCmd(int count, char** words) {
    int n = GetCtrlCount();
    const ControllerSlot* current = Current();
    bool sasCurrent = current && current->kind == SlotKind::Sas;
    if (count <= 0 ||
        (count == 1 && (strcasecmp(words[0], "-h") == 0 || strcasecmp(words[0], "-help") == 0))) {
        ShowSetHelp(sasCurrent);
        return 0;
    }

    // An Ethernet controller named by its IPv4 address, with any words;
    // "curctrl" wins over "ctrl".
    for (const char* key : {"curctrl=", "ctrl="}) {
        int i = FoundTargetArg(count, words, key);
        if (i < 0) continue;
        const char* v = words[i] + std::strlen(key);
        if (std::strlen(v) > kMaxCtrlValueLength) {
            ErrMsg("Invalid Parameter.");
            return 1;
        }
        bool selected = false;
        const int rc = SelectByAddress(v, kSetAddress, count, words, &selected);
        if (rc != 0) return rc;
        if (selected) {
            GuiErrMsg(0);
            return 0;
        }
        break;
    }

    char text[513];
    struct Scrub {
        char* p;
        size_t n;
        ~Scrub() { WipeBytes(p, n); }
    } scrub{text, sizeof text};
    if (count == 1) {
        int slot = 0;
        const int got = ReadControllerNumber(1, words, n, &slot);
        if (got < 0) return 1;
        if (got > 0) {
            m_curSlot = slot;
            GuiErrMsg(0);
            return 0;
        }
        if (FoundTargetArg(1, words, "password=") == 0) {
            const char* pw = words[0] + std::strlen("password=");
            if (std::strlen(pw) > 15) {
                ErrMsg("Invalid Password Length.");
                return 1;
            }
            return SetPasswordOnCurrent(pw);
        }
        // The switches: output=, helpex=, debugout=.
        for (const char* key : {"output", "helpex", "debugout"}) {
            ArgValue v;
            const ArgState st = ReadArg(1, words, *ArgTable(kSetArgs).Find(key), &v);
            if (st == ArgState::Absent) continue;
            if (st == ArgState::Bad) return 1;
            GuiErrMsg(0);
            if (std::strcmp(key, "output") == 0) SetOutputForm(static_cast<OutputForm>(v.i));
            else *(std::strcmp(key, "helpex") == 0 ? &gHelpEx : &gDebugOutput) = static_cast<int>(v.i);
            return 0;
        }
        ErrMsg("%s", kSetUsage);
        return 1;
    }

    if (count == 2) {
        if (strcasecmp(words[0], "savecfg") == 0) {
            if (FoundTargetArg(1, words + 1, "path=") != 0) {
                ErrMsg("%s", kSetUsage);
                return 1;
            }
            const char* path = words[1] + std::strlen("path=");
            if (std::strlen(path) > 512) {
                ErrMsg("%s", kSetUsage);
                return 1;
            }
            int saved = m_curSlot;
            // Every controller gets its report; the run fails with the first
            // report that failed, whatever the later ones did.
            int first = 0;
            for (int slot = 0; slot < SlotCount(); ++slot) {
                const ControllerSlot& s = m_slots[static_cast<size_t>(slot)];
                if (s.kind != SlotKind::Raid) continue;
                m_curSlot = slot;
                std::string file = path;
                char tail[32];
                std::snprintf(tail, sizeof tail, "/Controller%02d.txt", slot + 1);
                file += tail;
                const int rc = static_cast<int>(SaveRaidCfgIntoFile(Raid(s.index), file.c_str()));
                GuiErrMsg(static_cast<uint64_t>(rc));
                if (first == 0) first = rc;
            }
            m_curSlot = saved;
            return first;
        }
        int num = 0;
        if (!GetArgIntValue(count, words, "curctrl", &num) ||
            !GetArgStringValue(count, words, "password", text, sizeof text)) {
            ErrMsg("%s", kSetUsage);
            return 1;
        }
        int slot = 0;
        if (!ControllerNumber(count, words, "curctrl", n, &slot)) {
            ErrMsg("Invalid Controller#.");
            return 1;
        }
        m_curSlot = slot;
        if (std::strlen(text) > 15) {
            ErrMsg("Invalid Password Length.");
            return 1;
        }
        return SetPasswordOnCurrent(text);
    }

    ErrMsg("%s", kSetUsage);
    return 1;
}

namespace {

// The words ExeSETCmd reads, and the ones that go together.
const char* const kSetWords[] = {"curctrl=", "ctrl=", "password=", "helpex=", "debugout=", "output=",
                                 "savecfg", "-h", "-help", nullptr};
const WordPair kSetFollowers[] = {
    {"savecfg", "path="}, {"curctrl=", "password="}, {"curctrl=", "port="}, {"ctrl=", "port="}, {nullptr, nullptr},
};
const WordPair kSwitchValues[] = {
    {"debugout=", "on"}, {"debugout=", "off"}, {"helpex=", "on"}, {"helpex=", "off"},
    {"output=", "text"}, {"output=", "json"}, {nullptr, nullptr},
};

// CAT's words of the shell's own codes.
const char* const* ShellCommandWords() {
    static const char* words[sizeof CAT / sizeof CAT[0]] = {};
    size_t n = 0;
    for (const CatWord* c = CAT; c->word; ++c)
        if (IsShellOwn(c->code)) words[n++] = c->word;
    return words;
}

}  // namespace

const ShellVocabulary& GetShellVocabulary() {
    static const ShellVocabulary v = {ShellCommandWords(), kShellSwitches, kSetWords, kSetFollowers, kSwitchValues};
    return v;
}

uint32_t CCLI::SaveRaidCfgIntoFile(CKivlibCLI* controller, const char* fileName) {
    if (!controller || !fileName) return 6;
    // Something other than a plain file at the report's name (a link, a
    // FIFO, a folder) was not put there by us: leave it alone.
    struct stat st;
    if (lstat(fileName, &st) == 0 && !S_ISREG(st.st_mode)) return 7;
    // Nothing planted at the name is ever opened: the report goes into a new
    // file that takes the name once it is complete.
    ReportFile report(fileName);
    if (!report.Create()) return 7;
    sSYSTEM_INFO info;
    uint32_t rc = controller->KivGetSysInfo(&info);
    if (rc != 0) return rc;   // the name keeps what it had
    Msg("Please Wait...");
    static const char* const kReport[][2] = {
        {nullptr, "sys info"},
        {"RaidSet Information\n", "rsf info"},
        {"VolumeSet Information\n", "vsf info"},
        {"Physical Drive Information\n", "disk info"},
        {"Physical Hardware Information\n", "hw info"},
        {"Event Information\n", "event info"},
    };
    // A report is put in place only when every command of it succeeded: one
    // cut short (a controller that stops answering half-way) is no report,
    // and the name keeps the previous one. The first failure ends it.
    int failed = 0;
    {
        TextFormScope text;
        OutputTo target(report.stream());
        controller->KivSetCallBack(dbgcallback);
        for (const auto& step : kReport) {
            if (report.Interrupted()) break;
            if (step[0]) Output("\r\n\r\n%s", step[0]);
            WordList words;
            SplitWords(step[1], &words);
            const int r = controller->CmdRouter(words.count(), words.words());
            // An enclosure has no RAID command sets: the library refuses
            // them before asking, and its report holds what it has.
            if (r == static_cast<int>(KIV_ERR_UNSUPPORTED) && controller->IsEnc()) continue;
            if (r != 0) {
                failed = r;
                break;
            }
        }
    }
    if (failed != 0) return static_cast<uint32_t>(failed);
    // A write that failed (a full disk, a file-size limit) fails the report.
    return report.Commit() ? 0u : static_cast<uint32_t>(KIV_ERR_WRITE_MEDIA);
}

void ProcessStartUp() {
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    signal(SIGXFSZ, SIG_IGN);
}

int ZvMain(int argc, char** argv) {
    ProcessStartUp();
    g_cli.GenerateCtrlMap();
    if (g_cli.GetCtrlCount() > 0) g_cli.SetCurrentSlot(0);
    if (argc <= 1) {
        signal(SIGINT, SIG_IGN);
        return g_cli.RunAsInteractiveMode(argc, argv);
    }
    const int r = g_cli.RunAsNonInteractiveMode(argc, argv);
    // A signal the command held acts now that its output is out.
    ActOnDeferredSignal();
    return r;
}

}  // namespace zv
