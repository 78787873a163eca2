// Controller sets: the shell's collections of library objects of one kind,
// filled by discovery at start-up.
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
    // RAID controllers of the local driver, in the order of their SCSI
    // generic numbers. A controller whose session cannot be set up is kept:
    // it reports its error when used. The procfs tables and the sysfs class
    // directory are read once; only numbers that appear in one of them are
    // probed (any other number has neither a procfs line nor a sysfs entry,
    // so its probe could only fail).
    virtual int DiscoveryPassIoctlDevice() {
        int added = 0;
        ScsiPlatform& scsi = CurrentScsiPlatform();
        SgNodeTable nodes;
        ReadSgNodeTable(scsi.ProcRoot(), scsi.SysRoot(), &nodes);
        // A probe that fails leaves its transport untouched, so one serves
        // until a controller takes it.
        std::unique_ptr<LinuxPassIoctlInterface> transport;
        for (int n : nodes.Candidates(kMaxSgProbe)) {
            if (added >= kMaxControllers) break;
            if (!transport) transport.reset(new LinuxPassIoctlInterface());
            if (!transport->init(n, nodes)) continue;
            T* obj = new T();
            obj->SetConnectionKind(CONN_PASS_IOCTL);
            obj->KivInitSession(transport.release());
            m_objs.push_back(obj);
            ++added;
        }
        return added;
    }
    // SAS adapters, in the order of the SCSI device list. The list is
    // scanned once and serves every position; every position is looked at
    // (an adapter's own device, target 136, sorts after the disks of lower
    // hosts, however many there are), until the controller map is full.
    virtual int DiscoverySASAdpaterDevice() {
        int added = 0;
        SgDeviceList list;
        std::unique_ptr<LinuxPassIoctlSASInterface> transport(new LinuxPassIoctlSASInterface());
        for (int i = 0; i < list.Count() && added < kMaxControllers; ++i) {
            if (!transport->init(list, i)) continue;
            T* obj = new T();
            obj->SetConnectionKind(CONN_SAS);
            obj->KivInitSession(transport.release());
            m_objs.push_back(obj);
            ++added;
            transport.reset(new LinuxPassIoctlSASInterface());
        }
        return added;
    }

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
