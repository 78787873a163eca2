// The disk command set of the SAS adapter command set and the enumeration
// that numbers the disks.
#include <cstring>
#include <memory>
#include <vector>

#include "commands/raid_display.h"
#include "commands/sas_commands.h"
#include "commands/views_sas.h"
#include "console/argtable.h"
#include "console/document.h"
#include "util/file_image.h"

namespace zv {

namespace {

// Messages the argument reader shows when a key's value is bad or absent. kInvalid serves most
// commands, and kDriveMissing serves the disk-number key of the setting and firmware commands.
const char kInvalid[] = "Invalid Parameter.";
const char kDriveMissing[] = "Drive# Is Missing.";
constexpr int64_t kMaxPath = 511;
// Size in bytes of one image block. Each DOWNLOAD MICROCODE command carries exactly one block.
constexpr uint32_t kBlock = 512;
// DOWNLOAD MICROCODE counts block offsets in 16 bits.
constexpr uint32_t kMaxDiskImageBlocks = 0x10000;

// The descriptor text of slot `slot` in a sensor record; empty beyond the
// slots it holds.
std::string SlotName(const sSENSORS& s, uint32_t slot) {
    // Bounded twice, by the count the enclosure reported and by the array size, so a record
    // claiming more slots than the array holds still reads in range. A zeroed record has a count
    // of 0 and gives an empty name for every slot.
    if (slot >= s.slots.count || slot >= kSensorsPerKind) return "";
    const char* p = reinterpret_cast<const char*>(s.slots.name[slot]);
    // strnlen stops at kSensorNameLen, so a name that fills its field with no terminator is read
    // only up to the field's end.
    return std::string(p, strnlen(p, kSensorNameLen));
}

}  // namespace

// Fills m_pm with one record per port-multiplier target, starting at kSasFirstPm. The array is
// zeroed first, so a target whose read fails keeps an all-zero record. Only a transport failure
// stops the loop. The result is that of the last read made, so an ordinary error on the final
// target is returned as well.
uint32_t CKivlibCLISAS::EnumeratePM() {
    std::memset(m_pm, 0, sizeof m_pm);
    uint32_t rc = KIV_OK;
    for (uint32_t i = 0; i < kSasPmCount; ++i) {
        rc = SASGetPMInfo(&m_pm[i], static_cast<uint8_t>(kSasFirstPm + i), 0);
        if (IsTransportFailure(rc)) break;
    }
    return rc;
}

// Same pattern as EnumeratePM, applied to the enclosure property records in m_enc, one per target
// from kSasFirstEnclosure.
uint32_t CKivlibCLISAS::EnumerateEnclosure() {
    std::memset(m_enc, 0, sizeof m_enc);
    uint32_t rc = KIV_OK;
    for (uint32_t i = 0; i < kSasEnclosureCount; ++i) {
        rc = KivGetEnclosureProperty(&m_enc[i], static_cast<uint8_t>(kSasFirstEnclosure + i), 0);
        if (IsTransportFailure(rc)) break;
    }
    return rc;
}

// Refreshes m_sensors and m_sensorsOk for every enclosure. A record is kept only when its read
// returns KIV_OK; otherwise it is zeroed, so its slot count reads as 0 and SlotName gives empty
// names. Enclosures after a transport failure keep the cleared state from the first loop.
uint32_t CKivlibCLISAS::ReadEnclosureSensors() {
    uint32_t rc = KIV_OK;
    for (uint32_t e = 0; e < kSasEnclosureCount; ++e) {
        m_sensorsOk[e] = false;
        std::memset(&m_sensors[e], 0, sizeof(sSENSORS));
    }
    for (uint32_t e = 0; e < kSasEnclosureCount; ++e) {
        rc = KivGetEnclosureHwMonitor(&m_sensors[e], static_cast<uint8_t>(kSasFirstEnclosure + e), 0);
        m_sensorsOk[e] = rc == KIV_OK;
        if (!m_sensorsOk[e]) std::memset(&m_sensors[e], 0, sizeof(sSENSORS));
        if (IsTransportFailure(rc)) break;
    }
    return rc;
}

// Rebuilds the disk numbering into map and, in parallel, into m_places, so map entry n and
// m_places[n] describe the same position. Entries are appended after the map's current count, so
// callers pass a fresh map each time.
uint32_t CKivlibCLISAS::EnumerateDisk(_DRV_MAP_SAS* map) {
    if (!map) return KIV_ERR_PARAM;
    // Read failures leave a device out (no device answers a target that way),
    // except a lost adapter, which ends the enumeration.
    uint32_t rc = EnumeratePM();
    // Only a lost adapter stops here. Other PM read errors just leave zeroed records.
    if (IsTransportFailure(rc)) return rc;
    for (auto& l : m_pmLists) l.clear();
    for (auto& l : m_encLists) l.clear();
    m_devices.clear();
    m_places.clear();
    // Every disk target is probed. A record with zero capacity counts as no device and is not
    // kept, so m_devices holds only the targets that answered.
    for (uint32_t t = 0; t < kSasDiskTargets; ++t) {
        _HD_Info rec;
        std::memset(&rec, 0, sizeof rec);
        rc = SASGetHDInfo(&rec, static_cast<uint8_t>(t), 0);
        if (IsTransportFailure(rc)) return rc;
        if (rec.capacity.get() != 0) m_devices.push_back(rec);
    }
    // Slot counts come from the sensor records, so an enclosure whose sensors could not be read
    // contributes no positions.
    rc = ReadEnclosureSensors();
    if (IsTransportFailure(rc)) return rc;
    uint32_t slotBase[kSasEnclosureCount], slots[kSasEnclosureCount], total = 0;
    // slotBase is a running prefix sum. For example, with two enclosures reporting 4 and 8 slots,
    // slotBase is {0, 4} and total is 12.
    for (uint32_t e = 0; e < kSasEnclosureCount; ++e) {
        slots[e] = m_sensorsOk[e] ? m_sensors[e].slots.count : 0;
        slotBase[e] = total;
        total += slots[e];
    }
    uint32_t pmDisks = 0;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        const _HD_Info& d = m_devices[i];
        // Only devices with inMap == 1 get a position. Others stay in m_devices but are never
        // numbered.
        if (d.inMap != 1) continue;
        if (d.attachment == kSasAttachPm) {
            // A parent outside the port-multiplier targets is skipped.
            const uint32_t pm = static_cast<uint8_t>(d.parent.get()) - static_cast<uint32_t>(kSasFirstPm);
            // The parent's low byte minus kSasFirstPm is unsigned, so a parent below the first
            // target wraps to a large value and fails this test, just like one above the range.
            if (pm >= kSasPmCount) continue;
            m_pmLists[pm].push_back(static_cast<int>(i));
            ++pmDisks;
        } else if ((d.attachment == kSasAttachEnclosure || d.encTarget == 136) && d.encTarget >= kSasFirstEnclosure &&
                   d.encTarget < kSasFirstEnclosure + kSasEnclosureCount) {
            // Enclosure disks are bucketed by enclosure here; each slot is checked against the
            // reported count later.
            m_encLists[d.encTarget - kSasFirstEnclosure].push_back(static_cast<int>(i));
        }
    }
    // Positions: the port-multiplier disks, then one per enclosure slot.
    std::vector<int> position(pmDisks + total, -1);
    // position holds the m_devices index at each position, or -1 for an empty slot, and place
    // records where each position is. Port-multiplier disks are packed first in PM order. Each
    // enclosure then gets a contiguous run covering all its reported slots, occupied or not.
    std::vector<SasMapPlace> place(position.size());
    uint32_t k = 0;
    for (uint32_t pm = 0; pm < kSasPmCount; ++pm)
        for (int i : m_pmLists[pm]) {
            position[k] = i;
            place[k] = {SasMapPlace::kPm, static_cast<uint8_t>(pm), m_devices[i].pmPort, false};
            ++k;
        }
    // Example: with 2 port-multiplier disks and slotBase {0, 4}, a disk in enclosure 1, slot 3,
    // lands at position 2 + 4 + 3 = 9.
    for (uint32_t e = 0; e < kSasEnclosureCount; ++e) {
        for (uint32_t s = 0; s < slots[e]; ++s)
            place[pmDisks + slotBase[e] + s] = {SasMapPlace::kEnclosure, static_cast<uint8_t>(e), static_cast<uint8_t>(s),
                                                false};
        for (int i : m_encLists[e]) {
            const uint32_t slot = m_devices[i].slot;
            // A slot the enclosure does not report, or one already taken,
            // is skipped.
            if (slot >= slots[e] || position[pmDisks + slotBase[e] + slot] >= 0) continue;
            // The first disk claiming a slot keeps it. A later disk naming the same slot is left
            // out of the map.
            position[pmDisks + slotBase[e] + slot] = i;
        }
    }
    // One LUN buffer is reused for every disk's ReportLuns call.
    std::unique_ptr<_DRV_MAP_SAS> luns(new _DRV_MAP_SAS());
    for (size_t p = 0; p < position.size(); ++p) {
        // The count is re-read on each pass because the LUN entries below also advance it. Once
        // kSasMaxDevices is reached, every remaining position is dropped.
        uint32_t n = map->count.get();
        if (n >= kSasMaxDevices) break;
        _DRV_MAP_SAS_ENTRY& entry = map->entry[n];
        std::memset(&entry, 0, sizeof entry);
        // The count is advanced before the empty check, so an empty slot still takes a number. It
        // keeps an all-zero entry whose zero capacity marks it as empty to CheckDisk and the
        // commands.
        map->count = ++n;
        m_places.push_back(place[p]);
        if (position[p] < 0) continue;
        entry.info = m_devices[static_cast<size_t>(position[p])];
        // Any extra LUNs of this disk directly follow its own entry, each copying the disk's place
        // with lun set. For example, a disk at entry 0 with 2 extra LUNs fills entries 1 and 2, so
        // the next position becomes entry 3.
        rc = ReportLuns(entry.info.target, luns.get());
        if (IsTransportFailure(rc)) return rc;
        const uint32_t extra = luns->count.get();
        // extraLuns holds the reported count. The loop below copies fewer entries if the map fills
        // first.
        entry.extraLuns = extra;
        for (uint32_t j = 0; j < extra && n < kSasMaxDevices; ++j) {
            std::memset(&map->entry[n], 0, sizeof map->entry[n]);
            map->entry[n].info = luns->entry[j].info;
            map->count = ++n;
            SasMapPlace lp = place[p];
            lp.lun = true;
            m_places.push_back(lp);
        }
    }
    return KIV_OK;
}

