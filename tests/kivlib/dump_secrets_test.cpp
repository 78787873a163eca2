// The debug dump of an exchange: the library hands the dump copies with its
// secrets masked, and the wire keeps the real bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "console/output.h"
#include "fake_transport.h"
#include "kivlib/dump_secrets.h"
#include "kivlib/setup.h"
#include "proto/frame.h"
#include "proto/protocol.h"

namespace zv {
namespace {

using test::Bytes;

// What the session hands the debug callback.
struct Shown {
    std::string sent;
    std::string received;
};
std::vector<Shown> g_shown;
void Keep(const uint8_t* sent, uint32_t sentLen, const uint8_t* received, uint32_t receivedLen) {
    g_shown.push_back(Shown{std::string(sent, sent + sentLen), std::string(received, received + receivedLen)});
}

TEST(DumpSecrets, PasswordRequestsAreMaskedInTheDumpOnly) {
    for (uint8_t code : {CMD_CHK_PASSWORD, CMD_SET_PASSWORD}) {
        test::TestLib lib;
        auto* t = new test::FakeTransport;
        lib.Bind(t);
        g_shown.clear();
        lib.KivSetCallBack(&Keep);
        t->Push(test::Letter('A'));
        const uint32_t rc = code == CMD_CHK_PASSWORD ? lib.KivChkPassword("secret") : lib.KivSetPassword("secret");
        EXPECT_EQ(rc, 0u);
        ASSERT_EQ(t->requests.size(), 1u);
        ASSERT_EQ(g_shown.size(), 1u);
        const Bytes& wire = t->requests[0].frame;
        EXPECT_NE(std::string(wire.begin(), wire.end()).find("secret"), std::string::npos) << "sent whole";
        // Everything after the code is masked: the length byte, the
        // characters and the checksum (from which their sum follows).
        const std::string& shown = g_shown[0].sent;
        ASSERT_EQ(shown.size(), wire.size());
        EXPECT_EQ(shown.substr(0, 6), std::string(wire.begin(), wire.begin() + 6));
        EXPECT_EQ(shown.substr(6), std::string(wire.size() - 6, '*'));
        // The reply area as far as the dump shows it.
        EXPECT_EQ(g_shown[0].received.size(), kDumpReplyBytes);
        EXPECT_EQ(g_shown[0].received.substr(0, 7), std::string("\x5E\x01\x61\x01\x00" "A", 6) + '\x42');
    }
}

TEST(DumpSecrets, EveryExchangeIsShownUnmaskedWhenItCarriesNoSecret) {
    test::TestLib lib;
    auto* t = new test::FakeTransport;
    lib.Bind(t);
    g_shown.clear();
    lib.KivSetCallBack(&Keep);
    t->Push(test::Letter('A'));
    t->PushCode(IF_ERR_RECV_TIMEOUT);
    int32_t len = 0;
    uint8_t reply[16];
    lib.KivCmdReadWrite(CMD_GET_SYSINFO, nullptr, 0, reply, sizeof reply, len);
    lib.KivCmdReadWrite(CMD_GET_SYSINFO, nullptr, 0, reply, sizeof reply, len);
    ASSERT_EQ(g_shown.size(), 2u) << "after every exchange, failed or not";
    for (const Shown& s : g_shown) {
        const Bytes& wire = t->requests[0].frame;
        EXPECT_EQ(s.sent, std::string(wire.begin(), wire.end()));
    }
}

TEST(DumpSecrets, SetupPasswordFramesHideTheirChecksums) {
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
        const std::vector<uint8_t>* request;
        uint32_t replyLength;
    } const cases[] = {
        {"write", &write, 7},
        {"page read", &read, static_cast<uint32_t>(reply.size())},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> sent, got;
        ASSERT_TRUE(MaskRaidSecrets(c.request->data(), static_cast<uint32_t>(c.request->size()), reply.data(),
                                    c.replyLength, sent, got))
            << c.name;
        ASSERT_EQ(sent.size(), c.request->size());
        ASSERT_EQ(got.size(), c.replyLength);
        const std::string s(sent.begin(), sent.end());
        const std::string g(got.begin(), got.end());
        EXPECT_EQ(s.find("secret"), std::string::npos) << c.name;
        if (std::string(c.name) == "write") {
            EXPECT_EQ(s.back(), '*') << "request checksum";
            EXPECT_EQ(s.substr(6, 17), std::string(c.request->begin() + 6, c.request->begin() + 23));
            EXPECT_EQ(g, std::string(reply.begin(), reply.begin() + 7)) << "a write's reply carries no secret";
        } else {
            // A page read request carries no secret: shown whole.
            EXPECT_EQ(s, std::string(c.request->begin(), c.request->end()));
            EXPECT_EQ(g.substr(5 + 73, 15), std::string(15, '*'));
            EXPECT_EQ(g[105], '*') << "reply checksum";
            EXPECT_EQ(g.substr(5, 73), std::string(73, 'p'));
            EXPECT_EQ(g[106], '\0');   // after the frame: shown as it is
        }
    }
    // A frame without secrets is shown as it is: no copies are made.
    const Bytes sysinfo = {0x5E, 0x01, 0x61, 0x01, 0x00, CMD_GET_SYSINFO, 0x24};
    std::vector<uint8_t> sent, got;
    EXPECT_FALSE(MaskRaidSecrets(sysinfo.data(), 7, reply.data(), 512, sent, got));
    EXPECT_TRUE(sent.empty() && got.empty());
}

TEST(DumpSecrets, TheConsolePrintsTheMaskedCopy) {
    test::TestLib lib;
    auto* t = new test::FakeTransport;
    lib.Bind(t);
    lib.KivSetCallBack(&dbgcallback);
    t->Push(test::Letter('A'));
    zvtest::CaptureStdout out;
    {
        zvtest::CaptureOutput cap;
        gDebugOutput = 1;
        EXPECT_EQ(lib.KivChkPassword("secret"), 0u);
        gDebugOutput = 0;
        EXPECT_EQ(cap.Text(), "ErrMsg: SendData:\nErrMsg: RcvdData:\n");
    }
    const std::string dumps = out.Text();
    EXPECT_EQ(dumps.find("73 65 63"), std::string::npos);   // "sec"
    EXPECT_NE(dumps.find("0000 | 5E 01 61 11 00 14 2A 2A 2A 2A 2A 2A 2A 2A 2A 2A "), std::string::npos) << dumps;
    EXPECT_NE(dumps.find("0010 | 2A 2A 2A 2A 2A 2A 2A "), std::string::npos) << dumps;
    // The reply area's first 512 bytes: 32 rows.
    EXPECT_NE(dumps.find("01F0 |"), std::string::npos);
    EXPECT_EQ(dumps.find("0200 |"), std::string::npos);
}

}  // namespace
}  // namespace zv
