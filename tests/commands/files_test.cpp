// sys updatefw, savebin and restorebin against a simulated controller over
// UDP on 127.0.0.1, with real files in a temporary folder: their output
// line for line, the firmware store after a download, saved files byte for
// byte with their mode on every setup layout, restored settings field by
// field, and every refusal with nothing sent or written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "console/output.h"
#include "console/progress.h"
#include "hooked_fs.h"
#include "kivlib/config_file.h"
#include "proc.h"
#include "util/crc32.h"

using zvtest::CliOnSim;
using zvtest::CliRun;
using zvtest::Err;
using zvtest::kFailure;
using zvtest::kOk;
using zvtest::ReadFile;
using zvtest::TempDir;
using zvtest::WriteFile;
using namespace zv;

namespace {

const char kUpdating[] = "Message: Updating...Please Wait, It May Take Few Minutes\n";
const char kSaving[] = "Message: Saving...Please Wait, It May Take Few Minutes\n";
const char kRestoring[] = "Message: Restoring...Please Wait, It May Take Few Minutes\n";
const char kRestart[] = "Message: Please Restart Controller To Take Effect\n";

// CRC-32 of a whole string. Used to compare firmware images as the simulated store holds them.
uint32_t Crc(const std::string& s) {
    Crc32 c;
    c.AddData(s.data(), static_cast<uint32_t>(s.size()));
    return c.GetCrc32();
}


// The same for words that no command line can carry (the shell refuses
// words over 511 characters before any handler sees them).
void ExpectWords(CliOnSim& sim, std::vector<std::string> words, int rc, const std::string& out) {
    std::vector<char*> w;
    for (std::string& s : words) w.push_back(&s[0]);
    zvtest::CaptureOutput cap;
    EXPECT_EQ(rc, sim.cli().CmdRouter(static_cast<int>(w.size()), w.data())) << words.back().size();
    EXPECT_EQ(out, cap.Text()) << words.back().size();
}

// The search resumes one character after each match, so overlapping matches are counted too.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Returns a copy of the simulated firmware store, so the result does not change under later
// commands.
sim::SimFirmwareStore Store(CliOnSim& sim) {
    auto c = sim.server().Controller();
    return c->State().firmwareStore;
}

// Every controller in this file is model KIV-1882, with the given keys appended.
std::string Controller(const std::string& keys) { return "[controller]\nmodel = KIV-1882\nreset_ms = 0\n" + keys; }

// A terminal stand-in: says whether standard error is one, and keeps what
// is written there.
class FakeTerminal : public Terminal {
public:
    // Registers itself as the terminal for as long as it lives. The destructor clears the
    // registration, so it must outlive the command it watches. Only fd 2 can be a terminal, and
    // only writes to fd 2 are kept.
    explicit FakeTerminal(bool terminal) : m_terminal(terminal) { SetTerminal(this); }
    ~FakeTerminal() override { SetTerminal(nullptr); }
    bool IsTerminal(int fd) override { return fd == 2 && m_terminal; }
    void Write(int fd, const char* text, size_t length) override {
        if (fd == 2) err.append(text, length);
    }
    std::string err;

private:
    bool m_terminal;
};

}  // namespace

// ---- updatefw -------------------------------------------------------------------

TEST(UpdateFirmware, SendsTheFileAndItTakesEffectAtTheRestart) {
    TempDir dir;
    // The image begins with its 16-character version. At 2016 bytes it needs four 512-byte blocks:
    // 512 × 3 = 1536 < 2016 ≤ 2048.
    const std::string image = "V1.57 2024-05-01" + zvtest::SeededBytes(2000, 7);
    WriteFile(dir.file("fw.bin"), image);
    CliOnSim sim(Controller("firmware = V1.44 2012-01-01\n"), true);
    ASSERT_TRUE(sim.ok()) << sim.error();

    zvtest::ExpectLine(sim, "sys updatefw path=" + dir.file("fw.bin"), 0, std::string(kUpdating) + kRestart + kOk);
    sim::SimFirmwareStore fw = Store(sim);
    EXPECT_EQ(4u, fw.blocksArrived);
    ASSERT_TRUE(fw.staged.present);
    EXPECT_EQ(image.size(), fw.staged.bytes.size());
    EXPECT_EQ(Crc(image), fw.staged.crc32);
    // A downloaded image is only staged. The installed firmware and its version change only after
    // the restart.
    EXPECT_FALSE(fw.installed.present) << "not before a restart";

    zvtest::ExpectLine(sim, "sys restartctrl", 0, kOk);
    fw = Store(sim);
    ASSERT_TRUE(fw.installed.present);
    EXPECT_EQ(Crc(image), fw.installed.crc32);
    EXPECT_FALSE(fw.staged.present);
    auto c = sim.server().Controller();
    // After the restart, the controller reports the version from the image's first 16 bytes.
    EXPECT_EQ(0, std::memcmp(c->State().sys.firmwareVersion, "V1.57 2024-05-01", 16));
}

