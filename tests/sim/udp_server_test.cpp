/*
 * Runs the UDP server in front of a simulated controller on 127.0.0.1. Each fixture test starts it
 * on a system-chosen port and talks to it with UdpClient, checking replies, per-code served
 * counts, reassembly of requests split across datagrams and the splitting of replies into
 * 1400-byte datagrams. Fault rules added to the server's FaultSet alter chosen replies: dropping,
 * delaying or duplicating them, corrupting frames, replacing them with status letters, or sending
 * them from another port. A rule with count= applies to that many matching requests and is then
 * removed, while one without count stays until Clear. The rule text is also round-tripped through
 * ParseFaultRule and FaultRuleText, and FaultSet::Match is driven directly for after=, silence and
 * ext=.
 */
#include <gtest/gtest.h>
#include <ostream>

#include "proto/frame.h"
#include "sim/fault.h"
#include "sim/udp_server.h"
#include "sim_test_util.h"

namespace zv {
namespace {

using simtest::Payload;
using simtest::Request;
using simtest::StatusOf;
using simtest::UdpClient;

// One drive, one raidset using it and one volume; the GET_RAIDSET and GET_VOLSET checks below
// depend on these records existing.
const char kScenario[] = R"(
[controller]
model = KIV-7310
interface = 2
slots = 4
[drive 0]
capacity = 1000
[raidset 0]
members = 0
[volume 0]
raidset = 0
capacity = 900
)";

class UdpServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, and a nonzero Port() afterwards shows the server
    // bound one; client_ was already bound to its own port when it was constructed.
    void SetUp() override {
        server_.reset(new sim::SimUdpServer(simtest::MustParse(kScenario).state));
        std::string err;
        ASSERT_TRUE(server_->Start(0, &err)) << err;
        ASSERT_NE(server_->Port(), 0);
        ASSERT_TRUE(client_.Ok());
    }
    // The ASSERT ends only this helper on a bad rule, not the calling test, which then runs on
    // without the fault.
    void AddFault(const std::string& rule) {
        std::string err;
        ASSERT_TRUE(server_->Faults().Add(rule, &err)) << err;
    }
    uint16_t Port() const { return server_->Port(); }

    std::unique_ptr<sim::SimUdpServer> server_;
    UdpClient client_;
};

TEST_F(UdpServerTest, AnswersIdentifyProbeAndCountsRequests) {
    // The transport's 7-byte probe.
    const std::vector<uint8_t> probe = {0x5E, 0x01, 0x61, 0x01, 0x00, 0x13, 0x14};
    std::vector<uint8_t> reply = client_.Exchange(Port(), probe);
    std::vector<uint8_t> p = Payload(reply);
    ASSERT_EQ(p.size(), kIdentifyRecordLen);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.data() + 20), 8), "KIV-7310");
    EXPECT_EQ(Payload(client_.Exchange(Port(), Request(CMD_GET_SYSINFO))).size(), 256u);
    EXPECT_EQ(Payload(client_.Exchange(Port(), Request(CMD_GET_SYSINFO))).size(), 256u);
    EXPECT_EQ(server_->Served(CMD_IDENTIFY), 1u);
    EXPECT_EQ(server_->Served(CMD_GET_SYSINFO), 2u);
    EXPECT_EQ(server_->ServedTotal(), 3u);
    server_->ResetCounts();
    EXPECT_EQ(server_->ServedTotal(), 0u);
}

TEST_F(UdpServerTest, StateChangesAreVisibleThroughTheController) {
    // Signature length 8, the signature, spaces up to index 16, and the model name from 17, padded
    // with spaces to 25 bytes; the state holds just "KIV-1", without the padding.
    std::vector<uint8_t> model(25, ' ');
    model[0] = 8;
    std::memcpy(model.data() + 1, kIdentSignature, 8);
    std::memcpy(model.data() + 17, "KIV-1", 5);
    EXPECT_EQ(StatusOf(client_.Exchange(Port(), Request(CMD_SET_MODEL, model))), 'A');
    EXPECT_EQ(server_->Controller()->State().model, "KIV-1");
    // The change goes straight into the controller's state, and the next GET_VOLSET reply already
    // shows 0 at payload offset 16.
    server_->Controller()->State().volumes.erase(0);
    EXPECT_EQ(rd32(Payload(client_.Exchange(Port(), Request(CMD_GET_VOLSET, {0}))).data() + 16), 0u);
}

