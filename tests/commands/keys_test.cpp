// vsf genkey, genkey2, lock, unlock and dlkey against a simulated controller
// over UDP on 127.0.0.1, with real files in temporary folders and a scripted
// random source: key files byte for byte with their mode, their dumps
// without a key byte, every refusal with nothing written or sent, what the
// firmware does with a downloaded file, and the key states after it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "console/output.h"
#include "hooked_fs.h"
#include "kivlib/keys.h"
#include "proc.h"
#include "scripted_random.h"
#include "util/crc32.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::Err;
using zvtest::kFailure;
using zvtest::kOk;
using zvtest::ReadFile;
using zvtest::ScriptedRandom;
using zvtest::TempDir;
using zvtest::WriteFile;
using namespace zv;

namespace {

// The refusal line dlkey prints before kFailure. It appears both when dlkey's own checks reject a
// file and when the firmware turns down an entry's key.
const char kInvalid[] = "ErrMsg: Invalid Encryption Key File\n";
// Printed by genkey for volume set 2, which the scenario already gives a key. It comes before any
// file is written, and it also comes before the failure when the path cannot be created.
const std::string kKeyed = "Name: Keyed, Serial: S1 Already Assigned A Key\n";

// Volume sets 1..4: encrypted without a key (kind 1), encrypted with a key
// (locked), not encrypted, encrypted without a key (kind 3).
std::string Scenario(const std::string& firmware = "V1.56 2021-03-02", const std::string& more = "") {
    // Volume sets are numbered from 1 on the command line and from 0 in the sections, so vol=1 is
    // [volume 0] and Volume(sim, 0) reads what vol=1 changed. The firmware string decides whether
    // dlkey is offered at all (see RefusalsSendNothing). Text in more is appended after the last
    // section, which is how GenKey2 adds two volumes.
    return "[controller]\nmodel = KIV-1882\nfirmware = " + firmware + "\ncomposite = 1\nreset_ms = 0\n"
           "[drive 0]\ncapacity_gb = 500\n[drive 1]\ncapacity_gb = 500\n[drive 2]\ncapacity_gb = 500\n"
           "[raidset 0]\nname = R\nmembers = 0,1,2\n"
           "[volume 0]\nname = Data\nraidset = 0\ncapacity_gb = 10\nserial = S0\nflags = 0x8000\nkey_type = 1\n"
           "[volume 1]\nname = Keyed\nraidset = 0\ncapacity_gb = 10\nlun = 1\nserial = S1\nflags = 0x8000\n"
           "key_type = 1\nkey_assigned = 1\n"
           "[volume 2]\nname = Plain\nraidset = 0\ncapacity_gb = 10\nlun = 2\nserial = S2\n"
           "[volume 3]\nname = Small\nraidset = 0\ncapacity_gb = 10\nlun = 3\nserial = S3\nflags = 0x8000\n"
           "key_type = 3\n" + more;
}

// Random bytes of 12 make every 16-bit draw 3084: the letter "q" and the
// space at position 37.
constexpr uint8_t kQ = 12;
// The text is 256 characters in all. An entry takes its first 64 (kind 1) or its first 32 (kind
// 3), so both prefixes include the space at index 37.
std::string KeyText() {
    std::string t = "Q" + std::string(255, 'q');
    t[37] = ' ';
    return t;
}

// The bytes of one entry as a key file holds them.
std::string EntryBytes(const std::string& name, const std::string& serial, uint16_t kind, uint16_t len,
                       const std::string& key) {
    // An entry is the name padded with zeros to 16 bytes, the serial padded to 16, a kind byte, a
    // zero byte, the length low byte first, then the key. That is 36 bytes of header, so Data with
    // 64 key bytes takes 100 and Small with 32 takes 68. Name and serial must be at most 16
    // characters each, or 16 - size wraps around.
    std::string e = name + std::string(16 - name.size(), '\0') + serial + std::string(16 - serial.size(), '\0');
    e += static_cast<char>(kind);
    e += '\0';
    e += static_cast<char>(len & 0xFF);
    e += static_cast<char>(len >> 8);
    // The key must hold at least len bytes; a shorter one gives an entry shorter than its length
    // field claims.
    return e + key.substr(0, len);
}

std::string Sealed(const std::string& entries) {
    // A 20-byte magic, 36 spaces and 8 zeros make a 64-byte header, then the entries, then 4
    // placeholder bytes for the CRC. For DataAndSmall that is 64 + 100 + 68 + 4 = 236 bytes.
    std::string f = "KivEncryptionKeyFile" + std::string(36, ' ') + std::string(8, '\0') + entries + "CRC!";
    // The total size goes into bytes 60..63 before the CRC is taken, because the CRC covers those
    // bytes as well.
    wr32(reinterpret_cast<uint8_t*>(&f[60]), static_cast<uint32_t>(f.size()));
    Crc32 c;
    // The CRC covers everything except its own last 4 bytes and then overwrites the "CRC!"
    // placeholder.
    c.AddData(f.data(), static_cast<uint32_t>(f.size() - 4));
    wr32(reinterpret_cast<uint8_t*>(&f[f.size() - 4]), c.GetCrc32());
    return f;
}

// The text genkey prints for a file: its name, the dump with every key byte
// shown as '*', the success line.
std::string Written(const std::string& path, const std::string& file, const std::vector<std::pair<size_t, size_t>>& keys) {
    // Each pair is the offset and length of one key, starred before the dump so the expected text
    // holds no key byte. The first entry's key starts at 64 + 36 = 100. After a 100-byte first
    // entry, the second key starts at 164 + 36 = 200.
    std::string masked = file;
    for (const auto& k : keys) masked.replace(k.first, k.second, std::string(k.second, '*'));
    return "Key Information: " + path + "\n\n" + DumpText(masked.data(), static_cast<uint32_t>(masked.size())) + kOk;
}

// The key file of volume sets 1 and 4 with the scripted key.
std::string DataAndSmall() {
    // This is what genkey writes with no vol=: volume set 2 already has a key and set 3 is not
    // encrypted, so only sets 1 and 4 get entries, in that order, 236 bytes in all.
    return Sealed(EntryBytes("Data", "S0", 1, 64, KeyText()) + EntryBytes("Small", "S3", 3, 32, KeyText()));
}

// Runs a line with everything it prints captured in order: its lines and
// the dumps, which go to standard output directly.
CliRun RunLine(CliOnSim& sim, const std::string& line) {
    zv::WordList words;
    CliRun r;
    // A line that cannot be split returns the default CliRun without running anything.
    if (!zv::CCLI::SeparateToIndividualArgument(words, line.c_str())) return r;
    // The capture starts after parsing and ends after the run, so printed lines and hex dumps land
    // in one string in the order they were written.
    zvtest::CaptureStdout cap;
    r.rc = sim.cli().CmdRouter(words.count(), words.words());
    r.out = cap.Text();
    return r;
}

void Expect(CliOnSim& sim, const std::string& line, int rc, const std::string& out) {
    // Each mismatch is reported together with the command line that produced it.
    CliRun r = RunLine(sim, line);
    EXPECT_EQ(rc, r.rc) << line;
    EXPECT_EQ(out, r.out) << line;
}

sim::SimVolume Volume(CliOnSim& sim, uint8_t index) {
    // The index is the 0-based section number, and at() throws for one the scenario lacks. The
    // record is returned by value, so it is a snapshot of that moment.
    auto c = sim.server().Controller();
    return c->State().volumes.at(index);
}

uint32_t KeyDownloads(CliOnSim& sim) {
    // Counts the key files the simulated firmware has been handed, whether it accepted them or not
    // (see TheFirmwareRefusesADamagedKeyFileItself).
    auto c = sim.server().Controller();
    return c->State().keyDownloads;
}

mode_t Mode(const std::string& path) {
    struct stat st;
    // Returns only the permission bits, including setuid, setgid and sticky, or 0 when nothing is
    // at the path. Because it uses lstat, a symbolic link reports its own mode, not its target's.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool Exists(const std::string& path) {
    struct stat st;
    // With lstat a dangling symbolic link counts as existing; RefusalsWriteNothing relies on this
    // for its link case.
    return ::lstat(path.c_str(), &st) == 0;
}

struct Rig {
    explicit Rig(const std::string& scenario = Scenario()) : sim(scenario, true) {
        // With every random byte set to 12, each generated key equals a prefix of KeyText, so the
        // expected files can be built byte for byte.
        random.fill = kQ;
        sim.cli().SetHostPlatform(&random);
    }
    // Members are destroyed in reverse order, so random goes before sim; clearing the CLI's
    // pointer here keeps it from pointing at a destroyed object.
    ~Rig() { sim.cli().SetHostPlatform(nullptr); }
    CliOnSim sim;
    ScriptedRandom random;
    // Holds the key files. It is built last and removed first.
    TempDir dir;
};

}  // namespace