TEST(UpdateFirmware, RefusalsSendNothing) {
    TempDir dir;
    WriteFile(dir.file("empty.bin"), "");
    WriteFile(dir.file("big.bin"), "");
    // Truncate makes a 16 MiB + 1 byte file without writing it. That is one byte over the largest
    // accepted size, which lands in the same case as an empty file.
    ASSERT_EQ(0, ::truncate(dir.file("big.bin").c_str(), (16 << 20) + 1));
    ASSERT_EQ(0, ::mkdir(dir.file("folder").c_str(), 0700));
    WriteFile(dir.file("fw.bin"), zvtest::SeededBytes(100, 1));
    const std::string tooOld = Err("The Current Version Of Firmware Do Not Support This Function.") +
                               Err("Please Update Firmware Using Web-Based Manager");
    const std::string open7 = "GuiErrMsg<0x07>: Failed To Open File.\n";
    const std::string wrong6 = "GuiErrMsg<0x06>: The Wrong Parameter(s).\n";
    const struct {
        const char* firmware;
        std::string line;
        int rc;
        std::string out;
    } cases[] = {
        {"V1.43 2011-01-01", "sys updatefw path=" + dir.file("fw.bin"), 1, tooOld},
        {"V1.4", "sys updatefw path=" + dir.file("fw.bin"), 1, tooOld},
        {"V1.56", "sys updatefw", 1, Err("Invalid Parameter.")},
        {"V1.56", "sys updatefw file=" + dir.file("fw.bin"), 1, Err("Invalid Parameter.")},
        {"V1.56", "sys updatefw path=" + dir.file("missing.bin"), 7, open7},
        {"V1.56", "sys updatefw path=" + dir.file("folder"), 7, open7},
        {"V1.56", "sys updatefw path=", 7, open7},
        {"V1.56", "sys updatefw path=" + dir.file("empty.bin"), 6, wrong6},
        {"V1.56", "sys updatefw path=" + dir.file("big.bin"), 6, wrong6},
    };
    // Firmware V1.43 and V1.4 are refused as too old, while V1.56 gets past the version check. In
    // no case does any request reach the simulator.
    for (const auto& c : cases) {
        CliOnSim sim(Controller(std::string("firmware = ") + c.firmware + "\n"), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        const uint64_t before = sim.server().ServedTotal();
        zvtest::ExpectLine(sim, c.line, c.rc, c.out);
        EXPECT_EQ(before, sim.server().ServedTotal()) << c.line;
    }
}

TEST(FileCommands, PathsOfMoreThan511CharactersAreRefused) {
    TempDir dir;
    CliOnSim sim(Controller(""), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The "/" plus 511 characters make 512, one over the limit. All three commands refuse this
    // before sending anything.
    const std::string tooLong = "/" + std::string(511, 'p');
    const uint64_t before = sim.server().ServedTotal();
    for (const char* cmd : {"updatefw", "savebin", "restorebin"})
        ExpectWords(sim, {"sys", cmd, "path=" + tooLong}, 1, Err("Invalid Parameter."));
    EXPECT_EQ(before, sim.server().ServedTotal());
    // 511 characters are a path (here one that is not there).
    const std::string longest = dir.path() + "/" + std::string(510 - dir.path().size(), 'q');
    ExpectWords(sim, {"sys", "updatefw", "path=" + longest}, 7, "GuiErrMsg<0x07>: Failed To Open File.\n");
    ExpectWords(sim, {"sys", "restorebin", "path=" + longest}, 7, "GuiErrMsg<0x07>: Failed To Open File.\n");
}

TEST(UpdateFirmware, AFileThatGrowsWhileReadIsNotSent) {
    TempDir dir;
    const std::string path = dir.file("fw.bin");
    WriteFile(path, zvtest::SeededBytes(3000, 2));
    CliOnSim sim(Controller(""), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    zvtest::HookedFs fs;
    // Each read passes through to the real file, then rewrites it one byte longer (3001 bytes).
    // The command must notice the change and end with the open failure before any block goes out.
    fs.onRead = [&](int fd, void* buf, size_t n, ssize_t* r) {
        *r = ::read(fd, buf, n);
        WriteFile(path, zvtest::SeededBytes(3001, 2));
        return true;
    };
    sim.cli().SetFileSystem(&fs);
    zvtest::ExpectLine(sim, "sys updatefw path=" + path, 7, "GuiErrMsg<0x07>: Failed To Open File.\n");
    sim.cli().SetFileSystem(nullptr);
    EXPECT_EQ(0u, Store(sim).blocksArrived);
}

TEST(UpdateFirmware, AFailingBlockEndsTheDownload) {
    TempDir dir;
    // 5123 bytes make eleven blocks, the last holding 3 bytes. With block 4 set to fail, the test
    // expects blocks 0 to 4 and five extended requests.
    WriteFile(dir.file("fw.bin"), zvtest::SeededBytes(10 * 512 + 3, 3));
    CliOnSim sim(Controller("firmware_fail_block = 4\n"), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    zvtest::ExpectLine(sim, "sys updatefw path=" + dir.file("fw.bin"), 82,
           std::string(kUpdating) + "GuiErrMsg<0x52>: Firmware Update Failed.\n");
    const sim::SimFirmwareStore fw = Store(sim);
    EXPECT_EQ(5u, fw.blocksArrived) << "blocks 0 to 4, nothing after the failing one";
    EXPECT_FALSE(fw.staged.present);
    EXPECT_EQ(5u, sim.server().Served(CMD_EXTENDED));
}

TEST(UpdateFirmware, ProgressOnlyWhereStandardErrorIsATerminal) {
    TempDir dir;
    // 300 blocks of 512 bytes each. Block 3 is 3 × 100 / 300 = 1%, and block 4 is still 1%. So the
    // absence of a "Block 4/300" line shows the progress line is redrawn only when the percentage
    // changes.
    WriteFile(dir.file("fw.bin"), zvtest::SeededBytes(300 * 512, 4));
    const std::string line = "sys updatefw path=" + dir.file("fw.bin");
    const std::string out = std::string(kUpdating) + kRestart + kOk;
    {
        CliOnSim sim(Controller(""), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        FakeTerminal tty(true);
        zvtest::ExpectLine(sim, line, 0, out);   // standard output is the same
        EXPECT_EQ(0u, tty.err.find("\rSending Block 0/300 (0%)"));
        EXPECT_NE(std::string::npos, tty.err.find("\rSending Block 3/300 (1%)"));
        EXPECT_EQ(std::string::npos, tty.err.find("\rSending Block 4/300")) << "redrawn as the percentage moves";
        const std::string end = "\rSending Block 300/300 (100%)\n";
        ASSERT_GE(tty.err.size(), end.size());
        EXPECT_EQ(end, tty.err.substr(tty.err.size() - end.size()));
    }
    {
        CliOnSim sim(Controller(""), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        FakeTerminal notTty(false);
        zvtest::ExpectLine(sim, line, 0, out);
        // The output and the exit code stay the same when standard error is not a terminal. Only
        // the progress line goes away.
        EXPECT_EQ("", notTty.err);
    }
}

TEST(UpdateFirmware, TheDebugDumpShowsNoImage) {
    TempDir dir;
    // Marked bytes: the start of block 0 shows, the rest never.
    std::string image = "SHOWN-START" + std::string(53, '.') + "HIDDEN-IN-BLOCK-0" + std::string(431, '.') +
                        "HIDDEN-IN-BLOCK-1" + std::string(100, '.');
    WriteFile(dir.file("fw.bin"), image);
    CliOnSim sim(Controller(""), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::string dump;
    CliRun r;
    {
        zvtest::CaptureStdout capture;
        sim.cli().KivSetCallBack(dbgcallback);
        // Debug output stays on only for this one command, and the callback prints into the
        // captured standard output.
        gDebugOutput = 1;
        r = sim.Run("sys updatefw path=" + dir.file("fw.bin"));
        gDebugOutput = 0;
        dump = capture.Text();
    }
    EXPECT_EQ(0, r.rc);
    // The output carries one SendData line per block.
    EXPECT_EQ(2u, Count(r.out, "ErrMsg: SendData:\n")) << r.out;
    EXPECT_NE(std::string::npos, dump.find("SHOWN-START")) << dump;
    EXPECT_EQ(std::string::npos, dump.find("HIDDEN")) << dump;
    EXPECT_EQ(2u, Store(sim).blocksArrived);
}

// ---- savebin ---------------------------------------------------------------------

namespace {

struct Layout {
    int layout;
    const char* keys;
};
// Scenario keys that select each setup layout. With platform 8, 16 volumes give layout 1; 128
// volumes with setup_layout = 2 give layout 2. Platform 9 with 128 volumes gives layout 3.
const Layout kLayouts[] = {
    {0, "platform = 0\n"},
    {1, "platform = 8\nmax_volumes = 16\n"},
    {2, "platform = 8\nmax_volumes = 128\nsetup_layout = 2\n"},
    {3, "platform = 9\nmax_volumes = 128\n"},
};

// Setup data with a pattern in every byte, the password and the unit
// serial set.
std::string PatternSetup(int layout) {
    std::string s = "[setup]\n";
    const uint32_t size = kSetupDataBytes[layout];
    // The seed is the layout number plus 10, so each layout gets its own pattern.
    const std::string bytes = zvtest::SeededBytes(size, static_cast<uint32_t>(layout) + 10);
    // Writes the setup section as rows of the form "offset = hex bytes", 64 bytes to a row.
    for (uint32_t at = 0; at < size; at += 64) {
        s += std::to_string(at) + " =";
        for (uint32_t i = at; i < at + 64; ++i) {
            char h[4];
            std::snprintf(h, sizeof h, " %02x", static_cast<unsigned char>(bytes[i]));
            s += h;
        }
        s += "\n";
    }
    return s;
}

std::string SetupOf(CliOnSim& sim) {
    auto c = sim.server().Controller();
    const std::vector<uint8_t>& s = c->State().setup;
    return std::string(s.begin(), s.end());
}

void SetSetup(CliOnSim& sim, const std::string& bytes) {
    auto c = sim.server().Controller();
    c->State().setup.assign(bytes.begin(), bytes.end());
}

}  // namespace

TEST(SaveConfig, FilesByteForByteOnEveryLayout) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE("layout " + std::to_string(l.layout));
        TempDir dir;
        CliOnSim sim(Controller(std::string(l.keys) + PatternSetup(l.layout)), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        const std::string path = dir.file("cfg.bin");
        zvtest::ExpectLine(sim, "sys savebin path=" + path, 0, std::string(kSaving) + kOk);

        const std::string file = ReadFile(path);
        // Layout 3 files hold 98304 setup bytes plus a 64-byte tail. The other layouts hold 40896
        // plus the tail, 40960 in all.
        const size_t size = l.layout == 3 ? 98368 : 40960;
        ASSERT_EQ(size, file.size());
        struct stat st;
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        // The saved file can be read and written only by its owner.
        EXPECT_EQ(0600u, st.st_mode & 07777);

        // The setup data, the fields a file does not keep zeroed, zeros up
        // to the identify block, the identify record, 20 zero bytes.
        std::string expected = SetupOf(sim);
        // The file keeps these six fields zeroed whatever the controller holds.
        for (uint32_t f : {20u, 21u, 22u, 28u, 31u, 76u}) {
            CFieldInfo place;
            gettablefieldinfo(l.layout, f, &place);
            for (int64_t i = 0; i < place.length; ++i) expected[static_cast<size_t>(place.offset + i)] = 0;
        }
        // Zero padding up to size - 64, where the identify tail starts.
        expected.resize(size - 64, '\0');
        // The identify record is 44 bytes: a 20-byte vendor text, then the 8-character model at
        // byte 20. Twenty zero bytes bring the tail to 64.
        std::string id(44, '\0');
        std::memcpy(&id[0], "Movra RAID Subsystem", 20);
        std::memcpy(&id[20], "KIV-1882", 8);
        expected += id + std::string(20, '\0');
        EXPECT_TRUE(expected == file) << "first difference at "
                                      << std::mismatch(expected.begin(), expected.end(), file.begin()).first -
                                             expected.begin();
        // Bytes 73 to 87 are zero in the file even though the pattern gave them values.
        EXPECT_EQ(std::string(15, '\0'), file.substr(73, 15)) << "the password is not in the file";
    }
}

TEST(SaveConfig, RefusalsAndFailuresLeaveNoFile) {
    TempDir dir;
    WriteFile(dir.file("taken.bin"), "keep");
    const struct {
        const char* keys;
        const char* fault;   // a simulator fault rule
        std::string line;
        int rc;
        std::string out;
        bool sends;
    } cases[] = {
        {"", nullptr, "sys savebin", 1, Err("Invalid Parameter."), false},
        {"", nullptr, "sys savebin path=" + dir.file("taken.bin"), 1, Err("File Already Exists.") + kFailure, false},
        {"", nullptr, "sys savebin path=" + dir.path(), 1, Err("File Already Exists.") + kFailure, false},
        // No setup layout (model 7310).
        {"model = KIV-7310\n", nullptr, "sys savebin path=" + dir.file("a.bin"), 1, kFailure, true},
        // The identify read fails: its result.
        {"", "status=O,code=19,count=1", "sys savebin path=" + dir.file("b.bin"), 79,
         "GuiErrMsg<0x4F>: Internal Error.\n", true},
        // A page read fails: its result, and no file of what arrived.
        {"", "status=O,code=31", "sys savebin path=" + dir.file("c.bin"), 79,
         std::string(kSaving) + "GuiErrMsg<0x4F>: Internal Error.\n", true},
        // Firmware that serves no setup pages.
        {"firmware = V1.42\n", nullptr, "sys savebin path=" + dir.file("d.bin"), 72,
         std::string(kSaving) + "GuiErrMsg<0x48>: Unsupported Command.\n", true},
        // The folder is not there.
        {"", nullptr, "sys savebin path=" + dir.file("nofolder/e.bin"), 1,
         std::string(kSaving) + Err("Failed To Create File.") + kFailure, true},
    };
    for (const auto& c : cases) {
        CliOnSim sim(Controller(c.keys), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        if (c.fault) {
            ASSERT_TRUE(sim.host().Fault(c.fault));
        }
        const uint64_t before = sim.server().ServedTotal();
        zvtest::ExpectLine(sim, c.line, c.rc, c.out);
        EXPECT_EQ(c.sends, sim.server().ServedTotal() != before) << c.line;
    }
    // The refused file keeps its contents. No failure that got as far as sending left a partial
    // file behind.
    EXPECT_EQ("keep", ReadFile(dir.file("taken.bin")));
    std::vector<std::string> left;
    for (const char* n : {"a.bin", "b.bin", "c.bin", "d.bin"})
        if (access(dir.file(n).c_str(), F_OK) == 0) left.push_back(n);
    EXPECT_TRUE(left.empty()) << left.size() << " files left";
}

TEST(SaveConfig, AWriteThatFailsLeavesNothing) {
    TempDir dir;
    CliOnSim sim(Controller(""), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    zvtest::HookedFs fs;
    // A write of 40960 bytes or more gets only 4096 bytes through. Any smaller write, such as one
    // for the remaining 36864 bytes, fails with ENOSPC.
    fs.onWrite = [&fs](int fd, const void* buf, size_t n, ssize_t* r) {
        if (n < 40960) {
            *r = fs.Fail(ENOSPC);
            return true;
        }
        *r = ::write(fd, buf, 4096);
        return true;
    };
    sim.cli().SetFileSystem(&fs);
    zvtest::ExpectLine(sim, "sys savebin path=" + dir.file("cfg.bin"), 1,
           std::string(kSaving) + Err("Failed To Create File.") + kFailure);
    sim.cli().SetFileSystem(nullptr);
    // The partly written file is removed rather than left short.
    EXPECT_EQ(std::string(), zvtest::ReadFile(dir.file("cfg.bin")));
    EXPECT_NE(0, access(dir.file("cfg.bin").c_str(), F_OK));
}

// ---- restorebin ------------------------------------------------------------------

TEST(RestoreConfig, SavedSettingsComeBackOnEveryLayout) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE("layout " + std::to_string(l.layout));
        TempDir dir;
        CliOnSim sim(Controller(std::string(l.keys) + PatternSetup(l.layout)), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        const std::string saved = SetupOf(sim);
        zvtest::ExpectLine(sim, "sys savebin path=" + dir.file("cfg.bin"), 0, std::string(kSaving) + kOk);

        // Other settings meanwhile; the restore brings back every field a
        // file restores and leaves the others as they are now.
        const std::string now = zvtest::SeededBytes(saved.size(), 99);
        SetSetup(sim, now);
        zvtest::ExpectLine(sim, "sys restorebin path=" + dir.file("cfg.bin"), 0, std::string(kRestoring) + kRestart + kOk);
        const std::string after = SetupOf(sim);
        std::vector<bool> restored(saved.size(), false);
        // A byte should come back from the file only if it lies in a field of the 118 that is
        // flagged SF_RESTORED and exists on this layout. Every other byte should keep its current
        // value.
        for (uint32_t f = 0; f < 118; ++f) {
            CFieldInfo place;
            gettablefieldinfo(l.layout, f, &place);
            if ((gettablelist(f)->flags & SF_RESTORED) && place.Exists())
                for (int64_t i = 0; i < place.length; ++i) restored[static_cast<size_t>(place.offset + i)] = true;
        }
        for (size_t i = 0; i < saved.size(); ++i)
            ASSERT_EQ(restored[i] ? saved[i] : now[i], after[i]) << "setup byte " << i;
    }
}

TEST(RestoreConfig, RefusalsWriteNothing) {
    TempDir dir;
    CliOnSim source(Controller(PatternSetup(0)), true);
    ASSERT_TRUE(source.ok()) << source.error();
    zvtest::ExpectLine(source, "sys savebin path=" + dir.file("cfg.bin"), 0, std::string(kSaving) + kOk);
    const std::string good = ReadFile(dir.file("cfg.bin"));
    auto variant = [&](const std::string& name, std::string content) {
        WriteFile(dir.file(name), content);
        return dir.file(name);
    };
    // Overwrites the identify tail of a good layout-0 file. Its 28 bytes are cleared first, then
    // the vendor text goes at 40896 and the model at 40916.
    auto withIdentify = [&](const char* text, const char* model) {
        std::string f = good;
        std::memset(&f[40960 - 64], 0, 28);
        std::memcpy(&f[40960 - 64], text, std::strlen(text));
        std::memcpy(&f[40960 - 44], model, std::strlen(model));
        return f;
    };
    const std::string mismatch = Err("The Controller Model Must Be The Same To Restore") + kFailure;
    const std::string wrong6 = "GuiErrMsg<0x06>: The Wrong Parameter(s).\n";
    const struct {
        const char* keys;
        const char* fault;
        std::string line;
        int rc;
        std::string out;
    } cases[] = {
        {"", nullptr, "sys restorebin", 1, Err("FilePath Is Missing.")},
        {"", nullptr, "sys restorebin path=" + dir.file("missing.bin"), 7, "GuiErrMsg<0x07>: Failed To Open File.\n"},
        {"", nullptr, "sys restorebin path=" + dir.path(), 7, "GuiErrMsg<0x07>: Failed To Open File.\n"},
        {"", nullptr, "sys restorebin path=" + variant("model.bin", withIdentify("Movra RAID Subsystem", "KIV-1680")),
         1, mismatch},
        {"", nullptr, "sys restorebin path=" + variant("id.bin", withIdentify("Movra JBOD Subsystem", "KIV-1882")), 1,
         mismatch},
        {"", nullptr, "sys restorebin path=" + variant("blank.bin", withIdentify("", "")), 1, mismatch},
        {"", nullptr, "sys restorebin path=" + variant("short.bin", good.substr(0, 40959)), 1, mismatch},
        {"", nullptr, "sys restorebin path=" + variant("tiny.bin", good.substr(40960 - 64)), 6, wrong6},
        {"", nullptr, "sys restorebin path=" + variant("small.bin", good.substr(0, 63)), 6, wrong6},
        {"", nullptr, "sys restorebin path=" + variant("empty.bin", ""), 6, wrong6},
        {"", nullptr, "sys restorebin path=" + variant("long.bin", std::string(8, 'x') + good), 6, wrong6},
        {"", nullptr, "sys restorebin path=" + variant("large.bin", good.substr(0, 40896) + std::string(57408, 'x') + good.substr(40896)),
         6, wrong6},
        // The identify read fails: its result, nothing compared.
        {"", "status=O,code=19,count=1", "sys restorebin path=" + dir.file("cfg.bin"), 79,
         "GuiErrMsg<0x4F>: Internal Error.\n"},
        // A model without a setup layout.
        {"model = KIV-7310\n", nullptr,
         "sys restorebin path=" + variant("m7310.bin", withIdentify("Movra RAID Subsystem", "KIV-7310")), 72,
         "GuiErrMsg<0x48>: Unsupported Command.\n"},
    };
    for (const auto& c : cases) {
        CliOnSim sim(Controller(c.keys), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        if (c.fault) {
            ASSERT_TRUE(sim.host().Fault(c.fault));
        }
        const std::string before = SetupOf(sim);
        const uint64_t writes = sim.server().Served(CMD_EXTENDED);
        zvtest::ExpectLine(sim, c.line, c.rc, c.out);
        EXPECT_EQ(before, SetupOf(sim)) << c.line;
        // Every refusal leaves the setup as it was and sends no extended request.
        EXPECT_EQ(writes, sim.server().Served(CMD_EXTENDED)) << c.line;
    }
    // Letter case aside, the model is the same.
    CliOnSim sim(Controller(""), true);
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Letter case does not count in the vendor text or the model.
    zvtest::ExpectLine(sim, "sys restorebin path=" + variant("case.bin", withIdentify("MOVRA raid Subsystem", "kiv-1882")), 0,
           std::string(kRestoring) + kRestart + kOk);
}

// A restore is whole or not at all as far as the controller allows: the
// settings are read first, a write that fails ends it, and the fields
// written (the failed one too) get their previous values back; the output
// says which way it ended, and the failure's code is the result.
TEST(RestoreConfig, AFailingWriteIsRolledBack) {
    // The restored fields of layout 0 in write order; every one takes one
    // long write (function 66).
    std::vector<uint32_t> fields;
    for (uint32_t f = 0; f < 118; ++f) {
        CFieldInfo place;
        if ((gettablelist(f)->flags & SF_RESTORED) && gettablefieldinfo(0, f, &place) && place.Exists()) {
            // Each field fits in one long write of at most 512 bytes, so the position of a field
            // in this list is also the number of its write.
            ASSERT_LE(place.length, 512) << f;
            fields.push_back(f);
        }
    }
    ASSERT_GT(fields.size(), 12u);
    // The faults hit the eleventh write, so fields[10] is the one that fails and fields[9] the
    // last one written before it.
    const std::string failed = std::to_string(fields[10]), before = std::to_string(fields[9]);
    const std::string internal = "GuiErrMsg<0x4F>: Internal Error.\n";
    const struct {
        const char* what;
        std::vector<const char*> faults;
        std::string out;
        std::vector<uint32_t> leftFromFile;   // fields that keep the file's value
    } cases[] = {
        {"the 11th write fails in both forms",
         {"status=O,code=31,ext=66,after=10,count=1", "status=O,code=31,ext=65,count=1"},
         std::string(kRestoring) +
             Err("Restore Failed At Setup Field " + failed + ", The Previous Settings Were Written Back.") + internal,
         {}},
        {"and the first two writes back fail too",
         {"status=O,code=31,ext=66,after=10,count=3", "status=O,code=31,ext=65,count=3"},
         std::string(kRestoring) + Err("Restore Failed At Setup Field " + failed + ", The Settings Are Left Mixed.") +
             Err("Setup Fields Not Put Back: " + before + ", " + failed + ".") + internal,
         {fields[9]}},
        {"the settings cannot be read",
         {"status=O,code=31,ext=64,after=1,count=1"},
         std::string(kRestoring) + Err("The Current Settings Could Not Be Read, Nothing Was Restored.") + internal,
         {}},
        {"every request fails",
         {"status=O,code=31"},
         std::string(kRestoring) + Err("The Current Settings Could Not Be Read, Nothing Was Restored.") + internal,
         {}},
    };
    TempDir dir;
    {
        CliOnSim source(Controller(PatternSetup(0)), true);
        ASSERT_TRUE(source.ok()) << source.error();
        zvtest::ExpectLine(source, "sys savebin path=" + dir.file("cfg.bin"), 0, std::string(kSaving) + kOk);
    }
    const std::string file = ReadFile(dir.file("cfg.bin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CliOnSim sim(Controller(""), true);
        ASSERT_TRUE(sim.ok()) << sim.error();
        // The 1024 seeded bytes, seed 5, differ from the file's seed-10 pattern.
        SetSetup(sim, zvtest::SeededBytes(1024, 5));
        const std::string now = SetupOf(sim);
        for (const char* f : c.faults) ASSERT_TRUE(sim.host().Fault(f)) << f;
        // Every case ends with exit code 79. The setup must equal what it was before, except for
        // the fields listed as left from the file.
        zvtest::ExpectLine(sim, "sys restorebin path=" + dir.file("cfg.bin"), 79, c.out);
        std::string expected = now;
        for (uint32_t f : c.leftFromFile) {
            CFieldInfo place;
            gettablefieldinfo(0, f, &place);
            const size_t at = static_cast<size_t>(place.offset), n = static_cast<size_t>(place.length);
            expected.replace(at, n, file.substr(at, n));
        }
        const std::string after = SetupOf(sim);
        EXPECT_TRUE(expected == after) << "first difference at "
                                       << std::mismatch(expected.begin(), expected.end(), after.begin()).first -
                                              expected.begin();
    }
}

TEST(RestoreConfig, FibreChannelLayoutThreeTakesALayoutTwoFile) {
    TempDir dir;
    // Saved on a layout-2 controller...
    CliOnSim two(Controller(std::string(kLayouts[2].keys) + PatternSetup(2)), true);
    ASSERT_TRUE(two.ok()) << two.error();
    zvtest::ExpectLine(two, "sys savebin path=" + dir.file("two.bin"), 0, std::string(kSaving) + kOk);
    const std::string file = ReadFile(dir.file("two.bin"));
    // A layout-2 file is 40960 bytes; after the restore the layout-3 setup is 98304 bytes.
    ASSERT_EQ(40960u, file.size());

    // ...restored on a layout-3 one of the same model.
    CliOnSim three(Controller(kLayouts[3].keys), true);
    ASSERT_TRUE(three.ok()) << three.error();
    zvtest::ExpectLine(three, "sys restorebin path=" + dir.file("two.bin"), 0, std::string(kRestoring) + kRestart + kOk);
    const std::string after = SetupOf(three);
    ASSERT_EQ(98304u, after.size());
    EXPECT_EQ(file.substr(0, 72), after.substr(0, 72));
    // Host filter entry 1: file bytes 1444..1603 at 5380..5539, the rest of
    // the 640-byte entry zero.
    EXPECT_EQ(file.substr(1444, 160), after.substr(5380, 160));
    EXPECT_EQ(std::string(480, '\0'), after.substr(5540, 480));
    // The 640 bytes at 644 keep their place. The rest of that 4096-byte area, 4096 - 640 = 3456
    // bytes, is zero.
    EXPECT_EQ(file.substr(644, 640), after.substr(644, 640));
    EXPECT_EQ(std::string(4096 - 640, '\0'), after.substr(1284, 4096 - 640));
    // SNMP contact, field 73: from 21764 to 86660.
    EXPECT_EQ(file.substr(21764, 32), after.substr(86660, 32));
    // The unit serial (field 76) is not restored.
    EXPECT_EQ(std::string(16, '\0'), after.substr(86764, 16));

    // A layout-3 controller on a platform that is not fibre channel does
    // not happen; a fibre layout-2 controller takes no layout-3 file.
    zvtest::ExpectLine(three, "sys savebin path=" + dir.file("three.bin"), 0, std::string(kSaving) + kOk);
    // A 98368-byte layout-3 file is refused on layout 2 with the wrong-parameter result, before
    // anything is written.
    zvtest::ExpectLine(two, "sys restorebin path=" + dir.file("three.bin"), 6, "GuiErrMsg<0x06>: The Wrong Parameter(s).\n");
    // And layout 3 takes its own file as it is.
    SetSetup(three, std::string(98304, '\0'));
    zvtest::ExpectLine(three, "sys restorebin path=" + dir.file("three.bin"), 0, std::string(kRestoring) + kRestart + kOk);
    // Restored onto a zeroed layout-3 setup, its own file places host filter entry 1 at 5380 as
    // well.
    EXPECT_EQ(file.substr(1444, 160), SetupOf(three).substr(5380, 160));
}