// Translates a zero-based disk index into its target and LUN, enumerating afresh on every call.
// Out-of-range indices and empty slots give KIV_ERR_NO_SUCH_DEVICE. target and lun are written
// only on success.
uint32_t CKivlibCLISAS::CheckDisk(int index, uint8_t* target, uint8_t* lun) {
    std::unique_ptr<_DRV_MAP_SAS> map(new _DRV_MAP_SAS());
    uint32_t rc = EnumerateDisk(map.get());
    if (rc != KIV_OK) return rc;
    if (index < 0 || static_cast<uint32_t>(index) >= map->count.get() || map->entry[index].info.capacity.get() == 0)
        return KIV_ERR_NO_SUCH_DEVICE;
    *target = map->entry[index].info.target;
    *lun = map->entry[index].info.lun;
    return KIV_OK;
}

// Shows one disk when no >= 1 (its 1-based map number, range-checked by the caller); otherwise
// lists every position grouped by port multiplier and enclosure. map and m_places must come from
// the same EnumerateDisk call, because rows pair them by index.
uint32_t CKivlibCLISAS::PrintDiskInfo(const _DRV_MAP_SAS* map, int no) {
    // Sensors are read again here for the slot names. Ordinary read errors just leave those names
    // empty.
    const uint32_t sensors = ReadEnclosureSensors();
    if (IsTransportFailure(sensors)) return sensors;
    // count is capped at kSasMaxDevices so the loops below never index past the entry array.
    const uint32_t count = map->count.get() < kSasMaxDevices ? map->count.get() : kSasMaxDevices;
    if (no >= 1) {
        SasDiskDetail d;
        d.info = map->entry[no - 1].info;
        uint32_t rc = KIV_OK;
        // The parent read fills the view's parent section, and parentRead tells the view whether
        // that data is valid. A failed parent read also skips the config read and becomes the
        // returned result.
        if (d.info.attachment == kSasAttachEnclosure) {
            std::memset(&d.enclosure, 0, sizeof d.enclosure);
            rc = KivGetEnclosureProperty(&d.enclosure, d.info.encTarget, 0);
            d.parentRead = rc == KIV_OK;
            // Unsigned subtraction: an encTarget below kSasFirstEnclosure wraps around and fails
            // the range test, leaving location empty.
            const uint32_t e = static_cast<uint32_t>(d.info.encTarget) - kSasFirstEnclosure;
            if (e < kSasEnclosureCount) d.location = SlotName(m_sensors[e], d.info.slot);
        } else if (d.info.attachment == kSasAttachPm) {
            std::memset(&d.pm, 0, sizeof d.pm);
            // The parent field carries the PM target in its low byte; its second byte is passed as
            // the second argument.
            rc = SASGetPMInfo(&d.pm, static_cast<uint8_t>(d.info.parent.get()),
                              static_cast<uint8_t>(d.info.parent.get() >> 8));
            d.parentRead = rc == KIV_OK;
        }
        // Config is read only for devices of type kSasDevDisk, and only after any parent read has
        // succeeded.
        if (rc == KIV_OK && d.info.deviceType == kSasDevDisk) {
            std::memset(&d.config, 0, sizeof d.config);
            rc = SASGetHDConfig(&d.config, d.info.target, d.info.lun);
            d.configRead = rc == KIV_OK;
        }
        Emit(DescribeSasDiskDetail(d));
        return rc;
    }
    SasDiskList list;
    uint32_t rc = KIV_OK;
    // Rows stop at whichever is shorter, the capped count or m_places.
    const uint32_t places = count < m_places.size() ? count : static_cast<uint32_t>(m_places.size());
    // Appends to g one row per map entry whose place matches kind and group, in map order, so a
    // disk's LUN entries follow it. PM rows are labelled by port number, so port 3 gives "SLOT
    // 03". Enclosure rows take the slot's sensor name.
    auto rows = [&](SasMapPlace::Kind kind, uint32_t group, SasDiskGroup* g) {
        for (uint32_t i = 0; i < places; ++i) {
            const SasMapPlace& pl = m_places[i];
            if (pl.kind != kind || pl.group != group) continue;
            SasDiskRow row;
            row.info = map->entry[i].info;
            row.present = row.info.capacity.get() != 0;
            if (kind == SasMapPlace::kPm) {
                char slot[16];
                std::snprintf(slot, sizeof slot, "SLOT %02d", row.info.pmPort);
                row.location = slot;
            } else {
                row.location = SlotName(m_sensors[group], pl.place);
            }
            g->rows.push_back(row);
        }
    };
    // A port multiplier with no rows is left out. If one with rows fails its info read, the
    // listing ends: what was gathered so far is emitted, marked incomplete.
    for (uint32_t pm = 0; pm < kSasPmCount; ++pm) {
        SasDiskGroup g;
        rows(SasMapPlace::kPm, pm, &g);
        if (g.rows.empty()) continue;
        _PM_Info info;
        std::memset(&info, 0, sizeof info);
        rc = SASGetPMInfo(&info, static_cast<uint8_t>(kSasFirstPm + pm), 0);
        if (rc != KIV_OK) {
            list.complete = false;
            Emit(DescribeSasDiskList(list));
            return rc;
        }
        g.number = static_cast<int>(pm) + 1;
        g.vendorId = info.vendorId.get();
        g.deviceId = info.deviceId.get();
        list.groups.push_back(g);
    }
    // Every enclosure target is tried, even one with no disks. A lost adapter emits the partial
    // list and returns. Any other property read error just leaves that enclosure out.
    for (uint32_t e = 0; e < kSasEnclosureCount; ++e) {
        SasDiskGroup g;
        g.kind = SasDiskGroup::kEnclosure;
        const uint8_t target = static_cast<uint8_t>(kSasFirstEnclosure + e);
        std::memset(&g.enclosure, 0, sizeof g.enclosure);
        // For transport failures only, emits the partial list, stores the failure in rc and
        // returns true.
        auto lost = [&](uint32_t read) {
            if (!IsTransportFailure(read)) return false;
            list.complete = false;
            Emit(DescribeSasDiskList(list));
            rc = read;
            return true;
        };
        uint32_t read = KivGetEnclosureProperty(&g.enclosure, target, 0);
        if (lost(read)) return rc;
        if (read != KIV_OK) continue;
        _HD_Info ses;
        std::memset(&ses, 0, sizeof ses);
        // The enclosure's own device record supplies the parent from which expander is derived. A
        // negative result is stored as -1.
        if (lost(SASGetHDInfo(&ses, target, 0))) return rc;
        const int exp = static_cast<int>(ses.parent.get()) - 135;
        g.expander = exp >= 0 ? exp : -1;
        g.number = static_cast<int>(e) + 1;
        rows(SasMapPlace::kEnclosure, e, &g);
        list.groups.push_back(g);
    }
    Emit(DescribeSasDiskList(list));
    return rc;
}

