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
    if (e == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    if (end) *end = e;
    return true;
}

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

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CopyText(char* dst, size_t size, const char* src) {
    std::snprintf(dst, size, "%s", src);
}

}  // namespace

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

bool get_value(const std::string& directory, const char* name, char* out, size_t size) {
    if (!out || size == 0) return false;
    out[0] = 0;
    std::string path = directory + "/" + name;
    FilePtr f(std::fopen(path.c_str(), "r"));
    if (!f) return false;
    if (size > static_cast<size_t>(INT_MAX)) size = INT_MAX;
    if (!std::fgets(out, static_cast<int>(size), f.get())) {
        out[0] = 0;
        return true;
    }
    size_t n = std::strlen(out);
    if (n > 0 && out[n - 1] == '\n') out[n - 1] = 0;
    return true;
}

int sg_scan(const std::string& directory, std::string* name) {
    DirPtr d(opendir(directory.c_str()));
    if (!d) return -1;
    int accepted = 0;
    while (dirent* e = readdir(d.get())) {
        if (accepted > 0) continue;   // only the first one counts
        if (std::strncmp(e->d_name, "scsi_generic", 12) != 0) continue;
        struct stat st;
        std::string full = directory + "/" + e->d_name;
        if (lstat(full.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode) || (S_ISDIR(st.st_mode) && e->d_name[0] != '.')) {
            ++accepted;
            if (name) *name = e->d_name;
        }
    }
    return accepted;
}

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
    return DeviceList(new (std::nothrow) _DEVICE_INFO[static_cast<size_t>(count)]());
}

bool find_one_sg_device(const std::string& directory, const char* name, _DEVICE_INFO* entry) {
    if (!name || !entry) return false;
    std::string dev = directory + "/" + name;
    parse_hctl(name, &entry->hctl);   // a failure here is ignored

    char buf[kDevInfoText];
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
    if (!realpath(sgDir.c_str(), resolved)) return false;
    const char* slash = std::strrchr(resolved, '/');
    const char* node = slash ? slash + 1 : resolved;
    char path[255];   // "%s/%s", at most 254 characters
    std::snprintf(path, sizeof path, "%s/%.249s", "/dev", node);
    CopyText(entry->devicePath, sizeof entry->devicePath, path);

    if (!get_value(sgDir, "dev", buf, sizeof buf)) return false;
    uint32_t major = 0, minor = 0;
    const char* p = nullptr;
    if (ReadUnsigned(buf, &major, &p) && *p == ':' && ReadUnsigned(p + 1, &minor, nullptr))
        entry->minor = minor;
    return true;
}

int list_sg_devices(DeviceList* list) {
    if (!list) return 0;
    list->reset();
    std::string dir = CurrentScsiPlatform().SysRoot() + "/bus/scsi/devices";
    std::vector<std::string> names;
    {
        DirPtr d(opendir(dir.c_str()));
        if (!d) return 0;
        while (dirent* e = readdir(d.get()))
            if (std::strchr(e->d_name, ':')) names.push_back(e->d_name);
    }
    if (names.empty()) return 0;
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return sdev_scandir_sort(a.c_str(), b.c_str()) < 0;
    });
    if (names.size() > static_cast<size_t>(INT_MAX)) return 0;
    int count = static_cast<int>(names.size());
    DeviceList arr = alloc_sg_info(count);
    if (!arr) return 0;
    for (int i = 0; i < count; ++i) find_one_sg_device(dir, names[static_cast<size_t>(i)].c_str(), &arr[i]);
    *list = std::move(arr);
    return count;
}

}  // namespace zv