// ---- genkey ------------------------------------------------------------------------

TEST(GenKey, WritesTheKeysOfEncryptedVolumeSetsWithoutOneAndShowsNoneOfThem) {
    Rig t;
    ASSERT_TRUE(t.sim.ok()) << t.sim.error();
    const std::string path = t.dir.file("k1");
    // Without vol= every volume set is examined; Plain is not encrypted and is passed over without
    // a line.
    const CliRun r = RunLine(t.sim, "vsf genkey path=" + path);
    const std::string file = DataAndSmall();
    ASSERT_EQ(68u + 100 + 68, file.size());
    EXPECT_EQ(0, r.rc);
    // The Keyed notice comes first, then the path and the dump, with bytes 100..163 and 200..231
    // starred.
    EXPECT_EQ("Name: Keyed, Serial: S1 Already Assigned A Key\n" + Written(path, file, {{100, 64}, {200, 32}}), r.out);
    EXPECT_EQ(file, ReadFile(path));
    // The key file is readable and writable by its owner only.
    EXPECT_EQ(0600u, Mode(path));
    // Neither the key letters nor their hex form (0x71 is 'q') may appear anywhere in the output.
    EXPECT_EQ(std::string::npos, r.out.find("qqqq"));
    EXPECT_EQ(std::string::npos, r.out.find("71 71"));

    // The same path again is refused, the file kept; a new path gets new keys.
    Expect(t.sim, "vsf genkey path=" + path, 1, Err("File Already Exists.") + kFailure);
    EXPECT_EQ(file, ReadFile(path));
    // Unhooking the scripted source makes genkey draw real random bytes from here on.
    t.sim.cli().SetHostPlatform(nullptr);
    // vol=4,1 puts Small's entry first, so its key sits at 100..131 and Data's at 64 + 68 + 36 =
    // 168.
    ASSERT_EQ(0, RunLine(t.sim, "vsf genkey path=" + t.dir.file("k2") + " vol=4,1").rc);
    const std::string again = ReadFile(t.dir.file("k2"));
    ASSERT_EQ(68u + 68 + 100, again.size());
    EXPECT_NE(again.substr(100, 32), again.substr(168, 32)) << "each entry has its own key";
    EXPECT_NE(KeyText().substr(0, 32), again.substr(100, 32));
    EXPECT_NE(file.substr(100, 32), again.substr(168, 32));
}

