// Session binding, enclosure recognition, identification and identity writes.
#include <gtest/gtest.h>

#include <string>

#include "fake_transport.h"

namespace zv {
namespace {

using test::Bytes;
using test::FakeFirmware;
using test::FakeTransport;
using test::TestLib;

// Binding reads identify and then system information, and the cached copy feeds the sizes checked
// below.
TEST(Session, BindsAndReadsSystemInformation) {
    CKivlibEx lib;
    // A fresh library reports connection kind -1 until one is set, and CONN_ETHERNET then reads
    // back as 3.
    EXPECT_EQ(lib.GetConnectionKind(), -1);
    lib.SetConnectionKind(CONN_ETHERNET);
    EXPECT_EQ(lib.GetConnectionKind(), 3);
    EXPECT_FALSE(lib.IsValidHandle());
    // A null transport is refused with 6 and leaves the handle invalid.
    EXPECT_EQ(lib.KivInitSession(nullptr), 6u);
    EXPECT_EQ(CKivlib::KivGetLibVersion(), 346);

    auto* fw = new FakeFirmware;
    fw->sys.eventCapacity = 1024;
    fw->sys.maxRaidSets = 16;
    std::memcpy(fw->sys.controllerName, "KIV-1680", 8);
    ASSERT_EQ(lib.KivInitSession(fw), 0u);
    EXPECT_TRUE(lib.IsValidHandle());
    EXPECT_EQ(lib.KivGetInterface(), fw);
    // The transfer unit here is 1400, the same value an mtu of 1400 gives in the next test.
    EXPECT_EQ(lib.TransferUnit(), 1400);
    EXPECT_EQ(lib.IsEnc(), 0);
    EXPECT_EQ(lib.CachedSysInfo().maxRaidSets, 16);
    EXPECT_EQ(std::string(FwText<8>(lib.CachedSysInfo().controllerName).c_str()), "KIV-1680");
    // 1024 events at 16 per page is 64 pages; 64 pages of 512 bytes is 32768 bytes.
    EXPECT_EQ(lib.EventStoreSize(), 1024u / 16u * 512u);
}

// The event store is capacity / 16 pages of 512 bytes, capped at 256 pages. The transfer unit
// follows the mtu but never drops below 8 in these cases.
TEST(Session, EventStoreAndTransferUnitSizes) {
    const struct {
        uint32_t capacity;
        int32_t mtu;
        uint32_t store;
        int32_t unit;
    } cases[] = {
        {15, 0, 0, 8},
        {16, 7, 512, 8},
        {4096, 1031, 256 * 512, 1031},
        {0xFFFFFFF0u, 1400, 256 * 512, 1400},   // at most 256 pages
    };
    // Worked cases: 15 / 16 = 0 pages gives 0, and 16 gives 1 page, or 512 bytes. 4096 gives
    // exactly 256 pages. 0xFFFFFFF0 would give far more pages and is capped at 256. An mtu of 0 or
    // 7 yields 8, while 1031 and 1400 pass through unchanged.
    for (const auto& c : cases) {
        CKivlibEx lib;
        auto* fw = new FakeFirmware;
        fw->sys.eventCapacity = c.capacity;
        fw->mtu = c.mtu;
        ASSERT_EQ(lib.KivInitSession(fw), 0u);
        EXPECT_EQ(lib.EventStoreSize(), c.store) << c.capacity;
        EXPECT_EQ(lib.TransferUnit(), c.unit) << c.mtu;
    }
}

TEST(Session, FailedSystemInformationIsReturnedAndKeepsTransport) {
    CKivlibEx lib;
    auto* t = new FakeTransport;
    // Replies are consumed in push order: first the identify reply, which is 44 zero bytes and so
    // not an enclosure, then the timeout for system information.
    t->Push(test::ReplyFrame(Bytes(44, 0)));   // identify: no enclosure
    t->PushCode(IF_ERR_RECV_TIMEOUT);         // system information
    // The system-information failure comes back as 20, yet the transport stays bound and the event
    // store stays 0.
    EXPECT_EQ(lib.KivInitSession(t), 20u);
    EXPECT_TRUE(lib.IsValidHandle());
    EXPECT_EQ(lib.EventStoreSize(), 0u);
}

// IsEnc is 1 for "Movra JBOD Subsystem", even with a trailing " V2", and for "Movra 6G JBOD
// Subsystem". Word order and case both matter. Enclosures get no event store. KivIdentify gives 1
// for the 6G text, the lower-case text and "Other", and 0 for the rest.
TEST(Session, EnclosureRecognition) {
    const struct {
        const char* text;
        int enc;
        uint32_t identify;
    } cases[] = {
        {"Movra RAID Subsystem", 0, 0},
        {"Movra JBOD Subsystem", 1, 0},
        {"Movra JBOD Subsystem V2", 1, 0},
        {"Movra 6G JBOD Subsystem", 1, 1},
        {"Movra JBOD 6G Subsystem", 0, 0},
        {"movra JBOD Subsystem", 0, 1},
        {"Other", 0, 1},
    };
    for (const auto& c : cases) {
        CKivlibEx lib;
        auto* fw = new FakeFirmware;
        // The 6G texts run on into the model field.
        fw->SetIdentify(c.text, std::strlen(c.text) > 20 ? nullptr : "KIV-7310");
        fw->sys.eventCapacity = 64;
        ASSERT_EQ(lib.KivInitSession(fw), 0u) << c.text;
        EXPECT_EQ(lib.IsEnc(), c.enc) << c.text;
        // A controller that is not an enclosure gets 64 / 16 = 4 pages of 512 bytes, 2048 in all;
        // an enclosure gets 0.
        EXPECT_EQ(lib.EventStoreSize(), c.enc ? 0u : 64u / 16u * 512u) << c.text;
        EXPECT_EQ(lib.KivIdentify(), c.identify) << c.text;
    }
}

// Bind attaches the transport without the session setup. After IsEnclosure's query times out and
// returns 0, IsEnc reads 1, and the command with code 32 is refused with 72.
TEST(Session, FailedIdentificationKeepsRestriction) {
    TestLib lib;
    auto* t = new FakeTransport;
    lib.Bind(t);
    t->PushCode(IF_ERR_RECV_TIMEOUT);
    EXPECT_EQ(lib.IsEnclosure(), 0);
    EXPECT_EQ(lib.IsEnc(), 1);
    int32_t len = 0;
    uint8_t r[8];
    EXPECT_EQ(lib.KivCmdReadWrite(32, nullptr, 0, r, sizeof(r), len), 72u);
}

// Binding b discards what was learned from a: the enclosure flag clears, the interface becomes b,
// and b's capacity of 32 gives 32 / 16 * 512 = 1024.
TEST(Session, RebindingStartsOver) {
    CKivlibEx lib;
    auto* a = new FakeFirmware;
    a->SetIdentify("Movra JBOD Subsystem", nullptr);
    ASSERT_EQ(lib.KivInitSession(a), 0u);
    EXPECT_EQ(lib.IsEnc(), 1);
    auto* b = new FakeFirmware;
    b->sys.eventCapacity = 32;
    ASSERT_EQ(lib.KivInitSession(b), 0u);
    EXPECT_EQ(lib.IsEnc(), 0);
    EXPECT_EQ(lib.KivGetInterface(), b);
    EXPECT_EQ(lib.EventStoreSize(), 1024u);
}

// The model number is the run of digits up to the first non-digit. "KIV-12ab" gives 12, and "KIV-"
// gives 0, which overwrites the preset 99.
TEST(Session, ModelNumber) {
    const struct {
        const char* model;
        uint32_t want;
    } cases[] = {{"KIV-7310", 7310}, {"KIV-", 0}, {"KIV-12ab", 12}};
    for (const auto& c : cases) {
        TestLib lib;
        auto* fw = new FakeFirmware;
        fw->SetIdentify("Movra RAID Subsystem", c.model);
        lib.Bind(fw);
        uint32_t n = 99;
        ASSERT_EQ(lib.KivGetModelNumber(n), 0u);
        EXPECT_EQ(n, c.want) << c.model;
    }
    TestLib lib;
    auto* fw = new FakeFirmware;
    // A raw 44-byte identify record made of spaces. The model field is read from byte 24, so "
    // 42x" placed there gives 42.
    fw->identify = Bytes(44, ' ');
    std::memcpy(fw->identify.data() + 24, "  42x", 5);
    lib.Bind(fw);
    uint32_t n = 0;
    ASSERT_EQ(lib.KivGetModelNumber(n), 0u);
    EXPECT_EQ(n, 42u) << "leading spaces skipped";
    uint8_t rec[44];
    // A null buffer is refused with 6; a 44-byte record buffer is accepted.
    EXPECT_EQ(lib.KivGetIdentifyString(nullptr), 6u);
    EXPECT_EQ(lib.KivGetIdentifyString(rec), 0u);
}

// Each test binds a fresh fake firmware. LastData drops the 6-byte frame header and the 1-byte
// trailer of the last request, leaving only its data bytes.
struct IdentityFixture : ::testing::Test {
    TestLib lib;
    FakeFirmware* fw = new FakeFirmware;
    void SetUp() override { lib.Bind(fw); }
    Bytes LastData() const {
        // LastData needs at least one recorded request, because back() on an empty vector is
        // undefined.
        const Bytes& r = fw->requests.back().frame;
        return Bytes(r.begin() + 6, r.end() - 1);
    }
};
using Identity = IdentityFixture;

// Model takes 1 to 8 characters, vendor up to 40 and serial 1 to 16. Null and empty texts are
// refused with 6 before sending, so only s8, s40 and s16 reach the firmware.
TEST_F(Identity, TextLengthLimits) {
    const std::string s8(8, 'm'), s9(9, 'm'), s40(40, 'v'), s41(41, 'v'), s16(16, 's'), s17(17, 's');
    EXPECT_EQ(lib.KivSetModel(s8.c_str()), 0u);
    EXPECT_EQ(lib.KivSetModel(s9.c_str()), 6u);
    EXPECT_EQ(lib.KivSetModel(""), 6u);
    EXPECT_EQ(lib.KivSetModel(nullptr), 6u);
    EXPECT_EQ(lib.KivSetVendor(s40.c_str()), 0u);
    EXPECT_EQ(lib.KivSetVendor(s41.c_str()), 6u);
    EXPECT_EQ(lib.KivSetSerial(s16.c_str()), 0u);
    EXPECT_EQ(lib.KivSetSerial(s17.c_str()), 6u);
    EXPECT_EQ(lib.KivSetSerial(""), 6u);
    EXPECT_EQ(fw->requests.size(), 3u) << "only accepted texts are sent";
}

TEST_F(Identity, GuardedRequestLayouts) {
    ASSERT_EQ(lib.KivSetModel("AB"), 0u);
    Bytes d = LastData();
    // Model data is 25 bytes: the length byte 8, the 8-byte kIdentSignature, then 16 text bytes.
    // Those are 8 spaces followed by the model padded with spaces to 8.
    ASSERT_EQ(d.size(), 25u);
    // Byte 5 of the frame, just before the data, is 18 for model, 17 for vendor and 16 for serial.
    EXPECT_EQ(fw->requests.back().frame[5], 18);
    EXPECT_EQ(d[0], 8);
    EXPECT_EQ(std::string(d.begin() + 1, d.begin() + 9), kIdentSignature);
    EXPECT_EQ(std::string(d.begin() + 9, d.end()), std::string(8, ' ') + "AB      ");

    ASSERT_EQ(lib.KivSetVendor("Vendor"), 0u);
    d = LastData();
    ASSERT_EQ(d.size(), 57u);
    EXPECT_EQ(fw->requests.back().frame[5], 17);
    // The vendor text fills a 40-byte space-padded area from data byte 17: 6 letters plus 34
    // spaces.
    EXPECT_EQ(std::string(d.begin() + 17, d.end()), "Vendor" + std::string(34, ' '));

    ASSERT_EQ(lib.KivSetSerial("SN1"), 0u);
    d = LastData();
    ASSERT_EQ(d.size(), 33u);
    EXPECT_EQ(fw->requests.back().frame[5], 16);
    // Serial data is 33 bytes: 15, the 15-byte kSerialSignature, a space, then the 16-byte serial
    // padded with zeros, not spaces.
    EXPECT_EQ(d[0], 15);
    EXPECT_EQ(std::string(d.begin() + 1, d.begin() + 16), kSerialSignature);
    EXPECT_EQ(d[16], ' ');
    Bytes serial(16, 0);
    serial[0] = 'S';
    serial[1] = 'N';
    serial[2] = '1';
    EXPECT_EQ(Bytes(d.begin() + 17, d.end()), serial);
}

TEST_F(Identity, Passwords) {
    const std::string p15(15, 'a'), p16(16, 'a');
    // KivChkPassword sends 16 data bytes led by the length byte, so 15 characters is the most it
    // accepts, and it does no character check.
    EXPECT_EQ(lib.KivChkPassword(p15.c_str()), 0u);
    Bytes d = LastData();
    ASSERT_EQ(d.size(), 16u);
    EXPECT_EQ(fw->requests.back().frame[5], 20);
    EXPECT_EQ(d[0], 15);
    EXPECT_EQ(lib.KivChkPassword(p16.c_str()), 6u);
    EXPECT_EQ(lib.KivChkPassword(nullptr), 6u);
    EXPECT_EQ(lib.KivChkPassword("with space!"), 0u) << "no character check";

    size_t before = fw->requests.size();
    // KivSetPassword refuses a space, a '-' or 16 characters with 6 and sends nothing; letters and
    // digits pass.
    EXPECT_EQ(lib.KivSetPassword("bad pw"), 6u);
    EXPECT_EQ(lib.KivSetPassword("bad-pw"), 6u);
    EXPECT_EQ(lib.KivSetPassword(p16.c_str()), 6u);
    EXPECT_EQ(fw->requests.size(), before);
    EXPECT_EQ(lib.KivSetPassword(""), 0u);
    // An empty password is accepted and sent as 16 zero bytes, with a length byte of 0.
    EXPECT_EQ(LastData(), Bytes(16, 0)) << "empty password: length 0";
    EXPECT_EQ(lib.KivSetPassword("Abc09"), 0u);
    d = LastData();
    EXPECT_EQ(fw->requests.back().frame[5], 50);
    // "Abc09" is sent as length 5, the five characters, then a zero byte.
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 7), (Bytes{5, 'A', 'b', 'c', '0', '9', 0}));

    EXPECT_EQ(lib.KivLogOut(), 0u);
    // The log-out frame is 7 bytes, only header and trailer with no data, and byte 5 is 21.
    EXPECT_EQ(fw->requests.back().frame.size(), 7u);
    EXPECT_EQ(fw->requests.back().frame[5], 21);
}

}  // namespace
}  // namespace zv
