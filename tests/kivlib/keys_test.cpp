// Key material: key texts from a scripted random source (their form, the
// redraw of values that would bias them, a failing source), key buffers
// byte for byte, the key-file checks (every refusal, with the CRC made right
// so that only the fault under test remains), the masked dump, key files
// created on a real file system (mode, existing names, links, a failing
// write), and KivGenerateAESKeyBuffer against a simulated controller.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "hooked_fs.h"
#include "kivlib/keys.h"
#include "proc.h"
#include "scripted_random.h"
#include "sim_session.h"
#include "util/crc32.h"

using namespace zv;

namespace {

using zvtest::ScriptedRandom;

// Pushes v low byte first, so the scripted source yields it back as one 16-bit draw.
void Push16(ScriptedRandom& r, uint16_t v) {
    r.script.push_back(static_cast<uint8_t>(v));
    r.script.push_back(static_cast<uint8_t>(v >> 8));
}

// Takes all 256 bytes, zeros included, so a failed generation shows as 256 zero characters.
std::string TextOf(const uint8_t (&t)[kKeyTextChars]) { return std::string(reinterpret_cast<const char*>(t), sizeof t); }

bool WellFormed(const std::string& t) {
    // A text is 256 characters: a capital letter, then lower-case letters with exactly one space,
    // which can be neither first nor last.
    if (t.size() != 256 || t[0] < 'A' || t[0] > 'Z' || t[255] == ' ') return false;
    int spaces = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i] == ' ') ++spaces;
        else if (t[i] < 'a' || t[i] > 'z') return false;
    }
    return spaces == 1;
}

KeyEntry Entry(const char* name, const char* serial, uint16_t kind, char keyChar) {
    KeyEntry e;
    // strncpy stops at 16 bytes, so a 16-character serial fills its field with no terminating
    // zero, while shorter texts are zero-padded.
    std::strncpy(reinterpret_cast<char*>(e.name), name, 16);
    std::strncpy(reinterpret_cast<char*>(e.serial), serial, 16);
    e.kind = kind;
    std::memset(e.key, keyChar, sizeof e.key);
    return e;
}

std::vector<uint8_t> Layout(const std::vector<KeyEntry>& entries) {
    SecretBytes b;
    // EXPECT rather than ASSERT, so a refused layout is reported and the helper still returns.
    EXPECT_TRUE(LayOutKeyBuffer(entries, &b));
    return std::vector<uint8_t>(b.data(), b.data() + b.size());
}

uint32_t Crc(const std::vector<uint8_t>& f, size_t n) {
    Crc32 c;
    c.AddData(f.data(), static_cast<uint32_t>(n));
    return c.GetCrc32();
}

// Size field and CRC made right for the bytes as they now are.
void Reseal(std::vector<uint8_t>& f) {
    // The size field at offset 60 takes the whole length first; then the CRC over everything
    // before the last four bytes goes into those bytes. The order matters because the CRC covers
    // the size field.
    wr32(f.data() + 60, static_cast<uint32_t>(f.size()));
    wr32(f.data() + f.size() - 4, Crc(f, f.size() - 4));
}

}  // namespace

// ---- key texts -------------------------------------------------------------------

TEST(KeyText, EveryTextHasTheFormAndTextsDiffer) {
    std::set<std::string> seen;
    std::set<size_t> spaceAt;
    // 300 texts from the platform source must all differ, and the space must fall in more than 100
    // distinct places.
    for (int i = 0; i < 300; ++i) {
        uint8_t t[kKeyTextChars];
        ASSERT_TRUE(GenerateKeyText(DefaultPlatform(), t));
        const std::string s = TextOf(t);
        ASSERT_TRUE(WellFormed(s)) << s;
        seen.insert(s);
        spaceAt.insert(s.find(' '));
    }
    EXPECT_EQ(300u, seen.size());
    EXPECT_GT(spaceAt.size(), 100u) << "the space moves";
}