TEST(GenKey, TypeOneWritesZeroKeysForVolumeSetsThatHaveOne) {
    Rig t;
    ASSERT_TRUE(t.sim.ok()) << t.sim.error();
    const std::string path = t.dir.file("zero");
    // Read before the run, so the check below can show that type=1 draws no random bytes.
    const int calls = t.random.calls;
    const CliRun r = RunLine(t.sim, "vsf genkey path=" + path + " type=1");
    // type=1 reverses the selection: only volume sets that already hold a key get an entry, with
    // 64 zero bytes as the key, and every other set, Plain included, is reported as having none.
    const std::string file = Sealed(EntryBytes("Keyed", "S1", 1, 64, std::string(64, '\0')));
    EXPECT_EQ(0, r.rc);
    EXPECT_EQ("Name: Data, Serial: S0 Key Not Found. Please Assign A Key\n"
              "Name: Plain, Serial: S2 Key Not Found. Please Assign A Key\n"
              "Name: Small, Serial: S3 Key Not Found. Please Assign A Key\n" +
                  Written(path, file, {{100, 64}}),
              r.out);
    EXPECT_EQ(file, ReadFile(path));
    EXPECT_EQ(calls, t.random.calls) << "no key text is drawn";
}

TEST(GenKey, RefusalsWriteNothing) {
    Rig t;
    ASSERT_TRUE(t.sim.ok()) << t.sim.error();
    WriteFile(t.dir.file("old"), "old key");
    // The link's target does not exist. genkey must still treat the link as an existing file and
    // must not create the target through it.
    ASSERT_EQ(0, ::symlink(t.dir.file("target").c_str(), t.dir.file("link").c_str()));
    std::string many = "vol=1";
    // vol= with 129 numbers.
    for (int i = 0; i < 128; ++i) many += ",1";
    // The folder prefix; the third case pads it to a path exactly 256 characters long.
    const std::string d = t.dir.path() + "/";
    const struct {
        std::string line;
        int rc;
        std::string out;
    } cases[] = {
        {"vsf genkey", 1, Err("FilePath Is Missing.")},
        {"vsf genkey vol=1 type=0", 1, Err("FilePath Is Missing.")},
        {"vsf genkey path=" + d + std::string(256 - d.size(), 'p'), 1, Err("Invalid Parameter.")},
        {"vsf genkey path=" + d + "old", 1, Err("File Already Exists.") + kFailure},
        {"vsf genkey path=" + d + "link", 1, Err("File Already Exists.") + kFailure},
        {"vsf genkey path=" + d + "k vol=1,5", 1, Err("VolumeSet#05 Not Found") + kFailure},
        {"vsf genkey path=" + d + "k vol=0", 1, Err("VolumeSet#00 Not Found") + kFailure},
        {"vsf genkey path=" + d + "k " + many, 1, Err("Invalid Parameter.")},
        // A volume set named twice would get two keys in one file.
        {"vsf genkey path=" + d + "k vol=4,4", 1, Err("Invalid Parameter.")},
        {"vsf genkey path=" + d + "k vol=1,4,1", 1, Err("Invalid Parameter.")},
        {"vsf genkey path=" + d + "k vol=2,3", 1,
         "Name: Keyed, Serial: S1 Already Assigned A Key\n" + Err("No New Encrypted-Volume(s) Found") + kFailure},
        {"vsf genkey path=" + d + "k vol=1 type=2", 1,
         "Name: Data, Serial: S0 Key Not Found. Please Assign A Key\n" + Err("No New Encrypted-Volume(s) Found") +
             kFailure},
        {"vsf genkey path=" + d + "missing/k", 1,
         kKeyed + Err("Failed To Create FilePath In " + d + "missing/k\n") + kFailure},
    };
    // The missing folder is found only after the Keyed line, so volume sets are judged before the
    // file is created. Afterwards the old file is unchanged, and neither the link's target nor k
    // exists.
    for (const auto& c : cases) Expect(t.sim, c.line, c.rc, c.out);
    EXPECT_EQ("old key", ReadFile(t.dir.file("old")));
    EXPECT_FALSE(Exists(t.dir.file("target")));
    EXPECT_FALSE(Exists(t.dir.file("k")));
}

