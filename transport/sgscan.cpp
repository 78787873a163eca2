/*
 * Lists the SCSI devices found under the sysfs devices directory and fills one _DEVICE_INFO for
 * each from small sysfs attribute files. SortedDeviceNames reads and sorts the "H:C:T:L" names
 * once. list_sg_devices then fills a whole zero-filled array, while SgDeviceList fills an entry
 * only when Entry asks for it; both go through find_one_sg_device. That function reads type,
 * vendor, model and rev with get_value, finds the SCSI generic directory with dir_chdir_sg and
 * sg_scan, and turns the resolved name into a /dev path and the "dev" file into the minor number.
 * ReadSgNodeTable and SgNodeTable::Candidates separately combine the procfs sg tables and the
 * sysfs class directory into the node numbers worth probing.
 */
#include "transport/sgscan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "transport/scsi_platform.h"

namespace zv {

namespace {

// A stdio stream closed on every way out.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct DirCloser {
    void operator()(DIR* d) const {
        if (d) closedir(d);
    }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// A decimal int as "%d" reads it (leading blanks and a sign), without the
// overflow "%d" leaves undefined. *end points after the digits.
bool ReadInt(const char* p, int32_t* out, const char** end) {
    char* e = nullptr;
    errno = 0;
    long v = std::strtol(p, &e, 10);
    // strtol saturates with ERANGE, and the explicit bounds matter where long is 64-bit:
    // "3000000000" fits a long but is refused here.
    if (e == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    if (end) *end = e;
    return true;
}

// Like ReadInt but for unsigned values, with a digit required after the blanks, because strtoul
// would accept a '-' and wrap it; " -1" is refused instead of becoming 4294967295.
bool ReadUnsigned(const char* p, uint32_t* out, const char** end) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return false;
    char* e = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(p, &e, 10);
    if (e == p || errno == ERANGE || v > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(v);
    if (end) *end = e;
    return true;
}

// stat follows links, so a link to a directory counts as a directory; any stat failure reads as
// false.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// snprintf always terminates dst when size is above zero, cutting a longer src to size - 1
// characters.
void CopyText(char* dst, size_t size, const char* src) {
    std::snprintf(dst, size, "%s", src);
}

}  // namespace

// Example: "2:0:1:0" gives {2, 0, 1, 0}. strchr skips any text between a number and the next ':',
// and text after the lun is ignored; a missing ':' or a field that is no int fails, with *address
// left untouched because it is written only at the end.
bool parse_hctl(const char* text, _HCTL* address) {
    if (!text || !address) return false;
    int32_t v[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            p = std::strchr(p, ':');
            if (!p) return false;
            ++p;
        }
        const char* end = nullptr;
        if (!ReadInt(p, &v[i], &end)) return false;
        p = end;
    }
    address->h = v[0];
    address->c = v[1];
    address->t = v[2];
    address->l = v[3];
    return true;
}

// Field by field in h, c, t, l order: {0,0,1,0} against {0,0,0,5} gives 1, decided at the target
// whatever the luns.
int cmp_hctl(const _HCTL& a, const _HCTL& b) {
    const int32_t x[4] = {a.h, a.c, a.t, a.l};
    const int32_t y[4] = {b.h, b.c, b.t, b.l};
    for (int i = 0; i < 4; ++i) {
        if (x[i] < y[i]) return -1;
        if (x[i] > y[i]) return 1;
    }
    return 0;
}

int sdev_scandir_sort(const char* a, const char* b) {
    _HCTL ha, hb;
    bool pa = parse_hctl(a, &ha);
    bool pb = parse_hctl(b, &hb);
    if (!pa && !pb) return 0;
    if (!pa) return -1;
    if (!pb) return 1;
    return cmp_hctl(ha, hb);
}

// out is emptied first, so every false return and every empty file leave an empty string. fgets
// stops at size - 1 characters or after the first newline: with size 5 and "ABCDEFG" the value is
// "ABCD".
bool get_value(const std::string& directory, const char* name, char* out, size_t size) {
    if (!out || size == 0) return false;
    out[0] = 0;
    std::string path = directory + "/" + name;
    FilePtr f(std::fopen(path.c_str(), "r"));
    if (!f) return false;
    // fgets takes an int count, so a larger buffer is used as if it held INT_MAX bytes.
    if (size > static_cast<size_t>(INT_MAX)) size = INT_MAX;
    // Nothing read, as for an empty file, still counts as success with an empty value.
    if (!std::fgets(out, static_cast<int>(size), f.get())) {
        out[0] = 0;
        return true;
    }
    size_t n = std::strlen(out);
    if (n > 0 && out[n - 1] == '\n') out[n - 1] = 0;
    return true;
}

// Every entry is still read, but once one is accepted the rest are skipped, so the result is -1, 0
// or 1.
int sg_scan(const std::string& directory, std::string* name) {
    DirPtr d(opendir(directory.c_str()));
    if (!d) return -1;
    int accepted = 0;
    while (dirent* e = readdir(d.get())) {
        if (accepted > 0) continue;   // only the first one counts
        if (std::strncmp(e->d_name, "scsi_generic", 12) != 0) continue;
        struct stat st;
        std::string full = directory + "/" + e->d_name;
        // lstat rather than stat, so a link is seen as a link and accepted whatever it points to.
        if (lstat(full.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode) || (S_ISDIR(st.st_mode) && e->d_name[0] != '.')) {
            ++accepted;
            if (name) *name = e->d_name;
        }
    }
    return accepted;
}

// "generic" wins when it resolves to a directory; otherwise exactly one accepted scsi_generic
// entry is needed, and it too must resolve to a directory.
bool dir_chdir_sg(const std::string& devicePath, std::string* sgDirectory) {
    std::string generic = devicePath + "/generic";
    if (IsDirectory(generic)) {
        *sgDirectory = generic;
        return true;
    }
    std::string name;
    if (sg_scan(devicePath, &name) != 1) return false;
    std::string dir = devicePath + "/" + name;
    if (!IsDirectory(dir)) return false;
    *sgDirectory = dir;
    return true;
}

DeviceList alloc_sg_info(int count) {
    if (count <= 0) return DeviceList();
    // The trailing () value-initializes every element to zero; nothrow new yields null on failure,
    // which makes an empty DeviceList.
    return DeviceList(new (std::nothrow) _DEVICE_INFO[static_cast<size_t>(count)]());
}

bool find_one_sg_device(const std::string& directory, const char* name, _DEVICE_INFO* entry) {
    if (!name || !entry) return false;
    std::string dev = directory + "/" + name;
    parse_hctl(name, &entry->hctl);   // a failure here is ignored

    char buf[kDevInfoText];
    // type must parse and lie in 0..31; each false return keeps the fields already written.
    if (!get_value(dev, "type", buf, sizeof buf)) return false;
    int32_t type = -1;
    if (!ReadInt(buf, &type, nullptr) || type < 0 || type > 31) return false;
    entry->type = type;
    if (!get_value(dev, "vendor", entry->vendor, sizeof entry->vendor)) return false;
    if (!get_value(dev, "model", entry->model, sizeof entry->model)) return false;
    if (!get_value(dev, "rev", entry->rev, sizeof entry->rev)) return false;

    std::string sgDir;
    if (!dir_chdir_sg(dev, &sgDir)) return false;
    char resolved[PATH_MAX];
    // realpath resolves the link, so its last component is the node name: ".../scsi_generic/sg3"
    // gives "/dev/sg3".
    if (!realpath(sgDir.c_str(), resolved)) return false;
    const char* slash = std::strrchr(resolved, '/');
    const char* node = slash ? slash + 1 : resolved;
    char path[255];   // "%s/%s", at most 254 characters
    // %.249s keeps "/dev/" plus the name within 254 characters, the size of path less its
    // terminator.
    std::snprintf(path, sizeof path, "%s/%.249s", "/dev", node);
    CopyText(entry->devicePath, sizeof entry->devicePath, path);

    if (!get_value(sgDir, "dev", buf, sizeof buf)) return false;
    uint32_t major = 0, minor = 0;
    const char* p = nullptr;
    // The "dev" file reads "major:minor", so "21:3" sets minor to 3; the major is parsed only to
    // reach the ':', and an unparsable value leaves minor as it was while still returning true.
    if (ReadUnsigned(buf, &major, &p) && *p == ':' && ReadUnsigned(p + 1, &minor, nullptr))
        entry->minor = minor;
    return true;
}

namespace {

// The names under `directory` that hold a ':', sorted by address (the
// order sdev_scandir_sort gives, each name parsed once), with the address
// of each (zero for a name that is no address). False when the directory
// cannot be read.
bool SortedDeviceNames(const std::string& directory, std::vector<std::string>* names,
                       std::vector<_HCTL>* addresses) {
    names->clear();
    addresses->clear();
    struct Named {
        std::string name;
        bool parsed;
        _HCTL address;
    };
    std::vector<Named> found;
    {
        DirPtr d(opendir(directory.c_str()));
        if (!d) return false;
        while (dirent* e = readdir(d.get())) {
            // Names without a ':', such as "." and "..", are dropped before any parsing.
            if (!std::strchr(e->d_name, ':')) continue;
            Named n{e->d_name, false, _HCTL{}};
            n.parsed = parse_hctl(e->d_name, &n.address);
            found.push_back(std::move(n));
        }
    }
    // Unparsed names sort before addresses and stay in readdir order among themselves, matching
    // sdev_scandir_sort, which treats them as equal.
    std::stable_sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        if (!a.parsed || !b.parsed) return !a.parsed && b.parsed;
        return cmp_hctl(a.address, b.address) < 0;
    });
    // Counts are handed out as int, so a list too long for one comes back empty.
    if (found.size() > static_cast<size_t>(INT_MAX)) return true;
    names->reserve(found.size());
    addresses->reserve(found.size());
    for (Named& n : found) {
        names->push_back(std::move(n.name));
        addresses->push_back(n.address);
    }
    return true;
}