// With no argument, every position is listed. With no=<n>, disk n (1-based) is shown after
// checking that it exists and is not an empty slot.
int CKivlibCLISAS::Exe_Disk_Info_Cmd(int count, char** words) {
    static const ArgSpec kNo = {"no", ArgKind::Int, -INT32_MAX, INT32_MAX, kInvalid, kInvalid};
    std::unique_ptr<_DRV_MAP_SAS> map(new _DRV_MAP_SAS());
    uint32_t rc = EnumerateDisk(map.get());
    if (rc != KIV_OK) return Result(rc);
    int no = -1;
    if (count > 0) {
        ArgValue v;
        if (ReadArg(count, words, kNo, &v) != ArgState::Ok) return 1;
        // An empty slot is no disk to show.
        if (v.i < 1 || v.i > static_cast<int64_t>(map->count.get()) || map->entry[v.i - 1].info.capacity.get() == 0)
            return Result(KIV_ERR_NO_SUCH_DEVICE);
        no = static_cast<int>(v.i);
    }
    return Result(PrintDiskInfo(map.get(), no));
}

// With no=n, only disk n is identified. With no=0, KivIdentifyDisk runs with a different first
// argument on every non-empty entry; that loop stops only on a lost adapter and returns the last
// result.
int CKivlibCLISAS::Exe_Disk_Identify_Cmd(int count, char** words) {
    static const ArgSpec kNo = {"no", ArgKind::Int, 0, INT32_MAX, kInvalid, kInvalid};
    std::unique_ptr<_DRV_MAP_SAS> map(new _DRV_MAP_SAS());
    uint32_t rc = EnumerateDisk(map.get());
    if (rc != KIV_OK) return Result(rc);
    // Exactly one argument is accepted. Passing more than one prints a pointer to the help page.
    if (count > 1) return Fail("Invalid Parameter. Use \"disk -h\" For Details.");
    if (count < 1) return Fail(kInvalid);
    ArgValue v;
    if (ReadArg(count, words, kNo, &v) != ArgState::Ok) return 1;
    const uint32_t n = map->count.get();
    // This check comes before the v.i >= 1 branch so that entry[v.i - 1] is in range.
    if (v.i > static_cast<int64_t>(n)) return Result(KIV_ERR_NO_SUCH_DEVICE);
    if (v.i >= 1) {
        const _HD_Info& d = map->entry[v.i - 1].info;
        if (d.capacity.get() == 0) return Result(KIV_ERR_NO_SUCH_DEVICE);
        return Result(KivIdentifyDisk(0, d.target, d.lun));
    }
    rc = KIV_OK;
    for (uint32_t i = 0; i < n; ++i) {
        const _HD_Info& d = map->entry[i].info;
        if (d.capacity.get() == 0) continue;
        rc = KivIdentifyDisk(2, d.target, d.lun);
        if (IsTransportFailure(rc)) break;
    }
    return Result(rc);
}

