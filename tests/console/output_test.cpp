/*
 * Checks the console's printing functions with their output captured: the lookup from a result
 * code to its text, the shape of the GuiErrMsg line, the prefixes of the message helpers and their
 * 255-character cut, and the hex dump dumpdata writes to stdout. The last tests set gDebugOutput
 * around dbgcallback. They check that its ErrMsg labels go to the captured stream while the dumps
 * stay on stdout, and that nothing at all is printed with the flag off.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "console/output.h"

using namespace zv;
using zvtest::CaptureOutput;
using zvtest::CaptureStdout;

// Codes 19 and 20 share "Timeout.", and 63's text lacks the full stop of the "Unknown Status."
// that 85, 255, 256 and values past 32 bits get.
TEST(ResultText, TableLookupAndFallbacks) {
    struct Case {
        uint64_t code;
        const char* text;
    } cases[] = {
        {0, "Success."},      {6, "The Wrong Parameter(s)."}, {19, "Timeout."},
        {20, "Timeout."},     {63, "Unknown Status"},         {64, "Unknown Status."},
        {77, "Password Required."}, {84, "End Of Data."},     {85, "Unknown Status."},
        {255, "Unknown Status."},   {256, "Unknown Status."},  {0x100000000ull, "Unknown Status."},
    };
    for (const Case& c : cases) EXPECT_STREQ(GetErrorString(c.code), c.text) << c.code;
}

// The code prints in uppercase hex with at least two digits, so 19 shows as 0x13 and 256 as 0x100.
TEST(ResultText, ResultLineShapes) {
    CaptureOutput cap;
    GuiErrMsg(0);
    GuiErrMsg(19);
    GuiErrMsg(63);
    GuiErrMsg(64);
    GuiErrMsg(256);
    EXPECT_EQ(cap.Text(),
              "GuiErrMsg<0x00>: Success.\n"
              "GuiErrMsg<0x13>: Timeout.\n"
              "GuiErrMsg<0x3F>: Unknown Status\n"
              "GuiErrMsg<0x40>: Unknown Status.\n"
              "GuiErrMsg<0x100>: Unknown Status.\n");
}

// ErrMsg and Msg add a prefix and a newline, SimpleMsg adds only the newline, and Output adds
// neither and returns the count of characters it printed (3 for "raw").
TEST(Messages, PrefixesAndNewlines) {
    CaptureOutput cap;
    ErrMsg("Invalid Parameter.");
    Msg("Please Wait...");
    SimpleMsg("%d drives", 3);
    EXPECT_EQ(Output("%s", "raw"), 3);
    EXPECT_EQ(cap.Text(), "ErrMsg: Invalid Parameter.\nMessage: Please Wait...\n3 drives\nraw");
}

// Of 1000 characters, 255 are kept, and the prefix and newline are added outside that limit.
TEST(Messages, LongTextIsCutAt255Characters) {
    CaptureOutput cap;
    std::string big(1000, 'x');
    ErrMsg("%s", big.c_str());
    EXPECT_EQ(cap.Text(), "ErrMsg: " + std::string(255, 'x') + "\n");
}

// A row holds 16 bytes: the offset in hex, the bytes, then one character each, with unprintable
// bytes as dots. The row at 0x10 fills its 15 empty byte columns with 45 spaces (15 × 3), so "Q"
// lands in the ASCII column.
TEST(Dump, SeventeenBytesMakeTwoRows) {
    uint8_t data[17];
    for (int i = 0; i < 17; ++i) data[i] = static_cast<uint8_t>(0x41 + i);
    data[1] = 0x07;   // not printable
    data[2] = 0x80;   // not printable
    CaptureStdout out;
    dumpdata(data, 17);
    std::string rule(71, '=');
    std::string expect =
        "        0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F      ASCII      \n" + rule + "\n" +
        "0000 | 41 07 80 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 A..DEFGHIJKLMNOP\n" +
        "0010 | 51 " + std::string(45, ' ') + "Q\n" + rule + "\n";
    EXPECT_EQ(out.Text(), expect);
}

// 0x7E prints as "~" and 0x20 as a space, while 0x7F and 0x1B show as dots. The 12 empty columns
// take 36 spaces.
TEST(Dump, DeleteByteShowsAsDotLikeTheOtherControlBytes) {
    const uint8_t data[4] = {0x7E, 0x7F, 0x1B, 0x20};
    CaptureStdout out;
    dumpdata(data, 4);
    std::string rule(71, '=');
    EXPECT_EQ(out.Text(),
              "        0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F      ASCII      \n" + rule + "\n" +
                  "0000 | 7E 7F 1B 20 " + std::string(36, ' ') + "~.. \n" + rule + "\n");
}

// Zero bytes leave only the header and the two rules, with no row between them.
TEST(Dump, EmptyDumpHasOnlyHeaderAndRules) {
    CaptureStdout out;
    dumpdata(nullptr, 0);
    std::string rule(71, '=');
    EXPECT_EQ(out.Text(),
              "        0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F      ASCII      \n" + rule + "\n" +
                  rule + "\n");
}

// With gDebugOutput set, dbgcallback labels the request and reply through ErrMsg, so the labels
// share the captured stream with the later result line, while the dumps go to stdout. The flag is
// cleared again so later tests start with it off.
TEST(Dump, ResultLinesFollowTheStreamWhileDumpsStayOnStdout) {
    CaptureStdout out;
    std::string fileText;
    {
        CaptureOutput cap;
        gDebugOutput = 1;
        uint8_t req[7] = {0x5E, 0x01, 0x61, 0x01, 0x00, 0x23, 0x24};
        uint8_t reply[8] = {0x5E, 0x01, 0x61, 0x01, 0x00, 'A', 0x42, 0};
        dbgcallback(req, sizeof req, reply, sizeof reply);
        gDebugOutput = 0;
        GuiErrMsg(0);
        fileText = cap.Text();
    }
    EXPECT_EQ(fileText, "ErrMsg: SendData:\nErrMsg: RcvdData:\nGuiErrMsg<0x00>: Success.\n");
    std::string dumps = out.Text();
    EXPECT_NE(dumps.find("0000 | 5E 01 61 01 00 23 24 "), std::string::npos);
    // The reply dump shows the bytes it is given: 8 bytes, one row.
    EXPECT_NE(dumps.find("0000 | 5E 01 61 01 00 41 42 00 "), std::string::npos);
    // No row at offset 0x10 shows that neither the 7-byte request nor the 8-byte reply spills into
    // a second row.
    EXPECT_EQ(dumps.find("0010 |"), std::string::npos);
}

// The console prints the bytes it is given: masking secrets is the
// library's (tests/kivlib/dump_secrets_test.cpp).

TEST(Dump, NoDumpWhenDebugOutputIsOff) {
    // A null reply of length 0 is passed, and with the flag off neither stream receives anything.
    uint8_t req[7] = {0x5E, 0x01, 0x61, 0x01, 0x00, 0x23, 0x24};
    CaptureStdout out;
    CaptureOutput cap;
    gDebugOutput = 0;
    dbgcallback(req, sizeof req, nullptr, 0);
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(cap.Text(), "");
}
