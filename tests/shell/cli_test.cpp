// The shell object in-process: splitting, shell words, set.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "proc.h"
#include "shell/cli.h"
#include "console/output.h"

using namespace zv;
using zvtest::CaptureOutput;

namespace {
// Splits one line and returns its words; a refused line fails the EXPECT_TRUE inside.
std::vector<std::string> Split(const std::string& line) {
    WordList w;
    EXPECT_TRUE(CCLI::SeparateToIndividualArgument(w, line.c_str()));
    std::vector<std::string> r;
    for (int i = 0; i < w.count(); ++i) r.push_back(w.words()[i]);
    return r;
}

// Output is captured only while cmdParser runs; the pair holds its result and everything it
// printed.
std::pair<int, std::string> Parse(CCLI& cli, const std::string& line) {
    CaptureOutput cap;
    int r = cli.cmdParser(line.c_str());
    return {r, cap.Text()};
}
}  // namespace

TEST(Splitter, WordsWhitespaceAndAmpersands) {
    EXPECT_EQ(Split("rsf\tinfo"), (std::vector<std::string>{"rsf", "info"}));
    // Leading blanks and the trailing "\r\n" are dropped, and each '&' inside a word becomes a
    // space, so a name can carry spaces through the splitter.
    EXPECT_EQ(Split("  vsf create name=Raid&Set&00 \r\n"),
              (std::vector<std::string>{"vsf", "create", "name=Raid Set 00"}));
    // Only whitespace, or nothing at all, gives no words and is still accepted.
    EXPECT_EQ(Split(" \v\f\t\n"), std::vector<std::string>{});
    EXPECT_EQ(Split(""), std::vector<std::string>{});
}

TEST(Splitter, ThirtyWordsAtMostAndEachLineFromItsStart) {
    std::string line;
    // 31 words with a trailing blank; the splitter keeps the first 30 and drops w31.
    for (int i = 1; i <= 31; ++i) line += "w" + std::to_string(i) + " ";
    auto words = Split(line);
    ASSERT_EQ(words.size(), 30u);
    EXPECT_EQ(words.front(), "w1");
    EXPECT_EQ(words.back(), "w30");
    // A new call starts from the new line, and no word of the 31-word line comes back.
    EXPECT_EQ(Split("next line"), (std::vector<std::string>{"next", "line"}));
}

TEST(Splitter, OverlongWordIsRefused) {
    WordList w;
    // 511 characters is the longest word taken; 512 is refused, and the refusal leaves the list
    // with 0 words.
    EXPECT_TRUE(CCLI::SeparateToIndividualArgument(w, ("a " + std::string(511, 'x')).c_str()));
    EXPECT_EQ(w.count(), 2);
    EXPECT_FALSE(CCLI::SeparateToIndividualArgument(w, ("a " + std::string(512, 'x')).c_str()));
    EXPECT_EQ(w.count(), 0);
    // Words after the 30th are ignored, however long.
    std::string line;
    for (int i = 0; i < 30; ++i) line += "w ";
    // The 600-character word comes after the 30th word, so it is dropped and the line is still
    // accepted.
    EXPECT_TRUE(CCLI::SeparateToIndividualArgument(w, (line + std::string(600, 'y')).c_str()));
    EXPECT_EQ(w.count(), 30);
}

TEST(ShellWords, CategoryCodesAreCaseInsensitive) {
    struct Case {
        const char* word;
        int code;
    } cases[] = {{"main", 1}, {"HELP", 1}, {"?", 1}, {"ls", 1}, {"Set", 2}, {"rsf", 3},
                 {"Q", 9},    {"EXIT", 9}, {"Bye", 9}, {"quit", 9}, {"debug", 15}, {"adsys", -1},
                 {"ex", -1}};
    // Codes match whole words in any case, and several words share one code. "ex" gives -1 even
    // though exit gives 9, and "adsys" is unknown.
    for (const Case& c : cases) EXPECT_EQ(CCLI::GetCatCode(c.word), c.code) << c.word;
}

TEST(ShellWords, ExitMainAndEmptyLines) {
    CCLI cli;
    // Q and EXIT return -1; one extra word after exit turns it into an error that returns 1.
    EXPECT_EQ(Parse(cli, "Q").first, -1);
    EXPECT_EQ(Parse(cli, "EXIT").first, -1);
    auto now = Parse(cli, "exit now");
    EXPECT_EQ(now.first, 1);
    EXPECT_EQ(now.second, "ErrMsg: No Addtional Options Required.\n");
    auto mainx = Parse(cli, "main x");
    EXPECT_EQ(mainx.first, 1);
    EXPECT_EQ(mainx.second, "ErrMsg: Invalid Parameter.\n");
    // A blank line returns 1 and prints nothing.
    auto empty = Parse(cli, "   \n");
    EXPECT_EQ(empty.first, 1);
    EXPECT_EQ(empty.second, "");
    // The 600-character word fails the splitter, which the parser reports as an invalid parameter.
    auto longWord = Parse(cli, "rsf " + std::string(600, 'z'));
    EXPECT_EQ(longWord.first, 1);
    EXPECT_EQ(longWord.second, "ErrMsg: Invalid Parameter.\n");
}

