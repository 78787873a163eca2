// The argument reader: absent, ok or bad for every kind, ranges that refuse
// instead of wrapping, the 32-bit rule of keys without a range, and the
// refusal lines of a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "console/argtable.h"
#include "words.h"

using namespace zv;

using zvtest::Words;

namespace {

const char* const kColours[] = {"red", "Green", nullptr};

TEST(ArgReader, EveryKindReadsAbsentOkOrBad) {
    struct Case {
        ArgSpec spec;
        const char* word;   // null: no word carries the key
        ArgState state;
        int64_t i;
    } const cases[] = {
        {{"n", ArgKind::Int}, nullptr, ArgState::Absent, 0},
        {{"n", ArgKind::Int}, "n=12", ArgState::Ok, 12},
        {{"n", ArgKind::Int}, "n=-1", ArgState::Ok, -1},
        {{"n", ArgKind::Int}, "n=+5", ArgState::Ok, 5},
        // Without a range a number must fit a 32-bit int; nothing wraps, on
        // any build.
        {{"n", ArgKind::Int}, "n=2147483647", ArgState::Ok, INT32_MAX},
        {{"n", ArgKind::Int}, "n=-2147483648", ArgState::Ok, INT32_MIN},
        {{"n", ArgKind::Int}, "n=2147483648", ArgState::Bad, 0},
        {{"n", ArgKind::Int}, "n=4294967297", ArgState::Bad, 0},
        {{"n", ArgKind::Int}, "n=-4294967295", ArgState::Bad, 0},
        {{"n", ArgKind::Int}, "n=4294967295", ArgState::Bad, 0},
        {{"n", ArgKind::Int}, "n=99999999999999999999", ArgState::Bad, 0},
        {{"n", ArgKind::Int}, "n=", ArgState::Bad, 0},
        {{"n", ArgKind::Int}, "n=12a", ArgState::Bad, 0},
        {{"n", ArgKind::Int}, "n=0x10", ArgState::Bad, 0},
        // With a range the whole number must lie inside it.
        {{"n", ArgKind::Int, 0, 2}, "n=2", ArgState::Ok, 2},
        {{"n", ArgKind::Int, 0, 2}, "n=3", ArgState::Bad, 0},
        {{"n", ArgKind::Int, 0, 2}, "n=-1", ArgState::Bad, 0},
        {{"n", ArgKind::Int, 0, 2}, "n=4294967296", ArgState::Bad, 0},
        {{"n", ArgKind::Int, 0, 2}, "n=18446744073709551616", ArgState::Bad, 0},
        {{"n", ArgKind::Int, -5, 5}, "n=-5", ArgState::Ok, -5},
        {{"n", ArgKind::Int, 1, INT32_MAX}, "n=2147483648", ArgState::Bad, 0},
        {{"c", ArgKind::Choice, kArgNoMin, kArgNoMax, nullptr, nullptr, kColours}, "c=GREEN", ArgState::Ok, 1},
        {{"c", ArgKind::Choice, kArgNoMin, kArgNoMax, nullptr, nullptr, kColours}, "c=red", ArgState::Ok, 0},
        {{"c", ArgKind::Choice, kArgNoMin, kArgNoMax, nullptr, nullptr, kColours}, "c=blue", ArgState::Bad, 0},
        {{"c", ArgKind::Choice, kArgNoMin, kArgNoMax, nullptr, nullptr, kNoYesWords}, "c=y", ArgState::Ok, 1},
        {{"c", ArgKind::Choice, kArgNoMin, kArgNoMax, nullptr, nullptr, kNoYesWords}, "c=", ArgState::Bad, 0},
        {{"t", ArgKind::Text, kArgNoMin, 4}, "t=abcd", ArgState::Ok, 0},
        {{"t", ArgKind::Text, kArgNoMin, 4}, "t=abcde", ArgState::Bad, 0},
        {{"t", ArgKind::Text}, "t=", ArgState::Ok, 0},
        {{"l", ArgKind::List, 1, 8}, "l=1~3,8", ArgState::Ok, 0},
        {{"l", ArgKind::List, 1, 8}, "l=0,1", ArgState::Bad, 0},
        {{"l", ArgKind::List}, "l=1~", ArgState::Bad, 0},
        {{"d", ArgKind::Number}, "d=10.5", ArgState::Ok, 0},
        {{"d", ArgKind::Number}, "d=10GB", ArgState::Bad, 0},
    };
    for (const Case& c : cases) {
        Words w(c.word ? std::vector<std::string>{"other=1", c.word} : std::vector<std::string>{"other=1"});
        ArgValue v;
        EXPECT_EQ(PeekArg(w.count(), w.words(), c.spec, &v), c.state) << (c.word ? c.word : "(absent)");
        if (c.state == ArgState::Ok && (c.spec.kind == ArgKind::Int || c.spec.kind == ArgKind::Choice)) {
            EXPECT_EQ(v.i, c.i) << c.word;
        }
    }
}

TEST(ArgReader, ValuesOfTextListAndNumber) {
    Words w({"t=a b", "l=3~1,2,2", "d=-0.25"});
    static const ArgSpec kSpecs[] = {{"t", ArgKind::Text}, {"l", ArgKind::List}, {"d", ArgKind::Number}};
    ArgReader r(w.count(), w.words(), kSpecs);
    zvtest::CaptureOutput cap;
    ASSERT_TRUE(r.ReadAll());
    EXPECT_EQ(r.Text("t"), "a b");
    EXPECT_EQ(r.List("l"), (std::vector<int>{2, 2}));
    EXPECT_DOUBLE_EQ(r.Number("d"), -0.25);
    EXPECT_EQ(cap.Text(), "");
}

// The table's own lines: the refusal of a bad value, the line of a missing
// required key, "Invalid Parameter." when a row names none; the first
// refusal ends ReadAll.
TEST(ArgReader, RefusalsComeFromTheTableInItsOrder) {
    static const ArgSpec kSpecs[] = {
        {"raid", ArgKind::Int, kArgNoMin, kArgNoMax, "RaidSet# Is Missing", "RaidSet# Is Missing"},
        {"ch", ArgKind::Int, 0, 2, "Unsupported SCSI Channel"},
        {"idle", ArgKind::Int, 0, 9},
    };
    struct Case {
        std::vector<std::string> words;
        bool ok;
        const char* out;
    } const cases[] = {
        {{"raid=1", "ch=2", "idle=9"}, true, ""},
        {{"raid=1"}, true, ""},
        {{"ch=3"}, false, "ErrMsg: RaidSet# Is Missing\n"},
        {{"raid=x", "ch=3"}, false, "ErrMsg: RaidSet# Is Missing\n"},
        {{"raid=1", "ch=3", "idle=10"}, false, "ErrMsg: Unsupported SCSI Channel\n"},
        {{"raid=1", "idle=10"}, false, "ErrMsg: Invalid Parameter.\n"},
    };
    for (const Case& c : cases) {
        Words w(c.words);
        ArgReader r(w.count(), w.words(), kSpecs);
        zvtest::CaptureOutput cap;
        EXPECT_EQ(r.ReadAll(), c.ok) << c.words[0];
        EXPECT_EQ(cap.Text(), c.out) << c.words[0];
    }
}

TEST(ArgReader, PeekPrintsNothingAndKeyedReadsFindTheirRow) {
    static const ArgSpec kSpecs[] = {{"a", ArgKind::Int, 0, 1, "A bad"}, {"b", ArgKind::Int, 0, 1, "B bad"}};
    Words w({"a=5", "b=1"});
    ArgReader r(w.count(), w.words(), kSpecs);
    zvtest::CaptureOutput cap;
    EXPECT_EQ(r.Peek("a"), ArgState::Bad);
    EXPECT_EQ(cap.Text(), "");
    EXPECT_EQ(r.State("a"), ArgState::Bad);
    EXPECT_FALSE(r.Has("a"));
    EXPECT_EQ(r.Int("a", 7), 7);   // a bad value reads as the fallback
    EXPECT_EQ(r.Read("b"), ArgState::Ok);
    EXPECT_EQ(r.Int("b"), 1);
    EXPECT_EQ(r.Read("a"), ArgState::Bad);
    EXPECT_EQ(cap.Text(), "ErrMsg: A bad\n");
    EXPECT_EQ(r.Read("zzz"), ArgState::Absent);   // not a key of the table
    const ArgTable table(kSpecs);
    EXPECT_EQ(table.count, 2u);
    ASSERT_NE(table.Find("b"), nullptr);
    EXPECT_STREQ(table.Find("b")->refusal, "B bad");
    EXPECT_EQ(table.Find("c"), nullptr);
}

}  // namespace

