// Encryption keys end to end: the shipped tool, one run per command, with
// real files, against a simulated controller. Encrypted volume sets are
// created, a key file is generated and downloaded and they unlock; one is
// locked and a second download unlocks it again; a file with other keys
// leaves it locked; genkey2 writes into a scratch working folder; and every
// refusal of the key commands, through the shipped program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "json_check.h"
#include "proc.h"
#include "simhost.h"
#include "tool_against_sim.h"
#include "tool_texts.h"

namespace {

using zvtest::Err;
using zvtest::kFailure;
using zvtest::kOk;

std::string Scenario(const std::string& firmware = "V1.56 2021-03-02") {
    return "[controller]\nmodel = KIV-1882\nfirmware = " + firmware + "\ncomposite = 1\n"
           "[drive 0]\ncapacity_gb = 500\n[drive 1]\ncapacity_gb = 500\n[drive 2]\ncapacity_gb = 500\n"
           "[raidset 0]\nname = R\nmembers = 0,1,2\nfree_segments = 2000000\n";
}

using zvtest::ExpectTool;
using zvtest::ToolOn;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Encryption(zvtest::SimHost& host, int vol) {
    const std::string out = ToolOn(host, "vsf info vol=" + std::to_string(vol)).out;
    const size_t at = out.find("Volume Encryption : ");
    return at == std::string::npos ? out : out.substr(at + 20, out.find('\n', at) - at - 20);
}

mode_t Mode(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(KeysE2E, EncryptedVolumeSetsUnlockLockAndUnlockAgain) {
    zvtest::TempDir dir;
    zvtest::SimHost host(Scenario(), true);
    ASSERT_TRUE(host.ok()) << host.error();
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Data entype=2", 0, kOk);
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Logs entype=1", 0, kOk);
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Plain", 0, kOk);
    EXPECT_EQ("Encrypted, Locked", Encryption(host, 1));

    // The key file: header, two entries (kinds 2 and 1), CRC; mode 0600;
    // its dump shows no key byte.
    const std::string k1 = dir.file("k1");
    zvtest::ProcResult r = ToolOn(host, "vsf genkey path=" + k1);
    EXPECT_EQ(0, r.status) << r.out;
    const std::string file = zvtest::ReadFile(k1);
    ASSERT_EQ(68u + 292 + 100, file.size());
    EXPECT_EQ("KivEncryptionKeyFile" + std::string(36, ' '), file.substr(0, 56));
    EXPECT_EQ(0600u, Mode(k1));
    EXPECT_EQ(0u, r.out.find("Key Information: " + k1 + "\n\n"));
    // Both keys (after each entry's 36-byte head: 256 bytes at 100, 64 at
    // 392) show as asterisks; any other byte that happens to be 0x2A, as a
    // byte of the CRC over random keys can be, shows as itself.
    size_t starsOutsideKeys = 0;
    for (size_t i = 0; i < file.size(); ++i)
        if (file[i] == '*' && (i < 100 || i >= 356) && (i < 392 || i >= 456)) ++starsOutsideKeys;
    EXPECT_EQ(256u + 64 + starsOutsideKeys, Count(r.out, "2A "));
    EXPECT_EQ(std::string::npos, r.out.find(file.substr(100, 12)));
    EXPECT_NE(std::string::npos, r.out.find(std::string("\n") + kOk)) << r.out;

    r = ToolOn(host, "vsf dlkey path=" + k1);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(2u, Count(r.out, "Status:Encryption Key Assigned\n")) << r.out;
    EXPECT_EQ(0u, r.out.find("Volume:Data" + std::string(12, ' ') + " Serial:")) << r.out;
    EXPECT_EQ("Encrypted, Unlocked", Encryption(host, 1));
    EXPECT_EQ("Encrypted, Unlocked", Encryption(host, 2));
    EXPECT_EQ("Non-Encrypted", Encryption(host, 3));

    ExpectTool(host, "vsf lock vol=1", 0, kOk);
    EXPECT_EQ("Encrypted, Locked", Encryption(host, 1));
    EXPECT_EQ("Encrypted, Unlocked", Encryption(host, 2));
    ExpectTool(host, "vsf lock vol=1", 1, Err("VolumeSet Already Locked"));
    r = ToolOn(host, "vsf dlkey path=" + k1);
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_EQ("Encrypted, Unlocked", Encryption(host, 1));

    // Zero keys for the volume sets that have one (type=1) are the wrong
    // keys: the download leaves volume set 1 locked and says so.
    ExpectTool(host, "vsf lock vol=1", 0, kOk);
    const std::string zero = dir.file("zero");
    r = ToolOn(host, "vsf genkey path=" + zero + " vol=1 type=1");
    EXPECT_EQ(0, r.status) << r.out;
    r = ToolOn(host, "vsf dlkey path=" + zero);
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.out.find(Err("Invalid Encryption Key File") + kFailure)) << r.out;
    EXPECT_EQ("Encrypted, Locked", Encryption(host, 1));

    // The controller holds keys only while it runs: after a restart the
    // encrypted volume sets are locked until the key file comes again.
    EXPECT_EQ("Encrypted, Unlocked", Encryption(host, 2));
    host.server().Controller()->State().resetSilenceMs = 0;   // back at once
    r = ToolOn(host, "sys restartctrl");
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_EQ("Encrypted, Locked", Encryption(host, 2));
    r = ToolOn(host, "vsf dlkey path=" + k1);
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_EQ("Encrypted, Unlocked", Encryption(host, 1));
    EXPECT_EQ("Encrypted, Unlocked", Encryption(host, 2));
}

TEST(KeysE2E, GenKey2WritesIntoTheWorkingFolder) {
    zvtest::TempDir scratch;
    zvtest::SimHost host(Scenario(), true);
    ASSERT_TRUE(host.ok()) << host.error();
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Data entype=3", 0, kOk);
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Plain", 0, kOk);
    char here[4096];
    ASSERT_NE(nullptr, ::getcwd(here, sizeof here));
    ASSERT_EQ(0, ::chdir(scratch.path().c_str()));
    const zvtest::ProcResult r = ToolOn(host, "vsf genkey2");
    ASSERT_EQ(0, ::chdir(here));
    EXPECT_EQ(1, r.status) << "the result of the last run";
    EXPECT_EQ(0u, r.out.find("Key Information: Data\n\n")) << r.out;
    const std::string tail = Err("No New Encrypted-Volume(s) Found") + kFailure;
    EXPECT_EQ(r.out.size() - tail.size(), r.out.rfind(tail)) << r.out;
    const std::string data = zvtest::ReadFile(scratch.file("Data"));
    EXPECT_EQ(68u + 68, data.size());
    EXPECT_EQ(0600u, Mode(scratch.file("Data")));
    EXPECT_NE(0, ::access(scratch.file("Plain").c_str(), F_OK));

    EXPECT_EQ(0, ToolOn(host, "vsf dlkey path=" + scratch.file("Data")).status);
    EXPECT_EQ("Encrypted, Unlocked", Encryption(host, 1));
}

TEST(KeysE2E, GenKey2EndsWithTheFirstVolumeSetThatFailed) {
    // The first volume set's file cannot be written (a FIFO holds its
    // name); the second's is. Both runs print their lines, and the command
    // fails with the first.
    zvtest::TempDir scratch;
    zvtest::SimHost host(Scenario(), true);
    ASSERT_TRUE(host.ok()) << host.error();
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Data entype=3", 0, kOk);
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Logs entype=1", 0, kOk);
    ASSERT_EQ(0, ::mkfifo(scratch.file("Data").c_str(), 0600));
    char here[4096];
    ASSERT_NE(nullptr, ::getcwd(here, sizeof here));
    ASSERT_EQ(0, ::chdir(scratch.path().c_str()));
    const zvtest::ProcResult r = ToolOn(host, "vsf genkey2");
    ASSERT_EQ(0, ::chdir(here));
    EXPECT_EQ(1, r.status) << r.out;
    const std::string first = Err("File Already Exists.") + kFailure;
    EXPECT_EQ(0u, r.out.find(first + "Key Information: Logs\n\n")) << r.out;
    EXPECT_EQ(r.out.size() - std::string(kOk).size(), r.out.rfind(kOk)) << r.out;
    EXPECT_EQ(68u + 100, zvtest::ReadFile(scratch.file("Logs")).size());
    struct stat st;
    ASSERT_EQ(0, ::lstat(scratch.file("Data").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// genkey2 writes a key file per encrypted volume set; the document holds
// them as a list under the one name, one file or several, and parses
// strictly (python3 with no name given twice).
TEST(KeysE2E, GenKey2DocumentListsEveryKeyFile) {
    zvtest::TempDir scratch;
    zvtest::SimHost host(Scenario(), true);
    ASSERT_TRUE(host.ok()) << host.error();
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Data entype=3", 0, kOk);
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Logs entype=1", 0, kOk);
    char here[4096];
    ASSERT_NE(nullptr, ::getcwd(here, sizeof here));
    ASSERT_EQ(0, ::chdir(scratch.path().c_str()));
    std::vector<std::string> args = zvtest::ToolArgs(std::to_string(host.port()), "vsf genkey2");
    args.insert(args.begin(), "output=json");
    const zvtest::ProcResult r = zvtest::RunTool(args);
    ASSERT_EQ(0, ::chdir(here));
    EXPECT_EQ(68u + 68, zvtest::ReadFile(scratch.file("Data")).size());
    EXPECT_EQ(68u + 100, zvtest::ReadFile(scratch.file("Logs")).size());
    zvtest::JsonRun run;
    run.json = r.out;
    run.status = r.status;
    run.expect = {"data.key_file.0.path=\"Data\"", "data.key_file.0.entries.0.key_kind=3",
                  "data.key_file.1.path=\"Logs\"", "data.key_file.1.entries.0.key_kind=1"};
    EXPECT_EQ(zvtest::CheckJson(run), "");

    // One key file written is still a list, so a program reads one type.
    zvtest::TempDir single;
    zvtest::SimHost one(Scenario(), true);
    ASSERT_TRUE(one.ok()) << one.error();
    ExpectTool(one, "vsf create raid=1 level=5 capacity=10 name=Solo entype=3", 0, kOk);
    ASSERT_EQ(0, ::chdir(single.path().c_str()));
    args = zvtest::ToolArgs(std::to_string(one.port()), "vsf genkey2");
    args.insert(args.begin(), "output=json");
    const zvtest::ProcResult r1 = zvtest::RunTool(args);
    ASSERT_EQ(0, ::chdir(here));
    zvtest::JsonRun run1;
    run1.json = r1.out;
    run1.status = r1.status;
    run1.expect = {"data.key_file.0.path=\"Solo\"", "data.key_file.0.entries.0.key_kind=3"};
    EXPECT_EQ(zvtest::CheckJson(run1), "");
}

// The checker itself: a document naming a member twice does not pass.
TEST(KeysE2E, JsonCheckerRefusesANameGivenTwice) {
    const std::string head = "{\"zodiviz\":{\"json\":1,\"version\":\"1\"},\"command\":[],\"controller\":null,"
                             "\"messages\":[],\"data\":";
    const std::string tail = ",\"result\":{\"code\":0,\"text\":\"Success.\"}}\n";
    zvtest::JsonRun run;
    run.json = head + "{\"key_file\":[{\"path\":\"a\"},{\"path\":\"b\"}]}" + tail;
    EXPECT_EQ(zvtest::CheckJson(run), "");
    run.json = head + "{\"key_file\":{\"path\":\"a\"},\"key_file\":{\"path\":\"b\"}}" + tail;
    EXPECT_NE(zvtest::CheckJson(run).find("given twice"), std::string::npos);
}

TEST(KeysE2E, EveryRefusal) {
    zvtest::TempDir dir;
    zvtest::SimHost host(Scenario(), true);
    ASSERT_TRUE(host.ok()) << host.error();
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Data entype=3", 0, kOk);
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Plain", 0, kOk);
    zvtest::WriteFile(dir.file("old"), "old");
    ASSERT_EQ(0, ::symlink(dir.file("target").c_str(), dir.file("link").c_str()));
    zvtest::WriteFile(dir.file("short"), "KivEncryptionKeyFile");
    const std::string d = dir.path() + "/";
    const std::string usage = Err("Invalid Parameter. Use \"vsf -h\" For Details.");
    const std::string invalid = Err("Invalid Encryption Key File") + kFailure;
    const struct {
        std::string line;
        int status;
        std::string out;
    } cases[] = {
        {"vsf genkey", 1, Err("FilePath Is Missing.")},
        {"vsf genkey path=" + d + "old", 1, Err("File Already Exists.") + kFailure},
        {"vsf genkey path=" + d + "link", 1, Err("File Already Exists.") + kFailure},
        {"vsf genkey path=" + d + "k vol=3", 1, Err("VolumeSet#03 Not Found") + kFailure},
        {"vsf genkey path=" + d + "k vol=2", 1, Err("No New Encrypted-Volume(s) Found") + kFailure},
        // One volume set named twice would get two different keys.
        {"vsf genkey path=" + d + "k vol=1,1", 1, Err("Invalid Parameter.")},
        {"vsf genkey path=" + d + "k vol=1,2,1", 1, Err("Invalid Parameter.")},
        {"vsf genkey path=" + d + "missing/k", 1, Err("Failed To Create FilePath In " + d + "missing/k\n") + kFailure},
        {"vsf lock vol=1 x=2", 1, usage},
        {"vsf lock x=1", 1, Err("VolumeSet# Is Missing.")},
        {"vsf lock vol=3", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"vsf lock vol=2", 1, Err("Not A Encrypted VolumeSet")},
        {"vsf lock vol=1", 1, Err("Key Not Found. Please Assign A Key.")},
        {"vsf unlock vol=1", 0, kOk},
        {"vsf dlkey", 1, Err("FilePath Is Missing.")},
        {"vsf dlkey path=" + d + "missing", 7, "GuiErrMsg<0x07>: Failed To Open File.\n"},
        {"vsf dlkey path=" + d + "short", 1, invalid},
        {"vsf dlkey path=" + d + "old", 1, invalid},
    };
    for (const auto& c : cases) ExpectTool(host, c.line, c.status, c.out);
    EXPECT_EQ("old", zvtest::ReadFile(dir.file("old")));
    EXPECT_NE(0, ::access(dir.file("target").c_str(), F_OK));
    EXPECT_NE(0, ::access(dir.file("k").c_str(), F_OK));

    // A failing volume-map read ends each command with its result.
    for (const char* line : {"vsf genkey path=/nonexistent/k", "vsf genkey2", "vsf lock vol=1"}) {
        ASSERT_TRUE(host.Fault("status=G,code=32,count=1"));
        ExpectTool(host, line, 71, "GuiErrMsg<0x47>: Invalid Parameter.\n");
    }

    zvtest::SimHost old(Scenario("V1.43 2011-01-01"), true);
    ASSERT_TRUE(old.ok()) << old.error();
    ExpectTool(old, "vsf dlkey path=" + d + "old", 1,
           Err("The Current Version Of Firmware Do Not Support This Function.") +
               Err("Please Update Firmware Using Web-Based Manager"));
}

TEST(KeysE2E, TheJsonFormNamesTheEntriesAndTheirKeyStatesButNoKey) {
    zvtest::TempDir dir;
    zvtest::SimHost host(Scenario(), true);
    ASSERT_TRUE(host.ok()) << host.error();
    ExpectTool(host, "vsf create raid=1 level=5 capacity=10 name=Data entype=3", 0, kOk);
    const std::string k = dir.file("k");
    zvtest::ProcResult r = zvtest::RunTool({"output=json", "curctrl=127.0.0.1", host.portArg(), "vsf", "genkey",
                                            "path=" + k});
    EXPECT_EQ(0, r.status) << r.out;
    const std::string file = zvtest::ReadFile(k);
    ASSERT_EQ(68u + 68, file.size());
    EXPECT_EQ(std::string::npos, r.out.find(file.substr(100, 12)));
    zvtest::JsonRun run;
    run.json = r.out;
    run.expect = {"data.key_file.file_bytes=136", "data.key_file.mode=\"0600\"",
                  "data.key_file.entries.0.key_kind=3", "data.key_file.entries.0.key_length_bytes=32",
                  "result.code=0"};
    EXPECT_EQ("", zvtest::CheckJson(run));

    r = zvtest::RunTool({"output=json", "curctrl=127.0.0.1", host.portArg(), "vsf", "dlkey", "path=" + k});
    EXPECT_EQ(0, r.status) << r.out;
    run.json = r.out;
    run.expect = {"data.key_download.entries.0.volume_found=true",
                  "data.key_download.entries.0.key_state=\"unlocked\"", "result.code=0"};
    EXPECT_EQ("", zvtest::CheckJson(run));
}
