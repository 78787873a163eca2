// The firmware download: the block requests byte for byte for images of
// several sizes (numbering, the last-block mark, the byte after a short last
// block), the refusals that send nothing, a failing block ending the
// download, progress, the file form with its file checks, the version
// number of updatefw and the debug-dump mask of download blocks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_transport.h"
#include "hooked_fs.h"
#include "kivlib/firmware.h"
#include "proc.h"

using namespace zv;
using namespace zv::test;

namespace {

// Byte i is (i * 131 + 7) XOR (i >> 9). The second term changes every 512 bytes, so equal offsets
// in different blocks usually hold different bytes, and a block sent from the wrong place fails
// the byte compares below.
Bytes Image(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 131 + 7) ^ (i >> 9));
    return b;
}

// A library whose firmware answers every request "A", or `letter` for the
// block numbered `failAt`.
struct DownloadLib : Lib {
    // Exactly 16 bytes are copied whatever the text's length, so a caller must pass at least 16
    // readable bytes. The default text is 16 characters; the file test pads shorter versions into
    // a zeroed 17-byte buffer for this reason.
    explicit DownloadLib(const char* version = "V1.56 2021-03-02") {
        std::memcpy(Sys().firmwareVersion, version, 16);
    }
    void FailBlock(uint32_t failAt, char letter) {
        // The block number is read in two parts: the low byte at data offset 11 and the high seven
        // bits at offset 12, with the last-block mark 0x80 masked off so that failAt also matches
        // the last block. For failAt 2, the request whose bytes 11 and 12 are 2 and 0 (or 0x80 if
        // it is the last block) gets the letter.
        t->answer = [=](const FakeTransport::Request& r) {
            // The size test comes first, so offsets 9, 11 and 12 are read only on requests long
            // enough to hold them.
            if (r.code == CMD_EXTENDED && r.data.size() > 12 && r.data[9] == EXT_UPDATE_FW &&
                (r.data[11] | ((r.data[12] & 0x7F) << 8)) == static_cast<int>(failAt))
                return Letter(letter);
            return Bytes();
        };
    }
    std::vector<Bytes> Blocks() const {
        // Only extended requests whose function byte at offset 9 is the firmware-update code count
        // as blocks, kept in the order they were sent.
        std::vector<Bytes> out;
        for (const Bytes& d : t->Sent(CMD_EXTENDED))
            if (d.size() > 9 && d[9] == EXT_UPDATE_FW) out.push_back(d);
        return out;
    }
};

// A transport that answers "A" and keeps only what a 32768-block download
// needs checking: each block's length and number bytes.
class CountingFirmware : public KivInterface {
public:
    struct Seen {
        uint32_t length;
        uint8_t low, high;
        uint8_t first, last;   // first and last image byte
    };
    std::vector<Seen> blocks;
    // The request's data begins 6 bytes into the frame, and the frame carries 7 bytes beyond it,
    // so len is the data length. With 13 header bytes, n image bytes and one byte after them, a
    // full block gives len 526; its first image byte is d[13] and its last is d[len - 2].
    int32_t syncSend(_IF_CMD_BLOCK* b) override {
        const uint8_t* d = b->writeBuffer + 6;
        const uint32_t len = static_cast<uint32_t>(b->writeLength) - 7;
        blocks.push_back(Seen{len, d[11], d[12], d[13], d[len - 2]});
        // Every block gets the same one-letter answer: its bytes are copied into the read buffer
        // and their count is returned as the received length.
        const Bytes a = Letter('A');
        std::memcpy(b->readBuffer, a.data(), a.size());
        return static_cast<int32_t>(a.size());
    }
    int32_t getMTU() override { return 1400; }
    intptr_t getDeviceHandle() override { return 0; }
};

class Recorder : public DownloadProgress {
public:
    // Holds one (sent, total) pair per call, in call order, so a test can compare the whole
    // sequence at once.
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    void Blocks(uint32_t sent, uint32_t total) override { calls.emplace_back(sent, total); }
};

}  // namespace