TEST(KeyText, ValuesThatWouldBiasADrawAreDrawnAgain) {
    // 16-bit draws: letters take values below 65520 (26 * 2520), the space
    // position values below 65532 (254 * 258); anything above is drawn again.
    ScriptedRandom r;
    // Draws come in this order: the first letter, 255 lower-case letters, then the space position.
    // The space replaces the letter at 1 + 65531 % 254 = 254, so s[254] is ' ' and s[255] keeps
    // its 'b'.
    Push16(r, 65535);          // refused
    Push16(r, 65520);          // refused: the first value past the last whole 26
    Push16(r, 65519);          // 65519 % 26 = 25: 'Z'
    // 2601 % 26 = 1, the second letter.
    for (int i = 1; i < 256; ++i) Push16(r, static_cast<uint16_t>(26 * 100 + 1));   // 'b'
    Push16(r, 65532);          // refused for the space
    Push16(r, 65531);          // 65531 % 254 = 253: position 254
    uint8_t t[kKeyTextChars];
    ASSERT_TRUE(GenerateKeyText(r, t));
    const std::string s = TextOf(t);
    EXPECT_EQ('Z', s[0]);
    EXPECT_EQ(std::string(253, 'b'), s.substr(1, 253));
    EXPECT_EQ(' ', s[254]);
    EXPECT_EQ('b', s[255]);
    // Every scripted value was used, so nothing was drawn beyond the listed refusals.
    EXPECT_TRUE(r.script.empty());

    // The smallest draw gives the first letter and position 1.
    ScriptedRandom zero;
    // With nothing scripted, the test expects each draw to be 0: 'A' first and the space at 1 + 0
    // = 1.
    ASSERT_TRUE(GenerateKeyText(zero, t));
    EXPECT_EQ("A a", TextOf(t).substr(0, 3));
}

TEST(KeyText, AFailingSourceGivesNoText) {
    ScriptedRandom r;
    r.fail = true;
    uint8_t t[kKeyTextChars];
    std::memset(t, 'x', sizeof t);
    // A failed draw returns false and zeroes the whole text, overwriting the 'x' fill.
    EXPECT_FALSE(GenerateKeyText(r, t));
    EXPECT_EQ(std::string(256, '\0'), TextOf(t));
}

// ---- key buffers -----------------------------------------------------------------

TEST(KeyBuffer, LaidOutByteForByte) {
    // 168 bytes = a 64-byte header + one kind-1 entry (36 bytes of fields and a 64-byte key) + a
    // 4-byte CRC. The header is the marker padded with spaces to 56 bytes, a zero reserved word at
    // 56 and the size at 60; the entry holds name, serial, kind at 96, key length at 98 and the
    // key at 100.
    const std::vector<uint8_t> f = Layout({Entry("Data", "0000000000000001", 1, 'k')});
    ASSERT_EQ(168u, f.size());
    EXPECT_EQ(std::string("KivEncryptionKeyFile") + std::string(36, ' '), std::string(f.begin(), f.begin() + 56));
    EXPECT_EQ(0u, rd32(f.data() + 56));
    EXPECT_EQ(168u, rd32(f.data() + 60));
    EXPECT_EQ(std::string("Data\0\0\0\0\0\0\0\0\0\0\0\0", 16), std::string(f.begin() + 64, f.begin() + 80));
    EXPECT_EQ("0000000000000001", std::string(f.begin() + 80, f.begin() + 96));
    EXPECT_EQ(1u, rd16(f.data() + 96));
    EXPECT_EQ(64u, rd16(f.data() + 98));
    EXPECT_EQ(std::string(64, 'k'), std::string(f.begin() + 100, f.begin() + 164));
    EXPECT_EQ(Crc(f, 164), rd32(f.data() + 164));
    EXPECT_TRUE(CheckKeyFile(f.data(), f.size()));
}

TEST(KeyBuffer, EntrySizesFollowTheKeyKind) {
    const struct {
        uint16_t kind;
        uint32_t entry;
    } cases[] = {{0, 292}, {1, 100}, {2, 292}, {3, 68}, {4, 36}, {7, 36}, {0xFFFF, 36}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> f = Layout({Entry("A", "S", c.kind, 'k'), Entry("B", "T", c.kind, 'k')});
        EXPECT_EQ(68u + 2 * c.entry, f.size()) << c.kind;
        EXPECT_TRUE(CheckKeyFile(f.data(), f.size())) << c.kind;
    }
    // 129 entries are refused; 128 kind-3 entries lay out as 68 + 128 * 68 = 8772 bytes.
    std::vector<KeyEntry> many(129, Entry("A", "S", 3, 'k'));
    SecretBytes b;
    EXPECT_FALSE(LayOutKeyBuffer(many, &b));
    many.pop_back();
    ASSERT_TRUE(LayOutKeyBuffer(many, &b));
    EXPECT_EQ(68u + 128 * 68, b.size());
}