// The secret mark of a key: a word carrying it (and only the key itself,
// never a longer key that starts the same) counts as secret.
TEST(ArgTable, SecretWordsFollowTheMark) {
    static const ArgSpec kTable[] = {
        {"name", ArgKind::Text},
        {"password", ArgKind::Text, kArgNoMin, kArgNoMax, nullptr, nullptr, nullptr, true},
    };
    const ArgTable t(kTable);
    EXPECT_TRUE(t.IsSecretWord("password=x"));
    EXPECT_TRUE(t.IsSecretWord("password="));
    EXPECT_FALSE(t.IsSecretWord("password"));
    EXPECT_FALSE(t.IsSecretWord("passwordx=1"));
    EXPECT_FALSE(t.IsSecretWord("Password=x"));
    EXPECT_FALSE(t.IsSecretWord("name=x"));
    static const ArgSpec kPlain[] = {{"p", ArgKind::Text}};
    EXPECT_FALSE(ArgTable(kPlain).IsSecretWord("p=x"));
}

// A value read again, or wiped, leaves none of the text it held in its
// allocation.
TEST(ArgReader, SecretTextIsWipedFromItsAllocation) {
    static const ArgSpec kSpec = {"p", ArgKind::Text, kArgNoMin, kArgNoMax, nullptr, nullptr, nullptr, true};
    const std::string secret = "S3cretThatDoesNotFitTheShortForm";
    Words w({"p=" + secret});
    ArgValue v;
    ASSERT_EQ(PeekArg(w.count(), w.words(), kSpec, &v), ArgState::Ok);
    ASSERT_EQ(v.text, secret);
    const char* held = v.text.data();
    const size_t capacity = v.text.capacity();
    v.WipeText();
    EXPECT_TRUE(v.text.empty());
    ASSERT_EQ(v.text.data(), held);   // the allocation is kept, so it can be looked at
    EXPECT_EQ(std::string(held, capacity), std::string(capacity, '\0'));
}
