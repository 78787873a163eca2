// The SCSI generic device scan: every SCSI device of the host, from sysfs
// ("<sysfs>/bus/scsi/devices/H:C:T:L"), sorted by address, with its type,
// inquiry strings and the node of its SCSI generic device in /dev.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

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

}  // namespace zv