TEST(KeyFileCheck, AnyChangedByteIsRefused) {
    const std::vector<uint8_t> good = Layout({Entry("Data", "1", 3, 'k'), Entry("Logs", "2", 7, 'k')});
    ASSERT_TRUE(CheckKeyFile(good.data(), good.size()));
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> f = good;
        // Flipping bit 0 of any single byte, the CRC bytes included, must be refused.
        f[i] ^= 0x01;
        EXPECT_FALSE(CheckKeyFile(f.data(), f.size())) << "byte " << i;
    }
}

TEST(KeyFileCheck, RefusalsWithTheCrcMadeRight) {
    // withCrc below recomputes only the CRC and leaves the size field as it was.
    const std::vector<uint8_t> good = Layout({Entry("Data", "1", 3, 'k')});   // 136 bytes
    auto withCrc = [](std::vector<uint8_t> f) {
        wr32(f.data() + f.size() - 4, Crc(f, f.size() - 4));
        return f;
    };
    std::vector<uint8_t> sizeField = good;
    wr32(sizeField.data() + 60, 140);
    std::vector<uint8_t> extra = good;
    extra.insert(extra.end() - 4, 3, 0);   // three bytes that are no entry
    std::vector<uint8_t> wrongLength = good;
    // Offsets 64 + 32 and 64 + 34 are the first entry's kind and key length.
    wr16(wrongLength.data() + 64 + 34, 33);   // kind 3 takes 32
    std::vector<uint8_t> kindSeven = good;
    wr16(kindSeven.data() + 64 + 32, 7);      // kind 7 takes none, the 32 bytes are left over
    std::vector<uint8_t> marker = good;
    // Offsets 23 and 55 lie in the space padding after the 20-character marker.
    marker[23] = 'x';
    std::vector<uint8_t> spaces = good;
    spaces[55] = 0;
    std::vector<uint8_t> reserved = good;
    // The reserved word is not checked: with the CRC made right, this file passes.
    wr32(reserved.data() + 56, 0xDEADBEEF);
    const std::vector<uint8_t> empty = Layout({});
    // Only the 56-byte marker is copied; the reserved word stays zero, and Reseal fills in the
    // size and CRC.
    std::vector<uint8_t> tooMany(68 + 129 * 36, 0);
    std::memcpy(tooMany.data(), good.data(), 56);
    std::vector<uint8_t> most(68 + 128 * 36, 0);
    std::memcpy(most.data(), good.data(), 56);
    // Per the case name, kKeyFileMaxBytes is 37444 = 68 + 128 * 292, the size of 128 of the
    // largest entries.
    std::vector<uint8_t> tooLong(kKeyFileMaxBytes + 1, 0);
    std::memcpy(tooLong.data(), good.data(), 56);
    // Each 36-byte slot gets kind 7 with key length 0, so these files hold 129 or 128 keyless
    // entries.
    for (std::vector<uint8_t>* f : {&tooMany, &most})
        for (size_t at = 64; at + 36 <= f->size() - 4; at += 36) (*f)[at + 32] = 7;   // kind 7: no key bytes
    Reseal(tooMany);
    Reseal(most);
    Reseal(tooLong);

    const struct {
        const char* what;
        std::vector<uint8_t> file;
        bool ok;
    } cases[] = {
        {"as laid out", good, true},
        {"no entry", empty, true},
        {"reserved number changed", withCrc(reserved), true},
        {"size field not the length", withCrc(sizeField), false},
        {"bytes after the last entry", withCrc(extra), false},
        {"key length not the kind's", withCrc(wrongLength), false},
        {"key bytes of a kind without key", withCrc(kindSeven), false},
        {"marker", withCrc(marker), false},
        {"header spaces", withCrc(spaces), false},
        {"129 entries", tooMany, false},
        {"128 entries", most, true},
        {"longer than 37444 bytes", tooLong, false},
        {"67 bytes", std::vector<uint8_t>(empty.begin(), empty.end() - 1), false},
        {"empty", {}, false},
    };
    // "67 bytes" is one short of the smallest file, a header plus a CRC, and a refused file must
    // leave the entry list empty.
    for (const auto& c : cases) {
        std::vector<KeyEntryRef> entries;
        EXPECT_EQ(c.ok, CheckKeyFile(c.file.data(), c.file.size(), &entries)) << c.what;
        if (!c.ok) EXPECT_TRUE(entries.empty()) << c.what;
    }
}

