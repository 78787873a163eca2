// Hardware monitor decoders and reads: the controller's own sensors and the
// sensors of SAS enclosures.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fake_transport.h"

namespace zv {
namespace test {
namespace {

std::vector<uint16_t> Values(const _HWMON_INFO& r) {
    std::vector<uint16_t> v;
    // The count is capped at the record's capacity, so a record pre-filled with 0xEE gives at most
    // kCapacity values instead of reading past the array.
    for (unsigned i = 0; i < r.count.get() && i < _HWMON_INFO::kCapacity; ++i) v.push_back(r.value[i].get());
    return v;
}

// F = 2, V = 3, T = 2, P = 2: fans at 4, voltages at 8, temperatures at 20,
// power status at 22, tail at 24.
Bytes MonitorReply(const Bytes& tail) {
    // The four count bytes are 2 fans, 3 voltage pairs (six words), 2 temperatures and 2 power
    // bytes. Words are little-endian, low byte first.
    Bytes r = {2, 3, 2, 2};
    // 0xFFFF is kept as it stands, as the expected fan values show.
    const uint16_t fans[2] = {3100, 0xFFFF};
    for (uint16_t f : fans) r.push_back(f & 0xFF), r.push_back(static_cast<uint8_t>(f >> 8));
    const uint16_t volts[6] = {12000, 12160, 5000, 4950, 3300, 3310};
    for (uint16_t v : volts) r.push_back(v & 0xFF), r.push_back(static_cast<uint8_t>(v >> 8));
    r.push_back(48);
    r.push_back(0x85);      // bit 0x80: counts as 0
    r.push_back(0x02);      // supply 1 present, supply 0 not
    r.push_back(0);
    r.insert(r.end(), tail.begin(), tail.end());
    return r;
}

TEST(HwMonDecode, KindsFromTheReplyLayout) {
    // A four-byte tail is read as a battery, with its last byte as the level (0x5A = 90). A
    // one-byte tail is the UPS value 7. With no tail, both kinds are empty.
    const Bytes battery = MonitorReply({0x55, 0xAA, 0x01, 0x5A});
    const Bytes ups = MonitorReply({0x07});
    const Bytes bare = MonitorReply({});
    // This checks the layout in the helper's comment: the first temperature byte lands at offset
    // 20.
    ASSERT_EQ(battery[20], 48);
    struct Case {
        const char* what;
        const Bytes* reply;
        uint8_t kind;
        std::vector<uint16_t> want;
    } cases[] = {
        {"fans", &bare, HWM_FANS, {3100, 0xFFFF}},
        {"voltages", &bare, HWM_VOLTAGES, {12000, 12160, 5000, 4950, 3300, 3310}},
        {"temperatures", &bare, HWM_TEMPERATURES, {48, 0}},
        {"power kept in place", &bare, HWM_POWER, {0, 2}},
        {"no tail: no ups", &bare, HWM_UPS, {}},
        {"no tail: no battery", &bare, HWM_BATTERY, {}},
        {"battery tail", &battery, HWM_BATTERY, {90}},
        {"battery tail is no ups", &battery, HWM_UPS, {}},
        {"ups byte", &ups, HWM_UPS, {7}},
        {"ups byte is no battery", &ups, HWM_BATTERY, {}},
        {"kind 7 stays empty", &battery, HWM_RESERVED, {}},
    };
    for (const Case& c : cases) {
        _HWMON_INFO r;
        // The record is filled with 0xEE, so a kind the decoder leaves unset shows up as wrong
        // values rather than a leftover zero.
        std::memset(&r, 0xEE, sizeof r);
        DecodeHWMonReply(c.reply->data(), static_cast<uint32_t>(c.reply->size()), c.kind, &r);
        EXPECT_EQ(Values(r), c.want) << c.what;
    }
}

TEST(HwMonDecode, CountsAreClampedToTheRecordAndTheReply) {
    // 255 fans announced, 255 present: 50 values kept.
    Bytes many = {255, 0, 0, 0};
    // Fan i is written as the word i, so after clamping to 50 the last kept value is 49.
    for (int i = 0; i < 255; ++i) many.push_back(static_cast<uint8_t>(i)), many.push_back(0);
    _HWMON_INFO r;
    DecodeHWMonReply(many.data(), static_cast<uint32_t>(many.size()), HWM_FANS, &r);
    EXPECT_EQ(r.count.get(), 50u);
    EXPECT_EQ(r.value[49].get(), 49u);
    // 30 voltage sensors: 25 pairs fit, none split.
    Bytes volts = {0, 30, 0, 0};
    // 30 pairs are 60 words; 50 fit, so 25 whole pairs are kept and none is split.
    volts.resize(4 + 4 * 30, 1);
    DecodeHWMonReply(volts.data(), static_cast<uint32_t>(volts.size()), HWM_VOLTAGES, &r);
    EXPECT_EQ(r.count.get(), 50u);

    // Counts beyond the reply: only what arrived is taken.
    const Bytes shortReply = {4, 2, 9, 3, 0x10, 0x00, 0x20};
    DecodeHWMonReply(shortReply.data(), static_cast<uint32_t>(shortReply.size()), HWM_FANS, &r);
    EXPECT_EQ(Values(r), (std::vector<uint16_t>{0x10}));
    for (uint8_t kind : {HWM_VOLTAGES, HWM_TEMPERATURES, HWM_POWER, HWM_UPS, HWM_BATTERY}) {
        DecodeHWMonReply(shortReply.data(), static_cast<uint32_t>(shortReply.size()), kind, &r);
        EXPECT_EQ(r.count.get(), 0u) << int(kind);
    }
    // A truncated battery block is no battery.
    Bytes cut = MonitorReply({0x55, 0xAA, 0x01});
    DecodeHWMonReply(cut.data(), static_cast<uint32_t>(cut.size()), HWM_BATTERY, &r);
    EXPECT_EQ(r.count.get(), 0u);
    // No reply at all decodes to an empty record.
    DecodeHWMonReply(nullptr, 0, HWM_FANS, &r);
    EXPECT_EQ(r.count.get(), 0u);
}

TEST(HwMonRead, FamilyAndArgumentChecks) {
    _HWMON_INFO r;
    Lib sas(3);
    // The SAS library (Lib(3)) is refused with 72. On Lib(2), kinds 0 and 8 and a null record are
    // refused with 6 before anything is sent.
    EXPECT_EQ(sas.KivGetHWMon(HWM_FANS, &r), 72u);
    Lib lib(2);
    EXPECT_EQ(lib.KivGetHWMon(0, &r), 6u);
    EXPECT_EQ(lib.KivGetHWMon(8, &r), 6u);
    EXPECT_EQ(lib.KivGetHWMon(HWM_FANS, nullptr), 6u);
    EXPECT_TRUE(lib.t->requests.empty());
    // A battery level byte of 0xFE is reported as kBatteryFailed, and the request itself carries
    // no data.
    lib.t->fixed[CMD_HWMON] = ReplyFrame(MonitorReply({0x55, 0xAA, 0x01, 0xFE}));
    ASSERT_EQ(lib.KivGetHWMon(HWM_BATTERY, &r), 0u);
    EXPECT_EQ(Values(r), (std::vector<uint16_t>{kBatteryFailed}));
    EXPECT_EQ(lib.t->Sent(CMD_HWMON), (std::vector<Bytes>{Bytes{}}));
    // A one-letter reply returns that letter's code: 79 for 'O'.
    lib.t->fixed[CMD_HWMON] = Letter('O');
    EXPECT_EQ(lib.KivGetHWMon(HWM_FANS, &r), 79u);
}

TEST(HwMonRead, ExternalSubsystemRecordIsTheRawReply) {
    Lib lib(2);
    _HWMON_7310 rec;
    // The record is read only when the system reports five drive slots. A null record is refused
    // with 6 as well, and nothing is sent.
    EXPECT_EQ(lib.KivGetHWMon7310(&rec), 6u);   // needs the five-slot model
    lib.Sys().driveSlotCount = 5;
    EXPECT_EQ(lib.KivGetHWMon7310(nullptr), 6u);
    EXPECT_TRUE(lib.t->requests.empty());
    // The record lies over the reply bytes: four header bytes, then little-endian words (0x1C 0x0C
    // = 3100). Each measured value checked is the second word of its pair, and the last two bytes
    // are the temperatures.
    Bytes reply = {1, 4, 2, 0, 0x1C, 0x0C,            // fan 3100
                   0xE0, 0x2E, 0x80, 0x2F,            // 12000, 12160
                   0x88, 0x13, 0x56, 0x13,            // 5000, 4950
                   0xE4, 0x0C, 0xEE, 0x0C,            // 3300, 3310
                   0xDC, 0x05, 0xDE, 0x05,            // 1500, 1502
                   41, 33};
    lib.t->fixed[CMD_HWMON] = ReplyFrame(reply);
    ASSERT_EQ(lib.KivGetHWMon7310(&rec), 0u);
    EXPECT_EQ(rec.fanRpm.get(), 3100u);
    EXPECT_EQ(rec.measured12V.get(), 12160u);
    EXPECT_EQ(rec.measured5V.get(), 4950u);
    EXPECT_EQ(rec.measured1V5.get(), 1502u);
    EXPECT_EQ(rec.controllerTemp, 41);
    EXPECT_EQ(rec.backplaneTemp, 33);
    // Bytes past the reply read zero.
    EXPECT_EQ(rec.rest[0], 0);
}

// ---- enclosure sensors --------------------------------------------------------------

// Enclosure 1 of a SAS controller: property, descriptors and readings.
struct EnclosurePeer {
    // Sensor counts per kind in request order: slots 2, voltages 2, fans 1, other 0, temperatures
    // 3, as the sSENSORS fields in the tests show.
    uint8_t counts[5] = {2, 2, 1, 0, 3};
    std::set<uint8_t> failingDescriptors;
    Bytes readings;
    Bytes battery = Letter('H');

