// Record reads and the RAID-set, volume-set and drive maps.
#include <cstring>

#include "kivlib/kivlib.h"

namespace zv {

namespace {
// Reply byte at `off`, 0 beyond the reply's length.
uint8_t ReplyByte(const uint8_t* reply, int32_t len, uint32_t off) {
    // The int64_t cast lets an unsigned offset compare safely with a signed length. A length of 0
    // or below makes every byte read as 0.
    return static_cast<int64_t>(off) < len ? reply[off] : 0;
}
// Copies reply bytes [off, off + count) to dst; bytes beyond the reply are 0.
void CopyReplyRange(uint8_t* dst, const uint8_t* reply, int32_t len, uint32_t off, uint32_t count) {
    // Example: a reply of length 18 and a request for 4 bytes at offset 16 give the two real bytes
    // followed by two zeros.
    for (uint32_t i = 0; i < count; ++i) dst[i] = ReplyByte(reply, len, off + i);
}
bool BitSet(const uint8_t* map, int32_t len, uint32_t i) {
    // Bit i is bit i%8 of byte i/8, least significant bit first; for example, i = 10 tests bit 2
    // of byte 1. Bits beyond the reply read as clear.
    return (ReplyByte(map, len, i / 8) >> (i % 8)) & 1u;
}
// In the map builders, a missing device as the final outcome is not an error.
uint32_t SkipToOk(uint32_t rc) { return rc == KIV_ERR_NO_SUCH_DEVICE ? KIV_OK : rc; }
}  // namespace

// The record is zeroed, filled from the reply and cached in m_sysInfo. The SAS test, the set and
// slot counts and the volume layout choice all read that cache, so this call must come before
// them. A failed call leaves the cache as it was.
uint32_t CKivlib::KivGetSysInfo(sSYSTEM_INFO* info) {
    if (!info) return KIV_ERR_PARAM;
    std::memset(info, 0, sizeof(*info));
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_GET_SYSINFO, nullptr, 0, reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    BoundedCopy(info, sizeof(*info), reply, static_cast<size_t>(len));
    m_sysInfo = *info;
    return KIV_OK;
}

uint32_t CKivlib::KivGetRaidSetInfo(uint8_t index, sGUI_RAIDSET* set) {
    if (!set) return KIV_ERR_PARAM;
    std::memset(set, 0, sizeof(*set));
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_GET_RAIDSET, &index, 1, reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    BoundedCopy(set, sizeof(*set), reply, static_cast<size_t>(len));
    // A member count of 0 means no set exists at this index. The record is zeroed again so no
    // partial reply bytes remain.
    if (set->memberCount == 0) {
        std::memset(set, 0, sizeof(*set));
        return KIV_ERR_NO_SUCH_DEVICE;
    }
    return KIV_OK;
}

uint32_t CKivlib::KivGetVolSetInfo(uint8_t index, sGUI_VOLUMESET* volume) {
    if (!volume) return KIV_ERR_PARAM;
    std::memset(volume, 0, sizeof(*volume));
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_GET_VOLSET, &index, 1, reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    // A capacity word of zero at reply bytes 16 to 19 means no volume; the output then stays all
    // zero.
    uint8_t cap[4];
    CopyReplyRange(cap, reply, len, 16, 4);
    if (rd32(cap) == 0) return KIV_ERR_NO_SUCH_DEVICE;

    uint8_t* out = reinterpret_cast<uint8_t*>(volume);
    CopyReplyRange(out, reply, len, 0, 64);
    // The cached compositeVolumes selects the longer layout; without it, only the first 64 bytes
    // are filled.
    if (m_sysInfo.compositeVolumes) {
        // Extended layout: flags .. key assigned as they come, byte 87 zero,
        // the word at 88 and the serial depend on bit 7 of byte 48.
        CopyReplyRange(out + 64, reply, len, 64, 23);
        out[87] = 0;
        // With bit 7 set, the word at 88 and the serial from reply 100 are used. With it clear,
        // the serial comes from reply 94 and bytes 88 to 91 keep their earlier zero.
        if (ReplyByte(reply, len, 48) & 0x80) {
            CopyReplyRange(out + 88, reply, len, 88, 4);
            CopyReplyRange(out + 92, reply, len, 100, 16);
        } else {
            CopyReplyRange(out + 92, reply, len, 94, 16);
        }
    }
    return KIV_OK;
}

uint32_t CKivlib::KivGetPhysicalDriveInfo(uint8_t slot, sGUI_PHY_DRV* drive) {
    // The slot-only form serves only non-SAS controllers and always addresses enclosure 0.
    if (IsSas(m_sysInfo)) return KIV_ERR_UNSUPPORTED;
    return KivGetPhysicalDriveInfo(0, slot, drive);
}

uint32_t CKivlib::KivGetPhysicalDriveInfo(uint8_t enclosure, uint8_t slot, sGUI_PHY_DRV* drive) {
    if (!drive) return KIV_ERR_PARAM;
    std::memset(drive, 0, sizeof(*drive));
    // The request is the slot followed by the enclosure, and the enclosure is sent as 0 when the
    // controller is not SAS.
    uint8_t data[2] = {slot, static_cast<uint8_t>(IsSas(m_sysInfo) ? enclosure : 0)};
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_GET_PHYDRV, data, sizeof(data), reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    BoundedCopy(drive, sizeof(*drive), reply, static_cast<size_t>(len));
    // A low state byte of 0 means an empty slot, which is reported as no such device with a zeroed
    // record.
    if ((drive->driveState.get() & 0xFF) == 0) {
        std::memset(drive, 0, sizeof(*drive));
        return KIV_ERR_NO_SUCH_DEVICE;
    }
    return KIV_OK;
}

uint32_t CKivlib::KivGetEnclosureProperty(uint8_t enclosure, sGUI_ENC_PROPERTY* property) {
    if (!property) return KIV_ERR_PARAM;
    if (!IsSas(m_sysInfo)) return KIV_ERR_UNSUPPORTED;
    // The value enclosureCount itself addresses the controller's own sensors.
    if (enclosure > m_sysInfo.enclosureCount) return KIV_ERR_PARAM;
    std::memset(property, 0, sizeof(*property));
    // The request is the enclosure number followed by a 0 byte.
    uint8_t data[2] = {enclosure, 0};
    uint8_t reply[kKivReplyCap];
    int32_t len = 0;
    uint32_t rc = KivCmdReadWrite(CMD_HWMON, data, sizeof(data), reply, sizeof(reply), len);
    if (rc != KIV_OK) return rc;
    BoundedCopy(property, sizeof(*property), reply, static_cast<size_t>(len));
    return KIV_OK;
}

// ---- maps ----------------------------------------------------------------

uint32_t CKivlib::KivHelpBuildRaidSetMap(_RAID_MAP* map) {
    // The count is reset first, so after any return the map holds exactly the sets read so far.
    if (!map) return KIV_ERR_PARAM;
    map->count = 0;
    const unsigned maxSets = m_sysInfo.maxRaidSets;
    uint8_t bits[kKivReplyCap];
    int32_t bitsLen = 0;
    const bool byBitmap = IsSas(m_sysInfo);
    uint32_t last = KIV_OK;
    if (byBitmap) {
        std::memset(bits, 0, sizeof(bits));
        // On SAS, the bitmap of present sets is fetched first. If that request fails, the map
        // stays empty, and a no-such-device answer still returns OK.
        last = KivExtRequest(EXT_RAIDSET_BITMAP, nullptr, 0, bits, sizeof(bits), bitsLen);
        if (last != KIV_OK) return SkipToOk(last);
    }
    uint32_t count = 0;
    // Entries are packed in order, and each one records its firmware index. The loop stops at
    // maxRaidSets or when the map is full.
    for (unsigned i = 0; i < maxSets && count < _RAID_MAP::kCapacity; ++i) {
        if (byBitmap && !BitSet(bits, bitsLen, i)) continue;
        _RAID_MAP_ENTRY& e = map->entry[count];
        last = KivGetRaidSetInfo(static_cast<uint8_t>(i), &e.set);
        if (last == KIV_OK) {
            e.index = i;
            map->count = ++count;
        } else if (last != KIV_ERR_NO_SUCH_DEVICE) {
            break;
        }
    }
    return SkipToOk(last);
}

uint32_t CKivlib::KivHelpBuildVolumeSetMap(_VOL_MAP* map) {
    if (!map) return KIV_ERR_PARAM;
    map->count = 0;
    uint32_t count = 0;
    uint32_t last = KIV_OK;
    const unsigned maxVols = m_sysInfo.maxVolumeSets;

    auto readInto = [&](unsigned index) -> uint32_t {
        // Once the map is full, no request is made and the previous result passes through.
        if (count >= _VOL_MAP::kCapacity) return last;   // the map is full: no request
        _VOL_MAP_ENTRY& e = map->entry[count];
        uint32_t rc = KivGetVolSetInfo(static_cast<uint8_t>(index), &e.vol);
        if (rc == KIV_OK) {
            e.index = index;
            map->count = ++count;
        }
        return rc;
    };

    if (IsSas(m_sysInfo)) {
        uint8_t a[kKivReplyCap] = {0};
        uint8_t b[kKivReplyCap] = {0};
        int32_t aLen = 0, bLen = 0;
        // Volumes flagged in the first bitmap are read first. The second pass reads only bits that
        // were not set in the first, so a volume flagged in both appears once.
        uint32_t rcA = KivExtRequest(EXT_VOLSET_BITMAP_FIRST, nullptr, 0, a, sizeof(a), aLen);
        last = rcA;
        if (rcA == KIV_OK) {
            for (unsigned i = 0; i < maxVols; ++i)
                if (BitSet(a, aLen, i)) last = readInto(i);
        } else {
            // A zero length makes every bit of the first bitmap read as clear, so the second pass
            // takes all of its own bits.
            aLen = 0;   // no bits from a failed request
        }
        uint32_t rcB = KivExtRequest(EXT_VOLSET_BITMAP, nullptr, 0, b, sizeof(b), bLen);
        // From here the returned value comes from the second bitmap request and its reads.
        last = rcB;
        if (rcB == KIV_OK) {
            for (unsigned i = 0; i < maxVols; ++i)
                if (BitSet(b, bLen, i) && !BitSet(a, aLen, i)) last = readInto(i);
        }
        return SkipToOk(last);
    }

    // Without SAS, each RAID set is walked and the volume indexes it lists are read.
    for (unsigned r = 0; r < m_sysInfo.maxRaidSets; ++r) {
        sGUI_RAIDSET set;
        last = KivGetRaidSetInfo(static_cast<uint8_t>(r), &set);
        // A missing set contributes no volumes; any other error returns at once.
        if (last != KIV_OK && last != KIV_ERR_NO_SUCH_DEVICE) return last;
        const unsigned vc = RaidSetVolumeCount(set);   // 0 for a missing set
        for (unsigned i = 0; i < vc; ++i) {
            if (count >= _VOL_MAP::kCapacity) return SkipToOk(last);
            last = readInto(set.VolumeIndexAt(i));
            // An error here ends only this set's inner loop. The next set's read then replaces
            // last.
            if (last != KIV_OK && last != KIV_ERR_NO_SUCH_DEVICE) break;
        }
    }
    return SkipToOk(last);
}

uint32_t CKivlib::KivHelpBuildDeviceMap(_DRV_MAP* map) {
    if (!map) return KIV_ERR_PARAM;
    // The whole map is zeroed, so unused entries are zero.
    std::memset(map, 0, sizeof(*map));
    uint32_t count = 0;
    uint32_t last = KIV_OK;
    sGUI_PHY_DRV drive;

    if (IsSas(m_sysInfo)) {
        // Any failure reading an enclosure's properties ends the build with that code.
        for (unsigned e = 0; e < m_sysInfo.enclosureCount; ++e) {
            sGUI_ENC_PROPERTY prop;
            last = KivGetEnclosureProperty(static_cast<uint8_t>(e), &prop);
            if (last != KIV_OK) return last;
            // Only enclosure types 1 to 3 have their slots read.
            if (prop.enclosureType < 1 || prop.enclosureType > 3) continue;
            for (unsigned s = 0; s < prop.SlotCount(); ++s) {
                if (count >= _DRV_MAP::kCapacity) return SkipToOk(last);
                last = KivGetPhysicalDriveInfo(static_cast<uint8_t>(e), static_cast<uint8_t>(s), &drive);
                // The link failed (13 to 21): every further slot would cost
                // its own time-out, and a later success would hide it.
                if (IsTransportFailure(last)) return last;
                // The firmware's answer about this one slot: skip the slot.
                if (last != KIV_OK && last != KIV_ERR_NO_SUCH_DEVICE) continue;
                // Empty slots are entered too, with the zeroed drive record, so the map lists
                // every slot that was read.
                _DRV_MAP_ENTRY& en = map->entry[count];
                en.enclosure = static_cast<uint8_t>(e);
                en.slot = static_cast<uint8_t>(s);
                en.drv = drive;
                map->count = ++count;
            }
        }
        return SkipToOk(last);
    }

    // Each slot up to driveSlotCount is entered, empty ones included. Any other error stops the
    // scan.
    for (unsigned i = 0; i < m_sysInfo.driveSlotCount && count < _DRV_MAP::kCapacity; ++i) {
        last = KivGetPhysicalDriveInfo(static_cast<uint8_t>(i), &drive);
        if (last != KIV_OK && last != KIV_ERR_NO_SUCH_DEVICE) break;
        _DRV_MAP_ENTRY& en = map->entry[count];
        en.enclosure = 0;
        en.slot = static_cast<uint8_t>(i);
        en.drv = drive;
        map->count = ++count;
    }
    return SkipToOk(last);
}

}  // namespace zv
