// Controller sets: the shell's collections of library objects of one kind,
// filled by discovery at start-up.
#pragma once
#include <cstddef>
#include <vector>

namespace zv {

// At most this many devices are numbered in the controller map.
constexpr int kMaxControllers = 64;

template <class Base, class T>
class CControllerSet {
public:
    CControllerSet() { OnInit(); }
    // Frees the array only: the objects belong to the shell.
    virtual ~CControllerSet() = default;
    CControllerSet(const CControllerSet&) = delete;
    CControllerSet& operator=(const CControllerSet&) = delete;

    virtual int OnInit() { return 1; }
    virtual int DiscoveryAllDevice(int flags) {
        int count = DiscoveryIoctlDevice();
        if ((flags & 0x2) && count == 0) count += DiscoveryPassIoctlDevice();
        return count;
    }
    virtual int DiscoveryIoctlDevice() { return 0; }
    // Local RAID controllers and SAS adapters are reached through their
    // drivers' pass-through; until that transport exists nothing is found.
    virtual int DiscoveryPassIoctlDevice() { return 0; }
    virtual int DiscoverySASAdpaterDevice() { return 0; }

    int GetCtrlCount() const { return static_cast<int>(m_objs.size()); }
    T* at(int index) const {
        return index < 0 || index >= GetCtrlCount() ? nullptr : m_objs[static_cast<size_t>(index)];
    }
    void clear() { m_objs.clear(); }
    void push_back(T* obj) { m_objs.push_back(obj); }

protected:
    std::vector<T*> m_objs;
};

template <class Base, class T>
class CControllerSetCLI : public CControllerSet<Base, T> {
public:
    int DiscoveryAllDevice(int flags) override {
        int count = this->DiscoveryIoctlDevice();
        if ((flags & 0x2) && count == 0) count += this->DiscoveryPassIoctlDevice();
        return count;
    }
};

}  // namespace zv