int CKivlibCLISAS::Exe_Disk_RefreshDisk_Cmd(int, char**) { return Result(KivRemapDisk()); }

int CKivlibCLISAS::Exe_Disk_SmartData_Cmd(int count, char** words) {
    static const ArgSpec kNo = {"no", ArgKind::Int, -INT32_MAX, INT32_MAX, "Drive# Is Missing", "Drive# Is Missing"};
    ArgValue v;
    if (ReadArg(count, words, kNo, &v) != ArgState::Ok) return 1;
    const int no = static_cast<int>(v.i);
    uint8_t target = 0, lun = 0;
    // CheckDisk takes a zero-based index, so no=0 or a negative number becomes an invalid index
    // and is reported as no such device.
    uint32_t rc = CheckDisk(no - 1, &target, &lun);
    if (rc != KIV_OK) return Result(rc);
    _HD_Info rec;
    std::memset(&rec, 0, sizeof rec);
    rc = SASGetHDInfo(&rec, target, lun);
    if (rc != KIV_OK) return Result(rc);
    // Only non-SAS interfaces get past this point to the S.M.A.R.T reads.
    if (rec.interfaceType == kSasIfSas) return Fail("Drive# Is Not SATA H.D.D");
    std::vector<uint8_t> data(kSmartPageSize, 0), thresholds(kSmartPageSize, 0);
    // Attribute data is read first because it also shows whether an off-line self-test is running.
    // A running test is reported but does not stop the table.
    if (KivExeSMART(0, 0, data.data(), target, lun) != KIV_OK) {
        ErrMsg("Drive #%02d == >Failed To Read S.M.A.R.T Attribute Data.", no);
        return 1;
    }
    if (SmartSelfTestRunning(data.data())) SimpleMsg("Drive #%02d == >Off-Line Self-Test Is In The Progress...", no);
    if (KivExeSMART(1, 0, thresholds.data(), target, lun) != KIV_OK) {
        ErrMsg("Drive #%02d == >Failed To Read S.M.A.R.T Attribute Threshold Data.", no);
        return 1;
    }
    // The rotation rate tells the decoder whether the drive is solid state.
    const bool solid = rec.rotationRate.get() == kRotationSolidState;
    Emit(DescribeSmartTable(no, DecodeSmartTable(data.data(), thresholds.data(), solid)));
    return Result(KIV_OK);
}