TEST(KeyFileCheck, EntriesAreFoundWhereTheyLie) {
    const std::vector<uint8_t> f = Layout({Entry("A", "S1", 0, 'a'), Entry("B", "S2", 7, 'b'), Entry("C", "S3", 3, 'c')});
    std::vector<KeyEntryRef> e;
    ASSERT_TRUE(CheckKeyFile(f.data(), f.size(), &e));
    ASSERT_EQ(3u, e.size());
    // The kind-0 entry spans 64..355 with its key at 100. The kind-7 entry spans 356..391, and its
    // keyAt, 392, is just past its fields even though it has no key. The kind-3 entry starts at
    // 392 with its key at 428.
    const uint32_t keyAt[] = {100, 64 + 292 + 36, 64 + 292 + 36 + 36};
    const uint16_t len[] = {256, 0, 32};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(keyAt[i], e[i].keyAt) << i;
        EXPECT_EQ(len[i], e[i].keyLength) << i;
        EXPECT_EQ('A' + static_cast<int>(i), e[i].name[0]);
    }
}

TEST(KeyBuffer, TheMaskedCopyHidesTheKeyBytesOnly) {
    const std::vector<uint8_t> f = Layout({Entry("Data", "1", 1, 'k'), Entry("Logs", "2", 3, 'q')});
    const std::vector<uint8_t> m = MaskedKeyBuffer(f.data(), f.size());
    ASSERT_EQ(f.size(), m.size());
    for (size_t i = 0; i < f.size(); ++i) {
        // Only key bytes turn into '*': the first entry's 64 at 100..163, and the 32 of the second
        // entry (which starts at 164) at 200..231.
        const bool key = (i >= 100 && i < 164) || (i >= 200 && i < 232);
        EXPECT_EQ(key ? '*' : f[i], m[i]) << i;
    }
    // A buffer that fails its checks shows its header only.
    std::vector<uint8_t> bad = f;
    // Offset 70 is in the first entry's name, so the buffer fails its checks. The 64-byte header
    // is kept, everything up to the last four bytes is masked, and those four bytes are not
    // compared.
    bad[70] ^= 1;
    const std::vector<uint8_t> mb = MaskedKeyBuffer(bad.data(), bad.size());
    EXPECT_EQ(std::vector<uint8_t>(bad.begin(), bad.begin() + 64), std::vector<uint8_t>(mb.begin(), mb.begin() + 64));
    EXPECT_EQ(std::string(bad.size() - 68, '*'), std::string(mb.begin() + 64, mb.end() - 4));
}

// ---- key files on the disk -----------------------------------------------------

