// Writes a fake SCSI device tree under a root folder, laid out as the kernel
// shows it and as the probes and the scan read it:
//
//   <root>/proc/scsi/sg/devices       one line per SCSI generic node:
//                                     host chan id lun type opens depth busy online
//   <root>/proc/scsi/sg/device_strs   vendor, model, revision of each node
//   <root>/sys/devices/fake/hostH/H:C:T:L/{type,vendor,model,rev,state}
//       .../H:C:T:L/scsi_generic/sgN/{dev,device -> ../..}
//       .../H:C:T:L/generic -> scsi_generic/sgN
//   <root>/sys/bus/scsi/devices/H:C:T:L -> the device directory
//   <root>/sys/class/scsi_generic/sgN  -> its scsi_generic/sgN directory
//
// or, as older kernels had it, the node's directory in the class itself
// (<root>/sys/class/scsi_generic/sgN/{dev,device}) and a link
// "H:C:T:L/scsi_generic:sgN" to it from the device (or no link at all).
//
// Nodes numbers with no device get the kernel's "-1" line and
// "<no active device>" in procfs.
#pragma once
#include <string>
#include <vector>

namespace zv {
namespace sim {

struct FakeScsiNode {
    enum class GenericLink { kGeneric, kOldStyle, kNone };
    int host = 0;
    int channel = 0;
    int target = 0;
    int lun = 0;
    int sg = 0;                    // /dev/sg<sg>
    std::string type = "0";        // text of the "type" file
    std::string vendor = "ATA";
    std::string model = "Disk";
    std::string rev = "0001";
    std::string state = "running";
    bool online = true;
    GenericLink link = GenericLink::kGeneric;
};

// Kernel-style padding: vendor 8, model 16, revision 4 characters.
std::string PadField(const std::string& text, size_t width);

// Writes the tree (sysfs always, procfs when withProcfs). False with a
// message when a file or folder cannot be made.
bool WriteFakeScsiTree(const std::string& root, const std::vector<FakeScsiNode>& nodes, bool withProcfs,
                       std::string* err);

// "H:C:T:L" of a node.
std::string NodeAddress(const FakeScsiNode& node);

}  // namespace sim
}  // namespace zv