std::string ScsiDevicesDirectory() { return CurrentScsiPlatform().SysRoot() + "/bus/scsi/devices"; }

// Every line of a small file, each cut to at most `cut` characters (the
// newline removed); a last line without a newline counts. False when the
// file cannot be opened.
bool ReadCutLines(const std::string& path, size_t cut, std::vector<std::string>* lines) {
    lines->clear();
    FilePtr f(std::fopen(path.c_str(), "r"));
    if (!f) return false;
    std::string all;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) all.append(buf, n);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string::npos) end = all.size();
        // For "a\nb" this yields "a" and "b". A final newline adds no empty line because pos then
        // equals the size, while "\n\n" yields two empty lines.
        lines->push_back(all.substr(pos, std::min(end - pos, cut)));
        pos = end + 1;
    }
    return true;
}

}  // namespace

int list_sg_devices(DeviceList* list) {
    if (!list) return 0;
    // Reset first, so every return of 0 leaves list empty.
    list->reset();
    const std::string dir = ScsiDevicesDirectory();
    std::vector<std::string> names;
    std::vector<_HCTL> addresses;
    if (!SortedDeviceNames(dir, &names, &addresses) || names.empty()) return 0;
    int count = static_cast<int>(names.size());
    DeviceList arr = alloc_sg_info(count);
    if (!arr) return 0;
    // The fill results are not checked: an entry whose files cannot all be read keeps zeros in the
    // fields not reached, and count stays the number of names.
    for (int i = 0; i < count; ++i) find_one_sg_device(dir, names[static_cast<size_t>(i)].c_str(), &arr[i]);
    *list = std::move(arr);
    return count;
}