TEST(FirmwareDownload, BlocksAreLaidOutInOneRequestArea) {
    // The sizes cover one short block, a block one byte short of full, exactly one full block, a
    // full block plus a one-byte block, two full blocks, and three blocks whose last holds 276
    // bytes.
    for (size_t size : {1u, 511u, 512u, 513u, 1024u, 1300u}) {
        SCOPED_TRACE("image of " + std::to_string(size) + " bytes");
        DownloadLib lib;
        const Bytes img = Image(size);
        ASSERT_EQ(0u, lib.KivUpdateFirmware(img.data(), static_cast<uint32_t>(size)));
        const std::vector<Bytes> blocks = lib.Blocks();
        // Blocks carry 512 image bytes each, and the last takes the rest: 1300 bytes give (1300 +
        // 511) / 512 = 3 blocks.
        ASSERT_EQ((size + 511) / 512, blocks.size());
        ASSERT_EQ(blocks.size(), lib.t->requests.size()) << "nothing but blocks is sent";
        for (size_t k = 0; k < blocks.size(); ++k) {
            const Bytes& d = blocks[k];
            const size_t n = std::min<size_t>(512, size - 512 * k);
            // A block is 13 header bytes, its image bytes and one byte after them: 526 bytes for a
            // full block, 290 for the 276-byte tail of a 1300-byte image.
            ASSERT_EQ(n + 14, d.size()) << "block " << k;
            // Offset 0 holds 8, the length of the signature in offsets 1 to 8; offsets 9 and 10
            // are zero for the download function.
            EXPECT_EQ(8, d[0]);
            EXPECT_EQ(0, std::memcmp(d.data() + 1, kExtSignature, 8));
            EXPECT_EQ(0, d[9]) << "function 0";
            EXPECT_EQ(0, d[10]);
            EXPECT_EQ(k & 0xFF, d[11]);
            // Block k's number is split over offsets 11 and 12, and only the last block sets 0x80
            // in offset 12: with three blocks, block 2 has 2 and 0x80.
            EXPECT_EQ(((k >> 8) & 0x7F) | (k + 1 == blocks.size() ? 0x80 : 0), d[12]);
            EXPECT_EQ(0, std::memcmp(d.data() + 13, img.data() + 512 * k, n)) << "block " << k;
        }
    }
}

TEST(FirmwareDownload, TheByteAfterTheBlockIsWhatTheAreaHeld) {
    const Bytes img = Image(1300);
    struct Case {
        size_t size;
        size_t block;
        size_t length;      // data bytes of that block
        uint8_t high;       // its block number's high byte
        int trailing;       // the byte after its image bytes
    };
    // The byte after a short block is whatever the request area last held at that offset. For 1300
    // bytes, block 1 wrote image bytes 512..1023 at offsets 13..524. Block 2 holds 276 bytes at
    // 13..288, so offset 289 still has image byte 512 + 276 from block 1.
    const Case cases[] = {
        {1, 0, 15, 0x80, 0},             // one short block: the area was zero there
        {511, 0, 525, 0x80, 0},
        {512, 0, 526, 0x80, 0},          // a full block: one byte past the area, zero
        {513, 0, 526, 0x00, 0},
        {513, 1, 15, 0x80, img[1]},      // block 0 left image byte 1 at offset 14
        {1024, 1, 526, 0x80, 0},
        {1300, 2, 290, 0x80, img[512 + 276]},
    };
    // Each case uses a new library, so the bytes left in the area come only from earlier blocks of
    // the same download.
    for (const Case& c : cases) {
        DownloadLib lib;
        ASSERT_EQ(0u, lib.KivUpdateFirmware(img.data(), static_cast<uint32_t>(c.size)));
        const std::vector<Bytes> blocks = lib.Blocks();
        ASSERT_LT(c.block, blocks.size());
        const Bytes& d = blocks[c.block];
        ASSERT_EQ(c.length, d.size()) << c.size << "/" << c.block;
        EXPECT_EQ(c.high, d[12]) << c.size << "/" << c.block;
        EXPECT_EQ(c.trailing, d.back()) << c.size << "/" << c.block;
    }
}