    void Attach(FakeTransport& t) {
        // Byte 1 of the request picks the answer: 0 is the enclosure property, 1 the names for the
        // kind in byte 2, 2 the readings, and anything else gets the battery reply. Kinds in
        // failingDescriptors get 'O' instead of names.
        t.answer = [this](const FakeTransport::Request& r) -> Bytes {
            if (r.code != CMD_HWMON || r.data.size() < 2) return Bytes();
            switch (r.data[1]) {
                case 0: {
                    sGUI_ENC_PROPERTY p{};
                    std::memcpy(p.vendor, "Movra", 5);
                    p.enclosureType = 1;
                    std::memcpy(p.sensorCount, counts, 5);
                    return ReplyFrame(RecordBytes(p));
                }
                case 1: {
                    if (failingDescriptors.count(r.data.at(2))) return Letter('O');
                    // The names are 32 entries of 24 bytes each, "K<kind>S<index>" zero-padded,
                    // 768 bytes in all.
                    Bytes names(768, 0);
                    for (int i = 0; i < 32; ++i) {
                        std::string n = "K" + std::to_string(r.data[2]) + "S" + std::to_string(i);
                        std::memcpy(names.data() + 24 * i, n.data(), n.size());
                    }
                    return ReplyFrame(names);
                }
                case 2: return ReplyFrame(readings);
                default: return battery;
            }
        };
    }
};

Bytes Words(std::initializer_list<int32_t> v) {
    Bytes b;
    for (int32_t x : v) {
        uint8_t w[4];
        // Each value takes four bytes written by wr32.
        wr32(w, static_cast<uint32_t>(x));
        b.insert(b.end(), w, w + 4);
    }
    return b;
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Name(const uint8_t (&n)[kSensorNameLen]) { return std::string(FwText<kSensorNameLen>(n).c_str()); }

TEST(EnclosureSensors, ReadingsAreConsumedInKindOrder) {
    Lib lib(3);
    EnclosurePeer peer;
    // voltage A A B B, fan A B, temperature A A A B B B
    peer.readings = Words({12000, 5000, 1, 2, 4100, 3, -20, 38, 40, 4, 5, 6});
    // Levels 65..84 in a one-byte reply would read as status letters, so
    // the battery reply is longer than one byte.
    peer.battery = ReplyFrame(Bytes{77, 0, 0, 0});
    peer.Attach(*lib.t);
    sSENSORS s;
    // Readings are taken kind by kind, each kind's A values before its B values. Voltages take
    // 12000, 5000 and then 1, 2; the fan takes 4100 and then 3; temperatures take -20, 38, 40 and
    // then 4, 5, 6. Slots take none, and the reading -20 is reported as kTemperatureNotAvailable.
    ASSERT_EQ(lib.KivGetEnclosureHwMonitor(1, &s), 0u);
    EXPECT_EQ(s.slots.count, 2);
    EXPECT_EQ(Name(s.slots.name[1]), "K0S1");
    EXPECT_EQ(s.voltage.count, 2);
    EXPECT_EQ(s.voltage.SignedA(1), 5000);
    EXPECT_EQ(s.voltage.SignedB(0), 1);
    EXPECT_EQ(Name(s.voltage.name[0]), "K1S0");
    EXPECT_EQ(s.fan.count, 1);
    EXPECT_EQ(s.fan.SignedA(0), 4100);
    EXPECT_EQ(s.other.count, 0);
    EXPECT_EQ(s.temperature.count, 3);
    EXPECT_EQ(s.temperature.SignedA(0), kTemperatureNotAvailable);
    EXPECT_EQ(s.temperature.SignedA(2), 40);
    EXPECT_EQ(s.temperature.SignedB(2), 6);
    // The battery is one more sensor, with a fixed name and the level from the battery reply's
    // first byte.
    EXPECT_EQ(s.battery.count, 1);
    EXPECT_EQ(Name(s.battery.name[0]), "Battery Status");
    EXPECT_EQ(s.battery.SignedA(0), 77);
}

TEST(EnclosureSensors, FailedDescriptorLeavesKindEmptyAndReadingsUnconsumed) {
    Lib lib(3);
    EnclosurePeer peer;
    // The names of kind 1, the voltages, fail, so the readings start with the fan's values.
    peer.failingDescriptors = {1};
    peer.readings = Words({4100, 3, -20, 38, 40, 4, 5, 6});   // voltages are not read
    peer.Attach(*lib.t);
    sSENSORS s;
    ASSERT_EQ(lib.KivGetEnclosureHwMonitor(1, &s), 0u);   // no battery: 72 counts as success
    EXPECT_EQ(s.voltage.count, 0);
    EXPECT_EQ(s.fan.SignedA(0), 4100);
    EXPECT_EQ(s.temperature.SignedA(1), 38);
    EXPECT_EQ(s.battery.count, 0);
}

TEST(EnclosureSensors, CountsClampedAndShortReadingsReadZero) {
    Lib lib(3);
    EnclosurePeer peer;
    peer.counts[0] = 0;
    peer.counts[1] = 40;   // more than the record holds
    peer.counts[2] = 1;
    peer.counts[4] = 0;
    Bytes r;
    // The readings are 40 A values 1000..1039 and then 40 B values 2000..2039. Only 32 voltages
    // are kept, but all 80 words are consumed.
    for (int i = 0; i < 40; ++i) r = Cat(r, Words({1000 + i}));
    for (int i = 0; i < 40; ++i) r = Cat(r, Words({2000 + i}));
    r = Cat(r, Words({5555}));   // the fan's value A; its B is missing
    peer.readings = r;
    peer.Attach(*lib.t);
    sSENSORS s;
    ASSERT_EQ(lib.KivGetEnclosureHwMonitor(1, &s), 0u);
    EXPECT_EQ(s.voltage.count, 32);
    EXPECT_EQ(s.voltage.SignedA(31), 1031);
    EXPECT_EQ(s.voltage.SignedB(31), 2031);   // B starts after all 40 values A
    EXPECT_EQ(s.fan.count, 1);
    EXPECT_EQ(s.fan.SignedA(0), 5555);
    // The fan's missing B word reads zero.
    EXPECT_EQ(s.fan.SignedB(0), 0);
}

TEST(EnclosureSensors, ChecksBeforeAnyExchange) {
    sSENSORS s;
    uint8_t buf[16];
    Lib sata(2);
    // Enclosure reads need the SAS family; the SATA library refuses both reads with 72.
    EXPECT_EQ(sata.KivGetEnclosureHwMonitor(0, &s), 72u);
    EXPECT_EQ(sata.KivGetEnclosureDescriptor(0, 0, buf, sizeof buf), 72u);
    Lib lib(3);   // two enclosures: 0, 1 and 2 (the controller)
    EXPECT_EQ(lib.KivGetEnclosureHwMonitor(0, nullptr), 6u);
    // Enclosure 3 is past the last one, kind 5 is past the last sensor kind, and null or
    // zero-length buffers are refused. All of these give 6 and send no request.
    EXPECT_EQ(lib.KivGetEnclosureHwMonitor(3, &s), 6u);
    EXPECT_EQ(lib.KivGetEnclosureDescriptor(3, 0, buf, sizeof buf), 6u);
    EXPECT_EQ(lib.KivGetEnclosureDescriptor(0, 5, buf, sizeof buf), 6u);
    EXPECT_EQ(lib.KivGetEnclosureDescriptor(0, 0, nullptr, 16), 6u);
    EXPECT_EQ(lib.KivGetEnclosureDescriptor(0, 0, buf, 0), 6u);
    EXPECT_TRUE(sata.t->requests.empty());
    EXPECT_TRUE(lib.t->requests.empty());
}

TEST(EnclosureSensors, DescriptorLargerThanTheBufferIs12) {
    Lib lib(3);
    EnclosurePeer peer;
    peer.Attach(*lib.t);
    uint8_t buf[100];
    std::memset(buf, 0xAB, sizeof buf);
    // The descriptor's 768 bytes do not fit in 100, so the read returns 12 and the buffer is left
    // zeroed. The request still went out, carrying enclosure 2, function 1 and kind 4.
    EXPECT_EQ(lib.KivGetEnclosureDescriptor(2, 4, buf, sizeof buf), 12u);
    EXPECT_EQ(buf[0], 0);   // zeroed, nothing copied
    EXPECT_EQ(lib.t->Sent(CMD_HWMON), (std::vector<Bytes>{{2, 1, 4}}));
    uint8_t big[1024];
    ASSERT_EQ(lib.KivGetEnclosureDescriptor(2, 4, big, sizeof big), 0u);
    // The second name starts 24 bytes in, and big[768], just past the 768-byte reply, is zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(big + 24)), "K4S1");
    EXPECT_EQ(big[768], 0);
}

}  // namespace
}  // namespace test
}  // namespace zv