TEST_F(UdpServerTest, ReassemblesARequestSentInSeveralDatagrams) {
    // A 3000-byte extended request goes out as 1400 + 1400 + 207 bytes.
    std::vector<uint8_t> big = Request(CMD_EXTENDED, simtest::ExtData(EXT_RAIDSET_BITMAP, kExtSignature, 3000));
    ASSERT_EQ(big.size(), 3007u);
    std::vector<uint8_t> reply = client_.Exchange(Port(), big);
    std::vector<uint8_t> map = Payload(reply);
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map[0], 0x01);
    // Tiny pieces, the header itself split.
    std::vector<uint8_t> f = Request(CMD_GET_RAIDSET, {0});
    // A chunk of 2 sends the frame in two-byte datagrams, so even the header reaches the server in
    // pieces.
    ASSERT_TRUE(client_.Send(Port(), f, 2));
    std::vector<uint8_t> frame;
    ASSERT_TRUE(client_.RecvFrame(&frame));
    EXPECT_EQ(Payload(frame).size(), 272u);
    EXPECT_EQ(server_->Served(CMD_EXTENDED), 1u);
    EXPECT_EQ(server_->Served(CMD_GET_RAIDSET), 1u);
}

TEST_F(UdpServerTest, GarbageBeforeARequestIsDiscarded) {
    // Three stray bytes are sent first; the server has to skip them and still find the following
    // frame.
    ASSERT_TRUE(client_.Send(Port(), {0x00, 0x11, 0x22}));
    EXPECT_EQ(Payload(client_.Exchange(Port(), Request(CMD_GET_SYSINFO))).size(), 256u);
}

TEST_F(UdpServerTest, SplitsLargeRepliesIntoDatagramsOf1400) {
    // A handler added for the otherwise unused code 0x70 returns 5000 bytes, more than three
    // datagrams can hold.
    server_->Controller()->SetHandler(0x70, [](sim::SimController&, const uint8_t*, size_t) {
        std::vector<uint8_t> d(5000);
        for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(i * 7);
        return sim::SimReply::Data(d);
    });
    ASSERT_TRUE(client_.Send(Port(), Request(0x70)));
    std::vector<uint8_t> frame;
    std::vector<size_t> sizes;
    ASSERT_TRUE(client_.RecvFrame(&frame, &sizes));
    // Five header bytes, 5000 payload bytes and one trailing byte make 5006, sent as three full
    // 1400-byte datagrams and 806 left over.
    EXPECT_EQ(sizes, (std::vector<size_t>{1400, 1400, 1400, 806}));
    std::vector<uint8_t> p = Payload(frame);
    ASSERT_EQ(p.size(), 5000u);
    EXPECT_EQ(p[4999], static_cast<uint8_t>(4999 * 7));
}

TEST_F(UdpServerTest, DropFaultLosesOneReplyThenServesNormally) {
    // Code 35 is GET_SYSINFO; the dropped request still counts as served, which is why the count
    // below reaches 2.
    AddFault("drop,code=35,count=1");
    ASSERT_TRUE(client_.Send(Port(), Request(CMD_GET_SYSINFO)));
    // The next reply to arrive is the one for the identify request.
    std::vector<uint8_t> frame = client_.Exchange(Port(), Request(CMD_IDENTIFY));
    EXPECT_EQ(Payload(frame).size(), kIdentifyRecordLen);
    EXPECT_EQ(Payload(client_.Exchange(Port(), Request(CMD_GET_SYSINFO))).size(), 256u);
    // With its count used up, the rule is removed from the set.
    EXPECT_EQ(server_->Faults().Size(), 0u);
    EXPECT_EQ(server_->Served(CMD_GET_SYSINFO), 2u);
}

