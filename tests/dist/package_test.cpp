// The Debian packages of this build, made by CPack into a temporary folder
// and read back with dpkg-deb: control fields, the exact list of files with
// their modes and links, and what an installed system runs (the program's
// --version, the manual page, the completion). lintian checks them where it
// is installed.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/document.h"
#include "proc.h"

namespace {

using zvtest::ProcResult;
using zvtest::RunHostProgram;
using zvtest::TempDir;

std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        std::string p = dir + "/" + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

const std::string kArch = ZV_DEB_ARCH;
const std::string kTool = kArch == "i386" ? "zodiviz-i386" : "zodiviz-x86_64";

// One line of "dpkg-deb -c": mode, owner and path (with " -> target" for a
// link); sizes and dates left out.
struct Entry {
    std::string mode, owner, path;
    bool operator<(const Entry& o) const { return path < o.path; }
    bool operator==(const Entry& o) const { return mode == o.mode && owner == o.owner && path == o.path; }
};

std::set<Entry> Contents(const std::string& deb) {
    ProcResult r = RunHostProgram(OnPath("dpkg-deb"), {"-c", deb});
    EXPECT_EQ(0, r.status) << r.err;
    std::set<Entry> out;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        Entry e;
        std::string size, date, time;
        f >> e.mode >> e.owner >> size >> date >> time;
        std::getline(f, e.path);
        e.path.erase(0, e.path.find_first_not_of(' '));
        if (e.mode[0] == 'd') continue;   // folders follow from the files
        out.insert(e);
    }
    return out;
}

std::string Field(const std::string& deb, const std::string& name) {
    ProcResult r = RunHostProgram(OnPath("dpkg-deb"), {"-f", deb, name});
    EXPECT_EQ(0, r.status) << r.err;
    std::string v = r.out;
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
}

std::string Show(const std::set<Entry>& s) {
    std::string out;
    for (const Entry& e : s) out += e.mode + " " + e.owner + " " + e.path + "\n";
    return out;
}

// Modification time of a file, 0 when it is missing.
time_t MTime(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// The newest of what goes into the packages.
time_t NewestInput() {
    time_t t = 0;
    for (const std::string& f : {std::string(ZV_TOOL_PATH), std::string(ZV_SIM_PATH), std::string(ZV_SGSIM_FILE),
                                  std::string(ZV_BINARY_DIR) + "/CPackConfig.cmake",
                                  std::string(ZV_SOURCE_DIR) + "/README.md"})
        t = std::max(t, MTime(f));
    const std::string gen = std::string(ZV_BINARY_DIR) + "/generated";
    if (DIR* d = opendir(gen.c_str())) {
        while (dirent* e = readdir(d)) t = std::max(t, MTime(gen + "/" + e->d_name));
        closedir(d);
    }
    return t;
}

// The packages are made once per build and shared by the test cases (each
// runs as a process of its own): under a lock, CPack runs again only when
// something that goes into them is newer.
class PackageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#ifdef ZV_SANITIZED_BUILD
        skip_ = "a sanitizer build is not shipped";
        return;
#endif
        if (OnPath("dpkg-deb").empty()) {
            skip_ = "dpkg-deb is not installed";
            return;
        }
        mkdir(Dir().c_str(), 0755);
        int lock = open((Dir() + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock >= 0) flock(lock, LOCK_EX);
        time_t made = std::min(MTime(Deb("zodiviz")), MTime(Deb("zodiviz-sim")));
        if (made == 0 || made <= NewestInput()) {
            ProcResult r = RunHostProgram(
                ZV_CPACK, {"--config", std::string(ZV_BINARY_DIR) + "/CPackConfig.cmake", "-B", Dir()}, "", 600000);
            made_ = r.status == 0;
            log_ = r.out + r.err;
        } else {
            made_ = true;
        }
        if (lock >= 0) close(lock);
    }
    void SetUp() override {
        if (!skip_.empty()) {
            GTEST_SKIP() << skip_;
        }
        ASSERT_TRUE(made_) << log_;
    }
    static std::string Dir() { return std::string(ZV_BINARY_DIR) + "/package-check"; }
    static std::string Deb(const std::string& package) {
        return Dir() + "/" + package + "_" + zv::kToolVersion + "_" + kArch + ".deb";
    }

    static bool made_;
    static std::string log_, skip_;
};

bool PackageTest::made_ = false;
std::string PackageTest::log_;
std::string PackageTest::skip_;

TEST_F(PackageTest, ControlFields) {
    for (const char* package : {"zodiviz", "zodiviz-sim"}) {
        const std::string deb = Deb(package);
        EXPECT_EQ(package, Field(deb, "Package"));
        EXPECT_EQ(zv::kToolVersion, Field(deb, "Version"));
        EXPECT_EQ(kArch, Field(deb, "Architecture"));
        EXPECT_EQ("admin", Field(deb, "Section"));
        EXPECT_EQ("optional", Field(deb, "Priority"));
        EXPECT_EQ("", Field(deb, "Depends"));   // static programs
        EXPECT_EQ(std::string(package) == "zodiviz" ? "zodiviz-sim" : "", Field(deb, "Suggests"));
        // The completion the tool ships needs bash's completion framework.
        EXPECT_EQ(std::string(package) == "zodiviz" ? "bash-completion" : "", Field(deb, "Recommends"));
        EXPECT_NE("", Field(deb, "Maintainer"));
        std::string d = Field(deb, "Description");
        EXPECT_NE(std::string::npos, d.find('\n')) << "a synopsis and a long description: " << d;
    }
}

