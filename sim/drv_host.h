// In-process stand-in for the SCSI side of the operating system: a folder
// holding a fake procfs/sysfs tree, simulated devices behind "/dev/sgN"
// paths, and a clock that only moves when the program sleeps (so waits cost
// no real time and can be counted).
//
//   SimScsiHost host(tmpdir);
//   host.AddDevice("/dev/sg2", std::make_unique<SimRaidDriver>(state));
//   ScopedScsiPlatform use(&host);      // transports created now use it
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/drv_device.h"
#include "sim/drv_tree.h"
#include "sim/state.h"
#include "transport/scsi_platform.h"

namespace zv {
namespace sim {

class SimScsiHost : public ScsiPlatform {
public:
    explicit SimScsiHost(std::string root) : root_(std::move(root)) {}

    // The device answering at a node path; the host owns it.
    SimScsiDevice* AddDevice(const std::string& path, std::unique_ptr<SimScsiDevice> device);
    template <class T>
    T* Device(const std::string& path) {
        auto it = devices_.find(path);
        return it == devices_.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }

    int OpenNode(const char* path, int flags) override;
    int CloseNode(int fd) override;
    int SgIo(int fd, sg_io_hdr_t* hdr) override;
    std::string ProcRoot() override { return root_ + "/proc"; }
    std::string SysRoot() override { return root_ + "/sys"; }
    void SleepMs(uint32_t ms) override;
    uint64_t NowMs() override { return clockMs_; }
    int LastError() override { return lastError_; }

    // Knobs.
    std::map<std::string, int> busyOpens;   // opens of a path that fail (EBUSY) before one succeeds
    std::map<std::string, int> openErrors;  // every open of a path fails with this error
    bool ioctlFails = false;
    uint32_t sgIoMs = 0;                    // clock time each SG_IO takes (a command that waited out its time-out)

    // What happened.
    std::vector<std::string> openedPaths;   // every open attempt
    std::vector<int> openFlags;
    std::vector<uint32_t> sleeps;           // every sleep, in ms
    int openNow = 0;                        // descriptors open right now
    std::vector<std::vector<uint8_t>> cdbs; // every SG_IO command block
    std::vector<int> directions;
    std::vector<unsigned> sgTimeouts;
    std::vector<std::vector<uint8_t>> buffers;   // every data buffer as the program laid it out

    uint32_t SleepCount(uint32_t ms) const;

private:
    std::string root_;
    std::map<std::string, std::unique_ptr<SimScsiDevice>> devices_;
    std::map<int, std::string> fds_;
    int nextFd_ = 1000;
    int lastError_ = 0;
    uint64_t clockMs_ = 0;
};

// Installs a SCSI platform for its lifetime.
class ScopedScsiPlatform {
public:
    explicit ScopedScsiPlatform(ScsiPlatform* p) { SetScsiPlatform(p); }
    ~ScopedScsiPlatform() { SetScsiPlatform(nullptr); }
    ScopedScsiPlatform(const ScopedScsiPlatform&) = delete;
    ScopedScsiPlatform& operator=(const ScopedScsiPlatform&) = delete;
};

// One device of a simulated machine.
struct LocalDevice {
    enum class Kind { kDisk, kRaid, kSas };
    Kind kind = Kind::kDisk;
    FakeScsiNode node;
    SimState raid;            // for kRaid
};

// The usual simulated machine: disks on sg0, sg1, sg3, sg4, RAID
// controllers on sg2 and sg5, a SAS adapter on sg6.
std::vector<LocalDevice> DefaultLocalMachine();
// A RAID controller node (target 16, processor type, vendor "Movra").
LocalDevice RaidNode(int host, int sg, const std::string& name);
// A SAS adapter node (target 136, vendor "Movra").
LocalDevice SasNode(int host, int sg);
LocalDevice DiskNode(int host, int target, int sg);

// A device model for one machine entry (nullptr for a disk).
std::unique_ptr<SimScsiDevice> MakeLocalDevice(const LocalDevice& dev);

// Writes the tree under `root` and puts the devices behind the host.
bool InstallLocalMachine(const std::string& root, const std::vector<LocalDevice>& machine, bool withProcfs,
                         SimScsiHost* host, std::string* err);

}  // namespace sim
}  // namespace zv
