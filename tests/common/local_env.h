// Helpers of the local-controller tests: temporary folders, a simulated
// machine behind the SCSI platform seam, and captured console output.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/output.h"
#include "sim/drv_host.h"
#include "sim/drv_raid.h"
#include "sim/drv_sas.h"

namespace zv {
namespace test {

// A folder under /tmp, removed with everything in it.
class TempDir {
public:
    // mkdtemp fills in the XXXXXX in place and creates the folder. On failure path_ stays empty,
    // so path() returns "" and the destructor removes nothing.
    TempDir() {
        char tmpl[] = "/tmp/zv_local_XXXXXX";
        char* p = mkdtemp(tmpl);
        if (p) path_ = p;
    }
    ~TempDir() {
        if (!path_.empty()) RemoveAll(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

    // Removal is depth first. lstat is used instead of stat, so a symbolic link is unlinked itself
    // rather than followed. A missing path returns quietly, and failures of opendir, rmdir or
    // unlink are ignored.
    static void RemoveAll(const std::string& path) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            if (DIR* d = opendir(path.c_str())) {
                while (dirent* e = readdir(d)) {
                    std::string n = e->d_name;
                    if (n == "." || n == "..") continue;
                    RemoveAll(path + "/" + n);
                }
                closedir(d);
            }
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }

private:
    std::string path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns false when the file cannot be opened or the write fails; an existing file is truncated
// first.
inline bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Uses lstat, so a dangling symbolic link still counts as existing.
inline bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A simulated machine: the fake tree in a temporary folder and the devices
// behind the platform seam, installed for the fixture's lifetime.
class SimMachine {
public:
    // Members are built in declaration order. dir_ comes first so host_ can take its path, then
    // use_ installs host_ as the platform; destruction runs in reverse. A failed install is
    // reported as a test failure, but the object is still built.
    explicit SimMachine(const std::vector<sim::LocalDevice>& devices, bool withProcfs = true)
        : host_(dir_.path()), use_(&host_) {
        std::string err;
        ok_ = sim::InstallLocalMachine(dir_.path(), devices, withProcfs, &host_, &err);
        EXPECT_TRUE(ok_) << err;
    }
    sim::SimScsiHost& host() { return host_; }
    const std::string& root() const { return dir_.path(); }
    // Looks up the device by its node name: sg 2 becomes "/dev/sg2".
    sim::SimRaidDriver* Raid(int sg) { return host_.Device<sim::SimRaidDriver>("/dev/sg" + std::to_string(sg)); }
    sim::SimSasDriver* Sas(int sg) { return host_.Device<sim::SimSasDriver>("/dev/sg" + std::to_string(sg)); }

private:
    TempDir dir_;
    sim::SimScsiHost host_;
    sim::ScopedScsiPlatform use_;
    bool ok_ = false;
};

// Console output sent to a temporary file while alive.
class CapturedOutput {
public:
    // previous_ is read before SetOutput, so the destructor puts back whatever output was active
    // before; nested captures unwind correctly when destroyed in reverse order.
    CapturedOutput() : file_(std::tmpfile()), previous_(GetOutput()) { SetOutput(file_); }
    ~CapturedOutput() {
        SetOutput(previous_);
        if (file_) std::fclose(file_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    // Flushes, then sizes the buffer from the current position, which is the end. It reads from
    // the start and seeks back to the end so later output keeps appending. Each call therefore
    // returns everything captured so far.
    std::string Text() {
        std::fflush(file_);
        long end = std::ftell(file_);
        std::string s(static_cast<size_t>(end > 0 ? end : 0), '\0');
        std::rewind(file_);
        size_t n = s.empty() ? 0 : std::fread(&s[0], 1, s.size(), file_);
        s.resize(n);
        std::fseek(file_, 0, SEEK_END);
        return s;
    }

private:
    FILE* file_;
    FILE* previous_;
};

}  // namespace test
}  // namespace zv
