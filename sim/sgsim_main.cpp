// zodiviz-sgsim: runs a program (the unmodified, statically linked tool) on
// a simulated machine with local RAID controllers and SAS adapters.
//
// In a private mount namespace it puts a fake sysfs tree over /sys (and a
// fake /proc/scsi where the host has one, or with --procfs a /proc of
// links that shows it), a tmpfs over /dev with regular
// files standing for the /dev/sgN nodes, then runs the program under a
// seccomp filter and answers its SG_IO requests from the driver stand-ins.
// Nothing outside the namespace changes. Needs root.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/drv_host.h"
#include "sim/drv_raid.h"
#include "sim/drv_sas.h"
#include "sim/drv_seccomp.h"
#include "sim/sas_scenario.h"
#include "sim/scenario.h"

namespace zv {
namespace sim {

// The shipped scenarios sata.scn and sas.scn, built in.
extern const char kDemoScenarioSata[];
extern const char kDemoScenarioSas[];

namespace {

// Printed alone for --help, and after the message of every usage error.
const char kUsage[] =
    "usage: zodiviz-sgsim [--raid N[=SCENARIO]]... [--sas N[=DEVICEID]]... [--sas-scenario N=FILE]...\n"
    "                     [--disk N]... [--busy N=K]... [--fault N=RULE]... [--requests FILE]\n"
    "                     [--flash N=FILE]...\n"
    "                     [--procfs]\n"
    "                     -- PROGRAM [ARGS...]\n"
    "\n"
    "Runs PROGRAM on a simulated machine: each option puts a device behind /dev/sgN\n"
    "(one SCSI host per device, in the order given). Without device options the\n"
    "machine has disks on sg0, sg1, sg3 and sg4, RAID controllers on sg2 and sg5\n"
    "(with the drives, RAID sets, volume sets, events and sensors of the scenarios\n"
    "sata.scn and sas.scn) and a SAS adapter on sg6 with a port multiplier, an\n"
    "expander, an enclosure and disks behind it. As with the SCSI generic driver,\n"
    "an exclusive open of a node fails (EBUSY) while another process holds it from\n"
    "an exclusive open. PROGRAM without a slash is looked up on PATH. Needs root\n"
    "(private mount namespace).\n"
    "\n"
    "  --raid N[=SCENARIO]  a RAID controller (scenario file of zodiviz-sim)\n"
    "  --sas N[=DEVICEID]   a SAS adapter (PCI device id in hex, default 6320)\n"
    "  --sas-scenario N=FILE  a SAS adapter and the devices behind it (a SAS\n"
    "                       scenario file, sim/scenarios/README.md)\n"
    "  --disk N             a disk\n"
    "  --busy N=K           the first K exclusive opens of /dev/sgN fail (EBUSY), as\n"
    "                       when another process holds the node\n"
    "  --fault N=RULE       fault rule for the RAID controller or SAS adapter on\n"
    "                       /dev/sgN (zodiviz-sim --help lists the rules; drv=RC,\n"
    "                       hosterr and ioctl change what the driver answers; fn=F\n"
    "                       picks a SAS function), repeatable\n"
    "  --requests FILE      at the end, write the command codes each RAID controller\n"
    "                       took, in order: one line per node, \"/dev/sgN: 19 35 ...\";\n"
    "                       for a SAS adapter code/function of each new request\n"
    "                       (\"/dev/sgN: 240/1 240/2\"; polls of one in flight not counted)\n"
    "  --flash N=FILE       at the end, write the flash of the SAS adapter on\n"
    "                       /dev/sgN (its whole content, byte for byte) to FILE\n"
    "  --procfs             show the SCSI generic tables /proc/scsi/sg/devices and\n"
    "                       device_strs even where the host's kernel has no\n"
    "                       /proc/scsi (there /proc becomes a folder of links to\n"
    "                       the host's entries; processes started later are not\n"
    "                       listed in it, so a program that reads its own\n"
    "                       /proc/<pid> there, as a sanitizer's leak check does,\n"
    "                       fails). Where the host has /proc/scsi the tables\n"
    "                       are always shown\n"
    "  --help               show this text\n";

// A usage error exits with code 2, the same code Run uses for failed setup steps.
int Usage(const std::string& msg) {
    std::fprintf(stderr, "zodiviz-sgsim: %s\n%s", msg.c_str(), kUsage);
    return 2;
}

// Looks a program name up the way a shell does: a name with a slash is taken
// as it is, any other is searched for in the folders of PATH (an empty entry
// being the working folder). Empty when nothing executable is found.
std::string FindProgram(const std::string& name) {
    // A name with a slash is returned without checking that it exists or can run.
    if (name.find('/') != std::string::npos) return name;
    const char* env = std::getenv("PATH");
    // This list is used when PATH is not set at all.
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(':', start);
        // The last entry runs to the end of the string. For example, "/bin:" gives "/bin" and then
        // "", and the empty entry becomes ".".
        std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        struct stat st;
        // The candidate must be a regular file that the caller may execute. A folder with the
        // program's name is skipped, and the search goes on.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos) return std::string();
        start = end + 1;
    }
}

// Reports the failed step together with errno's text, so it must be called right after the failing
// system call. It returns 2, which Run passes out as the exit code.
int Fail(const std::string& what) {
    std::fprintf(stderr, "zodiviz-sgsim: %s: %s\n", what.c_str(), std::strerror(errno));
    return 2;
}

// The whole string must be one number within [lo, hi]. Empty text, trailing characters and
// overflow are refused. For example, "7x" fails, and so does "300" when hi is 255.
bool ParseNumber(const std::string& s, int base, long lo, long hi, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // errno is cleared so that ERANGE can come only from this strtol call.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, base);
    if (*end != 0 || errno == ERANGE || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// The machine without device options: the usual devices, the RAID
// controllers serving the shipped scenarios under their own names.
bool DemoMachine(std::vector<LocalDevice>* machine, std::string* err) {
    *machine = DefaultLocalMachine();
    // The scenarios are given in order: the first RAID entry of the default machine gets sata.scn
    // and the second gets sas.scn. Any further RAID entry keeps its default state.
    const struct {
        const char* text;
        const char* origin;
    } demo[] = {{kDemoScenarioSata, "built-in sata.scn"}, {kDemoScenarioSas, "built-in sas.scn"}};
    size_t next = 0;
    for (LocalDevice& d : *machine) {
        if (d.kind != LocalDevice::Kind::kRaid || next == sizeof demo / sizeof demo[0]) continue;
        Scenario sc;
        if (!ParseScenario(demo[next].text, demo[next].origin, &sc, err)) return false;
        // The scenario's state replaces the whole device state. The model name from the default
        // machine is therefore saved and written back, also into the controller name text, so each
        // controller keeps its own name.
        const std::string name = d.raid.model;
        d.raid = sc.state;
        d.raid.model = name;
        PutText(d.raid.sys.controllerName, sizeof d.raid.sys.controllerName, name);
        ++next;
    }
    return true;
}

// Everything taken from the command line. The order of machine gives the SCSI host numbers. sasIds
// runs parallel to machine, one entry per device. sasScenarios is keyed by the device's index in
// machine.
struct Options {
    std::vector<LocalDevice> machine;
    std::vector<uint16_t> sasIds;   // per machine entry (kSas only)
    std::map<size_t, SasScenario> sasScenarios;   // machine entry -> adapter and topology
    // The program's argv: pointers into the process argv, plus a closing nullptr that Parse adds.
    // Parse also points program[0] into programPath.
    std::vector<char*> program;
    std::string programPath;   // program[0] as found on PATH
    std::map<std::string, int> busy;   // node path -> refused exclusive opens
    std::map<std::string, std::vector<FaultRule>> faults;   // node path -> fault rules
    std::string requestsFile;
    std::map<std::string, std::string> flashFiles;   // node path -> file for its adapter's flash
    bool procfs = false;
};

// Returns -1 when Run should go on, otherwise the exit code: 0 after --help, 2 for a usage error
// and 127 when the program is not found. The program and its arguments are taken only after "--".
// A bare word before it is treated as an option and refused.
int Parse(int argc, char** argv, Options* o) {
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--procfs") {
            o->procfs = true;
            continue;
        }
        // Every option other than --help and --procfs takes the next argument as its value.
        if (i + 1 >= argc) return Usage("option '" + a + "' needs a value");
        std::string v = argv[++i];
        if (a == "--requests") {
            o->requestsFile = v;
            continue;
        }
        // The value is split at the first '='. "3=x.scn" gives node 3 and extra "x.scn"; "4" gives
        // node 4 and an empty extra.
        std::string num = v.substr(0, v.find('='));
        std::string extra = v.find('=') == std::string::npos ? "" : v.substr(v.find('=') + 1);
        long sg = 0;
        // Every option except --requests starts with a node number from 0 to 255.
        if (!ParseNumber(num, 10, 0, 255, &sg)) return Usage("bad node number '" + num + "'");
        // The host number is the device's position among the device options, so hosts are numbered
        // in command-line order. --busy, --flash and --fault add no device and take no host
        // number.
        int host = static_cast<int>(o->machine.size());
        if (a == "--busy") {
            long k = 0;
            if (!ParseNumber(extra, 10, 1, 1000000, &k)) return Usage("bad count in '" + v + "'");
            o->busy["/dev/sg" + std::to_string(sg)] = static_cast<int>(k);
            continue;
        }
        if (a == "--flash") {
            if (extra.empty()) return Usage("--flash needs N=FILE");
            o->flashFiles["/dev/sg" + std::to_string(sg)] = extra;
            continue;
        }
        if (a == "--fault") {
            FaultRule rule;
            std::string err;
            if (!ParseFaultRule(extra, &rule, &err)) return Usage("bad fault '" + extra + "': " + err);
            o->faults["/dev/sg" + std::to_string(sg)].push_back(rule);
            continue;
        }
        if (a == "--raid") {
            // Without a scenario the controller keeps the state from RaidNode. With one, the
            // loaded state replaces it.
            LocalDevice d = RaidNode(host, static_cast<int>(sg), "KIV-1880");
            if (!extra.empty()) {
                Scenario sc;
                std::string err;
                if (!LoadScenarioFile(extra, &sc, &err)) return Usage(err);
                d.raid = sc.state;
            }
            o->machine.push_back(d);
            o->sasIds.push_back(0);
        } else if (a == "--sas") {
            // The id is read as hexadecimal, so "--sas 1=1a" gives 0x1a.
            long id = kSasDevice6320;
            if (!extra.empty() && !ParseNumber(extra, 16, 0, 0xFFFF, &id)) return Usage("bad device id '" + extra + "'");
            o->machine.push_back(SasNode(host, static_cast<int>(sg)));
            o->sasIds.push_back(static_cast<uint16_t>(id));
        } else if (a == "--sas-scenario") {
            SasScenario sc;
            std::string err;
            if (!LoadSasScenarioFile(extra, &sc, &err)) return Usage(err);
            // The key is the index the device is about to get, taken before push_back.
            o->sasScenarios[o->machine.size()] = sc;
            o->machine.push_back(SasNode(host, static_cast<int>(sg)));
            o->sasIds.push_back(sc.adapter.deviceId);
        } else if (a == "--disk") {
            o->machine.push_back(DiskNode(host, 0, static_cast<int>(sg)));
            o->sasIds.push_back(0);
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    // Everything after "--" is the program and its arguments, passed on unchanged.
    for (; i < argc; ++i) o->program.push_back(argv[i]);
    if (o->program.empty()) return Usage("no program given");
    o->programPath = FindProgram(o->program[0]);
    if (o->programPath.empty()) {
        std::fprintf(stderr, "zodiviz-sgsim: %s: not found on PATH\n", o->program[0]);
        return 127;
    }
    // program[0] now points into o->programPath, so that string must not change while program is
    // in use.
    o->program[0] = &o->programPath[0];
    o->program.push_back(nullptr);
    // Without device options the demo machine is used. Every entry gets the default device id, and
    // every SAS adapter gets the default scenario, which is parsed once.
    if (o->machine.empty()) {
        std::string err;
        if (!DemoMachine(&o->machine, &err)) return Usage(err);
        // Every entry gets an id here, but only SAS entries use it.
        o->sasIds.assign(o->machine.size(), kSasDevice6320);
        SasScenario sc;
        if (!ParseSasScenario(DefaultSasScenarioText(), "default adapter", &sc, &err)) return Usage(err);
        for (size_t k = 0; k < o->machine.size(); ++k)
            if (o->machine[k].kind == LocalDevice::Kind::kSas) o->sasScenarios[k] = sc;
    }
    // Node numbers must be unique across all devices, the demo machine included.
    std::map<int, int> seen;
    for (const LocalDevice& d : o->machine)
        if (seen[d.node.sg]++) return Usage("node sg" + std::to_string(d.node.sg) + " given twice");
    // --fault and --flash are checked only after the machine is complete, so they may come before
    // the device option they refer to. A fault needs a device that is not a disk; --flash needs a
    // SAS adapter.
    for (const auto& kv : o->faults) {
        bool controller = false;
        for (const LocalDevice& d : o->machine)
            if ("/dev/sg" + std::to_string(d.node.sg) == kv.first && d.kind != LocalDevice::Kind::kDisk)
                controller = true;
        if (!controller) return Usage("no RAID controller or SAS adapter on " + kv.first + " for --fault");
    }
    for (const auto& kv : o->flashFiles) {
        bool adapter = false;
        for (const LocalDevice& d : o->machine)
            if ("/dev/sg" + std::to_string(d.node.sg) == kv.first && d.kind == LocalDevice::Kind::kSas) adapter = true;
        if (!adapter) return Usage("no SAS adapter on " + kv.first + " for --flash");
    }
    // -1 cannot be confused with an exit code, since every exit code returned here is zero or
    // more.
    return -1;   // go on
}

bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Regular file at `path`.
bool Touch(const std::string& path) {
    // Creates the file if it is missing and never truncates it. The file serves both as a target
    // for bind mounts and as a /dev/sgN node.
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The private view: fake /sys (and /proc/scsi), and a /dev holding the
// nodes plus the few character devices a program may want.
// Where the host has no /proc/scsi, a /proc that shows the tables: a folder
// of links to the host's entries as they are now (the host's /proc stays
// reachable under the stage, and its "self" follows whoever looks), plus
// the tables.
int MountProcWithTables(const std::string& stage) {
    // The host's /proc is bound under the stage as hostproc. A folder of links, procview, gets one
    // link for each entry present now, and is then bound over /proc.
    const std::string host = stage + "/hostproc", view = stage + "/procview";
    if (::mkdir(host.c_str(), 0755) != 0 || ::mkdir(view.c_str(), 0755) != 0) return Fail("mkdir " + view);
    if (::mount("/proc", host.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return Fail("bind /proc");
    DIR* d = ::opendir("/proc");
    if (!d) return Fail("read /proc");
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // "scsi" is skipped, so the link to the fake tables can take its place.
        if (name == "." || name == ".." || name == "scsi") continue;
        if (::symlink((host + "/" + name).c_str(), (view + "/" + name).c_str()) != 0) {
            ::closedir(d);
            return Fail("link " + view + "/" + name);
        }
    }
    ::closedir(d);
    // The scsi entry points at the tables that WriteFakeScsiTree wrote into the stage.
    if (::symlink((stage + "/proc/scsi").c_str(), (view + "/scsi").c_str()) != 0) return Fail("link " + view + "/scsi");
    if (::mount(view.c_str(), "/proc", nullptr, MS_BIND, nullptr) != 0) return Fail("mount " + view + " on /proc");
    // The supervisor is given the path where the host's /proc is still reachable.
    SetSupervisorProcRoot(host);
    // -1 means go on, as in SetUpNamespace; any other value is the exit code.
    return -1;
}

// The order matters. First unshare, then make every mount private, so none of the later mounts
// reaches the host's namespace. Then the stage, a tmpfs in a new /tmp folder that holds the fake
// trees. Then /sys and /proc, and /dev last. stageOut is set as soon as the folder exists, so Run
// can remove it even if a later step fails.
int SetUpNamespace(const std::vector<LocalDevice>& machine, bool procfs, std::string* stageOut) {
    if (::unshare(CLONE_NEWNS) != 0) return Fail("unshare (a private mount namespace needs root)");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Fail("mount --make-rprivate /");
    char tmpl[] = "/tmp/zv_sgsim_XXXXXX";
    if (!::mkdtemp(tmpl)) return Fail("mkdtemp");
    std::string stage = tmpl;
    *stageOut = stage;
    if (::mount("tmpfs", stage.c_str(), "tmpfs", MS_NOATIME, "mode=0755") != 0) return Fail("mount tmpfs");
    std::vector<FakeScsiNode> nodes;
    for (const LocalDevice& d : machine) nodes.push_back(d.node);
    std::string err;
    if (!WriteFakeScsiTree(stage, nodes, true, &err)) {
        std::fprintf(stderr, "zodiviz-sgsim: %s\n", err.c_str());
        return 2;
    }
    if (::mount((stage + "/sys").c_str(), "/sys", nullptr, MS_BIND, nullptr) != 0) return Fail("mount /sys");
    // Where the host has /proc/scsi, the fake one is always bound over it. --procfs matters only
    // where the host has none.
    if (Exists("/proc/scsi")) {
        if (::mount((stage + "/proc/scsi").c_str(), "/proc/scsi", nullptr, MS_BIND, nullptr) != 0)
            return Fail("mount /proc/scsi");
    } else if (procfs) {
        int r = MountProcWithTables(stage);
        // A value of 0 or more is the failure's exit code.
        if (r >= 0) return r;
    }

    // The real /dev is bound under the stage before tmpfs covers /dev. Its nodes stay reachable
    // there as sources for the bind mounts below.
    const std::string oldDev = stage + "/olddev";
    if (::mkdir(oldDev.c_str(), 0755) != 0) return Fail("mkdir " + oldDev);
    if (::mount("/dev", oldDev.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return Fail("bind /dev");
    if (::mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0) return Fail("mount tmpfs on /dev");
    for (const char* name : {"null", "zero", "full", "random", "urandom", "tty"}) {
        std::string from = oldDev + "/" + name, to = std::string("/dev/") + name;
        // A device the host lacks is skipped. A failed bind is ignored and leaves an empty regular
        // file in its place.
        if (!Exists(from) || !Touch(to)) continue;
        ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr);
    }
    ::symlink("/proc/self/fd", "/dev/fd");
    ::symlink("/proc/self/fd/0", "/dev/stdin");
    ::symlink("/proc/self/fd/1", "/dev/stdout");
    ::symlink("/proc/self/fd/2", "/dev/stderr");
    // Each device of the machine gets its /dev/sgN as an empty regular file.
    for (const LocalDevice& d : machine)
        if (!Touch("/dev/sg" + std::to_string(d.node.sg))) return Fail("create /dev/sg" + std::to_string(d.node.sg));
    return -1;   // go on
}

// The whole flash of an adapter, byte for byte.
bool WriteFlash(const std::string& file, SimSasDriver& sas) {
    // Read after the program has ended, so the file holds the flash as the program left it.
    const std::vector<uint8_t>& flash = sas.Adapter().Flash();
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "zodiviz-sgsim: cannot write %s: %s\n", file.c_str(), std::strerror(errno));
        return false;
    }
    // An empty flash gives an empty file. A short write or a failed close returns false.
    const bool ok = flash.empty() || std::fwrite(flash.data(), 1, flash.size(), f) == flash.size();
    return std::fclose(f) == 0 && ok;
}

// The codes each RAID controller took, one line per node; for a SAS
// adapter code/function of each request it was handed.
bool WriteRequests(const std::string& file, const std::map<std::string, SimScsiDevice*>& devices) {
    // The text is built in full before the file is opened. The map is ordered by path string, so
    // /dev/sg10 comes before /dev/sg2.
    std::string text;
    for (const auto& kv : devices) {
        if (auto* raid = dynamic_cast<SimRaidDriver*>(kv.second)) {
            text += kv.first + ":";
            for (const std::vector<uint8_t>& frame : raid->requests)
                text += " " + std::to_string(frame.size() > 5 ? frame[5] : 0);
            text += "\n";
        } else if (auto* sas = dynamic_cast<SimSasDriver*>(kv.second)) {
            text += kv.first + ":";
            // Each request is written as the code from byte 5 and the function from byte 6, in the
            // form "code/function".
            for (const std::vector<uint8_t>& frame : sas->taken)
                text += " " + std::to_string(frame.size() > 5 ? frame[5] : 0) + "/" +
                        std::to_string(frame.size() > 7 ? frame[6] : 0);
            text += "\n";
        }
    }
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "zodiviz-sgsim: cannot write %s: %s\n", file.c_str(), std::strerror(errno));
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// Steps in order: parse, check for root, set up the namespace, build the devices, supervise the
// program, report, write the files, remove the stage. The exit code is SuperviseProgram's result
// unless a step fails, in which case it is 2.
int Run(int argc, char** argv) {
    Options o;
    int rc = Parse(argc, argv, &o);
    // A value of 0 or more means Parse has already decided the exit code: after help, a usage
    // error or a program not found.
    if (rc >= 0) return rc;
    // Root is checked before any mount, so a run without root stops here with a clear message.
    if (::geteuid() != 0) {
        std::fprintf(stderr, "zodiviz-sgsim: needs root (it runs the program in a private mount namespace)\n");
        return 2;
    }
    std::string stage;
    rc = SetUpNamespace(o.machine, o.procfs, &stage);
    // If the namespace setup fails, rc already holds the exit code, and only the stage is cleaned
    // up.
    if (rc < 0) {
        // owned keeps the devices alive until the reports are written. devices is the view by node
        // path, without ownership, that the supervisor and WriteRequests use.
        std::map<std::string, std::unique_ptr<SimScsiDevice>> owned;
        std::map<std::string, SimScsiDevice*> devices;
        for (size_t i = 0; i < o.machine.size(); ++i) {
            std::unique_ptr<SimScsiDevice> dev = MakeLocalDevice(o.machine[i]);
            // An entry that yields no simulated device is skipped and gets no path in devices.
            if (!dev) continue;
            if (auto* sas = dynamic_cast<SimSasDriver*>(dev.get())) {
                auto sc = o.sasScenarios.find(i);
                if (sc != o.sasScenarios.end()) ApplySasScenario(sc->second, &sas->Adapter());
                // The id is set after the scenario is applied, so the id from sasIds wins.
                sas->Adapter().State().deviceId = o.sasIds[i];
            }
            std::string path = "/dev/sg" + std::to_string(o.machine[i].node.sg);
            if (auto* raid = dynamic_cast<SimRaidDriver*>(dev.get()))
                for (const FaultRule& rule : o.faults[path]) raid->Faults().Add(rule);
            if (auto* sas = dynamic_cast<SimSasDriver*>(dev.get()))
                for (const FaultRule& rule : o.faults[path]) sas->Faults().Add(rule);
            devices[path] = dev.get();
            owned[path] = std::move(dev);
        }
        std::string err;
        // busyLeft is a copy that the supervisor counts down. The difference from o.busy gives the
        // refused opens: --busy 3=5 with 2 refused leaves 3 and reports 2.
        std::map<std::string, int> busyLeft = o.busy;
        // Filled by the supervisor: the number of exclusive opens refused per node because another
        // process held it.
        std::map<std::string, int> held;
        rc = SuperviseProgram(o.program.data(), devices, &busyLeft, &err, &held);
        if (!err.empty()) std::fprintf(stderr, "zodiviz-sgsim: %s\n", err.c_str());
        for (const auto& kv : o.busy)
            std::fprintf(stderr, "zodiviz-sgsim: refused %d exclusive open(s) of %s\n", kv.second - busyLeft[kv.first],
                         kv.first.c_str());
        for (const auto& kv : held)
            std::fprintf(stderr, "zodiviz-sgsim: %s was held: refused %d exclusive open(s)\n", kv.first.c_str(),
                         kv.second);
        // A negative result from SuperviseProgram becomes exit code 2.
        if (rc < 0) rc = 2;
        // The report files are written even after the program failed. A failure to write one makes
        // the exit code 2.
        if (!o.requestsFile.empty() && !WriteRequests(o.requestsFile, devices)) rc = 2;
        for (const auto& kv : o.flashFiles) {
            // Parse has already checked that a SAS adapter sits on this node.
            auto* sas = dynamic_cast<SimSasDriver*>(devices[kv.first]);
            if (sas && !WriteFlash(kv.second, *sas)) rc = 2;
        }
    }
    // MNT_DETACH unmounts the stage even while it is still in use. rmdir then removes the folder
    // the stage was mounted on.
    if (!stage.empty()) {
        ::umount2(stage.c_str(), MNT_DETACH);
        ::rmdir(stage.c_str());
    }
    return rc;
}

}  // namespace
}  // namespace sim
}  // namespace zv

int main(int argc, char** argv) { return zv::sim::Run(argc, argv); }
