// Fuzz target: what the local transports read of procfs and sysfs. The
// input, cut at 0x1E bytes, becomes the files of a small tree: the two
// procfs tables, the class entry's vendor, state and type, and a SCSI
// device (its name, type, vendor, model, revision and generic node). The
// probes of the driver pass-through, the node table, the device list and
// the address parser then read them.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "transport/passioctl.h"
#include "transport/scsi_platform.h"
#include "transport/sgscan.h"

namespace {

class TreePlatform : public zv::ScsiPlatform {
public:
    explicit TreePlatform(std::string root) : root_(std::move(root)) {}
    std::string ProcRoot() override { return root_ + "/proc"; }
    std::string SysRoot() override { return root_ + "/sys"; }
    int OpenNode(const char*, int) override { return -1; }
    void SleepMs(uint32_t) override {}

private:
    std::string root_;
};

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// The tree goes when the fuzzer ends.
struct Tree {
    std::string root;
    ~Tree() {
        if (!root.empty()) nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
};

std::string Root() {
    static Tree tree;
    std::string& root = tree.root;
    if (root.empty()) {
        // In memory where the system has such a folder: rewriting the same
        // files on a disk file system costs a write-back each time.
        char shm[] = "/dev/shm/zv_fuzz_sysfs_XXXXXX";
        char tmp[] = "/tmp/zv_fuzz_sysfs_XXXXXX";
        const char* made = mkdtemp(shm);
        if (!made) made = mkdtemp(tmp);
        if (!made) std::abort();
        root = made;
        for (const char* d : {"/proc", "/proc/scsi", "/proc/scsi/sg", "/sys", "/sys/class", "/sys/class/scsi_generic",
                              "/sys/class/scsi_generic/sg0", "/sys/class/scsi_generic/sg0/device", "/sys/bus",
                              "/sys/bus/scsi", "/sys/bus/scsi/devices"})
            mkdir((root + d).c_str(), 0700);
    }
    return root;
}

// Writes a file only when its text differs from what the last input left
// there: most mutations change one part, and rewriting the ten files each
// time cost more than the reads under test.
std::map<std::string, std::string>& Written() {
    static std::map<std::string, std::string> written;
    return written;
}

void Put(const std::string& path, const std::string& text) {
    std::map<std::string, std::string>& written = Written();
    auto it = written.find(path);
    if (it != written.end() && it->second == text) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (whole) written[path] = text;
    else written.erase(path);
}

// A name a directory can have.
std::string DirName(const std::string& s) {
    std::string n;
    for (char c : s)
        if (c != '/' && c != 0 && n.size() < 64) n.push_back(c);
    if (n.empty() || n == "." || n == "..") n = "0:0:16:0";
    return n;
}

void RemoveDevice(const std::string& dir) {
    for (const char* f : {"type", "vendor", "model", "rev", "generic/dev", "scsi_generic:sg0/dev"}) {
        unlink((dir + "/" + f).c_str());
        Written().erase(dir + "/" + f);
    }
    rmdir((dir + "/generic").c_str());
    rmdir((dir + "/scsi_generic:sg0").c_str());
    rmdir(dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TreePlatform platform(Root());
    static bool installed = false;
    if (!installed) {
        zv::SetScsiPlatform(&platform);
        installed = true;
    }
    std::vector<std::string> parts(10);
    size_t k = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0x1E && k + 1 < parts.size()) ++k;
        else parts[k].push_back(static_cast<char>(data[i]));
    }
    const std::string root = Root();
    Put(root + "/proc/scsi/sg/devices", parts[0]);
    Put(root + "/proc/scsi/sg/device_strs", parts[1]);
    const std::string cls = root + "/sys/class/scsi_generic/sg0/device";
    Put(cls + "/vendor", parts[2]);
    Put(cls + "/state", parts[3]);
    Put(cls + "/type", parts[4]);
    // The device folder stays while its name and its node folder's form
    // stay; otherwise the last one goes first, so the tree holds one device.
    static std::string lastDev, lastGen;
    const std::string dev = root + "/sys/bus/scsi/devices/" + DirName(parts[5]);
    const std::string gen = dev + ((size && (data[0] & 1)) ? "/generic" : "/scsi_generic:sg0");
    if (dev != lastDev || gen != lastGen) {
        if (!lastDev.empty()) RemoveDevice(lastDev);
        mkdir(dev.c_str(), 0700);
        mkdir(gen.c_str(), 0700);
        lastDev = dev;
        lastGen = gen;
    }
    Put(dev + "/type", parts[6]);
    Put(dev + "/vendor", parts[2]);
    Put(dev + "/model", parts[7]);
    Put(dev + "/rev", parts[8]);
    Put(gen + "/dev", parts[9]);

    for (int n = 0; n < 3; ++n) {
        zv::LinuxPassIoctlInterface pass(&platform);
        pass.init(n);
    }
    zv::SgNodeTable table;
    zv::ReadSgNodeTable(platform.ProcRoot(), platform.SysRoot(), &table);
    for (int n : table.Candidates(256)) {
        zv::LinuxPassIoctlInterface pass(&platform);
        pass.init(n, table);
    }
    zv::DeviceList list;
    const int count = zv::list_sg_devices(&list);
    zv::SgDeviceList lazy;
    if (lazy.Count() != count) std::abort();
    for (int i = 0; i < lazy.Count(); ++i) lazy.Entry(i);
    zv::_HCTL address;
    zv::parse_hctl(parts[5].c_str(), &address);
    return 0;
}
