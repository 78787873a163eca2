/*
 * Checks the console's key=value readers on words built as a handler receives them, calling each
 * reader directly and comparing what it returns and writes. It covers integer, double and string
 * lookups, drive lists with ranges and their 4096-entry bound, and small character and number
 * helpers. The cases show which inputs are refused, that a refused integer leaves its output
 * untouched, and that the first word carrying a key is the one read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/args.h"
#include "words.h"

using namespace zv;
using zvtest::Words;

// "a=1" and "a=2" both carry a, and the first gives 1. "b=" reads as an empty string but not as an
// integer. FoundTargetArg returns the index of the word that starts with its text (2 for "b=") and
// -1 when no word does.
TEST(Args, FirstWordWithTheKeyWins) {
    Words w({"a=1", "a=2", "b=", "drvx=4", "Drv=5"});
    int v = 0;
    EXPECT_TRUE(GetArgIntValue(w.count(), w.words(), "a", &v));
    EXPECT_EQ(v, 1);
    char s[16];
    EXPECT_TRUE(GetArgStringValue(w.count(), w.words(), "b", s, sizeof s));
    EXPECT_STREQ(s, "");
    EXPECT_FALSE(GetArgIntValue(w.count(), w.words(), "b", &v));
    EXPECT_FALSE(GetArgIntValue(w.count(), w.words(), "drv", &v));   // keys are exact, case-sensitive
    EXPECT_EQ(FoundTargetArg(w.count(), w.words(), "b="), 2);
    EXPECT_EQ(FoundTargetArg(w.count(), w.words(), "c="), -1);
}

// The value is 20 characters, so a 20-byte buffer has no room left for the terminator and is
// refused, while 21 bytes hold the value and its terminator.
TEST(Args, StringValueThatDoesNotFitIsRefused) {
    Words w({"path=" + std::string(20, 'p')});
    char small[20];
    EXPECT_FALSE(GetArgStringValue(w.count(), w.words(), "path", small, sizeof small));
    char fits[21];
    EXPECT_TRUE(GetArgStringValue(w.count(), w.words(), "path", fits, sizeof fits));
    EXPECT_EQ(std::string(fits), std::string(20, 'p'));
}

// "p=4294967297" (2^32 + 1) reads as 1. Hex, fractions, trailing characters and an empty value are
// refused. A leading space is accepted, but a trailing one is not.
TEST(Args, Integers) {
    struct Case {
        const char* word;
        bool ok;
        int value;
    } cases[] = {
        {"p=12", true, 12},          {"p=+5", true, 5},          {"p=-1", true, -1},
        {"p=4294967297", true, 1},   {"p=12a", false, 0},         {"p=0x10", false, 0},
        {"p=1.5", false, 0},         {"p=", false, 0},            {"p=5 ", false, 0},
        {"p= 7", true, 7},
    };
    for (const Case& c : cases) {
        Words w({c.word});
        // -99 is a sentinel that a failing read must leave as it is.
        int v = -99;
        EXPECT_EQ(GetArgIntValue(w.count(), w.words(), "p", &v), c.ok) << c.word;
        EXPECT_EQ(v, c.ok ? c.value : -99) << c.word;   // written only on success
    }
}

// "d=1e3" shows that exponent notation is accepted. "e=1.5x" with trailing characters and "f="
// with no value are refused.
TEST(Args, Doubles) {
    Words w({"c=10.5", "d=1e3", "e=1.5x", "f="});
    double v = 0;
    EXPECT_TRUE(GetArgDoubleValue(w.count(), w.words(), "c", &v));
    EXPECT_DOUBLE_EQ(v, 10.5);
    EXPECT_TRUE(GetArgDoubleValue(w.count(), w.words(), "d", &v));
    EXPECT_DOUBLE_EQ(v, 1000.0);
    EXPECT_FALSE(GetArgDoubleValue(w.count(), w.words(), "e", &v));
    EXPECT_FALSE(GetArgDoubleValue(w.count(), w.words(), "f", &v));
}

// a~b expands to every number from a to b inclusive, and a backwards range such as 3~1 gives
// nothing. Empty items between commas are skipped, but a leading comma is refused. Duplicates and
// negative numbers are kept.
TEST(Args, IntegerLists) {
    struct Case {
        const char* word;
        bool ok;
        std::vector<int> list;
    } cases[] = {
        {"drv=1~3,5,7", true, {1, 2, 3, 5, 7}},
        {"drv=3~1", true, {}},
        {"drv=1~", false, {}},
        {"drv=,1", false, {}},
        {"drv=0", true, {0}},
        {"drv=1,,2", true, {1, 2}},
        {"drv=1,-2", true, {1, -2}},
        {"drv=2,2", true, {2, 2}},
        {"drv=1;2", false, {}},
        {"drv=a", false, {}},
        {"drv=", false, {}},
        {"drv=1~4096", true, {}},        // checked below: exactly the bound
        {"drv=1~4097", false, {}},       // past the bound
        {"drv=0~2147483647", false, {}}, // would never end
        {"drv=99999999999", false, {}},  // not a 32-bit number
        // The whole 32-bit span: its width does not fit 32 bits, and must be
        // refused by the bound on i386 as on x86-64.
        {"drv=1,-2147483648~2147483647", false, {}},
        {"drv=0,-2147483648~-2147479554", true, {}},   // 4096 entries down to the lowest number
        {"drv=2147479552~2147483647", true, {}},     // 4096 entries up to the highest
        {"drv=2147483647~-2147483648", true, {}},    // backwards: empty
    };
    for (const Case& c : cases) {
        Words w({c.word});
        // Starting with 42 shows that the list is replaced, not appended to, so a success leaves
        // only the parsed numbers, and none at all for an empty range.
        std::vector<int> list{42};
        bool ok = GetArgArrayValue(w.count(), w.words(), "drv", list);
        EXPECT_EQ(ok, c.ok) << c.word;
        const std::string word = c.word;
        // The three large cases are checked by size and ends instead of listed; 1~4096 gives 4096
        // entries ending at 4096.
        if (ok && word == "drv=1~4096") {
            EXPECT_EQ(list.size(), 4096u);
            EXPECT_EQ(list.back(), 4096);
        } else if (ok && word.find("~-2147479554") != std::string::npos) {
            ASSERT_EQ(list.size(), 4096u);
            EXPECT_EQ(list[1], INT32_MIN);
            EXPECT_EQ(list.back(), INT32_MIN + 4094);
        } else if (ok && word.find("2147479552~") != std::string::npos) {
            ASSERT_EQ(list.size(), 4096u);
            EXPECT_EQ(list.front(), INT32_MAX - 4095);
            EXPECT_EQ(list.back(), INT32_MAX);   // the loop ends at the highest number
        } else if (ok) {
            EXPECT_EQ(list, c.list) << c.word;
        }
    }
    // When the key is absent, the reader returns false and also empties the list it was given.
    Words missing({"x=1"});
    std::vector<int> list{1};
    EXPECT_FALSE(GetArgArrayValue(missing.count(), missing.words(), "drv", list));
    EXPECT_TRUE(list.empty());
}

// find_match_str_amount counts, case-sensitively, the leading characters both texts share, up to
// the end of the first: "rs" gives 2, "RSF" 0 and "rsfx" 3. IsValidSASAddress takes exactly 16 hex
// digits with no prefix. atoui64 reads hex, and 17 F's come back as all ones. MakeUint64 takes the
// low half first.
TEST(Args, CharacterAndNumberHelpers) {
    EXPECT_EQ(find_match_str_amount("rsf", "rs"), 2);
    EXPECT_EQ(find_match_str_amount("rsf", "RSF"), 0);
    EXPECT_EQ(find_match_str_amount("rsf", "rsfx"), 3);
    EXPECT_TRUE(IsValidSASAddress("50001D3800ABCDEF"));
    EXPECT_FALSE(IsValidSASAddress("50001D3800ABCDE"));
    EXPECT_FALSE(IsValidSASAddress("50001D3800ABCDEF0"));
    EXPECT_FALSE(IsValidSASAddress("0x001D3800ABCDEF"));
    EXPECT_FALSE(IsValidSASAddress("50001D3800ABCDEG"));
    EXPECT_EQ(atoui64("50001D3800ABCDEF"), 0x50001D3800ABCDEFull);
    EXPECT_EQ(atoui64("FFFFFFFFFFFFFFFFF"), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(MakeUint64(0x89ABCDEFu, 0x01234567u), 0x0123456789ABCDEFull);
    char buf[16];
    EXPECT_STREQ(itoa(-42, buf, 16), "-42");
    EXPECT_TRUE(IsXDigit('f') && IsXDigit('F') && !IsXDigit('g') && IsDigit('9') && !IsDigit('a'));
}