TEST(KeyFileWrite, CreatedNewWithMode0600WhateverTheUmask) {
    zvtest::TempDir dir;
    const std::vector<uint8_t> f = Layout({Entry("Data", "1", 3, 'k')});
    // A umask of 0277 clears the owner's write bit from any mode given at creation; the test
    // expects 0600 all the same.
    for (mode_t mask : {022, 0, 0277}) {
        const mode_t old = ::umask(mask);
        const std::string path = dir.file("key" + std::to_string(mask));
        EXPECT_EQ(KeyFileWrite::Ok, WriteKeyFile(path.c_str(), f.data(), f.size()));
        ::umask(old);
        struct stat st;
        // lstat rather than stat, so a link at the path would not pass as the regular file.
        ASSERT_EQ(0, ::lstat(path.c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(0600u, st.st_mode & 07777) << mask;
        EXPECT_EQ(std::string(f.begin(), f.end()), zvtest::ReadFile(path));
    }
}

TEST(KeyFileWrite, NothingThatHasTheNameIsOpenedOrChanged) {
    zvtest::TempDir dir;
    const std::vector<uint8_t> f = Layout({Entry("Data", "1", 3, 'k')});
    zvtest::WriteFile(dir.file("old"), "old key");
    ASSERT_EQ(0, ::symlink(dir.file("old").c_str(), dir.file("link").c_str()));
    ASSERT_EQ(0, ::symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str()));
    ASSERT_EQ(0, ::mkdir(dir.file("folder").c_str(), 0700));
    // An existing file, a link to it, a dangling link and a folder all count as taken names and
    // are left as they were.
    for (const char* name : {"old", "link", "dangling", "folder"})
        EXPECT_EQ(KeyFileWrite::Exists, WriteKeyFile(dir.file(name).c_str(), f.data(), f.size())) << name;
    EXPECT_EQ("old key", zvtest::ReadFile(dir.file("old")));
    EXPECT_NE(0, ::access(dir.file("nowhere").c_str(), F_OK)) << "the dangling link's target is not created";
    // A name in a missing folder and an empty name both fail at creation.
    EXPECT_EQ(KeyFileWrite::CannotCreate, WriteKeyFile(dir.file("missing/key").c_str(), f.data(), f.size()));
    EXPECT_EQ(KeyFileWrite::CannotCreate, WriteKeyFile("", f.data(), f.size()));
}

// The key file, then the folder that holds its new name, reach the disk.
TEST(KeyFileWrite, TheFileAndItsFolderAreSynced) {
    zvtest::TempDir dir;
    const std::vector<uint8_t> f = Layout({Entry("Data", "1", 0, 'k')});
    zvtest::HookedFs fs;
    std::vector<std::pair<dev_t, ino_t>> synced;
    // Each fsync records the device and inode of what it syncs, so the comparison checks both what
    // was synced and in which order.
    fs.beforeFsync = [&](int fd) {
        struct stat st;
        ASSERT_EQ(0, ::fstat(fd, &st));
        synced.emplace_back(st.st_dev, st.st_ino);
    };
    const std::string path = dir.file("key");
    ASSERT_EQ(KeyFileWrite::Ok, WriteKeyFile(path.c_str(), f.data(), f.size(), &fs));
    struct stat file, folder;
    ASSERT_EQ(0, ::stat(path.c_str(), &file));
    ASSERT_EQ(0, ::stat(dir.path().c_str(), &folder));
    EXPECT_EQ((std::vector<std::pair<dev_t, ino_t>>{{file.st_dev, file.st_ino}, {folder.st_dev, folder.st_ino}}),
              synced);
}

TEST(KeyFileWrite, AShortOrFailedWriteLeavesNoFile) {
    zvtest::TempDir dir;
    const std::vector<uint8_t> f = Layout({Entry("Data", "1", 0, 'k')});
    zvtest::HookedFs shortWrite;
    // The counter lets the hook give the first write half the bytes and every later write nothing.
    int writes = 0;
    // Half of the buffer, then a write that takes nothing.
    shortWrite.onWrite = [&](int fd, const void* buf, size_t n, ssize_t* r) {
        *r = ++writes == 1 ? ::write(fd, buf, n / 2) : 0;
        return true;
    };
    zvtest::HookedFs failedSync;
    // Here fsync fails with EIO even though every byte was written.
    failedSync.onFsync = [&](int* r) {
        *r = static_cast<int>(failedSync.Fail(EIO));
        return true;
    };
    for (zvtest::HookedFs* fs : {&shortWrite, &failedSync}) {
        const std::string path = dir.file(fs == &shortWrite ? "short" : "sync");
        EXPECT_EQ(KeyFileWrite::WriteFailed, WriteKeyFile(path.c_str(), f.data(), f.size(), fs));
        // After either failure, nothing is left under the name.
        EXPECT_NE(0, ::access(path.c_str(), F_OK)) << path;
    }
}

// ---- KivGenerateAESKeyBuffer -------------------------------------------------------

namespace {

// Volume sets 1..4: encrypted without a key (kind 1), encrypted with a key,
// not encrypted, encrypted without a key (kind 3).
const char kVolumes[] =
    "[controller]\nmodel = KIV-1882\ncomposite = 1\n"
    "[drive 0]\ncapacity_gb = 500\n[drive 1]\ncapacity_gb = 500\n[drive 2]\ncapacity_gb = 500\n"
    "[raidset 0]\nname = R\nmembers = 0,1,2\n"
    "[volume 0]\nname = Data\nraidset = 0\ncapacity_gb = 10\nserial = S0\nflags = 0x8000\nkey_type = 1\n"
    "[volume 1]\nname = Keyed\nraidset = 0\ncapacity_gb = 10\nlun = 1\nserial = S1\nflags = 0x8000\n"
    "key_type = 1\nkey_assigned = 1\n"
    "[volume 2]\nname = Plain\nraidset = 0\ncapacity_gb = 10\nlun = 2\nserial = S2\n"
    "[volume 3]\nname = Small\nraidset = 0\ncapacity_gb = 10\nlun = 3\nserial = S3\nflags = 0x8000\nkey_type = 3\n";

}  // namespace

TEST(GenerateAESKeyBuffer, EntriesForEncryptedVolumeSetsWithoutAKey) {
    // Volume 0 (kind 1) and volume 3 (kind 3) are encrypted without a key; volume 1 already has
    // one and volume 2 is not encrypted.
    test::SimSession s(kVolumes);
    ASSERT_TRUE(s.Ok()) << s.Error();
    std::vector<uint8_t> buf(kKeyFileMaxBytes);
    uint32_t len = static_cast<uint32_t>(buf.size());
    // A count of 0 with no positions takes every volume set, which gives entries for volumes 0 and
    // 3 only: 68 + 100 + 68 = 236 bytes.
    ASSERT_EQ(0u, s.Lib().KivGenerateAESKeyBuffer(0, nullptr, &len, buf.data()));
    ASSERT_EQ(68u + 100 + 68, len);
    std::vector<KeyEntryRef> e;
    ASSERT_TRUE(CheckKeyFile(buf.data(), len, &e));
    ASSERT_EQ(2u, e.size());
    EXPECT_EQ(0, std::memcmp(e[0].name, "Data\0", 5));
    EXPECT_EQ(0, std::memcmp(e[0].serial, "S0\0", 3));
    EXPECT_EQ(1, e[0].kind);
    EXPECT_EQ(0, std::memcmp(e[1].name, "Small\0", 6));
    EXPECT_EQ(3, e[1].kind);
    const std::string key(reinterpret_cast<const char*>(buf.data()) + e[0].keyAt, 64);
    // The key bytes start with a capital letter, as a key text does.
    EXPECT_TRUE(key[0] >= 'A' && key[0] <= 'Z') << key;

    // One position, given twice: two entries, each with its own key text.
    const uint8_t twice[] = {0, 0};
    len = static_cast<uint32_t>(buf.size());
    // Listing position 0 twice gives two entries with different key texts.
    ASSERT_EQ(0u, s.Lib().KivGenerateAESKeyBuffer(2, twice, &len, buf.data()));
    ASSERT_TRUE(CheckKeyFile(buf.data(), len, &e));
    ASSERT_EQ(2u, e.size());
    EXPECT_NE(0, std::memcmp(buf.data() + e[0].keyAt, buf.data() + e[1].keyAt, 64));
}

TEST(GenerateAESKeyBuffer, Refusals) {
    test::SimSession s(kVolumes);
    ASSERT_TRUE(s.Ok()) << s.Error();
    uint8_t buf[kKeyFileMaxBytes];
    std::memset(buf, 0x5A, sizeof buf);
    // Position 4 lies past the four volume sets, so the pair {0, 4} is refused as a whole.
    const uint8_t keyed[] = {1}, plain[] = {2}, outside[] = {0, 4}, first[] = {0};
    const std::vector<uint8_t> many(129, 0);
    const struct {
        const char* what;
        uint8_t count;
        const uint8_t* positions;
        uint32_t capacity;
        uint32_t rc;
        uint32_t lengthAfter;
    } cases[] = {
        {"a volume set with a key", 1, keyed, sizeof buf, 1, sizeof buf},
        {"a volume set not encrypted", 1, plain, sizeof buf, 1, sizeof buf},
        {"a position past the map", 2, outside, sizeof buf, 1, sizeof buf},
        {"one byte too small", 1, first, 167, 12, 0},
        {"more than a map's worth", 129, many.data(), sizeof buf, 6, sizeof buf},
    };
    // These refusals return 1 and leave the length alone, with two exceptions. A buffer one byte
    // smaller than the 168 needed returns 12 with length 0, and 129 positions are refused with 6.
    // In every case buf[0] keeps its 0x5A.
    for (const auto& c : cases) {
        uint32_t len = c.capacity;
        EXPECT_EQ(c.rc, s.Lib().KivGenerateAESKeyBuffer(c.count, c.positions, &len, buf)) << c.what;
        EXPECT_EQ(c.lengthAfter, len) << c.what;
        EXPECT_EQ(0x5A, buf[0]) << c.what << ": nothing written";
    }
    // Exactly 168 bytes of room is enough.
    uint32_t len = 168;
    EXPECT_EQ(0u, s.Lib().KivGenerateAESKeyBuffer(1, first, &len, buf));
    EXPECT_EQ(168u, len);

    ScriptedRandom broken;
    broken.fail = true;
    // A failing random source makes the call return 1.
    s.Lib().SetHostPlatform(&broken);
    len = sizeof buf;
    EXPECT_EQ(1u, s.Lib().KivGenerateAESKeyBuffer(1, first, &len, buf));
    s.Lib().SetHostPlatform(nullptr);
}
