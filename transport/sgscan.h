// The SCSI generic device scan: every SCSI device of the host, from sysfs
// ("<sysfs>/bus/scsi/devices/H:C:T:L"), sorted by address, with its type,
// inquiry strings and the node of its SCSI generic device in /dev.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

// SCSI address host:channel:target:lun.
struct _HCTL {
    int32_t h;
    int32_t c;
    int32_t t;
    int32_t l;
};

constexpr size_t kDevInfoText = 260;   // up to 259 characters and a terminator

// One listed device; zero-filled before use.
struct _DEVICE_INFO {
    uint32_t minor;                    // minor number of the SCSI generic node
    char devicePath[kDevInfoText];     // "/dev/sgN"
    char vendor[kDevInfoText];
    char model[kDevInfoText];
    char rev[kDevInfoText];
    int32_t type;                      // peripheral device type 0..31
    _HCTL hctl;
};

using DeviceList = std::unique_ptr<_DEVICE_INFO[]>;

// Scans the sysfs directory of SCSI devices; the new array goes to `list`.
// Returns the number of entries: 0 when the directory cannot be read, is
// empty, or the array cannot be had (then `list` is empty).
int list_sg_devices(DeviceList* list);

// Fills `entry` for the device directory `name` under `directory`.
bool find_one_sg_device(const std::string& directory, const char* name, _DEVICE_INFO* entry);

// "%d" for the host, then a number after each of the next three ':'.
bool parse_hctl(const char* text, _HCTL* address);

// -1, 0 or 1 comparing host, channel, target, lun in this order.
int cmp_hctl(const _HCTL& a, const _HCTL& b);

// Order of two directory names: names that are no address come first and
// are equal among themselves; addresses compare numerically.
int sdev_scandir_sort(const char* a, const char* b);

// One line (at most size - 1 characters) of directory/name, its trailing
// newline removed. False when the file cannot be opened.
bool get_value(const std::string& directory, const char* name, char* out, size_t size);

// The SCSI generic directory of a device directory: "<dev>/generic" or the
// single "scsi_generic*" entry of older kernels. The process's working
// directory is left alone.
bool dir_chdir_sg(const std::string& devicePath, std::string* sgDirectory);

// Counts the entries of `directory` that name the SCSI generic entry (0 or
// 1); the accepted name goes to `name`. -1 when it cannot be read.
int sg_scan(const std::string& directory, std::string* name);

// A zero-filled array of `count` entries, or empty.
DeviceList alloc_sg_info(int count);

// The SCSI device list of one discovery. The directory is read and sorted
// once, at construction; an entry's files are read the first time the entry
// is asked for, so positions nobody looks at cost nothing. Entries are the
// ones list_sg_devices gives, position for position.
class SgDeviceList {
public:
    SgDeviceList();
    SgDeviceList(const SgDeviceList&) = delete;
    SgDeviceList& operator=(const SgDeviceList&) = delete;

    int Count() const { return static_cast<int>(m_names.size()); }
    // The address in the entry's name (all zero when the name is no
    // address), without reading any file. Position must be below Count().
    const _HCTL& Address(int position) const { return m_address[static_cast<size_t>(position)]; }
    // The whole entry; null when the position is out of range or memory is
    // short.
    const _DEVICE_INFO* Entry(int position);

private:
    std::string m_directory;
    std::vector<std::string> m_names;
    std::vector<_HCTL> m_address;
    std::vector<std::unique_ptr<_DEVICE_INFO>> m_entries;
};

// What a RAID discovery needs to know of the SCSI generic nodes, read once:
// the procfs tables (line i of each describes node i) and the node numbers
// present in the sysfs class directory.
struct SgNodeTable {
    // Both procfs tables could be opened; `strs` and `devices` then hold
    // their lines in step, as many as the shorter file has (device_strs
    // lines cut at 4095 characters, devices lines at 511).
    bool procfs = false;
    std::vector<std::string> strs;
    std::vector<std::string> devices;
    // The class directory could be read; `sysfs` then holds the numbers n of
    // its "sg<n>" entries, ascending. When it could not be read every
    // number is a candidate.
    bool sysfsListed = false;
    std::vector<int> sysfs;

    // The node numbers below `limit` that a probe can accept, ascending:
    // every number with a procfs line or a sysfs entry.
    std::vector<int> Candidates(int limit) const;
};

// Reads the procfs tables under `procRoot` and the class directory under
// `sysRoot` (the ScsiPlatform mount points).
void ReadSgNodeTable(const std::string& procRoot, const std::string& sysRoot, SgNodeTable* table);

}  // namespace zv