TEST(FirmwareDownload, SixteenMebibytesIsTheLargestImage) {
    // The buffer is one byte longer than the largest image, so the same buffer serves the refused
    // call below.
    const Bytes img = Image(kFwMaxImageBytes + 1);
    TestLib lib;
    // The pointer is kept after Bind so the recorded blocks can be read and cleared later in the
    // test.
    auto* fw = new CountingFirmware;
    lib.Bind(fw);
    ASSERT_EQ(0u, lib.KivUpdateFirmware(img.data(), kFwMaxImageBytes));
    // 16 MiB is 32768 blocks of 512 bytes, and the highest number, 32767, still fits in 15 bits.
    ASSERT_EQ(32768u, fw->blocks.size());
    // Block 256 is the first whose number needs the high byte: low 0x00, high 0x01.
    EXPECT_EQ(0x00, fw->blocks[256].low);
    EXPECT_EQ(0x01, fw->blocks[256].high);
    EXPECT_EQ(0xFE, fw->blocks[32766].low);
    EXPECT_EQ(0x7F, fw->blocks[32766].high);
    // Block 32767 is 0x7FFF; with the last-block mark, its high byte becomes 0x7F | 0x80 = 0xFF.
    EXPECT_EQ(0xFF, fw->blocks[32767].low);
    EXPECT_EQ(0xFF, fw->blocks[32767].high) << "block 32767 with the last-block mark";
    // The last image byte sits at the end of the last full block, one byte before the trailing
    // byte.
    EXPECT_EQ(img[kFwMaxImageBytes - 1], fw->blocks[32767].last);
    for (const auto& b : fw->blocks) ASSERT_EQ(526u, b.length);

    // One byte more would need block number 32768, which 15 bits cannot
    // carry: refused with nothing sent, like an empty or absent image.
    fw->blocks.clear();
    // Refusals return 6, and the empty record checked below shows that no block was sent.
    EXPECT_EQ(6u, lib.KivUpdateFirmware(img.data(), kFwMaxImageBytes + 1));
    EXPECT_EQ(6u, lib.KivUpdateFirmware(img.data(), 0));
    EXPECT_EQ(6u, lib.KivUpdateFirmware(static_cast<const uint8_t*>(nullptr), 100));
    EXPECT_TRUE(fw->blocks.empty());
}

TEST(FirmwareDownload, AFailingBlockEndsTheDownload) {
    const Bytes img = Image(5 * 512);
    for (char letter : {'R', 'P', 'L'}) {
        DownloadLib lib;
        // Block 2 of 5 answers with the letter. The download returns that letter's character code
        // after sending blocks 0 to 2.
        lib.FailBlock(2, letter);
        Recorder progress;
        lib.SetDownloadProgress(&progress);
        EXPECT_EQ(static_cast<uint32_t>(letter), lib.KivUpdateFirmware(img.data(), 5 * 512));
        EXPECT_EQ(3u, lib.Blocks().size()) << "no block after the failing one";
        // A report comes before each block is sent, so the failing block 2 was reported, but no
        // final (5, 5) follows.
        const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 5}, {1, 5}, {2, 5}};
        EXPECT_EQ(expected, progress.calls);
    }
    // A transport failure ends it too.
    DownloadLib lib;
    // Block 1 gets no scripted answer and is left to the fallback step, a receive timeout. The
    // download then returns 20 after sending blocks 0 and 1.
    lib.t->answer = [&](const FakeTransport::Request& r) {
        return r.data.size() > 11 && r.data[11] == 1 ? Bytes() : Letter('A');
    };
    lib.t->fallback = FakeTransport::Step{IF_ERR_RECV_TIMEOUT, {}};
    EXPECT_EQ(20u, lib.KivUpdateFirmware(img.data(), 5 * 512));
    EXPECT_EQ(2u, lib.Blocks().size());
}

TEST(FirmwareDownload, ProgressCountsEveryBlockTaken) {
    DownloadLib lib;
    Recorder progress;
    lib.SetDownloadProgress(&progress);
    // 1025 bytes make three blocks (512, 512 and 1), so there are four reports: one before each
    // block and a last one with sent equal to total.
    const Bytes img = Image(1025);
    ASSERT_EQ(0u, lib.KivUpdateFirmware(img.data(), 1025));
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 3}, {1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(expected, progress.calls);
}