TEST(GenKey, AFailedWriteOrRandomSourceLeavesNoFile) {
    Rig t;
    ASSERT_TRUE(t.sim.ok()) << t.sim.error();
    zvtest::HookedFs fs;
    // Any write over 10 bytes is cut to its first 10 and any smaller write fails with ENOSPC, so
    // the file can never be written whole.
    fs.onWrite = [&](int fd, const void* buf, size_t n, ssize_t* r) {
        *r = n > 10 ? ::write(fd, buf, 10) : fs.Fail(ENOSPC);
        return true;
    };
    t.sim.cli().SetFileSystem(&fs);
    // The partly written file is removed once the write fails.
    Expect(t.sim, "vsf genkey path=" + t.dir.file("short"), 1, kKeyed + Err("Key Failed\n") + kFailure);
    t.sim.cli().SetFileSystem(nullptr);
    EXPECT_FALSE(Exists(t.dir.file("short")));

    // When the random source fails, the failure comes without the Keyed notice and no file is left
    // behind.
    t.random.fail = true;
    Expect(t.sim, "vsf genkey path=" + t.dir.file("norandom"), 1, Err("Key Failed\n") + kFailure);
    EXPECT_FALSE(Exists(t.dir.file("norandom")));
}

TEST(GenKey2, OneFilePerVolumeSetInTheWorkingFolderOnly) {
    // Two more encrypted volume sets, named "." and "../up", which genkey2 cannot turn into files
    // of its own in the working folder.
    const std::string more =
        "[volume 4]\nname = .\nraidset = 0\ncapacity_gb = 10\nlun = 4\nserial = S4\nflags = 0x8000\nkey_type = 3\n"
        "[volume 5]\nname = ../up\nraidset = 0\ncapacity_gb = 10\nlun = 5\nserial = S5\nflags = 0x8000\n"
        "key_type = 3\n";
    Rig t(Scenario("V1.56 2021-03-02", more));
    ASSERT_TRUE(t.sim.ok()) << t.sim.error();
    // genkey2 writes into the current folder, so the test moves into the temporary folder and
    // moves back before any assertion can return early.
    char here[4096];
    ASSERT_NE(nullptr, ::getcwd(here, sizeof here));
    ASSERT_EQ(0, ::chdir(t.dir.path().c_str()));
    // The extra argument does not stop genkey2.
    const CliRun r = RunLine(t.sim, "vsf genkey2 ignored=1");
    ASSERT_EQ(0, ::chdir(here));
    const std::string data = Sealed(EntryBytes("Data", "S0", 1, 64, KeyText()));
    const std::string small = Sealed(EntryBytes("Small", "S3", 3, 32, KeyText()));
    const std::string none = Err("No New Encrypted-Volume(s) Found") + kFailure;
    EXPECT_EQ(1, r.rc);
    // There is one result per volume set in index order: Data's file, Keyed's notice and a no-key
    // failure, Plain's failure, Small's file, then the two names that cannot be created. Any
    // failure makes rc 1, but the good files stay. Each file holds one entry with its key at 100
    // and is named after its volume set.
    EXPECT_EQ(Written("Data", data, {{100, 64}}) + "Name: Keyed, Serial: S1 Already Assigned A Key\n" + none + none +
                  Written("Small", small, {{100, 32}}) + Err("Failed To Create FilePath In .\n") + kFailure +
                  Err("Failed To Create FilePath In ../up\n") + kFailure,
              r.out);
    EXPECT_EQ(data, ReadFile(t.dir.file("Data")));
    EXPECT_EQ(small, ReadFile(t.dir.file("Small")));
    EXPECT_FALSE(Exists(t.dir.file("Keyed")));
    EXPECT_FALSE(Exists(t.dir.file("Plain")));
}