TEST(ShellWords, ControllerCommandWithoutControllerIsAnError) {
    CCLI cli;
    auto r = Parse(cli, "rsf info");
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.second, "ErrMsg: No Controller Found.\n");
}

TEST(ShellWords, MainWithoutControllersReportsNone) {
    CCLI cli;
    auto r = Parse(cli, "main");
    // With no controller, main returns -1 and its raw text starts with the ANSI clear-screen and
    // cursor-home sequence; escapes are stripped only for the banner search.
    EXPECT_EQ(r.first, -1);
    std::string t = zvtest::StripEscapes(r.second);
    EXPECT_NE(t.find("Movra CLI, Version: 1.14.2, Kivlib: 346, Date: May 28 2014( Linux )\n\n"
                     "None.\n"
                     "Error: Please check the (kivmsr & sg) drivers are installed properly.\n"),
              std::string::npos);
    EXPECT_EQ(r.second.rfind("\033[2J\033[1;1H", 0), 0u);
}

TEST(SetCommand, RefusalsWithoutControllers) {
    // A 16-character password fails on its length before the missing controller is noticed, while
    // a 4-character one reaches the controller check.
    const std::string usage = "ErrMsg: Invalid Parameter. Use \"set -h\" For Details.\n";
    struct Case {
        std::string line;
        int result;
        std::string out;
    } cases[] = {
        {"set -h x", 1, usage},
        {"set curctrl=0", 1, "ErrMsg: Invalid Controller#.\n"},
        {"set ctrl=99", 1, "ErrMsg: Invalid Controller#.\n"},
        {"set curctrl=abc", 1, usage},
        {"set curctrl=1.2", 1, usage},
        {"set nonsense=1", 1, usage},
        {"set a=1 b=2 c=3", 1, usage},
        {"set password=1234567890123456", 1, "ErrMsg: Invalid Password Length.\n"},
        {"set password=1234", 1, "ErrMsg: No Controller Found.\n"},
        {"set helpex=maybe", 1, "ErrMsg: Invalid Parameter.\n"},
        {"set savecfg nopath=1", 1, usage},
        // A path that long cannot even be one word.
        {"set savecfg path=" + std::string(513, 'p'), 1, "ErrMsg: Invalid Parameter.\n"},
        {"set ctrl=1 password=x", 1, usage},
        {"set curctrl=3 password=x", 1, "ErrMsg: Invalid Controller#.\n"},
        {"set curctrl=" + std::string(1024, '1'), 1, "ErrMsg: Invalid Parameter.\n"},
        {"set curctrl=127.0.0.1 port=70000", 1, "ErrMsg: Invalid Parameter.\n"},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh CCLI so no selection or setting carries over between lines.
        CCLI cli;
        auto r = Parse(cli, c.line);
        EXPECT_EQ(r.first, c.result) << c.line;
        EXPECT_EQ(r.second, c.out) << c.line;
    }
}

TEST(SetCommand, SwitchesAndHelp) {
    CCLI cli;
    // ON and off are taken in any case and set the globals gHelpEx and gDebugOutput; each is
    // switched back off so later tests start from 0.
    auto on = Parse(cli, "set helpex=ON");
    EXPECT_EQ(on.first, 0);
    EXPECT_EQ(on.second, "GuiErrMsg<0x00>: Success.\n");
    EXPECT_EQ(gHelpEx, 1);
    EXPECT_EQ(Parse(cli, "set helpex=off").first, 0);
    EXPECT_EQ(gHelpEx, 0);
    EXPECT_EQ(Parse(cli, "set debugout=On").first, 0);
    EXPECT_EQ(gDebugOutput, 1);
    EXPECT_EQ(Parse(cli, "set debugout=OFF").first, 0);
    EXPECT_EQ(gDebugOutput, 0);

    // A rule of 58 '=' characters frames the help lines.
    std::string rule(58, '=');
    // "-HELP" is accepted in any case and prints the same text as "set" alone.
    auto help = Parse(cli, "set -HELP");
    EXPECT_EQ(help.first, 0);
    EXPECT_EQ(help.second, Parse(cli, "set").second);
    EXPECT_EQ(help.second.rfind("\nSub-Command & Parameters Of [ set ]\nSub-Command Description\n" + rule +
                                    "\nNone.       Parameter: <curctrl=xx | password=xxxx>\n",
                                0),
              0u);
    EXPECT_NE(help.second.find("                  <xx> Is The Controller#.\n" + rule + "\n"),
              std::string::npos);
}

