/*
 * Gives the program a simulated SCSI platform. Opens of /dev/sgN paths hand out numbered
 * descriptors for registered device models. SG_IO calls are logged and passed to the model behind
 * the descriptor, and sleeps only advance an internal millisecond clock. The free functions
 * describe a machine as a list of nodes, write its fake procfs/sysfs tree, and register a model
 * for each RAID or SAS node under its sg path. Devices must be added before the program opens
 * them, since an open of an unregistered path fails with ENOENT.
 */
#include "sim/drv_host.h"

#include <fcntl.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "sim/drv_raid.h"
#include "sim/drv_sas.h"

namespace zv {
namespace sim {

// Adding a second device under the same path replaces and destroys the first one. The returned
// pointer stays valid only while the host keeps the device.
SimScsiDevice* SimScsiHost::AddDevice(const std::string& path, std::unique_ptr<SimScsiDevice> device) {
    SimScsiDevice* p = device.get();
    devices_[path] = std::move(device);
    return p;
}

int SimScsiHost::OpenNode(const char* path, int flags) {
    std::string p = path ? path : "";
    openedPaths.push_back(p);
    openFlags.push_back(flags);
    // Every attempt is logged, failing ones too. The checks run in a fixed order, so an
    // unregistered path gives ENOENT even when openErrors or busyOpens name it.
    if (devices_.find(p) == devices_.end()) {
        lastError_ = ENOENT;
        return -1;
    }
    auto failing = openErrors.find(p);
    if (failing != openErrors.end()) {
        lastError_ = failing->second;
        return -1;
    }
    auto busy = busyOpens.find(p);
    // Each EBUSY uses up one count: busyOpens["/dev/sg2"] = 2 makes the first two opens fail and
    // the third succeed.
    if (busy != busyOpens.end() && busy->second > 0) {
        --busy->second;
        lastError_ = EBUSY;
        return -1;
    }
    // An exclusive open fails while any descriptor is open on the same path, whatever flags that
    // one used. Plain opens never conflict.
    if (flags & O_EXCL) {
        for (const auto& kv : fds_) {
            if (kv.second == p) {
                lastError_ = EBUSY;
                return -1;
            }
        }
    }
    // Descriptors start at 1000 and are never reused after a close.
    int fd = nextFd_++;
    fds_[fd] = p;
    ++openNow;
    return fd;
}

int SimScsiHost::CloseNode(int fd) {
    // Closing an unknown or already closed descriptor fails with EBADF and leaves openNow
    // unchanged.
    if (fds_.erase(fd) == 0) {
        lastError_ = EBADF;
        return -1;
    }
    --openNow;
    return 0;
}

int SimScsiHost::SgIo(int fd, sg_io_hdr_t* hdr) {
    auto it = fds_.find(fd);
    // With ioctlFails set on a valid descriptor, or a null hdr, the error is EIO. An unknown
    // descriptor gives EBADF in every case. Nothing is logged for a rejected call.
    if (ioctlFails || it == fds_.end() || !hdr) {
        lastError_ = it == fds_.end() ? EBADF : EIO;
        return -1;
    }
    // The clock advances and the call is logged before the device answers, so a call the device
    // fails with an ioctl error still costs sgIoMs.
    clockMs_ += sgIoMs;
    const uint8_t* cdb = static_cast<const uint8_t*>(hdr->cmdp);
    cdbs.emplace_back(cdb, cdb + (cdb ? hdr->cmd_len : 0));
    directions.push_back(hdr->dxfer_direction);
    sgTimeouts.push_back(hdr->timeout);
    uint8_t* data = static_cast<uint8_t*>(hdr->dxferp);
    const size_t dataLen = data ? hdr->dxfer_len : 0;
    buffers.emplace_back(data, data + dataLen);
    // As the SCSI layer does: a transfer from the device starts from an empty
    // buffer; only the other directions carry the program's bytes in.
    std::vector<uint8_t> work(buffers.back());
    if (hdr->dxfer_direction == kSgDxferFromDev) std::fill(work.begin(), work.end(), 0);
    // The path was registered when the descriptor was opened, so the lookup finds a device.
    SimScsiDevice* dev = devices_[it->second].get();
    SgOutcome o = dev->Command(cdb, hdr->cmd_len, hdr->dxfer_direction, work.data(), work.size());
    if (o.ioctlError) {
        lastError_ = o.ioctlError;
        return -1;
    }
    // The drivers write their return code into the message of a WRITE
    // BUFFER too, and the program reads it there (the buffer is mapped, not
    // copied), so the bytes go back in every direction.
    if (dataLen) std::memcpy(data, work.data(), dataLen);
    hdr->status = o.scsiStatus;
    // The masked status is the SCSI status shifted right by one: check condition 0x02 becomes 1.
    hdr->masked_status = static_cast<unsigned char>(o.scsiStatus >> 1);
    hdr->host_status = o.hostStatus;
    hdr->driver_status = o.driverStatus;
    hdr->resid = o.resid;
    // No sense data, duration or info flags are ever reported.
    hdr->sb_len_wr = 0;
    hdr->duration = 0;
    hdr->info = 0;
    return 0;
}

void SimScsiHost::SleepMs(uint32_t ms) {
    sleeps.push_back(ms);
    clockMs_ += ms;
}

// Counts the sleeps of exactly ms milliseconds; sleeps of any other length are not counted.
uint32_t SimScsiHost::SleepCount(uint32_t ms) const {
    uint32_t n = 0;
    for (uint32_t s : sleeps)
        if (s == ms) ++n;
    return n;
}

LocalDevice RaidNode(int host, int sg, const std::string& name) {
    LocalDevice d;
    d.kind = LocalDevice::Kind::kRaid;
    d.node.host = host;
    d.node.target = 16;
    d.node.sg = sg;
    d.node.type = "3";
    d.node.vendor = "Movra";
    d.node.model = "RAID controller";
    d.node.rev = "R001";
    PutText(d.raid.sys.controllerName, sizeof d.raid.sys.controllerName, name);
    // For sg 2 the serial ends in 1002, so each controller's serial differs by its sg number.
    PutText(d.raid.sys.serialNumber, sizeof d.raid.sys.serialNumber, "Y00000000000" + std::to_string(1000 + sg));
    d.raid.model = name;
    d.raid.scenarioName = "sg" + std::to_string(sg);
    return d;
}

LocalDevice SasNode(int host, int sg) {
    LocalDevice d;
    d.kind = LocalDevice::Kind::kSas;
    d.node.host = host;
    d.node.target = 136;
    d.node.sg = sg;
    // Shown as an enclosure services device, so the RAID probes (which look
    // at vendor, state and processor type) pass it by.
    d.node.type = "13";
    d.node.vendor = "Movra";
    d.node.model = "SAS adapter";
    d.node.rev = "S001";
    return d;
}

// The kind stays kDisk, so MakeLocalDevice gives this node no model and only its tree entry
// exists. Opening its node path fails with ENOENT.
LocalDevice DiskNode(int host, int target, int sg) {
    LocalDevice d;
    d.node.host = host;
    d.node.target = target;
    d.node.sg = sg;
    d.node.model = "Disk " + std::to_string(sg);
    return d;
}

std::vector<LocalDevice> DefaultLocalMachine() {
    return {DiskNode(0, 0, 0), DiskNode(0, 1, 1), RaidNode(1, 2, "KIV-1880"), DiskNode(2, 0, 3),
            DiskNode(2, 1, 4),  RaidNode(3, 5, "KIV-1883"), SasNode(4, 6)};
}

std::unique_ptr<SimScsiDevice> MakeLocalDevice(const LocalDevice& dev) {
    switch (dev.kind) {
        case LocalDevice::Kind::kRaid: return std::unique_ptr<SimScsiDevice>(new SimRaidDriver(dev.raid));
        case LocalDevice::Kind::kSas: return std::unique_ptr<SimScsiDevice>(new SimSasDriver());
        default: return nullptr;
    }
}

bool InstallLocalMachine(const std::string& root, const std::vector<LocalDevice>& machine, bool withProcfs,
                         SimScsiHost* host, std::string* err) {
    std::vector<FakeScsiNode> nodes;
    for (const LocalDevice& d : machine) nodes.push_back(d.node);
    // The tree is written first; if that fails, nothing is registered with the host. Each model is
    // keyed by /dev/sg plus the node's sg number, so two entries with the same sg leave only the
    // later model.
    if (!WriteFakeScsiTree(root, nodes, withProcfs, err)) return false;
    for (const LocalDevice& d : machine) {
        std::unique_ptr<SimScsiDevice> dev = MakeLocalDevice(d);
        if (dev) host->AddDevice("/dev/sg" + std::to_string(d.node.sg), std::move(dev));
    }
    return true;
}

}  // namespace sim
}  // namespace zv