// ---- dlkey and lock --------------------------------------------------------------

TEST(DlKey, UnlocksTheVolumeSetsItNamesAndLockLocksOneAgain) {
    Rig t;
    ASSERT_TRUE(t.sim.ok()) << t.sim.error();
    const std::string path = t.dir.file("k1");
    ASSERT_EQ(0, RunLine(t.sim, "vsf genkey path=" + path).rc);
    // The block count before the download.
    const uint32_t blocks = [&] {
        auto c = t.sim.server().Controller();
        return c->State().firmwareStore.blocksArrived;
    }();
    const std::string status = "Volume:Data Serial:S0 Status:Encryption Key Assigned\n"
                               "Volume:Small Serial:S3 Status:Encryption Key Assigned\n";
    // dlkey prints a status line for each volume set the file names, here sets 1 and 4.
    Expect(t.sim, "vsf dlkey path=" + path, 0, status + kOk);
    for (uint8_t v : {0, 3}) {
        EXPECT_EQ(1, Volume(t.sim, v).keyAssigned) << int(v);
        // Both sets now have a key and the key-loaded flag, which info reports as Unlocked.
        EXPECT_EQ(VF_ENCRYPTED | VF_KEY_LOADED, Volume(t.sim, v).flags) << int(v);
    }
    EXPECT_EQ(VF_ENCRYPTED, Volume(t.sim, 1).flags) << "not named, not changed";
    {
        auto c = t.sim.server().Controller();
        // The 236-byte file arrives as a single block and is not kept as a staged firmware image.
        EXPECT_EQ(blocks + 1, c->State().firmwareStore.blocksArrived) << "236 bytes: one block";
        EXPECT_FALSE(c->State().firmwareStore.staged.present) << "a key file is no firmware";
    }
    const std::string info = RunLine(t.sim, "vsf info vol=1").out;
    EXPECT_NE(std::string::npos, info.find("Volume Encryption : Encrypted, Unlocked\n")) << info;

    // lock clears the loaded flag but keeps the key. A second lock is refused, and dlkey with the
    // same file unlocks the set again.
    Expect(t.sim, "vsf lock vol=1", 0, kOk);
    EXPECT_EQ(VF_ENCRYPTED, Volume(t.sim, 0).flags);
    Expect(t.sim, "vsf lock vol=1", 1, Err("VolumeSet Already Locked"));
    EXPECT_NE(std::string::npos, RunLine(t.sim, "vsf info vol=1").out.find("Encrypted, Locked\n"));
    Expect(t.sim, "vsf dlkey path=" + path, 0, status + kOk);
    EXPECT_EQ(VF_ENCRYPTED | VF_KEY_LOADED, Volume(t.sim, 0).flags);

    // A file with other keys for the same volume sets leaves them locked.
    Expect(t.sim, "vsf lock vol=1", 0, kOk);
    const std::string wrong = t.dir.file("wrong");
    std::string other = KeyText();
    // One key byte differs, so the firmware turns the file down. The status line is still printed,
    // followed by kInvalid and failure, and volume set 1 stays locked.
    other[5] = 'r';
    WriteFile(wrong, Sealed(EntryBytes("Data", "S0", 1, 64, other)));
    Expect(t.sim, "vsf dlkey path=" + wrong, 1,
           "Volume:Data Serial:S0 Status:Encryption Key Assigned\n" + std::string(kInvalid) + kFailure);
    EXPECT_EQ(VF_ENCRYPTED, Volume(t.sim, 0).flags);
}