TEST(SetCommand, SavecfgWithoutRaidControllersWritesNothing) {
    zvtest::TempDir dir;
    CCLI cli;
    // With no RAID controller attached, savecfg returns 0, prints nothing, and Controller01.txt in
    // the directory reads as empty.
    auto r = Parse(cli, "set savecfg path=" + dir.path());
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.second, "");
    EXPECT_EQ(zvtest::ReadFile(dir.file("Controller01.txt")), "");
}

TEST(Ipv4, NumbersAndDotsNotation) {
    uint32_t a = 0;
    EXPECT_TRUE(ParseIPv4("127.0.0.1", &a));
    // A single part fills all 32 bits.
    EXPECT_TRUE(ParseIPv4("2999999", &a));   // one part: 0.45.198.191
    // 2999999 is 0x002DC6BF, stored in network byte order.
    EXPECT_EQ(a, htonl(0x002DC6BFu));
    // Parts may be written in hex.
    EXPECT_TRUE(ParseIPv4("0x7f.1", &a));
    // The all-ones and all-zeros addresses are refused, and so is a fifth part.
    EXPECT_FALSE(ParseIPv4("255.255.255.255", &a));
    EXPECT_FALSE(ParseIPv4("0.0.0.0", &a));
    EXPECT_FALSE(ParseIPv4("1.2.3.4.5", &a));
    EXPECT_FALSE(ParseIPv4("abc", &a));
}

namespace {
// The words of one line, in memory the test owns (as argv is).
struct Line {
    // Each word is copied with its terminating NUL so the callee can write into it, as
    // WipeSecretWords does.
    explicit Line(const std::vector<std::string>& words) {
        for (const std::string& w : words) store.emplace_back(w.begin(), w.end()), store.back().push_back('\0');
        // Pointers are collected in a second pass, once store has stopped growing.
        for (auto& s : store) ptrs.push_back(s.data());
    }
    char** words() { return ptrs.data(); }
    int count() const { return static_cast<int>(ptrs.size()); }
    // Owns the characters; ptrs point into these buffers, which stay valid while the Line lives.
    std::vector<std::vector<char>> store;
    std::vector<char*> ptrs;
};
}  // namespace

// The keys marked secret in the argument tables (changepwd's p=, mail
// account's password=, set's password=) are masked wherever the words are
// shown, for the command the line names, prefixes of its words included;
// the same key of another command is shown.
TEST(SecretWords, ShownMaskedByTheCommandTheLineNames) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> shown;
    } const cases[] = {
        {{"sys", "changepwd", "p=Secret123"}, {"sys", "changepwd", "p=********"}},
        {{"sys", "changep", "p=Secret123"}, {"sys", "changep", "p=********"}},
        {{"mail", "account", "name=me", "password=Mail99"}, {"mail", "account", "name=me", "password=********"}},
        {{"set", "curctrl=1", "password=4862"}, {"set", "curctrl=1", "password=********"}},
        {{"SET", "password="}, {"SET", "password=********"}},
        // p= of other commands is no secret.
        {{"snmp", "community", "p=public"}, {"snmp", "community", "p=public"}},
        {{"sys", "beeper", "p=1"}, {"sys", "beeper", "p=1"}},
        // A line that names no command hides every key secret anywhere.
        {{"sys", "chngpwd", "p=Secret123"}, {"sys", "chngpwd", "p=********"}},
        {{"sis", "password=x", "pp=1"}, {"sis", "password=********", "pp=1"}},
        // So does a line whose words fit more than one command.
        {{"sys", "c", "p=Secret123"}, {"sys", "c", "p=********"}},
        // p= of a command only the adapters have is shown.
        {{"enclosure", "identify", "no=1", "p=1"}, {"enclosure", "identify", "no=1", "p=1"}},
    };
    for (const Case& c : cases) {
        Line l(c.words);
        // words[1] names the case in a failure message.
        EXPECT_EQ(ShownWords(l.words(), l.count()), c.shown) << c.words[1];
    }
}

TEST(SecretWords, WipedInPlaceAndNothingElse) {
    Line l({"sys", "changepwd", "p=Secret123", "x=keep"});
    // The secret value keeps its length but every character becomes NUL; the "p=" key stays, and
    // so do the other words.
    WipeSecretWords(l.words(), l.count());
    // Read as 11 bytes because the first NUL would end a C string after "p=": 2 key characters
    // plus the 9 of "Secret123".
    EXPECT_EQ(std::string(l.words()[2], 11), std::string("p=") + std::string(9, '\0'));
    EXPECT_STREQ(l.words()[3], "x=keep");
    EXPECT_STREQ(l.words()[1], "changepwd");
    Line other({"snmp", "community", "p=public"});
    // The same key under snmp community is no secret and is left alone.
    WipeSecretWords(other.words(), other.count());
    EXPECT_STREQ(other.words()[2], "p=public");
}