// A progress that asks to stop ends the download before the next block:
// the image is never whole on the firmware's side.
TEST(FirmwareDownload, AStopEndsItBetweenBlocks) {
    // Stop is consulted after a report and reads the latest one, so it relies on Blocks having
    // been called at least once. With m_n 2, the reports (0, 5) and (1, 5) let blocks 0 and 1 go,
    // and (2, 5) stops before block 2, leaving exactly m_n blocks sent.
    class StopAfter : public Recorder {
    public:
        explicit StopAfter(uint32_t n) : m_n(n) {}
        bool Stop() override { return calls.back().first >= m_n; }

    private:
        uint32_t m_n;
    };
    const Bytes img = Image(5 * 512);
    for (uint32_t after : {0u, 2u, 4u}) {
        DownloadLib lib;
        StopAfter progress(after);
        lib.SetDownloadProgress(&progress);
        // A stop returns 1, whichever report triggered it.
        EXPECT_EQ(1u, lib.KivUpdateFirmware(img.data(), 5 * 512)) << after;
        EXPECT_EQ(after, lib.Blocks().size()) << "no block after the stop";
        // Offset 12 is the high number byte. With the stop coming at 4 at the latest, block 4, the
        // only one carrying the mark, is never sent.
        for (const Bytes& b : lib.Blocks()) EXPECT_EQ(0, b[11 + 1] & 0x80) << "the last block never went";
    }
}

TEST(FirmwareDownloadFile, TheFileIsCheckedWholeBeforeABlockIsSent) {
    zvtest::TempDir dir;
    const Bytes img = Image(1500);
    zvtest::WriteFile(dir.file("fw.bin"), std::string(img.begin(), img.end()));
    zvtest::WriteFile(dir.file("empty.bin"), "");
    ASSERT_EQ(0, ::mkdir(dir.file("folder").c_str(), 0700));
    zvtest::WriteFile(dir.file("big.bin"), "");
    // The file is grown sparse to one byte past the largest image, so the size check is tested
    // without writing 16 MiB of data.
    ASSERT_EQ(0, ::truncate(dir.file("big.bin").c_str(), kFwMaxImageBytes + 1));
    // A 512-character path is refused as an argument with 6; 511 characters pass that check and
    // fail at the lookup with 7.
    const std::string longPath = "/" + std::string(511, 'a');   // 512 characters

    struct Case {
        const char* version;
        std::string path;
        uint32_t rc;
        size_t blocks;
    };
    // The version is checked before the file: 1.42 gives 72 even with a good file, 1.43 is the
    // lowest that downloads, and a lower-case v is accepted. A 1500-byte file is three blocks.
    // Missing files and folders give 7; empty, oversized, 512-character and empty paths give 6.
    const Case cases[] = {
        {"V1.42 2009-01-01", dir.file("fw.bin"), 72, 0},   // too old, whatever the file
        {"V1.43 2009-06-01", dir.file("fw.bin"), 0, 3},
        {"v1.56", dir.file("fw.bin"), 0, 3},
        {"V1.56", dir.file("missing.bin"), 7, 0},
        {"V1.56", dir.file("folder"), 7, 0},
        {"V1.56", dir.file("empty.bin"), 6, 0},
        {"V1.56", dir.file("big.bin"), 6, 0},
        {"V1.56", longPath, 6, 0},
        {"V1.56", longPath.substr(0, 511), 7, 0},   // 511 characters is a path, just not there
        {"V1.56", "", 6, 0},
    };
    for (const Case& c : cases) {
        // The buffer is 17 zeroed bytes, so the 16-byte copy in DownloadLib never reads past a
        // short version text.
        char version[17] = {0};
        std::strncpy(version, c.version, 16);
        DownloadLib lib(version);
        EXPECT_EQ(c.rc, lib.KivUpdateFirmware(c.path.c_str())) << c.version << " " << c.path.size();
        EXPECT_EQ(c.blocks, lib.Blocks().size()) << c.version << " " << c.path.size();
    }
    DownloadLib lib;
    // A null path is refused like an empty one.
    EXPECT_EQ(6u, lib.KivUpdateFirmware(static_cast<const char*>(nullptr)));

    // The bytes sent are the file's.
    DownloadLib sent;
    ASSERT_EQ(0u, sent.KivUpdateFirmware(dir.file("fw.bin").c_str()));
    const std::vector<Bytes> blocks = sent.Blocks();
    ASSERT_EQ(3u, blocks.size());
    // The third block of a 1500-byte file holds the last 1500 - 1024 = 476 image bytes, starting
    // at image offset 1024.
    EXPECT_EQ(0, std::memcmp(blocks[2].data() + 13, img.data() + 1024, 476));
}

