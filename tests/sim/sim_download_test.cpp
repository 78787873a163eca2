// The simulated controller's firmware store: blocks taken in order with the
// last-block mark, blocks out of order or twice refused, the image staged
// until a restart installs it, a scenario's failing block, and the scenario
// keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/firmware.h"
#include "sim_test_util.h"
#include "util/crc32.h"

namespace zv {
namespace {

using simtest::ExtData;
using simtest::MustParse;
using simtest::Request;
using simtest::StatusOf;
using Bytes = std::vector<uint8_t>;

// The request of block `block` carrying `bytes`, as the tool lays it out.
Bytes BlockRequest(uint32_t block, const Bytes& bytes, bool last) {
    // The data is 14 bytes longer than the block. The block number's low byte goes at 11 and its
    // next seven bits at 12, with 0x80 marking the last block. For example, block 300 (0x12C) sent
    // last gives 0x2C and 0x81. Block numbers therefore stop at 32767.
    Bytes d = ExtData(EXT_UPDATE_FW, kExtSignature, bytes.size() + 14);
    d[11] = static_cast<uint8_t>(block);
    d[12] = static_cast<uint8_t>(((block >> 8) & 0x7F) | (last ? 0x80 : 0));
    std::copy(bytes.begin(), bytes.end(), d.begin() + 13);
    return Request(CMD_EXTENDED, d);
}

char Send(sim::SimController& c, const Bytes& frame) { return StatusOf(c.HandleFrame(frame.data(), frame.size())); }

Bytes Image(size_t n, uint8_t seed) {
    Bytes b(n);
    // Bytes follow seed + 3i truncated to 8 bits, so a seed fixes the whole image.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 3);
    return b;
}

// Sends an image block by block; the letters answered.
std::string Download(sim::SimController& c, const Bytes& img) {
    std::string letters;
    // Rounds up to whole 512-byte blocks: 1300 bytes give three blocks of 512, 512 and 276, and
    // only the third carries the last mark.
    const size_t blocks = (img.size() + 511) / 512;
    for (size_t k = 0; k < blocks; ++k) {
        const size_t n = std::min<size_t>(512, img.size() - 512 * k);
        letters += Send(c, BlockRequest(static_cast<uint32_t>(k), Bytes(img.begin() + 512 * k, img.begin() + 512 * k + n),
                                        k + 1 == blocks));
    }
    return letters;
}

uint32_t Crc(const Bytes& b) {
    Crc32 c;
    c.AddData(b.data(), static_cast<uint32_t>(b.size()));
    return c.GetCrc32();
}

sim::SimController Controller(const std::string& extra = "") {
    // A minimal scenario with `reset_ms = 0` plus any extra keys, and a millisecond clock that
    // always reads 0.
    sim::SimController c(MustParse("[controller]\nreset_ms = 0\n" + extra).state);
    c.SetMillisecondClock([] { return uint64_t{0}; });
    return c;
}

}  // namespace

// 1300 bytes give three 'A' answers. The image is then staged with its CRC but not installed, with
// one download and one log line. `fw` is a reference into the state, so the checks after `Restart`
// read the updated store.
TEST(SimFirmwareStore, TakesBlocksInOrderAndStagesTheImageUntilARestart) {
    sim::SimController c = Controller();
    std::vector<std::string> log;
    c.SetLog([&](const std::string& l) { log.push_back(l); });
    const Bytes img = Image(1300, 5);
    EXPECT_EQ("AAA", Download(c, img));
    const sim::SimFirmwareStore& fw = c.State().firmwareStore;
    ASSERT_TRUE(fw.staged.present);
    EXPECT_EQ(img, fw.staged.bytes);
    EXPECT_EQ(Crc(img), fw.staged.crc32);
    EXPECT_FALSE(fw.installed.present);
    EXPECT_EQ(1u, fw.downloads);
    ASSERT_EQ(1u, log.size());
    char crc[16];
    // The log must show the CRC as 0x followed by eight uppercase hex digits.
    std::snprintf(crc, sizeof crc, "0x%08X", Crc(img));
    EXPECT_NE(std::string::npos, log[0].find("1300 bytes, CRC-32 " + std::string(crc))) << log[0];

    c.Restart();
    EXPECT_TRUE(fw.installed.present);
    EXPECT_EQ(Crc(img), fw.installed.crc32);
    EXPECT_FALSE(fw.staged.present);
    EXPECT_EQ(1u, fw.installs);
    ASSERT_EQ(2u, log.size());
    EXPECT_NE(std::string::npos, log[1].find("installed: 1300 bytes")) << log[1];
    // A restart without a new image installs nothing.
    c.Restart();
    EXPECT_EQ(1u, fw.installs);
}

// An image whose first 16 bytes hold a version string sets `sys.firmwareVersion` only at the
// restart that installs it. The 10-byte image that follows has no version string, so the version
// stays.
TEST(SimFirmwareStore, AnImageStartingWithAVersionRunsAsThatVersion) {
    sim::SimController c = Controller("firmware = V1.56 2021-03-02\n");
    Bytes img = Image(600, 1);
    std::memcpy(img.data(), "V1.60 2025-01-01", 16);
    EXPECT_EQ("AA", Download(c, img));
    EXPECT_EQ(0, std::memcmp(c.State().sys.firmwareVersion, "V1.56 2021-03-02", 16)) << "not before the restart";
    c.Restart();
    EXPECT_EQ(0, std::memcmp(c.State().sys.firmwareVersion, "V1.60 2025-01-01", 16));
    // Any other image leaves the version.
    EXPECT_EQ("A", Download(c, Image(10, 2)));
    c.Restart();
    EXPECT_EQ(0, std::memcmp(c.State().sys.firmwareVersion, "V1.60 2025-01-01", 16));
}

// Out-of-order, repeated or early-short blocks are answered 'R', and once refused every later
// block is refused too. Blocks of 0 or more than 512 bytes are answered 'G'. Refused blocks still
// count in `blocksArrived`. Something is staged only where a last block was accepted before the
// refusal.
TEST(SimFirmwareStore, BlocksOutOfOrderOrTwiceEndTheDownload) {
    const Bytes full = Image(512, 9), part = Image(100, 4);
    struct Case {
        const char* what;
        std::vector<Bytes> requests;
        std::string letters;
        bool staged = false;   // an image was completed before the refusal
    };
    const Case cases[] = {
        {"a block skipped", {BlockRequest(0, full, false), BlockRequest(2, part, true)}, "AR"},
        {"a block twice", {BlockRequest(0, full, false), BlockRequest(1, full, false), BlockRequest(1, full, false)}, "AAR"},
        {"no block 0 first", {BlockRequest(1, part, true)}, "R"},
        {"a short block before the last", {BlockRequest(0, part, false), BlockRequest(1, part, true)}, "RR"},
        {"after a refusal, the rest is refused too",
         {BlockRequest(0, full, false), BlockRequest(2, full, false), BlockRequest(1, part, true)}, "ARR"},
        {"a block after the last", {BlockRequest(0, part, true), BlockRequest(1, part, true)}, "AR", true},
        {"a block of 513 bytes", {BlockRequest(0, Image(513, 1), true)}, "G"},
        {"a block without bytes", {BlockRequest(0, Bytes(), true)}, "G"},
    };
    for (const Case& k : cases) {
        sim::SimController c = Controller();
        std::string letters;
        for (const Bytes& r : k.requests) letters += Send(c, r);
        EXPECT_EQ(k.letters, letters) << k.what;
        const sim::SimFirmwareStore& fw = c.State().firmwareStore;
        EXPECT_EQ(k.requests.size(), fw.blocksArrived) << k.what;
        EXPECT_EQ(k.staged, fw.staged.present) << k.what;
    }
    // Block 0 starts over: a download that failed can be sent again.
    sim::SimController c = Controller();
    EXPECT_EQ('A', Send(c, BlockRequest(0, full, false)));
    EXPECT_EQ('R', Send(c, BlockRequest(3, full, false)));
    EXPECT_EQ("AA", Download(c, Image(700, 3)));
    EXPECT_EQ(Image(700, 3), c.State().firmwareStore.staged.bytes);
}

// `Restart` drops a partial download: the next block 1 has no block 0 before it and is refused.
TEST(SimFirmwareStore, ARestartInTheMiddleLosesTheDownload) {
    sim::SimController c = Controller();
    EXPECT_EQ('A', Send(c, BlockRequest(0, Image(512, 1), false)));
    c.Restart();
    EXPECT_EQ('R', Send(c, BlockRequest(1, Image(10, 1), true)));
    EXPECT_FALSE(c.State().firmwareStore.staged.present);
    EXPECT_FALSE(c.State().firmwareStore.installed.present);
}

// Blocks 0 and 1 are accepted, and block 2 is answered with the scenario's letter in upper case,
// leaving nothing staged. A four-block image fails the same way, and its fourth block is then
// refused. With block 0 failing and no status given, the answer is 'R'.
TEST(SimFirmwareStore, AScenarioFailsBlockK) {
    sim::SimController c = Controller("firmware_fail_block = 2\nfirmware_fail_status = p\n");
    EXPECT_EQ("AAP", Download(c, Image(3 * 512, 7)).substr(0, 3));
    EXPECT_FALSE(c.State().firmwareStore.staged.present);
    // Every download fails there.
    EXPECT_EQ("AAPR", Download(c, Image(4 * 512, 7)));

    sim::SimController r = Controller("firmware_fail_block = 0\n");
    EXPECT_EQ("R", Download(r, Image(10, 1)));

    const struct {
        const char* keys;
        const char* message;
    } bad[] = {
        {"firmware_fail_block = 32768\n", "'firmware_fail_block' needs a number from 0 to 32767"},
        {"firmware_fail_block = -1\n", "'firmware_fail_block' needs a number"},
        {"firmware_fail_status = A\n", "firmware_fail_status must be a letter B to T"},
        {"firmware_fail_status = RR\n", "firmware_fail_status must be a letter B to T"},
        {"firmware_fail_status = U\n", "firmware_fail_status must be a letter B to T"},
    };
    for (const auto& b : bad) {
        sim::Scenario sc;
        std::string err;
        EXPECT_FALSE(sim::ParseScenario(std::string("[controller]\n") + b.keys, "t.scn", &sc, &err)) << b.keys;
        EXPECT_NE(std::string::npos, err.find("t.scn:2: ")) << err;
        EXPECT_NE(std::string::npos, err.find(b.message)) << err;
    }
}

// With a password set, the block is answered 'M' and, unlike refused blocks, is not counted in
// `blocksArrived`.
TEST(SimFirmwareStore, ThePasswordGuardsTheDownload) {
    sim::SimController c = Controller("password = Secret1\n");
    EXPECT_EQ('M', Send(c, BlockRequest(0, Image(10, 1), true)));
    EXPECT_EQ(0u, c.State().firmwareStore.blocksArrived);
}

}  // namespace zv