SgDeviceList::SgDeviceList() : m_directory(ScsiDevicesDirectory()) {
    // A directory that cannot be read leaves all three vectors empty and Count() at 0; m_entries
    // holds a null slot per name until Entry fills it.
    SortedDeviceNames(m_directory, &m_names, &m_address);
    m_entries.resize(m_names.size());
}

const _DEVICE_INFO* SgDeviceList::Entry(int position) {
    if (position < 0 || position >= Count()) return nullptr;
    std::unique_ptr<_DEVICE_INFO>& e = m_entries[static_cast<size_t>(position)];
    // Filled once. A failed allocation returns null and leaves the slot null, so a later call
    // tries again; as in list_sg_devices, the fill result is not checked.
    if (!e) {
        e.reset(new (std::nothrow) _DEVICE_INFO());
        if (!e) return nullptr;
        find_one_sg_device(m_directory, m_names[static_cast<size_t>(position)].c_str(), e.get());
    }
    return e.get();
}

void ReadSgNodeTable(const std::string& procRoot, const std::string& sysRoot, SgNodeTable* table) {
    *table = SgNodeTable();
    const std::string proc = procRoot + "/scsi/sg";
    std::vector<std::string> devices, strs;
    // Line i of each table describes the same node, so both tables are needed and both are cut to
    // the shorter length.
    if (ReadCutLines(proc + "/devices", 511, &devices) && ReadCutLines(proc + "/device_strs", 4095, &strs)) {
        size_t lines = std::min(devices.size(), strs.size());
        devices.resize(lines);
        strs.resize(lines);
        table->procfs = true;
        table->devices = std::move(devices);
        table->strs = std::move(strs);
    }
    const std::string cls = sysRoot + "/class/scsi_generic";
    DirPtr d(opendir(cls.c_str()));
    if (!d) {
        // No class directory means no node there; any other failure leaves
        // every number to be tried.
        table->sysfsListed = errno == ENOENT || errno == ENOTDIR;
        return;
    }
    table->sysfsListed = true;
    while (dirent* e = readdir(d.get())) {
        // Only the name a probe of node n looks for: "sg" and n in decimal.
        const char* p = e->d_name;
        if (std::strncmp(p, "sg", 2) != 0 || p[2] < '0' || p[2] > '9' || (p[2] == '0' && p[3] != 0)) continue;
        char* end = nullptr;
        errno = 0;
        long n = std::strtol(p + 2, &end, 10);
        // The whole rest must be digits, so "sg3a" is skipped; together with the leading-zero test
        // above, "sg0" is taken and "sg01" is not.
        if (*end != 0 || errno == ERANGE || n > INT_MAX) continue;
        table->sysfs.push_back(static_cast<int>(n));
    }
    // Ascending order lets Candidates append in order and drop repeats by looking only at its last
    // element.
    std::sort(table->sysfs.begin(), table->sysfs.end());
}

std::vector<int> SgNodeTable::Candidates(int limit) const {
    std::vector<int> out;
    if (limit <= 0) return out;
    // Without a listing, every number below limit may exist.
    if (!sysfsListed) {
        for (int n = 0; n < limit; ++n) out.push_back(n);
        return out;
    }
    // Example: limit 8, three procfs lines and sysfs {1, 5, 9} give 0, 1, 2, 5; 1 is already
    // present and 9 is past the limit.
    int lines = procfs ? static_cast<int>(std::min(devices.size(), static_cast<size_t>(limit))) : 0;
    for (int n = 0; n < lines; ++n) out.push_back(n);
    for (int n : sysfs)
        if (n >= lines && n < limit && (out.empty() || out.back() != n)) out.push_back(n);
    return out;
}

}  // namespace zv
