// The fault matrix: every command family against every fault the controller
// or its link can show, through the shipped binary, over UDP (a simulated
// controller on 127.0.0.1) and through the driver pass-through (the binary
// under zodiviz-sgsim, root and native runs only): the RAID families through
// the RAID controller's driver, the SAS families through the SAS adapter's.
//
// Each cell runs the command once on a fresh controller without the fault
// (the reference: its requests and its output), then once with the fault on
// one request of the command, and checks:
//   - the result code (exit status and the GuiErrMsg line) the fault must give;
//   - the time: no more than the time-out of the failing exchange, plus the
//     rest of the run;
//   - that nothing was asked of the controller after the failed request;
//   - that a failed save leaves no file behind;
//   - for faults that must not matter (a duplicate, trailing bytes), the very
//     output of the clean run.
//
// ctest runs a representative slice. scripts/fault_matrix.sh runs the whole
// matrix (ZV_FULL_MATRIX=1) in shards and writes the table into
// docs/reliability.md from the rows the cells append to ZV_MATRIX_OUT.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "console/output.h"
#include "proc.h"
#include "sgsim_skip.h"
#include "simhost.h"

namespace {

enum class Link { kUdp, kPass, kSas };

// Which request of the command gets the fault, among those with its code.
enum class Pick { kFirst, kLast, kMiddle };

struct Family {
    const char* name;
    const char* command;   // "{dir}" stands for the cell's temporary folder
    int code;              // command code of the request the fault hits
    Pick pick;
    int passTimeoutS;      // the exchange's time-out through the driver (Part of the exchange)
    int udpTimeoutS;       // and over UDP
    bool savesFile;        // writes {dir}/out.bin
    int tries = 1;         // requests the command makes before it gives up
    bool endOfDataEnds = false;   // "End Of Data." ends its page reads with success
    bool sas = false;      // a command of the SAS adapter command set
    int fn = -1;           // the request's function (first data byte), -1 any
};

// The families. Time-outs: 3 s for the system information through the
// driver, 60 s for the other exchanges; over UDP 5 s, 60 s for a firmware
// block.
const Family kFamilies[] = {
    {"sys info", "sys info", 35, Pick::kLast, 3, 5, false},
    {"rsf info", "rsf info", 32, Pick::kFirst, 60, 5, false},
    // The volume map skips a volume it cannot read; a row whose RAID-set
    // read fails ends the listing.
    {"vsf info", "vsf info", 32, Pick::kFirst, 60, 5, false},
    {"disk info", "disk info", 34, Pick::kFirst, 60, 5, false},
    {"event info", "event info", 26, Pick::kFirst, 60, 5, false},
    {"hw info", "hw info", 27, Pick::kFirst, 60, 5, false},
    {"vsf create", "vsf create raid=1 level=5 capacity=100 name=Vol3", 96, Pick::kFirst, 60, 5, false},
    // A setup write that fails is tried once more in the short form.
    {"setup write", "sys hpdforrebuilding p=1", 31, Pick::kLast, 60, 5, false, 2},
    {"firmware download", "sys updatefw path={dir}/fw.bin", 31, Pick::kMiddle, 60, 60, false},
    {"config save", "sys savebin path={dir}/out.bin", 31, Pick::kMiddle, 60, 5, true, 1, true},
    // The SAS adapter: every exchange has 60 s. Its system information reads
    // the adapter information and then its configuration; a mode setting
    // reads the configuration and writes it back; the disk list reads every
    // target and ends at a port multiplier it cannot read.
    {"sys info", "sys info", 0xF0, Pick::kLast, 60, 0, false, 1, false, true},
    {"sys cachemode", "sys cachemode p=1", 0xF0, Pick::kLast, 60, 0, false, 1, false, true},
    {"disk info", "disk info", 0xF3, Pick::kLast, 60, 0, false, 1, false, true, 2},
};

enum class Expect { kResult, kClean, kAnyBounded };

struct Fault {
    const char* rule;    // the rule ("{code}" and "{after}" filled in per cell)
    Expect expect;
    int result;          // for kResult
    bool timesOut;       // the failing exchange waits for its whole time-out
    bool udp, pass;      // on which links the fault exists
    bool sas = false;    // and through the SAS adapter's driver
    int sasResult = -1;  // there, when it differs (-1: the same)
    Expect sasExpect = Expect::kResult;
    int passResult = -1;        // through the RAID driver, when it differs (-1: the same)
    bool passTimesOut = false;  // and whether it waits out its time-out there
};

std::vector<Fault> AllFaults() {
    // Through the SAS driver: a reply with driver code 6 is decoded and
    // reported as "Check Condition." (22); any other code, a host error and a
    // failed call give 63. Through the RAID driver a failed call gives 63 as
    // well, while a read answered with another code is taken at its length
    // field, which says nothing has arrived yet, until the time-out (20).
    std::vector<Fault> f = {
        {"drop", Expect::kResult, 20, true, true, true, true},
        {"delay=DELAY", Expect::kResult, 20, true, true, true, true},
        {"dup", Expect::kClean, 0, false, true, true, true, -1, Expect::kClean},
        {"badsum", Expect::kResult, 2, false, true, true, true},
        {"truncate=6", Expect::kResult, 20, true, true, true, true},
        {"oversize", Expect::kResult, 5, false, true, true, true},
        {"garbage=40", Expect::kClean, 0, false, true, true, true, -1, Expect::kClean},
        {"noise=300", Expect::kResult, 2, false, true, true, true},
        {"otherport", Expect::kResult, 20, true, true, false},
        {"silence", Expect::kResult, 20, true, true, true, true},
        {"reset", Expect::kResult, 20, true, true, true, true},
        {"drv=136", Expect::kResult, 21, false, false, true, true},
        {"drv=6", Expect::kResult, 5, false, false, true, true, 22},
        {"drv=2", Expect::kResult, 63, false, false, true, true, -1, Expect::kResult, 20, true},
        {"hosterr", Expect::kResult, 20, true, false, true, true, 63},
        {"ioctl", Expect::kResult, 63, false, false, true, true},
    };
    // Every status letter; "A" (success without data) leaves the command to
    // make what it can of an empty reply.
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRST";
    static std::vector<std::string> rules;
    rules.clear();
    for (const char* l = kLetters; *l; ++l) rules.push_back(std::string("status=") + *l);
    for (size_t i = 0; i < rules.size(); ++i) {
        const char letter = kLetters[i];
        const int code = letter == 'M' ? 8 : letter;
        const Expect e = letter == 'A' ? Expect::kAnyBounded : Expect::kResult;
        f.push_back({rules[i].c_str(), e, code, false, true, true, true, -1, e});
    }
    return f;
}

struct Cell {
    Link link;
    const Family* family;
    Fault fault;
};

const char* LinkName(Link l) { return l == Link::kUdp ? "udp" : l == Link::kPass ? "pass" : "sas"; }

std::string CellName(const Cell& c) {
    std::string s = std::string(c.link == Link::kUdp ? "Udp_" : c.link == Link::kPass ? "Pass_" : "Sas_") +
                    c.family->name + "_" + c.fault.rule;
    for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
}

void PrintTo(const Cell& c, std::ostream* os) { *os << CellName(c); }

bool FullMatrix() {
    const char* v = std::getenv("ZV_FULL_MATRIX");
    return v && std::string(v) == "1";
}

// The slice CI runs: every fault on the system information over UDP, a few
// through the driver (its 3-second time-out keeps them short), a write and a
// reset in the middle of a multi-exchange display.
bool InSlice(const Cell& c) {
    const std::string fam = c.family->name, rule = c.fault.rule;
    if (c.link == Link::kUdp) {
        if (fam == "sys info") return rule.compare(0, 7, "status=") != 0 || rule == "status=A" || rule == "status=M";
        if (fam == "vsf create") return rule == "badsum" || rule == "status=G" || rule == "dup";
        if (fam == "rsf info") return rule == "reset";
        if (fam == "config save") return rule == "status=O";
        return false;
    }
    if (c.link == Link::kSas) {
        // Only faults that end at once: every SAS time-out is a minute.
        if (fam == "sys info")
            return rule == "dup" || rule == "badsum" || rule == "oversize" || rule == "drv=136" || rule == "drv=6" ||
                   rule == "hosterr" || rule == "ioctl" || rule == "status=F";
        if (fam == "sys cachemode") return rule == "status=G" || rule == "drv=2";
        return false;
    }
    if (fam == "sys info")
        return rule == "drop" || rule == "drv=136" || rule == "drv=6" || rule == "hosterr" || rule == "badsum" ||
               rule == "status=O" || rule == "dup" || rule == "ioctl";
    return false;
}

std::vector<Cell> Cells() {
    std::vector<Cell> out;
    static const std::vector<Fault> faults = AllFaults();
    const bool full = FullMatrix();
    for (Link link : {Link::kUdp, Link::kPass, Link::kSas})
        for (const Family& fam : kFamilies)
            for (const Fault& f : faults) {
                if (fam.sas != (link == Link::kSas)) continue;
                if (link == Link::kUdp ? !f.udp : link == Link::kPass ? !f.pass : !f.sas) continue;
                Cell c{link, &fam, f};
                if (link == Link::kPass && f.passResult >= 0) {
                    c.fault.result = f.passResult;
                    c.fault.timesOut = f.passTimesOut;
                }
                if (link == Link::kSas) {
                    if (f.sasResult >= 0) c.fault.result = f.sasResult;
                    c.fault.expect = f.sasExpect;
                    c.fault.timesOut = c.fault.expect == Expect::kResult && c.fault.result == 20;
                }
                if (full || InSlice(c)) out.push_back(c);
            }
    return out;
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> w;
    std::istringstream in(s);
    std::string x;
    while (in >> x) w.push_back(x);
    return w;
}

std::string Replace(std::string s, const std::string& what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

// One run of the command: what it printed, its status, the codes the
// controller took and how long it took.
struct CellRun {
    zvtest::ProcResult proc;
    std::vector<int> codes;
    std::vector<int> fns;   // through the SAS driver: each request's function
    std::string saved;   // the file a save wrote
    double seconds = 0;
    bool ok = false;     // the run could be made at all
    std::string problem;
};

class FaultMatrix : public ::testing::TestWithParam<Cell> {
protected:
    void SetUp() override {
        if (GetParam().link != Link::kUdp) {
            if (const char* why = zvtest::SgsimUnavailable()) GTEST_SKIP() << why;
        }
    }

    // A firmware image the simulated controller takes: 40 blocks.
    void Prepare(const std::string& dir) {
        std::string image = "V1.58 2024-06-30";
        for (size_t i = image.size(); i < 40 * 512; ++i) image.push_back(static_cast<char>((i * 7) & 0xFF));
        zvtest::WriteFile(dir + "/fw.bin", image);
    }

    CellRun Once(const std::string& rule) {
        const Cell& c = GetParam();
        CellRun r;
        zvtest::TempDir dir;
        Prepare(dir.path());
        const std::string command = Replace(c.family->command, "{dir}", dir.path());
        const auto start = std::chrono::steady_clock::now();
        if (c.link == Link::kUdp) {
            zvtest::SimHost host("sata");
            if (!host.ok()) {
                r.problem = host.error();
                return r;
            }
            if (!rule.empty() && !host.Fault(rule)) {
                r.problem = "bad rule " + rule;
                return r;
            }
            std::vector<std::string> args = {"curctrl=127.0.0.1", host.portArg()};
            for (const std::string& w : Words(command)) args.push_back(w);
            r.proc = zvtest::RunTool(args, "", 200000);
            r.seconds = Seconds(start);
            for (uint8_t code : host.server().Requests()) r.codes.push_back(code);
            r.fns.assign(r.codes.size(), -1);
        } else {
#ifdef ZV_SGSIM_PATH
            const bool sas = c.link == Link::kSas;
            const std::string node = sas ? "0=" : "2=";
            std::vector<std::string> args = {sas ? "--sas-scenario" : "--raid",
                                             sas ? node + ZV_SOURCE_DIR + "/sim/scenarios/hba.scn"
                                                 : node + zvtest::ScenarioPath("sata"),
                                             "--requests", dir.file("requests")};
            if (!rule.empty()) {
                args.push_back("--fault");
                args.push_back(node + rule);
            }
            args.push_back("--");
            args.push_back(ZV_TOOL_PATH);
            args.push_back("curctrl=1");
            for (const std::string& w : Words(command)) args.push_back(w);
            r.proc = zvtest::RunHostProgram(ZV_SGSIM_PATH, args, "", 200000);
            r.seconds = Seconds(start);
            const std::string log = zvtest::ReadFile(dir.file("requests"));
            const size_t colon = log.find(':');
            if (colon == std::string::npos) {
                r.problem = "no request log: " + r.proc.err;
                return r;
            }
            for (const std::string& w : Words(log.substr(colon + 1))) {
                r.codes.push_back(std::atoi(w.c_str()));
                const size_t slash = w.find('/');
                r.fns.push_back(slash == std::string::npos ? -1 : std::atoi(w.c_str() + slash + 1));
            }
            // What zodiviz-sgsim adds on standard error is not the tool's.
            std::string toolErr;
            std::istringstream lines(r.proc.err);
            for (std::string line; std::getline(lines, line);)
                if (line.compare(0, 14, "zodiviz-sgsim:") != 0) toolErr += line + "\n";
            r.proc.err = toolErr;
#endif
        }
        if (c.family->savesFile) {
            r.saved = zvtest::ReadFile(dir.file("out.bin"));
            // A save that failed leaves nothing behind, not even a temporary.
            std::vector<std::string> names = zvtest::FilesIn(dir.path());
            std::string left;
            for (const std::string& n : names)
                if (n != "fw.bin" && n != "requests" && !(n == "out.bin" && r.proc.status == 0)) left += n + " ";
            if (!left.empty()) r.problem = "left behind: " + left;
        }
        r.ok = r.problem.empty();
        return r;
    }

    static double Seconds(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }

    // Appends the cell's row for the table (scripts/fault_matrix.sh).
    void Record(bool pass, double seconds, const std::string& detail) {
        const char* out = std::getenv("ZV_MATRIX_OUT");
        if (!out || !*out) return;
        const Cell& c = GetParam();
        char row[512];
        std::snprintf(row, sizeof row, "%s|%s|%s|%s|%.1f|%s\n", LinkName(c.link), c.family->name,
                      c.fault.rule, pass ? "pass" : "FAIL", seconds, detail.c_str());
        int fd = open(out, O_WRONLY | O_APPEND | O_CREAT, 0644);
        if (fd < 0) return;
        flock(fd, LOCK_EX);
        ssize_t ignored = write(fd, row, strlen(row));
        (void)ignored;
        close(fd);
    }
};

TEST_P(FaultMatrix, Cell) {
    const Cell& c = GetParam();
    const Family& fam = *c.family;

    // The reference run and the request the fault is put on.
    CellRun clean = Once("");
    ASSERT_TRUE(clean.ok) << clean.problem;
    ASSERT_EQ(0, clean.proc.status) << clean.proc.out << clean.proc.err;
    std::vector<size_t> at;
    for (size_t i = 0; i < clean.codes.size(); ++i)
        if (clean.codes[i] == fam.code && (fam.fn < 0 || clean.fns[i] == fam.fn)) at.push_back(i);
    ASSERT_FALSE(at.empty()) << "the command sends no request with code " << fam.code << " function " << fam.fn;
    // A restart hits a multi-exchange command in its middle.
    const Pick pick = std::string(c.fault.rule) == "reset" && at.size() > 2 ? Pick::kMiddle : fam.pick;
    const size_t k = pick == Pick::kFirst ? 0 : pick == Pick::kLast ? at.size() - 1 : at.size() / 2;
    const size_t target = at[k];

    const int timeoutS = c.link == Link::kUdp ? fam.udpTimeoutS : fam.passTimeoutS;
    const std::string fnRule = fam.fn >= 0 ? ",fn=" + std::to_string(fam.fn) : "";
    // Late past every try: a reply that came while a later try waited would
    // be taken for that try's (frames carry no sequence number).
    std::string rule = Replace(c.fault.rule, "DELAY", std::to_string(timeoutS * 1000 * fam.tries + 1500));
    rule += ",code=" + std::to_string(fam.code) + fnRule + ",after=" + std::to_string(k) + ",count=" + std::to_string(fam.tries);
    if (std::string(c.fault.rule) == "silence") rule = Replace(rule, ",count=" + std::to_string(fam.tries), "");

    CellRun r = Once(rule);
    std::vector<std::string> problems;
    if (!r.ok) problems.push_back(r.problem);

    // Bounded: the failing exchange's time-out at most, plus what the clean
    // run took and a margin for a loaded machine.
    const double margin = std::string(ZV_EMULATOR).empty() ? 3.0 : 8.0;
    const double bound = (c.fault.timesOut ? timeoutS * fam.tries : 0) + clean.seconds + margin;
    if (r.seconds > bound) {
        char t[96];
        std::snprintf(t, sizeof t, "took %.1f s, more than %.1f s", r.seconds, bound);
        problems.push_back(t);
    }
    if (r.proc.status < 0) problems.push_back("no normal exit (crash or hang)");
    if (!r.proc.err.empty()) problems.push_back("standard error: " + r.proc.err);

    // Everything up to the faulty request went as in the clean run.
    if (r.codes.size() <= target ||
        !std::equal(clean.codes.begin(), clean.codes.begin() + static_cast<std::ptrdiff_t>(target + 1), r.codes.begin()) ||
        !std::equal(clean.fns.begin(), clean.fns.begin() + static_cast<std::ptrdiff_t>(target + 1), r.fns.begin()))
        problems.push_back("the requests before the fault differ from the clean run");

    Expect expect = c.fault.expect;
    // A page read that meets "End Of Data." ends there with success; the
    // save must still be the whole configuration, the same as the clean one.
    const bool endOfData = fam.endOfDataEnds && std::string(c.fault.rule) == "status=T";
    if (endOfData) {
        expect = Expect::kAnyBounded;
        if (r.proc.status != 0 || r.proc.out != clean.proc.out || r.saved != clean.saved)
            problems.push_back("the save differs from the clean one: " + r.proc.out);
    }
    if (expect == Expect::kClean) {
        if (r.proc.status != 0 || r.proc.out != clean.proc.out)
            problems.push_back("output differs from the clean run: " + r.proc.out);
        if (r.codes != clean.codes || r.fns != clean.fns) problems.push_back("requests differ from the clean run");
    } else if (expect == Expect::kResult) {
        char line[128];
        std::snprintf(line, sizeof line, "GuiErrMsg<0x%02X>: %s\n", c.fault.result, zv::GetErrorString(c.fault.result));
        if (r.proc.status != c.fault.result) problems.push_back("exit status " + std::to_string(r.proc.status));
        if (r.proc.out.size() < strlen(line) || r.proc.out.compare(r.proc.out.size() - strlen(line), std::string::npos, line) != 0)
            problems.push_back("does not end in " + std::string(line) + ": " + r.proc.out);
        // The command stops at the failed request (or its last try).
        const size_t last = target + static_cast<size_t>(fam.tries);
        if (r.codes.size() > last) {
            std::string extra;
            for (size_t i = last; i < r.codes.size(); ++i) extra += " " + std::to_string(r.codes[i]);
            problems.push_back("requests after the failed one:" + extra);
        }
    }
    std::string detail;
    for (const std::string& p : problems) detail += (detail.empty() ? "" : "; ") + p;
    for (char& ch : detail)
        if (ch == '\n' || ch == '|') ch = ' ';
    Record(problems.empty(), r.seconds, detail);
    EXPECT_TRUE(problems.empty()) << "rule " << rule << ": " << detail;
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(Cells()),
                         [](const ::testing::TestParamInfo<Cell>& i) { return CellName(i.param); });

}  // namespace
