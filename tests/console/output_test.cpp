#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "console/output.h"
#include "kivlib/setup.h"
#include "proto/frame.h"
#include "proto/protocol.h"
#include "transport/kivinterface.h"

using namespace zv;
using zvtest::CaptureOutput;
using zvtest::CaptureStdout;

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

TEST(Messages, PrefixesAndNewlines) {
    CaptureOutput cap;
    ErrMsg("Invalid Parameter.");
    Msg("Please Wait...");
    SimpleMsg("%d drives", 3);
    EXPECT_EQ(Output("%s", "raw"), 3);
    EXPECT_EQ(cap.Text(), "ErrMsg: Invalid Parameter.\nMessage: Please Wait...\n3 drives\nraw");
}

TEST(Messages, LongTextIsCutAt255Characters) {
    CaptureOutput cap;
    std::string big(1000, 'x');
    ErrMsg("%s", big.c_str());
    EXPECT_EQ(cap.Text(), "ErrMsg: " + std::string(255, 'x') + "\n");
}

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

TEST(Dump, DeleteByteShowsAsDotLikeTheOtherControlBytes) {
    const uint8_t data[4] = {0x7E, 0x7F, 0x1B, 0x20};
    CaptureStdout out;
    dumpdata(data, 4);
    std::string rule(71, '=');
    EXPECT_EQ(out.Text(),
              "        0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F      ASCII      \n" + rule + "\n" +
                  "0000 | 7E 7F 1B 20 " + std::string(36, ' ') + "~.. \n" + rule + "\n");
}

TEST(Dump, EmptyDumpHasOnlyHeaderAndRules) {
    CaptureStdout out;
    dumpdata(nullptr, 0);
    std::string rule(71, '=');
    EXPECT_EQ(out.Text(),
              "        0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F      ASCII      \n" + rule + "\n" +
                  rule + "\n");
}

TEST(Dump, ResultLinesFollowTheStreamWhileDumpsStayOnStdout) {
    CaptureStdout out;
    std::string fileText;
    {
        CaptureOutput cap;
        gDebugOutput = 1;
        uint8_t req[7] = {0x5E, 0x01, 0x61, 0x01, 0x00, 0x23, 0x24};
        uint8_t reply[8] = {0x5E, 0x01, 0x61, 0x01, 0x00, 'A', 0x42, 0};
        _IF_CMD_BLOCK b{};
        b.writeBuffer = req;
        b.writeLength = sizeof req;
        b.readBuffer = reply;
        b.readLength = sizeof reply;
        dbgcallback(&b);
        gDebugOutput = 0;
        GuiErrMsg(0);
        fileText = cap.Text();
    }
    EXPECT_EQ(fileText, "ErrMsg: SendData:\nErrMsg: RcvdData:\nGuiErrMsg<0x00>: Success.\n");
    std::string dumps = out.Text();
    EXPECT_NE(dumps.find("0000 | 5E 01 61 01 00 23 24 "), std::string::npos);
    // The reply dump is bounded by the reply buffer: 8 bytes, one row.
    EXPECT_NE(dumps.find("0000 | 5E 01 61 01 00 41 42 00 "), std::string::npos);
    EXPECT_EQ(dumps.find("0010 |"), std::string::npos);
}

TEST(Dump, DebugDumpMasksPasswords) {
    // Request 20 (check password) with "secret": length byte, then characters.
    std::vector<uint8_t> req(23, 0);
    req[0] = 0x5E; req[1] = 0x01; req[2] = 0x61; req[3] = 17; req[5] = 20; req[6] = 6;
    std::memcpy(&req[7], "secret", 6);
    uint8_t reply[7] = {0x5E, 0x01, 0x61, 0x01, 0x00, 'A', 0x42};
    _IF_CMD_BLOCK b{};
    b.writeBuffer = req.data();
    b.writeLength = req.size();
    b.readBuffer = reply;
    b.readLength = sizeof reply;
    CaptureStdout out;
    {
        CaptureOutput cap;
        gDebugOutput = 1;
        dbgcallback(&b);
        gDebugOutput = 0;
    }
    std::string dumps = out.Text();
    EXPECT_EQ(dumps.find("secret"), std::string::npos);
    EXPECT_EQ(dumps.find("73 65 63"), std::string::npos);   // "sec"
    // The length byte and the checksum (from which the sum of the characters
    // follows) are masked as well: everything after the code.
    EXPECT_NE(dumps.find("0000 | 5E 01 61 11 00 14 2A 2A 2A 2A 2A 2A 2A 2A 2A 2A "), std::string::npos) << dumps;
    EXPECT_NE(dumps.find("0010 | 2A 2A 2A 2A 2A 2A 2A "), std::string::npos) << dumps;
    // Nothing of the request was changed in place.
    EXPECT_EQ(std::memcmp(&req[7], "secret", 6), 0);
}

