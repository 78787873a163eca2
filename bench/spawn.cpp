// Times whole processes from outside: fork, exec, wait, with the wall time
// from a monotonic clock and the processor time and peak resident memory
// from the operating system's accounting of the reaped child.
//
//   zv_bench_spawn [-n RUNS] [--inner] -- A [ARGS...] [--vs B [ARGS...]]
//       runs A (and B, alternately: A B A B ...) RUNS times after one
//       unmeasured run of each, and prints the median of each figure; with
//       B, the ratio A/B is taken pair by pair and its median printed, so a
//       machine whose speed drifts during the run still gives a fair ratio.
//       With --inner, each command prints its own figures (a line
//       "zv_bench_once WALL_US CPU_US PEAK_KIB", as --once does) and those
//       are taken instead of the outer process's.
//   zv_bench_spawn --once -- PROGRAM [ARGS...]
//       runs PROGRAM once and prints that line: used inside a simulated
//       machine, so that only the program is measured, not the machine's
//       set-up.
//
// What the programs print goes to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Sample {
    double wallUs = 0;
    double cpuUs = 0;
    double peakKib = 0;
    bool ok = false;
};

double NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Runs argv once. With `capture`, the child's standard output comes back
// in *out; otherwise it goes to /dev/null.
Sample RunOnce(const std::vector<char*>& argv, bool capture, std::string* out) {
    Sample s;
    int pipeFd[2] = {-1, -1};
    if (capture && pipe(pipeFd) != 0) return s;
    double start = NowUs();
    pid_t pid = fork();
    if (pid < 0) return s;
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            if (!capture) dup2(null, 1);
            dup2(null, 2);
        }
        if (capture) {
            dup2(pipeFd[1], 1);
            close(pipeFd[0]);
            close(pipeFd[1]);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (capture) {
        close(pipeFd[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
        close(pipeFd[0]);
    }
    int status = 0;
    rusage ru{};
    while (wait4(pid, &status, 0, &ru) < 0) {
    }
    s.wallUs = NowUs() - start;
    s.cpuUs = ru.ru_utime.tv_sec * 1e6 + ru.ru_utime.tv_usec + ru.ru_stime.tv_sec * 1e6 + ru.ru_stime.tv_usec;
    s.peakKib = static_cast<double>(ru.ru_maxrss);
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) != 127;
    return s;
}

// One measured run: the outer figures, or with `inner` the figures the
// command printed itself.
Sample Measure(const std::vector<char*>& argv, bool inner) {
    if (!inner) return RunOnce(argv, false, nullptr);
    std::string out;
    Sample outer = RunOnce(argv, true, &out);
    Sample s;
    size_t at = out.find("zv_bench_once ");
    if (!outer.ok || at == std::string::npos ||
        std::sscanf(out.c_str() + at, "zv_bench_once %lf %lf %lf", &s.wallUs, &s.cpuUs, &s.peakKib) != 3)
        return s;
    s.ok = true;
    return s;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zv_bench_spawn [-n RUNS] [--inner] -- A [ARGS...] [--vs B [ARGS...]]\n"
                 "       zv_bench_spawn --once -- PROGRAM [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    bool inner = false, once = false;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "-n" && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (a == "--inner") inner = true;
        else if (a == "--once") once = true;
        else return Usage();
    }
    std::vector<char*> cmdA, cmdB;
    bool inB = false;
    for (; i < argc; ++i) {
        if (!once && std::strcmp(argv[i], "--vs") == 0 && !inB) {
            inB = true;
            continue;
        }
        (inB ? cmdB : cmdA).push_back(argv[i]);
    }
    if (cmdA.empty() || (inB && cmdB.empty()) || runs < 1) return Usage();
    cmdA.push_back(nullptr);
    if (inB) cmdB.push_back(nullptr);

    if (once) {
        Sample s = RunOnce(cmdA, false, nullptr);
        std::printf("zv_bench_once %.0f %.0f %.0f\n", s.wallUs, s.cpuUs, s.peakKib);
        return s.ok ? 0 : 1;
    }

    Measure(cmdA, inner);   // warm-up: page cache, the binaries' first load
    if (inB) Measure(cmdB, inner);
    std::vector<double> aWall, aCpu, aPeak, bWall, bCpu, bPeak, rWall, rCpu;
    for (int r = 0; r < runs; ++r) {
        Sample a = Measure(cmdA, inner);
        if (!a.ok) {
            std::fprintf(stderr, "zv_bench_spawn: %s failed\n", cmdA[0]);
            return 1;
        }
        aWall.push_back(a.wallUs);
        aCpu.push_back(a.cpuUs);
        aPeak.push_back(a.peakKib);
        if (!inB) continue;
        Sample b = Measure(cmdB, inner);
        if (!b.ok) {
            std::fprintf(stderr, "zv_bench_spawn: %s failed\n", cmdB[0]);
            return 1;
        }
        bWall.push_back(b.wallUs);
        bCpu.push_back(b.cpuUs);
        bPeak.push_back(b.peakKib);
        rWall.push_back(b.wallUs > 0 ? a.wallUs / b.wallUs : 0);
        if (b.cpuUs > 0) rCpu.push_back(a.cpuUs / b.cpuUs);
    }
    std::printf("A: median wall %.0f us, cpu %.0f us, peak %.0f KiB (%d runs)\n", Median(aWall), Median(aCpu),
                Median(aPeak), runs);
    if (inB) {
        std::printf("B: median wall %.0f us, cpu %.0f us, peak %.0f KiB\n", Median(bWall), Median(bCpu),
                    Median(bPeak));
        std::printf("A/B: median wall ratio %.2f", Median(rWall));
        if (!rCpu.empty()) std::printf(", median cpu ratio %.2f", Median(rCpu));
        std::printf("\n");
    }
    return 0;
}