TEST_F(PackageTest, ToolPackageHoldsTheProgramItsPageCompletionAndDocumentation) {
    const std::string rw = "-rw-r--r--", rx = "-rwxr-xr-x", ln = "lrwxrwxrwx", root = "root/root";
    std::set<Entry> want = {
        {rx, root, "./usr/sbin/" + kTool},
        {ln, root, "./usr/sbin/zodiviz -> " + kTool},
        {rw, root, "./usr/share/man/man8/zodiviz.8.gz"},
        {ln, root, "./usr/share/man/man8/" + kTool + ".8.gz -> zodiviz.8.gz"},
        {rw, root, "./usr/share/bash-completion/completions/zodiviz"},
        {ln, root, "./usr/share/bash-completion/completions/" + kTool + " -> zodiviz"},
        {rw, root, "./usr/share/doc/zodiviz/README.md"},
        {rw, root, "./usr/share/doc/zodiviz/copyright"},
        {rw, root, "./usr/share/doc/zodiviz/changelog.gz"},
        {rw, root, "./usr/share/lintian/overrides/zodiviz"},
    };
    std::set<Entry> got = Contents(Deb("zodiviz"));
    EXPECT_EQ(want, got) << "want:\n" << Show(want) << "got:\n" << Show(got);
}

TEST_F(PackageTest, SimulatorPackageHoldsTheSimulatorsAndScenarios) {
    const std::string rw = "-rw-r--r--", rx = "-rwxr-xr-x", root = "root/root";
    std::set<Entry> want = {
        {rx, root, "./usr/bin/zodiviz-sim"},
        {rw, root, "./usr/share/man/man1/zodiviz-sim.1.gz"},
        {rw, root, "./usr/share/zodiviz-sim/scenarios/README.md"},
        {rw, root, "./usr/share/doc/zodiviz-sim/copyright"},
        {rw, root, "./usr/share/doc/zodiviz-sim/changelog.gz"},
        {rw, root, "./usr/share/lintian/overrides/zodiviz-sim"},
    };
    // Every shipped scenario.
    const std::string scenarios = std::string(ZV_SOURCE_DIR) + "/sim/scenarios";
    int shipped = 0;
    if (DIR* d = opendir(scenarios.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() <= 4 || n.compare(n.size() - 4, 4, ".scn") != 0) continue;
            want.insert({rw, root, "./usr/share/zodiviz-sim/scenarios/" + n});
            ++shipped;
        }
        closedir(d);
    }
    EXPECT_GE(shipped, 3) << "sata.scn, sas.scn and jbod.scn at least";
    if (kArch == "amd64") {
        // The simulated local machine serves x86-64 programs.
        want.insert({rx, root, "./usr/sbin/zodiviz-sgsim"});
        want.insert({rw, root, "./usr/share/man/man8/zodiviz-sgsim.8.gz"});
    }
    std::set<Entry> got = Contents(Deb("zodiviz-sim"));
    EXPECT_EQ(want, got) << "want:\n" << Show(want) << "got:\n" << Show(got);
}

// Unpacked as an installation would, the files work: the program answers
// --version through its generic name, the page renders, the completion is
// the generated one.
TEST_F(PackageTest, UnpackedFilesWork) {
    TempDir root;
    ProcResult r = RunHostProgram(OnPath("dpkg-deb"), {"-x", Deb("zodiviz"), root.path()});
    ASSERT_EQ(0, r.status) << r.err;
    r = zvtest::RunProgram(root.path() + "/usr/sbin/zodiviz", {"--version"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(0u, r.out.find(std::string("zodiviz ") + zv::kToolVersion + " (" +
                             (kArch == "i386" ? "i386" : "x86_64") + ", "))
        << r.out;
    EXPECT_EQ(zvtest::ReadFile(ZV_COMPLETION_FILE),
              zvtest::ReadFile(root.path() + "/usr/share/bash-completion/completions/zodiviz"));
    const std::string man = OnPath("man");
    if (!man.empty()) {
        r = RunHostProgram("/usr/bin/env", {"MANWIDTH=80", "LC_ALL=C.UTF-8", man, "--warnings", "-l",
                                            root.path() + "/usr/share/man/man8/" + kTool + ".8.gz"});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ("", r.err);
        EXPECT_NE(std::string::npos, r.out.find("RAID CONTROLLER COMMANDS")) << r.out;
    }
}

TEST_F(PackageTest, LintianFindsNoError) {
    const std::string lintian = OnPath("lintian");
    if (lintian.empty()) {
        GTEST_SKIP() << "lintian is not installed";
    }
    for (const char* package : {"zodiviz", "zodiviz-sim"}) {
        ProcResult r = RunHostProgram(lintian, {"--no-tag-display-limit", Deb(package)}, "", 300000);
        EXPECT_EQ(0, r.status) << package << ":\n" << r.out << r.err;
        EXPECT_EQ(std::string::npos, r.out.find("\nE: ")) << r.out;
        EXPECT_NE(0u, r.out.find("E: ")) << r.out;
        // Nor a warning: an undeclared library, a copyright without its notice.
        EXPECT_EQ(std::string::npos, r.out.find("\nW: ")) << r.out;
        EXPECT_NE(0u, r.out.find("W: ")) << r.out;
    }
}

}  // namespace
