// zodiviz-sim: serves simulated controllers over UDP on 127.0.0.1.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sim/fault.h"
#include "sim/scenario.h"
#include "sim/udp_server.h"

namespace zv {
namespace sim {
namespace {

const char kUsage[] =
    "usage: zodiviz-sim [--port N] [--fault RULE]... [--ready-file PATH] SCENARIO [SCENARIO...]\n"
    "\n"
    "Serves one simulated controller per scenario file on 127.0.0.1, on consecutive\n"
    "UDP ports starting at N (default 7890). Runs until SIGINT or SIGTERM.\n"
    "\n"
    "  --port N          first UDP port (0: let the system choose each port)\n"
    "  --fault RULE      fault rule for every controller, repeatable:\n"
    "                    KIND[=VALUE][,code=N][,fn=F][,ext=E][,after=A][,count=K] with KIND\n"
    "                    one of drop, delay=MS, dup, badsum, truncate=N, oversize[=LEN],\n"
    "                    garbage=N, noise=N, status=LETTER, otherport, silence, reset\n"
    "                    (and behind zodiviz-sgsim's driver stand-ins drv=RC, hosterr,\n"
    "                    ioctl, and signal=N for a SAS adapter)\n"
    "  --ready-file PATH write the first port to PATH once listening\n"
    "  --help            show this text\n";

int Usage(const std::string& msg) {
    std::fprintf(stderr, "zodiviz-sim: %s\n%s", msg.c_str(), kUsage);
    return 2;
}

// Parses every argument first, then loads all scenario files, and only after both succeed blocks
// the signals and starts any server, so a bad argument or file exits with status 2 before a port
// is bound.
int Run(int argc, char** argv) {
    long port = 7890;
    std::string readyFile;
    std::vector<FaultRule> faults;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as this option's value and advances i past it; it gives false
        // when the option is the last argument.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--port") {
            if (!value(&v)) return Usage("--port needs a number");
            char* end = nullptr;
            port = std::strtol(v.c_str(), &end, 10);
            // end must sit on the terminator, so "80x" is refused; an empty value is refused even
            // though strtol would give 0 for it.
            if (v.empty() || *end != 0 || port < 0 || port > 65535) return Usage("bad port '" + v + "'");
        } else if (a == "--fault") {
            if (!value(&v)) return Usage("--fault needs a rule");
            FaultRule r;
            std::string err;
            if (!ParseFaultRule(v, &r, &err)) return Usage("bad fault '" + v + "': " + err);
            faults.push_back(r);
        } else if (a == "--ready-file") {
            if (!value(&v) || v.empty()) return Usage("--ready-file needs a path");
            readyFile = v;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option '" + a + "'");
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return Usage("no scenario file given");
    // Each scenario takes the next port, so 65534 with three files would need 65536 and is
    // refused; port 0 is skipped because the system picks each port.
    if (port != 0 && port + static_cast<long>(files.size()) - 1 > 65535) return Usage("ports run past 65535");

    std::vector<Scenario> scenarios(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::string err;
        if (!LoadScenarioFile(files[i], &scenarios[i], &err)) {
            std::fprintf(stderr, "zodiviz-sim: %s\n", err.c_str());
            return 2;
        }
    }

    // Signals are taken with sigwait on this thread; the serving threads
    // inherit the blocked mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // This has to happen before any server starts, so that every serving thread begins with SIGINT
    // and SIGTERM blocked and only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    std::vector<std::unique_ptr<SimUdpServer>> servers;
    for (size_t i = 0; i < scenarios.size(); ++i) {
        auto srv = std::make_unique<SimUdpServer>(scenarios[i].state);
        // What the firmware does with its firmware store shows here.
        const std::string name = scenarios[i].state.scenarioName;
        // Each log line carries the scenario name and is flushed at once, so a reader on a pipe
        // sees it without waiting for a buffer to fill.
        srv->Controller()->SetLog([name](const std::string& line) {
            std::printf("zodiviz-sim: %s: %s\n", name.c_str(), line.c_str());
            std::fflush(stdout);
        });
        // The scenario's own rules are added first, then the command-line rules, which every
        // controller gets.
        for (const FaultRule& r : scenarios[i].faults) srv->Faults().Add(r);
        for (const FaultRule& r : faults) srv->Faults().Add(r);
        std::string err;
        // With port 0 every server is given 0 and gets its own system-chosen port; otherwise
        // server i gets port + i, which the range check above keeps within 16 bits.
        uint16_t p = port == 0 ? 0 : static_cast<uint16_t>(port + static_cast<long>(i));
        if (!srv->Start(p, &err)) {
            std::fprintf(stderr, "zodiviz-sim: %s: %s\n", files[i].c_str(), err.c_str());
            return 2;
        }
        std::printf("zodiviz-sim: %s on 127.0.0.1:%u\n", scenarios[i].state.scenarioName.c_str(),
                    static_cast<unsigned>(srv->Port()));
        servers.push_back(std::move(srv));
    }
    std::fflush(stdout);

    if (!readyFile.empty()) {
        // Written to a temporary name and renamed, so a reader never sees a
        // half-written file.
        std::string tmp = readyFile + ".tmp";
        {
            std::ofstream out(tmp, std::ios::trunc);
            // Only the first server's port is written; with --port 0 the other ports appear only
            // in the lines on stdout.
            out << servers.front()->Port() << "\n";
            if (!out) {
                std::fprintf(stderr, "zodiviz-sim: cannot write %s\n", tmp.c_str());
                return 2;
            }
        }
        if (std::rename(tmp.c_str(), readyFile.c_str()) != 0) {
            std::fprintf(stderr, "zodiviz-sim: cannot write %s\n", readyFile.c_str());
            return 2;
        }
    }

    int sig = 0;
    // sigwait gives 0 once SIGINT or SIGTERM arrives; any other result just waits again.
    while (sigwait(&set, &sig) != 0) {
    }
    // Every server is stopped before Run returns 0.
    for (auto& s : servers) s->Stop();
    return 0;
}

}  // namespace
}  // namespace sim
}  // namespace zv

int main(int argc, char** argv) { return zv::sim::Run(argc, argv); }