TEST_F(UdpServerTest, DelayFaultLetsLaterRepliesOvertake) {
    // Only the GET_SYSINFO reply is held back 400 ms, so the identify reply sent after it arrives
    // first.
    AddFault("delay=400,code=35,count=1");
    ASSERT_TRUE(client_.Send(Port(), Request(CMD_GET_SYSINFO)));
    ASSERT_TRUE(client_.Send(Port(), Request(CMD_IDENTIFY)));
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(client_.RecvFrame(&first));
    ASSERT_TRUE(client_.RecvFrame(&second));
    EXPECT_EQ(Payload(first).size(), kIdentifyRecordLen);
    EXPECT_EQ(Payload(second).size(), 256u);
}

TEST_F(UdpServerTest, DuplicateFaultSendsTheReplyTwice) {
    // Without code= the rule matches whatever request comes first.
    AddFault("dup,count=1");
    ASSERT_TRUE(client_.Send(Port(), Request(CMD_GET_SYSINFO)));
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(client_.RecvFrame(&a));
    ASSERT_TRUE(client_.RecvFrame(&b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(Payload(a).size(), 256u);
    // Used up: one reply now.
    EXPECT_EQ(Payload(client_.Exchange(Port(), Request(CMD_IDENTIFY))).size(), kIdentifyRecordLen);
    EXPECT_EQ(Payload(client_.Exchange(Port(), Request(CMD_GET_SYSINFO))).size(), 256u);
}

TEST_F(UdpServerTest, FrameFaults) {
    struct Case {
        const char* rule;
        void (*check)(const std::vector<uint8_t>& datagram);
    };
    // Single datagrams are read with Recv rather than RecvFrame, because a corrupted frame may
    // never assemble; a normal GET_SYSINFO reply is 256 plus 6, or 262 bytes.
    const Case cases[] = {
        {"badsum,count=1",
         [](const std::vector<uint8_t>& d) {
             ASSERT_EQ(d.size(), 262u);
             // The length still reads 262, but the frame no longer validates; get_frame_length
             // takes a non-const pointer, hence the cast.
             EXPECT_EQ(get_frame_length(const_cast<uint8_t*>(d.data()), static_cast<uint32_t>(d.size())), 262);
             EXPECT_EQ(KivCkFrameValid(d.data(), static_cast<uint32_t>(d.size())), 0);
         }},
        {"truncate=4,count=1", [](const std::vector<uint8_t>& d) {
             EXPECT_EQ(d, (std::vector<uint8_t>{0x5E, 0x01, 0x61, 0x00}));
         }},
        {"garbage=5,count=1",
         [](const std::vector<uint8_t>& d) {
             ASSERT_EQ(d.size(), 267u);
             // 262 plus 5 bytes arrive, yet the leading frame still validates and its header still
             // says 256, so the extra bytes follow it.
             EXPECT_EQ(KivCkFrameValid(d.data(), static_cast<uint32_t>(d.size())), 1);
             EXPECT_EQ(rd16(d.data() + 3), 256);
         }},
        {"oversize,count=1",
         [](const std::vector<uint8_t>& d) {
             std::vector<uint8_t> copy = d;
             ASSERT_GE(copy.size(), 9u);
             // The length field is forced to 0xFFFF, and get_frame_length then reports a total
             // larger than kExchangeBufferSize.
             EXPECT_EQ(rd16(copy.data() + 3), 0xFFFF);
             int32_t total = get_frame_length(copy.data(), static_cast<uint32_t>(copy.size()));
             EXPECT_GT(total, static_cast<int32_t>(kExchangeBufferSize));
         }},
        {"status=B,count=1",
         [](const std::vector<uint8_t>& d) { EXPECT_EQ(StatusOf(d), 'B'); }},
        {"noise=9,count=1",
         [](const std::vector<uint8_t>& d) {
             ASSERT_EQ(d.size(), 9u);
             std::vector<uint8_t> copy = d;
             // Nine bytes whose frame length comes out below -1; RecvFrame gives up on a -2
             // result.
             EXPECT_LT(get_frame_length(copy.data(), static_cast<uint32_t>(copy.size())), -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        AddFault(c.rule);
        ASSERT_TRUE(client_.Send(Port(), Request(CMD_GET_SYSINFO)));
        std::vector<uint8_t> d;
        ASSERT_TRUE(client_.Recv(&d));
        c.check(d);
        // The fault was limited to one request.
        EXPECT_EQ(Payload(client_.Exchange(Port(), Request(CMD_GET_SYSINFO))).size(), 256u);
    }
}

TEST_F(UdpServerTest, StatusFaultSkipsTheCommand) {
    // Code 18 is SET_MODEL; the 'O' reply comes without the model changing, so the command was not
    // carried out, and the second attempt applies it.
    AddFault("status=O,code=18,count=1");
    std::vector<uint8_t> model(25, ' ');
    model[0] = 8;
    std::memcpy(model.data() + 1, kIdentSignature, 8);
    std::memcpy(model.data() + 17, "KIV-2", 5);
    EXPECT_EQ(StatusOf(client_.Exchange(Port(), Request(CMD_SET_MODEL, model))), 'O');
    EXPECT_EQ(server_->Controller()->State().model, "KIV-7310");
    EXPECT_EQ(StatusOf(client_.Exchange(Port(), Request(CMD_SET_MODEL, model))), 'A');
    EXPECT_EQ(server_->Controller()->State().model, "KIV-2");
}

TEST_F(UdpServerTest, OtherPortFaultAnswersFromASecondSocket) {
    // Code 19 is CMD_IDENTIFY; that one reply comes from a different, nonzero port, and the next
    // one comes from the server's port again.
    AddFault("otherport,code=19,count=1");
    ASSERT_TRUE(client_.Send(Port(), Request(CMD_IDENTIFY)));
    std::vector<uint8_t> d;
    uint16_t from = 0;
    ASSERT_TRUE(client_.Recv(&d, 3000, &from));
    EXPECT_NE(from, Port());
    EXPECT_NE(from, 0);
    EXPECT_EQ(Payload(d).size(), kIdentifyRecordLen);
    ASSERT_TRUE(client_.Send(Port(), Request(CMD_IDENTIFY)));
    ASSERT_TRUE(client_.Recv(&d, 3000, &from));
    EXPECT_EQ(from, Port());
}

TEST_F(UdpServerTest, FaultsForOtherCodesDoNotApply) {
    // GET_SYSINFO is unaffected, and GET_RAIDSET (code 32) gets 'H' on every request until Clear.
    AddFault("status=H,code=32");
    EXPECT_EQ(Payload(client_.Exchange(Port(), Request(CMD_GET_SYSINFO))).size(), 256u);
    EXPECT_EQ(StatusOf(client_.Exchange(Port(), Request(CMD_GET_RAIDSET, {0}))), 'H');
    EXPECT_EQ(StatusOf(client_.Exchange(Port(), Request(CMD_GET_RAIDSET, {0}))), 'H');   // no count: stays
    server_->Faults().Clear();
    EXPECT_EQ(Payload(client_.Exchange(Port(), Request(CMD_GET_RAIDSET, {0}))).size(), 272u);
}

TEST_F(UdpServerTest, StopsWithADelayedReplyPendingAndRestarts) {
    AddFault("delay=60000,count=1");
    ASSERT_TRUE(client_.Send(Port(), Request(CMD_GET_SYSINFO)));
    // Make sure the request was taken before stopping.
    EXPECT_EQ(Payload(client_.Exchange(Port(), Request(CMD_IDENTIFY))).size(), kIdentifyRecordLen);
    // Stop returns while a 60-second delayed reply is still pending.
    server_->Stop();
    EXPECT_FALSE(server_->Running());
    std::string err;
    // A fresh Start on port 0 may pick another port, so Port() is read again for the next
    // exchange.
    ASSERT_TRUE(server_->Start(0, &err)) << err;
    EXPECT_EQ(Payload(client_.Exchange(server_->Port(), Request(CMD_GET_SYSINFO))).size(), 256u);
}

TEST(UdpServer, TwoServersCannotShareAPort) {
    sim::SimUdpServer a(simtest::MustParse(kScenario).state);
    sim::SimUdpServer b(simtest::MustParse(kScenario).state);
    std::string err;
    ASSERT_TRUE(a.Start(0, &err)) << err;
    // The second server asks for the port the first one already holds and must fail with an error
    // naming the bind address.
    EXPECT_FALSE(b.Start(a.Port(), &err));
    EXPECT_NE(err.find("bind 127.0.0.1"), std::string::npos) << err;
}

// One table row: the rule text and whether it should parse.
struct RuleCase {
    const char* rule;
    bool ok;
};
// Shown in test names and failures instead of the struct's bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << '"' << c.rule << '"'; }

class FaultRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FaultRuleTest, Parses) {
    sim::FaultRule r;
    std::string err;
    EXPECT_EQ(sim::ParseFaultRule(GetParam().rule, &r, &err), GetParam().ok) << err;
    if (GetParam().ok) {
        // The text form reads back to the same rule.
        sim::FaultRule again;
        // Printing the parsed rule and parsing the text again must give back all six fields
        // unchanged.
        ASSERT_TRUE(sim::ParseFaultRule(sim::FaultRuleText(r), &again, &err)) << err;
        EXPECT_EQ(again.kind, r.kind);
        EXPECT_EQ(again.code, r.code);
        EXPECT_EQ(again.value, r.value);
        EXPECT_EQ(again.remaining, r.remaining);
        EXPECT_EQ(again.letter, r.letter);
        EXPECT_EQ(again.after, r.after);
    }
}

// after= lets matching requests pass first; a hung controller stays hung
// for every code.
TEST(FaultSetTest, AfterWaitsItsTurnAndSilenceLasts) {
    sim::FaultSet s;
    std::string err;
    // after=1 lets the first matching code-32 request pass; the code-35 request does not count
    // toward it, so the third Match fires the reset and the fourth finds the count used up.
    ASSERT_TRUE(s.Add("reset,code=32,after=1,count=1", &err)) << err;
    EXPECT_FALSE(s.Match(32).reset);
    EXPECT_FALSE(s.Match(35).reset);
    EXPECT_TRUE(s.Match(32).reset);
    EXPECT_FALSE(s.Match(32).reset);
    ASSERT_TRUE(s.Add("silence,code=33", &err)) << err;
    // Silence starts only when a code-33 request matches; from then on every code is silent, 19
    // included, until Clear.
    EXPECT_FALSE(s.Match(32).silence);
    EXPECT_TRUE(s.Match(33).silence);
    EXPECT_TRUE(s.Match(19).silence);
    s.Clear();
    EXPECT_FALSE(s.Match(19).silence);
}

// ext= picks extended requests (code 31) by their function, which sits
// after the signature: a setup write fails while the page reads pass.
TEST(FaultSetTest, ExtPicksTheExtendedFunction) {
    sim::FaultSet s;
    std::string err;
    ASSERT_TRUE(s.Add("status=O,code=31,ext=66,after=1,count=1", &err)) << err;
    sim::FaultRule r;
    ASSERT_TRUE(sim::ParseFaultRule("status=O,code=31,ext=66,after=1,count=1", &r, &err)) << err;
    // The printed text keeps the keys in this order.
    EXPECT_EQ("status=O,code=31,ext=66,after=1,count=1", sim::FaultRuleText(r));
    // The function is a single byte, so 256 is refused.
    EXPECT_FALSE(sim::ParseFaultRule("drop,ext=256", &r, &err));

    auto frame = [](uint8_t fn) {
        uint8_t data[31];
        BuildExtRequestData(fn, nullptr, 0, data, sizeof data);
        // A hand-built request header: the length is 32 (the code byte plus 31 data bytes), and
        // the command code sits at index 5.
        std::vector<uint8_t> f = {0x5E, 0x01, 0x61, 32, 0, 31};
        f.insert(f.end(), data, data + sizeof data);
        return f;
    };
    const std::vector<uint8_t> read = frame(64), write = frame(66);
    EXPECT_EQ(64, sim::ExtendedFunctionOf(read.data(), read.size()));
    // The function lies at index 6 plus 9, or 15, so 15 bytes stop just before it.
    EXPECT_EQ(-1, sim::ExtendedFunctionOf(read.data(), 15)) << "too short to hold the function";
    std::vector<uint8_t> other = write;
    // With code 30 in place of 31 the frame is not an extended request, so no function is
    // reported.
    other[5] = 30;
    EXPECT_EQ(-1, sim::ExtendedFunctionOf(other.data(), other.size())) << "not an extended request";

    auto fails = [&](const std::vector<uint8_t>& f) {
        // Match gets the code, the first data byte and the extended function, in that order.
        return s.Match(f[5], f[6], sim::ExtendedFunctionOf(f.data(), f.size())).status == 'O';
    };
    // The read carries function 64 and never matches ext=66; it also does not count toward after=.
    EXPECT_FALSE(fails(read));
    EXPECT_FALSE(fails(write)) << "after=1 lets the first write pass";
    EXPECT_FALSE(fails(read));
    EXPECT_TRUE(fails(write));
    EXPECT_FALSE(fails(write)) << "count=1";
}

// Accepted rules include drop, delay and status up to T. Refused ones include an empty rule, a
// missing or non-numeric value, a value on a kind that takes none, status Z or two letters, code
// 256, count 0, an unknown key, garbage 100000, oversize 16777216 and a trailing comma. noise=1401
// is refused while noise=6 is accepted.
INSTANTIATE_TEST_SUITE_P(Table, FaultRuleTest,
                         ::testing::Values(RuleCase{"drop", true}, RuleCase{"delay=10,code=35,count=2", true},
                                           RuleCase{"dup,count=1", true}, RuleCase{"badsum,code=0", true},
                                           RuleCase{"truncate=0", true}, RuleCase{"oversize", true},
                                           RuleCase{"oversize=300000", true}, RuleCase{"garbage=3", true},
                                           RuleCase{"status=T", true}, RuleCase{"otherport,code=255", true},
                                           RuleCase{"", false}, RuleCase{"delay", false},
                                           RuleCase{"delay=x", false}, RuleCase{"drop=1", false},
                                           RuleCase{"status=Z", false}, RuleCase{"status=AB", false},
                                           RuleCase{"drop,code=256", false}, RuleCase{"drop,count=0", false},
                                           RuleCase{"drop,colour=1", false}, RuleCase{"garbage=100000", false},
                                           RuleCase{"oversize=16777216", false}, RuleCase{"drop,", false},
                                           RuleCase{"noise=6,code=32", true}, RuleCase{"noise=0", false},
                                           RuleCase{"noise=1401", false}, RuleCase{"noise", false},
                                           RuleCase{"silence", true}, RuleCase{"reset,code=32,after=1", true},
                                           RuleCase{"drv=136,code=35", true}, RuleCase{"hosterr,count=2", true},
                                           RuleCase{"drv=1", false}, RuleCase{"drv", false},
                                           RuleCase{"hosterr=1", false}, RuleCase{"drop,after=x", false}));

}  // namespace
}  // namespace zv