TEST(DlKey, OnlyTheVolumeSetsTheFileNamesAreJudged) {
    Rig t;
    ASSERT_TRUE(t.sim.ok()) << t.sim.error();
    // Volume set 2 stays locked (its key is not in the file); a volume set
    // the file names that is gone gets its line, and the file is still sent.
    const std::string path = t.dir.file("small");
    // No scenario section has serial S9.
    WriteFile(path, Sealed(EntryBytes("Small", "S3", 3, 32, KeyText()) + EntryBytes("Gone", "S9", 3, 32, KeyText())));
    Expect(t.sim, "vsf dlkey path=" + path, 0,
           "Volume:Small Serial:S3 Status:Encryption Key Assigned\n"
           "Volume:Gone Serial:S9 Status:Volume Not Found\n" + std::string(kOk));
    // The file still goes to the firmware once, even though one named volume set is missing.
    EXPECT_EQ(1u, KeyDownloads(t.sim));
    EXPECT_EQ(VF_ENCRYPTED | VF_KEY_LOADED, Volume(t.sim, 3).flags);
    EXPECT_EQ(VF_ENCRYPTED, Volume(t.sim, 1).flags);

    // A file of the wrong key kind for a volume set leaves it locked.
    const std::string kind = t.dir.file("kind");
    // A kind-3 entry with 32 key bytes, for a volume set whose key type is 1.
    WriteFile(kind, Sealed(EntryBytes("Data", "S0", 3, 32, KeyText())));
    Expect(t.sim, "vsf dlkey path=" + kind, 1,
           "Volume:Data Serial:S0 Status:Encryption Key Assigned\n" + std::string(kInvalid) + kFailure);
}

