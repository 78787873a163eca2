// Discovery: the local transports the program can reach at start-up, in the
// order the controller map numbers them. The shell makes the library
// objects and binds each to its transport.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "transport/passioctl.h"
#include "transport/passioctl_sas.h"
#include "transport/sgscan.h"

namespace zv {

// At most this many devices are numbered in the controller map.
constexpr int kMaxControllers = 64;
// SCSI generic numbers the RAID discovery tries (0..256).
constexpr int kMaxSgProbe = 257;

// RAID controllers of the local driver, in the order of their SCSI generic
// numbers, at most kMaxControllers. The procfs tables and the sysfs class
// directory are read once; only numbers that appear in one of them are
// probed (any other number has neither a procfs line nor a sysfs entry, so
// its probe could only fail).
inline std::vector<std::unique_ptr<KivInterface>> DiscoverRaidTransports() {
    std::vector<std::unique_ptr<KivInterface>> found;
    ScsiPlatform& scsi = CurrentScsiPlatform();
    SgNodeTable nodes;
    ReadSgNodeTable(scsi.ProcRoot(), scsi.SysRoot(), &nodes);
    // A probe that fails leaves its transport untouched, so one serves
    // until a probe succeeds.
    std::unique_ptr<LinuxPassIoctlInterface> transport;
    for (int n : nodes.Candidates(kMaxSgProbe)) {
        if (static_cast<int>(found.size()) >= kMaxControllers) break;
        if (!transport) transport.reset(new LinuxPassIoctlInterface());
        if (!transport->init(n, nodes)) continue;
        found.push_back(std::move(transport));
    }
    return found;
}

// SAS adapters, in the order of the SCSI device list, at most
// kMaxControllers. The list is scanned once and serves every position;
// every position is looked at (an adapter's own device, target 136, sorts
// after the disks of lower hosts, however many there are).
inline std::vector<std::unique_ptr<KivInterface>> DiscoverSasTransports() {
    std::vector<std::unique_ptr<KivInterface>> found;
    SgDeviceList list;
    std::unique_ptr<LinuxPassIoctlSASInterface> transport(new LinuxPassIoctlSASInterface());
    for (int i = 0; i < list.Count() && static_cast<int>(found.size()) < kMaxControllers; ++i) {
        if (!transport->init(list, i)) continue;
        found.push_back(std::move(transport));
        transport.reset(new LinuxPassIoctlSASInterface());
    }
    return found;
}

}  // namespace zv
