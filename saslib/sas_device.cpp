// Device records, maps and per-disk settings of the SAS adapter library.
#include <cstring>
#include <vector>

#include "saslib/kivlib_sas.h"

namespace zv {

namespace {

// Copies the reply bytes that arrived into a record, at most its size.
template <class T>
void FillRecord(T* rec, const uint8_t* reply, uint32_t copied) {
    // When nothing arrived the record keeps its old contents, which is why callers zero their
    // records first. A reply longer than the record is cut at sizeof(T).
    if (copied) std::memcpy(rec, reply, copied < sizeof(T) ? copied : sizeof(T));
}

}  // namespace

// One device request: [function, target, lun, extra...] and the reply bytes
// into the record.
template <class T>
static uint32_t ReadDeviceRecord(CKivlibSAS& lib, uint8_t fn, uint8_t target, uint8_t lun, T* rec,
                                 std::initializer_list<uint8_t> extra = {}) {
    // A null record is refused before any exchange.
    if (!rec) return KIV_ERR_PARAM;
    // The request is function, target and lun, followed by any extra bytes; the expander request
    // thus sends four bytes.
    std::vector<uint8_t> data = {fn, target, lun};
    data.insert(data.end(), extra.begin(), extra.end());
    uint8_t reply[kSasDevReplyCap];
    uint32_t copied = 0;
    uint32_t rc = lib.SASExchange(kSasCmdDevice, data.data(), static_cast<uint32_t>(data.size()), reply,
                                  sizeof reply, &copied);
    // A failed exchange leaves the record untouched.
    if (rc == KIV_OK) FillRecord(rec, reply, copied);
    return rc;
}

uint32_t CKivlibSAS::SASGetHDInfo(_HD_Info* info, uint8_t target, uint8_t lun) {
    // For a non-zero lun the LUN function is used, so for such luns this call and SASGetHDLunInfo
    // send the same request.
    return ReadDeviceRecord(*this, lun ? kSasDevFnLunInfo : kSasDevFnHdInfo, target, lun, info);
}

uint32_t CKivlibSAS::SASGetHDLunInfo(_HD_Info* info, uint8_t target, uint8_t lun) {
    return ReadDeviceRecord(*this, kSasDevFnLunInfo, target, lun, info);
}

uint32_t CKivlibSAS::SASGetExpInfo(_Exp_Info* info, uint8_t target, uint8_t lun) {
    // The expander request carries one trailing zero byte after target and lun.
    return ReadDeviceRecord(*this, kSasDevFnExpInfo, target, lun, info, {0});
}

uint32_t CKivlibSAS::SASGetPMInfo(_PM_Info* info, uint8_t target, uint8_t lun) {
    return ReadDeviceRecord(*this, kSasDevFnPmInfo, target, lun, info);
}

uint32_t CKivlibSAS::SASGetHDConfig(_HD_Config* config, uint8_t target, uint8_t lun) {
    return ReadDeviceRecord(*this, kSasDevFnGetConfig, target, lun, config);
}

uint32_t CKivlibSAS::SASGetHDSmartStatus(_HD_SmartStatus* status, uint8_t target, uint8_t lun) {
    return ReadDeviceRecord(*this, kSasDevFnSmartStatus, target, lun, status);
}

uint32_t CKivlibSAS::KivGetPhysicalDriveInfo(_HD_Info* info, uint8_t target, uint8_t lun) {
    return SASGetHDInfo(info, target, lun);
}

uint32_t CKivlibSAS::SASSetHDConfig(uint8_t op, uint8_t target, uint8_t lun) {
    const uint8_t data[] = {kSasDevFnSetConfig, target, lun, op};
    uint8_t reply[kSasDevReplyCap];
    uint32_t copied = 0;
    // The reply is discarded; only the exchange's result reaches the caller.
    return SASExchange(kSasCmdDevice, data, sizeof data, reply, sizeof reply, &copied);
}

namespace {
// Shared by the per-disk setters. It sends the given bytes as a device request and drops the
// reply, returning just the result code.
uint32_t SetDisk(CKivlibSAS& lib, std::initializer_list<uint8_t> data) {
    std::vector<uint8_t> d(data);
    std::vector<uint8_t> reply(kSasDevSetReplyCap);
    uint32_t copied = 0;
    return lib.SASExchange(kSasCmdDevice, d.data(), static_cast<uint32_t>(d.size()), reply.data(),
                           static_cast<uint32_t>(reply.size()), &copied);
}
}  // namespace

uint32_t CKivlibSAS::KivSetDiskCacheMode(uint8_t mode, uint8_t target, uint8_t lun) {
    if (mode > 1) return kSasRcInvalidParam;
    // Mode 0 sends kSasHdOpCacheOff and mode 1 sends the op after it; the SMART and speed setters
    // map their modes to consecutive ops the same way.
    return SetDisk(*this, {kSasDevFnSetConfig, target, lun, static_cast<uint8_t>(kSasHdOpCacheOff + mode)});
}

uint32_t CKivlibSAS::KivSetDiskSmartMode(uint8_t mode, uint8_t target, uint8_t lun) {
    if (mode > 1) return kSasRcInvalidParam;
    return SetDisk(*this, {kSasDevFnSetConfig, target, lun, static_cast<uint8_t>(kSasHdOpSmartOff + mode)});
}

uint32_t CKivlibSAS::KivSetDiskSpeedMode(uint8_t mode, uint8_t target, uint8_t lun) {
    if (mode > 2) return kSasRcInvalidParam;
    // Speed accepts three modes, 0 to 2, mapped from kSasHdOpSpeed15 upward.
    return SetDisk(*this, {kSasDevFnSetConfig, target, lun, static_cast<uint8_t>(kSasHdOpSpeed15 + mode)});
}

uint32_t CKivlibSAS::KivSetDiskId(uint8_t id, uint8_t channel, uint8_t target, uint8_t lun) {
    if (id > kSasMaxScsiId) return kSasRcInvalidParam;
    // This is the only setter with a six-byte request: the new id and the channel follow the op.
    return SetDisk(*this, {kSasDevFnSetConfig, target, lun, kSasHdOpSetId, id, channel});
}

uint32_t CKivlibSAS::KivRemapDisk() {
    const uint8_t fn = kSasFlashFnRemap;
    uint8_t reply[kSasFlashEraseReplyCap];
    uint32_t copied = 0;
    // Renumbering goes through the flash command code with a one-byte function, using the erase
    // reply capacity.
    return SASExchange(kSasCmdFlash, &fn, 1, reply, sizeof reply, &copied);
}

uint32_t CKivlibSAS::SASHelpBuildDeviceMap(_DRV_MAP_SAS* map) {
    if (!map) return KIV_ERR_PARAM;
    uint32_t rc = KIV_OK;
    // Every disk target is asked at lun 0. The returned rc is that of the last target, so a
    // failure on an earlier target does not reach the caller.
    for (uint32_t target = 0; target < kSasDiskTargets; ++target) {
        _HD_Info rec;
        std::memset(&rec, 0, sizeof rec);
        rc = SASGetHDInfo(&rec, static_cast<uint8_t>(target), 0);
        const uint32_t n = map->count.get();
        // Only records with non-zero capacity and inMap equal to 1 are appended after the existing
        // count. Once kSasMaxDevices is reached, further disks are dropped.
        if (rc == KIV_OK && rec.capacity.get() != 0 && rec.inMap == 1 && n < kSasMaxDevices) {
            std::memset(&map->entry[n], 0, sizeof map->entry[n]);
            map->entry[n].info = rec;
            map->count = n + 1;
        }
    }
    return rc;
}

uint32_t CKivlibSAS::SASHelpBuildExpanderMap(_EXP_MAP_SAS* map) {
    if (!map) return KIV_ERR_PARAM;
    for (uint32_t i = 0; i < kSasExpanderCount; ++i) {
        _Exp_Info rec;
        std::memset(&rec, 0, sizeof rec);
        uint32_t rc = SASGetExpInfo(&rec, static_cast<uint8_t>(kSasFirstExpander + i), 0);
        // The first failed request ends the build with its code; entries appended before it stay
        // in the map.
        if (rc != KIV_OK) return rc;
        const uint32_t n = map->count.get();
        // Every successful reply is appended, whatever it holds, until the map holds
        // kSasExpanderCount entries.
        if (n >= kSasExpanderCount) break;
        map->entry[n] = rec;
        map->count = n + 1;
    }
    return KIV_OK;
}

uint32_t CKivlibSAS::ReportLuns(uint8_t target, _DRV_MAP_SAS* map) {
    if (!map) return KIV_ERR_PARAM;
    // Unlike the builders above, this map is reset first, so the result holds only this target's
    // LUNs.
    std::memset(map, 0, sizeof *map);
    std::vector<uint8_t> buf(kSasPassReplyCap, 0);
    uint32_t got = 0;
    uint32_t rc = scsi_report_luns(buf.data(), static_cast<uint32_t>(buf.size()), target, 0, &got);
    if (rc != KIV_OK) return rc;
    const std::vector<uint8_t> luns = ScsiReportLunsList(buf.data(), got);
    // The first entry is the device itself.
    for (size_t i = 1; i < luns.size() && map->count.get() < kSasMaxDevices; ++i) {
        _HD_Info rec;
        std::memset(&rec, 0, sizeof rec);
        // The result is ignored. Because the record was zeroed, a failed read shows zero capacity
        // and the entry is skipped below.
        SASGetHDInfo(&rec, target, luns[i]);
        if (rec.capacity.get() == 0) continue;
        const uint32_t n = map->count.get();
        map->entry[n].info = rec;
        map->count = n + 1;
    }
    return rc;
}

}  // namespace zv