namespace {
// The keys of the four disk settings: the disk, then the value (it must fit
// its byte; the library checks its own range).
const ArgSpec kSettingNo = {"no", ArgKind::Int, -INT32_MAX, INT32_MAX, kDriveMissing, kDriveMissing};
const ArgSpec kSettingP = {"p", ArgKind::Int, 0, 255, kInvalid, kInvalid};
}  // namespace

// Shared body of the four per-disk settings. It needs both no and p, maps the 1-based disk number
// to a target and LUN, then passes p as a byte to apply. An unknown or empty disk returns before
// apply runs.
int CKivlibCLISAS::SetDiskOption(int count, char** words, DiskSetting apply) {
    // Fewer than two words means a key is missing; the reads below still check each key.
    if (count < 2) return Fail(kInvalid);
    ArgValue no, p;
    if (ReadArg(count, words, kSettingNo, &no) != ArgState::Ok) return 1;
    if (ReadArg(count, words, kSettingP, &p) != ArgState::Ok) return 1;
    uint8_t target = 0, lun = 0;
    uint32_t rc = CheckDisk(static_cast<int>(no.i) - 1, &target, &lun);
    if (rc == KIV_OK) rc = apply(*this, static_cast<uint8_t>(p.i), target, lun);
    return Result(rc);
}

