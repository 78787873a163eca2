/*
 * Writes a fake sysfs tree, and optionally a procfs SCSI generic table, under `root` to describe a
 * list of SCSI generic nodes. WriteFakeScsiTree drives everything: MakeDirs creates folders,
 * WriteFile writes the small attribute files, Link makes relative symlinks and replaces whatever
 * entry already sits at the link's place, and Fail turns the current errno into the message in
 * `err`. Each node gets a device folder with its attributes, a node folder in one of three
 * layouts, a dev file and a bus link. The procfs tables then get one row per sg number from 0 up
 * to the highest.
 */
#include "sim/drv_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace zv {
namespace sim {

namespace {

// `err` may be null; errno must still belong to the failed call, so callers call this straight
// after it.
bool Fail(std::string* err, const std::string& what) {
    if (err) *err = what + ": " + std::strerror(errno);
    return false;
}

// mkdir -p. The folder itself is tried first: in a tree being written its
// parent usually exists already.
bool MakeDirs(const std::string& path, std::string* err) {
    // An empty path counts as done, and EEXIST is taken as success without checking that the entry
    // is a folder.
    if (path.empty() || mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    if (errno != ENOENT) return Fail(err, "mkdir " + path);
    size_t slash = path.find_last_of('/');
    // With no slash, or only a leading one, there is no parent left to create, so the ENOENT
    // stands.
    if (slash == std::string::npos || slash == 0) return Fail(err, "mkdir " + path);
    if (!MakeDirs(path.substr(0, slash), err)) return false;
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return Fail(err, "mkdir " + path);
    return true;
}

// A small file with `text`, through plain system calls (a machine of a few
// hundred devices has thousands of them).
bool WriteFile(const std::string& path, const std::string& text, std::string* err) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(err, "create " + path);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // close can overwrite errno, so it is saved and restored for the message.
            int e = errno;
            close(fd);
            errno = e;
            return Fail(err, "write " + path);
        }
        done += static_cast<size_t>(n);
    }
    // A failing close is also reported as a failed write.
    if (close(fd) != 0) return Fail(err, "write " + path);
    return true;
}

bool Link(const std::string& target, const std::string& at, std::string* err) {
    if (symlink(target.c_str(), at.c_str()) == 0) return true;
    if (errno != EEXIST) return Fail(err, "symlink " + at);
    // Replacing an existing entry lets a tree be written again over an older one; the unlink
    // result is ignored and the second symlink decides.
    unlink(at.c_str());
    if (symlink(target.c_str(), at.c_str()) != 0) return Fail(err, "symlink " + at);
    return true;
}

}  // namespace

// Cuts to `width`, then pads with spaces: "ABC" at 8 gives "ABC" and five spaces, and a
// 10-character text at 8 keeps its first 8.
std::string PadField(const std::string& text, size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

std::string NodeAddress(const FakeScsiNode& n) {
    char buf[64];
    // Host 2, channel 0, target 1, lun 0 gives "2:0:1:0".
    std::snprintf(buf, sizeof buf, "%d:%d:%d:%d", n.host, n.channel, n.target, n.lun);
    return buf;
}

bool WriteFakeScsiTree(const std::string& root, const std::vector<FakeScsiNode>& nodes, bool withProcfs,
                       std::string* err) {
    const std::string sys = root + "/sys";
    if (!MakeDirs(sys + "/bus/scsi/devices", err) || !MakeDirs(sys + "/class/scsi_generic", err))
        return false;
    // Ordered by sg number for the procfs rows; two nodes with the same sg number leave only the
    // later one here.
    std::map<int, const FakeScsiNode*> bySg;
    for (const FakeScsiNode& n : nodes) {
        const std::string addr = NodeAddress(n);
        const std::string hostDir = "devices/fake/host" + std::to_string(n.host);
        const std::string devRel = hostDir + "/" + addr;
        const std::string dev = sys + "/" + devRel;
        const std::string sgName = "sg" + std::to_string(n.sg);
        const std::string classEntry = sys + "/class/scsi_generic/" + sgName;
        if (!MakeDirs(dev, err)) return false;
        if (!WriteFile(dev + "/type", n.type + "\n", err) ||
            !WriteFile(dev + "/vendor", PadField(n.vendor, 8) + "\n", err) ||
            !WriteFile(dev + "/model", PadField(n.model, 16) + "\n", err) ||
            !WriteFile(dev + "/rev", PadField(n.rev, 4) + "\n", err) ||
            !WriteFile(dev + "/state", n.state + "\n", err))
            return false;
        std::string sgDir;
        if (n.link == FakeScsiNode::GenericLink::kGeneric) {
            // Current kernels: the node's directory below the device, a
            // "generic" link to it, and the class entry a link as well.
            sgDir = dev + "/scsi_generic/" + sgName;
            // Link targets are relative to the link's folder: from dev/scsi_generic/sgN, "../.."
            // is the device folder.
            if (!MakeDirs(sgDir, err) || !Link("../..", sgDir + "/device", err) ||
                !Link("scsi_generic/" + sgName, dev + "/generic", err) ||
                !Link("../../" + devRel + "/scsi_generic/" + sgName, classEntry, err))
                return false;
        } else {
            // Older kernels: the node's directory in the class, reached from
            // the device through a "scsi_generic:sgN" link (or not at all).
            sgDir = classEntry;
            if (!MakeDirs(sgDir, err) || !Link("../../../" + devRel, sgDir + "/device", err)) return false;
            if (n.link == FakeScsiNode::GenericLink::kOldStyle &&
                !Link("../../../../class/scsi_generic/" + sgName, dev + "/scsi_generic:" + sgName, err))
                return false;
        }
        // The dev file holds "major:minor", with the sg number as the minor, e.g. "21:3".
        if (!WriteFile(sgDir + "/dev", "21:" + std::to_string(n.sg) + "\n", err) ||
            !Link("../../../" + devRel, sys + "/bus/scsi/devices/" + addr, err))
            return false;
        bySg[n.sg] = &n;
    }
    if (!withProcfs) return true;

    const std::string proc = root + "/proc/scsi/sg";
    if (!MakeDirs(proc, err)) return false;
    std::string devices, strs;
    // With no nodes, `last` is -1, the loop never runs and both files are written empty.
    int last = bySg.empty() ? -1 : bySg.rbegin()->first;
    for (int i = 0; i <= last; ++i) {
        auto it = bySg.find(i);
        char line[256];
        if (it == bySg.end()) {
            // Placeholder rows keep row i in each table matching sg i.
            devices += "-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\n";
            strs += "<no active device>\n";
            continue;
        }
        const FakeScsiNode& n = *it->second;
        std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t%s\t%d\t%d\t%d\t%d\n", n.host, n.channel, n.target,
                      n.lun, n.type.c_str(), 0, 1, 0, n.online ? 1 : 0);
        devices += line;
        strs += PadField(n.vendor, 8) + "\t" + PadField(n.model, 16) + "\t" + PadField(n.rev, 4) + "\n";
    }
    return WriteFile(proc + "/devices", devices, err) && WriteFile(proc + "/device_strs", strs, err);
}

}  // namespace sim
}  // namespace zv