TEST(FirmwareDownloadFile, AFileThatChangesWhileReadSendsNothing) {
    zvtest::TempDir dir;
    const std::string path = dir.file("fw.bin");
    zvtest::WriteFile(path, std::string(4000, 'f'));
    zvtest::HookedFs fs;
    bool grown = false;
    // Each read is capped at 1000 bytes, so 4000 bytes need several reads. After the first read,
    // the file is replaced once by 4001 bytes of other content while it is still being read.
    fs.onRead = [&](int fd, void* buf, size_t n, ssize_t* r) {
        *r = ::read(fd, buf, n < 1000 ? n : 1000);
        if (!grown) zvtest::WriteFile(path, std::string(4001, 'g'));   // rewritten, one byte longer
        grown = true;
        return true;
    };
    DownloadLib lib;
    lib.SetFileSystem(&fs);
    // The change is reported as 7, and no request of any kind has been sent.
    EXPECT_EQ(7u, lib.KivUpdateFirmware(path.c_str()));
    EXPECT_TRUE(lib.t->requests.empty());
}

TEST(FirmwareVersion, NumberFromCharactersOneThreeAndFour) {
    const struct {
        const char* text;
        uint32_t number;
    } cases[] = {
        {"V1.49 2013-10-01", 149}, {"V1.43", 143}, {"V1.44", 144}, {"V2.10", 210},
        {"v1.56", 156},            {"V1.4x", 14},  {"Vx.49", 0},   {"", 0},
    };
    // The number is built from the digits at text offsets 1, 3 and 4, and reading stops at the
    // first non-digit. "V1.49" gives 1, 4, 9 = 149; "V1.4x" stops at x with 14; "Vx.49" and the
    // empty text have no first digit and give 0.
    for (const auto& c : cases) {
        uint8_t fw[16] = {0};
        std::memcpy(fw, c.text, std::strlen(c.text));
        EXPECT_EQ(c.number, FirmwareVersionNumber(fw)) << c.text;
    }
}

TEST(FirmwareDumpMask, OnlyTheHeaderAndTheStartOfBlockZeroShow) {
    DownloadLib lib;
    const Bytes img = Image(1100);
    ASSERT_EQ(0u, lib.KivUpdateFirmware(img.data(), 1100));
    ASSERT_EQ(3u, lib.t->requests.size());
    // 1100 bytes make three frames of 512, 512 and 76 image bytes. Image bytes start at frame
    // offset 19 (6 frame bytes plus the 13-byte data header), so block 0 shows its first 64 image
    // bytes and is masked from 83, while later blocks are masked from their first image byte.
    const uint32_t expectedFrom[] = {19 + 64, 19, 19};
    for (size_t k = 0; k < 3; ++k) {
        const Bytes& f = lib.t->requests[k].frame;
        FrameRange r{0, 0};
        ASSERT_TRUE(DownloadBlockMaskedRange(f.data(), static_cast<uint32_t>(f.size()), &r)) << k;
        EXPECT_EQ(expectedFrom[k], r.from) << k;
        EXPECT_EQ(f.size(), r.to) << "the rest, checksum included";
    }
    // Other requests, and frames too short to be blocks, are not masked.
    FrameRange r{0, 0};
    // A seven-byte frame of another command is not a download block.
    const Bytes identify = {0x5E, 0x01, 0x61, 0x01, 0x00, 0x13, 0x14};
    EXPECT_FALSE(DownloadBlockMaskedRange(identify.data(), 7, &r));
    // This extended request is as long as the data of a 511-byte block but has another function
    // code, so only the function byte tells it apart from a block.
    Bytes rtc(525 + 7, 0);
    uint8_t data[525];
    ASSERT_NE(0u, BuildExtRequestData(EXT_GET_RTC, nullptr, 0, data, sizeof data));
    BuildRequestFrame(CMD_EXTENDED, data, sizeof data, rtc.data(), static_cast<uint32_t>(rtc.size()));
    EXPECT_FALSE(DownloadBlockMaskedRange(rtc.data(), static_cast<uint32_t>(rtc.size()), &r));
    // The first block's frame, cut to 19 bytes, ends just before its first image byte and is
    // refused as too short.
    EXPECT_FALSE(DownloadBlockMaskedRange(lib.t->requests[0].frame.data(), 19, &r));
}