int CKivlibCLISAS::Exe_Disk_SmartMode_Cmd(int c, char** w) {
    return SetDiskOption(c, w, [](CKivlibCLISAS& s, uint8_t v, uint8_t t, uint8_t l) { return s.KivSetDiskSmartMode(v, t, l); });
}
int CKivlibCLISAS::Exe_Disk_CacheMode_Cmd(int c, char** w) {
    return SetDiskOption(c, w, [](CKivlibCLISAS& s, uint8_t v, uint8_t t, uint8_t l) { return s.KivSetDiskCacheMode(v, t, l); });
}
int CKivlibCLISAS::Exe_Disk_SpeedMode_Cmd(int c, char** w) {
    return SetDiskOption(c, w, [](CKivlibCLISAS& s, uint8_t v, uint8_t t, uint8_t l) { return s.KivSetDiskSpeedMode(v, t, l); });
}
int CKivlibCLISAS::Exe_Disk_ChId_Cmd(int c, char** w) {
    // The new SCSI ID on channel 0.
    return SetDiskOption(c, w, [](CKivlibCLISAS& s, uint8_t v, uint8_t t, uint8_t l) { return s.KivSetDiskId(v, 0, t, l); });
}

// Flashes a disk's firmware through ATA passthrough. It first validates the image, then checks
// through IDENTIFY that the disk supports the download, then sends the image as one 512-byte block
// per DOWNLOAD MICROCODE command.
int CKivlibCLISAS::Exe_Disk_UpdateFw_Cmd(int count, char** words) {
    static const ArgSpec kNo = {"no", ArgKind::Int, -INT32_MAX, INT32_MAX, kDriveMissing, kDriveMissing};
    static const ArgSpec kPath = {"path", ArgKind::Text, 1, kMaxPath, kInvalid, kInvalid};
    ArgValue no, path;
    if (ReadArg(count, words, kNo, &no) != ArgState::Ok) return 1;
    if (ReadArg(count, words, kPath, &path) != ArgState::Ok) return 1;
    uint8_t target = 0, lun = 0;
    uint32_t rc = CheckDisk(static_cast<int>(no.i) - 1, &target, &lun);
    if (rc != KIV_OK) return Result(rc);
    Msg("Updating...%s", path.text.c_str());
    Msg("Please Wait, It May Take 1 To 5 Minutes");
    std::vector<uint8_t> image;
    // No more than the block offset counts, refused before any of it is read.
    const ImageRead read = ReadWholeFile(path.text.c_str(), &image, uint64_t{kMaxDiskImageBlocks} * kBlock);
    // Read errors other than TooLarge are reported as kSasRcFile. TooLarge falls through to the
    // size refusal below. The cap is 0x10000 * 512 = 33554432 bytes.
    if (read != ImageRead::Ok && read != ImageRead::TooLarge) return Result(kSasRcFile);
    // Whole 512-byte blocks only.
    if (read == ImageRead::TooLarge || image.empty() || image.size() % kBlock ||
        image.size() / kBlock > kMaxDiskImageBlocks) {
        ErrMsg("Failed To Update Firmware");
        return Result(KIV_ERR_PARAM);
    }
    _SAS_ATA_PASSTHROUGH_COMMAND cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.command = kAtaCmdIdentify;
    cmd.direction = kSasDirIn;
    cmd.length = sizeof cmd.data;
    rc = KivAtaPassthroughCmd(&cmd, target, lun);
    // Bit 0 of the identify word at kIdentifyWordCommandSet must be set. Otherwise rc becomes
    // kSasRcFailure and the block loop never runs.
    if (rc == KIV_OK && !(IdentifyWord(cmd.data, kIdentifyWordCommandSet) & 0x01)) {
        ErrMsg("This Disk Does Not Support Firmware Update");
        rc = kSasRcFailure;
    }
    // Stops at the first failed block. Blocks already sent are not undone.
    for (uint32_t i = 0; rc == KIV_OK && i < image.size() / kBlock; ++i) {
        std::memset(&cmd, 0, sizeof cmd);
        cmd.features = 3;   // download with offsets
        cmd.sectorCount = 1;
        // The block offset is split over two bytes: block 0x0123 gives lbaMid 0x23 and lbaHigh
        // 0x01. The size check above keeps i below 0x10000, so the offset always fits.
        cmd.lbaMid = static_cast<uint8_t>(i);
        cmd.lbaHigh = static_cast<uint8_t>(i >> 8);
        cmd.command = kAtaCmdDownloadMicrocode;
        cmd.direction = kSasDirOut;
        std::memcpy(cmd.data, image.data() + kBlock * i, kBlock);
        cmd.length = kBlock;
        rc = KivAtaPassthroughCmd(&cmd, target, lun);
        if (rc != KIV_OK) ErrMsg("Failed To Update Firmware");
    }
    if (rc == KIV_OK) Msg("Please Restart(Power OFF->ON) To Take Effect");
    return Result(rc);
}

}  // namespace zv