TEST(Dump, SetupPasswordFramesHideTheirChecksums) {
    // A write of the controller password field (73, 15 bytes), and the reply
    // to the page read that holds it: the password bytes and both frames'
    // checksums (from which the sum of the password bytes follows) are masked.
    uint8_t data[kSetupWriteRequestLen];
    const uint8_t pw[15] = {'s', 'e', 'c', 'r', 'e', 't'};
    ASSERT_TRUE(BuildSetupWriteLong(73, pw, 15, data));
    std::vector<uint8_t> write(sizeof data + 7);
    ASSERT_EQ(BuildRequestFrame(CMD_EXTENDED, data, sizeof data, write.data(), static_cast<uint32_t>(write.size())),
              write.size());
    uint8_t pageReq[kSetupPageRequestLen];
    BuildSetupPageRequest(0, pageReq);
    std::vector<uint8_t> read(sizeof pageReq + 7);
    ASSERT_EQ(BuildRequestFrame(CMD_EXTENDED, pageReq, sizeof pageReq, read.data(), static_cast<uint32_t>(read.size())),
              read.size());
    // A page of 100 bytes with the password at 73; the checksum byte after it.
    std::vector<uint8_t> page(100, 'p');
    std::memcpy(&page[73], "secret", 6);
    std::vector<uint8_t> reply(512, 0);
    reply[0] = 0x5E; reply[1] = 0x01; reply[2] = 0x61; reply[3] = 100; reply[4] = 0;
    std::memcpy(&reply[5], page.data(), page.size());
    reply[105] = 0x5B;

    struct Case {
        const char* name;
        std::vector<uint8_t>* request;
        uint8_t* replyBytes;
        uint32_t replyLength;
    } const cases[] = {
        {"write", &write, reply.data(), 7},
        {"page read", &read, reply.data(), static_cast<uint32_t>(reply.size())},
    };
    for (const Case& c : cases) {
        _IF_CMD_BLOCK b{};
        b.writeBuffer = c.request->data();
        b.writeLength = c.request->size();
        b.readBuffer = c.replyBytes;
        b.readLength = c.replyLength;
        CaptureStdout out;
        {
            CaptureOutput cap;
            gDebugOutput = 1;
            dbgcallback(&b);
            gDebugOutput = 0;
        }
        const std::string text = out.Text();
        const size_t split = text.find("0000 |", text.find("0000 |") + 1);
        ASSERT_NE(split, std::string::npos) << c.name;
        const std::string sent = zvtest::DumpedBytes(text.substr(0, split));
        const std::string got = zvtest::DumpedBytes(text.substr(split));
        ASSERT_EQ(sent.size(), c.request->size()) << c.name;
        EXPECT_EQ(sent.find("secret"), std::string::npos) << c.name;
        if (std::string(c.name) == "write") {
            EXPECT_EQ(sent.back(), '*') << "request checksum";
            EXPECT_EQ(sent.substr(6, 17), std::string(c.request->begin() + 6, c.request->begin() + 23));
        } else {
            // A page read request carries no secret: shown whole.
            EXPECT_EQ(sent, std::string(c.request->begin(), c.request->end()));
            ASSERT_GT(got.size(), 106u);
            EXPECT_EQ(got.substr(5 + 73, 15), std::string(15, '*'));
            EXPECT_EQ(got[105], '*') << "reply checksum";
            EXPECT_EQ(got.substr(5, 73), std::string(73, 'p'));
            EXPECT_EQ(got[106], '\0');   // after the frame: shown as it is
        }
    }
}

TEST(Dump, NoDumpWhenDebugOutputIsOff) {
    uint8_t req[7] = {0x5E, 0x01, 0x61, 0x01, 0x00, 0x23, 0x24};
    _IF_CMD_BLOCK b{};
    b.writeBuffer = req;
    b.writeLength = sizeof req;
    CaptureStdout out;
    CaptureOutput cap;
    gDebugOutput = 0;
    dbgcallback(&b);
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(cap.Text(), "");
}