TEST(DlKey, RefusalsSendNothing) {
    TempDir dir;
    const std::string good = DataAndSmall();
    std::string changed = good;
    // Byte 120 lies inside Data's key (100..163), so the stored CRC no longer matches.
    changed[120] ^= 0x20;
    WriteFile(dir.file("changed"), changed);
    WriteFile(dir.file("empty"), "");
    // 67 bytes is one short of the 68 bytes of a sealed file with no entries.
    WriteFile(dir.file("short"), good.substr(0, 67));
    // One byte over kKeyFileMaxBytes.
    WriteFile(dir.file("long"), good + std::string(kKeyFileMaxBytes + 1 - good.size(), '\0'));
    std::string resized = good;
    // Two bytes are inserted before the CRC and the size and CRC are redone, so the file is
    // self-consistent but its body is 2 bytes longer than its entries.
    resized.insert(resized.size() - 4, "xx");
    wr32(reinterpret_cast<uint8_t*>(&resized[60]), static_cast<uint32_t>(resized.size()));
    Crc32 c;
    c.AddData(resized.data(), static_cast<uint32_t>(resized.size() - 4));
    wr32(reinterpret_cast<uint8_t*>(&resized[resized.size() - 4]), c.GetCrc32());
    WriteFile(dir.file("untiled"), resized);
    // A folder given as the path fails to open just like a missing path, with rc 7.
    ASSERT_EQ(0, ::mkdir(dir.file("folder").c_str(), 0700));
    // Firmware V1.43 and V1.4 get this refusal before the path is looked at, even when no path is
    // given. V1.44 goes on to ask for the path.
    const std::string old = Err("The Current Version Of Firmware Do Not Support This Function.") +
                            Err("Please Update Firmware Using Web-Based Manager");
    const std::string open7 = "GuiErrMsg<0x07>: Failed To Open File.\n";
    const std::string invalid = std::string(kInvalid) + kFailure;
    const struct {
        const char* firmware;
        std::string line;
        int rc;
        std::string out;
    } cases[] = {
        {"V1.43 2011-01-01", "vsf dlkey path=" + dir.file("changed"), 1, old},
        {"V1.43 2011-01-01", "vsf dlkey", 1, old},
        {"V1.4", "vsf dlkey", 1, old},
        {"V1.44 2012-01-01", "vsf dlkey", 1, Err("FilePath Is Missing.")},
        {"V1.56", "vsf dlkey path=" + dir.file("missing"), 7, open7},
        {"V1.56", "vsf dlkey path=" + dir.file("folder"), 7, open7},
        {"V1.56", "vsf dlkey path=" + dir.file("changed"), 1, invalid},
        {"V1.56", "vsf dlkey path=" + dir.file("empty"), 1, invalid},
        {"V1.56", "vsf dlkey path=" + dir.file("short"), 1, invalid},
        {"V1.56", "vsf dlkey path=" + dir.file("long"), 1, invalid},
        {"V1.56", "vsf dlkey path=" + dir.file("untiled"), 1, invalid},
    };
    for (const auto& k : cases) {
        // Each case gets its own simulator, because the firmware string is part of the scenario.
        CliOnSim sim(Scenario(k.firmware), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        const uint64_t before = sim.server().ServedTotal();
        Expect(sim, k.line, k.rc, k.out);
        // No request is served during the command, and the firmware receives no key file.
        EXPECT_EQ(before, sim.server().ServedTotal()) << k.line;
        EXPECT_EQ(0u, KeyDownloads(sim)) << k.line;
    }
}

TEST(DlKey, DebugDumpsShowNoKeyByte) {
    Rig t;
    ASSERT_TRUE(t.sim.ok()) << t.sim.error();
    const std::string path = t.dir.file("k");
    WriteFile(path, DataAndSmall());
    // Debug dumps go through dbgcallback only while gDebugOutput is 1. Both are reset afterwards
    // so later tests run without dumps.
    t.sim.cli().KivSetCallBack(dbgcallback);
    gDebugOutput = 1;
    const CliRun r = RunLine(t.sim, "vsf dlkey path=" + path);
    gDebugOutput = 0;
    t.sim.cli().KivSetCallBack(nullptr);
    EXPECT_EQ(0, r.rc);
    EXPECT_NE(std::string::npos, r.out.find("SendData:"));
    // These are the first four bytes of the magic in hex, so the dump proves the file was sent
    // while none of its key bytes are shown.
    EXPECT_NE(std::string::npos, r.out.find("4B 69 76 45")) << "the header is shown";
    EXPECT_EQ(std::string::npos, r.out.find("qqqq"));
    EXPECT_EQ(std::string::npos, r.out.find("71 71"));
}

TEST(DlKey, TheFirmwareRefusesADamagedKeyFileItself) {
    Rig t;
    ASSERT_TRUE(t.sim.ok()) << t.sim.error();
    std::string f = DataAndSmall();
    f[100] = 'x';   // the CRC no longer holds
    // KivUpdateFirmware sends the bytes without any of dlkey's checks. 81 is what the firmware
    // answers for the damaged file: it still counts as a download, but volume 0 gets no key.
    EXPECT_EQ(81u, t.sim.cli().KivUpdateFirmware(reinterpret_cast<const uint8_t*>(f.data()),
                                                 static_cast<uint32_t>(f.size())));
    EXPECT_EQ(1u, KeyDownloads(t.sim));
    EXPECT_EQ(0, Volume(t.sim, 0).keyAssigned);
    EXPECT_EQ(VF_ENCRYPTED, Volume(t.sim, 0).flags);
}

TEST(Lock, RefusalsAndUnlock) {
    // Runs without Rig, since lock and unlock need no key file and no scripted random source.
    CliOnSim sim(Scenario(), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string usage = Err("Invalid Parameter. Use \"vsf -h\" For Details.");
    const struct {
        const char* line;
        int rc;
        std::string out;
    } cases[] = {
        {"vsf lock vol=1 x=2", 1, usage},
        {"vsf lock", 1, usage},
        {"vsf lock x=1", 1, Err("VolumeSet# Is Missing.")},
        {"vsf lock vol=abc", 1, Err("VolumeSet# Is Missing.")},
        {"vsf lock vol=5", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"vsf lock vol=0", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"vsf lock vol=3", 1, Err("Not A Encrypted VolumeSet")},
        {"vsf lock vol=1", 1, Err("Key Not Found. Please Assign A Key.")},
        {"vsf lock vol=2", 1, Err("VolumeSet Already Locked")},
        {"vsf unlock vol=1", 0, kOk},
        {"vsf unlock", 0, kOk},
    };
    // vol=0 and vol=5 name no volume set (rc 18). vol=3 is Plain, which is not encrypted. vol=1 is
    // Data, which has no key. vol=2 is Keyed, which has a key but is already locked. unlock
    // answers ok with or without vol=.
    for (const auto& c : cases) Expect(sim, c.line, c.rc, c.out);
    // Every lock case is refused before a lock request reaches the controller.
    EXPECT_EQ(0u, sim.server().Served(CMD_LOCK_VOL));
    // The flags of volumes 0, 1 and 3 still show only encrypted, even after the unlock lines.
    for (uint8_t v : {0, 1, 3}) EXPECT_EQ(VF_ENCRYPTED, Volume(sim, v).flags) << int(v);
}
